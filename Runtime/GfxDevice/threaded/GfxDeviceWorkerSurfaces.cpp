#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// The render thread's side of render surfaces and targets.
bool GfxDeviceWorker::RunSurfaceCommand(GfxCommand command)
{
    (void)command;
    return false;
}

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// The render thread's side of shader programs and properties.
bool GfxDeviceWorker::RunProgramCommand(GfxCommand command)
{
    (void)command;
    return false;
}

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// The render thread's side of the dynamic vertex buffer.
bool GfxDeviceWorker::RunDynamicVBOCommand(GfxCommand command)
{
    (void)command;
    return false;
}

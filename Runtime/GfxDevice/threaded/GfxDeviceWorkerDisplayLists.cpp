#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// The render thread's side of display lists.
bool GfxDeviceWorker::RunDisplayListCommand(GfxCommand command)
{
    (void)command;
    return false;
}

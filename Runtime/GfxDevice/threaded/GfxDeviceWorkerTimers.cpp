#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// The render thread's side of timer queries.
bool GfxDeviceWorker::RunTimerCommand(GfxCommand command)
{
    (void)command;
    return false;
}

#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// The render thread's side of buffers and draws.
bool GfxDeviceWorker::RunBufferCommand(GfxCommand command)
{
    (void)command;
    return false;
}

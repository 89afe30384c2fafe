#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// The render thread's side of texture uploads and copies.
bool GfxDeviceWorker::RunTextureCommand(GfxCommand command)
{
    (void)command;
    return false;
}

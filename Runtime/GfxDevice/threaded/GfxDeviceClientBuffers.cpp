#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// The client's buffers and draws.

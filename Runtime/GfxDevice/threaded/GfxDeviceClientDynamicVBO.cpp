#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// The client's the dynamic vertex buffer.

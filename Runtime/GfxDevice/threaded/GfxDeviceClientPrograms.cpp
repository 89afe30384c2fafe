#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// The client's shader programs and properties.

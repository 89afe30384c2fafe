#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// The client's display lists.

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// The client's timer queries.

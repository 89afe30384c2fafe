#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// The client's render surfaces and targets.

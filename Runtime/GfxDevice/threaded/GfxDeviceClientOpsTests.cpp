#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

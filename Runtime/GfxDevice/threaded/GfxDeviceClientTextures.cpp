#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// The client's texture uploads and copies.

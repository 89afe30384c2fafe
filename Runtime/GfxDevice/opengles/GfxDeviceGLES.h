#pragma once

#include "Runtime/GfxDevice/GfxDeviceRenderer.h"

class GfxDevice;

// The OpenGL device for renderer 8 (ES 2), 11 (ES 3) or 17 (core), or null
// for any other renderer. Until the GL device draws, this is the null
// device under the renderer asked, so that the windowed player runs on:
// the capabilities are the null device's with the GL facts of the level
// asked (g_ForcedGLLevel, else g_RequestedGLLevel, which then records it).
GfxDevice* CreateGLESGfxDevice(GfxDeviceRenderer renderer);

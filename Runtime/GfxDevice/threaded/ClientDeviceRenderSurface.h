#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// What the client hands out for a render surface: a copy of the surface's
// description, and the real device's surface, which the render thread fills
// when it runs the creating command (null until then, and for a client
// without a real device).
struct ClientDeviceRenderSurface : public RenderSurfaceBase
{
    RenderSurfaceBase* internalHandle = nullptr;
};

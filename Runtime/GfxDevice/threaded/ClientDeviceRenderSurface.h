#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// What the client hands out for a render surface: a copy of the surface's
// description, and the real device's surface, which the render thread fills
// when it runs the creating command (null until then, and for a client
// without a real device).
struct ClientDeviceRenderSurface : public RenderSurfaceBase
{
    // Whether a target's old contents had to be reloaded when it was drawn
    // into again (the tiled-GPU warnings; tracked only while frame
    // statistics are gathered).
    enum UnresolveState : int32_t
    {
        kUnresolveNothing = 0, // nothing to report, or ignore the next reload
        kUnresolveCleared = 1,
        kUnresolveRendered = 2,
        // Another target was bound while this one held cleared or rendered
        // contents: drawing into it again reloads them.
        kUnresolveLeftWithContents = 3
    };

    RenderSurfaceBase* internalHandle = nullptr;
    // Set by UpdateRenderSurfaceWrapper; copied with the description.
    DepthBufferFormat depthFormat = kDepthFormatNone;
    int32_t unresolveState = kUnresolveNothing;

    // The real surface behind a client surface; null for null (and before
    // the render thread made it).
    static RenderSurfaceBase* GetRealSurface(RenderSurfaceBase* surface)
    {
        return surface != nullptr ? static_cast<ClientDeviceRenderSurface*>(surface)->internalHandle : nullptr;
    }
};

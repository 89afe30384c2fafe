#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The display-manager base of platforms whose device renders secondary
// displays through surfaces of its own: it keeps two wrapper records that
// stand for the current display's colour and depth surfaces. The operations
// such a platform adds are its own; this player never creates an instance,
// so the current-instance pointer stays null here. Main thread only.
class GfxDisplayManagerD3D
{
public:
    GfxDisplayManagerD3D() {}
    // Frees both wrappers on the current device when they were made.
    virtual ~GfxDisplayManagerD3D();
    GfxDisplayManagerD3D(const GfxDisplayManagerD3D&) = delete;
    GfxDisplayManagerD3D& operator=(const GfxDisplayManagerD3D&) = delete;

    // On first use makes both wrappers with the current device; then points
    // the colour wrapper at `color` and the depth wrapper at `depth`, each
    // with the given depth format. Asserts that a device exists.
    void UpdateColorAndDepthRenderSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                           DepthBufferFormat depthFormat);

    RenderSurfaceBase* GetColorRenderSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetDepthRenderSurface() const { return m_DepthSurface; }

protected:
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    bool m_HasRenderSurfaces = false; // both wrappers exist
};

// The platform's current instance; null unless a platform sets one.
void SetGfxDisplayManagerD3DPtr(GfxDisplayManagerD3D* manager);
GfxDisplayManagerD3D* GetGfxDisplayManagerD3DPtr();
// Asserts that an instance is set.
GfxDisplayManagerD3D& GetGfxDisplayManagerD3D();

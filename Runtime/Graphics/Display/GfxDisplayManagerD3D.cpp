#include "Runtime/Graphics/Display/GfxDisplayManagerD3D.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/Assertions.h"

namespace
{
GfxDisplayManagerD3D* s_GfxDisplayManagerD3D = nullptr;
}

GfxDisplayManagerD3D::~GfxDisplayManagerD3D()
{
    if (!m_HasRenderSurfaces)
        return;
    // The device may already be gone at shutdown; the wrappers then went
    // with it.
    if (GfxDevice* device = GetUncheckedRealGfxDevice())
    {
        device->CleanupRenderSurfaceWrapper(m_ColorSurface);
        device->CleanupRenderSurfaceWrapper(m_DepthSurface);
    }
    m_HasRenderSurfaces = false;
}

void GfxDisplayManagerD3D::UpdateColorAndDepthRenderSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                                             DepthBufferFormat depthFormat)
{
    GfxDevice& device = GetRealGfxDevice();
    if (!m_HasRenderSurfaces)
    {
        m_ColorSurface = device.CreateRenderSurfaceWrapper();
        m_DepthSurface = device.CreateRenderSurfaceWrapper();
        m_HasRenderSurfaces = true;
    }
    device.UpdateRenderSurfaceWrapper(m_ColorSurface, color, depthFormat);
    device.UpdateRenderSurfaceWrapper(m_DepthSurface, depth, depthFormat);
}

void SetGfxDisplayManagerD3DPtr(GfxDisplayManagerD3D* manager)
{
    s_GfxDisplayManagerD3D = manager;
}

GfxDisplayManagerD3D* GetGfxDisplayManagerD3DPtr()
{
    return s_GfxDisplayManagerD3D;
}

GfxDisplayManagerD3D& GetGfxDisplayManagerD3D()
{
    Assert(s_GfxDisplayManagerD3D != nullptr);
    return *s_GfxDisplayManagerD3D;
}

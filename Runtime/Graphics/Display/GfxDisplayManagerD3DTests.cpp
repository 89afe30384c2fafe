#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Display/GfxDisplayManagerD3D.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Counts the wrappers the device makes and frees.
class WrapperCountingDevice : public GfxDevice
{
public:
    WrapperCountingDevice() : GfxDevice(kGfxRendererNull) {}
    int live = 0, made = 0;
    DepthBufferFormat lastFormat = kDepthFormatNone;
    RenderSurfaceBase* CreateRenderSurfaceWrapper() override
    {
        ++live, ++made;
        return GfxDevice::CreateRenderSurfaceWrapper();
    }
    void UpdateRenderSurfaceWrapper(RenderSurfaceBase* wrapper, const RenderSurfaceBase* surface,
                                    DepthBufferFormat format) override
    {
        lastFormat = format;
        GfxDevice::UpdateRenderSurfaceWrapper(wrapper, surface, format);
    }
    void CleanupRenderSurfaceWrapper(RenderSurfaceBase*& wrapper) override
    {
        if (wrapper != nullptr)
            --live;
        GfxDevice::CleanupRenderSurfaceWrapper(wrapper);
    }
};

struct DisplayManagerD3DFixture
{
    WrapperCountingDevice device;
    GfxDevice* savedDevice = SetGfxDevice(&device);
    ~DisplayManagerD3DFixture() { SetGfxDevice(savedDevice); }
};
} // namespace

UNIT_TEST_SUITE(GfxDisplayManagerD3D)
{
    TEST_FIXTURE(DisplayManagerD3DFixture, Wrappers_AreMadeOnceFollowTheSurfacesAndGoWithTheManager)
    {
        CHECK(GetGfxDisplayManagerD3DPtr() == nullptr);
        {
            GfxDisplayManagerD3D manager;
            RenderSurfaceBase color, depth;
            color.width = 800;
            color.colorSurface = true;
            depth.width = 800;
            for (int frame = 0; frame < 3; ++frame)
            {
                color.height = depth.height = 600 + frame;
                manager.UpdateColorAndDepthRenderSurfaces(&color, &depth, kDepthFormatMin24bits_Stencil);
                CHECK_EQUAL(2, device.made);
                CHECK_EQUAL(600 + frame, manager.GetColorRenderSurface()->height);
                CHECK_EQUAL(600 + frame, manager.GetDepthRenderSurface()->height);
            }
            CHECK(manager.GetColorRenderSurface()->colorSurface);
            CHECK(!manager.GetDepthRenderSurface()->colorSurface);
            CHECK_EQUAL(static_cast<int>(kDepthFormatMin24bits_Stencil), static_cast<int>(device.lastFormat));
        }
        CHECK_EQUAL(0, device.live);

        // A manager that never updated has nothing to free.
        {
            GfxDisplayManagerD3D unused;
        }
        CHECK_EQUAL(2, device.made);
    }
}

#include <string>
#include <vector>

#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A device that records the targets it is given.
class TargetRecordingDevice : public GfxDevice
{
public:
    TargetRecordingDevice() : GfxDevice(kGfxRendererNull) {}
    std::vector<GfxRenderTargetSetup> targets;

protected:
    void SetRenderTargetsImpl(const GfxRenderTargetSetup& setup) override { targets.push_back(setup); }
};

// The hooks as installed at start-up, read by swapping them out and back.
GfxDeviceGraphicsHooks InstalledGraphicsHooks()
{
    const GfxDeviceGraphicsHooks installed = SetGfxDeviceGraphicsHooks({nullptr, nullptr, nullptr, nullptr});
    SetGfxDeviceGraphicsHooks(installed);
    return installed;
}

// No main device; the device records, the texture maps and the player-loop
// slots are put back.
struct GraphicsDeviceHooksFixture
{
    GfxDevice* savedDevice = SetGfxDevice(nullptr);
    GfxDeviceRenderer savedForced = g_ForcedGfxRenderer;
    PlayerLoopCallbacks savedTable = gPlayerLoopCallbacks;
    GraphicsCaps savedCaps = GetGraphicsCaps();
    bool savedTextureMap = TextureIdMap::IsInitialized();
    bool savedRenderTextureMap = RenderTextureMap::IsInitialized();

    ~GraphicsDeviceHooksFixture()
    {
        DestroyGfxDevice();
        SetGfxDevice(savedDevice);
        g_ForcedGfxRenderer = savedForced;
        gPlayerLoopCallbacks = savedTable;
        GetGraphicsCaps() = savedCaps;
        if (savedTextureMap)
            TextureIdMap::Initialize();
        if (savedRenderTextureMap)
            RenderTextureMap::Initialize();
        else
            RenderTextureMap::Cleanup();
    }
};
} // namespace

UNIT_TEST_SUITE(GraphicsDeviceHooks)
{
    // Device start-up makes the render-texture map and shut-down frees it,
    // through the hooks the graphics layer installed at its registration.
    TEST_FIXTURE(GraphicsDeviceHooksFixture, DeviceStartAndShutdown_MakeAndFreeTheRenderTextureMap)
    {
        RenderTextureMap::Cleanup();
        g_ForcedGfxRenderer = kGfxRendererNull;
        CHECK(InitializeGfxDevice(kGfxCreateDeviceNone) != nullptr);
        CHECK(RenderTextureMap::IsInitialized());
        DestroyGfxDevice();
        CHECK(!RenderTextureMap::IsInitialized());
    }

    // The start-up hook makes the device's back buffer its target (mip 0,
    // no cube face, slice 0) and leaves no render texture active.
    TEST_FIXTURE(GraphicsDeviceHooksFixture, ActivateBackBufferHook_TargetsTheBackBuffer)
    {
        const GfxDeviceGraphicsHooks hooks = InstalledGraphicsHooks();
        CHECK(hooks.activateBackBuffer != nullptr);
        CHECK(hooks.recreateSkinnedMeshResources != nullptr);
        if (hooks.activateBackBuffer == nullptr)
            return;
        TargetRecordingDevice device;
        RenderSurfaceBase color, depth;
        color.colorSurface = true;
        depth.colorSurface = false;
        device.SetBackBufferColorDepthSurface(&color, &depth);
        SetGfxDevice(&device);
        hooks.activateBackBuffer();
        // A render texture that cannot be made falls back to the back buffer.
        RenderTexture::SetActive(reinterpret_cast<RenderTexture*>(&device), 3, 2, 1, RenderTexture::kFlagNone);
        SetGfxDevice(nullptr);
        CHECK_EQUAL(2u, device.targets.size());
        for (const GfxRenderTargetSetup& setup : device.targets)
        {
            CHECK(setup.color[0] == &color);
            CHECK(setup.depth == &depth);
            CHECK_EQUAL(1, setup.colorCount);
            CHECK_EQUAL(0, setup.mipLevel);
        }
        if (device.targets.size() == 2)
        {
            CHECK_EQUAL(-1, device.targets[0].cubemapFace);
            CHECK_EQUAL(2, device.targets[1].cubemapFace);
            CHECK_EQUAL(1, device.targets[1].depthSlice);
        }
        CHECK(RenderTexture::GetActive() == nullptr);
        // The device layer's recreation reaches the graphics layer's.
        RecreateSkinnedMeshResources();
    }
}

#include <string>
#include <vector>

#include "PlatformDependent/Linux/Metal/MetalLayer.h"
#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::vector<std::string> g_GfxDeviceEvents;

void RecordRenderMarker(int eventId)
{
    g_GfxDeviceEvents.push_back("marker " + std::to_string(eventId));
}
void RecordSetGraphicsDevice(void* nativeDevice, int renderer, KavexGfxDeviceEventType event)
{
    g_GfxDeviceEvents.push_back("device " + std::to_string(renderer) + " event " +
                                std::to_string(static_cast<int>(event)) + (nativeDevice ? " native" : ""));
}
void RecordGfxInited()
{
    g_GfxDeviceEvents.push_back("inited");
}
void RecordCustomMarker(int eventId)
{
    g_GfxDeviceEvents.push_back("callback " + std::to_string(eventId));
}

class BracketRecordingDevice : public GfxDevice
{
public:
    BracketRecordingDevice() : GfxDevice(kGfxRendererOpenGLCore) {}
    void BeforePluginRender() override { g_GfxDeviceEvents.push_back("before"); }
    void AfterPluginRender() override { g_GfxDeviceEvents.push_back("after"); }
};

// A device whose platform surface creation fails on request, and which
// records the aliases it is asked to share.
class SurfacePlatformDevice : public GfxDevice
{
public:
    SurfacePlatformDevice() : GfxDevice(kGfxRendererOpenGLCore) {}
    bool platformSucceeds = true;
    std::string aliases;

protected:
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override
    {
        (void)surface;
        (void)format;
        return platformSucceeds;
    }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, DepthBufferFormat format) override
    {
        (void)surface;
        (void)format;
        return platformSucceeds;
    }
    void AliasRenderSurfacePlatform(RenderSurfaceBase* surface, TextureID previous) override
    {
        aliases += std::to_string(previous.m_ID) + "->" + std::to_string(surface->textureID.m_ID) + ";";
    }
};

// No device and recording plugin hooks; whatever device and hooks there
// were, and the slot table, are put back.
struct GfxDeviceFixture
{
    GfxDevice* savedDevice = SetGfxDevice(nullptr);
    GfxDevicePluginHooks savedHooks =
        SetGfxDevicePluginHooks({RecordRenderMarker, RecordSetGraphicsDevice, RecordGfxInited});
    PlayerLoopCallbacks savedTable = gPlayerLoopCallbacks;
    GfxDeviceRenderer savedForced = g_ForcedGfxRenderer;
    // Device creation fills the capabilities and destruction clears them.
    GraphicsCaps savedCaps = GetGraphicsCaps();
    // Destruction takes the texture map down with the device.
    bool savedTextureMap = TextureIdMap::IsInitialized();

    GfxDeviceFixture() { g_GfxDeviceEvents.clear(); }
    ~GfxDeviceFixture()
    {
        DestroyGfxDevice();
        SetGfxDevice(savedDevice);
        SetGfxDevicePluginHooks(savedHooks);
        gPlayerLoopCallbacks = savedTable;
        g_ForcedGfxRenderer = savedForced;
        GetGraphicsCaps() = savedCaps;
        if (savedTextureMap)
            TextureIdMap::Initialize();
    }
};
} // namespace

UNIT_TEST_SUITE(GfxDevice)
{
    TEST_FIXTURE(GfxDeviceFixture, InitializeAndDestroy_AnnounceTheDeviceAndOwnTheirSlot)
    {
        g_ForcedGfxRenderer = kGfxRendererNull;
        gPlayerLoopCallbacks.slots[kPlayerLoopPreLateUpdateEndGraphicsJobsLate] = nullptr;
        CHECK(InitializeGfxDevice(kGfxCreateDeviceNone));
        CHECK(IsGfxDevice());
        CHECK_EQUAL((int)kGfxRendererNull, (int)GetGfxDevice().GetRenderer());
        CHECK(&GetGfxDevice() == &GetRealGfxDevice());
        CHECK(gPlayerLoopCallbacks.slots[kPlayerLoopPreLateUpdateEndGraphicsJobsLate] != nullptr);
        gPlayerLoopCallbacks.slots[kPlayerLoopPreLateUpdateEndGraphicsJobsLate]();
        // A second device is refused.
        CHECK(!InitializeGfxDevice(kGfxCreateDeviceNone));

        DestroyGfxDevice();
        CHECK(!IsGfxDevice());
        CHECK(GetUncheckedGfxDevice() == nullptr);
        CHECK(gPlayerLoopCallbacks.slots[kPlayerLoopPreLateUpdateEndGraphicsJobsLate] == nullptr);
        DestroyGfxDevice();
        const std::vector<std::string> expected = {"device 4 event 0", "inited", "device 4 event 1"};
        CHECK(expected == g_GfxDeviceEvents);
    }

    TEST_FIXTURE(GfxDeviceFixture, NullDevice_ReportsTheForcedRendererAndIdleAnswers)
    {
        // The OpenGL device is the null device under renderer 17 for now.
        g_ForcedGfxRenderer = kGfxRendererOpenGLCore;
        GfxDeviceStartupSettings settings;
        settings.haveSettings = true;
        settings.graphicsAPIs = {kGfxRendererOpenGLCore};
        CHECK(InitializeGfxDevice(kGfxCreateDeviceNone, settings));
        GfxDevice& device = GetGfxDevice();
        CHECK_EQUAL((int)kGfxRendererOpenGLCore, (int)device.GetRenderer());
        CHECK(device.IsValidState());
        CHECK(!device.IsInsideFrame());
        device.BeginFrame();
        CHECK(device.IsInsideFrame());
        device.EndFrame();
        CHECK(!device.IsInsideFrame());
        // Success with zeroes: a caller never encodes memory nobody wrote.
        uint8_t pixel[4] = {1, 2, 3, 4};
        CHECK(device.CaptureScreenshot(0, 0, 1, 1, pixel));
        CHECK_EQUAL(0u, pixel[0] | pixel[1] | pixel[2] | pixel[3]);
        CHECK(!device.ActivateDisplay(1));
        CHECK(device.GetNativeGfxDevice() == nullptr);
    }

    TEST_FIXTURE(GfxDeviceFixture, MetalDevice_IsAnnouncedToPluginsOnceEachWay)
    {
        g_ForcedGfxRenderer = kGfxRendererNone;
        InstallMetalFramework({std::make_shared<MTLDevice>("Listed GPU", false)});
        GfxDeviceStartupSettings settings;
        settings.haveSettings = true;
        settings.graphicsAPIs = {kGfxRendererMetal};
        GfxDevice* device = InitializeGfxDevice(kGfxCreateDeviceNone, settings);
        CHECK(device != nullptr && device->GetRenderer() == kGfxRendererMetal);
        DestroyGfxDevice();
        UninstallMetalFramework();
        const std::vector<std::string> expected = {"device 16 event 0 native", "inited", "device 16 event 1"};
        CHECK(expected == g_GfxDeviceEvents);
    }

    TEST_FIXTURE(GfxDeviceFixture, CustomMarkers_ReachPluginsOrTheirCallbackInsideTheBracket)
    {
        BracketRecordingDevice device;
        device.InsertCustomMarker(7);
        device.InsertCustomMarkerCallback(RecordCustomMarker, 8);
        device.InsertCustomMarkerCallback(nullptr, 9);
        int payload = 0;
        device.InsertCustomMarkerCallbackAndData(
            [](int eventId, void* data)
            {
                *static_cast<int*>(data) = eventId;
                g_GfxDeviceEvents.push_back("data callback");
            },
            6, &payload, 0);
        CHECK_EQUAL(6, payload);
        const std::vector<std::string> expected = {"marker 7", "before",        "callback 8", "after",
                                                   "before",   "data callback", "after"};
        CHECK(expected == g_GfxDeviceEvents);
    }

    TEST(ScreenParams_NegativeCountsKeepThePreviousOnes)
    {
        GfxDeviceStats stats;
        stats.SetScreenParams(640, 480, 4, 4, 0);
        CHECK_EQUAL(640 * 480 * 8, stats.GetScreenBytes());
        stats.SetScreenParams(1920, 1080, -1, 3, -1);
        CHECK_EQUAL(1920, stats.GetScreenWidth());
        CHECK_EQUAL(1080, stats.GetScreenHeight());
        CHECK_EQUAL(int64_t(1920) * 1080 * 7, stats.GetScreenBytes());
        // Large screens do not overflow 32 bits.
        stats.SetScreenParams(65536, 65536, 4, 4, 4);
        CHECK_EQUAL(int64_t(65536) * 65536 * 12, stats.GetScreenBytes());
    }

    TEST(CreateRenderSurfaces_DescribeTheSurfaceAndFlagWhatTheDeviceCouldNotMake)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        const bool savedMemoryless = caps.hasMemorylessRenderTargets;
        const struct
        {
            bool memorylessCaps, platformSucceeds;
            uint32_t createFlags;
            uint32_t flags;
            uint8_t loadAction, storeAction;
        } cases[] = {
            {false, true, 0, 0, 0, 0},
            {false, true, kSurfaceCreateMemoryless, kSurfaceCreateMemoryless, 0, 0},
            {true, true, kSurfaceCreateMemoryless, kSurfaceCreateMemoryless, kRenderBufferDontCare,
             kRenderBufferDontCareStore},
            {true, true, 0, 0, 0, 0},
            {false, false, 0, kSurfaceCreateNeverUsed, 0, 0},
        };
        for (const auto& c : cases)
        {
            caps.hasMemorylessRenderTargets = c.memorylessCaps;
            SurfacePlatformDevice device;
            device.platformSucceeds = c.platformSucceeds;
            RenderSurfaceBase* color =
                device.CreateRenderColorSurface(TextureID(21), 64, 32, 4, 3, kTexDim3D, 0, c.createFlags);
            RenderSurfaceBase* depth = device.CreateRenderDepthSurface(TextureID(22), 64, 32, 4, kTexDim2D,
                                                                       kDepthFormatMin24bits_Stencil, c.createFlags);
            CHECK(color->colorSurface && !depth->colorSurface);
            CHECK(!color->backBuffer && !depth->backBuffer);
            CHECK_EQUAL(21u, color->textureID.m_ID);
            CHECK_EQUAL(64, color->width);
            CHECK_EQUAL(32, color->height);
            CHECK_EQUAL(4, color->samples);
            CHECK_EQUAL(3, color->depth);
            CHECK_EQUAL(kTexDim3D, color->dim);
            for (RenderSurfaceBase* surface : {color, depth})
            {
                CHECK_EQUAL(c.flags, surface->flags);
                CHECK_EQUAL(c.loadAction, surface->loadAction);
                CHECK_EQUAL(c.storeAction, surface->storeAction);
            }
            device.DestroyRenderSurface(color);
            device.DestroyRenderSurface(depth);
            CHECK(color == nullptr && depth == nullptr);
        }
        caps.hasMemorylessRenderTargets = savedMemoryless;
    }

    TEST(AliasRenderSurface_CopiesTheSurfaceUnderAnotherTexture)
    {
        SurfacePlatformDevice device;
        RenderSurfaceBase* source =
            device.CreateRenderColorSurface(TextureID(30), 16, 8, 2, 1, kTexDim2D, 0, kSurfaceCreateMemoryless);
        source->loadAction = kRenderBufferClear;
        RenderSurfaceBase* alias = device.AliasRenderSurface(TextureID(7), *source);
        CHECK(alias != source);
        CHECK_EQUAL(7u, alias->textureID.m_ID);
        CHECK_EQUAL(source->width, alias->width);
        CHECK_EQUAL(source->height, alias->height);
        CHECK_EQUAL(source->samples, alias->samples);
        CHECK_EQUAL(source->flags, alias->flags);
        CHECK_EQUAL(source->loadAction, alias->loadAction);
        CHECK(alias->colorSurface);
        CHECK_EQUAL("30->7;", device.aliases);
        CHECK_EQUAL(30u, source->textureID.m_ID);
        device.DestroyRenderSurface(alias);
        device.DestroyRenderSurface(source);
        CHECK(device.RenderSurfaceStructMemorySize(true) >= sizeof(RenderSurfaceBase));
    }

    TEST(IsRenderTargetConfigValid_UpToTheLargestRenderTexture)
    {
        GraphicsCaps& caps = GetGraphicsCaps();
        const int savedLargest = caps.maxRenderTextureSize;
        caps.maxRenderTextureSize = 4096;
        GfxDevice device(kGfxRendererNull);
        CHECK(device.IsRenderTargetConfigValid(4096, 4096, 0, kDepthFormatNone));
        CHECK(!device.IsRenderTargetConfigValid(4097, 16, 0, kDepthFormatNone));
        CHECK(!device.IsRenderTargetConfigValid(16, 4097, 0, kDepthFormatNone));
        caps.maxRenderTextureSize = savedLargest;
    }
}

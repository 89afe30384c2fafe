#include <string>
#include <vector>

#include "PlatformDependent/Linux/Metal/MetalLayer.h"
#include "PlatformDependent/Linux/MetalSurfaceHelper.h"
#include "PlatformDependent/Linux/RenderSurfaceFunctions.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Math/ColorSpaceConversion.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
std::vector<std::string> g_MetalAnnouncements;
void RecordMetalAnnouncement(void* nativeDevice, int renderer, KavexGfxDeviceEventType event)
{
    g_MetalAnnouncements.push_back(std::to_string(renderer) + " " + std::to_string(static_cast<int>(event)) +
                                   (nativeDevice != nullptr ? " native" : ""));
}

ColorSpace LinearColorSpace()
{
    return kLinearColorSpace;
}
ColorSpace GammaColorSpace()
{
    return kGammaColorSpace;
}

RenderSurfaceMetal* Native(RenderSurfaceBase* surface)
{
    return static_cast<RenderSurfaceMetal*>(surface);
}

// A framework with one high-power device, the Metal device installed as the
// real device over it, a 1280x720 layer and its holder made current.
// Everything is destroyed and the previous device, colour space query and
// caches are put back afterwards.
struct MetalSurfaceFixture
{
    MTLDeviceRef mtlDevice = std::make_shared<MTLDevice>("Fake GPU", false);
    GfxDevicePluginHooks savedHooks = SetGfxDevicePluginHooks({nullptr, RecordMetalAnnouncement, nullptr});
    GfxDeviceMetal* device;
    GfxDevice* savedDevice;
    ActiveColorSpaceQuery savedColorSpace;
    CAMetalLayer layer;
    MetalSurfaceHelper holder;

    MetalSurfaceFixture()
    {
        g_MetalAnnouncements.clear();
        ResetRenderingMTL();
        InstallMetalFramework({mtlDevice});
        savedColorSpace = SetActiveColorSpaceQuery(GammaColorSpace);
        device = new GfxDeviceMetal(KavexGetMetalDevice());
        savedDevice = SetGfxDevice(device);
        InitRenderingMTL();
        layer.SetDrawableSize({1280.0, 720.0});
        holder.layer = &layer;
        SetCurrentMetalSurface(&holder);
    }
    ~MetalSurfaceFixture()
    {
        DestroyMetalSurface(&holder);
        SetGfxDevice(savedDevice);
        delete device;
        SetActiveColorSpaceQuery(savedColorSpace);
        UninstallMetalFramework();
        ResetRenderingMTL();
        SetGfxDevicePluginHooks(savedHooks);
    }

    KavexDisplaySurfaceMTL& Surface() { return *holder.surface; }
    void Request(int width, int height)
    {
        holder.size.width = width;
        holder.size.height = height;
        RecreateSurface(&holder);
    }
    MetalSurfaceParams ParamsOf(const KavexDisplaySurfaceMTL& s) const
    {
        MetalSurfaceParams params;
        params.msaaSamples = s.msaaSamples;
        params.width = static_cast<int>(s.targetW);
        params.height = static_cast<int>(s.targetH);
        params.srgb = s.srgb;
        params.disableDepthAndStencil = s.disableDepthAndStencil;
        params.forceTargetTexture = s.forceTargetTexture;
        return params;
    }
    // The records of the last presented frame's command buffer as letters:
    // B blit, P present, C commit.
    std::string PresentedRecords() const
    {
        std::string kinds;
        if (const MTLCommandBufferRef& buffer = device->GetLastCommandBuffer())
            for (const MTLCommandRecord& record : buffer->GetRecords())
                kinds += record.kind == MTLCommandRecord::kBlit      ? 'B'
                         : record.kind == MTLCommandRecord::kPresent ? 'P'
                                                                     : 'C';
        return kinds;
    }
};

// Swaps in a command line and a set of devices; the runner's command line
// comes back afterwards.
struct MetalDeviceChoiceFixture
{
    int savedArgc = GetArgc();
    const char** savedArgv = GetArgv();
    bool savedBatchMode = IsBatchmode();
    std::vector<const char*> arguments;

    MetalDeviceChoiceFixture() { ResetRenderingMTL(); }
    ~MetalDeviceChoiceFixture()
    {
        SetupArgv(savedArgc, savedArgv);
        SetIsBatchmode(savedBatchMode);
        UninstallMetalFramework();
        ResetRenderingMTL();
    }
    void Use(std::vector<const char*> options)
    {
        arguments = options;
        arguments.insert(arguments.begin(), "KavexPlayer");
        SetupArgv(static_cast<int>(arguments.size()), arguments.data());
    }
};
} // namespace

UNIT_TEST_SUITE(MetalDeviceChoice)
{
    TEST_FIXTURE(MetalDeviceChoiceFixture, GetMetalDevice_FollowsTheOptionsThenThePower)
    {
        struct Case
        {
            std::vector<bool> lowPower; // one device per entry, named "GPU<index>"
            std::vector<const char*> options;
            int chosen; // -1: none
            const char* logged;
        };
        const Case cases[] = {
            {{true, false}, {}, 1, "Forcing high power device: GPU1"},
            {{true, false}, {"-force-low-power-device"}, 0, "Forcing low power device: GPU0"},
            {{false, false}, {"-force-low-power-device"}, 0, "Using default device: GPU0"},
            {{true, true}, {}, 0, "Using default device: GPU0"},
            {{true, false}, {"-force-device-index", "0"}, 0, "Forcing device at index 0: GPU0"},
            {{false, true}, {"-force-device-index", "1"}, 1, "Forcing device at index 1: GPU1"},
            // Out of range: the power rule decides.
            {{true, false}, {"-force-device-index", "2"}, 1, "Forcing high power device: GPU1"},
            {{true, false}, {"-force-device-index", "-1"}, 1, "Forcing high power device: GPU1"},
            // Without a number the option reads as 0.
            {{true, false}, {"-force-device-index"}, 0, "Forcing device at index 0: GPU0"},
            {{true, false}, {"-force-device-index", "abc"}, 0, "Forcing device at index 0: GPU0"},
            {{}, {}, -1, "Metal devices available: 0"},
        };
        for (const Case& c : cases)
        {
            std::vector<MTLDeviceRef> devices;
            for (size_t i = 0; i < c.lowPower.size(); ++i)
                devices.push_back(std::make_shared<MTLDevice>("GPU" + std::to_string(i), c.lowPower[i]));
            InstallMetalFramework(devices);
            Use(c.options);
            Testing::ConsoleCapture console;
            const MTLDeviceRef chosen = GetMetalDevice();
            CHECK(chosen == (c.chosen >= 0 ? devices[c.chosen] : nullptr));
            CHECK(console.Text().find(c.logged) != std::string::npos);
            if (!devices.empty())
                CHECK(console.Text().find("0: GPU0 (" + std::string(c.lowPower[0] ? "low" : "high") + " power)") !=
                      std::string::npos);
        }
    }

    TEST_FIXTURE(MetalDeviceChoiceFixture, WithoutTheFramework_ThereIsNoDeviceAndNoQueue)
    {
        Testing::ConsoleCapture console;
        CHECK(KavexGetMetalBundle() == nullptr);
        CHECK(KavexGetMetalDevice() == nullptr);
        CHECK(KavexGetMetalCommandQueue() == nullptr);
        CHECK(console.Text().empty());
    }

    TEST_FIXTURE(MetalDeviceChoiceFixture, TheDeviceAndTheSharedQueue_AreLookedUpOnce)
    {
        const MTLDeviceRef gpu = std::make_shared<MTLDevice>("GPU", false);
        InstallMetalFramework({gpu});
        Testing::ConsoleCapture console;
        CHECK(KavexGetMetalDevice() == gpu);
        UninstallMetalFramework();
        CHECK(KavexGetMetalDevice() == gpu);
        const MTLCommandQueueRef queue = KavexGetMetalCommandQueue();
        CHECK(queue != nullptr);
        CHECK(KavexGetMetalCommandQueue() == queue);
        CHECK_EQUAL(1u, gpu->GetCommandQueuesCreated());
    }

    TEST(SampleCounts_FallBackToFour)
    {
        struct Case
        {
            int requested;
            bool answersQuery;
            uint32_t expected;
        };
        const Case cases[] = {
            {8, true, 4},  {2, true, 2},  {4, true, 4},  {1, true, 1},
            {8, false, 4}, {2, false, 4}, {4, false, 4}, {1, false, 1},
        };
        for (const Case& c : cases)
        {
            MTLDevice gpu("GPU", false); // supports 1, 2 and 4
            gpu.SetAnswersSampleCountQuery(c.answersQuery);
            CHECK_EQUAL(c.expected, GetSupportedSampleCount(gpu, c.requested));
        }
    }
}

UNIT_TEST_SUITE(MetalSurface)
{
    TEST_FIXTURE(MetalSurfaceFixture, AtTheDrawablesSize_RendersIntoTheDrawableWithoutABlit)
    {
        Request(1280, 720);
        KavexDisplaySurfaceMTL& s = Surface();
        CHECK(s.targetColorTexture == nullptr);
        CHECK(s.commandQueue != nullptr);
        // The frame's back buffer took the drawable when it became the target.
        CHECK(s.drawable != nullptr);
        CHECK(device->GetBackBufferColorSurface() == s.colorBuffer);
        CHECK(Native(s.colorBuffer)->texture == s.drawable->GetTexture());
        CHECK(device->GetCurrentRenderTargets().color[0] == s.colorBuffer);
        CHECK(device->GetCurrentRenderTargets().depth == s.depthBuffer);
        device->PresentFrame(-1);
        CHECK_EQUAL("PC", PresentedRecords());
        CHECK_EQUAL(1u, layer.GetDrawablesVended());
        CHECK(s.drawable == nullptr); // the frame ended
    }

    TEST_FIXTURE(MetalSurfaceFixture, BelowTheDrawablesSize_RendersOffScreenAndBlitsBeforePresenting)
    {
        Request(640, 360);
        KavexDisplaySurfaceMTL& s = Surface();
        CHECK(s.targetColorTexture != nullptr);
        if (s.targetColorTexture == nullptr)
            return;
        const MTLTextureDescriptor& target = s.targetColorTexture->GetDescriptor();
        CHECK_EQUAL("targetColorRT", s.targetColorTexture->GetLabel());
        CHECK_EQUAL(640u, target.width);
        CHECK_EQUAL(360u, target.height);
        CHECK_EQUAL(static_cast<uint32_t>(MTLResourceStorageModeManaged), target.resourceOptions);
        CHECK_EQUAL(7u, target.usage);
        CHECK_EQUAL(1280u, s.systemW);
        CHECK(Native(s.colorBuffer)->texture == s.targetColorTexture);
        CHECK(Native(s.depthBuffer)->texture == s.depthTexture);
        CHECK(Native(s.depthBuffer)->secondaryTexture == s.stencilTexture);
        // No drawable is held while the frame renders off screen.
        CHECK_EQUAL(0u, layer.GetDrawablesVended());

        for (int frame = 1; frame <= 3; ++frame)
        {
            if (frame > 1)
                device->BeginFrame();
            device->PresentFrame(-1);
            CHECK_EQUAL("BPC", PresentedRecords());
            CHECK_EQUAL(static_cast<uint64_t>(frame), layer.GetDrawablesVended());
            const std::vector<MTLCommandRecord>& records = device->GetLastCommandBuffer()->GetRecords();
            if (records.size() != 3)
                continue;
            // The off-screen target went into the drawable that was presented.
            CHECK(records[0].source == s.targetColorTexture);
            CHECK(records[0].destination == records[1].drawable->GetTexture());
            CHECK_EQUAL(1280u, records[0].destination->GetWidth());
            CHECK_EQUAL(720u, records[0].destination->GetHeight());
            CHECK(device->GetCurrentRenderTargets().color[0] == s.systemColorBuffer);
            CHECK_EQUAL(static_cast<int>(kRenderBufferDontCare), device->GetCurrentRenderTargets().colorLoadAction[0]);
        }
    }

    TEST_FIXTURE(MetalSurfaceFixture, RecreateSurface_RebuildsOnlyWhatItsInputsChanged)
    {
        struct Case
        {
            const char* change;
            bool systemNew, targetNew, depthNew;
        };
        const Case cases[] = {
            {"nothing", false, false, false},      {"drawable size", true, true, true},
            {"rendering size", false, true, true}, {"msaa", false, true, true},
            {"srgb", true, true, false},           {"depth setting", false, false, true},
            {"force target", false, true, false},
        };
        for (const Case& c : cases)
        {
            DestroyMetalSurface(&holder);
            layer.SetDrawableSize({1280.0, 720.0});
            Request(640, 360);
            KavexDisplaySurfaceMTL& s = Surface();
            const MTLTextureRef system = s.systemColorTexture, target = s.targetColorTexture, depth = s.depthTexture;
            MetalSurfaceParams params = ParamsOf(s);
            const std::string change = c.change;
            if (change == "drawable size")
                layer.SetDrawableSize({1920.0, 1080.0});
            else if (change == "rendering size")
                params.width = 800;
            else if (change == "msaa")
                params.msaaSamples = 2;
            else if (change == "srgb")
                params.srgb = 1;
            else if (change == "depth setting")
                params.disableDepthAndStencil = 1;
            else if (change == "force target")
                params.forceTargetTexture = 1;
            RecreateSurface(&holder, params);
            CHECK_EQUAL(c.systemNew, s.systemColorTexture != system);
            CHECK_EQUAL(c.targetNew, s.targetColorTexture != target);
            CHECK_EQUAL(c.depthNew, s.depthTexture != depth);
            CHECK(s.depthTexture == s.stencilTexture);
        }
    }

    TEST_FIXTURE(MetalSurfaceFixture, Multisampling_OnADeviceWithoutEight_TakesFour)
    {
        mtlDevice->SetSupportedSampleCounts({1, 2, 4});
        Request(640, 360);
        MetalSurfaceParams params = ParamsOf(Surface());
        params.msaaSamples = 8;
        RecreateSurface(&holder, params);
        KavexDisplaySurfaceMTL& s = Surface();
        CHECK(s.targetAAColorTexture != nullptr);
        CHECK(s.depthTexture != nullptr);
        if (s.targetAAColorTexture == nullptr || s.depthTexture == nullptr)
            return;
        CHECK_EQUAL("targetAAColorRT", s.targetAAColorTexture->GetLabel());
        CHECK_EQUAL(4u, s.targetAAColorTexture->GetSampleCount());
        CHECK_EQUAL(static_cast<uint32_t>(MTLTextureType2DMultisample), s.targetAAColorTexture->GetTextureType());
        CHECK_EQUAL(static_cast<uint32_t>(MTLResourceStorageModePrivate),
                    s.targetAAColorTexture->GetDescriptor().resourceOptions);
        CHECK_EQUAL(4u, s.depthTexture->GetSampleCount());
        CHECK_EQUAL(static_cast<uint32_t>(MTLPixelFormatDepth32Float_Stencil8), s.depthTexture->GetPixelFormat());
        // The engine renders multisampled and resolves into the target, which
        // is what the present copies.
        CHECK(Native(s.colorBuffer)->texture == s.targetAAColorTexture);
        CHECK(Native(s.colorBuffer)->secondaryTexture == s.targetColorTexture);
        StartFrameRenderingMTL(&s);
        device->PresentFrame(-1);
        CHECK_EQUAL("BPC", PresentedRecords());
        if (device->GetLastCommandBuffer() != nullptr && !device->GetLastCommandBuffer()->GetRecords().empty())
            CHECK(device->GetLastCommandBuffer()->GetRecords()[0].source == s.targetColorTexture);
    }

    TEST_FIXTURE(MetalSurfaceFixture, ALayerWithoutADrawableSize_UsesTheRequestedSize)
    {
        layer.SetDrawableSize({0.0, 0.0});
        Request(800, 600);
        CHECK_EQUAL(800u, Surface().systemW);
        CHECK_EQUAL(600u, Surface().systemH);
        CHECK(Surface().targetColorTexture == nullptr);
    }

    TEST_FIXTURE(MetalSurfaceFixture, RecreateSurfaceIfNeeded_FollowsTheColorSpaceAndTheRequestedSize)
    {
        Request(640, 360);
        const MTLTextureRef system = Surface().systemColorTexture, target = Surface().targetColorTexture;
        RecreateSurfaceIfNeeded();
        CHECK(Surface().systemColorTexture == system);
        CHECK(Surface().targetColorTexture == target);

        SetActiveColorSpaceQuery(LinearColorSpace);
        RecreateSurfaceIfNeeded();
        KavexDisplaySurfaceMTL& s = Surface();
        CHECK_EQUAL(1, s.srgb);
        CHECK_EQUAL(kDisplaySurfaceColorFormatSRGB, s.systemPixelFormat);
        CHECK_EQUAL(static_cast<uint32_t>(MTLPixelFormatBGRA8Unorm_sRGB),
                    static_cast<uint32_t>(layer.GetPixelFormat()));
        CHECK(s.systemColorTexture != system && s.systemColorTexture != nullptr);
        CHECK(s.targetColorTexture != target && s.targetColorTexture != nullptr);
        if (s.targetColorTexture != nullptr)
            CHECK_EQUAL(static_cast<uint32_t>(MTLPixelFormatBGRA8Unorm_sRGB), s.targetColorTexture->GetPixelFormat());
        CHECK(!layer.GetFramebufferOnly());
        CHECK(!layer.GetPresentsWithTransaction());
        CHECK_EQUAL(1.0f, layer.GetBackgroundColor()[3]);

        const MTLTextureRef linearTarget = s.targetColorTexture;
        holder.size.width = 1280;
        holder.size.height = 720;
        RecreateSurfaceIfNeeded();
        CHECK(s.targetColorTexture == nullptr);
        CHECK(linearTarget != nullptr);
    }

    TEST_FIXTURE(MetalSurfaceFixture, WithoutADrawable_NothingIsPresented)
    {
        const int sizes[][2] = {{1280, 720}, {640, 360}};
        for (const auto& size : sizes)
        {
            DestroyMetalSurface(&holder);
            layer.SetDrawablesAvailable(false);
            Request(size[0], size[1]);
            device->PresentFrame(-1);
            CHECK_EQUAL("C", PresentedRecords());
            CHECK(Surface().drawable == nullptr);
            layer.SetDrawablesAvailable(true);
        }
    }

    TEST_FIXTURE(MetalSurfaceFixture, WhenTexturesCannotBeMade_TheFrameIsDroppedSafely)
    {
        mtlDevice->SetTextureCreationFails(true);
        Request(640, 360);
        KavexDisplaySurfaceMTL& s = Surface();
        CHECK(s.systemColorTexture == nullptr);
        CHECK(s.targetColorTexture == nullptr);
        CHECK(s.colorBuffer != nullptr);
        CHECK(Native(s.colorBuffer)->texture == nullptr);
        device->PresentFrame(-1);
        CHECK_EQUAL("C", PresentedRecords());
        device->BeginFrame();
        device->PresentFrame(-1);
        CHECK_EQUAL(0u, layer.GetDrawablesVended());
    }

    TEST_FIXTURE(MetalSurfaceFixture, DestroyingTheSurface_GivesEveryTextureBack)
    {
        Request(640, 360);
        CHECK(device->GetTextureCount() > 0);
        KavexDestroySurface();
        CHECK(holder.surface == nullptr);
        CHECK_EQUAL(0u, device->GetTextureCount());
        CHECK(device->GetBackBufferColorSurface() == nullptr);
        // Nothing current is left to start or end.
        KavexStartFrameRendering();
        KavexEndFrame();
        CHECK(KavexBackbufferColor() == nullptr);

        // A holder going away stops being the current one.
        {
            MetalSurfaceHelper other;
            other.layer = &layer;
            SetCurrentMetalSurface(&other);
            RecreateSurface(&other);
        }
        CHECK(GetCurrentMetalSurface() == nullptr);
        CHECK_EQUAL(0u, device->GetTextureCount());
    }

    TEST_FIXTURE(MetalSurfaceFixture, DummySurfaces_GiveTheirTextureBackWhenReused)
    {
        RenderSurfaceDesc desc;
        desc.width = 32;
        desc.height = 16;
        desc.backBuffer = 1;
        const MTLTextureRef texture = mtlDevice->NewTextureWithDescriptor(
            MTLTextureDescriptor::Texture2DDescriptor(MTLPixelFormatBGRA8Unorm, 32, 16, false));
        RenderSurfaceBase* surface = KavexCreateExternalSurfaceMTL(nullptr, true, texture, desc);
        const TextureID id = surface->textureID;
        CHECK(id.IsValid());
        CHECK(device->GetNativeTexture(id) == texture);

        desc.backBuffer = 0;
        CHECK(KavexCreateDummySurface(surface, false, desc) == surface);
        CHECK(device->GetNativeTexture(id) == nullptr);
        CHECK(!surface->textureID.IsValid());
        CHECK(Native(surface)->texture == nullptr);
        CHECK_EQUAL(static_cast<uint32_t>(kSurfaceCreateNeverUsed), surface->flags);
        CHECK(!surface->colorSurface);
        CHECK(!surface->backBuffer);
        CHECK_EQUAL(1, surface->samples);

        KavexSetRenderTarget(nullptr, surface);
        CHECK_EQUAL(0, device->GetCurrentRenderTargets().colorCount);
        CHECK_EQUAL(-1, device->GetCurrentRenderTargets().cubemapFace);
        KavexDestroyExternalSurface(nullptr);
        device->DeallocRenderSurface(surface);
    }

    TEST_FIXTURE(MetalSurfaceFixture, TheSharedQueue_IsTheCurrentSurfacesWhileThereIsOne)
    {
        Request(640, 360);
        CHECK(KavexGetMetalCommandQueue() == Surface().commandQueue);
        SetCurrentMetalSurface(nullptr);
        const MTLCommandQueueRef shared = KavexGetMetalCommandQueue();
        CHECK(shared != nullptr && shared != Surface().commandQueue);
        SetCurrentMetalSurface(&holder);
        CHECK_EQUAL(4, KavexSelectedRenderingAPI());
        CHECK(!device->ActivateDisplay(1));
        CHECK(device->GetNativeGfxDevice() == mtlDevice.get());
    }

    TEST_FIXTURE(MetalSurfaceFixture, TheDevice_AnnouncesItselfAndDestroysTheSurfaceWhenItGoes)
    {
        Request(640, 360);
        CHECK_EQUAL(1u, g_MetalAnnouncements.size());
        if (!g_MetalAnnouncements.empty())
            CHECK_EQUAL("16 0 native", g_MetalAnnouncements[0]);
        SetGfxDevice(savedDevice);
        delete device; // not the real device any more: it still gives its textures back
        device = new GfxDeviceMetal(mtlDevice);
        SetGfxDevice(device);
        CHECK(holder.surface == nullptr);
        CHECK_EQUAL(3u, g_MetalAnnouncements.size());
        if (g_MetalAnnouncements.size() == 3)
            CHECK_EQUAL("16 1", g_MetalAnnouncements[1]);
    }
}

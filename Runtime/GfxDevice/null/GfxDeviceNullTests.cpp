#include "Runtime/GfxDevice/null/GfxDeviceNull.h"

#include <memory>
#include <vector>

#include "PlatformDependent/Linux/Metal/MetalLayer.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/ImageReference.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The process's capabilities and GL levels, put back after a test that
// creates devices (creation fills them).
struct NullDeviceCapsFixture
{
    GraphicsCaps savedCaps = GetGraphicsCaps();
    GfxDeviceLevelGL savedForcedLevel = g_ForcedGLLevel;
    GfxDeviceLevelGL savedRequestedLevel = g_RequestedGLLevel;
    ~NullDeviceCapsFixture()
    {
        GetGraphicsCaps() = savedCaps;
        g_ForcedGLLevel = savedForcedLevel;
        g_RequestedGLLevel = savedRequestedLevel;
    }
};

const uint8_t kUnwritten = 0xCD;
} // namespace

UNIT_TEST_SUITE(GfxDeviceNull)
{
    TEST(RenderTargets_AfterConstructionAreTheDefaultSurfaces)
    {
        GfxDeviceNull device;
        CHECK_EQUAL(kGfxRendererNull, device.GetRenderer());
        CHECK_EQUAL(1, device.GetActiveRenderTargetCount());
        RenderSurfaceBase* color = device.GetActiveRenderColorSurface(0);
        RenderSurfaceBase* depth = device.GetActiveRenderDepthSurface();
        CHECK(color == GfxDeviceNull::GetDefaultColorSurface());
        CHECK(depth == GfxDeviceNull::GetDefaultDepthSurface());
        CHECK(color->colorSurface && !depth->colorSurface);
        CHECK(color->backBuffer && depth->backBuffer);
        CHECK(device.GetBackBufferColorSurface() == color);
        CHECK(device.GetBackBufferDepthSurface() == depth);
        // The back buffer is never freed by the device.
        RenderSurfaceBase* handle = color;
        device.DestroyRenderSurface(handle);
        CHECK(handle == nullptr);
        CHECK(device.GetActiveRenderColorSurface(0)->colorSurface);
    }

    TEST(RenderTargets_ASmallerSetupClearsTheSlotsAboveIt)
    {
        GfxDeviceNull device;
        RenderSurfaceBase a, b, depth;
        a.colorSurface = b.colorSurface = true;
        GfxRenderTargetSetup two;
        two.color[0] = &a;
        two.color[1] = &b;
        two.colorCount = 2;
        two.depth = &depth;
        device.SetRenderTargets(two);
        CHECK_EQUAL(2, device.GetActiveRenderTargetCount());
        CHECK(device.GetActiveRenderColorSurface(1) == &b);
        CHECK(device.GetActiveRenderDepthSurface() == &depth);

        // Slot 1 of this set-up holds a stale pointer the count excludes.
        GfxRenderTargetSetup one = two;
        one.color[0] = &b;
        one.colorCount = 1;
        one.depth = nullptr;
        device.SetRenderTargets(one);
        CHECK_EQUAL(1, device.GetActiveRenderTargetCount());
        CHECK(device.GetActiveRenderColorSurface(0) == &b);
        CHECK(device.GetActiveRenderColorSurface(1) == GfxDeviceNull::GetDefaultColorSurface());
        CHECK(device.GetActiveRenderDepthSurface() == GfxDeviceNull::GetDefaultDepthSurface());
        // Out of range asks answer the default, never read past the slots.
        CHECK(device.GetActiveRenderColorSurface(kMaxSupportedRenderTargets) ==
              GfxDeviceNull::GetDefaultColorSurface());
        CHECK(device.GetActiveRenderColorSurface(-1) == GfxDeviceNull::GetDefaultColorSurface());
        // More colour targets than there are slots keep only the slots.
        two.colorCount = kMaxSupportedRenderTargets + 3;
        device.SetRenderTargets(two);
        CHECK(device.GetActiveRenderColorSurface(kMaxSupportedRenderTargets - 1) ==
              GfxDeviceNull::GetDefaultColorSurface());
    }

    TEST(CaptureScreenshot_SucceedsWithZeroesAndWritesNoFurther)
    {
        GfxDeviceNull device;
        std::vector<uint8_t> pixels(3 * 2 * 4 + 4, kUnwritten);
        CHECK(device.CaptureScreenshot(5, 7, 3, 2, pixels.data()));
        for (size_t i = 0; i < pixels.size(); ++i)
            CHECK_EQUAL(i < 3 * 2 * 4 ? 0 : kUnwritten, pixels[i]);
        // An empty or negative rectangle writes nothing.
        std::fill(pixels.begin(), pixels.end(), kUnwritten);
        CHECK(device.CaptureScreenshot(0, 0, 0, 2, pixels.data()));
        CHECK(device.CaptureScreenshot(0, 0, 3, -1, pixels.data()));
        CHECK_EQUAL(kUnwritten, pixels[0]);
    }

    TEST(ReadbackImage_ZeroesTheDestinationRectangleClippedToTheImage)
    {
        // Four by three RGBA pixels, rows padded to 20 bytes.
        const int width = 4, height = 3, rowBytes = 20;
        std::vector<uint8_t> bytes(rowBytes * height, kUnwritten);
        ImageReference image(width, height, rowBytes, kTexFormatRGBA32, bytes.data());
        GfxDeviceNull device;
        const struct
        {
            int destX, destY, w, h;
            int x0, y0, x1, y1; // the zeroed pixels [x0, x1) x [y0, y1)
        } cases[] = {
            {1, 1, 2, 1, 1, 1, 3, 2},   // inside
            {3, 2, 5, 5, 3, 2, 4, 3},   // over the far corner
            {-1, -2, 2, 3, 0, 0, 1, 1}, // over the near corner
            {4, 0, 1, 1, 0, 0, 0, 0},   // outside
        };
        for (const auto& c : cases)
        {
            std::fill(bytes.begin(), bytes.end(), kUnwritten);
            CHECK(device.ReadbackImage(image, 0, 0, c.w, c.h, c.destX, c.destY));
            for (int y = 0; y < height; ++y)
                for (int offset = 0; offset < rowBytes; ++offset)
                {
                    const int x = offset / 4;
                    const bool zeroed = x < width && x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
                    CHECK_EQUAL(zeroed ? 0 : kUnwritten, bytes[y * rowBytes + offset]);
                }
        }
    }

    TEST(Queries_AnswerTheNullDevicesValues)
    {
        GfxDeviceNull device;
        device.SetViewport(RectInt(0, 0, 640, 480));
        CHECK(device.GetViewport() == RectInt(0, 0, 1, 1));
        device.SetSRGBWrite(true);
        CHECK(!device.GetSRGBWrite());
        CHECK(device.IsValidState());
        CHECK_EQUAL(GfxDevice::kPresentBeforeUpdate, device.GetPresentMode());
        device.BeginFrame();
        CHECK(device.IsInsideFrame());
        device.EndFrame();
        CHECK(!device.IsInsideFrame());
    }

    TEST(GetActiveRenderTargets_ListsTheCountedSurfacesAndClearsTheRest)
    {
        GfxDeviceNull device;
        RenderSurfaceBase a, b, depth;
        a.colorSurface = b.colorSurface = true;
        a.width = 320;
        a.height = 200;
        GfxRenderTargetSetup setup;
        setup.color[0] = &a;
        setup.color[1] = &b;
        setup.colorCount = 2;
        setup.depth = &depth;
        device.SetRenderTargets(setup);

        RenderSurfaceBase* colors[kMaxSupportedRenderTargets];
        for (RenderSurfaceBase*& color : colors)
            color = &a;
        RenderSurfaceBase* activeDepth = nullptr;
        CHECK_EQUAL(2, device.GetActiveRenderTargets(colors, activeDepth));
        CHECK(colors[0] == &a && colors[1] == &b);
        for (int i = 2; i < kMaxSupportedRenderTargets; ++i)
            CHECK(colors[i] == nullptr);
        CHECK(activeDepth == &depth);
        CHECK_EQUAL(320, device.GetActiveRenderSurfaceWidth());
        CHECK_EQUAL(200, device.GetActiveRenderSurfaceHeight());
        CHECK(!device.IsRenderingToBackBuffer());
    }

    TEST(StateFactories_GiveOneDefaultObjectPerKindWhateverTheDescription)
    {
        GfxDeviceNull device;
        GfxBlendState blend;
        blend.renderTargets[0].writeMask = kColorWriteR;
        blend.renderTargets[3].srcBlend = kBlendSrcAlpha;
        GfxDepthState depth;
        depth.depthWrite = false;
        depth.depthFunc = kFuncAlways;
        GfxStencilState stencil;
        stencil.stencilEnable = true;
        GfxRasterState raster;
        raster.cullMode = kCullOff;
        raster.depthBias = 4;

        const DeviceBlendState* blendState = device.CreateBlendState(blend);
        CHECK(blendState == device.CreateBlendState(GfxBlendState()));
        for (const GfxRenderTargetBlendState& target : blendState->sourceState.renderTargets)
        {
            CHECK_EQUAL(kColorWriteAll, target.writeMask);
            CHECK_EQUAL(kBlendOne, target.srcBlend);
            CHECK_EQUAL(kBlendZero, target.dstBlend);
            CHECK_EQUAL(kBlendOne, target.srcBlendAlpha);
            CHECK_EQUAL(kBlendZero, target.dstBlendAlpha);
            CHECK_EQUAL(kBlendOpAdd, target.blendOp);
        }
        CHECK(!blendState->sourceState.alphaToMask);

        const DeviceDepthState* depthState = device.CreateDepthState(depth);
        CHECK(depthState == device.CreateDepthState(GfxDepthState()));
        CHECK(depthState->sourceState.depthWrite);
        CHECK_EQUAL(kFuncLess, depthState->sourceState.depthFunc);

        const DeviceStencilState* stencilState = device.CreateStencilState(stencil);
        CHECK(!stencilState->sourceState.stencilEnable);
        CHECK_EQUAL(0xFF, stencilState->sourceState.readMask);
        CHECK_EQUAL(0xFF, stencilState->sourceState.writeMask);
        CHECK_EQUAL(kFuncAlways, stencilState->sourceState.stencilFuncFront);
        CHECK_EQUAL(kFuncAlways, stencilState->sourceState.stencilFuncBack);

        const DeviceRasterState* rasterState = device.CreateRasterState(raster);
        CHECK_EQUAL(kCullBack, rasterState->sourceState.cullMode);
        CHECK_EQUAL(0, rasterState->sourceState.depthBias);
        // Shared by every null device.
        GfxDeviceNull other;
        CHECK(other.CreateRasterState(raster) == rasterState);
    }

    TEST(Factories_HandOutPlaceholdersOrNothing)
    {
        GfxDeviceNull device;
        dynamic_array<uint8_t> blob;
        CreateGpuProgramOutput output;
        GpuProgram* program = device.CreateGpuProgram(kShaderGpuProgramTypeCount, blob, output);
        CHECK(program != nullptr);
        CHECK(program->IsSupported());
        device.DestroyGpuProgram(program);
        device.DestroyGpuProgram(nullptr);

        CHECK(device.CreateTimerQuery() == nullptr);
        device.BeginTimerQueries();
        device.EndTimerQueries();
        CHECK(!device.TimerQueriesIsActive());

        GfxBufferDesc desc;
        desc.size = 64;
        desc.target = kGfxBufferTargetIndex;
        GfxBuffer* buffer = device.CreateBuffer(desc, nullptr);
        CHECK_EQUAL(size_t(64), buffer->GetBufferSize());
        CHECK(device.BeginBufferWrite(buffer, 0, 64) == nullptr);
        device.DeleteBuffer(buffer);

        // A dynamic buffer, made once, that gives no room to write into.
        DynamicVBO* vbo = device.GetDynamicVBO();
        CHECK(vbo != nullptr);
        CHECK(device.GetDynamicVBO() == vbo);
        DynamicVBOChunkHandle chunk;
        CHECK(!vbo->GetChunk(12, 3, 0, kPrimitiveTriangles, &chunk));
        CHECK(chunk.vertexData == nullptr);
        CHECK_EQUAL(0, device.GetTotalBufferCount());
    }

    TEST(Queries_KeepNothingOfTheRenderState)
    {
        GfxDeviceNull device;
        device.SetScissorRect(RectInt(5, 5, 100, 100));
        CHECK(!device.IsScissorEnabled());
        CHECK(device.GetScissorRect() == RectInt(0, 0, 1, 1));
        device.SetWireframe(true);
        CHECK(!device.GetWireframe());
        device.SetForceCullMode(kCullFront);
        CHECK_EQUAL(-1, device.GetForceCullMode());
        CHECK(!device.IsShaderActive(kShaderVertex));
        CHECK(device.GetVertexDeclaration(VertexChannelsInfo()) == nullptr);
        CHECK(device.IsRenderingToBackBuffer());
    }

    TEST_FIXTURE(NullDeviceCapsFixture, CreateNullGfxDevice_FillsTheCapabilities)
    {
        GetGraphicsCaps() = GraphicsCaps();
        GfxDevice* device = CreateNullGfxDevice();
        CHECK(device != nullptr);
        CHECK_EQUAL(kGfxRendererNull, device->GetRenderer());
        const GraphicsCaps& caps = GetGraphicsCaps();
        CHECK_EQUAL("Null Device", caps.rendererString);
        CHECK_EQUAL("NULL 1.0 [1.0]", caps.fixedVersionString);
        CHECK_EQUAL(4096, caps.maxTextureSize);
        CHECK_EQUAL("", caps.CheckGPUSupported(kGfxRendererNull, true));
        KAVEX_DELETE(device, kMemGfxDevice);
    }

    // The least OpenGL device: the null device under the renderer asked,
    // with the GL facts of the level asked, so that the GPU check passes.
    TEST_FIXTURE(NullDeviceCapsFixture, CreateGLESGfxDevice_GivesTheRendererAskedWithItsGLLevel)
    {
        const struct
        {
            GfxDeviceRenderer renderer;
            GfxDeviceLevelGL forced;
            int major, minor;
            GfxDeviceLevelGL level;
        } cases[] = {
            {kGfxRendererOpenGLCore, kGfxLevelNone, 4, 5, kGfxLevelCore45},
            {kGfxRendererOpenGLCore, kGfxLevelCore41, 4, 1, kGfxLevelCore41},
            {kGfxRendererOpenGLCore, kGfxLevelCore32, 3, 2, kGfxLevelCore32},
            {kGfxRendererOpenGLES20, kGfxLevelNone, 2, 0, kGfxLevelES2},
            {kGfxRendererOpenGLES3x, kGfxLevelNone, 3, 0, kGfxLevelES3},
        };
        for (const auto& c : cases)
        {
            g_ForcedGLLevel = c.forced;
            g_RequestedGLLevel = kGfxLevelCore45;
            GfxDevice* device = CreateGLESGfxDevice(c.renderer);
            CHECK(device != nullptr);
            CHECK_EQUAL(c.renderer, device->GetRenderer());
            const GraphicsCaps& caps = GetGraphicsCaps();
            CHECK_EQUAL(c.major, caps.gles.majorVersion);
            CHECK_EQUAL(c.minor, caps.gles.minorVersion);
            CHECK_EQUAL(c.level, caps.gles.deviceLevel);
            CHECK_EQUAL(c.level, g_RequestedGLLevel);
            CHECK_EQUAL("", caps.CheckGPUSupported(c.renderer, false));
            KAVEX_DELETE(device, kMemGfxDevice);
        }
        CHECK(CreateGLESGfxDevice(kGfxRendererMetal) == nullptr);
        CHECK(CreateGLESGfxDevice(kGfxRendererNull) == nullptr);
    }

    TEST(CreateMetalGfxDevice_OnlyWhenOurMetalLayerListsADevice)
    {
        UninstallMetalFramework();
        CHECK(CreateMetalGfxDevice() == nullptr);
        InstallMetalFramework({});
        CHECK(CreateMetalGfxDevice() == nullptr);
        const MTLDeviceRef gpu = std::make_shared<MTLDevice>("Listed GPU", false);
        InstallMetalFramework({gpu, std::make_shared<MTLDevice>("Second GPU", true)});
        GfxDevice* device = CreateMetalGfxDevice();
        CHECK(device != nullptr);
        if (device != nullptr)
        {
            CHECK_EQUAL(kGfxRendererMetal, device->GetRenderer());
            CHECK(device->GetNativeGfxDevice() == gpu.get());
            KAVEX_DELETE(device, kMemGfxDevice);
        }
        UninstallMetalFramework();
    }
}

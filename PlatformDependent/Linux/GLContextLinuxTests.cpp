#include <EGL/egl.h>

#include <cstdlib>
#include <vector>

#include "PlatformDependent/Linux/GLContextLinux.h"
#include "PlatformDependent/Linux/Shell/X11ShellPlatform.h"
#include "PlatformDependent/Linux/Shell/X11TestServer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::vector<int> GLAttributes(int color, int depth, int stencil)
{
    int attributes[kGLPixelAttributeCapacity];
    const int length = GeneratePixelAttributes(color, depth, stencil, attributes, kGfxLevelCore32, true, true);
    return std::vector<int>(attributes, attributes + length);
}

// The value following `key` in an EGL attribute list; -1 when absent.
int GLAttributeValue(const std::vector<int>& list, int key)
{
    for (size_t i = 0; i + 1 < list.size(); i += 2)
        if (list[i] == key)
            return list[i + 1];
    return -1;
}

// Contexts on the surfaceless platform, no display server involved; the
// master context and the EGL display are gone again after the test, and
// the platform choice is given back.
struct SurfacelessGLFixture
{
    SurfacelessGLFixture()
    {
        SetGraphicsBatchMode(true);
        SetGLNativeDisplay(nullptr);
        previousCurrent = GetCurrentGLContextObject();
    }
    ~SurfacelessGLFixture()
    {
        for (GraphicsContextHandle handle : made)
            DestroyGLContext(GetGraphicsContextGL(handle), true);
        CleanupMasterContext();
        SetGraphicsBatchMode(false);
        SetGLForceReferenceRenderer(false);
    }
    GraphicsContextHandle Make(DepthBufferFormat format)
    {
        const GraphicsContextHandle handle = MakeNewContext(kGfxLevelCore32, 64, 64, 0, true, format);
        if (handle.IsValid())
            made.push_back(handle);
        return handle;
    }
    std::vector<GraphicsContextHandle> made;
    void* previousCurrent;
};
} // namespace

UNIT_TEST_SUITE(GLContextLinux)
{
    TEST(GeneratePixelAttributes_DepthStencilAndCaveat_FollowTheRequest)
    {
        struct Case
        {
            int color, depth, stencil;
            bool forceReference;
            int channel, depthValue, stencilValue, caveat;
        };
        const Case cases[] = {
            {32, 24, 8, false, 8, 24, 8, EGL_NONE},     // a window context
            {32, 16, 0, false, 8, 16, -1, EGL_NONE},    // 16-bit depth: no stencil attribute
            {32, 0, 0, false, 8, -1, -1, EGL_NONE},     // no depth: neither
            {16, 16, 0, false, 5, 16, -1, EGL_NONE},    // low bit depth
            {8, 24, 0, false, 2, 24, -1, EGL_NONE},     // the master's minimum
            {32, 24, 8, true, 8, 24, 8, EGL_DONT_CARE}, // force-gl-ref: software welcome
        };
        for (const Case& c : cases)
        {
            SetGLForceReferenceRenderer(c.forceReference);
            const std::vector<int> list = GLAttributes(c.color, c.depth, c.stencil);
            CHECK(static_cast<int>(list.size()) <= kGLPixelAttributeCapacity);
            CHECK_EQUAL(EGL_NONE, list.back());
            CHECK_EQUAL(EGL_OPENGL_BIT, GLAttributeValue(list, EGL_RENDERABLE_TYPE));
            CHECK_EQUAL(c.channel, GLAttributeValue(list, EGL_RED_SIZE));
            CHECK_EQUAL(c.channel, GLAttributeValue(list, EGL_BLUE_SIZE));
            CHECK_EQUAL(c.depthValue, GLAttributeValue(list, EGL_DEPTH_SIZE));
            CHECK_EQUAL(c.stencilValue, GLAttributeValue(list, EGL_STENCIL_SIZE));
            // The caveat is the last pair, as the reference renderer's was.
            CHECK_EQUAL(EGL_CONFIG_CAVEAT, list[list.size() - 3]);
            CHECK_EQUAL(c.caveat, list[list.size() - 2]);
        }
        SetGLForceReferenceRenderer(false);
    }

    TEST(SetDisplayID_IsRecordedForTheCallersThatAsk)
    {
        const uint32_t previous = GetSelectedDisplayID();
        SetDisplayID(2);
        CHECK_EQUAL(2u, GetSelectedDisplayID());
        SetDisplayID(previous);
    }

    TEST_FIXTURE(SurfacelessGLFixture, MakeNewContext_SharesWithTheMaster_LeftNotCurrent_SwapIntervalZero)
    {
        const GraphicsContextHandle context = Make(kDepthFormatMin24bits_Stencil);
        CHECK(context.IsValid());
        if (!context.IsValid())
            return;
        CHECK(IsMasterGraphicsContextValid());
        CHECK_EQUAL("surfaceless", GetGLPlatformName());
        const GraphicsContextGL& record = *GetGraphicsContextGL(context);
        CHECK(record.context != GetGraphicsContextGL(GetMasterGraphicsContext())->context);
        CHECK_EQUAL(previousCurrent, GetCurrentGLContextObject());
        CHECK_EQUAL(0, record.swapInterval);
        CHECK_EQUAL(24, record.depthBits);
        CHECK_EQUAL(8, record.stencilBits);
        // It can be made current without a window, and the master again.
        CHECK(ActivateGraphicsContext(context, false, 0));
        CHECK_EQUAL(record.context, GetCurrentGLContextObject());
        CHECK(ActivateGraphicsContextGL(*GetGraphicsContextGL(GetMasterGraphicsContext()), 0));
        MakeGLContextCurrent(nullptr);
    }

    TEST_FIXTURE(SurfacelessGLFixture, MakeNewContextGL_DepthFormats_GiveTheirBits)
    {
        struct Case
        {
            DepthBufferFormat format;
            bool lowBitDepth;
            int color, depth, stencil;
        };
        const Case cases[] = {
            {kDepthFormatNone, false, 32, 0, 0},
            {kDepthFormatMin16bits_NoStencil, false, 32, 16, 0},
            {kDepthFormatMin24bits_Stencil, false, 32, 24, 8},
            {kDepthFormatMin24bits_Stencil, true, 16, 16, 0},
        };
        for (const Case& c : cases)
        {
            GraphicsContextGL record = MakeNewContextGL(kGfxLevelCore32, 1, 1, 0, true, c.lowBitDepth, c.format);
            CHECK(record.context != nullptr);
            CHECK_EQUAL(c.color, record.colorBits);
            CHECK_EQUAL(c.depth, record.depthBits);
            CHECK_EQUAL(c.stencil, record.stencilBits);
            DestroyGLContext(&record, false);
            CHECK(record.context == nullptr);
        }
    }

    TEST_FIXTURE(SurfacelessGLFixture, SetSyncToVBL_IsBoundedByTheDeviceMaximum_NullHandleIgnored)
    {
        const GraphicsContextHandle context = Make(kDepthFormatMin24bits_Stencil);
        CHECK(context.IsValid());
        if (!context.IsValid())
            return;
        const int maximum = GetGraphicsCaps().maxVSyncCount;
        struct Case
        {
            int requested, expected;
        };
        const Case cases[] = {{0, 0}, {1, 1}, {maximum, maximum}, {maximum + 2, maximum}};
        for (const Case& c : cases)
        {
            SetSyncToVBL(context, c.requested);
            CHECK_EQUAL(c.expected, GetGraphicsContextGL(context)->swapInterval);
        }
        SetSyncToVBL(GraphicsContextHandle(), 3); // nothing to set, nothing to crash
    }

    TEST_FIXTURE(SurfacelessGLFixture, DestroyMainContextGL_FallsBackToTheMaster)
    {
        const GraphicsContextHandle previousMain = GetMainGraphicsContext();
        const GraphicsContextHandle context = MakeNewContext(kGfxLevelCore32, 8, 8, 0, true, kDepthFormatNone);
        CHECK(context.IsValid());
        if (!context.IsValid())
            return;
        SetMainGraphicsContext(context);
        DestroyMainContextGL(); // frees the record
        CHECK(GetMainGraphicsContext() == GetMasterGraphicsContext());
        // The master as main is not destroyed by a second call.
        DestroyMainContextGL();
        CHECK(IsMasterGraphicsContextValid());
        MakeGLContextCurrent(nullptr);
        SetMainGraphicsContext(previousMain);
    }
}

// Contexts drawing into an X window; the X11 entries run this under Xvfb,
// elsewhere it says why it does nothing.
UNIT_TEST_SUITE(GLContextLinuxX11)
{
    TEST(WindowContext_DrawsIntoAnX11Window_SharingWithTheMaster)
    {
        if (!X11TestServerRequired("GLContextLinuxX11", UnitTest::CurrentTest::Details()->testName))
            return;
        X11ShellPlatform platform;
        const bool initialized = platform.Initialize();
        CHECK(initialized);
        if (!initialized)
            return;
        SetGraphicsBatchMode(false);
        SetGLNativeDisplay(platform.GetNativeDisplay());
        ShellWindowDesc desc;
        desc.width = 160;
        desc.height = 120;
        desc.title = "gl";
        const ShellWindowId window = platform.CreateShellWindow(desc);
        const GraphicsContextHandle context =
            MakeNewContext(kGfxLevelCore32, 160, 120, 0, true, kDepthFormatMin24bits_Stencil);
        CHECK(context.IsValid());
        if (context.IsValid())
        {
            CHECK_EQUAL("x11", GetGLPlatformName());
            GraphicsContextGL& record = *GetGraphicsContextGL(context);
            CHECK(AttachGLContextToWindow(record, platform.GetNativeWindow(window)));
            CHECK(record.surface != nullptr);
            SetSyncToVBL(context, 1);
            CHECK_EQUAL(1, record.swapInterval);
            CHECK(ActivateGraphicsContext(context, false, 0));
            SwapGLContextBuffers(record);
            // Attached again to the same window, it keeps its surface;
            // detaching drops it.
            void* surface = record.surface;
            CHECK(AttachGLContextToWindow(record, platform.GetNativeWindow(window)));
            CHECK_EQUAL(surface, record.surface);
            DetachGLContextFromWindow(record);
            CHECK(record.surface == nullptr);
            CHECK(!AttachGLContextToWindow(record, 0));
            MakeGLContextCurrent(nullptr);
            DestroyGLContext(&record, true);
        }
        CleanupMasterContext();
        SetGLNativeDisplay(nullptr);
        platform.Shutdown();
    }
}

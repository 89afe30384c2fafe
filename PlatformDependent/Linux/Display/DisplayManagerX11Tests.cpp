#include <X11/Xlib.h>
#include <cstdlib>

#include "PlatformDependent/Linux/Display/DisplayManagerLinux.h"
#include "PlatformDependent/Linux/Display/GfxDisplayGLES.h"
#include "PlatformDependent/Linux/GLContextLinux.h"
#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "PlatformDependent/Linux/Shell/X11TestServer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/Testing.h"

// These tests need an X server: the ctest entry NativeTests.DisplaysX11
// starts its own Xvfb and sets KAVEX_REQUIRE_X11 (X11TestServer.h).
namespace
{
// The X11 back end as the display table's, the shell's GL contexts on its
// connection, and the null device; all of it given back afterwards.
struct DisplayX11Fixture
{
    ShellPlatform* platform = nullptr;
    bool ready = false;
    DisplayManagerLinuxSetup savedSetup;
    GfxDisplayContextLayer* savedContexts = SetGfxDisplayContextLayer(nullptr);
    GfxDevice device{kGfxRendererOpenGLCore};
    GfxDevice* savedDevice = SetGfxDevice(&device);

    DisplayX11Fixture()
    {
        if (!X11TestServerRequired("DisplayManagerX11", UnitTest::CurrentTest::Details()->testName))
            return;
        platform = CreateShellPlatform(kShellBackendX11);
        ready = platform != nullptr && platform->Initialize();
        DisplayManagerLinuxSetup setup;
        setup.platform = ready ? platform : nullptr;
        savedSetup = SetDisplayManagerLinuxSetup(setup);
        ResetDisplayManagerLinux();
        SetGraphicsBatchMode(false);
        SetGLNativeDisplay(ready ? platform->GetNativeDisplay() : nullptr);
    }
    ~DisplayX11Fixture()
    {
        if (platform != nullptr)
        {
            CleanupMasterContext();
            SetGLNativeDisplay(nullptr);
            ResetDisplayManagerLinux();
            SetDisplayManagerLinuxSetup(savedSetup);
            DestroyShellPlatform(platform);
        }
        SetGfxDevice(savedDevice);
        SetGfxDisplayContextLayer(savedContexts);
    }
};
} // namespace

UNIT_TEST_SUITE(DisplayManagerX11)
{
    TEST_FIXTURE(DisplayX11Fixture, TheServersScreen_IsTheActiveMainDisplayZero)
    {
        if (platform == nullptr)
            return;
        CHECK(ready);
        if (!ready)
            return;
        KavexDisplayManager_Initialize();
        CHECK(KavexDisplayManager_DisplayCount() >= 1);
        const DisplayDevice* primary = KavexDisplayManager_GetDisplayDeviceAt(0);
        CHECK(primary != nullptr);
        if (primary == nullptr)
            return;
        ShellDisplayInfo info;
        CHECK(platform->GetDisplayInfo(0, info));
        CHECK_EQUAL(info.width, primary->systemWidth);
        CHECK_EQUAL(info.height, primary->systemHeight);
        CHECK(primary->systemWidth > 0 && primary->systemHeight > 0);
        CHECK(primary->active);
        CHECK(primary->isMainScreen);
    }

    TEST_FIXTURE(DisplayX11Fixture, ASecondaryDisplay_GetsABorderlessWindowWithAContextThatPresents)
    {
        if (platform == nullptr)
            return;
        CHECK(ready);
        if (!ready)
            return;
        DisplayDevice record;
        record.index = 1;
        record.screenNumber = 1;
        record.renderingWidth = record.systemWidth = 320;
        record.renderingHeight = record.systemHeight = 240;
        record.x = 100;
        record.y = 50;
        record.available = true;
        SetDisplayID(0);
        {
            GfxDisplayGLES display;
            CHECK(display.Activate(&record, 1));
            CHECK(display.GetContext() != nullptr);
            CHECK_EQUAL(0u, GetSelectedDisplayID());
            const uint64_t native = platform->GetNativeWindow(display.GetWindow());
            CHECK(native != 0);
            int width = 0, height = 0;
            CHECK(platform->GetWindowSize(display.GetWindow(), width, height));
            CHECK_EQUAL(320, width);
            CHECK_EQUAL(240, height);
            // Drawn into and shown, twice, as two frames would.
            for (int frame = 0; frame < 2; ++frame)
            {
                CHECK(display.Setup(device));
                CHECK(device.GetViewport() == RectInt(0, 0, 320, 240));
                CHECK(display.Present(device));
            }
            // Once only.
            CHECK(!display.Activate(&record, 1));
        }
    }
}

#include <string>
#include <vector>

#include "PlatformDependent/Linux/Display/DisplayManagerLinux.h"
#include "PlatformDependent/Linux/Display/GfxDisplayGLES.h"
#include "PlatformDependent/Linux/GLContextLinux.h"
#include "PlatformDependent/Linux/Shell/FakeShellPlatform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/DisplayManagerGLES.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::vector<std::string> g_DisplayCalls;

ShellDisplayInfo MakeDisplay(int x, int y, int width, int height, bool primary = false)
{
    ShellDisplayInfo info;
    info.x = x;
    info.y = y;
    info.width = width;
    info.height = height;
    info.refreshRate = 60.0f;
    info.primary = primary;
    return info;
}

// A GL context layer that hands out numbered contexts and logs every call.
class RecordingContextLayer : public GfxDisplayContextLayer
{
public:
    uint32_t selected = 0;
    bool makeFails = false;
    bool attachFails = false;
    uintptr_t nextContext = 1;
    int liveContexts = 0;

    uint32_t GetSelectedDisplay() const override { return selected; }
    void SetDisplayID(uint32_t display) override
    {
        selected = display;
        g_DisplayCalls.push_back("select " + std::to_string(display));
    }
    GfxDisplayContext MakeNewContext(int width, int height) override
    {
        g_DisplayCalls.push_back("make " + std::to_string(width) + "x" + std::to_string(height) + " for " +
                                 std::to_string(selected));
        if (makeFails)
            return nullptr;
        ++liveContexts;
        return reinterpret_cast<GfxDisplayContext>(nextContext++);
    }
    bool AttachContextToWindow(GfxDisplayContext context, uint64_t) override
    {
        g_DisplayCalls.push_back("attach " + Name(context));
        return !attachFails;
    }
    bool ActivateContext(GfxDisplayContext context) override
    {
        g_DisplayCalls.push_back("activate " + Name(context));
        return true;
    }
    bool FlushContext(GfxDisplayContext context) override
    {
        g_DisplayCalls.push_back("flush " + Name(context));
        return true;
    }
    bool DestroyContext(GfxDisplayContext context, std::string&) override
    {
        --liveContexts;
        g_DisplayCalls.push_back("destroy " + Name(context));
        return true;
    }
    void ActivateMainContext() override { g_DisplayCalls.push_back("activate main"); }

    static std::string Name(GfxDisplayContext context) { return std::to_string(reinterpret_cast<uintptr_t>(context)); }
};

// A device that answers display activation as told, or through a GL display
// manager as the GL device does.
class DisplayRecordingDevice : public GfxDevice
{
public:
    DisplayRecordingDevice() : GfxDevice(kGfxRendererOpenGLCore) {}
    bool answer = true;
    DisplayManagerGLES* glDisplays = nullptr;
    bool ActivateDisplay(unsigned index) override
    {
        g_DisplayCalls.push_back("device activate " + std::to_string(index));
        return glDisplays != nullptr ? glDisplays->Activate(index) : answer;
    }
};

int s_MultiDisplaySwitches = 0;
bool s_MultiDisplaySwitchResult = true;
bool RecordMultiDisplaySwitch()
{
    ++s_MultiDisplaySwitches;
    g_DisplayCalls.push_back("multi-display");
    return s_MultiDisplaySwitchResult;
}

// A fake desktop, an empty table, a recording device and context layer,
// and a screen manager; everything there was before is put back.
struct DisplayFixture
{
    FakeShellPlatform platform;
    RecordingContextLayer contexts;
    DisplayRecordingDevice device;
    DisplayManagerLinuxSetup savedSetup;
    GfxDisplayContextLayer* savedContexts;
    GfxDevice* savedDevice;
    bool createdScreen = false;
    int savedWidth = 0, savedHeight = 0, savedRefresh = 0;
    bool savedFullScreen = false;

    DisplayFixture()
    {
        platform.Initialize();
        DisplayManagerLinuxSetup setup;
        setup.platform = &platform;
        setup.activateMultiDisplay = RecordMultiDisplaySwitch;
        savedSetup = SetDisplayManagerLinuxSetup(setup);
        savedContexts = SetGfxDisplayContextLayer(&contexts);
        savedDevice = SetGfxDevice(&device);
        ResetDisplayManagerLinux();
        g_DisplayCalls.clear();
        s_MultiDisplaySwitches = 0;
        s_MultiDisplaySwitchResult = true;
        if (GetScreenManagerPtr() == nullptr)
        {
            const ScreenManagerFactory factory = SetScreenManagerFactory(nullptr);
            InitScreenManager();
            SetScreenManagerFactory(factory);
            createdScreen = true;
        }
        ScreenManager& screen = GetScreenManager();
        savedWidth = screen.GetWidth();
        savedHeight = screen.GetHeight();
        savedRefresh = screen.GetCurrentResolution().refreshRate;
        savedFullScreen = screen.IsFullScreen();
    }
    ~DisplayFixture()
    {
        ResetDisplayManagerLinux();
        if (createdScreen)
            ReleaseScreenManager();
        else
            GetScreenManager().SetResolutionImmediate(savedWidth, savedHeight, savedFullScreen, savedRefresh);
        SetGfxDevice(savedDevice);
        SetGfxDisplayContextLayer(savedContexts);
        SetDisplayManagerLinuxSetup(savedSetup);
        platform.Shutdown();
    }

    // Displays side by side, 1920x1080 each unless the size says otherwise.
    void AddDisplays(int count, int width = 1920, int height = 1080)
    {
        for (int i = 0; i < count; ++i)
            platform.AddDisplay(MakeDisplay(i * width, 0, width, height), {});
    }
};
} // namespace

UNIT_TEST_SUITE(DisplayManagerLinux)
{
    TEST_FIXTURE(DisplayFixture, Initialize_ListsTheScreensUpToEight)
    {
        const int cases[] = {0, 1, 2, 7, 8, 9, 12};
        for (int screens : cases)
        {
            platform.RemoveAllDisplays();
            AddDisplays(screens, 1280, 720);
            CHECK_EQUAL(1, KavexDisplayManager_Initialize());
            const int expected = screens < kMaxDisplayDevices ? screens : kMaxDisplayDevices;
            CHECK_EQUAL(expected, KavexDisplayManager_DisplayCount());
            for (int i = 0; i < expected; ++i)
            {
                const DisplayDevice* d = KavexDisplayManager_GetDisplayDeviceAt(i);
                CHECK(d != nullptr);
                if (d == nullptr)
                    continue;
                CHECK_EQUAL(i, d->index);
                CHECK_EQUAL(static_cast<uint32_t>(i), d->screenNumber);
                CHECK_EQUAL(i * 1280, d->x);
                CHECK_EQUAL(1280, d->systemWidth);
                CHECK_EQUAL(720, d->renderingHeight);
                CHECK(d->available);
                CHECK_EQUAL(i == 0, d->active);
                CHECK_EQUAL(i == 0, d->isMainScreen);
            }
            CHECK(KavexDisplayManager_GetDisplayDeviceAt(expected) == nullptr);
            CHECK(!KavexDisplayManager_DisplayAvailable(expected));
        }
    }

    TEST_FIXTURE(DisplayFixture, Initialize_PutsThePrimaryDisplayFirst)
    {
        platform.AddDisplay(MakeDisplay(0, 0, 1024, 768), {});
        platform.AddDisplay(MakeDisplay(1024, 0, 2560, 1440, true), {});
        KavexDisplayManager_Initialize();
        int width = 0, height = 0;
        KavexDisplayManager_DisplaySystemResolution(0, &width, &height);
        CHECK_EQUAL(2560, width);
        CHECK_EQUAL(1440, height);
        CHECK_EQUAL(1024, KavexDisplayManager_GetDisplayDeviceAt(0)->x);
        CHECK_EQUAL(0, KavexDisplayManager_PrimaryDisplayIndex());
    }

    TEST_FIXTURE(DisplayFixture, Initialize_MarksTheScreenOfThePlayerWindowAsMain)
    {
        AddDisplays(3);
        ShellWindowDesc desc;
        desc.width = 640;
        desc.height = 480;
        const ShellWindowId window = platform.CreateShellWindow(desc);
        platform.SetWindowPosition(window, 1920 + 100, 100);
        DisplayManagerLinuxSetup setup = GetDisplayManagerLinuxSetup();
        setup.mainWindow = window;
        SetDisplayManagerLinuxSetup(setup);

        KavexDisplayManager_Initialize();
        CHECK(!KavexDisplayManager_GetDisplayDeviceAt(0)->isMainScreen);
        CHECK(KavexDisplayManager_GetDisplayDeviceAt(1)->isMainScreen);
        CHECK(!KavexDisplayManager_GetDisplayDeviceAt(2)->isMainScreen);
        // Display 0 is the one rendered from the start, wherever the window is.
        CHECK(KavexDisplayManager_DisplayActive(0));
    }

    TEST_FIXTURE(DisplayFixture, Queries_OutsideTheTable_AnswerNothingAndLeaveOutputsAlone)
    {
        // Before the table is filled display 0 is already active.
        CHECK_EQUAL(0, KavexDisplayManager_DisplayCount());
        CHECK(KavexDisplayManager_DisplayActive(0));
        CHECK(KavexDisplayManager_DisplayActiveAt(0));
        // The player window answers for display 0 even with no screen listed.
        GetScreenManager().SetResolutionImmediate(320, 200, false, 0);
        int windowWidth = 0, windowHeight = 0;
        KavexDisplayManager_DisplayRenderingResolution(0, &windowWidth, &windowHeight);
        CHECK_EQUAL(320, windowWidth);
        CHECK_EQUAL(200, windowHeight);

        AddDisplays(2);
        KavexDisplayManager_Initialize();
        const DisplayHandle outside[] = {-1, 2, 8, 1000};
        for (DisplayHandle display : outside)
        {
            int width = -7, height = -9;
            KavexDisplayManager_DisplaySystemResolution(display, &width, &height);
            KavexDisplayManager_DisplayRenderingResolution(display, &width, &height);
            CHECK_EQUAL(-7, width);
            CHECK_EQUAL(-9, height);
            CHECK(!KavexDisplayManager_DisplayActive(display));
            CHECK(!KavexDisplayManager_DisplayAvailable(static_cast<int>(display)));
            CHECK(!KavexDisplayManager_ActivateDisplay(display, 0, 0, 0));
        }
        CHECK_EQUAL(0, s_MultiDisplaySwitches);
        CHECK(g_DisplayCalls.empty());
    }

    TEST_FIXTURE(DisplayFixture, RenderingResolution_OfDisplayZeroFollowsThePlayerWindow)
    {
        AddDisplays(2, 2560, 1440);
        KavexDisplayManager_Initialize();
        const int sizes[][2] = {{640, 480}, {1024, 768}, {3000, 2000}};
        for (const auto& size : sizes)
        {
            GetScreenManager().SetResolutionImmediate(size[0], size[1], false, 0);
            int width = 0, height = 0;
            KavexDisplayManager_DisplayRenderingResolution(0, &width, &height);
            CHECK_EQUAL(size[0], width);
            CHECK_EQUAL(size[1], height);
            // The screen's own size stays what it was at start-up.
            KavexDisplayManager_DisplaySystemResolution(0, &width, &height);
            CHECK_EQUAL(2560, width);
            CHECK_EQUAL(1440, height);
            KavexDisplayManager_DisplayRenderingResolution(1, &width, &height);
            CHECK_EQUAL(2560, width);
            CHECK_EQUAL(1440, height);
        }
    }

    TEST_FIXTURE(DisplayFixture, ActivateDisplay_SwitchesFirstThenAsksTheDevice)
    {
        struct Case
        {
            DisplayHandle display;
            bool switchResult;
            bool deviceAnswer; // false as the Metal device answers
            bool result;
            bool active;
            const char* calls;
        };
        const Case cases[] = {
            {0, true, true, true, true, "multi-display"},
            {0, false, true, false, true, "multi-display"},
            {1, true, true, true, true, "multi-display|device activate 1"},
            {1, true, false, true, false, "multi-display|device activate 1"},
            {1, false, true, false, false, "multi-display"},
        };
        AddDisplays(2);
        for (const Case& c : cases)
        {
            KavexDisplayManager_Initialize();
            g_DisplayCalls.clear();
            s_MultiDisplaySwitchResult = c.switchResult;
            device.answer = c.deviceAnswer;
            CHECK_EQUAL(c.result, KavexDisplayManager_ActivateDisplay(c.display, 800, 600, 30));
            CHECK_EQUAL(c.active, KavexDisplayManager_DisplayActive(c.display));
            std::string calls;
            for (const std::string& call : g_DisplayCalls)
                calls += (calls.empty() ? "" : "|") + call;
            CHECK_EQUAL(c.calls, calls);
        }
    }

    TEST_FIXTURE(DisplayFixture, UnsupportedRequests_ChangeNothing)
    {
        AddDisplays(2);
        KavexDisplayManager_Initialize();
        platform.SetPointerPosition(2000, 300);
        const int points[][2] = {{0, 0}, {100, 200}, {2000, 300}, {-5, 99999}};
        for (const auto& point : points)
        {
            int rx = 11, ry = 12;
            CHECK_EQUAL(0, KavexDisplayManager_RelativeMouseAt(point[0], point[1], &rx, &ry));
            CHECK_EQUAL(0, rx);
            CHECK_EQUAL(0, ry);
        }
        CHECK(!KavexDisplayManager_SetDisplayParam(1, 0, 1));
        void* color = &color;
        void* depth = &depth;
        KavexDisplayManager_DisplayRenderingBuffers(1, &color, &depth);
        CHECK(color == &color);
        CHECK(depth == &depth);
        KavexDisplayManager_SetRenderingResolution(1, 10, 10);
        int width = 0, height = 0;
        KavexDisplayManager_DisplayRenderingResolution(1, &width, &height);
        CHECK_EQUAL(1920, width);
        CHECK_EQUAL(1080, height);
    }

    TEST(ScriptDisplayHandles_HoldTheirIndex)
    {
        DisplayHandle handles[kMaxDisplayDevices];
        for (DisplayHandle& handle : handles)
            handle = -1;
        FillScriptDisplayHandles(handles, 3);
        CHECK_EQUAL(0, handles[0]);
        CHECK_EQUAL(1, handles[1]);
        CHECK_EQUAL(2, handles[2]);
        CHECK_EQUAL(-1, handles[3]);
    }
}

UNIT_TEST_SUITE(GfxDisplayGLES)
{
    TEST_FIXTURE(DisplayFixture, ActivateDisplay_MakesABorderlessWindowAndContextOnTheDisplay)
    {
        platform.AddDisplay(MakeDisplay(0, 0, 1920, 1080), {});
        platform.AddDisplay(MakeDisplay(1920, 120, 1280, 1024), {});
        KavexDisplayManager_Initialize();
        DisplayManagerGLES displays;
        displays.Initialize();
        device.glDisplays = &displays;
        contexts.selected = 5;
        g_DisplayCalls.clear();

        CHECK(KavexDisplayManager_ActivateDisplay(1, 0, 0, 0));
        CHECK(KavexDisplayManager_DisplayActive(1));
        const GfxDisplayGLES* display = static_cast<const GfxDisplayGLES*>(displays.GetDisplay(1));
        const FakeShellPlatform::Window* window = platform.FindWindow(display->GetWindow());
        CHECK(window != nullptr);
        if (window == nullptr)
            return;
        CHECK_EQUAL(1280, window->desc.width);
        CHECK_EQUAL(1024, window->desc.height);
        CHECK(window->desc.borderless);
        CHECK_EQUAL("Kavex Secondary Display", window->title);
        CHECK_EQUAL(1920, window->x);
        CHECK_EQUAL(120, window->y);
        const char* expected[] = {"multi-display", "device activate 1", "select 1", "make 1280x1024 for 1",
                                  "attach 1",      "activate 1",        "select 5", "activate main"};
        CHECK_EQUAL(sizeof(expected) / sizeof(expected[0]), g_DisplayCalls.size());
        for (size_t i = 0; i < g_DisplayCalls.size() && i < sizeof(expected) / sizeof(expected[0]); ++i)
            CHECK_EQUAL(expected[i], g_DisplayCalls[i]);
        CHECK_EQUAL(5u, contexts.selected);

        // Once only: a second activation makes nothing more.
        CHECK(!displays.Activate(1));
        CHECK_EQUAL(1u, platform.GetWindowCount());

        // Drawing the display, then presenting after the frame.
        g_DisplayCalls.clear();
        CHECK(displays.Setup(device, 1));
        CHECK(device.GetViewport() == RectInt(0, 0, 1280, 1024));
        CHECK(!displays.Setup(device, 0));
        CHECK_EQUAL(1, displays.Present(device));
        const char* presentCalls[] = {"activate 1", "activate 1", "flush 1", "activate main"};
        CHECK_EQUAL(4u, g_DisplayCalls.size());
        for (size_t i = 0; i < g_DisplayCalls.size() && i < 4; ++i)
            CHECK_EQUAL(presentCalls[i], g_DisplayCalls[i]);

        displays.Cleanup();
        CHECK_EQUAL(0u, platform.GetWindowCount());
        CHECK_EQUAL(0, contexts.liveContexts);
        device.glDisplays = nullptr;
    }

    TEST_FIXTURE(DisplayFixture, Activate_WhenTheContextOrWindowFails_LeavesTheDisplayInactive)
    {
        struct Case
        {
            bool makeFails;
            bool windowFails;
            bool attachFails;
        };
        const Case cases[] = {{true, false, false}, {false, true, false}, {false, false, true}};
        AddDisplays(2);
        for (const Case& c : cases)
        {
            KavexDisplayManager_Initialize();
            DisplayManagerGLES displays;
            displays.Initialize();
            device.glDisplays = &displays;
            contexts.selected = 3;
            contexts.makeFails = c.makeFails;
            contexts.attachFails = c.attachFails;
            platform.SetWindowCreationFails(c.windowFails);

            // The switch to multi-display happened, so the call succeeds; the
            // display itself stays off.
            CHECK(KavexDisplayManager_ActivateDisplay(1, 0, 0, 0));
            CHECK(!KavexDisplayManager_DisplayActive(1));
            CHECK_EQUAL(3u, contexts.selected);
            CHECK_EQUAL(0u, platform.GetWindowCount());
            CHECK_EQUAL(0, contexts.liveContexts);
            CHECK_EQUAL(0, displays.Present(device));
            device.glDisplays = nullptr;
        }
        platform.SetWindowCreationFails(false);
        contexts.makeFails = contexts.attachFails = false;
    }

    TEST_FIXTURE(DisplayFixture, Activate_NeverTakesTheMainScreenOrAnUnknownDisplay)
    {
        AddDisplays(3);
        ShellWindowDesc desc;
        desc.width = 640;
        desc.height = 480;
        const ShellWindowId window = platform.CreateShellWindow(desc);
        platform.SetWindowPosition(window, 2 * 1920 + 10, 10);
        DisplayManagerLinuxSetup setup = GetDisplayManagerLinuxSetup();
        setup.mainWindow = window;
        SetDisplayManagerLinuxSetup(setup);
        KavexDisplayManager_Initialize();

        DisplayManagerGLES displays;
        displays.Initialize();
        CHECK_EQUAL(3, displays.GetDisplayCount());
        CHECK(!displays.Activate(2)); // the player window's screen
        CHECK(!displays.Activate(3));
        CHECK(displays.Activate(1));
        CHECK_EQUAL(2u, platform.GetWindowCount());
        displays.Cleanup();
        CHECK_EQUAL(1u, platform.GetWindowCount());
    }

    TEST_FIXTURE(DisplayFixture, WithTheShellsGLContexts_AWindowWithoutANativeSurfaceLeavesNoContextBehind)
    {
        // The GL layer on the surfaceless platform: contexts can be made, but
        // the fake desktop's windows have no native window to draw into.
        SetGfxDisplayContextLayer(nullptr);
        SetGraphicsBatchMode(true);
        SetGLNativeDisplay(nullptr);
        SetDisplayID(0);
        AddDisplays(2);
        KavexDisplayManager_Initialize();
        DisplayManagerGLES displays;
        displays.Initialize();
        device.glDisplays = &displays;

        CHECK(KavexDisplayManager_ActivateDisplay(1, 0, 0, 0));
        CHECK(!KavexDisplayManager_DisplayActive(1));
        CHECK(static_cast<const GfxDisplayGLES*>(displays.GetDisplay(1))->GetContext() == nullptr);
        CHECK_EQUAL(0u, platform.GetWindowCount());
        CHECK_EQUAL(0u, GetSelectedDisplayID());

        device.glDisplays = nullptr;
        displays.Cleanup();
        CleanupMasterContext();
        SetGraphicsBatchMode(false);
    }
}

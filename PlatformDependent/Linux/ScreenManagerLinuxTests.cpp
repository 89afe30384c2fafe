#include <ftw.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "PlatformDependent/Linux/GLContextLinux.h"
#include "PlatformDependent/Linux/PlayerWindowDelegate.h"
#include "PlatformDependent/Linux/PlayerWindowView.h"
#include "PlatformDependent/Linux/ScreenManagerLinuxStandalone.h"
#include "PlatformDependent/Linux/Shell/FakeShellPlatform.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
int RemoveScreenPrefsEntry(const char* path, const struct stat*, int, FTW*)
{
    return remove(path);
}

struct ScreenModeCall
{
    int width, height;
    bool fullscreen;
};
std::vector<ScreenModeCall> s_ScreenModeCalls;
void RecordScreenMode(int width, int height, bool fullscreen)
{
    s_ScreenModeCalls.push_back({width, height, fullscreen});
}

// Answers the quit confirmation as told and counts the questions.
class ScriptedQuitConfirmation : public PlayerQuitConfirmation
{
public:
    bool ConfirmQuit(const char* question) override
    {
        ++asked;
        lastQuestion = question;
        return answerQuit;
    }
    bool answerQuit = true;
    int asked = 0;
    std::string lastQuestion;
};

ShellDisplayMode ScreenMode(int width, int height, float rate, int bits = 24)
{
    ShellDisplayMode mode;
    mode.width = width;
    mode.height = height;
    mode.refreshRate = rate;
    mode.bitsPerPixel = bits;
    return mode;
}

// A windowed (not batch) player over the fake shell: one 1920x1080 display
// at 60 Hz, 508 mm wide; fresh player settings and input manager in their
// slots, the preferences in a folder of their own, the null device; all of
// it given back afterwards.
struct ScreenLinuxFixture : ObjectTestFixture
{
    ScreenLinuxFixture()
        : batchMode(IsBatchmode()), savedSettings(GetManagerContext().m_Managers[ManagerContext::kPlayerSettings]),
          savedInput(GetManagerContext().m_Managers[ManagerContext::kInputManager]), savedDevice(SetGfxDevice(&device)),
          savedDisplay(GetSelectedDisplayID()), device(kGfxRendererNull)
    {
        SetIsBatchmode(false);
        platform.Initialize();
        ShellDisplayInfo info;
        info.width = 1920;
        info.height = 1080;
        info.refreshRate = 60.0f;
        info.primary = true;
        platform.AddDisplay(info, {ScreenMode(1920, 1080, 60.0f), ScreenMode(1280, 720, 60.0f)}, 508, 286);
        settings = Make<PlayerSettings>();
        GetManagerContext().m_Managers[ManagerContext::kPlayerSettings] = settings;
        input = Make<InputManager>();
        GetManagerContext().m_Managers[ManagerContext::kInputManager] = input;
        char pattern[] = "/tmp/kavex-screen-prefs-XXXXXX";
        prefsRoot = mkdtemp(pattern);
        PlayerPrefs::ResetStore(core::string((prefsRoot + "/prefs").c_str()));
        HandleScreenParametersChange();
        s_ScreenModeCalls.clear();
        GlobalCallbacks::Get().screenResolutionChanged.Register(RecordScreenMode);
        previousConfirmation = SetPlayerQuitConfirmation(&confirmation);
    }
    ~ScreenLinuxFixture()
    {
        delete screen;
        SetPlayerQuitConfirmation(previousConfirmation);
        GlobalCallbacks::Get().screenResolutionChanged.Unregister(RecordScreenMode);
        PlayerPrefs::ResetStore(core::string((prefsRoot + "/unused/prefs").c_str()));
        nftw(prefsRoot.c_str(), RemoveScreenPrefsEntry, 16, FTW_DEPTH | FTW_PHYS);
        HandleScreenParametersChange();
        SetDisplayID(savedDisplay);
        SetGfxDevice(savedDevice);
        GetManagerContext().m_Managers[ManagerContext::kInputManager] = savedInput;
        GetManagerContext().m_Managers[ManagerContext::kPlayerSettings] = savedSettings;
        SetIsBatchmode(batchMode);
    }
    ScreenManagerLinuxStandalone& Screen()
    {
        if (screen == nullptr)
            screen = new ScreenManagerLinuxStandalone(platform);
        return *screen;
    }
    void ReplaceDisplay(const ShellDisplayInfo& info, const std::vector<ShellDisplayMode>& modes, int mm = 508)
    {
        platform.RemoveAllDisplays();
        platform.AddDisplay(info, modes, mm, 0);
    }
    const FakeShellPlatform::Window* PlayerWindow() { return platform.FindWindow(Screen().GetWindow()); }
    ShellEvent WindowEvent(ShellEventType type)
    {
        ShellEvent event;
        event.type = type;
        event.window = Screen().GetWindow();
        return event;
    }

    bool batchMode;
    Object* savedSettings;
    Object* savedInput;
    GfxDevice* savedDevice;
    uint32_t savedDisplay;
    GfxDevice device;
    FakeShellPlatform platform;
    PlayerSettings* settings = nullptr;
    InputManager* input = nullptr;
    ScreenManagerLinuxStandalone* screen = nullptr;
    std::string prefsRoot;
    ScriptedQuitConfirmation confirmation;
    PlayerQuitConfirmation* previousConfirmation = nullptr;
};
} // namespace

UNIT_TEST_SUITE(ScreenManagerLinux)
{
    TEST_FIXTURE(ScreenLinuxFixture, GetResolutions_MergesSizesFiltersAndSorts_WithTheCurrentModeIn)
    {
        struct Case
        {
            const char* name;
            std::vector<ShellDisplayMode> modes;
            bool allow4x3;
            std::vector<Resolution> expected;
        };
        const std::vector<ShellDisplayMode> mixed = {
            ScreenMode(1024, 768, 60.0f),      ScreenMode(800, 600, 60.0f),
            ScreenMode(1024, 768, 75.9f),      // same size, higher rate: kept, truncated
            ScreenMode(1280, 1024, 60.0f, 30), // not 8 bits a channel
            ScreenMode(640, 480, 0.0f),        ScreenMode(1280, 720, 50.0f),
            ScreenMode(1920, 1080, 30.0f), // the current size: its rate becomes the current one
        };
        const Case cases[] = {
            {"all supported",
             mixed,
             true,
             {{640, 480, 0}, {800, 600, 60}, {1024, 768, 75}, {1280, 720, 50}, {1920, 1080, 60}}},
            {"4:3 refused", mixed, false, {{1280, 720, 50}, {1920, 1080, 60}}},
            {"current mode not listed", {ScreenMode(800, 600, 60.0f)}, true, {{800, 600, 60}, {1920, 1080, 60}}},
            {"no mode of 24 bits", {ScreenMode(800, 600, 60.0f, 16)}, true, {{1920, 1080, 60}}},
        };
        ShellDisplayInfo info;
        info.width = 1920;
        info.height = 1080;
        info.refreshRate = 60.0f;
        for (const Case& c : cases)
        {
            ReplaceDisplay(info, c.modes);
            settings->m_SupportedAspectRatios.ratio4x3 = c.allow4x3;
            settings->m_SupportedAspectRatios.ratio5x4 = c.allow4x3;
            std::vector<Resolution> list;
            Screen().GetResolutions(list);
            CHECK_EQUAL(c.expected.size(), list.size());
            for (size_t i = 0; i < c.expected.size() && i < list.size(); ++i)
            {
                CHECK_EQUAL(c.expected[i].width, list[i].width);
                CHECK_EQUAL(c.expected[i].height, list[i].height);
                CHECK_EQUAL(c.expected[i].refreshRate, list[i].refreshRate);
            }
        }
    }

    TEST_FIXTURE(ScreenLinuxFixture, GetResolutions_CurrentSizeRefused_NotAddedUnlessTheListIsEmpty)
    {
        ShellDisplayInfo info;
        info.width = 1600;
        info.height = 1200; // 4:3
        info.refreshRate = 60.0f;
        settings->m_SupportedAspectRatios.ratio4x3 = false;
        settings->m_SupportedAspectRatios.ratio5x4 = false;
        ReplaceDisplay(info, {ScreenMode(1280, 720, 60.0f)});
        std::vector<Resolution> list;
        Screen().GetResolutions(list);
        CHECK_EQUAL(1u, list.size());
        CHECK_EQUAL(1280, list[0].width);
        // Nothing else to offer: the current mode goes in anyway.
        ReplaceDisplay(info, {ScreenMode(800, 600, 60.0f)});
        Screen().GetResolutions(list);
        CHECK_EQUAL(1u, list.size());
        CHECK_EQUAL(1600, list[0].width);
    }

    TEST_FIXTURE(ScreenLinuxFixture, GetResolutions_NoDisplay_GivesTheFallbackModeAndGoesOn)
    {
        platform.RemoveAllDisplays();
        std::vector<Resolution> list(3);
        Screen().GetResolutions(list);
        CHECK_EQUAL(1u, list.size());
        CHECK_EQUAL(640, list[0].width);
        CHECK_EQUAL(480, list[0].height);
        CHECK_EQUAL(60, list[0].refreshRate);
        CHECK_EQUAL(0.0f, Screen().GetDPI());
    }

    TEST_FIXTURE(ScreenLinuxFixture, RefreshRate_CachedUntilTheDisplaysChange)
    {
        ShellDisplayInfo info;
        info.width = 1920;
        info.height = 1080;
        info.refreshRate = 74.6f;
        ReplaceDisplay(info, {});
        CHECK_EQUAL(75, GetCachedRefreshRateFromDisplay(platform, 0));
        CHECK_EQUAL(74, Screen().GetCurrentResolution().refreshRate); // the mode's own, truncated
        info.refreshRate = 0.0f;
        ReplaceDisplay(info, {});
        CHECK_EQUAL(75, Screen().GetCurrentResolution().refreshRate); // no own rate: the cache
        // The displays-changed event, through the window delegate's routing.
        Screen().SetResolutionImmediate(800, 600, false, 0);
        ShellEvent changed;
        changed.type = kShellEventDisplaysChanged;
        CHECK(Screen().GetWindowDelegate()->HandleEvent(changed));
        CHECK(!IsRefreshRateCacheValid());
        CHECK_EQUAL(0, Screen().GetCurrentResolution().refreshRate);
    }

    TEST_FIXTURE(ScreenLinuxFixture, GetDPI_FromThePhysicalWidth_ZeroWithoutIt)
    {
        CHECK_CLOSE(96.0f, Screen().GetDPI(), 0.01f);
        ShellDisplayInfo info;
        info.width = 1920;
        info.height = 1080;
        ReplaceDisplay(info, {}, 0);
        CHECK_EQUAL(0.0f, Screen().GetDPI());
    }

    TEST_FIXTURE(ScreenLinuxFixture, Windowed_CreatesACentredTitledWindow_StoresThePreferences)
    {
        CHECK(Screen().GetWindow() == kInvalidShellWindow);
        CHECK(Screen().SetResolutionImmediate(800, 600, false, 0));
        const FakeShellPlatform::Window* window = PlayerWindow();
        CHECK(window != nullptr);
        if (window == nullptr)
            return;
        CHECK_EQUAL(800, window->desc.width);
        CHECK_EQUAL(600, window->desc.height);
        CHECK_EQUAL((1920 - 800) / 2, window->x);
        CHECK_EQUAL(50, window->y);
        CHECK_EQUAL(std::string("Kavex Player"), window->title);
        CHECK(!window->resizable);
        CHECK(!window->desc.fullscreen);
        CHECK_EQUAL(800, Screen().GetWidth());
        CHECK(!Screen().IsFullScreen());
        CHECK_EQUAL(800, PlayerPrefs::GetInt("Screenmanager Resolution Width", -1));
        CHECK_EQUAL(600, PlayerPrefs::GetInt("Screenmanager Resolution Height", -1));
        CHECK_EQUAL(0, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
        CHECK_EQUAL(1u, s_ScreenModeCalls.size());
        CHECK_EQUAL(1u, platform.GetWindowCount());

        // A second switch reuses the window.
        CHECK(Screen().SetResolutionImmediate(1024, 768, false, 0));
        CHECK_EQUAL(1u, platform.GetWindowCount());
        CHECK_EQUAL(1024, PlayerWindow()->desc.width);
        CHECK_EQUAL(2u, s_ScreenModeCalls.size());
        CHECK_EQUAL(1024, s_ScreenModeCalls.back().width);
    }

    TEST_FIXTURE(ScreenLinuxFixture, NewWindow_TitleAndVerticalPlacement_FollowTheProductAndTheRoom)
    {
        struct Case
        {
            int displayHeight, windowHeight;
            const char* product;
            int expectedY;
            const char* expectedTitle;
        };
        const Case cases[] = {
            {1080, 600, "", 50, "Kavex Player"},
            {768, 708, "Demo", 0, "Demo"},  // 60 to spare: flush
            {768, 707, "Demo", 50, "Demo"}, // 61 to spare
        };
        for (const Case& c : cases)
        {
            delete screen;
            screen = nullptr;
            ShellDisplayInfo info;
            info.width = 1024;
            info.height = c.displayHeight;
            ReplaceDisplay(info, {ScreenMode(1024, c.displayHeight, 60.0f)});
            settings->productName = c.product;
            CHECK(Screen().SetResolutionImmediate(800, c.windowHeight, false, 0));
            CHECK_EQUAL(c.expectedY, PlayerWindow()->y);
            CHECK_EQUAL(std::string(c.expectedTitle), PlayerWindow()->title);
        }
    }

    TEST_FIXTURE(ScreenLinuxFixture, FullScreen_AtAnotherSizeThanTheDisplay_PlansADownscaledFrame)
    {
        CHECK(Screen().SetResolutionImmediate(1280, 720, true, 0));
        CHECK(PlayerWindow()->desc.fullscreen);
        CHECK(Screen().IsFullScreen());
        CHECK_EQUAL(1280, Screen().GetWidth()); // the engine renders at the requested size
        CHECK_EQUAL(1280, Screen().GetDownscaledWidth());
        CHECK_EQUAL(1, PlayerPrefs::GetInt("Screenmanager Is Fullscreen mode", -1));
        CHECK(Screen().SetResolutionImmediate(1920, 1080, true, 0));
        CHECK_EQUAL(0, Screen().GetDownscaledWidth()); // the display's own size: none
        // Back to a window.
        CHECK(Screen().SetResolutionImmediate(800, 600, false, 0));
        CHECK(!PlayerWindow()->desc.fullscreen);
        CHECK_EQUAL(800, PlayerWindow()->desc.width);
    }

    TEST_FIXTURE(ScreenLinuxFixture, Switch_InBatchModeOrWithoutAWindow_FailsAndStoresNothing)
    {
        SetIsBatchmode(true);
        CHECK(!Screen().SetResolutionImmediate(800, 600, false, 0));
        CHECK_EQUAL(0u, platform.GetWindowCount());
        SetIsBatchmode(false);
        platform.SetWindowCreationFails(true);
        CHECK(!Screen().SetResolutionImmediate(800, 600, false, 0));
        CHECK(!PlayerPrefs::HasKey("Screenmanager Resolution Width"));
        CHECK(s_ScreenModeCalls.empty());
        // Batch mode's own switch: 640x480, the callbacks told.
        CHECK(Screen().SwitchToBatchmode());
        CHECK_EQUAL(640, Screen().GetWidth());
        CHECK_EQUAL(480, Screen().GetHeight());
        CHECK_EQUAL(1u, s_ScreenModeCalls.size());
    }

    TEST_FIXTURE(ScreenLinuxFixture, MouseScaleAndOrigin_FollowTheWindow)
    {
        CHECK_EQUAL(1.0f, Screen().GetMouseScale().x);
        CHECK_EQUAL(0.0f, Screen().GetMouseOrigin().x);
        CHECK(Screen().SetResolutionImmediate(800, 600, false, 0));
        CHECK_EQUAL(560.0f, Screen().GetMouseOrigin().x);
        CHECK_EQUAL(50.0f, Screen().GetMouseOrigin().y);
        // A window larger than the rendering size scales pointer positions down.
        platform.SetWindowSize(Screen().GetWindow(), 1600, 1200);
        CHECK_EQUAL(0.5f, Screen().GetMouseScale().x);
        CHECK_EQUAL(0.5f, Screen().GetMouseScale().y);
    }

    TEST_FIXTURE(ScreenLinuxFixture, ActivateMultiDisplay_GoesFullScreenAtThePrimaryModeOnce)
    {
        CHECK(!Screen().IsMultiDisplayEnabled());
        CHECK(Screen().ActivateMultiDisplay());
        CHECK(Screen().IsFullScreen());
        CHECK_EQUAL(1920, Screen().GetWidth());
        const size_t switches = s_ScreenModeCalls.size();
        CHECK(Screen().ActivateMultiDisplay());
        CHECK_EQUAL(switches, s_ScreenModeCalls.size());
    }

    TEST_FIXTURE(ScreenLinuxFixture, CloseRequest_AsksFirst_QuitRequestsTheQuit_CancelLeavesAll)
    {
        CHECK(Screen().SetResolutionImmediate(800, 600, false, 0));
        PlayerWindowDelegate& windowDelegate = *Screen().GetWindowDelegate();
        CHECK_EQUAL(&windowDelegate, GetPlayerWindowDelegate());
        confirmation.answerQuit = false;
        CHECK(windowDelegate.HandleEvent(WindowEvent(kShellEventWindowCloseRequested)));
        CHECK_EQUAL(1, confirmation.asked);
        CHECK_EQUAL(std::string("Do you really want to quit?"), confirmation.lastQuestion);
        CHECK(!input->GetQuitRequested());
        CHECK_EQUAL(1u, platform.GetWindowCount()); // never closed by the delegate
        confirmation.answerQuit = true;
        CHECK(windowDelegate.HandleEvent(WindowEvent(kShellEventWindowCloseRequested)));
        CHECK(input->GetQuitRequested());
        CHECK(input->GetShouldQuit());
        CHECK_EQUAL(1u, platform.GetWindowCount());
        // Another window's close is not the player window's.
        ShellEvent other = WindowEvent(kShellEventWindowCloseRequested);
        other.window = Screen().GetWindow() + 1;
        CHECK(!windowDelegate.HandleEvent(other));
    }

    TEST_FIXTURE(ScreenLinuxFixture, Resize_RequestsTheNewSize_UnlessInFullScreen)
    {
        CHECK(Screen().SetResolutionImmediate(800, 600, false, 0));
        PlayerWindowDelegate& windowDelegate = *Screen().GetWindowDelegate();
        platform.SetWindowSize(Screen().GetWindow(), 900, 650);
        windowDelegate.HandleEvent(WindowEvent(kShellEventWindowResized));
        CHECK(Screen().HasPendingResolution());
        CHECK(Screen().SetRequestedResolution());
        CHECK_EQUAL(900, Screen().GetWidth());
        CHECK_EQUAL(650, Screen().GetHeight());
        CHECK_EQUAL(900, PlayerPrefs::GetInt("Screenmanager Resolution Width", -1));

        CHECK(Screen().SetResolutionImmediate(1920, 1080, true, 0));
        windowDelegate.HandleEvent(WindowEvent(kShellEventWindowResized));
        CHECK(!Screen().HasPendingResolution());
    }

    TEST_FIXTURE(ScreenLinuxFixture, WindowManagerFullScreen_EnterAndLeave_BecomeRequests)
    {
        CHECK(Screen().SetResolutionImmediate(800, 600, false, 0));
        PlayerWindowDelegate& windowDelegate = *Screen().GetWindowDelegate();
        ShellEvent enter = WindowEvent(kShellEventWindowFullscreenChanged);
        enter.fullscreen = true;
        windowDelegate.HandleEvent(enter);
        CHECK(PlayerWindow()->resizable); // any size in full screen
        CHECK(Screen().SetRequestedResolution());
        CHECK(Screen().IsFullScreen());
        CHECK_EQUAL(1920, Screen().GetWidth()); // the display's own mode
        CHECK_EQUAL(1080, Screen().GetHeight());
        // Entering again while in full screen asks for nothing.
        windowDelegate.HandleEvent(enter);
        CHECK(!Screen().HasPendingResolution());

        ShellEvent leave = WindowEvent(kShellEventWindowFullscreenChanged);
        leave.fullscreen = false;
        windowDelegate.HandleEvent(leave);
        CHECK(!PlayerWindow()->resizable); // fixed again: the settings want no resizing
        CHECK(Screen().SetRequestedResolution());
        CHECK(!Screen().IsFullScreen());
        CHECK(!PlayerWindow()->desc.fullscreen);

        settings->resizableWindow = true;
        windowDelegate.HandleEvent(enter);
        Screen().SetRequestedResolution();
        windowDelegate.HandleEvent(leave);
        CHECK(PlayerWindow()->resizable);
    }

    TEST_FIXTURE(ScreenLinuxFixture, MovedToAnotherDisplay_SelectsItForTheScreenAndGL)
    {
        ShellDisplayInfo second;
        second.x = 1920;
        second.width = 1280;
        second.height = 1024;
        second.refreshRate = 75.0f;
        platform.AddDisplay(second, {ScreenMode(1280, 1024, 75.0f)}, 338, 270);
        CHECK(Screen().SetResolutionImmediate(800, 600, false, 0));
        ShellEvent moved = WindowEvent(kShellEventWindowMovedToDisplay);
        moved.displayIndex = 1;
        CHECK(Screen().GetWindowDelegate()->HandleEvent(moved));
        CHECK_EQUAL(1u, Screen().GetDisplayID());
        CHECK_EQUAL(1u, GetSelectedDisplayID());
        CHECK_EQUAL(1280, Screen().GetCurrentResolution().width);
        CHECK_EQUAL(75, Screen().GetCurrentResolution().refreshRate);
    }

    TEST_FIXTURE(ScreenLinuxFixture, Destroyed_WithItsWindowAndDelegate)
    {
        CHECK(Screen().SetResolutionImmediate(800, 600, false, 0));
        delete screen;
        screen = nullptr;
        CHECK_EQUAL(0u, platform.GetWindowCount());
        CHECK(GetPlayerWindowDelegate() == nullptr);
    }

    TEST_FIXTURE(ScreenLinuxFixture, GLDevice_EachSwitchMakesAFreshMainContext_ReleasedWithTheScreen)
    {
        // Surfaceless EGL: the fake's window has no X window to draw into.
        GfxDevice glDevice(kGfxRendererOpenGLCore);
        SetGfxDevice(&glDevice);
        SetGraphicsBatchMode(true);
        CHECK(Screen().SetResolutionImmediate(800, 600, false, 0));
        const GraphicsContextHandle first = GetMainGraphicsContext();
        CHECK(first.IsValid());
        CHECK(IsMasterGraphicsContextValid());
        CHECK(first != GetMasterGraphicsContext());
        CHECK_EQUAL(first.object, Screen().GetView()->GetContext().object);
        CHECK(Screen().SetResolutionImmediate(1024, 768, false, 0));
        const GraphicsContextHandle second = GetMainGraphicsContext();
        CHECK(second.IsValid());
        CHECK(second != GetMasterGraphicsContext());
        CHECK_EQUAL(second.object, Screen().GetView()->GetContext().object);
        CHECK_EQUAL(0, GetGraphicsContextGL(second)->swapInterval); // no quality settings: no vSync
        delete screen;
        screen = nullptr;
        CHECK(!IsMasterGraphicsContextValid());
        CHECK(!GetMainGraphicsContext().IsValid());
        SetGraphicsBatchMode(false);
    }
}

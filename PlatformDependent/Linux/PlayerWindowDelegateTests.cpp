#include <string>
#include <vector>

#include "PlatformDependent/Linux/PlayerAppDelegate.h"
#include "PlatformDependent/Linux/PlayerWindowDelegate.h"
#include "PlatformDependent/Linux/ScreenManagerLinuxStandalone.h"
#include "PlatformDependent/Linux/Shell/FakeShellPlatform.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Argv.h"

// The windowed application delegate's dispatch of window events to the
// player window's delegate, over the fake shell.
namespace
{
// The player as the application delegate sees it: the quit request is the
// input manager's, a quit always succeeds, frames are counted.
class WindowRoutingHost : public PlayerAppHost
{
public:
    explicit WindowRoutingHost(InputManager& input) : m_Input(input) {}
    void SetupPlayer(bool) override {}
    bool DoQuit(bool) override
    {
        ++quits;
        return true;
    }
    void ExitImmediately() override { ++immediateExits; }
    void PlayerLoop() override { ++frames; }
    void SetIsBatchmode(bool) override {}
    float GetActualTargetFrameRate() override { return 60.0f; }
    float GetTargetFrameRate() override { return 60.0f; }
    int GetPlayerPause() override { return kPlayerAppRunning; }
    void SetPlayerPause(int) override {}
    void SetPlayerFocus(bool) override {}
    bool GetPlayerShouldRunInBackground() override { return true; }
    bool GetQuitRequested() override { return m_Input.GetQuitRequested(); }
    bool UpdateSplashScreen() override { return false; }
    void InvokeWhilePausedCallbacks() override {}
    void ReportUserActivity() override {}
    void PollPlayerConnection() override {}
    void SetKeyState(int, bool) override {}
    void AddMouseScroll(float, float) override {}
    void AppendInputText(const char*) override {}
    bool ShouldSwallowKeyPresses() override { return false; }

    int quits = 0, immediateExits = 0, frames = 0;

private:
    InputManager& m_Input;
};

class AnsweringConfirmation : public PlayerQuitConfirmation
{
public:
    bool ConfirmQuit(const char*) override
    {
        ++asked;
        return answerQuit;
    }
    bool answerQuit = true;
    int asked = 0;
};

// A windowed player's screen with its window (made without a switch, so no
// preferences are written), an input manager in its slot and the answer of
// the quit confirmation; all given back afterwards.
struct WindowRoutingFixture : ObjectTestFixture
{
    WindowRoutingFixture()
        : batchMode(IsBatchmode()), savedInput(GetManagerContext().m_Managers[ManagerContext::kInputManager])
    {
        SetIsBatchmode(false);
        platform.Initialize();
        ShellDisplayInfo info;
        info.width = 1280;
        info.height = 1024;
        info.primary = true;
        platform.AddDisplay(info, {});
        input = Make<InputManager>();
        GetManagerContext().m_Managers[ManagerContext::kInputManager] = input;
        previous = SetPlayerQuitConfirmation(&confirmation);
        screen = new ScreenManagerLinuxStandalone(platform);
        screen->CreateAndShowWindow(640, 480, false);
        host = new WindowRoutingHost(*input);
    }
    ~WindowRoutingFixture()
    {
        delete host;
        delete screen;
        SetPlayerQuitConfirmation(previous);
        GetManagerContext().m_Managers[ManagerContext::kInputManager] = savedInput;
        SetIsBatchmode(batchMode);
    }
    void Queue(ShellEventType type, ShellWindowId window)
    {
        ShellEvent event;
        event.type = type;
        event.window = window;
        platform.QueueEvent(event);
    }

    bool batchMode;
    Object* savedInput;
    FakeShellPlatform platform;
    InputManager* input = nullptr;
    AnsweringConfirmation confirmation;
    PlayerQuitConfirmation* previous = nullptr;
    ScreenManagerLinuxStandalone* screen = nullptr;
    WindowRoutingHost* host = nullptr;
};
} // namespace

UNIT_TEST_SUITE(PlayerWindowRouting)
{
    TEST_FIXTURE(WindowRoutingFixture, CloseButton_Quit_EndsTheRunWithZeroAfterTheFrame)
    {
        Queue(kShellEventWindowCloseRequested, screen->GetWindow());
        PlayerAppDelegate application(*host, platform);
        CHECK_EQUAL(0, application.Run());
        CHECK_EQUAL(1, confirmation.asked);
        CHECK_EQUAL(1, host->quits);
        // The quit came at the end of a frame, as a script's does.
        CHECK(host->frames >= 1);
        CHECK_EQUAL(0, host->immediateExits);
    }

    TEST_FIXTURE(WindowRoutingFixture, CloseButton_Cancel_KeepsPlaying)
    {
        confirmation.answerQuit = false;
        Queue(kShellEventWindowCloseRequested, screen->GetWindow());
        // A resize from the desktop becomes a request, and the signal ends it.
        platform.SetWindowSize(screen->GetWindow(), 700, 500);
        Queue(kShellEventWindowResized, screen->GetWindow());
        Queue(kShellEventTerminationRequested, kInvalidShellWindow);
        PlayerAppDelegate application(*host, platform);
        CHECK_EQUAL(0, application.Run());
        CHECK_EQUAL(1, confirmation.asked);
        CHECK(!input->GetQuitRequested());
        CHECK_EQUAL(1, host->quits); // the signal's
        CHECK(screen->HasPendingResolution());
        CHECK(screen->SetRequestedResolution());
        CHECK_EQUAL(700, screen->GetWidth());
    }

    TEST_FIXTURE(WindowRoutingFixture, CloseOfAWindowNotThePlayers_EndsTheApplicationAsBefore)
    {
        Queue(kShellEventWindowCloseRequested, screen->GetWindow() + 7);
        PlayerAppDelegate application(*host, platform);
        CHECK_EQUAL(0, application.Run());
        CHECK_EQUAL(0, confirmation.asked);
        CHECK_EQUAL(1, host->quits);
    }
}

#include "PlatformDependent/Linux/PlayerAppDelegate.h"

#include <cmath>

#include "PlatformDependent/Linux/Input/InputEventX11.h"
#include "PlatformDependent/Linux/Input/InputShellContext.h"
#include "PlatformDependent/Linux/Input/LegacyInput.h"
#include "PlatformDependent/Linux/Input/UnicodeInputView.h"
#include "PlatformDependent/Linux/PlayerSetup.h"
#include "PlatformDependent/Linux/PlayerWindowDelegate.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogOutput.h"

namespace
{
// The actual target frame rate as the whole number the windowed timer is
// built for; rates beyond an int (none are valid) count as no target.
int AppDelegateTruncatedFrameRate(float actualTargetFrameRate)
{
    if (!std::isfinite(actualTargetFrameRate) || std::fabs(actualTargetFrameRate) >= 2e9f)
        return -1;
    return static_cast<int>(actualTargetFrameRate);
}

// The line a quit by signal leaves once frames run, as start-up's stops
// name the stage they stopped before: every stopped run says what it
// stopped. Logged before the quit, which may take a while to clean up.
void LogPlayerLoopQuitRequested(uint32_t frames)
{
    printf_console("Quit requested; stopping the player loop after %u frame%s.\n", frames, frames == 1 ? "" : "s");
}
} // namespace

// ---------------------------------------------------------------------------
// The host's input routing: the input layer's behaviour

void PlayerAppHost::QueueGUIEvent(const InputEvent& event)
{
    GetGUIEventManager().QueueEvent(event);
}

void PlayerAppHost::ResetUnicodeInput()
{
    ::ResetUnicodeInput();
}

void PlayerAppHost::ProcessMouseMove(float dx, float dy)
{
    InputProcessMouseMove(dx, dy);
}

void PlayerAppHost::ProcessEventForInput(const ShellEvent& event, int keyCode, int clickCount, float windowHeight)
{
    const InputDeviceLayer& devices = GetInputDeviceLayer();
    if (devices.processEventForInput != nullptr)
        devices.processEventForInput(event, keyCode, clickCount, windowHeight);
}

void PlayerAppHost::RecordSystemKey(uint32_t scanCode, bool down)
{
    InputRecordSystemKey(scanCode, down);
}

bool PlayerAppHost::GetTextFieldInput()
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr && input->GetTextFieldInput();
}

void PlayerAppHost::SetCursorInsideWindow(bool inside)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetCursorInsideWindow(inside);
}

void PlayerAppHost::TextInputKeyDown(const InputEvent& keyEvent)
{
    GetUnicodeInputView().KeyDown(keyEvent);
}

void PlayerAppHost::TextInputKeyUp(const InputEvent& keyEvent)
{
    GetUnicodeInputView().KeyUp(keyEvent);
}

void PlayerAppHost::TextInputCommit(const char* utf8, int modifiers)
{
    GetUnicodeInputView().InsertCommittedText(utf8, modifiers);
}

void PlayerAppHost::TextInputCompositionChanged(const ShellPlatform& platform)
{
    GetUnicodeInputView().CompositionChanged(platform);
}

void PlayerAppHost::ReadFrameInput(bool active)
{
    InputReadFrame(active);
}

void PlayerAppHost::SetAllowCursorLock(bool allow)
{
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetAllowCursorLock(allow);
}

// ---------------------------------------------------------------------------
// Windowed application

PlayerAppDelegate::PlayerAppDelegate(PlayerAppHost& host, ShellPlatform& platform)
    : m_Host(host), m_Platform(platform), m_TargetFrameRate(0), m_FrameCount(0), m_DidStart(false), m_IsActive(false),
      m_TimerRebuilt(false), m_Quit(false)
{
}

void PlayerAppDelegate::ApplicationDidFinishLaunching()
{
    AssertMsg(!m_DidStart, "The application finishes launching once");
    m_Host.SetupPlayer(false);
    m_DidStart = true;
    UpdateTimer();
}

void PlayerAppDelegate::UpdateTimer()
{
    if (!m_DidStart)
        return;
    if (m_IsActive && m_Host.GetPlayerPause() != kPlayerAppRunning)
        m_Host.SetPlayerPause(kPlayerAppRunning);

    const uint64_t now = m_Platform.GetMonotonicNanoseconds();
    const float actualTargetFrameRate = m_Host.GetActualTargetFrameRate();
    m_TargetFrameRate = AppDelegateTruncatedFrameRate(actualTargetFrameRate);
    m_FrameSchedule.Stop();
    // A paused player gets no frame timer; becoming active builds it again.
    if (m_Host.GetPlayerPause() != kPlayerAppPaused)
        m_FrameSchedule.Start(now, WindowedTimerIntervalNanoseconds(actualTargetFrameRate));
    m_TimerRebuilt = true;

    m_ProfilerSchedule.Start(now, kPlayerAppProfilerTickNanoseconds);
    ArmNextDeadline();
}

void PlayerAppDelegate::UpdatePlayer()
{
    if (!m_DidStart)
        return;
    if (m_Host.UpdateSplashScreen())
        return;

    const int pause = m_Host.GetPlayerPause();
    if (pause == kPlayerAppPaused)
    {
        m_Host.InvokeWhilePausedCallbacks();
        return;
    }
    if (m_IsActive || m_Host.GetPlayerShouldRunInBackground() || pause != kPlayerAppRunning)
        m_Host.ReportUserActivity();
    else
        m_Host.SetPlayerPause(kPlayerAppPaused); // this frame still runs; the next ones only the paused callbacks

    // The timer was built for the rate truncated to an integer; comparing
    // that, not the fractional rate, rebuilds it only when the rate changed.
    if (AppDelegateTruncatedFrameRate(m_Host.GetActualTargetFrameRate()) != m_TargetFrameRate)
        UpdateTimer();

    m_Host.ReadFrameInput(m_IsActive);
    m_Host.PlayerLoop();

    if (m_Host.GetQuitRequested() && m_Host.DoQuit(true))
        m_Quit = true;
}

void PlayerAppDelegate::ApplicationDidBecomeActive()
{
    m_IsActive = true;
    UpdateTimer();
    m_Host.SetPlayerFocus(true);
    m_Host.SetAllowCursorLock(true);
}

void PlayerAppDelegate::ApplicationDidResignActive()
{
    m_IsActive = false;
    m_Host.SetPlayerFocus(false);
    // An inactive application holds no pointer.
    m_Host.SetAllowCursorLock(false);
}

bool PlayerAppDelegate::ApplicationShouldTerminate()
{
    if (!m_DidStart)
    {
        m_Host.ExitImmediately();
        m_Quit = true;
        return true;
    }
    if (!m_Host.DoQuit(true))
        return false;
    m_Quit = true;
    return true;
}

bool PlayerAppDelegate::DidSendEvent(const ShellEvent& event)
{
    // While the configuration dialog may be open, its key capture sees the
    // mouse buttons of any window; nothing else is routed.
    if (gIsConfiguring)
    {
        if (event.type == kShellEventMouseButtonDown || event.type == kShellEventMouseButtonUp)
            m_Host.SetKeyState(kPlayerAppMouseButtonKeyCodeBase + event.mouseButton,
                               event.type == kShellEventMouseButtonDown);
        return false;
    }
    if (!m_DidStart)
        return false;
    InputEvent guiEvent;
    TranslateShellInputEvent(m_Platform, event, guiEvent);
    // Clicks and keys of another window of the application do not reach the
    // player's state; before the player window is known every window counts.
    const ShellWindowId playerWindow = GetInputShellWindow();
    const bool inPlayerWindow = playerWindow == kInvalidShellWindow || event.window == playerWindow;

    switch (event.type)
    {
        case kShellEventMouseButtonDown:
            m_Host.ResetUnicodeInput();
            m_Host.QueueGUIEvent(guiEvent);
            break;
        case kShellEventMouseButtonUp:
        case kShellEventMouseMoved:
        case kShellEventScroll:
            m_Host.QueueGUIEvent(guiEvent);
            break;
        default:
            break;
    }
    {
        const bool button = event.type == kShellEventMouseButtonDown || event.type == kShellEventMouseButtonUp;
        int width = 0, height = 0;
        if (event.window == kInvalidShellWindow || !m_Platform.GetWindowSize(event.window, width, height))
            height = 0;
        m_Host.ProcessEventForInput(event, guiEvent.keyCode, button ? GetLastShellClickCount() : 0,
                                    static_cast<float>(height));
    }

    switch (event.type)
    {
        case kShellEventMouseMoved:
            m_Host.ProcessMouseMove(event.deltaX, event.deltaY);
            return false;
        case kShellEventScroll:
            m_Host.AddMouseScroll(event.deltaX, event.deltaY);
            return false;
        case kShellEventMouseButtonDown:
        case kShellEventMouseButtonUp:
            if (inPlayerWindow)
                m_Host.SetKeyState(kPlayerAppMouseButtonKeyCodeBase + event.mouseButton,
                                   event.type == kShellEventMouseButtonDown);
            return false;
        case kShellEventMouseEntered:
        case kShellEventMouseExited:
            if (inPlayerWindow)
                m_Host.SetCursorInsideWindow(event.type == kShellEventMouseEntered);
            return false;
        case kShellEventCompositionChanged:
            m_Host.TextInputCompositionChanged(m_Platform);
            return false;
        case kShellEventKeyDown:
        case kShellEventKeyUp:
        {
            const bool down = event.type == kShellEventKeyDown;
            m_Host.RecordSystemKey(event.scanCode, down);
            const int keyCode = guiEvent.keyCode;
            if (keyCode != 0 && !m_Host.ShouldSwallowKeyPresses())
                m_Host.SetKeyState(keyCode, down);
            if (!down)
            {
                m_Host.TextInputKeyUp(guiEvent);
                return false;
            }
            // A command-key press is the desktop's shortcut, except select
            // all, copy and paste while a text field has the focus.
            if ((guiEvent.modifiers & InputEvent::kCommand) != 0 &&
                !(m_Host.GetTextFieldInput() && (keyCode == 'a' || keyCode == 'c' || keyCode == 'v')))
                return false;
            m_Host.TextInputKeyDown(guiEvent);
            return true;
        }
        case kShellEventText:
            // A character typed with the command key held is a shortcut for
            // the desktop, not text for the player.
            if ((event.modifiers & kShellModifierCommand) != 0 || event.text[0] == '\0')
                return false;
            m_Host.TextInputCommit(event.text, ConvertX11ModifierFlags(event.modifiers));
            if (inPlayerWindow)
                m_Host.AppendInputText(event.text);
            return true;
        default:
            return false;
    }
}

void PlayerAppDelegate::ProfilerBackgroundTick()
{
    m_Host.PollPlayerConnection();
}

void PlayerAppDelegate::ArmNextDeadline()
{
    uint64_t deadline = 0;
    bool any = false;
    if (m_FrameSchedule.IsRunning())
    {
        deadline = m_FrameSchedule.GetNextDeadline();
        any = true;
    }
    if (m_ProfilerSchedule.IsRunning() && (!any || m_ProfilerSchedule.GetNextDeadline() < deadline))
    {
        deadline = m_ProfilerSchedule.GetNextDeadline();
        any = true;
    }
    if (any)
        m_Platform.ArmFrameTimer(deadline);
    else
        m_Platform.DisarmFrameTimer();
}

void PlayerAppDelegate::OnTimer(uint64_t now)
{
    if (m_ProfilerSchedule.IsRunning() && now >= m_ProfilerSchedule.GetNextDeadline())
    {
        ProfilerBackgroundTick();
        m_ProfilerSchedule.Advance(now);
    }
    if (m_FrameSchedule.IsRunning() && now >= m_FrameSchedule.GetNextDeadline())
    {
        m_TimerRebuilt = false;
        ++m_FrameCount;
        UpdatePlayer();
        if (m_Quit)
            return;
        // A timer rebuilt during the frame already has its first deadline.
        if (!m_TimerRebuilt && m_FrameSchedule.IsRunning())
            m_FrameSchedule.Advance(m_Platform.GetMonotonicNanoseconds());
    }
    ArmNextDeadline();
}

bool PlayerAppDelegate::RouteWindowEvent(const ShellEvent& event)
{
    PlayerWindowDelegate* windowDelegate = GetPlayerWindowDelegate();
    return windowDelegate != nullptr && windowDelegate->HandleEvent(event);
}

bool PlayerAppDelegate::Dispatch(const ShellEvent& event)
{
    switch (event.type)
    {
        case kShellEventFrameTimer:
            OnTimer(m_Platform.GetMonotonicNanoseconds());
            break;
        case kShellEventTerminationRequested:
            if (m_DidStart)
                LogPlayerLoopQuitRequested(m_FrameCount);
            ApplicationShouldTerminate();
            break;
        case kShellEventWindowCloseRequested:
            // The player window's delegate asks first; a window of nobody's
            // (no screen manager window) ends the application as before.
            if (!RouteWindowEvent(event))
                ApplicationShouldTerminate();
            break;
        case kShellEventWindowResized:
        case kShellEventWindowFullscreenChanged:
        case kShellEventWindowMovedToDisplay:
        case kShellEventDisplaysChanged:
            RouteWindowEvent(event);
            break;
        case kShellEventActivated:
            ApplicationDidBecomeActive();
            RouteWindowEvent(event);
            break;
        case kShellEventDeactivated:
            ApplicationDidResignActive();
            break;
        default:
            DidSendEvent(event);
            break;
    }
    return !m_Quit;
}

int PlayerAppDelegate::Run()
{
    ApplicationDidFinishLaunching();
    // A freshly launched application comes up in front.
    ApplicationDidBecomeActive();
    while (!m_Quit)
    {
        ShellEvent event;
        if (!m_Platform.WaitForEvent(event))
            return 1;
        Dispatch(event);
    }
    m_Platform.DisarmFrameTimer();
    return 0;
}

// ---------------------------------------------------------------------------
// Batch mode

BatchModePlayerApplication::BatchModePlayerApplication(PlayerAppHost& host, ShellPlatform& platform)
    : m_Host(host), m_Platform(platform), m_TimerFrameRate(0.0f), m_TimerBuildCount(0), m_FrameCount(0),
      m_TimerRebuilt(false), m_Quit(false), m_AnnounceStart(true)
{
}

void BatchModePlayerApplication::UpdateTimer(bool frameNow)
{
    const float targetFrameRate = m_Host.GetTargetFrameRate();
    m_TimerFrameRate = BatchTimerFrameRate(targetFrameRate);
    const uint64_t interval = BatchTimerIntervalNanoseconds(targetFrameRate);
    const uint64_t now = m_Platform.GetMonotonicNanoseconds();
    // A grid started one interval back has its first deadline now.
    m_FrameSchedule.Start(frameNow && now >= interval ? now - interval : now, interval);
    ++m_TimerBuildCount;
    m_TimerRebuilt = true;
    m_Platform.ArmFrameTimer(m_FrameSchedule.GetNextDeadline());
}

void BatchModePlayerApplication::UpdatePlayer()
{
    // Compared with the rate the timer was built for (60 when the script
    // set none), so an unchanged rate never rebuilds it.
    if (BatchTimerFrameRate(m_Host.GetTargetFrameRate()) != m_TimerFrameRate)
        UpdateTimer();
    m_Host.SetIsBatchmode(true);
    m_Host.PlayerLoop();
    if (m_Host.GetQuitRequested() && m_Host.DoQuit(true))
        m_Quit = true;
}

int BatchModePlayerApplication::StartPlayerLoop()
{
    UpdateTimer(true);
    // The one line that tells a watching user (or script) frames now run.
    if (m_AnnounceStart)
        printf_console("Player loop started\n");
    while (!m_Quit)
    {
        ShellEvent event;
        if (!m_Platform.WaitForEvent(event))
            return 1;
        switch (event.type)
        {
            case kShellEventFrameTimer:
            {
                // A wake-up before the deadline (a timer re-armed meanwhile)
                // runs no frame.
                if (m_Platform.GetMonotonicNanoseconds() >= m_FrameSchedule.GetNextDeadline())
                {
                    m_TimerRebuilt = false;
                    ++m_FrameCount;
                    UpdatePlayer();
                    if (m_Quit)
                        break;
                    if (!m_TimerRebuilt)
                        m_FrameSchedule.Advance(m_Platform.GetMonotonicNanoseconds());
                }
                m_Platform.ArmFrameTimer(m_FrameSchedule.GetNextDeadline());
                break;
            }
            case kShellEventTerminationRequested:
                LogPlayerLoopQuitRequested(m_FrameCount);
                if (m_Host.DoQuit(true))
                    m_Quit = true;
                break;
            default:
                break;
        }
    }
    m_Platform.DisarmFrameTimer();
    return 0;
}

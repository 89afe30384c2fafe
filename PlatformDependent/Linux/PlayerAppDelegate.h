#pragma once

#include <cstdint>

#include "PlatformDependent/Linux/Shell/ShellFrameSchedule.h"
#include "PlatformDependent/Linux/Shell/ShellPlatform.h"

struct InputEvent;

// The application's driver: it sets the player up, runs one player frame
// per tick of the frame timer, follows activation changes and answers quit
// requests. Two drivers share the shell's platform interface:
//   - PlayerAppDelegate, the windowed application: the frame timer runs at
//     the player's actual target frame rate, events are routed into the
//     input state, losing the focus pauses the player unless it may run in
//     the background, and a profiler tick polls the player connection;
//   - BatchModePlayerApplication, batch mode: no window, no events but the
//     frame timer and termination requests, 60 frames a second unless a
//     script asked for a rate.
// Both log one line on a termination request once frames run, before the
// quit, naming the frames run.
// Both run on the main thread only.

// The player's pause states.
enum PlayerAppPauseState
{
    kPlayerAppRunning = 0,
    kPlayerAppSoftPause = 1, // the VR layer's pause: time runs, frames run
    kPlayerAppPaused = 2,
};

// What the drivers need of the player. The player core binds it to the real
// start-up, loop and player state; tests bind a
// fake to watch the calls.
class PlayerAppHost
{
public:
    virtual ~PlayerAppHost() {}

    // SetupKavexPlayer with the process's command line; returns only on
    // success (a failed set-up ends the process).
    virtual void SetupPlayer(bool batchMode) = 0;
    // DoQuit: false when a script refused the quit; with `exitProcess` a
    // successful shutdown ends the process inside the call.
    virtual bool DoQuit(bool exitProcess) = 0;
    // Ends the process at once, without shutting the engine down (a quit
    // request before set-up has finished).
    virtual void ExitImmediately() = 0;

    // One player frame.
    virtual void PlayerLoop() = 0;
    // The batch driver marks the process as in batch mode on every frame.
    virtual void SetIsBatchmode(bool batchMode) = 0;

    // GetActualTargetFrameRate (-1 when none is set) and the script's
    // GetTargetFrameRate (0 or less: none).
    virtual float GetActualTargetFrameRate() = 0;
    virtual float GetTargetFrameRate() = 0;

    virtual int GetPlayerPause() = 0;
    // Sends the pause notification with the change.
    virtual void SetPlayerPause(int pause) = 0;
    virtual void SetPlayerFocus(bool focused) = 0;
    virtual bool GetPlayerShouldRunInBackground() = 0;
    // The input manager's quit-requested flag (a script asked to quit).
    virtual bool GetQuitRequested() = 0;

    // The splash screen's part of a frame: true while it is showing and
    // this frame ends with it; false once it is over (the first scene is
    // then loaded and the player state initialised) or when none is shown.
    virtual bool UpdateSplashScreen() = 0;
    // The global "whilePaused" callbacks, run instead of frames while paused.
    virtual void InvokeWhilePausedCallbacks() = 0;
    // Tells the desktop the user is active (keeps the screen saver away).
    virtual void ReportUserActivity() = 0;
    // The profiler's background tick: polls the player connection.
    virtual void PollPlayerConnection() = 0;

    // The windowed driver routes input here: the input manager's key states,
    // scroll delta and text typed this frame.
    virtual void SetKeyState(int keyCode, bool down) = 0;
    virtual void AddMouseScroll(float horizontal, float vertical) = 0;
    virtual void AppendInputText(const char* utf8) = 0;
    // True when key presses are to be swallowed: a text field has the
    // keyboard focus and the input manager eats key presses then.
    virtual bool ShouldSwallowKeyPresses() = 0;

    // The rest of the routing, with the input layer's behaviour as the
    // default (tests override them to watch the calls):
    // a GUI event for the immediate-mode GUI's queue;
    virtual void QueueGUIEvent(const InputEvent& event);
    // the pending composition committed as typed (a mouse press);
    virtual void ResetUnicodeInput();
    // the desktop's pointer motion into the legacy mouse delta;
    virtual void ProcessMouseMove(float dx, float dy);
    // every routed event into the new input system's feed, with the key
    // code of a key event, the clicks of a button event and the window's
    // client height;
    virtual void ProcessEventForInput(const ShellEvent& event, int keyCode, int clickCount, float windowHeight);
    // the desktop's key map (every window key event, by scan code);
    virtual void RecordSystemKey(uint32_t scanCode, bool down);
    // a text field has the keyboard focus;
    virtual bool GetTextFieldInput();
    // the pointer entered or left the player window;
    virtual void SetCursorInsideWindow(bool inside);
    // the text-input view: key presses as GUI key events, committed text,
    // composition changes;
    virtual void TextInputKeyDown(const InputEvent& keyEvent);
    virtual void TextInputKeyUp(const InputEvent& keyEvent);
    virtual void TextInputCommit(const char* utf8, int modifiers);
    virtual void TextInputCompositionChanged(const ShellPlatform& platform);
    // once a frame before the player loop: the cursor, the mouse and, while
    // active, the joysticks, the keyboard and the input-method state.
    virtual void ReadFrameInput(bool active);
    // Cursor locking is allowed only while the application is active.
    virtual void SetAllowCursorLock(bool allow);
};

// Engine key code of mouse button n.
const int kPlayerAppMouseButtonKeyCodeBase = 323;
// Period of the profiler's background tick.
const uint64_t kPlayerAppProfilerTickNanoseconds = 100000000;

class PlayerAppDelegate
{
public:
    PlayerAppDelegate(PlayerAppHost& host, ShellPlatform& platform);

    // Launching finished: the player is set up (which ends the process on
    // failure), frames may start and the frame timer is built.
    void ApplicationDidFinishLaunching();

    // Rebuilds the frame timer for the actual target frame rate, first
    // resuming a paused player when the application is active. Without a
    // timer while paused; nothing before set-up has finished.
    void UpdateTimer();

    // One tick of the frame timer: the splash screen while it shows, the
    // "whilePaused" callbacks while paused, otherwise one player frame
    // (pausing first when inactive and not allowed to run in the
    // background), then a quit when a script asked for it.
    void UpdatePlayer();

    // Activation: becoming active rebuilds the timer (resuming the player)
    // and gives the player the focus; resigning takes the focus away, and
    // the next frame pauses unless the player runs in the background.
    void ApplicationDidBecomeActive();
    void ApplicationDidResignActive();

    // A request to end the application (signal, window close). Before
    // set-up has finished the process ends at once; afterwards DoQuit(true)
    // decides. True when the player quit (only seen when DoQuit returned),
    // false when the quit was refused and frames go on.
    bool ApplicationShouldTerminate();

    // Routes one input event into the player's input state. True when it
    // was fully handled (a typed character that reached the player). Before
    // set-up has finished nothing is routed.
    bool DidSendEvent(const ShellEvent& event);

    void ProfilerBackgroundTick();

    // Sets the player up and runs the platform's event pump until the
    // player quits without ending the process (DoQuit returned true), or
    // until the pump fails. Returns the process's exit code: 0 after a quit,
    // 1 when the pump failed.
    int Run();

    bool DidStart() const { return m_DidStart; }
    bool IsActive() const { return m_IsActive; }
    // The frame rate the frame timer was built for (the actual target frame
    // rate truncated to an integer) and its schedule.
    int GetTimerFrameRate() const { return m_TargetFrameRate; }
    const ShellFrameSchedule& GetFrameSchedule() const { return m_FrameSchedule; }

private:
    // Arms the platform's one timer with the earlier of the frame and
    // profiler deadlines.
    void ArmNextDeadline();
    // Runs what is due at `now`: the profiler tick, then a frame.
    void OnTimer(uint64_t now);
    // Dispatches one pumped event; false when the loop is to end.
    bool Dispatch(const ShellEvent& event);
    // Hands a window event to the player window's delegate; false when
    // there is none or it was not the delegate's.
    bool RouteWindowEvent(const ShellEvent& event);

    PlayerAppHost& m_Host;
    ShellPlatform& m_Platform;
    ShellFrameSchedule m_FrameSchedule;
    ShellFrameSchedule m_ProfilerSchedule;
    int m_TargetFrameRate;
    uint32_t m_FrameCount; // frames the timer ran, for the quit line
    bool m_DidStart;
    bool m_IsActive;
    bool m_TimerRebuilt; // UpdateTimer ran during the current frame
    bool m_Quit;
};

class BatchModePlayerApplication
{
public:
    BatchModePlayerApplication(PlayerAppHost& host, ShellPlatform& platform);

    // Builds the frame timer, its first deadline at once (the first frame
    // waits for no tick; the grid runs on from it), then pumps the
    // platform's events: a frame per tick, and a termination request
    // (SIGTERM, SIGINT, SIGHUP) goes to DoQuit(true)
    // after one line naming the frames run ("Quit requested; stopping the
    // player loop after N frames.").
    // Returns when the player quit without ending the process (DoQuit
    // returned true) or the pump failed: 0 after a quit, 1 on failure.
    // Logs "Player loop started" as frames begin, unless told not to.
    int StartPlayerLoop();
    void SetAnnounceStart(bool announce) { m_AnnounceStart = announce; }

    // Builds the frame timer anew for BatchTimerFrameRate of the script's
    // target frame rate, its first deadline one interval from now (or now,
    // with `frameNow`).
    void UpdateTimer(bool frameNow = false);

    // One tick: the timer is rebuilt first when the rate it would be built
    // for now differs from the one it was built for; then one player frame,
    // and DoQuit(true) when a script asked to quit.
    void UpdatePlayer();

    // The rate the frame timer was built for and its schedule.
    float GetTimerFrameRate() const { return m_TimerFrameRate; }
    const ShellFrameSchedule& GetFrameSchedule() const { return m_FrameSchedule; }
    // How often the timer was built since construction.
    uint32_t GetTimerBuildCount() const { return m_TimerBuildCount; }

private:
    PlayerAppHost& m_Host;
    ShellPlatform& m_Platform;
    ShellFrameSchedule m_FrameSchedule;
    float m_TimerFrameRate;
    uint32_t m_TimerBuildCount;
    uint32_t m_FrameCount; // frames the timer ran, for the quit line
    bool m_TimerRebuilt; // UpdateTimer ran during the current frame
    bool m_Quit;
    bool m_AnnounceStart;
};

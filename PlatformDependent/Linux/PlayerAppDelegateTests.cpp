#include <algorithm>
#include <csignal>
#include <deque>
#include <functional>
#include <signal.h>
#include <string>
#include <vector>

#include "PlatformDependent/Linux/Input/InputEventX11.h"
#include "PlatformDependent/Linux/PlayerAppDelegate.h"
#include "PlatformDependent/Linux/PlayerSetup.h"
#include "PlatformDependent/Linux/Shell/FakeShellPlatform.h"
#include "PlatformDependent/Linux/Shell/HeadlessShellPlatform.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const uint64_t kAppTestMillisecond = 1000000ull;
const uint64_t kAppTestStart = 1000 * kAppTestMillisecond;

// A back end on a clock of its own: waiting for the armed deadline moves the
// clock there (plus a wake-up latency), scripted events come in between.
class FakeClockShellPlatform : public ShellPlatform
{
public:
    struct Scripted
    {
        uint64_t time;
        ShellEvent event;
    };

    const char* GetName() const override { return "fake-clock"; }
    bool Initialize() override { return true; }
    void Shutdown() override {}
    uint64_t GetMonotonicNanoseconds() const override { return now; }
    void ArmFrameTimer(uint64_t deadline) override
    {
        armed = true;
        deadlineArmed = deadline;
        ++armCount;
    }
    void DisarmFrameTimer() override { armed = false; }

    bool WaitForEvent(ShellEvent& event) override
    {
        if (!scripted.empty() && (!armed || scripted.front().time <= deadlineArmed))
        {
            if (scripted.front().time > now)
                now = scripted.front().time;
            event = scripted.front().event;
            scripted.pop_front();
            return true;
        }
        if (!armed)
            return false;
        if (deadlineArmed > now)
            now = deadlineArmed;
        now += wakeLatency;
        armed = false;
        event = ShellEvent();
        event.type = kShellEventFrameTimer;
        event.timeNanoseconds = now;
        return true;
    }
    bool PollEvent(ShellEvent&) override { return false; }

    ShellWindowId CreateShellWindow(const ShellWindowDesc&) override { return kInvalidShellWindow; }
    void DestroyShellWindow(ShellWindowId) override {}
    bool GetWindowSize(ShellWindowId, int&, int&) const override { return false; }
    bool SetWindowSize(ShellWindowId, int, int) override { return false; }
    int GetDisplayCount() const override { return 0; }
    bool GetDisplayInfo(int, ShellDisplayInfo&) const override { return false; }

    void Script(uint64_t time, ShellEventType type)
    {
        Scripted entry;
        entry.time = time;
        entry.event.type = type;
        scripted.push_back(entry);
    }

    uint64_t now = kAppTestStart;
    uint64_t wakeLatency = 0;
    bool armed = false;
    uint64_t deadlineArmed = 0;
    int armCount = 0;
    std::deque<Scripted> scripted;
};

// The player as the drivers see it: frames advance the fake clock by their
// cost and are recorded with their start times.
class RecordingHost : public PlayerAppHost
{
public:
    explicit RecordingHost(FakeClockShellPlatform& clock) : platform(clock) {}

    void SetupPlayer(bool batchMode) override { calls.push_back(batchMode ? "setup batch" : "setup windowed"); }
    bool DoQuit(bool exitProcess) override
    {
        calls.push_back(exitProcess ? "quit exit" : "quit");
        ++quitCount;
        return quitAnswers.empty() ? true : TakeQuitAnswer();
    }
    void ExitImmediately() override { calls.push_back("exit now"); }

    void PlayerLoop() override
    {
        frameStarts.push_back(platform.now);
        const int frame = static_cast<int>(frameStarts.size());
        if (onFrame)
            onFrame(frame);
        platform.now += frameCost(frame);
        if (quitAfterFrames > 0 && frame >= quitAfterFrames)
            quitRequested = true;
    }
    void SetIsBatchmode(bool batchMode) override { markedBatch = markedBatch && batchMode; }

    float GetActualTargetFrameRate() override { return targetFrameRate > 0.0f ? targetFrameRate : -1.0f; }
    float GetTargetFrameRate() override { return targetFrameRate; }
    int GetPlayerPause() override { return pause; }
    void SetPlayerPause(int value) override
    {
        if (!stayPaused)
            pause = value;
        calls.push_back(value == kPlayerAppPaused ? "pause" : "resume");
    }
    void SetPlayerFocus(bool focused) override { calls.push_back(focused ? "focus" : "unfocus"); }
    bool GetPlayerShouldRunInBackground() override { return runInBackground; }
    bool GetQuitRequested() override { return quitRequested; }
    bool UpdateSplashScreen() override { return splashFrames > 0 && splashFrames-- > 0; }
    void InvokeWhilePausedCallbacks() override { ++whilePausedCount; }
    void ReportUserActivity() override {}
    void PollPlayerConnection() override { ++profilerTicks; }
    void SetKeyState(int keyCode, bool down) override { keys.push_back(down ? keyCode : -keyCode); }
    void AddMouseScroll(float horizontal, float vertical) override { scroll += horizontal + 10.0f * vertical; }
    void AppendInputText(const char* utf8) override { text += utf8; }
    bool ShouldSwallowKeyPresses() override { return swallowKeys; }
    void QueueGUIEvent(const InputEvent& event) override { guiEvents.push_back(event); }
    void ResetUnicodeInput() override { calls.push_back("reset unicode"); }
    void ProcessMouseMove(float dx, float dy) override { motion += dx + 10.0f * dy; }
    void ProcessEventForInput(const ShellEvent& event, int keyCode, int clickCount, float) override
    {
        newInputEvents.push_back(event.type);
        newInputKeyCodes.push_back(keyCode);
        newInputClickCounts.push_back(clickCount);
    }
    void RecordSystemKey(uint32_t scanCode, bool down) override
    {
        systemKeys.push_back(down ? int(scanCode) : -int(scanCode));
    }
    bool GetTextFieldInput() override { return textFieldFocused; }
    void SetCursorInsideWindow(bool inside) override { calls.push_back(inside ? "inside" : "outside"); }
    void TextInputKeyDown(const InputEvent& keyEvent) override { viewKeys.push_back(keyEvent.keyCode); }
    void TextInputKeyUp(const InputEvent& keyEvent) override { viewKeys.push_back(-int(keyEvent.keyCode)); }
    void TextInputCommit(const char* utf8, int) override { committed += utf8; }
    void TextInputCompositionChanged(const ShellPlatform&) override { calls.push_back("composition"); }
    void ReadFrameInput(bool active) override { frameInputReads.push_back(active); }
    void SetAllowCursorLock(bool allow) override { lockPermissions.push_back(allow); }

    bool TakeQuitAnswer()
    {
        const bool answer = quitAnswers.front();
        quitAnswers.erase(quitAnswers.begin());
        return answer;
    }

    FakeClockShellPlatform& platform;
    std::function<uint64_t(int)> frameCost = [](int) { return 3 * kAppTestMillisecond; };
    std::function<void(int)> onFrame;
    std::vector<uint64_t> frameStarts;
    std::vector<std::string> calls;
    std::vector<bool> quitAnswers; // DoQuit's answers in turn; empty: true
    std::vector<int> keys;         // key codes, negative for releases
    std::vector<InputEvent> guiEvents;
    std::vector<int> newInputEvents; // ShellEventType of each
    std::vector<int> newInputKeyCodes, newInputClickCounts;
    std::vector<int> systemKeys; // scan codes, negative for releases
    std::vector<int> viewKeys;   // key codes the text view got, negative for key-ups
    std::vector<bool> frameInputReads;
    std::vector<bool> lockPermissions;
    std::string committed;
    float motion = 0.0f;
    bool textFieldFocused = false;
    std::string text;
    float scroll = 0.0f;
    float targetFrameRate = -1.0f;
    int pause = kPlayerAppRunning;
    int quitAfterFrames = 0;
    int quitCount = 0;
    int whilePausedCount = 0;
    int profilerTicks = 0;
    int splashFrames = 0;
    bool runInBackground = false;
    bool quitRequested = false;
    bool swallowKeys = false;
    bool markedBatch = true;
    bool stayPaused = false; // SetPlayerPause is refused
};

struct DriverFixture
{
    DriverFixture() : host(platform) {}

    // The first frame from `from` on that did not start on the grid
    // gridStart + k * interval, up to the wake-up latency late (a wake-up
    // for another deadline may serve a frame due just before it); -1 when
    // all did.
    int FirstFrameOffTheGrid(size_t from, uint64_t gridStart, uint64_t interval) const
    {
        for (size_t i = from; i < host.frameStarts.size(); ++i)
        {
            const uint64_t start = host.frameStarts[i];
            if (start < gridStart || (start - gridStart) % interval > platform.wakeLatency)
                return static_cast<int>(i);
        }
        return -1;
    }

    FakeClockShellPlatform platform;
    RecordingHost host;
};

struct ScopedTerminationBlock
{
    ScopedTerminationBlock()
    {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        sigaddset(&set, SIGINT);
        blocked = pthread_sigmask(SIG_BLOCK, &set, &previous) == 0;
    }
    ~ScopedTerminationBlock() { pthread_sigmask(SIG_SETMASK, &previous, nullptr); }
    sigset_t previous;
    bool blocked;
};
} // namespace

UNIT_TEST_SUITE(BatchModePlayerApplication)
{
    TEST_FIXTURE(DriverFixture, UnchangedRate_KeepsOneTimerAndItsGridOverManyFrames)
    {
        // Fractional rates and "no rate" (60 a second) are where a timer
        // compared with the wrong rate was rebuilt on every frame, which
        // also moved the grid by each frame's cost.
        const float rates[] = {-1.0f, 0.0f, 30.0f, 59.9f, 144.0f};
        for (float rate : rates)
        {
            FakeClockShellPlatform clock;
            clock.wakeLatency = 200000;
            RecordingHost player(clock);
            player.targetFrameRate = rate;
            player.quitAfterFrames = 2000;
            BatchModePlayerApplication app(player, clock);

            CHECK_EQUAL(0, app.StartPlayerLoop());
            CHECK_EQUAL(2000u, player.frameStarts.size());
            CHECK_EQUAL(1u, app.GetTimerBuildCount());
            const uint64_t interval = BatchTimerIntervalNanoseconds(rate);
            // The first frame at once, on the grid's first point; each
            // further frame one interval on.
            size_t onTime = 0;
            while (onTime < player.frameStarts.size() &&
                   player.frameStarts[onTime] == kAppTestStart + onTime * interval + clock.wakeLatency)
                ++onTime;
            CHECK_EQUAL(player.frameStarts.size(), onTime);
            CHECK_EQUAL(0u, app.GetFrameSchedule().GetSkippedCount());
            CHECK(player.markedBatch);
            CHECK_EQUAL(1, player.quitCount);
        }
    }

    TEST_FIXTURE(DriverFixture, RateChangedByAScript_RebuildsTheTimerOnTheNextFrameOnly)
    {
        host.onFrame = [this](int frame)
        {
            if (frame == 10)
                host.targetFrameRate = 30.0f;
        };
        host.quitAfterFrames = 40;
        BatchModePlayerApplication app(host, platform);
        CHECK_EQUAL(0, app.StartPlayerLoop());

        CHECK_EQUAL(2u, app.GetTimerBuildCount());
        CHECK_EQUAL(30.0f, app.GetTimerFrameRate());
        const uint64_t fast = BatchTimerIntervalNanoseconds(-1.0f);
        const uint64_t slow = BatchTimerIntervalNanoseconds(30.0f);
        CHECK_EQUAL(11, FirstFrameOffTheGrid(0, kAppTestStart, fast));
        CHECK_EQUAL(kAppTestStart + 10 * fast, host.frameStarts[10]);
        // Frame 11 rebuilt the timer as it began: the new grid starts there.
        CHECK_EQUAL(-1, FirstFrameOffTheGrid(11, host.frameStarts[10], slow));
        CHECK_EQUAL(host.frameStarts[10] + slow, host.frameStarts[11]);
    }

    TEST_FIXTURE(DriverFixture, SlowFrame_SkipsTheDeadlinesItMissedWithoutABurst)
    {
        const uint64_t interval = BatchTimerIntervalNanoseconds(-1.0f);
        host.frameCost = [interval](int frame) { return frame == 5 ? interval * 5 / 2 : interval / 4; };
        host.quitAfterFrames = 20;
        BatchModePlayerApplication app(host, platform);
        CHECK_EQUAL(0, app.StartPlayerLoop());

        CHECK_EQUAL(-1, FirstFrameOffTheGrid(0, kAppTestStart, interval));
        // Frame 1 ran on grid point 0, at once. Frame 5 started on point 4
        // and ended in the middle of point 6: points 5 and 6 are skipped and
        // frame 6 starts on point 7.
        CHECK_EQUAL(kAppTestStart, host.frameStarts[0]);
        CHECK_EQUAL(kAppTestStart + 4 * interval, host.frameStarts[4]);
        CHECK_EQUAL(kAppTestStart + 7 * interval, host.frameStarts[5]);
        CHECK_EQUAL(2u, app.GetFrameSchedule().GetSkippedCount());
        CHECK_EQUAL(1u, app.GetTimerBuildCount());
    }

    TEST_FIXTURE(DriverFixture, TerminationRequest_EndsTheLoopUnlessTheQuitIsRefused)
    {
        const uint64_t interval = BatchTimerIntervalNanoseconds(-1.0f);
        platform.Script(kAppTestStart + 3 * interval + 1, kShellEventTerminationRequested);
        platform.Script(kAppTestStart + 6 * interval + 1, kShellEventTerminationRequested);
        host.quitAnswers = {false, true};
        BatchModePlayerApplication app(host, platform);

        CHECK_EQUAL(0, app.StartPlayerLoop());
        CHECK_EQUAL(2, host.quitCount);
        // Frames on grid points 0 to 6, the first at once.
        CHECK_EQUAL(7u, host.frameStarts.size());
        CHECK(!platform.armed);
        CHECK_EQUAL("quit exit", host.calls.back());
    }

    TEST_FIXTURE(DriverFixture, ScriptQuitRefused_FramesGoOn)
    {
        host.quitAfterFrames = 3;
        host.quitAnswers = {false, false, true};
        BatchModePlayerApplication app(host, platform);
        CHECK_EQUAL(0, app.StartPlayerLoop());
        CHECK_EQUAL(5u, host.frameStarts.size());
        CHECK_EQUAL(3, host.quitCount);
    }

    TEST_FIXTURE(DriverFixture, PumpFailure_EndsWithExitCode1)
    {
        // A back end that can deliver nothing more: the loop does not spin.
        struct DeadPlatform : FakeClockShellPlatform
        {
            bool WaitForEvent(ShellEvent&) override { return false; }
        } dead;
        RecordingHost player(dead);
        BatchModePlayerApplication app(player, dead);
        CHECK_EQUAL(1, app.StartPlayerLoop());
        CHECK(player.frameStarts.empty());
    }

    TEST(TerminationSignals_ThroughTheHeadlessBackEnd_EndTheLoop)
    {
        const int signals[] = {SIGTERM, SIGINT};
        for (int signalNumber : signals)
        {
            ScopedTerminationBlock block;
            CHECK(block.blocked);
            if (!block.blocked)
                return;
            HeadlessShellPlatform headless;
            CHECK(headless.Initialize());

            FakeClockShellPlatform unusedClock;
            RecordingHost player(unusedClock);
            player.targetFrameRate = 1000.0f;
            player.frameCost = [](int) { return 0; };
            player.onFrame = [signalNumber](int frame)
            {
                if (frame == 3)
                    raise(signalNumber);
            };
            BatchModePlayerApplication app(player, headless);
            CHECK_EQUAL(0, app.StartPlayerLoop());
            CHECK_EQUAL(3u, player.frameStarts.size());
            CHECK_EQUAL(1, player.quitCount);
            headless.Shutdown();
        }
    }
}

UNIT_TEST_SUITE(PlayerAppDelegate)
{
    TEST_FIXTURE(DriverFixture, Launch_SetsUpThenBuildsTheTimerForTheTruncatedRate)
    {
        struct Case
        {
            float actualTargetFrameRate;
            int timerFrameRate;
            uint64_t interval;
        };
        const Case cases[] = {
            {-1.0f, -1, kShellMinimumTimerIntervalNanoseconds},
            {30.0f, 30, 33333333},
            {59.9f, 59, 16949153},
        };
        for (const Case& c : cases)
        {
            FakeClockShellPlatform clock;
            RecordingHost player(clock);
            player.targetFrameRate = c.actualTargetFrameRate;
            PlayerAppDelegate app(player, clock);
            app.UpdateTimer(); // before set-up: nothing
            CHECK(!app.GetFrameSchedule().IsRunning());
            app.ApplicationDidFinishLaunching();
            CHECK(app.DidStart());
            CHECK_EQUAL("setup windowed", player.calls.front());
            CHECK_EQUAL(c.timerFrameRate, app.GetTimerFrameRate());
            CHECK_EQUAL(c.interval, app.GetFrameSchedule().GetInterval());
        }
    }

    TEST_FIXTURE(DriverFixture, FractionalRate_DoesNotRebuildTheTimerEveryFrame)
    {
        // Late wake-ups would move a timer rebuilt on every frame.
        platform.wakeLatency = 100000;
        host.targetFrameRate = 59.9f;
        host.quitAfterFrames = 300;
        PlayerAppDelegate app(host, platform);
        CHECK_EQUAL(0, app.Run());
        CHECK_EQUAL(300u, host.frameStarts.size());
        CHECK_EQUAL(-1, FirstFrameOffTheGrid(0, kAppTestStart, 16949153));
    }

    TEST(Deactivation_PausesUnlessRunningInBackground)
    {
        // Frames 1-4 active; the application resigns during frame 4 and is
        // activated again during frame 8 (a frame or a paused tick).
        struct Case
        {
            bool runInBackground;
            size_t frames;      // player frames that ran
            int whilePausedRun; // ticks that ran only the paused callbacks
        };
        const Case cases[] = {{false, 6, 3}, {true, 9, 0}};
        for (const Case& c : cases)
        {
            FakeClockShellPlatform clock;
            RecordingHost player(clock);
            player.targetFrameRate = 100.0f;
            player.runInBackground = c.runInBackground;
            player.frameCost = [](int) { return 0; };
            PlayerAppDelegate app(player, clock);
            int tick = 0;
            const uint64_t interval = 10 * kAppTestMillisecond;
            player.onFrame = [&](int frame)
            {
                if (frame == 4)
                    app.ApplicationDidResignActive();
                if (frame == static_cast<int>(c.frames))
                    player.quitRequested = true;
            };
            app.ApplicationDidFinishLaunching();
            app.ApplicationDidBecomeActive();
            CHECK_EQUAL("focus", player.calls.back());
            // Drive ticks by hand so the activation can come between them.
            while (!player.quitRequested && tick < 100)
            {
                ++tick;
                clock.now = kAppTestStart + static_cast<uint64_t>(tick) * interval;
                app.UpdatePlayer();
                if (tick == 8 && !c.runInBackground)
                {
                    CHECK_EQUAL(kPlayerAppPaused, player.pause);
                    app.ApplicationDidBecomeActive();
                    CHECK_EQUAL(kPlayerAppRunning, player.pause);
                }
            }
            CHECK_EQUAL(c.frames, player.frameStarts.size());
            CHECK_EQUAL(c.whilePausedRun, player.whilePausedCount);
            CHECK_EQUAL(kPlayerAppRunning, player.pause);
            const bool paused = std::find(player.calls.begin(), player.calls.end(), "pause") != player.calls.end();
            CHECK_EQUAL(!c.runInBackground, paused);
        }
    }

    TEST_FIXTURE(DriverFixture, PausedWhenActivated_ResumesAndRebuildsTheTimer)
    {
        host.targetFrameRate = 50.0f;
        host.pause = kPlayerAppPaused;
        PlayerAppDelegate app(host, platform);
        app.ApplicationDidFinishLaunching();
        // Paused and not active: no frame timer, only the profiler tick.
        CHECK(!app.GetFrameSchedule().IsRunning());
        CHECK(platform.armed);
        CHECK_EQUAL(platform.now + kPlayerAppProfilerTickNanoseconds, platform.deadlineArmed);
        app.ApplicationDidBecomeActive();
        CHECK_EQUAL(kPlayerAppRunning, host.pause);
        CHECK(app.GetFrameSchedule().IsRunning());
        CHECK_EQUAL(platform.now + 20 * kAppTestMillisecond, platform.deadlineArmed);
    }

    TEST_FIXTURE(DriverFixture, QuitRequests_AnsweredByDoQuit)
    {
        PlayerAppDelegate app(host, platform);
        // Before set-up the process ends at once, without DoQuit.
        CHECK(app.ApplicationShouldTerminate());
        CHECK_EQUAL("exit now", host.calls.back());
        CHECK_EQUAL(0, host.quitCount);

        PlayerAppDelegate started(host, platform);
        started.ApplicationDidFinishLaunching();
        host.quitAnswers = {false, true};
        CHECK(!started.ApplicationShouldTerminate()); // a script cancelled it
        CHECK(started.ApplicationShouldTerminate());
        CHECK_EQUAL(2, host.quitCount);
    }

    TEST_FIXTURE(DriverFixture, Run_ScriptQuitAndTerminationEndTheLoop)
    {
        // A refused script quit, then a termination request that goes ahead.
        host.quitAfterFrames = 2;
        host.quitAnswers = {false, false, true};
        platform.Script(kAppTestStart + 35 * kAppTestMillisecond, kShellEventTerminationRequested);
        host.targetFrameRate = 100.0f;
        PlayerAppDelegate app(host, platform);
        CHECK_EQUAL(0, app.Run());
        CHECK_EQUAL(3u, host.frameStarts.size());
        CHECK_EQUAL(3, host.quitCount);
        CHECK(!platform.armed);
    }

    TEST(ProfilerTick_PollsTenTimesASecondWithOrWithoutFrames)
    {
        struct Case
        {
            bool paused; // and kept paused: no frame timer at all
            size_t frames;
        };
        const Case cases[] = {{true, 0}, {false, 104}};
        for (const Case& c : cases)
        {
            FakeClockShellPlatform clock;
            RecordingHost player(clock);
            player.targetFrameRate = 100.0f;
            player.pause = c.paused ? kPlayerAppPaused : kPlayerAppRunning;
            player.stayPaused = c.paused;
            clock.Script(kAppTestStart + 1050 * kAppTestMillisecond, kShellEventTerminationRequested);
            PlayerAppDelegate app(player, clock);
            CHECK_EQUAL(0, app.Run());
            CHECK_EQUAL(10, player.profilerTicks);
            CHECK_EQUAL(c.frames, player.frameStarts.size());
        }
    }

    TEST_FIXTURE(DriverFixture, SplashScreen_TakesTheFramesWhileItShows)
    {
        host.splashFrames = 3;
        PlayerAppDelegate app(host, platform);
        app.ApplicationDidFinishLaunching();
        app.ApplicationDidBecomeActive();
        for (int tick = 0; tick < 5; ++tick)
            app.UpdatePlayer();
        CHECK_EQUAL(2u, host.frameStarts.size());
    }

    TEST_FIXTURE(DriverFixture, DidSendEvent_RoutesInputOnlyAfterSetUp)
    {
        PlayerAppDelegate app(host, platform);
        ShellEvent press;
        press.type = kShellEventMouseButtonDown;
        press.mouseButton = 1;
        CHECK(!app.DidSendEvent(press));
        CHECK(host.keys.empty());

        app.ApplicationDidFinishLaunching();
        ShellEvent release = press;
        release.type = kShellEventMouseButtonUp;
        ShellEvent key;
        key.type = kShellEventKeyDown;
        key.keyCode = 97;
        ShellEvent scroll;
        scroll.type = kShellEventScroll;
        scroll.deltaX = 1.0f;
        scroll.deltaY = 2.0f;
        CHECK(!app.DidSendEvent(press));
        CHECK(!app.DidSendEvent(release));
        CHECK(app.DidSendEvent(key)); // a key-down reaches the text view: handled
        CHECK(!app.DidSendEvent(scroll));
        const std::vector<int> expected = {kPlayerAppMouseButtonKeyCodeBase + 1,
                                           -(kPlayerAppMouseButtonKeyCodeBase + 1), 97};
        CHECK(expected == host.keys);
        CHECK_EQUAL(21.0f, host.scroll);

        host.swallowKeys = true; // a text field has the focus
        CHECK(app.DidSendEvent(key));
        CHECK_EQUAL(3u, host.keys.size());
        CHECK(!app.DidSendEvent(press)); // mouse buttons are not eaten
        CHECK_EQUAL(4u, host.keys.size());

        ShellEvent typed;
        typed.type = kShellEventText;
        typed.text[0] = 'x';
        CHECK(app.DidSendEvent(typed));
        typed.modifiers = kShellModifierCommand;
        CHECK(!app.DidSendEvent(typed));
        CHECK_EQUAL("x", host.text);
    }

    TEST_FIXTURE(DriverFixture, DidSendEvent_GivesEachPartOfTheInputLayerItsEvents)
    {
        ResetShellPointerTracking();
        PlayerAppDelegate app(host, platform);
        app.ApplicationDidFinishLaunching();
        ShellEvent press;
        press.type = kShellEventMouseButtonDown;
        press.x = 5.0f;
        ShellEvent motion;
        motion.type = kShellEventMouseMoved;
        motion.deltaX = 1.0f;
        motion.deltaY = 2.0f;
        ShellEvent release = press;
        release.type = kShellEventMouseButtonUp;
        app.DidSendEvent(press);
        app.DidSendEvent(motion);
        app.DidSendEvent(release);
        app.DidSendEvent(press); // a double click
        CHECK_EQUAL(2, GetLastShellClickCount());
        CHECK_EQUAL(2, host.guiEvents.back().clickCount);
        CHECK_EQUAL(2, host.newInputClickCounts.back());
        app.DidSendEvent(release);
        // Press, drag, release, and the second click's press and release.
        CHECK_EQUAL(5u, host.guiEvents.size());
        if (host.guiEvents.size() >= 3)
        {
            CHECK_EQUAL(int(InputEvent::kMouseDown), host.guiEvents[0].type);
            CHECK_EQUAL(int(InputEvent::kMouseDrag), host.guiEvents[1].type); // a button is held
            CHECK_EQUAL(int(InputEvent::kMouseUp), host.guiEvents[2].type);
        }
        CHECK_EQUAL(21.0f, host.motion);
        CHECK(std::count(host.calls.begin(), host.calls.end(), "reset unicode") == 2);

        // Keys: the key map always, the key state unless eaten, the view.
        ShellEvent key;
        key.type = kShellEventKeyDown;
        key.scanCode = 30; // KEY_A
        key.keyCode = 'a';
        CHECK(app.DidSendEvent(key));
        key.type = kShellEventKeyUp;
        CHECK(!app.DidSendEvent(key));
        const std::vector<int> systemKeys = {30, -30};
        CHECK(systemKeys == host.systemKeys);
        const std::vector<int> viewKeys = {'a', -'a'};
        CHECK(viewKeys == host.viewKeys);
        CHECK_EQUAL('a', host.newInputKeyCodes.back());

        // A command-key press is the desktop's, unless a text field takes
        // select all, copy or paste.
        platform.now += 1; // nothing else moves
        ShellEvent shortcut;
        shortcut.type = kShellEventKeyDown;
        shortcut.keyCode = 'q';
        FakeShellPlatform desktop;
        desktop.SetModifierState(kShellModifierCommand);
        PlayerAppDelegate commandApp(host, desktop);
        commandApp.ApplicationDidFinishLaunching();
        CHECK(!commandApp.DidSendEvent(shortcut));
        host.textFieldFocused = true;
        shortcut.keyCode = 'c';
        CHECK(commandApp.DidSendEvent(shortcut));
        const std::vector<int> withCopy = {'a', -'a', 'c'};
        CHECK(withCopy == host.viewKeys);

        ShellEvent typed;
        typed.type = kShellEventText;
        typed.text[0] = '\r';
        CHECK(app.DidSendEvent(typed));
        CHECK_EQUAL("\r", host.committed);
        ShellEvent composition;
        composition.type = kShellEventCompositionChanged;
        ShellEvent entered;
        entered.type = kShellEventMouseEntered;
        app.DidSendEvent(composition);
        app.DidSendEvent(entered);
        CHECK(std::count(host.calls.begin(), host.calls.end(), "composition") == 1);
        CHECK(std::count(host.calls.begin(), host.calls.end(), "inside") == 1);
        // Every routed event reaches the new input system's feed.
        CHECK_EQUAL(12u, host.newInputEvents.size());
    }

    TEST_FIXTURE(DriverFixture, UpdatePlayer_ReadsTheFramesInputBeforeTheLoop)
    {
        PlayerAppDelegate app(host, platform);
        app.ApplicationDidFinishLaunching();
        app.UpdatePlayer();
        app.ApplicationDidBecomeActive();
        app.UpdatePlayer();
        const std::vector<bool> expected = {false, true};
        CHECK(expected == host.frameInputReads);
    }

    TEST_FIXTURE(DriverFixture, DidSendEvent_KeyAndTextOfTheDesktop_BecomeTheGUIsKeyAndCharacterEvents)
    {
        // The host's own routing into the text view and the GUI queue.
        struct PassThroughHost : RecordingHost
        {
            using RecordingHost::RecordingHost;
            void QueueGUIEvent(const InputEvent& event) override { PlayerAppHost::QueueGUIEvent(event); }
            void TextInputKeyDown(const InputEvent& e) override { PlayerAppHost::TextInputKeyDown(e); }
            void TextInputKeyUp(const InputEvent& e) override { PlayerAppHost::TextInputKeyUp(e); }
            void TextInputCommit(const char* utf8, int modifiers) override
            {
                PlayerAppHost::TextInputCommit(utf8, modifiers);
            }
        } passThrough(platform);
        InitX11ScancodeToSDL(nullptr);
        GUIEventManager& queue = GetGUIEventManager();
        queue.ClearEvents();
        PlayerAppDelegate app(passThrough, platform);
        app.ApplicationDidFinishLaunching();

        ShellEvent key;
        key.type = kShellEventKeyDown;
        key.scanCode = 28; // KEY_ENTER: the back end leaves the key code to the table
        ShellEvent typed;
        typed.type = kShellEventText;
        typed.text[0] = '\r';
        ShellEvent release = key;
        release.type = kShellEventKeyUp;
        CHECK(app.DidSendEvent(key));
        CHECK(app.DidSendEvent(typed));
        CHECK(!app.DidSendEvent(release));

        const std::vector<int> keys = {13, -13};
        CHECK(keys == passThrough.keys);
        CHECK_EQUAL("\r", passThrough.text);
        CHECK_EQUAL(3u, queue.GetEventCount());
        if (queue.GetEventCount() == 3)
        {
            const InputEvent& keyEvent = queue.GetEventAtIndex(0);
            CHECK(keyEvent.type == InputEvent::kKeyDown && keyEvent.keyCode == 13 && keyEvent.character == 0);
            const InputEvent& character = queue.GetEventAtIndex(1);
            CHECK(character.type == InputEvent::kKeyDown && character.keyCode == 0 && character.character == 10);
            const InputEvent& up = queue.GetEventAtIndex(2);
            CHECK(up.type == InputEvent::kKeyUp && up.keyCode == 13 && up.character == 0);
        }
        queue.ClearEvents();
    }

    TEST_FIXTURE(DriverFixture, CursorLock_IsAllowedOnlyWhileActive)
    {
        PlayerAppDelegate app(host, platform);
        app.ApplicationDidFinishLaunching();
        app.ApplicationDidBecomeActive();
        app.ApplicationDidResignActive();
        const std::vector<bool> expected = {true, false};
        CHECK(expected == host.lockPermissions);
    }

    TEST_FIXTURE(DriverFixture, WhileConfiguring_OnlyMouseButtonsAreRouted_BeforeSetUpToo)
    {
        PlayerAppDelegate app(host, platform);
        gIsConfiguring = true;
        ShellEvent press;
        press.type = kShellEventMouseButtonDown;
        press.window = 42; // any window
        ShellEvent key;
        key.type = kShellEventKeyDown;
        key.keyCode = 'a';
        const bool pressHandled = app.DidSendEvent(press);
        const bool keyHandled = app.DidSendEvent(key);
        gIsConfiguring = false;
        CHECK(!pressHandled && !keyHandled);
        const std::vector<int> expected = {kPlayerAppMouseButtonKeyCodeBase};
        CHECK(expected == host.keys);
        CHECK(host.newInputEvents.empty());
    }
}

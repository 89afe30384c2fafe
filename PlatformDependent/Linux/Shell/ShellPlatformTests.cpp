#include <csignal>
#include <signal.h>
#include <thread>

#include "PlatformDependent/Linux/Shell/HeadlessShellPlatform.h"
#include "PlatformDependent/Linux/Shell/ShellFrameSchedule.h"
#include "PlatformDependent/Linux/Shell/ShellTimerSignalSource.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const uint64_t kShellTestSecond = 1000000000ull;

bool IsBlockedInThisThread(int signalNumber)
{
    sigset_t current;
    pthread_sigmask(SIG_SETMASK, nullptr, &current);
    return sigismember(&current, signalNumber) == 1;
}

// An initialised headless back end, shut down (and the signal mask given
// back) after the test.
struct HeadlessFixture
{
    HeadlessFixture() { initialized = platform.Initialize(); }
    ~HeadlessFixture() { platform.Shutdown(); }

    HeadlessShellPlatform platform;
    bool initialized;
};
} // namespace

UNIT_TEST_SUITE(ShellFrameTimer)
{
    TEST(TimerIntervals_FollowTheTargetFrameRate)
    {
        struct Case
        {
            float targetFrameRate;
            uint64_t windowedNanoseconds; // from the actual target frame rate, truncated
            uint64_t batchNanoseconds;    // from the script's target frame rate, 60 when none
        };
        const Case cases[] = {
            {-1.0f, kShellMinimumTimerIntervalNanoseconds, 16666667},
            {0.0f, kShellMinimumTimerIntervalNanoseconds, 16666667},
            {0.5f, kShellMinimumTimerIntervalNanoseconds, 2 * kShellTestSecond},
            {30.0f, 33333333, 33333333},
            {59.9f, 16949153, 16694490},
            {60.0f, 16666667, 16666667},
            {144.0f, 6944444, 6944444},
            {1e6f, kShellMinimumTimerIntervalNanoseconds, kShellMinimumTimerIntervalNanoseconds},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.windowedNanoseconds, WindowedTimerIntervalNanoseconds(c.targetFrameRate));
            CHECK_EQUAL(c.batchNanoseconds, BatchTimerIntervalNanoseconds(c.targetFrameRate));
        }
    }

    TEST(Advance_FramesShorterThanTheInterval_StayOnTheGridOverManyTicks)
    {
        const uint64_t start = 5 * kShellTestSecond;
        const uint64_t interval = 16666667;
        ShellFrameSchedule schedule;
        schedule.Start(start, interval);
        // Each tick is served a little late and the frame takes most of the
        // interval; neither may shift the grid.
        const int ticks = 100000;
        for (int tick = 1; tick <= ticks; ++tick)
        {
            const uint64_t deadline = schedule.GetNextDeadline();
            CHECK_EQUAL(start + static_cast<uint64_t>(tick) * interval, deadline);
            const uint64_t frameEnd = deadline + 50000 + static_cast<uint64_t>(tick % 7) * 2000000;
            CHECK_EQUAL(0u, schedule.Advance(frameEnd));
        }
        CHECK_EQUAL(start + static_cast<uint64_t>(ticks + 1) * interval, schedule.GetNextDeadline());
        CHECK_EQUAL(0u, schedule.GetSkippedCount());
    }

    TEST(Advance_SlowFrame_SkipsTheMissedDeadlinesInsteadOfBursting)
    {
        const uint64_t interval = 10000000;
        struct Case
        {
            uint64_t frameEndAfterDeadline; // nanoseconds after the deadline that fired
            uint64_t skipped;
            uint64_t nextInIntervalsFromStart;
        };
        const Case cases[] = {
            {0, 0, 2},
            {interval - 1, 0, 2},
            {interval, 1, 3}, // exactly on the next grid point: it has passed
            {interval * 5 / 2, 2, 4},
            {interval * 1000, 1000, 1002},
        };
        for (const Case& c : cases)
        {
            ShellFrameSchedule schedule;
            schedule.Start(0, interval);
            CHECK_EQUAL(c.skipped, schedule.Advance(interval + c.frameEndAfterDeadline));
            CHECK_EQUAL(c.nextInIntervalsFromStart * interval, schedule.GetNextDeadline());
            CHECK_EQUAL(c.skipped, schedule.GetSkippedCount());
        }
    }

    TEST(Advance_BeforeTheDeadline_LeavesItInPlace)
    {
        ShellFrameSchedule schedule;
        schedule.Start(1000, 500);
        CHECK_EQUAL(0u, schedule.Advance(1200));
        CHECK_EQUAL(1500u, schedule.GetNextDeadline());
        schedule.Stop();
        CHECK(!schedule.IsRunning());
    }
}

UNIT_TEST_SUITE(HeadlessShell)
{
    TEST_FIXTURE(HeadlessFixture, HasNoWindowsAndNoDisplays)
    {
        CHECK(initialized);
        ShellWindowDesc desc;
        desc.width = 640;
        desc.height = 480;
        CHECK_EQUAL(kInvalidShellWindow, platform.CreateShellWindow(desc));
        CHECK_EQUAL(0, platform.GetDisplayCount());
        ShellDisplayInfo info;
        CHECK(!platform.GetDisplayInfo(0, info));
        int width = 0, height = 0;
        CHECK(!platform.GetWindowSize(1, width, height));
    }

    TEST_FIXTURE(HeadlessFixture, FrameTimer_PastDeadline_FiresOnceUntilArmedAgain)
    {
        CHECK(initialized);
        ShellEvent event;
        CHECK(!platform.PollEvent(event));

        const uint64_t now = platform.GetMonotonicNanoseconds();
        platform.ArmFrameTimer(now - 1);
        CHECK(platform.WaitForEvent(event));
        CHECK_EQUAL(kShellEventFrameTimer, event.type);
        CHECK(event.timeNanoseconds >= now);
        // One-shot at an absolute deadline: nothing more until re-armed.
        CHECK(!platform.PollEvent(event));

        platform.ArmFrameTimer(1);
        CHECK(platform.WaitForEvent(event));
        CHECK_EQUAL(kShellEventFrameTimer, event.type);
    }

    TEST_FIXTURE(HeadlessFixture, FrameTimer_Disarmed_DropsAnExpiryNotYetRead)
    {
        CHECK(initialized);
        platform.ArmFrameTimer(platform.GetMonotonicNanoseconds() - 1);
        platform.DisarmFrameTimer();
        ShellEvent event;
        CHECK(!platform.PollEvent(event));
        // A deadline far ahead does not fire during the test.
        platform.ArmFrameTimer(platform.GetMonotonicNanoseconds() + 3600 * kShellTestSecond);
        CHECK(!platform.PollEvent(event));
    }

    TEST(TerminationSignals_ArriveAsEventsAndTheMaskIsGivenBack)
    {
        struct Case
        {
            int signalNumber;
            bool ignoredBefore; // as a background job of a script inherits SIGINT
            bool arrives;       // an ignored SIGHUP is nohup's and stays ignored
        };
        const Case cases[] = {{SIGTERM, false, true}, {SIGINT, false, true}, {SIGHUP, false, true},
                              {SIGINT, true, true},   {SIGTERM, true, true}, {SIGHUP, true, false}};
        for (const Case& c : cases)
        {
            const bool blockedBefore = IsBlockedInThisThread(c.signalNumber);
            struct sigaction original;
            sigaction(c.signalNumber, nullptr, &original);
            // Each case sets the disposition it describes: a runner started
            // from a background job inherits SIGINT ignored already.
            signal(c.signalNumber, c.ignoredBefore ? SIG_IGN : SIG_DFL);
            {
                HeadlessShellPlatform platform;
                CHECK(platform.Initialize());
                // Without the block the signal would end the test run; an
                // ignored SIGHUP is dropped unblocked.
                CHECK_EQUAL(c.arrives, IsBlockedInThisThread(c.signalNumber));
                if (c.arrives != IsBlockedInThisThread(c.signalNumber))
                    return;
                raise(c.signalNumber);
                ShellEvent event;
                if (c.arrives)
                {
                    CHECK(platform.PollEvent(event));
                    CHECK_EQUAL(kShellEventTerminationRequested, event.type);
                    CHECK_EQUAL(c.signalNumber, event.signalNumber);
                }
                CHECK(!platform.PollEvent(event));

                // One that arrives after the last pump is dropped on the way
                // out, not delivered once the mask is back.
                raise(c.signalNumber);
                platform.Shutdown();
            }
            CHECK_EQUAL(blockedBefore, IsBlockedInThisThread(c.signalNumber));
            struct sigaction after;
            sigaction(c.signalNumber, nullptr, &after);
            CHECK_EQUAL(c.ignoredBefore, after.sa_handler == SIG_IGN);
            sigaction(c.signalNumber, &original, nullptr);
        }
    }

    // The player blocks the signals for the process, but a thread may open
    // them for a moment (the script runtime's collector suspends threads in
    // sigsuspend with SIGTERM unblocked): the signal must still become a
    // request, not end the process, whichever thread it lands on.
    TEST(TerminationSignal_LandingWhereItIsOpen_BecomesARequestOfTheBlockingThread)
    {
        sigset_t savedMask;
        pthread_sigmask(SIG_SETMASK, nullptr, &savedMask);
        const int signalNumbers[kShellTerminationSignalCount] = {SIGTERM, SIGINT, SIGHUP};
        struct sigaction originals[kShellTerminationSignalCount];
        for (int i = 0; i < kShellTerminationSignalCount; ++i)
            sigaction(signalNumbers[i], nullptr, &originals[i]);
        sigset_t term;
        sigemptyset(&term);
        sigaddset(&term, SIGTERM);
        CHECK(ShellBlockTerminationSignals());
        {
            HeadlessShellPlatform platform;
            CHECK(platform.Initialize());
            // On another thread: sent to itself while open, it is
            // delivered there before pthread_kill returns.
            std::thread opening(
                [&term]
                {
                    pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
                    pthread_kill(pthread_self(), SIGTERM);
                    pthread_sigmask(SIG_BLOCK, &term, nullptr);
                });
            opening.join();
            ShellEvent event;
            CHECK(platform.PollEvent(event));
            CHECK_EQUAL(kShellEventTerminationRequested, event.type);
            CHECK_EQUAL(SIGTERM, event.signalNumber);
            CHECK(!platform.PollEvent(event));

            // On the blocking thread itself, while open: held back, and
            // queued again at the next look.
            pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
            raise(SIGTERM);
            pthread_sigmask(SIG_BLOCK, &term, nullptr);
            CHECK(platform.PollEvent(event));
            CHECK_EQUAL(kShellEventTerminationRequested, event.type);
            CHECK(!platform.PollEvent(event));
            platform.Shutdown();
        }
        for (int i = 0; i < kShellTerminationSignalCount; ++i)
            sigaction(signalNumbers[i], &originals[i], nullptr);
        pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
    }

    TEST_FIXTURE(HeadlessFixture, TerminationSignal_GoesBeforeADueFrame)
    {
        CHECK(initialized);
        if (!IsBlockedInThisThread(SIGTERM))
            return;
        platform.ArmFrameTimer(1);
        raise(SIGTERM);
        ShellEvent event;
        CHECK(platform.WaitForEvent(event));
        CHECK_EQUAL(kShellEventTerminationRequested, event.type);
        CHECK(platform.WaitForEvent(event));
        CHECK_EQUAL(kShellEventFrameTimer, event.type);
    }

    TEST(CreateShellPlatform_UnknownKind_GivesNull)
    {
        ShellPlatform* headless = CreateShellPlatform(kShellBackendHeadless);
        CHECK(headless != nullptr);
        CHECK_EQUAL("headless", headless->GetName());
        DestroyShellPlatform(headless);
        CHECK(CreateShellPlatform(static_cast<ShellBackendKind>(99)) == nullptr);
    }
}

#include "PlatformDependent/Linux/Shell/FakeShellPlatform.h"

UNIT_TEST_SUITE(FakeShellPlatform)
{
    // Other suites drive their code through this back end, so its pump must
    // keep the real ones' promises: events in order, before a due timer,
    // and a wait that never sleeps.
    TEST(WaitForEvent_QueuedEventsFirst_ThenTheClockJumpsToTheDeadline)
    {
        FakeShellPlatform platform;
        CHECK(platform.Initialize());
        platform.SetTime(100);
        platform.ArmFrameTimer(50);
        ShellEvent queued;
        queued.type = kShellEventKeyDown;
        queued.scanCode = 30;
        platform.QueueEvent(queued);

        ShellEvent event;
        CHECK(platform.WaitForEvent(event));
        CHECK_EQUAL(kShellEventKeyDown, event.type);
        CHECK_EQUAL(100u, event.timeNanoseconds);
        CHECK(platform.WaitForEvent(event));
        CHECK_EQUAL(kShellEventFrameTimer, event.type);
        CHECK(!platform.PollEvent(event));

        platform.ArmFrameTimer(5000);
        CHECK(!platform.PollEvent(event));
        CHECK(platform.WaitForEvent(event));
        CHECK_EQUAL(kShellEventFrameTimer, event.type);
        CHECK_EQUAL(5000u, platform.GetMonotonicNanoseconds());
        // Nothing armed, nothing queued: nothing can ever arrive.
        CHECK(!platform.WaitForEvent(event));
    }

    TEST(CursorsAndWindows_RefuseWhatADesktopWouldRefuse)
    {
        FakeShellPlatform platform;
        CHECK(platform.Initialize());
        ShellWindowDesc desc;
        desc.width = 0;
        desc.height = 10;
        CHECK_EQUAL(kInvalidShellWindow, platform.CreateShellWindow(desc));
        desc.width = 64;
        desc.title = "Title";
        const ShellWindowId window = platform.CreateShellWindow(desc);
        CHECK(window != kInvalidShellWindow);
        CHECK_EQUAL("Title", platform.FindWindow(window)->title);

        const uint32_t pixels[4] = {0xff000000u, 0, 0, 0xffffffffu};
        CHECK_EQUAL(kDefaultShellCursor, platform.CreateCursor(pixels, 2, 2, 2, 0)); // hot spot outside
        const ShellCursorId cursor = platform.CreateCursor(pixels, 2, 2, 1, 1);
        CHECK(cursor != kDefaultShellCursor);
        CHECK(platform.SetWindowCursor(window, cursor));
        platform.DestroyCursor(cursor);
        CHECK_EQUAL(kDefaultShellCursor, platform.FindWindow(window)->cursor);
        CHECK(!platform.SetWindowCursor(window, cursor));
    }
}

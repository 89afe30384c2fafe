#include "Runtime/Threads/ThreadTestUtility.h"

#include <chrono>

#include "Runtime/Testing/Testing.h"

namespace
{
// A clock that stands still until the test moves it: a wait on it takes as
// many tries as the test lets it, however the machine schedules the thread.
struct WaitUntilTestClock
{
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<WaitUntilTestClock>;
    static const bool is_steady = true;
    static time_point now() { return time_point(duration(nanoseconds)); }
    static inline rep nanoseconds = 0;
};
} // namespace

// Every threaded test trusts WaitUntil's result, so a wait that reported
// success on a timeout would hide the faults those tests are there to catch.
UNIT_TEST_SUITE(ThreadTestUtility)
{
    TEST(WaitUntil_ConditionThatComesTrue_ReturnsTrueAtTheFirstTryThatHolds)
    {
        int tries = 0;
        CHECK(WaitUntil([&tries] { return ++tries == 3; }));
        CHECK_EQUAL(3, tries);
    }

    TEST(WaitUntil_ConditionThatNeverHolds_ReturnsFalseOnlyAfterTheTimeout)
    {
        const double timeoutSeconds = 0.02;
        const auto start = std::chrono::steady_clock::now();
        CHECK(!WaitUntil([] { return false; }, timeoutSeconds));
        const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
        CHECK(waited.count() >= timeoutSeconds);
    }

    TEST(WaitUntil_PollsUntilTheDeadline_ThenTriesOnceMore)
    {
        // Each try moves the clock a millisecond on: a 20 ms wait tries at
        // 0 to 19 ms and once more at the deadline, rather than trying once
        // and sleeping out the timeout.
        WaitUntilTestClock::nanoseconds = 0;
        int tries = 0;
        CHECK(!WaitUntilOn<WaitUntilTestClock>(
            [&tries]
            {
                ++tries;
                WaitUntilTestClock::nanoseconds += 1000000;
                return false;
            },
            0.02));
        CHECK_EQUAL(21, tries);
    }

    TEST(WaitUntil_ConditionThatHoldsAtTheDeadline_ReturnsTrue)
    {
        // With no time to wait, the condition still gets its last try.
        int tries = 0;
        CHECK(WaitUntil([&tries] { return ++tries == 2; }, 0.0));
        CHECK_EQUAL(2, tries);
    }
}

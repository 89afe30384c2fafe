#include "Runtime/Threads/ThreadTestUtility.h"

#include <chrono>

#include "Runtime/Testing/Testing.h"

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
        int tries = 0;
        const auto start = std::chrono::steady_clock::now();
        CHECK(!WaitUntil([&tries] { ++tries; return false; }, timeoutSeconds));
        const std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
        CHECK(waited.count() >= timeoutSeconds);
        // It polled in between rather than trying once and sleeping out the timeout.
        CHECK(tries > 2);
    }

    TEST(WaitUntil_ConditionThatHoldsAtTheDeadline_ReturnsTrue)
    {
        // With no time to wait, the condition still gets its last try.
        int tries = 0;
        CHECK(WaitUntil([&tries] { return ++tries == 2; }, 0.0));
        CHECK_EQUAL(2, tries);
    }
}

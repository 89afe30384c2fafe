#pragma once

// For the tests of threaded code in any layer: runs a function on a number
// of threads at once, and waits a bounded time for another thread's work.

#include <chrono>
#include <functional>
#include <thread>

#include "Runtime/Testing/MultiThreadedTestFixture.h"

class FunctionOnThreads : public MultiThreadedTestFixture
{
public:
    FunctionOnThreads(unsigned threadCount, std::function<void(unsigned)> function)
        : MultiThreadedTestFixture(threadCount, -1), m_Function(std::move(function))
    {
    }
    void ThreadFunc(unsigned long threadIndex) override { m_Function(static_cast<unsigned>(threadIndex)); }

private:
    std::function<void(unsigned)> m_Function;
};

inline void RunOnThreads(unsigned threadCount, std::function<void(unsigned)> function)
{
    FunctionOnThreads threads(threadCount, std::move(function));
    threads.Run();
}

// The longest WaitUntil waits by default: far beyond any wait of a passing
// test, even under ThreadSanitizer on a loaded machine, and short enough that
// a few timed-out waits still fail the test inside its entry's timeout.
constexpr double kWaitUntilTimeoutSeconds = 30.0;

// WaitUntilOn reads the deadline from the given clock (a type with now()
// and time_point, as std::chrono's clocks are), which lets WaitUntil's own
// test count its tries against a clock that moves only when told to.
template<typename Clock, typename Condition>
[[nodiscard]] bool WaitUntilOn(Condition condition, double timeoutSeconds)
{
    const typename Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<typename Clock::duration>(
                                                                   std::chrono::duration<double>(timeoutSeconds));
    while (!condition())
    {
        if (Clock::now() >= deadline)
            return condition();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

// Tries condition, sleeping 100 microseconds between tries, until it holds
// or timeoutSeconds have passed; at the deadline it is tried once more.
// Returns true when the condition held, false on timeout. A timeout means the
// awaited event never happened, so every caller checks the result: CHECK it
// on the test's thread, or record it where the test checks it (a job on a
// worker cannot CHECK).
template<typename Condition>
[[nodiscard]] bool WaitUntil(Condition condition, double timeoutSeconds = kWaitUntilTimeoutSeconds)
{
    return WaitUntilOn<std::chrono::steady_clock>(condition, timeoutSeconds);
}

#include "Runtime/Testing/MultiThreadedTestFixture.h"

#include <cstdlib>

#include "Runtime/Testing/CallTracking.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

namespace
{
// Records what Run did, without checks on the worker threads.
class RecordingFixture : public MultiThreadedTestFixture
{
public:
    RecordingFixture(unsigned threads, int startProcessor) : MultiThreadedTestFixture(threads, startProcessor) {}

    void StressTestModeInit() override { stressInit = true; }
    void Before() override { before = true; }
    void ThreadFunc(unsigned long index) override
    {
        if (index < 8)
            atomic_fetch_add_explicit(&calls[index], 1, Kavex::memory_order_seq_cst);
        if (!before || after)
            atomic_fetch_add_explicit(&outOfOrder, 1, Kavex::memory_order_seq_cst);
    }
    void After() override { after = true; }

    bool stressInit = false;
    bool before = false;
    bool after = false;
    volatile Kavex::atomic_word calls[8] = {};
    volatile Kavex::atomic_word outOfOrder = 0;
};

// Sets or clears an environment variable for one scope.
struct ScopedEnvironment
{
    const char* name;
    ScopedEnvironment(const char* n, const char* value) : name(n)
    {
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment() { unsetenv(name); }
};
} // namespace

UNIT_TEST_SUITE(MultiThreadedTestFixture)
{
    TEST(Run_CallsBeforeEachThreadOnceAndAfter)
    {
        RecordingFixture fixture(2, MultiThreadedTestFixture::GetStartProcessor());
        CHECK_EQUAL(2u, fixture.GetThreadsCount());
        fixture.Run();
        CHECK(fixture.before);
        CHECK(fixture.after);
        CHECK_EQUAL(1, static_cast<int>(fixture.calls[0]));
        CHECK_EQUAL(1, static_cast<int>(fixture.calls[1]));
        CHECK_EQUAL(0, static_cast<int>(fixture.calls[2]));
        CHECK_EQUAL(0, static_cast<int>(fixture.outOfOrder));
    }

    TEST(StressMode_IsOnOnlyWhenTheVariableStartsWithOne)
    {
        struct Case
        {
            const char* value;
            bool stress;
        } cases[] = {{"1", true}, {"10", true}, {nullptr, false}, {"0", false}, {"", false}, {"yes", false}};
        for (const Case& c : cases)
        {
            ScopedEnvironment environment("KAVEX_NATIVE_TESTS_STRESS_MODE", c.value);
            RecordingFixture fixture(1, -1);
            fixture.Run();
            CHECK_EQUAL(c.stress, fixture.stressInit);
        }
    }

    TEST(Processors_CountUpFromTheStart_UnlessItIsNegative)
    {
        RecordingFixture counting(4, 0);
        RecordingFixture none(4, -1);
        for (unsigned i = 0; i < 4; ++i)
        {
            CHECK_EQUAL(static_cast<int>(i), counting.GetProcessorForThread(i));
            CHECK_EQUAL(-1, none.GetProcessorForThread(i));
        }
        CHECK(MultiThreadedTestFixture::GetSuggestedThreadsCount() >= 1u);
    }

    TEST(StartAndWaitForThreads_AreTheTwoHalvesOfRun)
    {
        RecordingFixture fixture(3, -1);
        fixture.before = true; // Run would set it; the halves do not
        fixture.StartWorkerThreads();
        fixture.WaitForThreads();
        for (int i = 0; i < 3; ++i)
            CHECK_EQUAL(1, static_cast<int>(fixture.calls[i]));
        CHECK(!fixture.after);
    }

    TEST(CallTracking_CountsCalls)
    {
        testing::internal::CallTrackingBase never;
        CHECK(!never.WasCalled());
        CHECK(never.WasNotCalled());
        CHECK_EQUAL(0, never.CallCount());

        testing::internal::CallTrackingBase once;
        once._IncreaseCallCount();
        CHECK(once.WasCalled());
        CHECK(once.WasCalled().Once());
        CHECK(!once.WasCalled().Twice());
        CHECK(!once.WasNotCalled());
        once._IncreaseCallCount();
        CHECK(once.WasCalled().Twice());
        CHECK_EQUAL(2, once.CallCount());
    }

    TEST(CallTracking_BlocksCallsUntilTheTestResumesThem)
    {
        Semaphore arrival;
        Semaphore resume;
        testing::internal::CallTrackingBase tracker;
        tracker._SetupSemaphores(&arrival, &resume);
        CHECK(&tracker.BlocksExecution() == &tracker);
        CHECK(tracker.IsBlockingExecution());

        // Waiting for and resuming nobody does nothing.
        tracker.WaitForThreads(0);
        tracker.ResumeThreads(0);
        tracker.WaitForThreads(-3);
        tracker.ResumeThreads(-3);

        struct Caller
        {
            static void* Entry(void* argument)
            {
                static_cast<testing::internal::CallTrackingBase*>(argument)->_TrackCall();
                return nullptr;
            }
        };
        Thread threads[3];
        for (Thread& thread : threads)
            thread.Run(Caller::Entry, &tracker);
        tracker.WaitForThreads(3);
        CHECK_EQUAL(3, tracker.CallCount());
        CHECK_EQUAL(3, tracker.CurrentBlockedThreadCount());
        tracker.ResumeSingleThread();
        tracker.ResumeThreads(2);
        for (Thread& thread : threads)
            thread.WaitForExit(false);
        CHECK_EQUAL(0, tracker.CurrentBlockedThreadCount());

        tracker.DoesNotBlockExecution();
        tracker._TrackCall(); // returns at once
        CHECK_EQUAL(4, tracker.CallCount());
    }
}

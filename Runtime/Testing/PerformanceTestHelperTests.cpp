#include "Runtime/Testing/PerformanceTestHelper.h"

#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"


namespace
{
struct AgreeingFixture : public MultiThreadedPerformanceTestFixture
{
    AgreeingFixture() : MultiThreadedPerformanceTestFixture(4, -1) {}
    const UnitTest::TestDetails* details = nullptr;
    volatile Kavex::atomic_word passes[4] = {};
    unsigned phase[4] = {};
    void ThreadFunc(unsigned long index) override
    {
        PerformanceTestHelper helper(*details, 2000, 0);
        int count = 0;
        while (helper.IsRunning())
            ++count;
        atomic_store_explicit(&passes[index], count, Kavex::memory_order_seq_cst);
        phase[index] = helper.GetPhaseIterations();
    }
};
} // namespace

UNIT_TEST_SUITE(PerformanceTestHelper)
{
    TEST(ProbeCount_IsOnePercent_AtLeastFive)
    {
        CHECK_EQUAL(10u, PerformanceTestHelper::GetProbeIterations(1000));
        CHECK_EQUAL(5u, PerformanceTestHelper::GetProbeIterations(300));
        CHECK_EQUAL(5u, PerformanceTestHelper::GetProbeIterations(0));
        CHECK_EQUAL(1000u, PerformanceTestHelper::GetProbeIterations(100000));
    }

    TEST(SingleThread_RunsProbeOneUntimedPassAndTheMeasuredRun)
    {
        int passes = 0;
        {
            PerformanceTestHelper helper(*UnitTest::CurrentTest::Details(), 1000, 0);
            CHECK_EQUAL(1u, helper.GetState());
            while (helper.IsRunning())
                ++passes;
            CHECK_EQUAL(3u, helper.GetState());
            CHECK_EQUAL(1000u, helper.GetPhaseIterations());
        }
        CHECK_EQUAL(10 + 1 + 1001, passes);
    }

    TEST(TimeLimit_NegativeMeans50ms_AndSizesTheMeasuredRun)
    {
        // Not run: a probe timed on the wall clock would hold this test to
        // the 50 ms however long a loaded machine keeps the thread waiting.
        PerformanceTestHelper unlimited(*UnitTest::CurrentTest::Details(), 1000, -1);
        CHECK_EQUAL(50000, unlimited.GetTimeLimit());

        PerformanceTestHelper limited(*UnitTest::CurrentTest::Details(), 1000000, 10000);
        // The limit is in microseconds: a probe of 10 passes that took 1 ms
        // allows 10 passes per millisecond of a 10 ms limit, 100 passes; a
        // probe that took the whole limit allows as many passes as it ran.
        CHECK_EQUAL(100u, limited.CalculateAdjustedIterationsCount(10, 1000000));
        CHECK_EQUAL(10u, limited.CalculateAdjustedIterationsCount(10, 10000000));
        // Never more than requested, never 0.
        CHECK_EQUAL(1000000u, limited.CalculateAdjustedIterationsCount(10, 1));
        CHECK_EQUAL(1u, limited.CalculateAdjustedIterationsCount(1, 1000000000000ull));
        CHECK_EQUAL(1000000u, limited.CalculateAdjustedIterationsCount(10, 0));
        // Destroyed while probing: there is no duration to report.
    }

    TEST(ProbeOverTheTimeLimit_FailsTheTest_AndSkipsTheMeasuredRun)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureCheck, "Probing took ");
        int passes = 0;
        PerformanceTestHelper helper(*UnitTest::CurrentTest::Details(), 500, 1);
        while (helper.IsRunning())
        {
            ++passes;
            Thread::Sleep(0.0005);
        }
        CHECK_EQUAL(5, passes);
        CHECK_EQUAL(1u, helper.GetState());
    }

    TEST(FillPerformanceTestData_TakesTheTableInItsFixedOrder)
    {
        float values[34];
        FillPerformanceTestData(values, 4, 0.0f, 128.0f);
        const float first[] = {0.0f, 3.0f, 7.0f, 11.0f};
        CHECK_ARRAY_EQUAL(first, values, 4);
        FillPerformanceTestData(values, 34, 0.0f, 128.0f);
        CHECK_EQUAL(127.0f, values[32]);
        CHECK_EQUAL(3.0f, values[33]);

        unsigned char bytes[4];
        FillPerformanceTestData<unsigned char>(bytes, 4, 0, 128);
        const unsigned char firstBytes[] = {0, 3, 7, 11};
        CHECK_ARRAY_EQUAL(firstBytes, bytes, 4);

        unsigned long long wide[2];
        FillPerformanceTestData<unsigned long long>(wide, 2, 1000, 1128);
        CHECK_EQUAL(1000ull, wide[0]);
        CHECK_EQUAL(1003ull, wide[1]);
    }

    TEST_FIXTURE(AgreeingFixture, MultiThreaded_AllThreadsRunTheAgreedCount_OneProbes)
    {
        details = UnitTest::CurrentTest::Details();
        Run();
        int probers = 0;
        for (int i = 0; i < 4; ++i)
        {
            CHECK_EQUAL(2000u, phase[i]);
            const int count = passes[i];
            if (count == 20 + 1 + 2001)
                ++probers;
            else
                CHECK_EQUAL(2001, count);
        }
        CHECK_EQUAL(1, probers);
        CHECK_EQUAL(0, static_cast<int>(s_MultiThreadedPerformanceTestDetails->activeCount));
    }
}

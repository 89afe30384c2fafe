#include "Runtime/Testing/PerformanceTestHelper.h"

#include <cstdio>
#include <type_traits>

#include <UnitTest++/CurrentTest.h>
#include <UnitTest++/TestResults.h>

#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Testing/Checks.h"
#include "Runtime/Testing/NativeTestReporter.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"

MultiThreadedPerformanceTestDetails* volatile MultiThreadedPerformanceTestFixture::s_MultiThreadedPerformanceTestDetails =
    nullptr;

MultiThreadedPerformanceTestFixture::MultiThreadedPerformanceTestFixture(unsigned threadCount, int startProcessor)
    : MultiThreadedTestFixture(threadCount, startProcessor)
{
    // Lives under kMemProfiler.
    s_MultiThreadedPerformanceTestDetails = new MultiThreadedPerformanceTestDetails(static_cast<int>(threadCount));
}

MultiThreadedPerformanceTestFixture::~MultiThreadedPerformanceTestFixture()
{
    delete s_MultiThreadedPerformanceTestDetails;
    s_MultiThreadedPerformanceTestDetails = nullptr;
}

unsigned PerformanceTestHelper::GetProbeIterations(unsigned requestedIterations)
{
    const unsigned probe = requestedIterations / 100;
    return probe > 5 ? probe : 5;
}

PerformanceTestHelper::PerformanceTestHelper(const UnitTest::TestDetails& details, unsigned requestedIterations,
                                             int timeLimitMicroseconds)
    : m_Remaining(0), m_PhaseIterations(0), m_RequestedIterations(requestedIterations), m_Timestamp(0),
      m_TimeLimit(timeLimitMicroseconds < 0 ? 50000 : timeLimitMicroseconds), m_State(0), m_Details(&details),
      m_TimestampIsDuration(false)
{
    UpdateState();
}

void PerformanceTestHelper::SetupProbing(MultiThreadedPerformanceTestDetails*)
{
    m_PhaseIterations = GetProbeIterations(m_RequestedIterations);
    m_Remaining = static_cast<int>(m_PhaseIterations);
    m_Timestamp = GetMonotonicTicks();
    m_State = 1;
}

unsigned PerformanceTestHelper::CalculateAdjustedIterationsCount(unsigned probeIterations, uint64_t probeTicks) const
{
    const uint64_t nanoseconds = MonotonicTicksToNanoseconds(probeTicks);
    uint64_t count = m_RequestedIterations;
    if (nanoseconds != 0)
        // The limit is in microseconds and the probe in nanoseconds: the
        // measured run is sized to take about the limit.
        count = static_cast<uint64_t>(static_cast<double>(probeIterations) * (static_cast<double>(m_TimeLimit) * 1000.0) /
                                      static_cast<double>(nanoseconds));
    if (count == 0)
        return 1;
    return count < m_RequestedIterations ? static_cast<unsigned>(count) : m_RequestedIterations;
}

bool PerformanceTestHelper::UpdateState()
{
    MultiThreadedPerformanceTestDetails* shared = MultiThreadedPerformanceTestFixture::s_MultiThreadedPerformanceTestDetails;
    switch (m_State)
    {
        case 0:
            if (shared == nullptr ||
                atomic_fetch_add_explicit(&shared->activeCount, 1, Kavex::memory_order_seq_cst) + 1 == 1)
                SetupProbing(shared);
            else
            {
                m_Remaining = 0;
                m_State = 2;
            }
            return true;

        case 1:
        {
            m_Timestamp = GetMonotonicTicks() - m_Timestamp;
            m_TimestampIsDuration = true;
            const uint64_t microseconds = MonotonicTicksToNanoseconds(m_Timestamp) / 1000;
            if (m_TimeLimit >= 1 && microseconds > static_cast<uint64_t>(m_TimeLimit) &&
                !HasARGV("dontReportPerformanceData"))
            {
                char text[256];
                snprintf(text, sizeof(text), "Probing took %fms when time limit is %fms",
                         static_cast<double>(static_cast<float>(microseconds) / 1000.0f),
                         static_cast<double>(static_cast<float>(m_TimeLimit) / 1000.0f));
                if (UnitTest::CurrentTest::Results() != nullptr)
                {
                    UnitTest::TestDetails details(m_Details->testName, m_Details->suiteName,
                                                  "Runtime/Testing/PerformanceTesting", 246);
                    UnitTest::CurrentTest::Results()->OnTestFailure(details, text);
                }
                Testing::BreakIfDebuggerPresent();
                if (shared != nullptr)
                {
                    atomic_store_explicit(&shared->iterationCount, 0u, Kavex::memory_order_seq_cst);
                    atomic_store_explicit(&shared->threadCount, 1, Kavex::memory_order_seq_cst);
                    Kavex::FullMemoryBarrier();
                }
                return false;
            }
            const unsigned count =
                m_TimeLimit <= 0 ? m_RequestedIterations : CalculateAdjustedIterationsCount(m_PhaseIterations, m_Timestamp);
            if (shared != nullptr)
            {
                atomic_store_explicit(&shared->iterationCount, count, Kavex::memory_order_seq_cst);
                // Nothing to agree on: release the others instead of leaving
                // them waiting for a count that stays 0.
                if (count == 0)
                    atomic_store_explicit(&shared->threadCount, 1, Kavex::memory_order_seq_cst);
                Kavex::FullMemoryBarrier();
            }
            else
                m_PhaseIterations = count;
            m_Remaining = 0;
            m_State = 2;
            return true;
        }

        case 2:
            if (shared != nullptr)
            {
                unsigned count = 0;
                while ((count = atomic_load_explicit(&shared->iterationCount, Kavex::memory_order_seq_cst)) == 0 &&
                       atomic_load_explicit(&shared->threadCount, Kavex::memory_order_seq_cst) >= 2)
                    Thread::Sleep(0);
                m_PhaseIterations = count;
                atomic_fetch_add_explicit(&shared->readyCount, 1, Kavex::memory_order_seq_cst);
                for (;;)
                {
                    const int threads = atomic_load_explicit(&shared->threadCount, Kavex::memory_order_seq_cst);
                    if (threads == 1 ||
                        atomic_load_explicit(&shared->readyCount, Kavex::memory_order_seq_cst) >= threads)
                        break;
                    Kavex::AtomicPause();
                }
            }
            m_Remaining = static_cast<int>(m_PhaseIterations);
            m_Timestamp = GetMonotonicTicks();
            m_TimestampIsDuration = false;
            m_State = 3;
            return true;

        case 3:
            m_Timestamp = GetMonotonicTicks() - m_Timestamp;
            m_TimestampIsDuration = true;
            if (shared != nullptr)
            {
                Mutex::AutoLock lock(shared->mutex);
                if (m_Timestamp > shared->longestDuration)
                    shared->longestDuration = m_Timestamp;
                shared->totalDuration += m_Timestamp;
            }
            return false;

        default:
            return false;
    }
}

PerformanceTestHelper::~PerformanceTestHelper()
{
    MultiThreadedPerformanceTestDetails* shared = MultiThreadedPerformanceTestFixture::s_MultiThreadedPerformanceTestDetails;
    // An object left inside a run holds the run's start, not a duration.
    uint64_t duration = m_TimestampIsDuration ? m_Timestamp : 0;
    if (shared != nullptr)
    {
        if (atomic_fetch_sub_explicit(&shared->activeCount, 1, Kavex::memory_order_seq_cst) - 1 != 0)
            return;
        Mutex::AutoLock lock(shared->mutex);
        duration = shared->longestDuration;
    }
    if (duration == 0 || m_PhaseIterations == 0)
        return;
    const uint64_t unscaled = MonotonicTicksToNanoseconds(duration);
    uint64_t nanoseconds = unscaled;
    if (m_PhaseIterations != m_RequestedIterations)
        nanoseconds = nanoseconds * m_RequestedIterations / m_PhaseIterations;
    Testing::ReportTestProperty("TimeMS", UnitTest::TestProperty::FromDouble(static_cast<double>(nanoseconds) * 1e-6));
    Testing::ReportTestProperty("TimeUS", UnitTest::TestProperty::FromDouble(static_cast<double>(nanoseconds) * 1e-3));
    if (unscaled != 0)
        Testing::ReportTestProperty("IterationsPerSecond",
                                    UnitTest::TestProperty::FromDouble(static_cast<double>(m_PhaseIterations) * 1e9 /
                                                                       static_cast<double>(unscaled)));
}

template<typename T>
void FillPerformanceTestData(T* data, unsigned count, T min, T max)
{
    T table[128];
    for (int k = 0; k < 128; ++k)
    {
        float difference;
        if (sizeof(T) <= 2)
            difference = static_cast<float>(static_cast<int>(max) - static_cast<int>(min));
        else
            difference = static_cast<float>(static_cast<T>(max - min));
        const float value = static_cast<float>(k) / 128.0f * difference + static_cast<float>(min);
        table[k] = static_cast<T>(value);
    }
    for (unsigned j = 0; j < count; ++j)
        data[j] = table[((static_cast<uint32_t>(j) * 32767u) >> 13) % 128];
}

template void FillPerformanceTestData<float>(float*, unsigned, float, float);
template void FillPerformanceTestData<unsigned long long>(unsigned long long*, unsigned, unsigned long long,
                                                          unsigned long long);
template void FillPerformanceTestData<unsigned int>(unsigned int*, unsigned, unsigned int, unsigned int);
template void FillPerformanceTestData<unsigned short>(unsigned short*, unsigned, unsigned short, unsigned short);
template void FillPerformanceTestData<unsigned char>(unsigned char*, unsigned, unsigned char, unsigned char);

__attribute__((noinline)) void ConsumeValueInternal(const volatile void*, unsigned long)
{
    __asm__ __volatile__("" ::: "memory");
}

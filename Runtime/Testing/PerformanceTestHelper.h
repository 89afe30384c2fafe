#pragma once

#include <cstdint>

#include <UnitTest++/TestDetails.h>

#include "Runtime/Testing/MultiThreadedTestFixture.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"

// What the measuring objects of one multi-threaded run share: they agree on
// one iteration count, start the measured run together, and the last one
// reports the slowest thread.
struct MultiThreadedPerformanceTestDetails
{
    explicit MultiThreadedPerformanceTestDetails(int threads)
        : readyCount(0), activeCount(0), threadCount(threads), iterationCount(0), longestDuration(0),
          totalDuration(0)
    {
    }

    volatile Kavex::atomic_word readyCount;
    volatile Kavex::atomic_word activeCount;
    volatile Kavex::atomic_word threadCount; // 1 releases the waiting objects when probing fails
    volatile uint32_t iterationCount; // 0 while not agreed yet
    uint64_t longestDuration; // ticks, under mutex
    uint64_t totalDuration; // ticks, under mutex
    Mutex mutex;
};

// While one exists, every PerformanceTestHelper constructed on any thread
// joins its shared record. One exists at a time.
class MultiThreadedPerformanceTestFixture : public MultiThreadedTestFixture
{
public:
    MultiThreadedPerformanceTestFixture(unsigned threadCount, int startProcessor);
    ~MultiThreadedPerformanceTestFixture() override;

    static MultiThreadedPerformanceTestDetails* volatile s_MultiThreadedPerformanceTestDetails;
};

// Measures a loop body: `PerformanceTestHelper helper(details, 1000, 0);
// while (helper.IsRunning()) { body }`. A probing run of about 1% of the
// requested passes (at least 5) sizes the measured run to the time limit
// (microseconds; 0 or less: no limit, negative in the constructor: 50000),
// then the measured run is timed and reported as "TimeMS", "TimeUS" and
// "IterationsPerSecond" when the object is destroyed.
class PerformanceTestHelper
{
public:
    PerformanceTestHelper(const UnitTest::TestDetails& details, unsigned requestedIterations, int timeLimitMicroseconds);
    ~PerformanceTestHelper();

    bool IsRunning()
    {
        const int taken = m_Remaining;
        m_Remaining = taken - 1;
        if (taken != 0)
            return true;
        return UpdateState();
    }

    bool UpdateState();
    void SetupProbing(MultiThreadedPerformanceTestDetails* details);
    unsigned CalculateAdjustedIterationsCount(unsigned probeIterations, uint64_t probeTicks) const;

    unsigned GetPhaseIterations() const { return m_PhaseIterations; }
    unsigned GetRequestedIterations() const { return m_RequestedIterations; }
    int GetTimeLimit() const { return m_TimeLimit; }
    unsigned GetState() const { return m_State; }
    static unsigned GetProbeIterations(unsigned requestedIterations);

    PerformanceTestHelper(const PerformanceTestHelper&) = delete;
    PerformanceTestHelper& operator=(const PerformanceTestHelper&) = delete;

private:
    int m_Remaining;
    unsigned m_PhaseIterations;
    unsigned m_RequestedIterations;
    uint64_t m_Timestamp;
    int m_TimeLimit;
    unsigned m_State;
    const UnitTest::TestDetails* m_Details;
    bool m_TimestampIsDuration; // a run has ended: the timestamp holds its length
};

// Deterministic input data: count elements taken from a table of 128 values
// spread from min towards max.
template<typename T>
void FillPerformanceTestData(T* data, unsigned count, T min, T max);

// Does nothing, out of line: handing it a result's address keeps the
// computation of that result in a measured loop.
void ConsumeValueInternal(const volatile void* value, unsigned long size);

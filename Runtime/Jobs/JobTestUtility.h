#pragma once

// For the job tests: the main queue with a chosen number of workers for the
// span of a test, short sleeps and the atomic reads and writes of the shared
// counters. Bounded waits for other threads are WaitUntil, of
// ThreadTestUtility.h.

#include <chrono>
#include <thread>

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/ThreadTestUtility.h"

// Replaces the job system by a main queue of workerCount workers; the job
// system comes back at the end of the scope.
class MainQueueWithWorkers
{
public:
    explicit MainQueueWithWorkers(int workerCount)
    {
        m_HadJobSystem = JobQueueCreated();
        if (m_HadJobSystem)
            JobSystem::DestroyJobSystem();
        CreateJobQueue("Kavex Job System", "Worker Thread", workerCount);
    }
    ~MainQueueWithWorkers()
    {
        DestroyJobQueue();
        if (m_HadJobSystem)
            JobSystem::CreateJobSystem();
    }

    MainQueueWithWorkers(const MainQueueWithWorkers&) = delete;
    MainQueueWithWorkers& operator=(const MainQueueWithWorkers&) = delete;

private:
    bool m_HadJobSystem;
};

inline void SleepMilliseconds(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

inline int LoadInt(const volatile int* p)
{
    return atomic_load_explicit(p, Kavex::memory_order_seq_cst);
}
inline void StoreInt(volatile int* p, int value)
{
    atomic_store_explicit(p, value, Kavex::memory_order_seq_cst);
}
inline int IncrementInt(volatile int* p)
{
    return Kavex::AtomicIncrement(p);
}

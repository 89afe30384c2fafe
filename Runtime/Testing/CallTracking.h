#pragma once

#include "Runtime/Threads/ExtendedAtomicOps.h"

class Semaphore;

namespace testing
{
namespace internal
{
// The call counter and thread-blocking gate that faked functions build on.
// A tracked call counts itself; when blocking is on, it signals the arrival
// semaphore and waits on the resume semaphore, while the test waits for
// blocked calls and releases them. The barriers make each side see what
// the other wrote before the hand-over.
class CallTrackingBase
{
public:
    class CallCountWrapper
    {
    public:
        explicit CallCountWrapper(int count) : m_Count(count) {}
        operator bool() const { return m_Count > 0; }
        bool Once() const { return m_Count == 1; }
        bool Twice() const { return m_Count == 2; }

    private:
        int m_Count;
    };

    CallTrackingBase();

    void _IncreaseCallCount() { atomic_fetch_add_explicit(&m_CallCount, 1, Kavex::memory_order_seq_cst); }
    CallTrackingBase& BlocksExecution()
    {
        m_BlocksExecution = true;
        return *this;
    }
    CallTrackingBase& DoesNotBlockExecution()
    {
        m_BlocksExecution = false;
        return *this;
    }
    bool IsBlockingExecution() const { return m_BlocksExecution; }

    CallCountWrapper WasCalled() const { return CallCountWrapper(CallCount()); }
    bool WasNotCalled() const { return CallCount() <= 0; }
    int CallCount() const { return atomic_load_explicit(&m_CallCount, Kavex::memory_order_seq_cst); }
    int CurrentBlockedThreadCount() const
    {
        return atomic_load_explicit(&m_BlockedThreadCount, Kavex::memory_order_seq_cst);
    }

    void WaitForSingleThread();
    void ResumeSingleThread();
    void WaitForThreads(int count);
    void ResumeThreads(int count);

    // The semaphores belong to the caller.
    void _SetupSemaphores(Semaphore* arrival, Semaphore* resume)
    {
        m_ArrivalSemaphore = arrival;
        m_ResumeSemaphore = resume;
    }

    // The tracked call's side of the gate: counts the call and, when
    // blocking is on, stops the calling thread until the test resumes it.
    void _TrackCall();

private:
    volatile Kavex::atomic_word m_CallCount;
    bool m_BlocksExecution;
    Semaphore* m_ArrivalSemaphore;
    Semaphore* m_ResumeSemaphore;
    volatile Kavex::atomic_word m_BlockedThreadCount;
};
} // namespace internal
} // namespace testing

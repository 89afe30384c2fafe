#pragma once

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Semaphore.h"

// A lock of an atomic counter and a semaphore: one atomic operation when
// nobody contends, the semaphore otherwise. Not recursive, does not spin.
class SimpleLock
{
public:
    SimpleLock() : m_Count(0) {}

    void Lock()
    {
        if (atomic_fetch_add_explicit(&m_Count, 1, Kavex::memory_order_seq_cst) > 0)
            m_Semaphore.WaitForSignal();
    }

    void Unlock()
    {
        const Kavex::atomic_word previous = atomic_fetch_sub_explicit(&m_Count, 1, Kavex::memory_order_seq_cst);
        AssertMsg(previous >= 1, "an unlock of a simple lock that nobody holds");
        if (previous > 1)
            m_Semaphore.Signal();
    }

    class AutoLock
    {
    public:
        explicit AutoLock(SimpleLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SimpleLock& m_Lock;
    };

    SimpleLock(const SimpleLock&) = delete;
    SimpleLock& operator=(const SimpleLock&) = delete;

private:
    volatile Kavex::atomic_word m_Count; // holders and waiters
    Semaphore m_Semaphore;
};

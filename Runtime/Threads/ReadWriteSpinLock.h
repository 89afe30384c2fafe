#pragma once

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// A spinning reader-writer lock for sections of a few instructions. The
// state is 0 when free, n > 0 with n readers, -15 with a writer. It never
// sleeps, is not recursive, not fair and cannot be upgraded.
class ReadWriteSpinLock
{
public:
    ReadWriteSpinLock() : m_State(0) {}

    void ReadLock()
    {
        Kavex::atomic_word expected = 0;
        for (;;)
        {
            if (atomic_compare_exchange_weak_explicit(&m_State, &expected, expected + 1, Kavex::memory_order_seq_cst,
                                                      Kavex::memory_order_seq_cst))
                return;
            if (expected == kWriterHolds)
            {
                Kavex::AtomicPause();
                expected = 0;
            }
        }
    }

    void ReadUnlock()
    {
        const Kavex::atomic_word previous = atomic_fetch_add_explicit(&m_State, -1, Kavex::memory_order_seq_cst);
        AssertMsg(previous > 0, "a read unlock of a spin lock that no reader holds");
        (void)previous;
    }

    void WriteLock()
    {
        for (;;)
        {
            Kavex::atomic_word expected = 0;
            if (atomic_compare_exchange_weak_explicit(&m_State, &expected, kWriterHolds, Kavex::memory_order_seq_cst,
                                                      Kavex::memory_order_seq_cst))
                return;
            Kavex::AtomicPause();
        }
    }

    void WriteUnlock()
    {
        AssertMsg(atomic_load_explicit(&m_State, Kavex::memory_order_relaxed) == kWriterHolds,
                  "a write unlock of a spin lock that no writer holds");
        atomic_store_explicit(&m_State, 0, Kavex::memory_order_release);
    }

    ReadWriteSpinLock(const ReadWriteSpinLock&) = delete;
    ReadWriteSpinLock& operator=(const ReadWriteSpinLock&) = delete;

private:
    static const Kavex::atomic_word kWriterHolds = -15;
    volatile Kavex::atomic_word m_State;
};

// Holds the write side of a reader-writer lock for its lifetime.
template<typename Lock>
class AutoWriteLockT
{
public:
    explicit AutoWriteLockT(Lock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
    ~AutoWriteLockT() { m_Lock.WriteUnlock(); }
    AutoWriteLockT(const AutoWriteLockT&) = delete;
    AutoWriteLockT& operator=(const AutoWriteLockT&) = delete;

private:
    Lock& m_Lock;
};

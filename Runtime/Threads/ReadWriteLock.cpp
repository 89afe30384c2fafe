#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

#include "Runtime/Threads/ReadWriteLock.h"

namespace
{
// Recomputes the new status from the one read until the swap succeeds, and
// returns the status the swap replaced.
template<typename Update>
uint32_t UpdateStatus(volatile Kavex::atomic_word* status, Update update)
{
    Kavex::atomic_word old = atomic_load_explicit(status, Kavex::memory_order_relaxed);
    for (;;)
    {
        const Kavex::atomic_word updated = static_cast<Kavex::atomic_word>(update(static_cast<uint32_t>(old)));
        if (atomic_compare_exchange_weak_explicit(status, &old, updated, Kavex::memory_order_seq_cst,
                                                  Kavex::memory_order_seq_cst))
            return static_cast<uint32_t>(old);
    }
}
} // namespace

void ReadWriteLock::ReadLock()
{
    const uint32_t old = UpdateStatus(&m_Status, [](uint32_t s) {
        return Writers(s) > 0 ? WithWaitingReaders(s, WaitingReaders(s) + 1) : WithReaders(s, Readers(s) + 1);
    });
    if (Writers(old) > 0)
        m_ReadSemaphore.WaitForSignal();
}

void ReadWriteLock::ReadUnlock()
{
    const uint32_t old = UpdateStatus(&m_Status, [](uint32_t s) { return WithReaders(s, Readers(s) - 1); });
    AssertMsg(Readers(old) > 0, "a read unlock of a lock that no reader holds");
    if (Readers(old) == 1 && Writers(old) > 0)
        m_WriteSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    const uint32_t old = UpdateStatus(&m_Status, [](uint32_t s) { return s + kOneWriter; });
    if (Readers(old) > 0 || Writers(old) > 0)
        m_WriteSemaphore.WaitForSignal();
}

void ReadWriteLock::WriteUnlock()
{
    uint32_t updated = 0;
    const uint32_t old = UpdateStatus(&m_Status,
                                      [&updated](uint32_t s)
                                      {
                                          s -= kOneWriter;
                                          const int waiting = WaitingReaders(s);
                                          if (waiting > 0)
                                              s = WithWaitingReaders(WithReaders(s, waiting), 0);
                                          updated = s;
                                          return s;
                                      });
    AssertMsg(Writers(old) > 0, "a write unlock of a lock that no writer holds");
    (void)old;
    const int readers = Readers(updated);
    if (readers > 0)
    {
        for (int i = 0; i < readers; ++i)
            m_ReadSemaphore.Signal();
    }
    else if (Writers(updated) > 0)
        m_WriteSemaphore.Signal();
}

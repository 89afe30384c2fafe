#pragma once

#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/Semaphore.h"

// A blocking reader-writer lock for read-mostly data whose holders may take
// a while. A waiting writer keeps new readers out: they queue until it
// leaves and then enter together, before the next writer. Not recursive:
// a thread never nests it.
//
// The status word packs three signed fields: readers in bits 0-10, waiting
// readers in bits 11-21, writers (holding or waiting) in bits 22-31.
class ReadWriteLock
{
public:
    ReadWriteLock() : m_Status(0) {}

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    // A snapshot of the status word.
    uint32_t GetStatus() const
    {
        return static_cast<uint32_t>(atomic_load_explicit(&m_Status, Kavex::memory_order_seq_cst));
    }

    // Field access, for the lock and its tests.
    static int Readers(uint32_t status) { return SignExtend(status & 0x7FF, 11); }
    static int WaitingReaders(uint32_t status) { return SignExtend((status >> 11) & 0x7FF, 11); }
    static int Writers(uint32_t status) { return SignExtend(status >> 22, 10); }
    static uint32_t WithReaders(uint32_t status, int readers)
    {
        return (status & ~0x7FFu) | (static_cast<uint32_t>(readers) & 0x7FF);
    }
    static uint32_t WithWaitingReaders(uint32_t status, int waiting)
    {
        return (status & ~(0x7FFu << 11)) | ((static_cast<uint32_t>(waiting) & 0x7FF) << 11);
    }
    static const uint32_t kOneWriter = 0x400000;

private:
    static int SignExtend(uint32_t value, int bits)
    {
        const uint32_t sign = 1u << (bits - 1);
        return static_cast<int>((value ^ sign) - sign);
    }

    volatile Kavex::atomic_word m_Status;
    Semaphore m_ReadSemaphore;
    Semaphore m_WriteSemaphore;
};

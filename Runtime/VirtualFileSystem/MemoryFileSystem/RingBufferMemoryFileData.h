#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

// Streams bytes from one writer thread to one reader thread through a pool
// of fixed-size blocks. The writer appends (Write ignores its offset); full
// blocks are published to the reader, which reads by absolute stream offset
// (counted from 0 at construction) and hands back, with ConsumeReadBytes,
// the blocks that end at or before an offset, for the writer to reuse.
//
// Blocks circulate writer -> published list -> free list -> writer. While
// growable, a writer without a free block allocates one; otherwise it
// allocates only up to the block limit and then waits for the reader to
// consume (blocking) or returns a short count (non-blocking). A blocking
// reader waits for more published bytes until the stream ends: once
// NotifyWriteDone has run it returns what was published, so a read past the
// end of a finished stream never hangs.
//
// Size() counts every published byte, including those given back; bytes in
// the block being filled count once that block is published (when full, or
// at NotifyWriteDone).
//
// Threads: Write, NotifyWriteDone on the writer; Read, ConsumeReadBytes on
// the reader; SetBlocking, Size and the configuration calls from any thread.
// The two mutexes are never held together, nor while copying or waiting.
// Before the last reference is released the owner switches to non-blocking
// and stops both threads.
class RingBufferMemoryFileData : public MemoryFileData
{
public:
    static const size_t kDefaultBlockSize = 32768;
    static const size_t kDefaultMaxAllocatedBlocks = 4;
    // Before a waiting side sleeps on its semaphore it checks for the other
    // side's progress kSpinRounds times kSpinChecksPerRound times, a pause
    // apart, giving its processor away between rounds: the other side
    // usually delivers within microseconds, far sooner than a sleeping
    // thread is woken again, and on a busy machine the yield lets it run.
    static const unsigned kSpinRounds = 16;
    static const unsigned kSpinChecksPerRound = 256;

    explicit RingBufferMemoryFileData(const MemLabelId& label);
    // Wakes any waiting side for good (a later SetBlocking(true) blocks
    // neither again) and frees every block.
    ~RingBufferMemoryFileData() override;

    // Takes effect only before the first block is allocated.
    void SetBlockSize(size_t size);
    // Only raises the limit.
    void SetMaxAllocatedBlocksCount(size_t count);
    void SetGrowable(bool growable);
    // false wakes both sides, which then return what they have; true makes
    // them wait again (unless destruction closed them), dropping the signals
    // given before.
    void SetBlocking(bool blocking);

    // Appends all of size unless no block can be had (non-blocking and no
    // free block, or woken by SetBlocking(false)); 0 after NotifyWriteDone.
    uint64_t Write(uint64_t offset, uint64_t size, const void* data) override;
    // 0 for an offset whose bytes were given back. A blocking read waits for
    // the bytes until they come, the stream ends or SetBlocking(false).
    uint64_t Read(uint64_t offset, uint64_t size, void* buffer) const override;
    // Gives back every block that ends at or before offset; offset beyond
    // Size() gives back only published blocks.
    void ConsumeReadBytes(uint64_t offset);
    // Publishes the partial block and refuses further writes.
    void NotifyWriteDone();

    uint64_t Size() const override;
    // No direct access: false, nothing stored.
    bool Lock(void** data) override;
    void Unlock(void* data) override;
    // The stream's length is what was written: no effect.
    void SetLength(uint64_t length) override;
    // A stream cannot be copied: null.
    MemoryFileData* Clone() const override;

    size_t GetAllocatedBlocksCount() const;
    size_t GetBlockSize() const;

private:
    uint8_t* GetNewWriteBlock();
    // Spins until the word differs from seen or a side was switched to
    // non-blocking; false when it never changed.
    bool SpinUntilChanged(const volatile uint64_t& word, uint64_t seen, const volatile Kavex::atomic_word& nonBlocking,
                          bool watchWriteDone) const;
    // Appends the block being filled to the published list; the writer's.
    void PublishWriteBlock();
    bool Flag(const volatile Kavex::atomic_word& flag) const
    {
        return atomic_load_explicit(&flag, Kavex::memory_order_acquire) != 0;
    }
    static void SetFlag(volatile Kavex::atomic_word& flag, bool value)
    {
        atomic_store_explicit(&flag, value ? 1 : 0, Kavex::memory_order_release);
    }

    MemLabelId m_BlockLabel;
    size_t m_AllocatedBlocks;    // never decreases; under m_FreeMutex
    volatile size_t m_BlockSize; // written under m_FreeMutex; fixed once a block exists
    size_t m_MaxAllocatedBlocks; // binding only while not growable
    size_t m_WriteBlockFill;     // the writer's
    uint8_t* m_WriteBlock;       // the writer's

    // Stream offset of the first byte still held; a multiple of the block
    // size. Written under m_PublishedMutex; the reader, its only writer,
    // reads it without.
    volatile uint64_t m_ReleasedBytes;
    // Bytes held in m_PublishedBlocks, counted from m_ReleasedBytes.
    uint64_t m_PublishedBytes;
    // m_ReleasedBytes + m_PublishedBytes as one word, so that Size reads a
    // consistent sum without the lock; only publishing changes it.
    volatile uint64_t m_TotalPublishedBytes;
    // Bumped whenever blocks go back to the free list; what a waiting
    // writer spins on.
    volatile uint64_t m_ConsumeCount;
    // The stream offset a sleeping reader waits to see published (the end of
    // its read), 0 while it does not sleep: the writer wakes it only once
    // that much is there, not for every block on the way. Stored before the
    // reader's last look at m_TotalPublishedBytes and read after the
    // writer's store to it, both sequentially consistent, so that one of the
    // two always sees the other.
    mutable volatile uint64_t m_ReaderWaitsFor;
    // Oldest first; block i holds the bytes from m_ReleasedBytes + i * size.
    dynamic_array<uint8_t*> m_PublishedBlocks;
    mutable Mutex m_PublishedMutex;

    dynamic_array<uint8_t*> m_FreeBlocks; // last in, first out
    mutable Mutex m_FreeMutex;

    volatile Kavex::atomic_word m_Growable;
    // Set under m_PublishedMutex, so that a reader that finds no bytes there
    // and sees it knows that none will come.
    volatile Kavex::atomic_word m_WriteDone;

    volatile Kavex::atomic_word m_WriterClosed;
    volatile Kavex::atomic_word m_WriterNonBlocking;
    Semaphore m_WriterSemaphore; // the writer waits here for a free block
    volatile Kavex::atomic_word m_ReaderClosed;
    volatile Kavex::atomic_word m_ReaderNonBlocking;
    mutable Semaphore m_ReaderSemaphore; // the reader waits here for published bytes
};

#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"

// The 12 bytes in front of every allocation of the thread-safe linear
// allocator, the last word ending at the address returned.
struct ThreadsafeLinearAllocatorHeader
{
    enum : uint32_t
    {
        kLiveTag = 0xD06F00D,
        kFreedTag = 0xDCDCDCD,
        kTagMask = 0x0FFFFFFF,
        kFrameShift = 28,
        kBlockIndexMask = 0xFF,
        kOverflowFlag = 0x100,
        kOffsetShift = 9
    };

    uint32_t requestedSize;
    // Bits 0..7: the block index; bit 8: overflow; bits 9..31: distance from
    // the raw memory of the allocation to the address returned.
    uint32_t placement;
    // Bits 0..27: the live or freed tag; bits 28..31: the frame slot.
    uint32_t tag;

    // The raw bytes a request takes: the header plus the worst alignment gap.
    static size_t CalculateNeededAllocationSize(size_t size, int align)
    {
        return size + static_cast<size_t>(align) + sizeof(ThreadsafeLinearAllocatorHeader) - 1;
    }

    static ThreadsafeLinearAllocatorHeader* Get(const void* p)
    {
        return reinterpret_cast<ThreadsafeLinearAllocatorHeader*>(const_cast<char*>(static_cast<const char*>(p)) -
                                                                  sizeof(ThreadsafeLinearAllocatorHeader));
    }
};

static_assert(sizeof(ThreadsafeLinearAllocatorHeader) == 12, "the linear allocator's header is 12 bytes");

// Temporary memory that one thread allocates and another frees within a
// few frames. Allocations bump into the current one of a fixed number of
// large blocks with atomic additions; each block counts its live
// allocations and is reused once the count is back to zero. Only switching
// blocks takes the lock. Requests that are too large, or that come while
// every block is busy, go to kMemTempOverflow. Each allocation is stamped
// with its frame so that frame maintenance can report the ones that live
// longer than four frames.
//
// Each thread bumps into a chunk of the current block of its own (a
// sixty-fourth of the block, or the request when that is larger), so that
// only taking a chunk touches the block's shared words; a thread that
// holds a chunk keeps the block from being reused, as a live allocation
// does. The live counts of each block and of each frame are kept per
// thread (an allocation counts on its thread, a free on the freeing one)
// and summed when read, so that no two threads write one counter.
class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    // The 8-bit block index of the header limits the number of blocks.
    enum
    {
        kMaxBlocks = 256,
        kFrameCount = 4
    };

    ThreadsafeLinearAllocator(int blockSize, int maxBlockCount, const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    void FrameMaintenance(bool cleanup) override;
    ProfilerAllocationHeader* GetProfilerHeader(const void*) const override { return nullptr; }
    size_t GetRequestedPtrSize(const void* p) const override { return GetPtrSize(p); }

    void PrintAllocations(int) {}

    int GetBlockSize() const { return m_BlockSize; }
    int GetBlockCount() const { return atomic_load_explicit(&m_NumBlocks, Kavex::memory_order_seq_cst); }
    int GetMaxBlockCount() const { return m_MaxBlockCount; }
    // -1 while every request overflows.
    int GetCurrentBlockIndex() const { return atomic_load_explicit(&m_CurrentBlockIndex, Kavex::memory_order_seq_cst); }
    int GetOverflowAllocationCount() const
    {
        return atomic_load_explicit(&m_OverflowAllocationCount, Kavex::memory_order_seq_cst);
    }

    // One thread's chunk and counts (ThreadsafeLinearAllocator.cpp).
    struct ThreadCounts;

private:
    struct Block
    {
        char* memory;
        int usedSize; // may pass the block size after a request that did not fit
        // What threads without counts of their own allocated minus what
        // they freed; the block's live count is this plus every thread's
        // count.
        int allocationCount;
        // Threads that hold a chunk of the block, or are taking one. A
        // block is reused only when this is 0 and then its live count is 0:
        // once the holders are seen 0, every allocation placed in it is
        // counted.
        int chunkRefs;
        // Bytes handed out of the block by threads without counts of their
        // own (atomic), and what every thread had handed out of it when it
        // was last made current (atomic; written under the lock): the
        // block's bytes in use are the threads' bytes since then.
        intptr_t handedBytes;
        intptr_t handedBase;
    };

    // Makes the lowest-indexed idle block current, or a new one; called with
    // the lock held. False when every block is busy and no block can be
    // added.
    bool SelectFreeBlock();
    // Resets an idle block and makes it current; called with the lock held.
    // False when an allocation raced into the block after all.
    bool TryActivateBlock(int index);
    void* OverflowAllocate(size_t size, int align);
    void* PlaceAllocation(char* raw, size_t size, int align, uint32_t placement, ThreadCounts* counts);

    Block* m_Blocks;
    int m_CurrentBlockIndex;
    int m_NumBlocks;
    int m_OverflowAllocationCount;
    // Overflow allocations live inside blocks of the overflow heap, so that
    // heap cannot tell them from its own: they are kept in a list of their
    // own, each behind a link record at the start of its raw memory.
    struct OverflowLink
    {
        OverflowLink* previous;
        OverflowLink* next;
        const void* address; // what the caller received
    };
    OverflowLink* m_OverflowList;
    mutable Mutex m_OverflowMutex;
    int m_BlockSize;
    int m_MaxBlockCount;
    Mutex m_Mutex;
    int m_FrameIndex;
    // What threads without counts of their own did, and what frame
    // maintenance cleared: the live count of a frame is this plus every
    // thread's count.
    int m_FrameAllocationCount[kFrameCount];
    // Every thread's counts ever made, newest first; published once and
    // kept until the destructor, so sums walk the chain without a lock. A
    // thread that ends gives its chunk back and leaves its counts for the
    // next thread.
    ThreadCounts* m_ThreadCounts;                   // atomic
    ThreadsafeLinearAllocator* m_NextLiveAllocator; // under the cache registry's lock

    inline ThreadCounts* FindThreadCounts();
    ThreadCounts* AcquireThreadCounts();
    static void ReleaseThreadCountsAtThreadExit();
    void CountFrame(ThreadCounts* counts, uint32_t frame, int delta);
    void CountBlock(ThreadCounts* counts, int index, int delta);
    void ReleaseChunk(ThreadCounts* counts);
    void ReleaseChunkRef(int index);
    int SumFrameCount(int frame) const;
    intptr_t LiveCount(int index) const;
    intptr_t HandedBytes(int index) const;
    void CountHanded(ThreadCounts* counts, int index, size_t bytes);
};

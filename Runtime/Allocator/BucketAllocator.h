#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"

// Serves small blocks without a lock on the fast path. Requests are sorted by
// size into buckets that step by a fixed granularity; each bucket keeps a
// lock-free free list of equal blocks carved from 16 KB pages, and the pages
// are cut from a few large blocks of system memory that go back to the
// system only when the allocator is destroyed. A block's owner follows from
// its address alone: it belongs here when it lies inside a large block, and
// the first word of its 16 KB page names its bucket.
//
// Every block carries the allocation header; blocks are 16-byte aligned, so
// the caller's pointer is 12 bytes (alignment 4 or less) or 16 bytes
// (alignment 8 or 16) into the block.
class BucketAllocator : public BaseAllocator
{
public:
    enum
    {
        kPageSize = 16384,
        kPageMask = kPageSize - 1,
        // Blocks start this far into a page; the page's first word holds the
        // bucket size.
        kPageHeaderSize = 16,
        kMaxAlignment = 16,
        // The page cursor keeps the index of the current large block in its
        // low 8 bits.
        kMaxLargeBlocksLimit = 256
    };

    struct LargeBlock
    {
        char* start;
        char* end;
        char* firstPage;
    };

    struct Buckets
    {
        Buckets(uint32_t bucketSize, uint32_t realBlockSize);

        AtomicStack freeList;
        // The counters below change without a lock and are reached only
        // atomically.
        Kavex::atomic_word usedBlockCount;
        // Pages added so far: a thread that waited for the growth mutex sees
        // from it that another thread grew the bucket meanwhile.
        Kavex::atomic_word pageCount;
        Kavex::atomic_word peakUsedBlockCount;
        Kavex::atomic_word canGrow;
        uint32_t bucketSize;
        uint32_t realBlockSize;
        Mutex growMutex;
    };

    BucketAllocator(const char* name, size_t blockSize, size_t bucketsCount, size_t largeBlockSize,
                    size_t maxLargeBlocks);
    ~BucketAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override { return 0; }
    ProfilerAllocationHeader* GetProfilerHeader(const void* p) const override;
    size_t GetRequestedPtrSize(const void* p) const override;

    // The largest request a bucket serves; callers that route requests here
    // test the size against it (and the alignment against 16) first.
    size_t GetMaxBucketSize() const { return m_MaxBucketSize; }
    size_t GetBucketGranularity() const { return m_BucketGranularity; }

    // The stride of the blocks of a bucket: the bucket size plus the header
    // and the largest padding for alignment 16, rounded up to 16.
    static int GetRealBucketSize(int size) { return (size + 42) & ~15; }

    // The first word of the page that holds a block: the bucket size, or 0
    // for memory of a large block that no bucket was given.
    static uint32_t GetPageBucketSize(const void* p);

private:
    int GetBucketIndexForSize(size_t size) const;
    Buckets* GetBucketForPtr(const void* p) const;
    bool AddLargeBlock();
    bool AddMoreBuckets(Buckets* bucket);
    void AddBlockToBuckets(Buckets* bucket, void* page, int pageSize);
    void DeallocateToBucket(void* p);

    uint32_t m_BucketGranularity;
    int m_BucketGranularityBitShift;
    uint32_t m_MaxBucketSize;
    size_t m_LargeBlockSize;
    LargeBlock* m_LargeBlocks;
    Kavex::atomic_word m_LargeBlockCount; // atomic: lock-free readers scan the table up to it
    // Offset of the next page in the current large block (a multiple of
    // kPageSize) in the upper bits, index of that block in the low 8 bits.
    Kavex::atomic_word m_PageCursor; // atomic
    int m_MaxLargeBlocks;
    Buckets** m_Buckets;
    int m_BucketsCount;
    Mutex m_LargeBlockMutex;
};

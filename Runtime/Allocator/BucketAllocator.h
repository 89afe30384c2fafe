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
//
// Each thread keeps a cache of free blocks per bucket in front of the
// shared free lists, so that the usual allocation and free touch only
// memory of the calling thread and take no locked instruction. The shared
// list of a bucket holds chains of blocks, so that a cache refills or hands
// back kCacheBatch blocks with one swap. A block freed on another thread
// than the one that allocated it simply joins the freeing thread's cache.
// The used block counts are kept per thread and summed when read; a
// thread's cache, with its blocks and counts, goes back to the shared state
// when the thread ends (its ThreadCleanup, or the thread-exit hook for
// threads that never call it). A bucket that cannot grow any more takes the
// blocks parked in the other threads' caches before it answers null, so the
// caches never make an allocation fail that the shared lists alone would
// have served.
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
        // Where the page index table starts in a large block's unused page
        // (its first word stays 0, as in a page no bucket was given).
        kPageIndexTableOffset = 16,
        kMaxAlignment = 16,
        // The page cursor keeps the index of the current large block in its
        // low 8 bits.
        kMaxLargeBlocksLimit = 256,
        // Blocks a thread cache takes from or gives back to a shared free
        // list at once, and the most it keeps per bucket.
        kCacheBatch = 32,
        kCacheLimit = 2 * kCacheBatch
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

        // Chains of free blocks (see the chain words in BucketAllocator.cpp).
        AtomicStack freeList;
        // The counters below change without a lock and are reached only
        // atomically. The used count of the bucket is this shared part,
        // which takes what threads without a cache did and what ended
        // thread caches held, plus the count of every live thread cache.
        Kavex::atomic_pointer_word sharedUsedBlockCount;
        // Pages added so far: a thread that waited for the growth mutex sees
        // from it that another thread grew the bucket meanwhile.
        Kavex::atomic_word pageCount;
        // Raised when a thread passes its mark (see ThreadCache); exact for
        // what one thread does while the others stand still.
        Kavex::atomic_pointer_word peakUsedBlockCount;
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
    // Gives the calling thread's cache of this allocator back: its blocks to
    // the shared lists, its counts to the shared counts.
    void ThreadCleanup() override;

    // Allocate and Deallocate without the virtual call, for the callers that
    // route small requests here; AllocateSmall expects what Allocate tests
    // (size at most GetMaxBucketSize(), alignment at most 16) to hold.
    void* AllocateSmall(size_t size, int align);
    void DeallocateSmall(void* p);
    // The fast paths alone, inline in BucketAllocatorThreadCache.h: null or
    // false when the call needs more than the calling thread's cache (then
    // AllocateSmall or DeallocateSmall does it).
    inline void* TryAllocateFromThreadCache(size_t size, int align);
    inline bool TryDeallocateToThreadCache(void* p, int bucketIndex); // bucketIndex from FindBucketOfBlock
    // The bucket of a block of this allocator, or -1 for any other address:
    // ContainsBlock and the bucket lookup with one pass over the large
    // blocks.
    inline int FindBucketOfBlock(const void* p) const;
    // Contains without the virtual call.
    bool ContainsBlock(const void* p) const
    {
        const char* address = static_cast<const char*>(p);
        const int count = atomic_load_explicit(&m_LargeBlockCount, Kavex::memory_order_acquire);
        for (int i = 0; i < count; ++i)
        {
            if (m_LargeBlocks[i].start <= address && address < m_LargeBlocks[i].end)
                return true;
        }
        return false;
    }

    // The blocks a bucket has handed out and not got back, summed over the
    // threads; never negative, exact while no other thread allocates.
    size_t GetUsedBlockCountOfBucket(int bucketIndex) const;
    size_t GetPeakUsedBlockCountOfBucket(int bucketIndex) const;
    int GetBucketsCount() const { return m_BucketsCount; }

    // The thread-exit hook of every thread cache (ThreadCacheRegistry.h):
    // the bucket caches of the ending thread go back first, then the other
    // kinds of caches.
    static void ReturnThreadCachesAtThreadExit(void*);

    // One thread's free blocks and counts for one allocator (BucketAllocator.cpp).
    struct ThreadCache;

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
    inline int GetBucketIndexForSize(size_t size) const;
    // The bucket of a block from the page index table, which threads only
    // read once a page is carved; the page's own first word shares its
    // cache line with the page's first block, which some thread writes.
    inline int GetBucketIndexForBlock(const void* p) const;
    static inline uint8_t* PageIndexTable(const LargeBlock& block);
    ThreadCache* FindThreadCache();
    ThreadCache* FindThreadCacheSlow();
    ThreadCache* AcquireThreadCache();
    void ReturnThreadCache(ThreadCache* cache);
    static void ReturnBucketCachesAtThreadExit();
    char* RefillCache(ThreadCache* cache, int bucketIndex);
    char* PopSharedChain(Buckets* bucket);
    bool GrowBucket(Buckets* bucket);
    bool StealFromOtherCaches(ThreadCache* self, int bucketIndex);
    void RaisePeak(int bucketIndex, intptr_t* mark, intptr_t net);
    intptr_t SumUsedBlocks(int bucketIndex) const;
    void* AllocateShared(int bucketIndex, size_t size, int align);
    void DeallocateShared(int bucketIndex, void* blockStart);
    Buckets* GetBucketForPtr(const void* p) const;
    bool AddLargeBlock();
    bool AddMoreBuckets(Buckets* bucket);
    void AddBlockToBuckets(Buckets* bucket, void* page, int pageSize);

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
    // Every thread cache ever made for this allocator, newest first; an
    // entry is published once and stays until the destructor, so sums walk
    // the chain without a lock. A cache whose thread ended waits here for
    // the next thread.
    ThreadCache* m_ThreadCaches; // atomic
    // The next live allocator, in the chain the cache registry keeps.
    BucketAllocator* m_NextLiveAllocator;
    // Each large block's page at the first boundary, which no bucket gets,
    // holds from kPageIndexTableOffset on one byte per page: the index of
    // the bucket the page was given to.
    bool m_HasPageIndexTable;
    // A thread entering its cache fences for real (no process-wide barrier).
    bool m_OwnersFence;
};

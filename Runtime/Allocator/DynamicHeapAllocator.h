#pragma once

#include <cstddef>
#include <cstdint>

#include "External/TLSF/TLSF.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"

class BucketAllocator;
namespace heap_cache
{
struct Cache;
struct Depot;
} // namespace heap_cache

// The general-purpose heap: fixed-size pools, each one TLSF heap, for requests
// below a quarter of the pool size, and plain system blocks ("large
// allocations") for the rest. A pool is made when no pool has room and goes
// back to the system with its last block. Two pool lists keep small requests
// (rounded size below the split limit) apart from the others. An optional
// bucket allocator in front serves tiny blocks.
//
// With locking every operation holds the heap mutex. Without it one thread
// allocates and frees, but the pool and large-allocation lists still change
// under the mutex so that other threads may ask Contains and GetPtrSize.
//
// Every block carries the allocation header; pool blocks count their usable
// size (TLSF block - header - padding), large allocations their requested
// size.
//
// Spare blocks: the system memory of a dead pool or a freed large
// allocation is kept back, up to kMaxSpareBlocks blocks and kMaxSpareBytes
// bytes (the oldest go first), and serves the next pool or large allocation
// that fits it. Memory the system has just faulted in is then used again
// instead of being unmapped and faulted in afresh, which is what a table
// that doubles (a hash map's growth) does on every cycle. Spare memory is
// counted nowhere: the reserved size follows the live pools and large
// allocations as before. A refusal of system memory first gives every spare
// block back and asks again; so does the destructor. Fresh memory of a
// large allocation of 4 MB or more asks for large pages, so that faulting
// it in takes a fault per 2 MB instead of per 4 KB.
//
// Pool ranges: every pool's memory is also entered in a table that any
// thread reads without the mutex, so that Contains answers for pool blocks
// without locking, and the thread caches find their blocks' pools.
//
// Thread caches (EnableThreadCaches, for locking heaps that many threads
// share): each thread keeps the medium blocks (129 bytes to 32 KB, see
// HeapThreadCache.h) that it frees, and serves its next requests of their
// class from them without the mutex. A full class hands its older half to
// the class's depot, which an empty class takes a batch from, neither
// under the mutex; only when the depot is empty or full does a class
// refill from or hand back to the pools, a batch under one lock. A block
// freed on another thread than the one that allocated it joins the freeing
// thread's cache. A cached block stays allocated in its pool (which thus
// stays reserved) but is counted nowhere: the figures read are the heap's
// counters plus the caches' net counts, exact while no other thread
// allocates. A thread's cache goes back to the depot and the pools when
// the thread ends (ThreadCleanup, or the thread-exit hook of the cache
// registry), with its counts, and a request that finds no pool room takes
// the blocks of every cache and depot before it becomes a large allocation
// or fails. What is kept is bounded: a class of a cache holds 16 KB or two
// blocks, a cache 512 KB, a depot eight batches a class.
template<class LLAllocator>
class DynamicHeapAllocator : public BaseAllocator
{
public:
    // bucketAllocator may be null; it is not owned.
    DynamicHeapAllocator(unsigned int poolIncrementSize, size_t splitLimit, bool useLocking,
                         BucketAllocator* bucketAllocator, const char* name);
    ~DynamicHeapAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override;
    // False when any pool's TLSF structure is damaged.
    bool CheckIntegrity() override;
    ProfilerAllocationHeader* GetProfilerHeader(const void* p) const override;
    size_t GetRequestedPtrSize(const void* p) const override;
    bool ValidateIntegrity(const void*) const override { return true; }
    // With thread caches these take the heap mutex; a read also raises the
    // peak to what it saw, so that the peak never reads below a figure
    // read before.
    size_t GetAllocatedMemorySize() const override;
    size_t GetPeakAllocatedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    int GetNumberOfAllocations() const override;
    // Gives the calling thread's cache back to the heap.
    void ThreadCleanup() override;

    // Makes every thread keep a cache of freed medium blocks in front of the
    // mutex. Call once, on a locking heap, before any block is allocated.
    void EnableThreadCaches();
    bool HasThreadCaches() const { return m_HasThreadCaches; }
    // Usable bytes parked in the thread caches now; for tests.
    size_t GetCachedMemorySize() const;
    // A budget of system memory for pools and large allocations together
    // (spare blocks included); requests beyond it are refused as if the
    // system had refused them. For tests and fixed-budget platforms.
    void SetSystemMemoryBudget(size_t bytes);

    // Bookkeeping counted per pool block: the header plus the largest padding
    // at the default alignment of 16, the overhead a large allocation at that
    // alignment reports. It does not depend on the pointer width.
    static constexpr size_t kPoolBlockBookKeeping = 12 + 16 - 1;

    struct PoolElement
    {
        PoolElement* m_Prev;
        PoolElement* m_Next;
        tlsf_t m_TlsfPool;
        void* m_Memory;
        size_t m_Size;
        int m_AllocationCount;
        // The pages below this are backed (asked for in one go as the pool's
        // blocks reach them), or were passed over.
        char* m_PopulatedEnd;

        bool Contains(const void* p) const
        {
            const char* c = static_cast<const char*>(p);
            const char* memory = static_cast<const char*>(m_Memory);
            return memory <= c && c < memory + m_Size;
        }
    };

    // The head of a pool list: a sentinel whose next is the front pool and
    // whose previous is the back.
    typedef PoolElement PoolList;

    PoolList& GetPoolList(size_t size) { return size < m_SplitLimit ? m_SmallTLSFPools : m_LargeTLSFPools; }
    // The front pool of the list for size; null when the list is empty.
    PoolElement* GetActivePool(size_t size);
    // The pool whose memory holds p, small list first; null if none.
    PoolElement* FindPoolFromPtr(const void* p) const;

    // Counts of TLSF blocks by the highest set bit of their size, clamped to
    // the last slot; user points to a BlockCounts.
    struct BlockCounts
    {
        int* counts;
        int size;
    };
    static void ValidateTlsfAllocation(void* ptr, size_t size, int used, void* user);

    // How much spare memory the heap may keep back.
    static const int kMaxSpareBlocks = 8;
    static const size_t kMaxSpareBytes = 64u * 1024u * 1024u;
    // Spare memory kept back now; for tests and the memory overview.
    size_t GetSpareMemorySize() const;
    int GetSpareBlockCount() const;
    // Gives every spare block back to the system.
    void ReleaseSpareBlocks();
    static void FreeBlockCount(void* ptr, size_t size, int used, void* user);
    static void UsedBlockCount(void* ptr, size_t size, int used, void* user);

private:
    struct LargeAllocations
    {
        LargeAllocations* m_Next;
        void* m_Memory;
        void* m_ReturnedPtr;
        size_t m_AllocatedBytes;
        size_t m_RequestedSize;
        size_t m_SystemBytes; // the memory's real size: a spare block may be larger than needed
    };

    struct SpareBlock
    {
        void* m_Memory;
        size_t m_Bytes;
    };

    static void InitList(PoolList& list);
    static bool IsEmpty(const PoolList& list) { return list.m_Next == &list; }
    void Unlink(PoolElement* pool);
    void PushFront(PoolList& list, PoolElement* pool);

    void* CreatePoolAndAllocate(PoolList& list, size_t size, int align, size_t rounded, PoolElement*& pool);
    void DestroyPool(PoolElement* pool);
    void* AllocateLarge(size_t size, int align);
    void ReleaseLarge(LargeAllocations* allocation, LargeAllocations* previous);
    LargeAllocations* FindLarge(const void* p, LargeAllocations** previous) const;
    // Raises the peak to the figure read now and returns that figure.
    size_t RaisePeak();

    // System memory of at least minBytes and at most maxBytes, a spare block
    // (the best fit) when one fits, else fresh; bytes receives its size.
    // Null when the system refuses even with every spare block given back.
    // Fresh memory for a large allocation is advised into large pages.
    void* ObtainSystemMemory(size_t minBytes, size_t maxBytes, bool forLargeAllocation, size_t& bytes);
    // Keeps the memory as a spare block, or gives it back when it is too
    // large to keep.
    void RetireSystemMemory(void* memory, size_t bytes);

    // Steps 4 to 8 of an allocation from the pools (the lock held when
    // locking): null when no pool serves and none can be made. Raises no
    // peak.
    void* AllocateFromPools(size_t size, int align, size_t rounded);
    static void PopulateAhead(PoolElement& pool, void* block, size_t bytes);
    // Frees a pool block with the lock held; false when p is in no pool.
    bool FreePoolBlock(void* p);
    // The same without the counters: for blocks that the caches' nets
    // already took out of the figures.
    bool ReleasePoolBlock(void* p);
    // The heap's figure plus the caches' net counts.
    intptr_t SumCacheNetBytes() const;
    intptr_t SumCacheNetBlocks() const;
    static size_t CachedFigure(const size_t& counter, intptr_t net);

    // Pool ranges (see the class comment): a word per pool, start / 16 in
    // the low kRangeAddressBits bits and size / 16 above them; 0 when free.
    enum
    {
        kPoolRangeSlots = 64,
        kRangeAddressBits = 43
    };
    static uint64_t PackRange(const void* memory, size_t size);
    bool PoolRangesHold(const void* p) const;
    void AddPoolRange(PoolElement* pool);
    void RemovePoolRange(PoolElement* pool);

    // Thread caches (see the class comment and DynamicHeapAllocatorThreadCache.cpp).
    void* AllocateFromThreadCache(size_t size, int align, int cls, size_t rounded);
    void* RefillAndAllocate(heap_cache::Cache* cache, size_t size, int align, int cls, size_t rounded);
    bool DeallocateToThreadCache(void* p);
    size_t LiveBlockUsableSize(const void* p) const;
    heap_cache::Cache* AcquireThreadCache();
    void ReturnThreadCache(heap_cache::Cache* cache);
    static void ReturnThreadCachesAtThreadExit();
    bool StealCachedBlocks();
    void ReleaseChain(void* chain);
    void* TakeAllBatches();
    void FoldNetCounts(heap_cache::Cache* cache);
    void RaisePeakFromCache(heap_cache::Cache* cache);
    void RaisePeakAndMark(heap_cache::Cache* cache);
    void DestroyThreadCaches();
    bool WithinBudget(size_t bytes) const
    {
        return m_SystemMemoryInUse <= m_SystemMemoryBudget && bytes <= m_SystemMemoryBudget - m_SystemMemoryInUse;
    }

    // Bucket allocator calls, kept together (see the .cpp).
    static BaseAllocator* AsBaseAllocator(BucketAllocator* bucketAllocator);
    void* BucketAllocate(size_t size, int align);

    BaseAllocator* m_BucketAllocator;
    size_t m_SplitLimit;
    PoolList m_SmallTLSFPools;
    PoolList m_LargeTLSFPools;
    mutable Mutex m_DHAMutex;
    bool m_UseLocking;
    size_t m_RequestedPoolSize;
    LargeAllocations* m_FirstLargeAllocation;
    SpareBlock m_SpareBlocks[kMaxSpareBlocks]; // oldest first
    int m_SpareBlockCount;
    size_t m_SpareBytes;
    size_t m_SystemMemoryBudget;
    size_t m_SystemMemoryInUse; // pools, large allocations and spare blocks

    uint64_t m_PoolRanges[kPoolRangeSlots]; // atomic; written under the mutex
    Kavex::atomic_word m_PoolRangeCount;    // slots ever used

    bool m_HasThreadCaches;
    bool m_OwnersFence;
    // Every cache ever made for this heap, newest first; published once,
    // kept until the destructor, so sums walk the chain without a lock.
    heap_cache::Cache* m_Caches; // atomic
    heap_cache::Depot* m_Depots; // one a class
    // The next live heap with caches, in the chain the thread-exit hook
    // walks (under the registry lock).
    DynamicHeapAllocator* m_NextCachingHeap;
};

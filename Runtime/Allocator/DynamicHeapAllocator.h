#pragma once

#include <cstddef>

#include "External/TLSF/TLSF.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

class BucketAllocator;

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
    void RaisePeak();

    // System memory of at least minBytes and at most maxBytes, a spare block
    // (the best fit) when one fits, else fresh; bytes receives its size.
    // Null when the system refuses even with every spare block given back.
    // Fresh memory for a large allocation is advised into large pages.
    void* ObtainSystemMemory(size_t minBytes, size_t maxBytes, bool forLargeAllocation, size_t& bytes);
    // Keeps the memory as a spare block, or gives it back when it is too
    // large to keep.
    void RetireSystemMemory(void* memory, size_t bytes);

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
};

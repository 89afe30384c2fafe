#pragma once
// The calling thread's cache of a bucket allocator and the steps of the
// fast paths, inline for the allocator and the memory manager; everything
// else of the caches is in BucketAllocator.cpp.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// One thread's share of one allocator. The bins are the owning thread's
// alone while it is inside a call (insideCall set); outside, a thread that
// steals for an empty bucket may take their blocks (see
// StealFromOtherCaches). The caches of an allocator are made on the system
// heap (they must not allocate through the memory manager) and freed by
// its destructor.
struct BucketAllocator::ThreadCache
{
    struct Bin
    {
        char* head; // a chain of free blocks, null when empty
        intptr_t length;
        // Blocks this thread took minus blocks it freed (negative when it
        // frees what others allocated): written by the owner only, or by
        // the thread that returns the cache, under the registry lock; read
        // by sums on any thread.
        Kavex::atomic_pointer_word net;
        // A net above the mark may make a new peak of the bucket: the mark
        // is the net at the last check plus the room the peak left then.
        intptr_t peakMark;
    };

    ThreadCache* next;        // the allocator's chain; fixed once published
    Kavex::atomic_word inUse; // a thread holds it; changed under the registry lock
    Kavex::atomic_word insideCall;
    Kavex::atomic_word stealPending;
    Bin bins[1]; // one a bucket
};

namespace bucket_detail
{
// A free block's first word is its free-list link, and a thread whose view
// of the free list is stale may still read that link while the block's new
// owner writes the header over it. Storing the first 8 bytes of the header
// as one atomic word keeps that benign race defined. The caller's own bytes
// start 12 or more bytes into the block and never overlap the link.
inline void* WriteBlockHeader(void* blockStart, size_t size, int align)
{
    const size_t padding = AllocationHeader::GetRequiredPadding(blockStart, static_cast<size_t>(align));
    uint64_t* head = static_cast<uint64_t*>(blockStart);
    uint64_t word;
    if (padding != 0)
    {
        // Blocks are 16-byte aligned: the padding is exactly the 4 bytes that
        // hold its own length.
        const uint32_t sizeWord = static_cast<uint32_t>(size << 1) | 1u;
        word = static_cast<uint64_t>(padding) | (static_cast<uint64_t>(sizeWord) << 32);
    }
    else
    {
        // The upper half belongs to the profiler header; keep it.
        const uint32_t sizeWord = static_cast<uint32_t>(size << 1);
        word = (atomic_load_explicit(head, Kavex::memory_order_relaxed) & 0xffffffff00000000ull) | sizeWord;
    }
    atomic_store_explicit(head, word, Kavex::memory_order_relaxed);
    return static_cast<char*>(blockStart) + padding + AllocationHeader::kHeaderSize;
}

// A free block is a link of a chain: its first word is the shared free
// list's link (only a chain's first block is in the list, and a thread with
// a stale view of the list may read that word at any time), the word at
// kChainNextOffset the next block of the chain (null after the last), and
// in a chain's first block the word at kChainLengthOffset the chain's
// length. All three lie within the smallest stride of 32 bytes; the chain
// words are touched only by the thread that holds the chain.
const size_t kChainNextOffset = 16;
const size_t kChainLengthOffset = 24;
static_assert(sizeof(void*) <= 8 && kChainLengthOffset + sizeof(intptr_t) <= 32,
              "the chain words must fit the smallest block stride of 32 bytes");

inline char* ChainNext(const char* block)
{
    return *reinterpret_cast<char* const*>(block + kChainNextOffset);
}
inline void SetChainNext(char* block, char* next)
{
    *reinterpret_cast<char**>(block + kChainNextOffset) = next;
}
inline intptr_t ChainLength(const char* block)
{
    return *reinterpret_cast<const intptr_t*>(block + kChainLengthOffset);
}
inline void SetChainLength(char* block, intptr_t length)
{
    *reinterpret_cast<intptr_t*>(block + kChainLengthOffset) = length;
}
inline AtomicNode* AsNode(char* block)
{
    return reinterpret_cast<AtomicNode*>(block);
}
inline char* AsBlock(AtomicNode* node)
{
    return reinterpret_cast<char*>(node);
}

// Keeps the compiler from moving memory accesses across it; no instruction.
inline void CompilerBarrier()
{
    atomic_thread_fence(Kavex::memory_order_acq_rel);
}

// The caches a thread holds, by allocator identifier (identifiers are never
// reused, so the slot of a destroyed allocator never matches again).
struct CacheSlot
{
    int allocatorIdentifier; // 0: free
    BucketAllocator::ThreadCache* cache;
};
const int kCacheSlots = 8;
extern __thread CacheSlot t_CacheSlots[kCacheSlots];

inline void EnterCache(BucketAllocator::ThreadCache* cache, bool ownersFence)
{
    atomic_store_explicit(&cache->insideCall, 1, Kavex::memory_order_relaxed);
    if (__builtin_expect(ownersFence, 0))
        Kavex::FullMemoryBarrier();
    else
        CompilerBarrier();
    // A stealer that set the flag before this thread came in either saw it
    // inside and leaves its bins alone, or takes from them now: wait until
    // it is done.
    while (__builtin_expect(atomic_load_explicit(&cache->stealPending, Kavex::memory_order_acquire) != 0, 0))
        Kavex::AtomicPause();
}

inline void LeaveCache(BucketAllocator::ThreadCache* cache)
{
    atomic_store_explicit(&cache->insideCall, 0, Kavex::memory_order_release);
}
} // namespace bucket_detail

inline int BucketAllocator::GetBucketIndexForSize(size_t size) const
{
    return size == 0 ? 0 : static_cast<int>((size - 1) >> m_BucketGranularityBitShift);
}

inline uint8_t* BucketAllocator::PageIndexTable(const LargeBlock& block)
{
    return reinterpret_cast<uint8_t*>(block.firstPage + kPageIndexTableOffset);
}

inline int BucketAllocator::GetBucketIndexForBlock(const void* p) const
{
    if (m_HasPageIndexTable)
    {
        const char* address = static_cast<const char*>(p);
        const int count = atomic_load_explicit(&m_LargeBlockCount, Kavex::memory_order_acquire);
        for (int i = 0; i < count; ++i)
        {
            const LargeBlock& block = m_LargeBlocks[i];
            if (block.start <= address && address < block.end)
                return PageIndexTable(block)[(address - block.firstPage) / kPageSize];
        }
    }
    return GetBucketIndexForSize(GetPageBucketSize(p));
}

inline __attribute__((always_inline)) int BucketAllocator::FindBucketOfBlock(const void* p) const
{
    const char* address = static_cast<const char*>(p);
    const int count = atomic_load_explicit(&m_LargeBlockCount, Kavex::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        const LargeBlock& block = m_LargeBlocks[i];
        if (block.start <= address && address < block.end)
            return m_HasPageIndexTable ? PageIndexTable(block)[(address - block.firstPage) / kPageSize]
                                       : GetBucketIndexForSize(GetPageBucketSize(p));
    }
    return -1;
}

inline __attribute__((always_inline)) void* BucketAllocator::TryAllocateFromThreadCache(size_t size, int align)
{
    using namespace bucket_detail;
    if (__builtin_expect(t_CacheSlots[0].allocatorIdentifier != m_AllocatorIdentifier, 0))
        return nullptr;
    ThreadCache* const cache = t_CacheSlots[0].cache;
    ThreadCache::Bin& bin = cache->bins[GetBucketIndexForSize(size)];
    EnterCache(cache, m_OwnersFence);
    char* const block = bin.head;
    const intptr_t net = atomic_load_explicit(&bin.net, Kavex::memory_order_relaxed) + 1;
    if (__builtin_expect(block == nullptr || net > bin.peakMark, 0))
    {
        LeaveCache(cache);
        return nullptr;
    }
    bin.head = ChainNext(block);
    --bin.length;
    atomic_store_explicit(&bin.net, net, Kavex::memory_order_relaxed);
    LeaveCache(cache);
    // Blocks start 16 bytes into a 16 KB page and step by multiples of 16:
    // the padding for the alignment follows at compile time.
    return WriteBlockHeader(__builtin_assume_aligned(block, kMaxAlignment), size, align);
}

inline __attribute__((always_inline)) bool BucketAllocator::TryDeallocateToThreadCache(void* p, int bucketIndex)
{
    using namespace bucket_detail;
    if (__builtin_expect(t_CacheSlots[0].allocatorIdentifier != m_AllocatorIdentifier, 0))
        return false;
    ThreadCache* const cache = t_CacheSlots[0].cache;
    char* const block = static_cast<char*>(AllocationHeader::GetRawPtr(p));
    ThreadCache::Bin& bin = cache->bins[bucketIndex];
    EnterCache(cache, m_OwnersFence);
    if (__builtin_expect(bin.length >= kCacheLimit, 0))
    {
        LeaveCache(cache);
        return false;
    }
    SetChainNext(block, bin.head);
    bin.head = block;
    ++bin.length;
    atomic_store_explicit(&bin.net, atomic_load_explicit(&bin.net, Kavex::memory_order_relaxed) - 1,
                          Kavex::memory_order_relaxed);
    LeaveCache(cache);
    return true;
}

#pragma once
// One thread's cache of freed medium blocks of a locking heap, in front of
// the heap's lock (see DynamicHeapAllocator::EnableThreadCaches), and the
// size classes it sorts them by.
//
// Classes step by an eighth of a power of two from 144 to 32768 bytes: a
// request of a class is served by any block whose usable size is at least
// the class size, so a request is rounded up to its class size before the
// heap serves it, and a freed block joins the highest class its usable size
// covers. A cached block stays allocated in its pool; the cache's net
// counts take it out of the heap's figures while it waits.

#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace heap_cache
{
enum
{
    kClassesPerDoubling = 8,
    kClassCount = 64,
    // Requests up to this size are not classed: the bucket allocator or the
    // heap itself serve them.
    kUnclassedSize = 128,
    kLargestClassSize = 32768,
    // Blocks a class keeps at most; half of them go back in one batch.
    kMostBlocksInAClass = 32,
    kBytesInAFullClass = 16384,
    // Bytes a cache keeps at most over all its classes.
    kMostCachedBytes = 512 * 1024,
    kThreadSlots = 8,
    // Batches a class of the depot holds at most.
    kDepotBatches = 8
};

inline int HighestBitOf(size_t value)
{
    return 63 - __builtin_clzll(static_cast<unsigned long long>(value));
}

inline size_t ClassSize(int cls)
{
    const int doubling = cls / kClassesPerDoubling;
    const size_t step = size_t(kUnclassedSize / kClassesPerDoubling) << doubling;
    return (size_t(kUnclassedSize) << doubling) + step * static_cast<size_t>(cls % kClassesPerDoubling + 1);
}

// The class whose size is the smallest at least size; -1 outside the
// classes.
inline int ClassOfRequest(size_t size)
{
    if (size <= kUnclassedSize || size > kLargestClassSize)
        return -1;
    const int doubling = HighestBitOf(size - 1) - 7;
    const size_t base = size_t(kUnclassedSize) << doubling;
    const size_t step = size_t(kUnclassedSize / kClassesPerDoubling) << doubling;
    return doubling * kClassesPerDoubling + static_cast<int>((size - base + step - 1) / step) - 1;
}

// The class whose size is the largest at most usable; -1 below the first.
inline int ClassOfUsableSize(size_t usable)
{
    if (usable >= kLargestClassSize)
        return kClassCount - 1;
    if (usable < ClassSize(0))
        return -1;
    const int doubling = HighestBitOf(usable) - 7;
    const size_t base = size_t(kUnclassedSize) << doubling;
    const size_t step = size_t(kUnclassedSize / kClassesPerDoubling) << doubling;
    return doubling * kClassesPerDoubling + static_cast<int>((usable - base) / step) - 1;
}

inline int ClassLimit(int cls)
{
    const size_t blocks = kBytesInAFullClass / ClassSize(cls);
    return blocks < 2 ? 2 : blocks > kMostBlocksInAClass ? int(kMostBlocksInAClass) : static_cast<int>(blocks);
}

struct Bin
{
    void* head; // the caller's pointers of the blocks, linked through their first word
    int count;
};

// The bins are the owner's alone while it is inside a call (insideCall
// set); outside, a thread that runs out of memory may take them (see
// DynamicHeapAllocator::StealCachedBlocks), and a thread that returns the
// cache does, both under the registry lock. Made on the system heap and
// freed by the heap's destructor.
struct Cache
{
    Cache* next;              // the heap's chain; fixed once published
    Kavex::atomic_word inUse; // a thread holds it; changed under the registry lock
    Kavex::atomic_word insideCall;
    Kavex::atomic_word stealPending;
    // Usable bytes and blocks taken out of the cache minus those put in:
    // what the heap's own counters, which still hold the cached blocks,
    // are off by. Written by the owner inside a call, or by a stealer or
    // returner; read by sums on any thread.
    Kavex::atomic_pointer_word netBytes;
    Kavex::atomic_pointer_word netBlocks;
    // A net above the mark may make a new peak of the heap: the net at the
    // last check plus the room the peak left then.
    intptr_t peakMark;
    Kavex::atomic_pointer_word cachedBytes; // usable bytes in the bins
    Bin bins[kClassCount];
};

// Batches that full classes of the caches handed back, one depot a class,
// shared by the threads of a heap: a full class hands its older half here
// and an empty class takes a batch, neither under the heap's mutex. Blocks
// here are cached blocks like those in a bin: the heap's counters hold
// them and the nets of the threads that cached them take them out, so no
// figure changes when a batch moves. Each slot holds one batch; a thread
// takes a batch whole with one exchange, so it never reads a batch that
// another thread may own.
struct alignas(64) Depot
{
    void* slots[kDepotBatches];       // atomic; the first blocks of the batches
    Kavex::atomic_pointer_word bytes; // usable bytes in the slots, for GetCachedMemorySize
};

// A batch is a chain of blocks linked through their first word; its first
// block also holds, behind that link, the batch's block count and usable
// bytes. Blocks are above 128 bytes.
const size_t kChainCountOffset = 8;
const size_t kChainBytesOffset = 16;

// Every cached block keeps its usable size here, behind the batch words.
const size_t kCachedUsableOffset = 24;

inline intptr_t& ChainWord(void* block, size_t offset)
{
    return *reinterpret_cast<intptr_t*>(static_cast<char*>(block) + offset);
}

static_assert(kCachedUsableOffset + sizeof(intptr_t) <= kUnclassedSize, "the words of a cached block fit every class");

inline intptr_t CachedUsableSize(void* block)
{
    return ChainWord(block, kCachedUsableOffset);
}

inline void SetCachedUsableSize(void* block, intptr_t usable)
{
    ChainWord(block, kCachedUsableOffset) = usable;
}

// False when the depot is full.
inline bool PushBatch(Depot& depot, void* chain, int count, intptr_t bytes)
{
    ChainWord(chain, kChainCountOffset) = count;
    ChainWord(chain, kChainBytesOffset) = bytes;
    for (void*& slot : depot.slots)
    {
        void* empty = nullptr;
        if (atomic_load_explicit(&slot, Kavex::memory_order_relaxed) == nullptr &&
            atomic_compare_exchange_strong_explicit(&slot, &empty, chain, Kavex::memory_order_release,
                                                    Kavex::memory_order_relaxed))
        {
            atomic_fetch_add_explicit(&depot.bytes, bytes, Kavex::memory_order_relaxed);
            return true;
        }
    }
    return false;
}

// Null when the depot is empty.
inline void* PopBatch(Depot& depot, int& count, intptr_t& bytes)
{
    for (void*& slot : depot.slots)
    {
        if (atomic_load_explicit(&slot, Kavex::memory_order_relaxed) == nullptr)
            continue;
        void* chain = atomic_exchange_explicit(&slot, static_cast<void*>(nullptr), Kavex::memory_order_acquire);
        if (chain == nullptr)
            continue;
        count = static_cast<int>(ChainWord(chain, kChainCountOffset));
        bytes = ChainWord(chain, kChainBytesOffset);
        atomic_fetch_add_explicit(&depot.bytes, -bytes, Kavex::memory_order_relaxed);
        return chain;
    }
    return nullptr;
}

// The caches a thread holds, by heap identifier (identifiers are never
// reused, so the slot of a destroyed heap never matches again).
struct Slot
{
    int heapIdentifier; // 0: free
    Cache* cache;
};
extern __thread Slot t_Slots[kThreadSlots];

inline Cache* FindCache(int heapIdentifier)
{
    for (int i = 0; i < kThreadSlots; ++i)
        if (t_Slots[i].heapIdentifier == heapIdentifier)
            return t_Slots[i].cache;
    return nullptr;
}

inline void* NextBlock(void* p)
{
    return *static_cast<void**>(p);
}
inline void SetNextBlock(void* p, void* next)
{
    *static_cast<void**>(p) = next;
}

inline void EnterHeapCache(Cache* cache, bool ownersFence)
{
    atomic_store_explicit(&cache->insideCall, 1, Kavex::memory_order_relaxed);
    if (__builtin_expect(ownersFence, 0))
        Kavex::FullMemoryBarrier();
    else
        atomic_thread_fence(Kavex::memory_order_acq_rel);
    // A stealer that marked this cache before the owner came in either saw
    // it inside and leaves it alone, or takes from it now: wait for it.
    while (__builtin_expect(atomic_load_explicit(&cache->stealPending, Kavex::memory_order_acquire) != 0, 0))
        Kavex::AtomicPause();
}

inline void LeaveHeapCache(Cache* cache)
{
    atomic_store_explicit(&cache->insideCall, 0, Kavex::memory_order_release);
}

inline void AddToNet(Kavex::atomic_pointer_word& net, intptr_t delta)
{
    atomic_store_explicit(&net, atomic_load_explicit(&net, Kavex::memory_order_relaxed) + delta,
                          Kavex::memory_order_relaxed);
}
} // namespace heap_cache

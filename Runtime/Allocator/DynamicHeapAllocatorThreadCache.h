#pragma once
// The pool ranges and the thread caches of DynamicHeapAllocator; included
// by DynamicHeapAllocator.cpp alone, before the heap is instantiated.
//
// Who writes what:
//   - a cache's bins and cached bytes: its owner inside a call
//     (EnterHeapCache), or, while the owner is outside, a stealer or the
//     returner under the registry lock;
//   - a cache's nets and peak mark: its owner alone (a cache is returned on
//     its owner's thread);
//   - a batch in the depot of a class (handed back by a full class): the
//     thread that took it out of its slot;
//   - the heap's counters: under the heap mutex. A block that leaves a
//     cache for its pool without passing through the counters (a batch
//     handed back, a steal) leaves the owner's net as it was: the counters
//     still hold it and the net still takes it out. The owner folds its
//     nets into the counters whenever it holds the mutex, so that neither
//     drifts far.
// Lock order: the registry lock, then the heap mutex; an owner may enter
// its cache while it holds the heap mutex, because a stealer takes the
// heap mutex only after it released every cache it marked.

#include <climits>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/ThreadCacheRegistry.h"

namespace heap_cache
{
__thread Slot t_Slots[kThreadSlots];
} // namespace heap_cache

namespace
{
// The live heaps with thread caches, under the registry lock, for the
// thread-exit hook.
template<class LLAllocator>
DynamicHeapAllocator<LLAllocator>* g_CachingHeaps = nullptr;

const size_t kHeapCacheAlignment = 64;
const intptr_t kCheckPeakAtOnce = INTPTR_MIN;
} // namespace

// ---------------------------------------------------------------------------
// Pool ranges
// ---------------------------------------------------------------------------

template<class LLAllocator>
uint64_t DynamicHeapAllocator<LLAllocator>::PackRange(const void* memory, size_t size)
{
    const uint64_t address = reinterpret_cast<uintptr_t>(memory);
    // A pool that does not fit a word is left out: it is found under the
    // mutex as before.
    if ((address & 15u) != 0 || (size & 15u) != 0 || (address >> 4) >= (uint64_t(1) << kRangeAddressBits) ||
        (size >> 4) >= (uint64_t(1) << (64 - kRangeAddressBits)) || size == 0)
        return 0;
    return (address >> 4) | (uint64_t(size >> 4) << kRangeAddressBits);
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::PoolRangesHold(const void* p) const
{
    const uint64_t address = reinterpret_cast<uintptr_t>(p);
    const int count = atomic_load_explicit(&m_PoolRangeCount, Kavex::memory_order_acquire);
    for (int i = 0; i < count; ++i)
    {
        const uint64_t range = atomic_load_explicit(&m_PoolRanges[i], Kavex::memory_order_acquire);
        const uint64_t start = (range & ((uint64_t(1) << kRangeAddressBits) - 1)) << 4;
        const uint64_t size = (range >> kRangeAddressBits) << 4;
        if (address - start < size)
            return true;
    }
    return false;
}

// With the mutex held, or on the one thread of an unlocked heap. A block
// handed out from the pool is published to other threads after this, so
// they find the range; a range goes before its memory does.
template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::AddPoolRange(PoolElement* pool)
{
    const uint64_t range = PackRange(pool->m_Memory, pool->m_Size);
    if (range == 0)
        return;
    const int count = atomic_load_explicit(&m_PoolRangeCount, Kavex::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        if (atomic_load_explicit(&m_PoolRanges[i], Kavex::memory_order_relaxed) == 0)
        {
            atomic_store_explicit(&m_PoolRanges[i], range, Kavex::memory_order_release);
            return;
        }
    }
    if (count == kPoolRangeSlots)
        return;
    atomic_store_explicit(&m_PoolRanges[count], range, Kavex::memory_order_release);
    atomic_store_explicit(&m_PoolRangeCount, count + 1, Kavex::memory_order_release);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::RemovePoolRange(PoolElement* pool)
{
    const uint64_t range = PackRange(pool->m_Memory, pool->m_Size);
    if (range == 0)
        return;
    const int count = atomic_load_explicit(&m_PoolRangeCount, Kavex::memory_order_relaxed);
    for (int i = 0; i < count; ++i)
    {
        if (atomic_load_explicit(&m_PoolRanges[i], Kavex::memory_order_relaxed) == range)
        {
            atomic_store_explicit(&m_PoolRanges[i], uint64_t(0), Kavex::memory_order_release);
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// Figures
// ---------------------------------------------------------------------------

template<class LLAllocator>
intptr_t DynamicHeapAllocator<LLAllocator>::SumCacheNetBytes() const
{
    intptr_t total = 0;
    for (const heap_cache::Cache* cache = atomic_load_explicit(&m_Caches, Kavex::memory_order_acquire);
         cache != nullptr; cache = cache->next)
        total += atomic_load_explicit(&cache->netBytes, Kavex::memory_order_relaxed);
    return total;
}

template<class LLAllocator>
intptr_t DynamicHeapAllocator<LLAllocator>::SumCacheNetBlocks() const
{
    intptr_t total = 0;
    for (const heap_cache::Cache* cache = atomic_load_explicit(&m_Caches, Kavex::memory_order_acquire);
         cache != nullptr; cache = cache->next)
        total += atomic_load_explicit(&cache->netBlocks, Kavex::memory_order_relaxed);
    return total;
}

// Under the mutex no batch moves between a cache and the pools, so the
// counters and the nets read together match; only the owners' own calls
// move the nets meanwhile. A sum taken while blocks move between threads
// may catch a free before the allocation it undoes: it reads 0, never a
// wrapped figure.
template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::CachedFigure(const size_t& counter, intptr_t net)
{
    const intptr_t total = static_cast<intptr_t>(ReadCounter(counter)) + net;
    return total < 0 ? 0 : static_cast<size_t>(total);
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetAllocatedMemorySize() const
{
    if (!m_HasThreadCaches)
        return ReadCounter(m_TotalRequestedBytes);
    // The owners move their nets without the mutex, so a second sum could
    // come out above the peak just raised: the figure returned is the one
    // the peak was raised to.
    Mutex::AutoLock lock(m_DHAMutex);
    return const_cast<DynamicHeapAllocator*>(this)->RaisePeak();
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetPeakAllocatedMemorySize() const
{
    if (!m_HasThreadCaches)
        return ReadCounter(m_PeakRequestedBytes);
    Mutex::AutoLock lock(m_DHAMutex);
    const_cast<DynamicHeapAllocator*>(this)->RaisePeak();
    return ReadCounter(m_PeakRequestedBytes);
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetBookKeepingMemorySize() const
{
    if (!m_HasThreadCaches)
        return ReadCounter(m_BookKeepingMemoryUsage);
    Mutex::AutoLock lock(m_DHAMutex);
    return CachedFigure(m_BookKeepingMemoryUsage, SumCacheNetBlocks() * static_cast<intptr_t>(kPoolBlockBookKeeping));
}

template<class LLAllocator>
int DynamicHeapAllocator<LLAllocator>::GetNumberOfAllocations() const
{
    if (!m_HasThreadCaches)
        return ReadCounter(m_NumAllocations);
    Mutex::AutoLock lock(m_DHAMutex);
    const intptr_t total = ReadCounter(m_NumAllocations) + SumCacheNetBlocks();
    return total < 0 ? 0 : static_cast<int>(total);
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetCachedMemorySize() const
{
    Mutex::AutoLock registryLock(thread_cache_registry::GetMutex());
    size_t total = 0;
    for (const heap_cache::Cache* cache = atomic_load_explicit(&m_Caches, Kavex::memory_order_acquire);
         cache != nullptr; cache = cache->next)
        total += static_cast<size_t>(atomic_load_explicit(&cache->cachedBytes, Kavex::memory_order_relaxed));
    if (m_Depots != nullptr)
        for (int i = 0; i < heap_cache::kClassCount; ++i)
            total += static_cast<size_t>(atomic_load_explicit(&m_Depots[i].bytes, Kavex::memory_order_relaxed));
    return total;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::SetSystemMemoryBudget(size_t bytes)
{
    ConditionalLock lock(m_DHAMutex, true);
    m_SystemMemoryBudget = bytes;
}

// With the mutex held, by the owner: the counters take the nets over.
template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::FoldNetCounts(heap_cache::Cache* cache)
{
    const intptr_t bytes = atomic_load_explicit(&cache->netBytes, Kavex::memory_order_relaxed);
    const intptr_t blocks = atomic_load_explicit(&cache->netBlocks, Kavex::memory_order_relaxed);
    AddToCounter(m_TotalRequestedBytes, bytes);
    AddToCounter(m_BookKeepingMemoryUsage, blocks * static_cast<intptr_t>(kPoolBlockBookKeeping));
    AddToCounter(m_NumAllocations, blocks);
    atomic_store_explicit(&cache->netBytes, intptr_t(0), Kavex::memory_order_relaxed);
    atomic_store_explicit(&cache->netBlocks, intptr_t(0), Kavex::memory_order_relaxed);
}

// With the mutex held, by the owner. While the other threads stand still,
// the heap passes its peak exactly when this cache's net passes the mark.
template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::RaisePeakAndMark(heap_cache::Cache* cache)
{
    const size_t total = RaisePeak();
    cache->peakMark = atomic_load_explicit(&cache->netBytes, Kavex::memory_order_relaxed) +
                      static_cast<intptr_t>(m_PeakRequestedBytes - total);
}

template<class LLAllocator>
__attribute__((noinline)) void DynamicHeapAllocator<LLAllocator>::RaisePeakFromCache(heap_cache::Cache* cache)
{
    Mutex::AutoLock lock(m_DHAMutex);
    RaisePeakAndMark(cache);
}

// ---------------------------------------------------------------------------
// The calling thread's cache
// ---------------------------------------------------------------------------

// The usable size of a live pool block without the mutex, in every build.
// Its size bits do not change while the block lives; the pools keep a flag
// of the block before it in the same word, which a free or use of that block
// flips under the mutex. The pool reads and writes that word as an atomic
// word (External/TLSF), so this read is no race. A cached block keeps the
// figure in its own bytes instead, so only a free reads the pool's word.
template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::LiveBlockUsableSize(const void* p) const
{
    return PoolBlockUsableSize(p);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::EnableThreadCaches()
{
    if (m_HasThreadCaches || !m_UseLocking)
        return;
    if (!thread_cache_registry::AddThreadExitCallback(ReturnThreadCachesAtThreadExit))
        return;
    const size_t depotBytes = sizeof(heap_cache::Depot) * heap_cache::kClassCount;
    m_Depots = static_cast<heap_cache::Depot*>(aligned_alloc(alignof(heap_cache::Depot), depotBytes));
    if (m_Depots == nullptr)
        return;
    memset(static_cast<void*>(m_Depots), 0, depotBytes);
    Mutex::AutoLock registryLock(thread_cache_registry::GetMutex());
    m_OwnersFence = thread_cache_registry::OwnersMustFence();
    m_NextCachingHeap = g_CachingHeaps<LLAllocator>;
    g_CachingHeaps<LLAllocator> = this;
    m_HasThreadCaches = true;
}

template<class LLAllocator>
__attribute__((noinline)) heap_cache::Cache* DynamicHeapAllocator<LLAllocator>::AcquireThreadCache()
{
    using namespace heap_cache;
    if (thread_cache_registry::ThreadIsEnding())
        return nullptr;
    Mutex::AutoLock registryLock(thread_cache_registry::GetMutex());
    // A free slot, or one whose heap is gone.
    int slot = -1;
    for (int i = 0; i < kThreadSlots && slot < 0; ++i)
    {
        const int identifier = t_Slots[i].heapIdentifier;
        bool live = false;
        for (DynamicHeapAllocator* heap = g_CachingHeaps<LLAllocator>; heap != nullptr && !live && identifier != 0;
             heap = heap->m_NextCachingHeap)
            live = heap->m_AllocatorIdentifier == identifier;
        if (!live)
            slot = i;
    }
    if (slot < 0 || !thread_cache_registry::ArmThreadExit())
        return nullptr;

    Cache* cache = atomic_load_explicit(&m_Caches, Kavex::memory_order_acquire);
    while (cache != nullptr && atomic_load_explicit(&cache->inUse, Kavex::memory_order_relaxed) != 0)
        cache = cache->next;
    if (cache == nullptr)
    {
        // The system heap: a cache must not allocate through the manager.
        // Whole cache lines of its own, so that no two threads write one.
        const size_t size = (sizeof(Cache) + kHeapCacheAlignment - 1) & ~(kHeapCacheAlignment - 1);
        cache = static_cast<Cache*>(aligned_alloc(kHeapCacheAlignment, size));
        if (cache == nullptr)
            return nullptr;
        memset(static_cast<void*>(cache), 0, size);
        cache->next = atomic_load_explicit(&m_Caches, Kavex::memory_order_relaxed);
        atomic_store_explicit(&m_Caches, cache, Kavex::memory_order_release);
    }
    cache->peakMark = kCheckPeakAtOnce;
    atomic_store_explicit(&cache->inUse, 1, Kavex::memory_order_relaxed);
    t_Slots[slot].heapIdentifier = m_AllocatorIdentifier;
    t_Slots[slot].cache = cache;
    return cache;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateFromThreadCache(size_t size, int align, int cls, size_t rounded)
{
    using namespace heap_cache;
    Cache* cache = FindCache(m_AllocatorIdentifier);
    if (__builtin_expect(cache == nullptr, 0))
    {
        cache = AcquireThreadCache();
        if (cache == nullptr)
            return nullptr;
    }
    EnterHeapCache(cache, m_OwnersFence);
    Bin* from = &cache->bins[cls];
    void* p = from->head;
    // The pools give a block some bytes beyond its class, which often
    // carry its usable size into the next class when it is freed: a class
    // that runs dry serves from the next one first, so that both stay in
    // balance instead of one filling up while the other refills.
    if (__builtin_expect(p == nullptr && cls + 1 < kClassCount, 0))
    {
        from = &cache->bins[cls + 1];
        p = from->head;
    }
    if (__builtin_expect(p == nullptr, 0))
    {
        Bin& own = cache->bins[cls];
        int count = 0;
        intptr_t bytes = 0;
        p = PopBatch(m_Depots[cls], count, bytes);
        if (p == nullptr)
        {
            LeaveHeapCache(cache);
            return RefillAndAllocate(cache, size, align, cls, rounded);
        }
        own.head = p;
        own.count = count;
        AddToNet(cache->cachedBytes, bytes);
        from = &own;
    }
    from->head = NextBlock(p);
    --from->count;
    const intptr_t cachedUsable = CachedUsableSize(p);
    AddToNet(cache->cachedBytes, -cachedUsable);
    // The header moves with the padding of the new alignment, and the
    // usable size with it: the pool block itself stays as it was.
    const intptr_t oldPadding = static_cast<intptr_t>(AllocationHeader::GetPadding(p));
    void* const block = AllocationHeader::Init(AllocationHeader::GetRawPtr(p), size, static_cast<size_t>(align));
    AddToNet(cache->netBytes, cachedUsable + oldPadding - static_cast<intptr_t>(AllocationHeader::GetPadding(block)));
    AddToNet(cache->netBlocks, 1);
    const bool mayPeak = atomic_load_explicit(&cache->netBytes, Kavex::memory_order_relaxed) > cache->peakMark;
    LeaveHeapCache(cache);
    if (__builtin_expect(mayPeak, 0))
        RaisePeakFromCache(cache);
    return block;
}

// The class is empty: one lock serves the request and fills half the class.
template<class LLAllocator>
__attribute__((noinline)) void* DynamicHeapAllocator<LLAllocator>::RefillAndAllocate(heap_cache::Cache* cache,
                                                                                     size_t size, int align, int cls,
                                                                                     size_t rounded)
{
    using namespace heap_cache;
    const size_t classSize = ClassSize(cls);
    size_t extraRounded = rounded;
    if (align != kMaxBucketAlignment && !RoundedRequestSize(classSize, kMaxBucketAlignment, extraRounded))
        return nullptr;

    Mutex::AutoLock lock(m_DHAMutex);
    void* const block = AllocateFromPools(size, align, rounded);
    if (block == nullptr)
        return nullptr;
    void* chain = nullptr;
    void* tail = nullptr;
    intptr_t bytes = 0;
    int count = 0;
    for (const int batch = ClassLimit(cls) / 2; count + 1 < batch; ++count)
    {
        void* extra = AllocateFromPools(classSize, kMaxBucketAlignment, extraRounded);
        if (extra == nullptr)
            break;
        SetNextBlock(extra, chain);
        SetCachedUsableSize(extra, static_cast<intptr_t>(PoolBlockUsableSize(extra)));
        chain = extra;
        if (tail == nullptr)
            tail = extra;
        bytes += CachedUsableSize(extra);
    }
    FoldNetCounts(cache);
    if (chain != nullptr)
    {
        EnterHeapCache(cache, m_OwnersFence);
        Bin& bin = cache->bins[cls];
        SetNextBlock(tail, bin.head);
        bin.head = chain;
        bin.count += count;
        AddToNet(cache->cachedBytes, bytes);
        AddToNet(cache->netBytes, -bytes);
        AddToNet(cache->netBlocks, -count);
        LeaveHeapCache(cache);
    }
    RaisePeakAndMark(cache);
    return block;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::DeallocateToThreadCache(void* p)
{
    using namespace heap_cache;
    Cache* const cache = FindCache(m_AllocatorIdentifier);
    // A thread that never allocated a medium block here frees directly.
    if (cache == nullptr || !PoolRangesHold(p))
        return false;
    const size_t usable = LiveBlockUsableSize(p);
    const int cls = ClassOfUsableSize(usable);
    if (cls < 0)
        return false;

    EnterHeapCache(cache, m_OwnersFence);
    Bin& bin = cache->bins[cls];
    void* chain = nullptr;
    const bool full =
        bin.count >= ClassLimit(cls) ||
        static_cast<size_t>(atomic_load_explicit(&cache->cachedBytes, Kavex::memory_order_relaxed)) + usable >
            kMostCachedBytes;
    int chainCount = 0;
    intptr_t chainBytes = 0;
    if (__builtin_expect(full, 0))
    {
        // Hand the older half of the class back in one batch; the net keeps
        // them out of the figures, in the depot or in the pools.
        const int keep = bin.count / 2;
        void** link = &bin.head;
        for (int i = 0; i < keep; ++i)
            link = static_cast<void**>(*link);
        chain = *link;
        *link = nullptr;
        for (void* b = chain; b != nullptr; b = NextBlock(b))
        {
            chainBytes += CachedUsableSize(b);
            ++chainCount;
        }
        bin.count = keep;
        AddToNet(cache->cachedBytes, -chainBytes);
    }
    const bool cached =
        static_cast<size_t>(atomic_load_explicit(&cache->cachedBytes, Kavex::memory_order_relaxed)) + usable <=
        kMostCachedBytes;
    if (cached)
    {
        SetNextBlock(p, bin.head);
        SetCachedUsableSize(p, static_cast<intptr_t>(usable));
        bin.head = p;
        ++bin.count;
        AddToNet(cache->cachedBytes, static_cast<intptr_t>(usable));
        AddToNet(cache->netBytes, -static_cast<intptr_t>(usable));
        AddToNet(cache->netBlocks, -1);
    }
    LeaveHeapCache(cache);
    if (chain != nullptr && PushBatch(m_Depots[cls], chain, chainCount, chainBytes))
        chain = nullptr;
    if (chain == nullptr && cached)
        return true;

    Mutex::AutoLock lock(m_DHAMutex);
    ReleaseChain(chain);
    FoldNetCounts(cache);
    if (!cached)
        FreePoolBlock(p);
    RaisePeakAndMark(cache);
    return true;
}

// With the mutex held: blocks that no cache holds any more go back to
// their pools; the counters are left as they are (see the file comment).
template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::ReleaseChain(void* chain)
{
    while (chain != nullptr)
    {
        void* next = heap_cache::NextBlock(chain);
        ReleasePoolBlock(chain);
        chain = next;
    }
}

// With the registry lock held, on the cache's own thread: its blocks go
// to the depot, or back to their pools when it is full, and its nets into
// the counters; it waits for the next thread.
template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::ReturnThreadCache(heap_cache::Cache* cache)
{
    using namespace heap_cache;
    Mutex::AutoLock lock(m_DHAMutex);
    for (int cls = 0; cls < kClassCount; ++cls)
    {
        Bin& bin = cache->bins[cls];
        if (bin.head == nullptr)
            continue;
        intptr_t bytes = 0;
        for (void* b = bin.head; b != nullptr; b = NextBlock(b))
            bytes += CachedUsableSize(b);
        if (!PushBatch(m_Depots[cls], bin.head, bin.count, bytes))
            ReleaseChain(bin.head);
        bin.head = nullptr;
        bin.count = 0;
    }
    atomic_store_explicit(&cache->cachedBytes, intptr_t(0), Kavex::memory_order_relaxed);
    FoldNetCounts(cache);
    cache->peakMark = kCheckPeakAtOnce;
    atomic_store_explicit(&cache->inUse, 0, Kavex::memory_order_relaxed);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::ThreadCleanup()
{
    using namespace heap_cache;
    if (!m_HasThreadCaches)
        return;
    Mutex::AutoLock registryLock(thread_cache_registry::GetMutex());
    for (Slot& slot : t_Slots)
    {
        if (slot.heapIdentifier != m_AllocatorIdentifier)
            continue;
        ReturnThreadCache(slot.cache);
        slot.heapIdentifier = 0;
        slot.cache = nullptr;
    }
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::ReturnThreadCachesAtThreadExit()
{
    using namespace heap_cache;
    Mutex::AutoLock registryLock(thread_cache_registry::GetMutex());
    for (Slot& slot : t_Slots)
    {
        if (slot.heapIdentifier == 0)
            continue;
        for (DynamicHeapAllocator* heap = g_CachingHeaps<LLAllocator>; heap != nullptr; heap = heap->m_NextCachingHeap)
        {
            if (heap->m_AllocatorIdentifier == slot.heapIdentifier)
            {
                heap->ReturnThreadCache(slot.cache);
                break;
            }
        }
        slot.heapIdentifier = 0;
        slot.cache = nullptr;
    }
}

// A request found no pool room and no pool could be made: the blocks that
// threads park in their caches must serve it as if they had been free all
// along. The stealer marks every cache, makes sure through the barrier
// that each owner either shows itself inside a call (its blocks are spoken
// for then) or will see the mark on entry and wait, and takes the bins of
// the owners outside. Their nets stay: they are folded in by the owners.
template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::StealCachedBlocks()
{
    using namespace heap_cache;
    void* stolen = nullptr;
    {
        Mutex::AutoLock registryLock(thread_cache_registry::GetMutex());
        Cache* const first = atomic_load_explicit(&m_Caches, Kavex::memory_order_acquire);
        bool any = false;
        for (Cache* cache = first; cache != nullptr; cache = cache->next)
        {
            if (atomic_load_explicit(&cache->inUse, Kavex::memory_order_relaxed) == 0)
                continue;
            atomic_store_explicit(&cache->stealPending, 1, Kavex::memory_order_relaxed);
            any = true;
        }
        if (!any)
            return false;
        thread_cache_registry::BarrierBeforeSteal();
        for (Cache* cache = first; cache != nullptr; cache = cache->next)
        {
            if (atomic_load_explicit(&cache->inUse, Kavex::memory_order_relaxed) == 0)
                continue;
            if (atomic_load_explicit(&cache->insideCall, Kavex::memory_order_acquire) == 0)
            {
                for (Bin& bin : cache->bins)
                {
                    while (bin.head != nullptr)
                    {
                        void* block = bin.head;
                        bin.head = NextBlock(block);
                        SetNextBlock(block, stolen);
                        stolen = block;
                    }
                    bin.count = 0;
                }
                atomic_store_explicit(&cache->cachedBytes, intptr_t(0), Kavex::memory_order_relaxed);
            }
            atomic_store_explicit(&cache->stealPending, 0, Kavex::memory_order_release);
        }
    }
    void* const batches = TakeAllBatches();
    if (stolen == nullptr && batches == nullptr)
        return false;
    Mutex::AutoLock lock(m_DHAMutex);
    ReleaseChain(stolen);
    ReleaseChain(batches);
    return true;
}

// Every batch of every depot, as one chain.
template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::TakeAllBatches()
{
    using namespace heap_cache;
    void* all = nullptr;
    for (int cls = 0; cls < kClassCount; ++cls)
    {
        int count;
        intptr_t bytes;
        while (void* chain = PopBatch(m_Depots[cls], count, bytes))
        {
            void* tail = chain;
            while (NextBlock(tail) != nullptr)
                tail = NextBlock(tail);
            SetNextBlock(tail, all);
            all = chain;
        }
    }
    return all;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::DestroyThreadCaches()
{
    using namespace heap_cache;
    Mutex::AutoLock registryLock(thread_cache_registry::GetMutex());
    for (DynamicHeapAllocator** link = &g_CachingHeaps<LLAllocator>; *link != nullptr;
         link = &(*link)->m_NextCachingHeap)
    {
        if (*link == this)
        {
            *link = m_NextCachingHeap;
            break;
        }
    }
    // Threads still holding a slot for this heap find it gone and never
    // touch its caches again; the cached blocks die with the pools.
    for (Slot& slot : t_Slots)
        if (slot.heapIdentifier == m_AllocatorIdentifier)
            slot.heapIdentifier = 0;
    Cache* cache = atomic_load_explicit(&m_Caches, Kavex::memory_order_acquire);
    while (cache != nullptr)
    {
        Cache* next = cache->next;
        free(cache);
        cache = next;
    }
    atomic_store_explicit(&m_Caches, static_cast<Cache*>(nullptr), Kavex::memory_order_relaxed);
    free(m_Depots);
    m_Depots = nullptr;
    m_HasThreadCaches = false;
}

#include "Runtime/Allocator/BucketAllocator.h"
#include "Runtime/Allocator/BucketAllocatorThreadCache.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/LargePageAdvice.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ProcessMemoryBarrier.h"
#include "Runtime/Allocator/ThreadCacheRegistry.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/ThreadSpecificValue.h"

namespace
{
// Index of the highest set bit of each nibble value (0 for 0).
const int gHighestBitLut[16] = {0, 0, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};

int HighestBit(uint32_t value)
{
    int base = 0;
    int result = 0;
    while (value != 0)
    {
        if ((value & 15u) != 0)
            result = base + gHighestBitLut[value & 15u];
        value >>= 4;
        base += 4;
    }
    return result;
}

// Raises peak to at least value and returns the peak.
intptr_t RaiseToAtLeast(Kavex::atomic_pointer_word* peak, intptr_t value)
{
    intptr_t current = atomic_load_explicit(peak, Kavex::memory_order_relaxed);
    while (current < value && !atomic_compare_exchange_weak_explicit(peak, &current, value, Kavex::memory_order_seq_cst,
                                                                     Kavex::memory_order_relaxed))
    {
    }
    return current < value ? value : current;
}

typedef BucketAllocator::ThreadCache ThreadCache;
using namespace bucket_detail;

const size_t kCacheLineSize = 64;

// Set while the thread ends: from then on it works on the shared lists.
__thread bool t_CachesClosed = false;
} // namespace

namespace bucket_detail
{
__thread CacheSlot t_CacheSlots[kCacheSlots];
} // namespace bucket_detail

namespace
{

// Shared by all bucket allocators: the live allocators (so that a thread
// can tell whether a slot's allocator still exists), the key whose exit
// hook returns a thread's caches, and the lock that guards both, the
// caches' inUse and every return or steal of cached blocks.
struct CacheRegistry
{
    CacheRegistry() : liveAllocators(nullptr), hasExitKey(false), exitKey(0), ownersFence(true), exitCallbackCount(0)
    {
#if !defined(__SANITIZE_THREAD__)
        // The thread sanitizer does not see the barrier's effect; under it
        // the owners fence for real.
        ownersFence = !PrepareProcessWideMemoryBarrier();
#endif
    }

    Mutex mutex;
    BucketAllocator* liveAllocators;
    bool hasExitKey;
    uint32_t exitKey;
    // Without the process-wide barrier a thread entering its cache fences
    // itself, so that a stealer sees it inside.
    bool ownersFence;
    // The other kinds of caches, returned after the bucket caches.
    void (*exitCallbacks[thread_cache_registry::kMaxExitCallbacks])();
    int exitCallbackCount;
};

alignas(CacheRegistry) unsigned char s_RegistryStorage[sizeof(CacheRegistry)];

// Made on first use and never destroyed: threads may end after static
// destruction began.
CacheRegistry& Registry()
{
    static CacheRegistry* registry = new (s_RegistryStorage) CacheRegistry();
    return *registry;
}

} // namespace

namespace thread_cache_registry
{
Mutex& GetMutex()
{
    return Registry().mutex;
}

bool OwnersMustFence()
{
    return Registry().ownersFence;
}

void BarrierBeforeSteal()
{
    if (Registry().ownersFence)
        Kavex::FullMemoryBarrier();
    else
        ProcessWideMemoryBarrier();
}

bool ThreadIsEnding()
{
    return t_CachesClosed;
}

bool ArmThreadExit()
{
    CacheRegistry& registry = Registry();
    if (t_CachesClosed)
        return false;
    if (!registry.hasExitKey)
    {
        if (!thread_specific::CreateKey(&registry.exitKey, BucketAllocator::ReturnThreadCachesAtThreadExit))
            return false;
        registry.hasExitKey = true;
    }
    return thread_specific::GetKeyValue(registry.exitKey) != 0 || thread_specific::SetKeyValue(registry.exitKey, 1);
}

bool AddThreadExitCallback(void (*callback)())
{
    CacheRegistry& registry = Registry();
    Mutex::AutoLock lock(registry.mutex);
    for (int i = 0; i < registry.exitCallbackCount; ++i)
        if (registry.exitCallbacks[i] == callback)
            return true;
    if (registry.exitCallbackCount == kMaxExitCallbacks)
        return false;
    registry.exitCallbacks[registry.exitCallbackCount++] = callback;
    return true;
}
} // namespace thread_cache_registry

BucketAllocator::Buckets::Buckets(uint32_t size, uint32_t realSize)
    : sharedUsedBlockCount(0), pageCount(0), peakUsedBlockCount(0), canGrow(1), bucketSize(size),
      realBlockSize(realSize)
{
}

BucketAllocator::BucketAllocator(const char* name, size_t blockSize, size_t bucketsCount, size_t largeBlockSize,
                                 size_t maxLargeBlocks)
    : BaseAllocator(name), m_BucketGranularity(static_cast<uint32_t>(blockSize)),
      m_BucketGranularityBitShift(HighestBit(static_cast<uint32_t>(blockSize))),
      m_MaxBucketSize(static_cast<uint32_t>(blockSize * bucketsCount)), m_LargeBlockSize(largeBlockSize),
      m_LargeBlocks(nullptr), m_LargeBlockCount(0), m_PageCursor(0),
      m_MaxLargeBlocks(static_cast<int>(maxLargeBlocks < static_cast<size_t>(kMaxLargeBlocksLimit)
                                            ? maxLargeBlocks
                                            : static_cast<size_t>(kMaxLargeBlocksLimit))),
      m_Buckets(nullptr), m_BucketsCount(static_cast<int>(bucketsCount)), m_ThreadCaches(nullptr),
      m_NextLiveAllocator(nullptr), m_HasPageIndexTable(false), m_OwnersFence(true)
{
    // The page cursor is a signed 32-bit offset: a large block it cannot
    // address is refused, which leaves the allocator unable to grow.
    if (largeBlockSize > static_cast<size_t>(INT_MAX) - kPageSize)
        m_MaxLargeBlocks = 0;
    // The unused first page of each large block holds the table when it
    // lies inside the block and has room for every page.
    m_HasPageIndexTable = bucketsCount <= 256 && largeBlockSize >= 2 * static_cast<size_t>(kPageSize) &&
                          largeBlockSize / kPageSize <= static_cast<size_t>(kPageSize - kPageIndexTableOffset);

    m_Buckets = static_cast<Buckets**>(KAVEX_MALLOC(kMemDynamicArray, sizeof(Buckets*) * bucketsCount));
    for (int i = 0; i < m_BucketsCount; ++i)
    {
        const uint32_t bucketSize = static_cast<uint32_t>((i + 1) * blockSize);
        m_Buckets[i] = KAVEX_NEW_ALIGNED(Buckets, kMemDefault, 16)(bucketSize, GetRealBucketSize(bucketSize));
    }

    if (m_MaxLargeBlocks > 0)
        m_LargeBlocks = static_cast<LargeBlock*>(
            KAVEX_MALLOC_ALIGNED(kMemDefault, sizeof(LargeBlock) * static_cast<size_t>(m_MaxLargeBlocks), 16));

    if (m_LargeBlocks == nullptr || !AddLargeBlock())
    {
        for (int i = 0; i < m_BucketsCount; ++i)
            atomic_store_explicit(&m_Buckets[i]->canGrow, 0, Kavex::memory_order_seq_cst);
    }

    CacheRegistry& registry = Registry();
    Mutex::AutoLock lock(registry.mutex);
    m_OwnersFence = registry.ownersFence;
    m_NextLiveAllocator = registry.liveAllocators;
    registry.liveAllocators = this;
}

BucketAllocator::~BucketAllocator()
{
    {
        // Threads still holding a slot for this allocator find it gone and
        // never touch its caches again.
        CacheRegistry& registry = Registry();
        Mutex::AutoLock lock(registry.mutex);
        for (BucketAllocator** link = &registry.liveAllocators; *link != nullptr; link = &(*link)->m_NextLiveAllocator)
        {
            if (*link == this)
            {
                *link = m_NextLiveAllocator;
                break;
            }
        }
        for (int i = 0; i < kCacheSlots; ++i)
            if (t_CacheSlots[i].allocatorIdentifier == m_AllocatorIdentifier)
                t_CacheSlots[i].allocatorIdentifier = 0;
        ThreadCache* cache = atomic_load_explicit(&m_ThreadCaches, Kavex::memory_order_acquire);
        while (cache != nullptr)
        {
            ThreadCache* next = cache->next;
            free(cache);
            cache = next;
        }
        m_ThreadCaches = nullptr;
    }

    for (int i = 0; i < m_BucketsCount; ++i)
        KAVEX_DELETE(m_Buckets[i], kMemDefault);
    const int largeBlockCount = atomic_load_explicit(&m_LargeBlockCount, Kavex::memory_order_seq_cst);
    for (int i = 0; i < largeBlockCount; ++i)
        MemoryManager::LowLevelFree(m_LargeBlocks[i].start, m_LargeBlockSize);
    KAVEX_FREE(kMemDefault, m_LargeBlocks);
    KAVEX_FREE(kMemDynamicArray, m_Buckets);
}

uint32_t BucketAllocator::GetPageBucketSize(const void* p)
{
    const uintptr_t page = reinterpret_cast<uintptr_t>(p) & ~static_cast<uintptr_t>(kPageMask);
    return *reinterpret_cast<const uint32_t*>(page);
}

BucketAllocator::Buckets* BucketAllocator::GetBucketForPtr(const void* p) const
{
    // A block never crosses its page, so the caller's pointer finds the page
    // as well as the block start does.
    return m_Buckets[GetBucketIndexForSize(GetPageBucketSize(p))];
}

// Called with the large block mutex held, or from the constructor.
bool BucketAllocator::AddLargeBlock()
{
    const int index = atomic_load_explicit(&m_LargeBlockCount, Kavex::memory_order_seq_cst);
    if (index >= m_MaxLargeBlocks)
        return false;
    char* memory = static_cast<char*>(MemoryManager::LowLevelAllocate(m_LargeBlockSize));
    if (memory == nullptr)
        return false;

    LargeBlock& block = m_LargeBlocks[index];
    block.start = memory;
    block.end = memory + m_LargeBlockSize;
    block.firstPage =
        reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(memory) + kPageMask) & ~static_cast<uintptr_t>(kPageMask));

    // Published once the entry is filled, so that lock-free readers of the
    // table never see an unfilled one, and before the page cursor moves
    // into the block, so that the reserved size counts every block whose
    // pages are handed out.
    atomic_fetch_add_explicit(&m_LargeBlockCount, 1, Kavex::memory_order_seq_cst);
    // The page at the first boundary stays unused: the first page handed
    // out is the next one.
    int cursor = atomic_load_explicit(&m_PageCursor, Kavex::memory_order_seq_cst);
    while (!atomic_compare_exchange_weak_explicit(&m_PageCursor, &cursor, kPageSize | index,
                                                  Kavex::memory_order_seq_cst, Kavex::memory_order_seq_cst))
    {
    }
    return true;
}

bool BucketAllocator::AddMoreBuckets(Buckets* bucket)
{
    const int cursor = atomic_fetch_add_explicit(&m_PageCursor, kPageSize, Kavex::memory_order_seq_cst) + kPageSize;
    const int index = cursor & 0xff;
    if (static_cast<long long>(cursor) < static_cast<long long>(m_LargeBlockSize))
    {
        char* page = m_LargeBlocks[index].firstPage + ((cursor - kPageSize) & ~0xff);
        if (m_HasPageIndexTable)
            PageIndexTable(m_LargeBlocks[index])[(page - m_LargeBlocks[index].firstPage) / kPageSize] =
                static_cast<uint8_t>(GetBucketIndexForSize(bucket->bucketSize));
        atomic_fetch_add_explicit(&bucket->pageCount, 1, Kavex::memory_order_seq_cst);
        // Every block of the page is written next: back its small pages in
        // one request instead of a fault each.
        PopulatePages(page, kPageSize);
        AddBlockToBuckets(bucket, page, kPageSize);
        return true;
    }

    // The current large block is used up; only the first thread to see it
    // adds the next one.
    Mutex::AutoLock lock(m_LargeBlockMutex);
    if ((atomic_load_explicit(&m_PageCursor, Kavex::memory_order_seq_cst) & 0xff) != index)
        return true;
    if (AddLargeBlock())
        return true;
    int canGrow = 1;
    atomic_compare_exchange_strong_explicit(&bucket->canGrow, &canGrow, 0, Kavex::memory_order_seq_cst,
                                            Kavex::memory_order_seq_cst);
    return false;
}

void BucketAllocator::AddBlockToBuckets(Buckets* bucket, void* page, int pageSize)
{
    char* const pageStart = static_cast<char*>(page);
    *reinterpret_cast<uint32_t*>(pageStart) = bucket->bucketSize;

    // Cut the page's blocks into chains of a cache's batch, link the chains
    // into one list, then publish it with one swap.
    const uint32_t stride = bucket->realBlockSize;
    char* const last = pageStart + pageSize - stride;
    char* firstChain = nullptr;
    char* lastChain = nullptr;
    char* chainTail = nullptr;
    intptr_t chainLength = 0;
    for (char* block = pageStart + kPageHeaderSize; block <= last; block += stride)
    {
        SetChainNext(block, nullptr);
        if (chainLength == 0 || chainLength == kCacheBatch)
        {
            if (lastChain != nullptr)
            {
                SetChainLength(lastChain, chainLength);
                atomic_node_detail::StoreNext(AsNode(lastChain), AsNode(block));
            }
            else
                firstChain = block;
            lastChain = block;
            chainLength = 0;
        }
        else
            SetChainNext(chainTail, block);
        chainTail = block;
        ++chainLength;
    }
    if (firstChain == nullptr)
        return;
    SetChainLength(lastChain, chainLength);
    bucket->freeList.PushAll(AsNode(firstChain), AsNode(lastChain));
}

char* BucketAllocator::PopSharedChain(Buckets* bucket)
{
    return AsBlock(bucket->freeList.Pop());
}

bool BucketAllocator::GrowBucket(Buckets* bucket)
{
    if (atomic_load_explicit(&bucket->canGrow, Kavex::memory_order_seq_cst) == 0)
        return false;
    const int pageCount = atomic_load_explicit(&bucket->pageCount, Kavex::memory_order_seq_cst);
    Mutex::AutoLock lock(bucket->growMutex);
    // Another thread may have added a page while this one waited.
    if (pageCount != atomic_load_explicit(&bucket->pageCount, Kavex::memory_order_seq_cst))
        return true;
    return AddMoreBuckets(bucket);
}

inline __attribute__((always_inline)) BucketAllocator::ThreadCache* BucketAllocator::FindThreadCache()
{
    if (__builtin_expect(t_CacheSlots[0].allocatorIdentifier == m_AllocatorIdentifier, 1))
        return t_CacheSlots[0].cache;
    return FindThreadCacheSlow();
}

__attribute__((noinline)) BucketAllocator::ThreadCache* BucketAllocator::FindThreadCacheSlow()
{
    for (int i = 1; i < kCacheSlots; ++i)
        if (t_CacheSlots[i].allocatorIdentifier == m_AllocatorIdentifier)
            return t_CacheSlots[i].cache;
    if (t_CachesClosed)
        return nullptr;
    return AcquireThreadCache();
}

BucketAllocator::ThreadCache* BucketAllocator::AcquireThreadCache()
{
    CacheRegistry& registry = Registry();
    Mutex::AutoLock lock(registry.mutex);

    // A free slot, or one whose allocator is gone.
    int slot = -1;
    for (int i = 0; i < kCacheSlots && slot < 0; ++i)
    {
        const int identifier = t_CacheSlots[i].allocatorIdentifier;
        bool live = false;
        for (BucketAllocator* a = registry.liveAllocators; a != nullptr && !live && identifier != 0;
             a = a->m_NextLiveAllocator)
            live = a->m_AllocatorIdentifier == identifier;
        if (!live)
            slot = i;
    }
    if (slot < 0)
        return nullptr;
    // No way to return a cache at thread exit: work without one.
    if (!thread_cache_registry::ArmThreadExit())
        return nullptr;

    ThreadCache* cache = atomic_load_explicit(&m_ThreadCaches, Kavex::memory_order_acquire);
    while (cache != nullptr && atomic_load_explicit(&cache->inUse, Kavex::memory_order_relaxed) != 0)
        cache = cache->next;
    if (cache == nullptr)
    {
        // The system heap: a cache must not allocate through the manager.
        // Whole cache lines of its own, so that threads never write a line
        // that another thread's cache shares.
        const size_t size = (sizeof(ThreadCache) + sizeof(ThreadCache::Bin) * static_cast<size_t>(m_BucketsCount) +
                             kCacheLineSize - 1) &
                            ~(kCacheLineSize - 1);
        cache = static_cast<ThreadCache*>(aligned_alloc(kCacheLineSize, size));
        if (cache == nullptr)
            return nullptr;
        memset(static_cast<void*>(cache), 0, size);
        cache->next = atomic_load_explicit(&m_ThreadCaches, Kavex::memory_order_relaxed);
        atomic_store_explicit(&m_ThreadCaches, cache, Kavex::memory_order_release);
    }
    atomic_store_explicit(&cache->inUse, 1, Kavex::memory_order_relaxed);
    t_CacheSlots[slot].allocatorIdentifier = m_AllocatorIdentifier;
    t_CacheSlots[slot].cache = cache;
    return cache;
}

// With the registry lock held: the cache's blocks go back to the shared
// lists and its counts to the shared counts; it waits for another thread.
void BucketAllocator::ReturnThreadCache(ThreadCache* cache)
{
    for (int i = 0; i < m_BucketsCount; ++i)
    {
        ThreadCache::Bin& bin = cache->bins[i];
        Buckets* bucket = m_Buckets[i];
        if (bin.head != nullptr)
        {
            SetChainLength(bin.head, bin.length);
            bucket->freeList.Push(AsNode(bin.head));
        }
        bin.head = nullptr;
        bin.length = 0;
        bin.peakMark = 0;
        // Cleared before the shared count takes it, so that a sum that
        // runs meanwhile may miss it but never counts it twice.
        const intptr_t net = atomic_load_explicit(&bin.net, Kavex::memory_order_relaxed);
        atomic_store_explicit(&bin.net, 0, Kavex::memory_order_relaxed);
        atomic_fetch_add_explicit(&bucket->sharedUsedBlockCount, net, Kavex::memory_order_seq_cst);
    }
    atomic_store_explicit(&cache->inUse, 0, Kavex::memory_order_relaxed);
}

void BucketAllocator::ThreadCleanup()
{
    CacheRegistry& registry = Registry();
    Mutex::AutoLock lock(registry.mutex);
    for (int i = 0; i < kCacheSlots; ++i)
    {
        if (t_CacheSlots[i].allocatorIdentifier != m_AllocatorIdentifier)
            continue;
        ReturnThreadCache(t_CacheSlots[i].cache);
        t_CacheSlots[i].allocatorIdentifier = 0;
        t_CacheSlots[i].cache = nullptr;
    }
}

void BucketAllocator::ReturnThreadCachesAtThreadExit(void*)
{
    t_CachesClosed = true;
    CacheRegistry& registry = Registry();
    ReturnBucketCachesAtThreadExit();
    // The callbacks take the lock themselves; the list only grows.
    int callbackCount;
    {
        Mutex::AutoLock lock(registry.mutex);
        callbackCount = registry.exitCallbackCount;
    }
    for (int i = 0; i < callbackCount; ++i)
        registry.exitCallbacks[i]();
}

void BucketAllocator::ReturnBucketCachesAtThreadExit()
{
    CacheRegistry& registry = Registry();
    Mutex::AutoLock lock(registry.mutex);
    for (int i = 0; i < kCacheSlots; ++i)
    {
        const int identifier = t_CacheSlots[i].allocatorIdentifier;
        if (identifier == 0)
            continue;
        for (BucketAllocator* a = registry.liveAllocators; a != nullptr; a = a->m_NextLiveAllocator)
        {
            if (a->m_AllocatorIdentifier == identifier)
            {
                a->ReturnThreadCache(t_CacheSlots[i].cache);
                break;
            }
        }
        t_CacheSlots[i].allocatorIdentifier = 0;
        t_CacheSlots[i].cache = nullptr;
    }
}

intptr_t BucketAllocator::SumUsedBlocks(int bucketIndex) const
{
    intptr_t total = atomic_load_explicit(&m_Buckets[bucketIndex]->sharedUsedBlockCount, Kavex::memory_order_seq_cst);
    for (const ThreadCache* cache = atomic_load_explicit(&m_ThreadCaches, Kavex::memory_order_acquire);
         cache != nullptr; cache = cache->next)
        total += atomic_load_explicit(&cache->bins[bucketIndex].net, Kavex::memory_order_relaxed);
    // A sum taken while blocks move between threads may catch a free
    // before the allocation it undoes.
    return total < 0 ? 0 : total;
}

__attribute__((noinline)) void BucketAllocator::RaisePeak(int bucketIndex, intptr_t* mark, intptr_t net)
{
    const intptr_t used = SumUsedBlocks(bucketIndex);
    const intptr_t peak = RaiseToAtLeast(&m_Buckets[bucketIndex]->peakUsedBlockCount, used);
    // While the other threads stand still, the bucket's count passes its
    // peak exactly when this thread's net passes the mark.
    *mark = net + (peak - used);
}

// Called from inside the cache when its bin is empty: a chain from the
// shared list, a new page, or at last the blocks other threads hold.
__attribute__((noinline)) char* BucketAllocator::RefillCache(ThreadCache* cache, int bucketIndex)
{
    Buckets* bucket = m_Buckets[bucketIndex];
    ThreadCache::Bin& bin = cache->bins[bucketIndex];
    for (;;)
    {
        if (char* chain = PopSharedChain(bucket))
        {
            bin.head = chain;
            bin.length = ChainLength(chain);
            return chain;
        }
        if (!GrowBucket(bucket) && !StealFromOtherCaches(cache, bucketIndex))
            return nullptr;
    }
}

// A bucket that cannot grow any more must still serve the blocks that
// threads hold in their caches, as if they had been in the shared list all
// along: a stealer marks every other cache, makes sure through the
// process-wide barrier that each owner either shows itself inside a call
// (its blocks are in use then, and it leaves the call soon) or will see the
// mark on entry and wait, and moves the bins of the owners outside to the
// shared list. Only the bins of the bucket asked for are taken.
__attribute__((noinline)) bool BucketAllocator::StealFromOtherCaches(ThreadCache* self, int bucketIndex)
{
    CacheRegistry& registry = Registry();
    Mutex::AutoLock lock(registry.mutex);
    ThreadCache* const first = atomic_load_explicit(&m_ThreadCaches, Kavex::memory_order_acquire);
    bool anyOther = false;
    for (ThreadCache* cache = first; cache != nullptr; cache = cache->next)
    {
        if (cache == self || atomic_load_explicit(&cache->inUse, Kavex::memory_order_relaxed) == 0)
            continue;
        atomic_store_explicit(&cache->stealPending, 1, Kavex::memory_order_relaxed);
        anyOther = true;
    }
    if (!anyOther)
        return false;
    thread_cache_registry::BarrierBeforeSteal();

    bool stole = false;
    Buckets* bucket = m_Buckets[bucketIndex];
    for (ThreadCache* cache = first; cache != nullptr; cache = cache->next)
    {
        if (cache == self || atomic_load_explicit(&cache->inUse, Kavex::memory_order_relaxed) == 0)
            continue;
        if (atomic_load_explicit(&cache->insideCall, Kavex::memory_order_acquire) == 0)
        {
            ThreadCache::Bin& bin = cache->bins[bucketIndex];
            if (bin.head != nullptr)
            {
                SetChainLength(bin.head, bin.length);
                bucket->freeList.Push(AsNode(bin.head));
                bin.head = nullptr;
                bin.length = 0;
                stole = true;
            }
        }
        atomic_store_explicit(&cache->stealPending, 0, Kavex::memory_order_release);
    }
    return stole;
}

__attribute__((noinline)) void* BucketAllocator::AllocateShared(int bucketIndex, size_t size, int align)
{
    Buckets* bucket = m_Buckets[bucketIndex];
    char* block = PopSharedChain(bucket);
    while (block == nullptr)
    {
        if (!GrowBucket(bucket) && !StealFromOtherCaches(nullptr, bucketIndex))
            return nullptr;
        block = PopSharedChain(bucket);
    }
    const intptr_t length = ChainLength(block);
    if (length > 1)
    {
        char* rest = ChainNext(block);
        SetChainLength(rest, length - 1);
        bucket->freeList.Push(AsNode(rest));
    }
    atomic_fetch_add_explicit(&bucket->sharedUsedBlockCount, 1, Kavex::memory_order_seq_cst);
    RaiseToAtLeast(&bucket->peakUsedBlockCount, SumUsedBlocks(bucketIndex));
    return WriteBlockHeader(block, size, align);
}

void BucketAllocator::DeallocateShared(int bucketIndex, void* blockStart)
{
    Buckets* bucket = m_Buckets[bucketIndex];
    char* block = static_cast<char*>(blockStart);
    SetChainNext(block, nullptr);
    SetChainLength(block, 1);
    bucket->freeList.Push(AsNode(block));
    atomic_fetch_sub_explicit(&bucket->sharedUsedBlockCount, 1, Kavex::memory_order_seq_cst);
}

void* BucketAllocator::Allocate(size_t size, int align)
{
    if (align > kMaxAlignment || size > m_MaxBucketSize)
        return nullptr;
    return AllocateSmall(size, align);
}

void* BucketAllocator::AllocateSmall(size_t size, int align)
{
    // Allocate's own test; a bigger size would index past the buckets.
    Assert(size <= m_MaxBucketSize && align <= kMaxAlignment);
    const int bucketIndex = GetBucketIndexForSize(size);
    ThreadCache* cache = FindThreadCache();
    if (__builtin_expect(cache == nullptr, 0))
        return AllocateShared(bucketIndex, size, align);

    EnterCache(cache, m_OwnersFence);
    ThreadCache::Bin& bin = cache->bins[bucketIndex];
    char* block = bin.head;
    if (__builtin_expect(block == nullptr, 0))
    {
        block = RefillCache(cache, bucketIndex);
        if (block == nullptr)
        {
            LeaveCache(cache);
            return nullptr;
        }
    }
    bin.head = ChainNext(block);
    --bin.length;
    const intptr_t net = atomic_load_explicit(&bin.net, Kavex::memory_order_relaxed) + 1;
    atomic_store_explicit(&bin.net, net, Kavex::memory_order_relaxed);
    if (__builtin_expect(net > bin.peakMark, 0))
        RaisePeak(bucketIndex, &bin.peakMark, net);
    LeaveCache(cache);
    return WriteBlockHeader(block, size, align);
}

void BucketAllocator::DeallocateSmall(void* p)
{
    char* const block = static_cast<char*>(AllocationHeader::GetRawPtr(p));
    const int bucketIndex = GetBucketIndexForBlock(p);
    AssertMsg(bucketIndex >= 0 && bucketIndex < m_BucketsCount,
              "a block freed to the buckets that no bucket handed out");
    ThreadCache* cache = FindThreadCache();
    if (__builtin_expect(cache == nullptr, 0))
    {
        DeallocateShared(bucketIndex, block);
        return;
    }

    EnterCache(cache, m_OwnersFence);
    ThreadCache::Bin& bin = cache->bins[bucketIndex];
    SetChainNext(block, bin.head);
    bin.head = block;
    if (__builtin_expect(++bin.length > kCacheLimit, 0))
    {
        // Hand the newest batch back in one swap.
        char* tail = block;
        for (int i = 1; i < kCacheBatch; ++i)
            tail = ChainNext(tail);
        bin.head = ChainNext(tail);
        bin.length -= kCacheBatch;
        SetChainNext(tail, nullptr);
        SetChainLength(block, kCacheBatch);
        m_Buckets[bucketIndex]->freeList.Push(AsNode(block));
    }
    atomic_store_explicit(&bin.net, atomic_load_explicit(&bin.net, Kavex::memory_order_relaxed) - 1,
                          Kavex::memory_order_relaxed);
    LeaveCache(cache);
}

void BucketAllocator::Deallocate(void* p)
{
    DeallocateSmall(p);
}

bool BucketAllocator::TryDeallocate(void* p)
{
    if (!ContainsBlock(p))
        return false;
    DeallocateSmall(p);
    return true;
}

void* BucketAllocator::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }

    void* blockStart = AllocationHeader::GetRawPtr(p);
    const uint32_t bucketSize = GetPageBucketSize(p);
    // An alignment above 16 cannot be met in place; Allocate refuses it too.
    if (bucketSize < size || align > kMaxAlignment)
    {
        void* moved = Allocate(size, align);
        if (moved == nullptr)
            return nullptr;
        memcpy(moved, p, bucketSize < size ? bucketSize : size);
        DeallocateSmall(p);
        return moved;
    }

    // The block stays. A new alignment can move the caller's bytes by the
    // padding: move the contents before the header is written over them.
    const size_t padding = AllocationHeader::GetRequiredPadding(blockStart, static_cast<size_t>(align));
    char* const newBlock = static_cast<char*>(blockStart) + padding + AllocationHeader::kHeaderSize;
    if (newBlock != p)
    {
        const size_t oldSize = AllocationHeader::GetRequestedSize(p);
        memmove(newBlock, p, oldSize < size ? oldSize : size);
    }
    return WriteBlockHeader(blockStart, size, align);
}

bool BucketAllocator::Contains(const void* p) const
{
    return ContainsBlock(p);
}

size_t BucketAllocator::GetPtrSize(const void* p) const
{
    if (!ContainsBlock(p))
        return 0;
    return GetPageBucketSize(p);
}

size_t BucketAllocator::GetRequestedPtrSize(const void* p) const
{
    return AllocationHeader::GetRequestedSize(p);
}

ProfilerAllocationHeader* BucketAllocator::GetProfilerHeader(const void* p) const
{
    return AllocationHeader::GetProfilerHeader(p);
}

size_t BucketAllocator::GetUsedBlockCountOfBucket(int bucketIndex) const
{
    // Under the registry lock no cache is being returned, so the sum sees
    // each cache's count once.
    Mutex::AutoLock lock(Registry().mutex);
    const intptr_t used = SumUsedBlocks(bucketIndex);
    // A sum taken while threads hand blocks to each other may also catch an
    // allocation before the free that preceded it; the peak takes what was
    // read, so that it never reads below a used count read before.
    RaiseToAtLeast(&m_Buckets[bucketIndex]->peakUsedBlockCount, used);
    return static_cast<size_t>(used);
}

size_t BucketAllocator::GetPeakUsedBlockCountOfBucket(int bucketIndex) const
{
    Mutex::AutoLock lock(Registry().mutex);
    const intptr_t used = SumUsedBlocks(bucketIndex);
    // The peak takes what this read sees, so that successive reads never
    // go down and never fall below a used count read before.
    return static_cast<size_t>(RaiseToAtLeast(&m_Buckets[bucketIndex]->peakUsedBlockCount, used));
}

size_t BucketAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    for (int i = 0; i < m_BucketsCount; ++i)
        total += static_cast<size_t>(m_Buckets[i]->bucketSize) * GetUsedBlockCountOfBucket(i);
    return total;
}

size_t BucketAllocator::GetPeakAllocatedMemorySize() const
{
    size_t total = 0;
    for (int i = 0; i < m_BucketsCount; ++i)
        total += static_cast<size_t>(m_Buckets[i]->bucketSize) * GetPeakUsedBlockCountOfBucket(i);
    return total;
}

size_t BucketAllocator::GetReservedMemorySize() const
{
    return m_LargeBlockSize *
           static_cast<size_t>(atomic_load_explicit(&m_LargeBlockCount, Kavex::memory_order_seq_cst));
}

#include "Runtime/Allocator/DynamicHeapAllocator.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/HeapThreadCache.h"
#include "Runtime/Allocator/LargePageAdvice.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Threads/Thread.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Spare memory is still allocated as far as the system allocator knows: it
// is poisoned while it waits, so that a use after free of a large block or
// a pool is still caught.
#define KAVEX_POISON_SPARE(p, bytes) ASAN_POISON_MEMORY_REGION(p, bytes)
#define KAVEX_UNPOISON_SPARE(p, bytes) ASAN_UNPOISON_MEMORY_REGION(p, bytes)
#else
#define KAVEX_POISON_SPARE(p, bytes) ((void)(p), (void)(bytes))
#define KAVEX_UNPOISON_SPARE(p, bytes) ((void)(p), (void)(bytes))
#endif

namespace
{
const char* const kDynamicHeapAllocatorSource = "Runtime/Allocator/DynamicHeapAllocator";
const int kSizeOverflowLine = 95;

// Large allocations get this many tries; each failed one but the last is
// followed by a pause that grows by 50 ms.
const int kLargeAllocationAttempts = 5;

// Holds the mutex for its lifetime when asked to.
class ConditionalLock
{
public:
    ConditionalLock(Mutex& mutex, bool lock) : m_Mutex(lock ? &mutex : nullptr)
    {
        if (m_Mutex != nullptr)
            m_Mutex->Lock();
    }
    ~ConditionalLock()
    {
        if (m_Mutex != nullptr)
            m_Mutex->Unlock();
    }
    ConditionalLock(const ConditionalLock&) = delete;
    ConditionalLock& operator=(const ConditionalLock&) = delete;

private:
    Mutex* m_Mutex;
};

int HighestBit(uint64_t value)
{
    return 63 - __builtin_clzll(value);
}

// The TLSF request for a block of size bytes at align: the raw need (header
// plus the largest padding) rounded up to a step of 1/64 to 1/32 of itself,
// so that a freed block of a size class serves every request that rounds to
// it. False when the size does not fit the header's size field or the
// rounded request does not fit 32 bits.
bool RoundedRequestSize(size_t size, int align, size_t& rounded)
{
    if (size > AllocationHeader::kMaxRequestedSize)
        return false;
    const uint64_t real = AllocationHeader::CalculateNeededAllocationSize(size, static_cast<size_t>(align));
    if (real < 32)
    {
        rounded = static_cast<size_t>(real);
        return true;
    }
    const uint64_t step = uint64_t(1) << (HighestBit(real) - 5);
    if (real + step - 1 > 0xffffffffull)
        return false;
    rounded = static_cast<size_t>((real + step - 1) & ~(step - 1));
    return true;
}

void ReportSizeOverflow()
{
    DebugStringToFile("Size overflow in allocator.", 0, kDynamicHeapAllocatorSource, kSizeOverflowLine,
                      static_cast<LogMessageFlags>(kLogFlagError | kLogFlagFatal));
}

// Usable bytes of a pool block: the TLSF block behind the header and padding.
size_t PoolBlockUsableSize(const void* p)
{
    const size_t padding = AllocationHeader::GetPadding(p);
    return tlsf_block_size(AllocationHeader::GetRawPtr(p)) - AllocationHeader::kHeaderSize - padding;
}

void CountBlockBySize(int* counts, int slots, size_t size)
{
    if (slots <= 0 || size == 0)
        return;
    int slot = HighestBit(size);
    if (slot >= slots)
        slot = slots - 1;
    ++counts[slot];
}
} // namespace

// ---------------------------------------------------------------------------
// The bucket allocator in front of the heap. Its class derives from
// BaseAllocator; the heap uses it only through that interface: Allocate
// (which refuses alignments above 16 and sizes above its largest bucket),
// Reallocate, Deallocate, TryDeallocate (true only inside its large blocks),
// Contains and GetPtrSize (the bucket size of a block's page, 0 outside its
// large blocks). Until its header exists no heap can be given one.
// ---------------------------------------------------------------------------
#if __has_include("Runtime/Allocator/BucketAllocator.h")
#include "Runtime/Allocator/BucketAllocator.h"
template<class LLAllocator>
BaseAllocator* DynamicHeapAllocator<LLAllocator>::AsBaseAllocator(BucketAllocator* bucketAllocator)
{
    return bucketAllocator;
}
#else
template<class LLAllocator>
BaseAllocator* DynamicHeapAllocator<LLAllocator>::AsBaseAllocator(BucketAllocator*)
{
    return nullptr;
}
#endif

namespace
{
// Bucket blocks are 16-byte aligned with room for 15 bytes of padding.
const int kMaxBucketAlignment = 16;
} // namespace

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::BucketAllocate(size_t size, int align)
{
    if (align > kMaxBucketAlignment)
        return nullptr;
    return m_BucketAllocator->Allocate(size, align);
}

// ---------------------------------------------------------------------------

template<class LLAllocator>
DynamicHeapAllocator<LLAllocator>::DynamicHeapAllocator(unsigned int poolIncrementSize, size_t splitLimit,
                                                        bool useLocking, BucketAllocator* bucketAllocator,
                                                        const char* name)
    : BaseAllocator(name), m_BucketAllocator(bucketAllocator != nullptr ? AsBaseAllocator(bucketAllocator) : nullptr),
      m_SplitLimit(splitLimit), m_UseLocking(useLocking), m_RequestedPoolSize(poolIncrementSize),
      m_FirstLargeAllocation(nullptr), m_SpareBlockCount(0), m_SpareBytes(0), m_SystemMemoryBudget(SIZE_MAX),
      m_SystemMemoryInUse(0), m_PoolRangeCount(0), m_HasThreadCaches(false), m_OwnersFence(true), m_Caches(nullptr),
      m_Depots(nullptr), m_NextCachingHeap(nullptr)
{
    InitList(m_SmallTLSFPools);
    InitList(m_LargeTLSFPools);
    for (uint64_t& range : m_PoolRanges)
        range = 0;
}

template<class LLAllocator>
DynamicHeapAllocator<LLAllocator>::~DynamicHeapAllocator()
{
    if (m_HasThreadCaches)
        DestroyThreadCaches();
    Mutex::AutoLock lock(m_DHAMutex);
    PoolList* lists[] = {&m_SmallTLSFPools, &m_LargeTLSFPools};
    for (PoolList* list : lists)
    {
        while (!IsEmpty(*list))
        {
            PoolElement* pool = list->m_Next;
            Unlink(pool);
            tlsf_destroy(pool->m_TlsfPool);
            RemovePoolRange(pool);
            MemoryManager::LowLevelFree(pool->m_Memory, pool->m_Size);
            MemoryManager::LowLevelFree(pool, sizeof(PoolElement));
        }
    }
    // Blocks still held die with the heap, like those of its pools.
    while (m_FirstLargeAllocation != nullptr)
    {
        LargeAllocations* allocation = m_FirstLargeAllocation;
        m_FirstLargeAllocation = allocation->m_Next;
        MemoryManager::LowLevelFree(allocation->m_Memory, allocation->m_SystemBytes);
        MemoryManager::LowLevelFree(allocation, sizeof(LargeAllocations));
    }
    ReleaseSpareBlocks();
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::ObtainSystemMemory(size_t minBytes, size_t maxBytes, bool forLargeAllocation,
                                                            size_t& bytes)
{
    int best = -1;
    for (int i = 0; i < m_SpareBlockCount; ++i)
    {
        const size_t spare = m_SpareBlocks[i].m_Bytes;
        if (spare >= minBytes && spare <= maxBytes && (best < 0 || spare < m_SpareBlocks[best].m_Bytes))
            best = i;
    }
    if (best >= 0)
    {
        void* memory = m_SpareBlocks[best].m_Memory;
        bytes = m_SpareBlocks[best].m_Bytes;
        m_SpareBytes -= bytes;
        --m_SpareBlockCount;
        memmove(&m_SpareBlocks[best], &m_SpareBlocks[best + 1], (m_SpareBlockCount - best) * sizeof(SpareBlock));
        KAVEX_UNPOISON_SPARE(memory, bytes);
        return memory;
    }
    bytes = minBytes;
    void* memory = WithinBudget(minBytes) ? MemoryManager::LowLevelAllocate(minBytes) : nullptr;
    if (memory == nullptr && m_SpareBlockCount != 0)
    {
        // Memory kept back must never be the reason a request fails.
        ReleaseSpareBlocks();
        memory = WithinBudget(minBytes) ? MemoryManager::LowLevelAllocate(minBytes) : nullptr;
    }
    if (memory != nullptr)
        m_SystemMemoryInUse += minBytes;
    // A large allocation is the caller's to fill, so large pages cost it
    // no extra memory; a pool may stay sparse and keeps small pages.
    if (memory != nullptr && forLargeAllocation && minBytes >= kLargePageAdviceMinimum)
        AdviseLargePages(memory, minBytes);
    return memory;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::RetireSystemMemory(void* memory, size_t bytes)
{
    if (bytes > kMaxSpareBytes)
    {
        MemoryManager::LowLevelFree(memory, bytes);
        m_SystemMemoryInUse -= bytes;
        return;
    }
    while (m_SpareBlockCount == kMaxSpareBlocks || m_SpareBytes + bytes > kMaxSpareBytes)
    {
        KAVEX_UNPOISON_SPARE(m_SpareBlocks[0].m_Memory, m_SpareBlocks[0].m_Bytes);
        MemoryManager::LowLevelFree(m_SpareBlocks[0].m_Memory, m_SpareBlocks[0].m_Bytes);
        m_SystemMemoryInUse -= m_SpareBlocks[0].m_Bytes;
        m_SpareBytes -= m_SpareBlocks[0].m_Bytes;
        --m_SpareBlockCount;
        memmove(&m_SpareBlocks[0], &m_SpareBlocks[1], m_SpareBlockCount * sizeof(SpareBlock));
    }
    m_SpareBlocks[m_SpareBlockCount].m_Memory = memory;
    m_SpareBlocks[m_SpareBlockCount].m_Bytes = bytes;
    ++m_SpareBlockCount;
    m_SpareBytes += bytes;
    KAVEX_POISON_SPARE(memory, bytes);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::ReleaseSpareBlocks()
{
    Mutex::AutoLock lock(m_DHAMutex);
    for (int i = 0; i < m_SpareBlockCount; ++i)
    {
        KAVEX_UNPOISON_SPARE(m_SpareBlocks[i].m_Memory, m_SpareBlocks[i].m_Bytes);
        MemoryManager::LowLevelFree(m_SpareBlocks[i].m_Memory, m_SpareBlocks[i].m_Bytes);
        m_SystemMemoryInUse -= m_SpareBlocks[i].m_Bytes;
    }
    m_SpareBlockCount = 0;
    m_SpareBytes = 0;
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetSpareMemorySize() const
{
    Mutex::AutoLock lock(m_DHAMutex);
    return m_SpareBytes;
}

template<class LLAllocator>
int DynamicHeapAllocator<LLAllocator>::GetSpareBlockCount() const
{
    Mutex::AutoLock lock(m_DHAMutex);
    return m_SpareBlockCount;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::InitList(PoolList& list)
{
    memset(&list, 0, sizeof(list));
    list.m_Next = &list;
    list.m_Prev = &list;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Unlink(PoolElement* pool)
{
    Mutex::AutoLock lock(m_DHAMutex);
    pool->m_Prev->m_Next = pool->m_Next;
    pool->m_Next->m_Prev = pool->m_Prev;
    pool->m_Prev = pool->m_Next = nullptr;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::PushFront(PoolList& list, PoolElement* pool)
{
    Mutex::AutoLock lock(m_DHAMutex);
    pool->m_Prev = &list;
    pool->m_Next = list.m_Next;
    list.m_Next->m_Prev = pool;
    list.m_Next = pool;
}

template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolElement* DynamicHeapAllocator<LLAllocator>::GetActivePool(size_t size)
{
    PoolList& list = GetPoolList(size);
    return IsEmpty(list) ? nullptr : list.m_Next;
}

template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::PoolElement*
DynamicHeapAllocator<LLAllocator>::FindPoolFromPtr(const void* p) const
{
    const PoolList* lists[] = {&m_SmallTLSFPools, &m_LargeTLSFPools};
    for (const PoolList* list : lists)
        for (PoolElement* pool = list->m_Next; pool != list; pool = pool->m_Next)
            if (pool->Contains(p))
                return pool;
    return nullptr;
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::RaisePeak()
{
    // The counter still holds the cached blocks, which the caches' nets
    // take out again.
    const size_t total = CachedFigure(m_TotalRequestedBytes, SumCacheNetBytes());
    if (total > m_PeakRequestedBytes)
        StoreCounter(m_PeakRequestedBytes, total);
    return total;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Allocate(size_t size, int align)
{
    if (m_BucketAllocator != nullptr)
    {
        if (void* p = BucketAllocate(size, align))
            return p;
    }

    // A request of a cache class takes its class size from the pools, so
    // that the block serves every request of its class once it is freed.
    const int cls = m_HasThreadCaches && align <= kMaxBucketAlignment ? heap_cache::ClassOfRequest(size) : -1;

    // Reported before the lock is taken: logging may allocate.
    size_t rounded;
    if (!RoundedRequestSize(cls >= 0 ? heap_cache::ClassSize(cls) : size, align, rounded))
    {
        ReportSizeOverflow();
        return nullptr;
    }
    if (cls >= 0)
    {
        if (void* p = AllocateFromThreadCache(size, align, cls, rounded))
            return p;
    }

    for (bool stole = false;; stole = true)
    {
        {
            ConditionalLock lock(m_DHAMutex, m_UseLocking);
            if (void* p = AllocateFromPools(size, align, rounded))
            {
                RaisePeak();
                return p;
            }
            // Only small requests may make pools; blocks parked in the
            // caches come first when no pool could be made.
            if (stole || !m_HasThreadCaches || size >= m_RequestedPoolSize / 4)
                return AllocateLarge(size, align);
        }
        if (!StealCachedBlocks())
        {
            ConditionalLock lock(m_DHAMutex, m_UseLocking);
            return AllocateLarge(size, align);
        }
    }
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateFromPools(size_t size, int align, size_t rounded)
{
    PoolList& list = GetPoolList(rounded);
    PoolElement* pool = nullptr;
    void* block = nullptr;

    PoolElement* const front = IsEmpty(list) ? nullptr : list.m_Next;
    if (size < m_RequestedPoolSize && front != nullptr)
    {
        block = tlsf_memalign(front->m_TlsfPool, align, rounded);
        if (block != nullptr)
            pool = front;
    }
    // Only small requests walk the list or make pools.
    if (block == nullptr && size < m_RequestedPoolSize / 4)
    {
        for (PoolElement* candidate = list.m_Prev; candidate != &list; candidate = candidate->m_Prev)
        {
            if (candidate == front)
                continue; // already tried
            block = tlsf_memalign(candidate->m_TlsfPool, align, rounded);
            if (block != nullptr)
            {
                Unlink(candidate);
                PushFront(list, candidate);
                pool = candidate;
                break;
            }
        }
        if (block == nullptr)
            block = CreatePoolAndAllocate(list, size, align, rounded, pool);
    }
    if (block == nullptr)
        return nullptr;
    PopulateAhead(*pool, block, rounded);

    ++pool->m_AllocationCount;
    void* p = AllocationHeader::Init(block, size, align);
    AddToCounter(m_TotalRequestedBytes, PoolBlockUsableSize(p));
    AddToCounter(m_BookKeepingMemoryUsage, kPoolBlockBookKeeping);
    AddToCounter(m_NumAllocations, 1);
    return p;
}

namespace
{
// How far past a block's end a pool's pages are backed at once: a fresh pool
// hands out its blocks in address order, so the next ones land there.
const size_t kPopulateStep = 64 * kSmallPageSize;
// The split's header after a block's end, with room to spare.
const size_t kPopulateMargin = 32;
} // namespace

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::PopulateAhead(PoolElement& pool, void* block, size_t bytes)
{
    // The block and the header its split leaves after it are written next:
    // back the pages from the mark (or the block, when it lies past the
    // mark) up to a step past its end in one request instead of a fault
    // each. A block below the mark costs one comparison.
    char* const start = static_cast<char*>(block);
    char* const end = start + bytes + kPopulateMargin;
    if (__builtin_expect(end <= pool.m_PopulatedEnd, 1))
        return;
    char* const poolEnd = static_cast<char*>(pool.m_Memory) + pool.m_Size;
    char* const from = start > pool.m_PopulatedEnd ? start : pool.m_PopulatedEnd;
    const uintptr_t stepEnd =
        ((reinterpret_cast<uintptr_t>(end) + kSmallPageSize - 1) & ~(kSmallPageSize - 1)) + kPopulateStep;
    char* const to = stepEnd < reinterpret_cast<uintptr_t>(poolEnd) ? reinterpret_cast<char*>(stepEnd) : poolEnd;
    // Only whole pages are asked for: the partial page at from is the one
    // the previous block ended in, or the block's own header page, both
    // written already or about to be.
    PopulatePages(from, static_cast<size_t>(to - from));
    pool.m_PopulatedEnd = to;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::CreatePoolAndAllocate(PoolList& list, size_t size, int align, size_t rounded,
                                                               PoolElement*& pool)
{
    size_t poolSize = m_RequestedPoolSize;
    size_t obtained;
    void* memory = ObtainSystemMemory(poolSize, poolSize, false, obtained);
    while (memory == nullptr)
    {
        poolSize /= 2;
        if (poolSize <= 2 * size)
            return nullptr;
        memory = ObtainSystemMemory(poolSize, poolSize, false, obtained);
    }

    PoolElement* element = static_cast<PoolElement*>(MemoryManager::LowLevelAllocate(sizeof(PoolElement)));
    tlsf_t tlsf = element != nullptr ? tlsf_create(memory, poolSize) : nullptr;
    void* block = tlsf != nullptr ? tlsf_memalign(tlsf, align, rounded) : nullptr;
    if (block == nullptr)
    {
        // A pool too small for its control structure, or that cannot serve the
        // request it was made for, would only sit empty: give it back.
        MemoryManager::LowLevelFree(element, sizeof(PoolElement));
        RetireSystemMemory(memory, poolSize);
        return nullptr;
    }

    element->m_TlsfPool = tlsf;
    element->m_Memory = memory;
    element->m_Size = poolSize;
    element->m_AllocationCount = 0;
    // The caller backs the pages ahead of its block.
    element->m_PopulatedEnd = static_cast<char*>(memory);
    AddToCounter(m_TotalReservedBytes, poolSize);
    PushFront(list, element);
    AddPoolRange(element);
    pool = element;
    return block;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::AllocateLarge(size_t size, int align)
{
    const size_t allocatedBytes = AllocationHeader::CalculateNeededAllocationSize(size, static_cast<size_t>(align));
    // A spare block up to a quarter larger than needed serves; the rest of
    // it stays unused while the block lives.
    const size_t acceptedBytes = allocatedBytes + allocatedBytes / 4;
    size_t systemBytes = 0;
    void* memory = nullptr;
    for (int attempt = 1; memory == nullptr; ++attempt)
    {
        memory = ObtainSystemMemory(allocatedBytes, acceptedBytes, true, systemBytes);
        if (memory != nullptr)
            break;
        if (attempt == kLargeAllocationAttempts)
        {
            printf_console("DynamicHeapAllocator out of memory - Could not get memory for large allocation %llu!\n",
                           static_cast<unsigned long long>(size));
            return nullptr;
        }
        printf_console("DynamicHeapAllocator allocation probe %d failed - Could not get memory for large allocation "
                       "%llu.\n",
                       attempt, static_cast<unsigned long long>(size));
        Thread::Sleep(0.05 * attempt);
    }

    LargeAllocations* allocation =
        static_cast<LargeAllocations*>(MemoryManager::LowLevelAllocate(sizeof(LargeAllocations)));
    if (allocation == nullptr)
    {
        RetireSystemMemory(memory, systemBytes);
        return nullptr;
    }
    void* p = AllocationHeader::Init(memory, size, align);
    allocation->m_Memory = memory;
    allocation->m_ReturnedPtr = p;
    allocation->m_AllocatedBytes = allocatedBytes;
    allocation->m_RequestedSize = size;
    allocation->m_SystemBytes = systemBytes;
    AddToCounter(m_TotalReservedBytes, size);
    {
        Mutex::AutoLock lock(m_DHAMutex);
        allocation->m_Next = m_FirstLargeAllocation;
        m_FirstLargeAllocation = allocation;
    }
    AddToCounter(m_TotalRequestedBytes, size);
    AddToCounter(m_BookKeepingMemoryUsage, allocatedBytes - size);
    AddToCounter(m_NumAllocations, 1);
    RaisePeak();
    return p;
}

template<class LLAllocator>
typename DynamicHeapAllocator<LLAllocator>::LargeAllocations*
DynamicHeapAllocator<LLAllocator>::FindLarge(const void* p, LargeAllocations** previous) const
{
    LargeAllocations* before = nullptr;
    for (LargeAllocations* allocation = m_FirstLargeAllocation; allocation != nullptr;
         before = allocation, allocation = allocation->m_Next)
    {
        if (allocation->m_ReturnedPtr == p)
        {
            if (previous != nullptr)
                *previous = before;
            return allocation;
        }
    }
    return nullptr;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::ReleaseLarge(LargeAllocations* allocation, LargeAllocations* previous)
{
    AddToCounter(m_TotalRequestedBytes, 0 - (allocation->m_RequestedSize));
    AddToCounter(m_BookKeepingMemoryUsage, 0 - (allocation->m_AllocatedBytes - allocation->m_RequestedSize));
    AddToCounter(m_NumAllocations, -1);
    {
        Mutex::AutoLock lock(m_DHAMutex);
        if (previous != nullptr)
            previous->m_Next = allocation->m_Next;
        else
            m_FirstLargeAllocation = allocation->m_Next;
    }
    AddToCounter(m_TotalReservedBytes, 0 - (allocation->m_RequestedSize));
    RetireSystemMemory(allocation->m_Memory, allocation->m_SystemBytes);
    MemoryManager::LowLevelFree(allocation, sizeof(LargeAllocations));
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::DestroyPool(PoolElement* pool)
{
    Unlink(pool);
    RemovePoolRange(pool);
    tlsf_destroy(pool->m_TlsfPool);
    AddToCounter(m_TotalReservedBytes, 0 - (pool->m_Size));
    RetireSystemMemory(pool->m_Memory, pool->m_Size);
    MemoryManager::LowLevelFree(pool, sizeof(PoolElement));
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::FreePoolBlock(void* p)
{
    PoolElement* pool = FindPoolFromPtr(p);
    if (pool == nullptr)
        return false;
    AddToCounter(m_TotalRequestedBytes, 0 - (PoolBlockUsableSize(p)));
    AddToCounter(m_BookKeepingMemoryUsage, 0 - (kPoolBlockBookKeeping));
    AddToCounter(m_NumAllocations, -1);
    return ReleasePoolBlock(p);
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::ReleasePoolBlock(void* p)
{
    PoolElement* pool = FindPoolFromPtr(p);
    if (pool == nullptr)
        return false;
    tlsf_free(pool->m_TlsfPool, AllocationHeader::GetRawPtr(p));
    if (--pool->m_AllocationCount == 0)
        DestroyPool(pool);
    return true;
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::Deallocate(void* p)
{
    TryDeallocate(p);
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::TryDeallocate(void* p)
{
    if (p == nullptr)
        return true;
    if (m_BucketAllocator != nullptr && m_BucketAllocator->TryDeallocate(p))
        return true;
    if (m_HasThreadCaches && DeallocateToThreadCache(p))
        return true;

    ConditionalLock lock(m_DHAMutex, m_UseLocking);
    if (FreePoolBlock(p))
        return true;

    LargeAllocations* previous = nullptr;
    if (LargeAllocations* allocation = FindLarge(p, &previous))
    {
        ReleaseLarge(allocation, previous);
        return true;
    }
    return false;
}

template<class LLAllocator>
void* DynamicHeapAllocator<LLAllocator>::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size == 0)
    {
        Deallocate(p);
        return nullptr;
    }

    if (m_BucketAllocator != nullptr)
    {
        const size_t bucketSize = m_BucketAllocator->GetPtrSize(p);
        if (bucketSize != 0)
        {
            if (align <= kMaxBucketAlignment)
            {
                if (void* resized = m_BucketAllocator->Reallocate(p, size, align))
                    return resized;
            }
            void* moved = Allocate(size, align);
            if (moved == nullptr)
                return nullptr;
            memcpy(moved, p, bucketSize < size ? bucketSize : size);
            m_BucketAllocator->Deallocate(p);
            return moved;
        }
    }

    // Refused here too, before a pool block could be resized to a size its
    // header cannot record.
    size_t rounded;
    if (!RoundedRequestSize(size, align, rounded))
    {
        ReportSizeOverflow();
        return nullptr;
    }

    size_t oldSize;
    {
        // Held for the resize in place only: moving the block allocates and
        // frees through the thread caches, which take the registry lock
        // before this one.
        ConditionalLock lock(m_DHAMutex, m_UseLocking);
        PoolElement* pool = FindPoolFromPtr(p);
        if (pool == nullptr)
            oldSize = AllocationHeader::GetRequestedSize(p);
        else
        {
            const size_t oldPadding = AllocationHeader::GetPadding(p);
            const size_t oldUsable = PoolBlockUsableSize(p);
            const size_t kept = size < oldUsable ? size : oldUsable;
            const size_t needed = AllocationHeader::CalculateNeededAllocationSize(size, static_cast<size_t>(align));
            // TLSF keeps (or copies) the block from its start up to the new size.
            // The contents still sit behind the old header, which lies further in
            // when the padding shrinks; the block must cover them until they are
            // moved.
            const size_t contentsEnd = AllocationHeader::kHeaderSize + oldPadding + kept;
            uint8_t* block = static_cast<uint8_t*>(tlsf_realloc_align(
                pool->m_TlsfPool, AllocationHeader::GetRawPtr(p), align, needed > contentsEnd ? needed : contentsEnd));
            if (block != nullptr)
            {
                // Move the contents to the new header position before the new
                // header is written over them.
                const size_t newPadding = AllocationHeader::GetRequiredPadding(block, static_cast<size_t>(align));
                if (newPadding != oldPadding)
                    memmove(block + AllocationHeader::kHeaderSize + newPadding,
                            block + AllocationHeader::kHeaderSize + oldPadding, kept);
                // Then trim to the new size; an aligned block that is big enough
                // stays where it is.
                if (contentsEnd > needed)
                    tlsf_realloc_align(pool->m_TlsfPool, block, align, needed);
                void* resized = AllocationHeader::Init(block, size, align);
                AddToCounter(m_TotalRequestedBytes, PoolBlockUsableSize(resized));
                RaisePeak();
                AddToCounter(m_TotalRequestedBytes, 0 - (oldUsable));
                return resized;
            }
            oldSize = oldUsable;
        }
    }

    void* moved = Allocate(size, align);
    if (moved == nullptr)
        return nullptr;
    memcpy(moved, p, size < oldSize ? size : oldSize);
    Deallocate(p);
    return moved;
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::Contains(const void* p) const
{
    if (m_BucketAllocator != nullptr && m_BucketAllocator->Contains(p))
        return true;
    if (PoolRangesHold(p))
        return true;
    ConditionalLock lock(m_DHAMutex, m_UseLocking || !Thread::CurrentThreadIsMainThread());
    return FindPoolFromPtr(p) != nullptr || FindLarge(p, nullptr) != nullptr;
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetPtrSize(const void* p) const
{
    if (m_BucketAllocator != nullptr)
    {
        const size_t bucketSize = m_BucketAllocator->GetPtrSize(p);
        if (bucketSize != 0)
            return bucketSize;
    }
    ConditionalLock lock(m_DHAMutex, m_UseLocking || !Thread::CurrentThreadIsMainThread());
    if (FindPoolFromPtr(p) != nullptr)
        return PoolBlockUsableSize(p);
    return AllocationHeader::GetRequestedSize(p);
}

template<class LLAllocator>
bool DynamicHeapAllocator<LLAllocator>::CheckIntegrity()
{
    Mutex::AutoLock lock(m_DHAMutex);
    int problems = 0;
    const PoolList* lists[] = {&m_SmallTLSFPools, &m_LargeTLSFPools};
    for (const PoolList* list : lists)
        for (PoolElement* pool = list->m_Next; pool != list; pool = pool->m_Next)
            problems += tlsf_check_heap(pool->m_TlsfPool);
    // The walk follows the block chain, so it only runs over sound heaps.
    if (problems == 0)
        for (const PoolList* list : lists)
            for (PoolElement* pool = list->m_Next; pool != list; pool = pool->m_Next)
                tlsf_walk_heap(pool->m_TlsfPool, ValidateTlsfAllocation, nullptr);
    return problems == 0;
}

template<class LLAllocator>
ProfilerAllocationHeader* DynamicHeapAllocator<LLAllocator>::GetProfilerHeader(const void* p) const
{
    return AllocationHeader::GetProfilerHeader(p);
}

template<class LLAllocator>
size_t DynamicHeapAllocator<LLAllocator>::GetRequestedPtrSize(const void* p) const
{
    return AllocationHeader::GetRequestedSize(p);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::ValidateTlsfAllocation(void*, size_t, int, void*)
{
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::FreeBlockCount(void*, size_t size, int used, void* user)
{
    BlockCounts* counts = static_cast<BlockCounts*>(user);
    if (!used)
        CountBlockBySize(counts->counts, counts->size, size);
}

template<class LLAllocator>
void DynamicHeapAllocator<LLAllocator>::UsedBlockCount(void*, size_t size, int used, void* user)
{
    BlockCounts* counts = static_cast<BlockCounts*>(user);
    if (used)
        CountBlockBySize(counts->counts, counts->size, size);
}

#include "Runtime/Allocator/DynamicHeapAllocatorThreadCache.h"

template class DynamicHeapAllocator<LowLevelAllocator>;

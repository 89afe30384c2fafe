#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include <algorithm>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ThreadCacheRegistry.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Threads/AtomicOps.h"

namespace
{
ProfilerInformation gTempJobAllocGrow("JobAlloc.Grow", "Internal");
ProfilerInformation gTempJobAllocOverflow("JobAlloc.Overflow", "Internal");

const char* const kSource = "Runtime/Allocator/ThreadsafeLinearAllocator";

// The placement word keeps the distance to the raw memory in 23 bits.
const int kMaxAlignment = 1 << 22;

typedef ThreadsafeLinearAllocatorHeader Header;

int AtomicLoad(const int* p)
{
    return atomic_load_explicit(p, Kavex::memory_order_seq_cst);
}

void AtomicStore(int* p, int value)
{
    atomic_store_explicit(p, value, Kavex::memory_order_seq_cst);
}
} // namespace

// Written by the thread that holds it (inUse), read by sums on any thread.
// A line of its own.
struct alignas(64) ThreadsafeLinearAllocator::ThreadFrameCounts
{
    ThreadFrameCounts* next;
    Kavex::atomic_word inUse; // changed under the registry lock
    Kavex::atomic_word counts[kFrameCount];
};

namespace
{
// The counts a thread holds, by allocator identifier (identifiers are
// never reused, so a destroyed allocator's slot never matches again).
struct FrameCountSlot
{
    int allocatorIdentifier; // 0: free
    ThreadsafeLinearAllocator::ThreadFrameCounts* counts;
};
const int kFrameCountSlots = 4;
__thread FrameCountSlot t_FrameCountSlots[kFrameCountSlots];

// The live allocators, under the registry lock, for the thread-exit hook.
ThreadsafeLinearAllocator* g_LiveLinearAllocators = nullptr;
} // namespace

void ThreadsafeLinearAllocator::CountFrame(uint32_t frame, int delta)
{
    for (const FrameCountSlot& slot : t_FrameCountSlots)
    {
        if (slot.allocatorIdentifier == m_AllocatorIdentifier)
        {
            Kavex::atomic_word& count = slot.counts->counts[frame];
            atomic_store_explicit(&count, atomic_load_explicit(&count, Kavex::memory_order_relaxed) + delta,
                                  Kavex::memory_order_relaxed);
            return;
        }
    }
    if (ThreadFrameCounts* counts = AcquireThreadFrameCounts())
    {
        atomic_store_explicit(&counts->counts[frame],
                              atomic_load_explicit(&counts->counts[frame], Kavex::memory_order_relaxed) + delta,
                              Kavex::memory_order_relaxed);
        return;
    }
    atomic_fetch_add_explicit(&m_FrameAllocationCount[frame], delta, Kavex::memory_order_seq_cst);
}

__attribute__((noinline)) ThreadsafeLinearAllocator::ThreadFrameCounts*
ThreadsafeLinearAllocator::AcquireThreadFrameCounts()
{
    if (thread_cache_registry::ThreadIsEnding())
        return nullptr;
    Mutex::AutoLock registryLock(thread_cache_registry::GetMutex());
    // A free slot, or one whose allocator is gone.
    FrameCountSlot* free = nullptr;
    for (FrameCountSlot& slot : t_FrameCountSlots)
    {
        bool live = false;
        for (ThreadsafeLinearAllocator* a = g_LiveLinearAllocators;
             a != nullptr && !live && slot.allocatorIdentifier != 0; a = a->m_NextLiveAllocator)
            live = a->m_AllocatorIdentifier == slot.allocatorIdentifier;
        if (!live)
        {
            free = &slot;
            break;
        }
    }
    if (free == nullptr || !thread_cache_registry::ArmThreadExit())
        return nullptr;

    ThreadFrameCounts* counts = atomic_load_explicit(&m_ThreadFrameCounts, Kavex::memory_order_acquire);
    while (counts != nullptr && atomic_load_explicit(&counts->inUse, Kavex::memory_order_relaxed) != 0)
        counts = counts->next;
    if (counts == nullptr)
    {
        // The system heap: the counts must not allocate through the manager.
        counts = static_cast<ThreadFrameCounts*>(aligned_alloc(alignof(ThreadFrameCounts), sizeof(ThreadFrameCounts)));
        if (counts == nullptr)
            return nullptr;
        memset(static_cast<void*>(counts), 0, sizeof(ThreadFrameCounts));
        counts->next = atomic_load_explicit(&m_ThreadFrameCounts, Kavex::memory_order_relaxed);
        atomic_store_explicit(&m_ThreadFrameCounts, counts, Kavex::memory_order_release);
    }
    atomic_store_explicit(&counts->inUse, 1, Kavex::memory_order_relaxed);
    free->allocatorIdentifier = m_AllocatorIdentifier;
    free->counts = counts;
    return counts;
}

// The counts stay in the chain, summed as before; the next thread takes
// them over.
void ThreadsafeLinearAllocator::ReleaseThreadFrameCountsAtThreadExit()
{
    Mutex::AutoLock registryLock(thread_cache_registry::GetMutex());
    for (FrameCountSlot& slot : t_FrameCountSlots)
    {
        if (slot.allocatorIdentifier == 0)
            continue;
        for (ThreadsafeLinearAllocator* a = g_LiveLinearAllocators; a != nullptr; a = a->m_NextLiveAllocator)
        {
            if (a->m_AllocatorIdentifier == slot.allocatorIdentifier)
            {
                atomic_store_explicit(&slot.counts->inUse, 0, Kavex::memory_order_relaxed);
                break;
            }
        }
        slot.allocatorIdentifier = 0;
        slot.counts = nullptr;
    }
}

int ThreadsafeLinearAllocator::SumFrameCount(int frame) const
{
    int total = atomic_load_explicit(&m_FrameAllocationCount[frame], Kavex::memory_order_seq_cst);
    for (const ThreadFrameCounts* counts = atomic_load_explicit(&m_ThreadFrameCounts, Kavex::memory_order_acquire);
         counts != nullptr; counts = counts->next)
        total += atomic_load_explicit(&counts->counts[frame], Kavex::memory_order_relaxed);
    return total;
}

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maxBlockCount, const char* name)
    : BaseAllocator(name), m_Blocks(nullptr), m_CurrentBlockIndex(-1), m_NumBlocks(0), m_OverflowAllocationCount(0),
      m_OverflowList(nullptr), m_BlockSize(std::max(blockSize, 0)),
      m_MaxBlockCount(std::min(std::max(maxBlockCount, 0), int(kMaxBlocks))), m_FrameIndex(0),
      m_ThreadFrameCounts(nullptr), m_NextLiveAllocator(nullptr)
{
    for (int& count : m_FrameAllocationCount)
        count = 0;
    m_Blocks = static_cast<Block*>(MemoryManager::LowLevelAllocate(sizeof(Block) * m_MaxBlockCount));
    // Without a table every request overflows.
    if (m_Blocks == nullptr)
        m_MaxBlockCount = 0;
    SelectFreeBlock();

    // Without the hook threads count on the shared counters.
    if (thread_cache_registry::AddThreadExitCallback(ReleaseThreadFrameCountsAtThreadExit))
    {
        Mutex::AutoLock registryLock(thread_cache_registry::GetMutex());
        m_NextLiveAllocator = g_LiveLinearAllocators;
        g_LiveLinearAllocators = this;
    }
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    {
        Mutex::AutoLock registryLock(thread_cache_registry::GetMutex());
        for (ThreadsafeLinearAllocator** link = &g_LiveLinearAllocators; *link != nullptr;
             link = &(*link)->m_NextLiveAllocator)
        {
            if (*link == this)
            {
                *link = m_NextLiveAllocator;
                break;
            }
        }
        for (FrameCountSlot& slot : t_FrameCountSlots)
            if (slot.allocatorIdentifier == m_AllocatorIdentifier)
                slot.allocatorIdentifier = 0;
        ThreadFrameCounts* counts = atomic_load_explicit(&m_ThreadFrameCounts, Kavex::memory_order_acquire);
        while (counts != nullptr)
        {
            ThreadFrameCounts* next = counts->next;
            free(counts);
            counts = next;
        }
        m_ThreadFrameCounts = nullptr;
    }
    m_Mutex.Lock();
    const int count = AtomicLoad(&m_NumBlocks);
    for (int i = 0; i < count; ++i)
        MemoryManager::LowLevelFree(m_Blocks[i].memory, static_cast<size_t>(m_BlockSize));
    AtomicStore(&m_NumBlocks, 0);
    m_Mutex.Unlock();
    MemoryManager::LowLevelFree(m_Blocks, sizeof(Block) * m_MaxBlockCount);
}

bool ThreadsafeLinearAllocator::TryActivateBlock(int index)
{
    Block& block = m_Blocks[index];
    if (AtomicLoad(&block.allocationCount) != 0)
        return false;
    // A thread that still takes this block for the current one may bump
    // into it at any moment. Once its used bytes are past the end every such
    // bump fails, so a count read as 0 after that means no allocation is
    // live in it or can still land in its old contents.
    if (AtomicLoad(&block.usedSize) <= m_BlockSize)
        AtomicStore(&block.usedSize, m_BlockSize + 1);
    if (AtomicLoad(&block.allocationCount) != 0)
        return false;
    AtomicStore(&block.usedSize, 0);
    AtomicStore(&m_CurrentBlockIndex, index);
    return true;
}

bool ThreadsafeLinearAllocator::SelectFreeBlock()
{
    const int count = AtomicLoad(&m_NumBlocks);
    const int current = AtomicLoad(&m_CurrentBlockIndex);
    for (int i = 0; i < count; ++i)
        if (i != current && TryActivateBlock(i))
            return true;

    if (count >= m_MaxBlockCount)
        return false;
    char* memory = static_cast<char*>(MemoryManager::LowLevelAllocate(static_cast<size_t>(m_BlockSize)));
    if (memory == nullptr)
        return false;
    m_Blocks[count].memory = memory;
    m_Blocks[count].usedSize = 0;
    m_Blocks[count].allocationCount = 0;
    Kavex::AtomicIncrement(&m_NumBlocks);
    AtomicStore(&m_CurrentBlockIndex, count);
    return true;
}

void* ThreadsafeLinearAllocator::PlaceAllocation(char* raw, size_t size, int align, uint32_t placement)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(raw) + sizeof(Header);
    char* p = reinterpret_cast<char*>((first + align - 1) & ~static_cast<uintptr_t>(align - 1));
    Header* header = Header::Get(p);
    const uint32_t frame = static_cast<uint32_t>(atomic_load_explicit(&m_FrameIndex, Kavex::memory_order_relaxed));
    header->requestedSize = static_cast<uint32_t>(size);
    header->tag = (frame << Header::kFrameShift) | Header::kLiveTag;
    header->placement = (static_cast<uint32_t>(p - raw) << Header::kOffsetShift) | placement;
    CountFrame(frame, 1);
    return p;
}

void* ThreadsafeLinearAllocator::OverflowAllocate(size_t size, int align)
{
    if (gTempJobAllocOverflow.IsEnabled())
        PROFILER_BEGIN(gTempJobAllocOverflow);
    Kavex::AtomicIncrement(&m_OverflowAllocationCount);
    char* raw =
        static_cast<char*>(malloc_internal(Header::CalculateNeededAllocationSize(size, align) + sizeof(OverflowLink),
                                           16, kMemTempOverflow, kAllocateOptionNone, kSource, __LINE__));
    if (gTempJobAllocOverflow.IsEnabled())
        PROFILER_END(gTempJobAllocOverflow);
    if (raw == nullptr)
    {
        Kavex::AtomicDecrement(&m_OverflowAllocationCount);
        return nullptr;
    }
    void* p = PlaceAllocation(raw + sizeof(OverflowLink), size, align, Header::kOverflowFlag);
    OverflowLink* link = reinterpret_cast<OverflowLink*>(raw);
    link->address = p;
    Mutex::AutoLock lock(m_OverflowMutex);
    link->previous = nullptr;
    link->next = m_OverflowList;
    if (m_OverflowList != nullptr)
        m_OverflowList->previous = link;
    m_OverflowList = link;
    return p;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, int align)
{
    if (align > kMaxAlignment)
        return nullptr;
    const size_t needed = Header::CalculateNeededAllocationSize(size, align);
    if (needed >= static_cast<size_t>(m_BlockSize))
        return OverflowAllocate(size, align);

    for (;;)
    {
        const int cur = AtomicLoad(&m_CurrentBlockIndex);
        if (cur == -1)
            return OverflowAllocate(size, align);

        Block& block = m_Blocks[cur];
        Kavex::AtomicIncrement(&block.allocationCount);
        const int end = Kavex::AtomicAdd(&block.usedSize, static_cast<int>(needed));
        if (end <= m_BlockSize)
            return PlaceAllocation(block.memory + end - needed, size, align, static_cast<uint32_t>(cur));

        // The block is full: of the threads that find out, the first one
        // switches blocks and the others retry with its choice.
        if (gTempJobAllocGrow.IsEnabled())
            PROFILER_BEGIN(gTempJobAllocGrow);
        Kavex::AtomicDecrement(&block.allocationCount);
        bool overflow = false;
        m_Mutex.Lock();
        const int now = AtomicLoad(&m_CurrentBlockIndex);
        if (now == cur)
        {
            if (!SelectFreeBlock())
            {
                AtomicStore(&m_CurrentBlockIndex, -1);
                // The block just given up may hold no allocation any more;
                // no free would then bring it back, so take it again now.
                overflow = !SelectFreeBlock();
            }
        }
        else if (now == -1)
        {
            // A free that emptied a block while this thread still counted
            // itself in it may have found nothing to reactivate.
            overflow = !SelectFreeBlock();
        }
        m_Mutex.Unlock();
        if (gTempJobAllocGrow.IsEnabled())
            PROFILER_END(gTempJobAllocGrow);
        if (overflow)
            return OverflowAllocate(size, align);
    }
}

void ThreadsafeLinearAllocator::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    Header* header = Header::Get(p);
    const uint32_t tag = header->tag;
    if ((tag & Header::kTagMask) != Header::kLiveTag)
    {
        DebugStringToFile("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!", 0, kSource,
                          __LINE__, kLogFlagError);
        return;
    }
    header->tag = (tag & ~static_cast<uint32_t>(Header::kTagMask)) | Header::kFreedTag;
    CountFrame(tag >> Header::kFrameShift, -1);

    const uint32_t placement = header->placement;
    if ((placement & Header::kOverflowFlag) != 0)
    {
        char* raw = static_cast<char*>(p) - (placement >> Header::kOffsetShift) - sizeof(OverflowLink);
        OverflowLink* link = reinterpret_cast<OverflowLink*>(raw);
        {
            Mutex::AutoLock lock(m_OverflowMutex);
            if (link->previous != nullptr)
                link->previous->next = link->next;
            else
                m_OverflowList = link->next;
            if (link->next != nullptr)
                link->next->previous = link->previous;
        }
        free_alloc_internal(raw, kMemTempOverflow);
        Kavex::AtomicDecrement(&m_OverflowAllocationCount);
        return;
    }

    const int index = static_cast<int>(placement & Header::kBlockIndexMask);
    if (Kavex::AtomicDecrement(&m_Blocks[index].allocationCount) == 0 && AtomicLoad(&m_CurrentBlockIndex) == -1)
    {
        m_Mutex.Lock();
        if (AtomicLoad(&m_CurrentBlockIndex) == -1)
            TryActivateBlock(index);
        m_Mutex.Unlock();
    }
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* p)
{
    Deallocate(p);
    return true;
}

void* ThreadsafeLinearAllocator::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    const size_t oldSize = GetPtrSize(p);
    if (oldSize >= size && (reinterpret_cast<uintptr_t>(p) & static_cast<uintptr_t>(align - 1)) == 0)
        return p;
    void* q = Allocate(size, align);
    if (q == nullptr)
        return nullptr;
    memcpy(q, p, std::min(oldSize, size));
    Deallocate(p);
    return q;
}

bool ThreadsafeLinearAllocator::Contains(const void* p) const
{
    const char* address = static_cast<const char*>(p);
    const int count = AtomicLoad(&m_NumBlocks);
    for (int i = 0; i < count; ++i)
        if (address >= m_Blocks[i].memory && address < m_Blocks[i].memory + m_BlockSize)
            return true;
    if (AtomicLoad(&m_OverflowAllocationCount) > 0)
    {
        // Only addresses this allocator handed out: the overflow heap would
        // also claim every block of its own.
        Mutex::AutoLock lock(m_OverflowMutex);
        for (const OverflowLink* link = m_OverflowList; link != nullptr; link = link->next)
            if (link->address == p)
                return true;
    }
    return false;
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* p) const
{
    return Header::Get(p)->requestedSize;
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    // A full block's used bytes run past its end by the requests that did
    // not fit; those bytes were never handed out.
    size_t total = 0;
    const int count = AtomicLoad(&m_NumBlocks);
    for (int i = 0; i < count; ++i)
        if (AtomicLoad(&m_Blocks[i].allocationCount) > 0)
            total += static_cast<size_t>(std::min(AtomicLoad(&m_Blocks[i].usedSize), m_BlockSize));
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return static_cast<size_t>(AtomicLoad(&m_NumBlocks)) * static_cast<size_t>(m_BlockSize);
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    const int next = (m_FrameIndex + 1) % kFrameCount;
    // Cleared by taking the sum off the shared part: the frees still to come
    // of what was counted take the frame's count below zero, as they would
    // a cleared counter.
    const int live = SumFrameCount(next);
    atomic_fetch_add_explicit(&m_FrameAllocationCount[next], -live, Kavex::memory_order_seq_cst);
    if (live > 0)
        DebugStringToFile("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not "
                          "allowed and likely a leak",
                          0, kSource, __LINE__, kLogFlagScriptingWarning);
    atomic_store_explicit(&m_FrameIndex, next, Kavex::memory_order_relaxed);

    if (!cleanup)
        return;
    const int count = AtomicLoad(&m_NumBlocks);
    for (int i = 0; i < count; ++i)
    {
        if (AtomicLoad(&m_Blocks[i].allocationCount) != 0)
        {
            DebugStringToFile("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will "
                              "impact performance",
                              0, kSource, __LINE__, kLogFlagScriptingWarning);
            break;
        }
    }
}

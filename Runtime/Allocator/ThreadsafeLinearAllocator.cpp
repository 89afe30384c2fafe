#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include <algorithm>
#include <cstddef>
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
// Lines of its own.
struct alignas(64) ThreadsafeLinearAllocator::ThreadCounts
{
    ThreadCounts* next;
    Kavex::atomic_word inUse; // changed under the registry lock
    Kavex::atomic_word frames[kFrameCount];
    // The chunk, the owner's alone; chunkBlock is -1 without one.
    int chunkBlock;
    char* chunkPosition;
    char* chunkEnd;
    // By block, one for each block the allocator may have: this thread's
    // allocations minus its frees, and the bytes it handed out.
    struct BlockCounts
    {
        Kavex::atomic_pointer_word live;
        Kavex::atomic_pointer_word handed;
    };
    BlockCounts blocks[1];
};

namespace
{
// The counts a thread holds, by allocator identifier (identifiers are
// never reused, so a destroyed allocator's slot never matches again).
struct LinearCountSlot
{
    int allocatorIdentifier; // 0: free
    ThreadsafeLinearAllocator::ThreadCounts* counts;
};
const int kLinearCountSlots = 4;
__thread LinearCountSlot t_LinearCountSlots[kLinearCountSlots];

// The live allocators, under the registry lock, for the thread-exit hook.
ThreadsafeLinearAllocator* g_LiveLinearAllocators = nullptr;

// A chunk is this part of a block, or the request when that is larger.
const int kChunksPerBlock = 64;

void AddOwned(Kavex::atomic_word& word, int delta)
{
    atomic_store_explicit(&word, atomic_load_explicit(&word, Kavex::memory_order_relaxed) + delta,
                          Kavex::memory_order_relaxed);
}

// A block count: a free's store releases the thread's last use of the
// allocation to whoever reuses the block after reading the count.
void AddOwned(Kavex::atomic_pointer_word& word, intptr_t delta)
{
    atomic_store_explicit(&word, atomic_load_explicit(&word, Kavex::memory_order_relaxed) + delta,
                          Kavex::memory_order_release);
}
} // namespace

inline ThreadsafeLinearAllocator::ThreadCounts* ThreadsafeLinearAllocator::FindThreadCounts()
{
    for (const LinearCountSlot& slot : t_LinearCountSlots)
        if (slot.allocatorIdentifier == m_AllocatorIdentifier)
            return slot.counts;
    return AcquireThreadCounts();
}

void ThreadsafeLinearAllocator::CountFrame(ThreadCounts* counts, uint32_t frame, int delta)
{
    if (counts != nullptr)
        AddOwned(counts->frames[frame], delta);
    else
        atomic_fetch_add_explicit(&m_FrameAllocationCount[frame], delta, Kavex::memory_order_seq_cst);
}

void ThreadsafeLinearAllocator::CountBlock(ThreadCounts* counts, int index, int delta)
{
    if (counts != nullptr)
        AddOwned(counts->blocks[index].live, delta);
    else
        atomic_fetch_add_explicit(&m_Blocks[index].allocationCount, delta, Kavex::memory_order_seq_cst);
}

void ThreadsafeLinearAllocator::CountHanded(ThreadCounts* counts, int index, size_t bytes)
{
    if (counts != nullptr)
        AddOwned(counts->blocks[index].handed, static_cast<intptr_t>(bytes));
    else
        atomic_fetch_add_explicit(&m_Blocks[index].handedBytes, static_cast<intptr_t>(bytes),
                                  Kavex::memory_order_relaxed);
}

// A block that nobody holds a chunk of may be reused; while every block is
// busy, the last holder to leave brings its block back.
void ThreadsafeLinearAllocator::ReleaseChunkRef(int index)
{
    if (Kavex::AtomicDecrement(&m_Blocks[index].chunkRefs) == 0 && AtomicLoad(&m_CurrentBlockIndex) == -1)
    {
        m_Mutex.Lock();
        if (AtomicLoad(&m_CurrentBlockIndex) == -1)
            TryActivateBlock(index);
        m_Mutex.Unlock();
    }
}

void ThreadsafeLinearAllocator::ReleaseChunk(ThreadCounts* counts)
{
    const int index = counts->chunkBlock;
    if (index < 0)
        return;
    counts->chunkBlock = -1;
    ReleaseChunkRef(index);
}

__attribute__((noinline)) ThreadsafeLinearAllocator::ThreadCounts* ThreadsafeLinearAllocator::AcquireThreadCounts()
{
    if (thread_cache_registry::ThreadIsEnding())
        return nullptr;
    Mutex::AutoLock registryLock(thread_cache_registry::GetMutex());
    // Only an allocator the exit hook knows may hand out counts.
    bool registered = false;
    for (ThreadsafeLinearAllocator* a = g_LiveLinearAllocators; a != nullptr && !registered; a = a->m_NextLiveAllocator)
        registered = a == this;
    if (!registered)
        return nullptr;
    // A free slot, or one whose allocator is gone.
    LinearCountSlot* freeSlot = nullptr;
    for (LinearCountSlot& slot : t_LinearCountSlots)
    {
        bool live = false;
        for (ThreadsafeLinearAllocator* a = g_LiveLinearAllocators;
             a != nullptr && !live && slot.allocatorIdentifier != 0; a = a->m_NextLiveAllocator)
            live = a->m_AllocatorIdentifier == slot.allocatorIdentifier;
        if (!live)
        {
            freeSlot = &slot;
            break;
        }
    }
    if (freeSlot == nullptr || !thread_cache_registry::ArmThreadExit())
        return nullptr;

    ThreadCounts* counts = atomic_load_explicit(&m_ThreadCounts, Kavex::memory_order_acquire);
    while (counts != nullptr && atomic_load_explicit(&counts->inUse, Kavex::memory_order_relaxed) != 0)
        counts = counts->next;
    if (counts == nullptr)
    {
        // The system heap: the counts must not allocate through the manager.
        const size_t blocks = m_MaxBlockCount > 0 ? static_cast<size_t>(m_MaxBlockCount) : 1;
        const size_t bytes =
            (offsetof(ThreadCounts, blocks) + sizeof(ThreadCounts::BlockCounts) * blocks + alignof(ThreadCounts) - 1) &
            ~(alignof(ThreadCounts) - 1);
        counts = static_cast<ThreadCounts*>(aligned_alloc(alignof(ThreadCounts), bytes));
        if (counts == nullptr)
            return nullptr;
        memset(static_cast<void*>(counts), 0, bytes);
        counts->chunkBlock = -1;
        counts->next = atomic_load_explicit(&m_ThreadCounts, Kavex::memory_order_relaxed);
        atomic_store_explicit(&m_ThreadCounts, counts, Kavex::memory_order_release);
    }
    atomic_store_explicit(&counts->inUse, 1, Kavex::memory_order_relaxed);
    freeSlot->allocatorIdentifier = m_AllocatorIdentifier;
    freeSlot->counts = counts;
    return counts;
}

// The chunk goes back; the counts stay in the chain, summed as before,
// and the next thread takes them over.
void ThreadsafeLinearAllocator::ReleaseThreadCountsAtThreadExit()
{
    Mutex::AutoLock registryLock(thread_cache_registry::GetMutex());
    for (LinearCountSlot& slot : t_LinearCountSlots)
    {
        if (slot.allocatorIdentifier == 0)
            continue;
        for (ThreadsafeLinearAllocator* a = g_LiveLinearAllocators; a != nullptr; a = a->m_NextLiveAllocator)
        {
            if (a->m_AllocatorIdentifier == slot.allocatorIdentifier)
            {
                a->ReleaseChunk(slot.counts);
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
    for (const ThreadCounts* counts = atomic_load_explicit(&m_ThreadCounts, Kavex::memory_order_acquire);
         counts != nullptr; counts = counts->next)
        total += atomic_load_explicit(&counts->frames[frame], Kavex::memory_order_relaxed);
    return total;
}

// Read after the block's chunk holders were seen 0, this counts every
// allocation placed in the block and maybe not yet every free: it is 0
// only when nothing in the block is live.
intptr_t ThreadsafeLinearAllocator::LiveCount(int index) const
{
    intptr_t total = AtomicLoad(&m_Blocks[index].allocationCount);
    for (const ThreadCounts* counts = atomic_load_explicit(&m_ThreadCounts, Kavex::memory_order_acquire);
         counts != nullptr; counts = counts->next)
        total += atomic_load_explicit(&counts->blocks[index].live, Kavex::memory_order_acquire);
    return total;
}

intptr_t ThreadsafeLinearAllocator::HandedBytes(int index) const
{
    intptr_t total = atomic_load_explicit(&m_Blocks[index].handedBytes, Kavex::memory_order_relaxed);
    for (const ThreadCounts* counts = atomic_load_explicit(&m_ThreadCounts, Kavex::memory_order_acquire);
         counts != nullptr; counts = counts->next)
        total += atomic_load_explicit(&counts->blocks[index].handed, Kavex::memory_order_relaxed);
    return total - atomic_load_explicit(&m_Blocks[index].handedBase, Kavex::memory_order_relaxed);
}

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(int blockSize, int maxBlockCount, const char* name)
    : BaseAllocator(name), m_Blocks(nullptr), m_CurrentBlockIndex(-1), m_NumBlocks(0), m_OverflowAllocationCount(0),
      m_OverflowList(nullptr), m_BlockSize(std::max(blockSize, 0)),
      m_MaxBlockCount(std::min(std::max(maxBlockCount, 0), int(kMaxBlocks))), m_FrameIndex(0), m_ThreadCounts(nullptr),
      m_NextLiveAllocator(nullptr)
{
    for (int& count : m_FrameAllocationCount)
        count = 0;
    m_Blocks = static_cast<Block*>(MemoryManager::LowLevelAllocate(sizeof(Block) * m_MaxBlockCount));
    // Without a table every request overflows.
    if (m_Blocks == nullptr)
        m_MaxBlockCount = 0;
    SelectFreeBlock();

    // Without the hook threads count on the shared counters.
    if (thread_cache_registry::AddThreadExitCallback(ReleaseThreadCountsAtThreadExit))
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
        for (LinearCountSlot& slot : t_LinearCountSlots)
            if (slot.allocatorIdentifier == m_AllocatorIdentifier)
                slot.allocatorIdentifier = 0;
        ThreadCounts* counts = atomic_load_explicit(&m_ThreadCounts, Kavex::memory_order_acquire);
        while (counts != nullptr)
        {
            ThreadCounts* next = counts->next;
            free(counts);
            counts = next;
        }
        m_ThreadCounts = nullptr;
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
    if (AtomicLoad(&block.chunkRefs) != 0)
        return false;
    // A thread that still takes this block for the current one may bump
    // into it at any moment. Once its used bytes are past the end every such
    // bump fails, so no chunk holder read after that means no chunk is held
    // in it or can still be taken from its old contents, and every
    // allocation placed in it is counted.
    if (AtomicLoad(&block.usedSize) <= m_BlockSize)
        AtomicStore(&block.usedSize, m_BlockSize + 1);
    if (AtomicLoad(&block.chunkRefs) != 0 || LiveCount(index) != 0)
        return false;
    // Nothing can be handed out of it now: its count of bytes in use starts
    // again from what the threads have handed out so far.
    atomic_store_explicit(&block.handedBase,
                          atomic_load_explicit(&block.handedBase, Kavex::memory_order_relaxed) + HandedBytes(index),
                          Kavex::memory_order_relaxed);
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
    m_Blocks[count].chunkRefs = 0;
    m_Blocks[count].handedBytes = 0;
    m_Blocks[count].handedBase = 0;
    Kavex::AtomicIncrement(&m_NumBlocks);
    AtomicStore(&m_CurrentBlockIndex, count);
    return true;
}

void* ThreadsafeLinearAllocator::PlaceAllocation(char* raw, size_t size, int align, uint32_t placement,
                                                 ThreadCounts* counts)
{
    const uintptr_t first = reinterpret_cast<uintptr_t>(raw) + sizeof(Header);
    char* p = reinterpret_cast<char*>((first + align - 1) & ~static_cast<uintptr_t>(align - 1));
    Header* header = Header::Get(p);
    const uint32_t frame = static_cast<uint32_t>(atomic_load_explicit(&m_FrameIndex, Kavex::memory_order_relaxed));
    header->requestedSize = static_cast<uint32_t>(size);
    header->tag = (frame << Header::kFrameShift) | Header::kLiveTag;
    header->placement = (static_cast<uint32_t>(p - raw) << Header::kOffsetShift) | placement;
    CountFrame(counts, frame, 1);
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
    void* p = PlaceAllocation(raw + sizeof(OverflowLink), size, align, Header::kOverflowFlag, FindThreadCounts());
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

    ThreadCounts* const counts = FindThreadCounts();
    if (counts != nullptr && counts->chunkBlock >= 0)
    {
        char* const raw = counts->chunkPosition;
        if (needed <= static_cast<size_t>(counts->chunkEnd - raw))
        {
            counts->chunkPosition = raw + needed;
            const int index = counts->chunkBlock;
            AddOwned(counts->blocks[index].live, 1);
            AddOwned(counts->blocks[index].handed, static_cast<intptr_t>(needed));
            return PlaceAllocation(raw, size, align, static_cast<uint32_t>(index), counts);
        }
        ReleaseChunk(counts);
    }
    // A thread without counts of its own takes the request alone.
    const int chunk = counts != nullptr ? std::max(static_cast<int>(needed), m_BlockSize / kChunksPerBlock)
                                        : static_cast<int>(needed);

    for (;;)
    {
        const int cur = AtomicLoad(&m_CurrentBlockIndex);
        if (cur == -1)
            return OverflowAllocate(size, align);

        Block& block = m_Blocks[cur];
        Kavex::AtomicIncrement(&block.chunkRefs);
        const int end = Kavex::AtomicAdd(&block.usedSize, chunk);
        // The bytes from the old end on are this thread's, up to the
        // block's end: a chunk cut short still serves a request it holds.
        const int start = end - chunk;
        const int stop = std::min(end, m_BlockSize);
        if (start + static_cast<int>(needed) <= stop)
        {
            char* const raw = block.memory + start;
            CountBlock(counts, cur, 1);
            CountHanded(counts, cur, needed);
            if (counts != nullptr)
            {
                counts->chunkBlock = cur;
                counts->chunkPosition = raw + needed;
                counts->chunkEnd = block.memory + stop;
            }
            else
                ReleaseChunkRef(cur);
            return PlaceAllocation(raw, size, align, static_cast<uint32_t>(cur), counts);
        }

        // The block is full: of the threads that find out, the first one
        // switches blocks and the others retry with its choice.
        if (gTempJobAllocGrow.IsEnabled())
            PROFILER_BEGIN(gTempJobAllocGrow);
        Kavex::AtomicDecrement(&block.chunkRefs);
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
    ThreadCounts* const counts = FindThreadCounts();
    CountFrame(counts, tag >> Header::kFrameShift, -1);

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
    CountBlock(counts, index, -1);
    // While every block is busy, a free may be the one that lets its block
    // serve again.
    if (AtomicLoad(&m_CurrentBlockIndex) == -1)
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
    // The bytes handed out of each block with live allocations, or the whole
    // block once it is full. The used bytes run past the handed ones by the
    // chunks threads hold and past the end by the requests that did not
    // fit; neither was handed out.
    size_t total = 0;
    const int count = AtomicLoad(&m_NumBlocks);
    for (int i = 0; i < count; ++i)
    {
        if (LiveCount(i) <= 0)
            continue;
        const intptr_t handed = HandedBytes(i);
        total += AtomicLoad(&m_Blocks[i].usedSize) > m_BlockSize || handed > m_BlockSize
                     ? static_cast<size_t>(m_BlockSize)
                     : static_cast<size_t>(handed < 0 ? 0 : handed);
    }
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
        if (LiveCount(i) != 0)
        {
            DebugStringToFile("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will "
                              "impact performance",
                              0, kSource, __LINE__, kLogFlagScriptingWarning);
            break;
        }
    }
}

#include "Runtime/Utilities/MemoryPool.h"

#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
typedef dynamic_array<MemoryPool*> StaticPoolList;

// Zero-initialised, so it is null before any static constructor runs.
StaticPoolList* s_StaticPools = nullptr;

int RoundUpBubbleSize(int size)
{
    if (size <= 0)
        return MemoryPool::kBubbleGranularity;
    const int64_t rounded = (static_cast<int64_t>(size) + MemoryPool::kBubbleGranularity - 1) /
                            MemoryPool::kBubbleGranularity * MemoryPool::kBubbleGranularity;
    return static_cast<int>(rounded);
}

void CreateStaticPoolList()
{
    void* block = malloc_internal(sizeof(StaticPoolList), alignof(StaticPoolList), kMemPoolAlloc,
                                  kAllocateOptionNone, __FILE__, __LINE__);
    s_StaticPools = new (block) StaticPoolList(kMemPoolAlloc);
}

RegisterRuntimeInitializeAndCleanup s_MemoryPoolCallbacks(MemoryPool::StaticInitialize, MemoryPool::StaticDestroy, 0);
} // namespace

MemoryPool::MemoryPool(const MemLabelId& label, bool, const char*, int blockSize, int bubbleSize,
                       int bubbleAlignment)
    : m_BlockSize(blockSize < kMinBlockSize ? static_cast<int>(kMinBlockSize) : blockSize)
    , m_BubbleSize(RoundUpBubbleSize(bubbleSize))
    , m_BlocksPerBubble(0)
    , m_Bubbles(label)
    , m_FreeList(nullptr)
    , m_AllowGrowth(true)
    , m_BubbleAlignment(bubbleAlignment)
    , m_Label(label)
{
    // A bubble too small for one block would thread nothing: take one
    // block's worth, rounded up to the granularity.
    if (m_BubbleSize < m_BlockSize)
        m_BubbleSize = RoundUpBubbleSize(m_BlockSize);
    m_BlocksPerBubble = m_BubbleSize / m_BlockSize;
}

MemoryPool::~MemoryPool()
{
    DeallocateAll();
}

void* MemoryPool::Allocate(size_t size)
{
    if (size > static_cast<size_t>(m_BlockSize))
    {
        const core::string message =
            Format("requested larger amount than block size! requested: %d, blocksize: %d", static_cast<int>(size),
                   m_BlockSize);
        DebugStringToFile(message, 0, __FILE__, __LINE__, kLogFlagError);
        return nullptr;
    }
    if (m_FreeList == nullptr)
    {
        AllocNewBubble();
        if (m_FreeList == nullptr)
            return nullptr;
    }
    FreeBlock* block = m_FreeList;
    m_FreeList = block->next;
    return block;
}

void MemoryPool::Deallocate(void* block)
{
    if (block == nullptr)
        return;
    FreeBlock* freed = static_cast<FreeBlock*>(block);
    freed->next = m_FreeList;
    m_FreeList = freed;
}

void MemoryPool::AllocNewBubble()
{
    if (!m_AllowGrowth)
        return;
    char* bubble = static_cast<char*>(malloc_internal(static_cast<size_t>(m_BubbleSize), m_BubbleAlignment, m_Label,
                                                      kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__));
    if (bubble == nullptr)
    {
        DebugStringToFile("out of memory!", 0, __FILE__, __LINE__, kLogFlagError);
        return;
    }
    m_Bubbles.push_back(bubble);

    const size_t stride = static_cast<size_t>(m_BlockSize);
    for (int k = 0; k + 1 < m_BlocksPerBubble; ++k)
        reinterpret_cast<FreeBlock*>(bubble + k * stride)->next = reinterpret_cast<FreeBlock*>(bubble + (k + 1) * stride);
    reinterpret_cast<FreeBlock*>(bubble + (m_BlocksPerBubble - 1) * stride)->next = m_FreeList;
    m_FreeList = reinterpret_cast<FreeBlock*>(bubble);
}

void MemoryPool::PreallocateMemory(int size)
{
    const int64_t perBubble = static_cast<int64_t>(m_BlockSize) * m_BlocksPerBubble;
    const int64_t n = static_cast<int64_t>(size) / perBubble;
    if (n < 0)
        return;
    const bool allowGrowth = m_AllowGrowth;
    m_AllowGrowth = true;
    for (int64_t i = 0; i <= n; ++i)
        AllocNewBubble();
    m_AllowGrowth = allowGrowth;
}

void MemoryPool::Reset()
{
    m_FreeList = nullptr;
}

void MemoryPool::DeallocateAll()
{
    for (void* bubble : m_Bubbles)
        free_alloc_internal(bubble, m_Label);
    m_Bubbles.clear();
    m_FreeList = nullptr;
}

void MemoryPool::RegisterStaticMemoryPool(MemoryPool* pool)
{
    // A shared pool may be first used by a static constructor, before the
    // ordered initialisation: the registry is then made on demand.
    if (s_StaticPools == nullptr)
        CreateStaticPoolList();
    s_StaticPools->push_back(pool);
}

void MemoryPool::StaticInitialize(void*)
{
    if (s_StaticPools == nullptr)
        CreateStaticPoolList();
}

void MemoryPool::StaticDestroy(void*)
{
    if (s_StaticPools == nullptr)
        return;
    for (MemoryPool*& pool : *s_StaticPools)
    {
        pool->~MemoryPool();
        free_alloc_internal(pool, kMemPoolAlloc);
        pool = nullptr;
    }
    s_StaticPools->~StaticPoolList();
    free_alloc_internal(s_StaticPools, kMemPoolAlloc);
    s_StaticPools = nullptr;
}

size_t MemoryPool::GetStaticMemoryPoolCount()
{
    return s_StaticPools != nullptr ? s_StaticPools->size() : 0;
}

AutoPoolWrapper::AutoPoolWrapper(int blockSize)
{
    void* block = malloc_internal(sizeof(MemoryPool), alignof(MemoryPool), kMemPoolAlloc, kAllocateOptionNone,
                                  __FILE__, __LINE__);
    MemLabelId label = kMemPoolAlloc;
    label.rootReference = assign_allocation_root(block, sizeof(MemoryPool), kMemPoolAlloc, "MemoryPools", "FixedSize ");
    const bool pushed = push_allocation_root(label, false);
    pool = new (block) MemoryPool(label, true, "mempoolalloc", blockSize, 32 * 1024, 16);
    if (pushed)
        pop_allocation_root();
    MemoryPool::RegisterStaticMemoryPool(pool);
}

void memset32(void* destination, uint32_t value, size_t count)
{
    unsigned char* out = static_cast<unsigned char*>(destination);
    const size_t words = count / 4;
    for (size_t i = 0; i < words; ++i)
        memcpy(out + i * 4, &value, 4);
    memcpy(out + words * 4, &value, count % 4);
}

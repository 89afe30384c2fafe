#include "Runtime/Allocator/BatchAllocator.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
const char* const kBatchSource = "Runtime/Allocator/BatchAllocator";

size_t BatchAlignUp(size_t value, size_t align)
{
    return (value + align - 1) & ~(align - 1);
}
} // namespace

BatchAllocator::BatchAllocator() : m_TotalSize(0), m_NumAllocations(0), m_Alignment(4), m_Allocations() {}

void BatchAllocator::AllocateInternal(void** target, int parent, size_t elementSize, size_t count, size_t align)
{
    if (m_NumAllocations >= kMaxEntries)
    {
        DebugStringToFile("BatchAllocator cannot plan more than 32 allocations", 0, kBatchSource, __LINE__, kLogFlagAssert);
        // A refused structure stays visibly unallocated.
        if (parent == -1)
            *target = nullptr;
        return;
    }
    Entry& entry = m_Allocations[m_NumAllocations];
    entry.target = target;
    entry.parent = parent;
    entry.size = elementSize * count;
    entry.offset = BatchAlignUp(m_TotalSize, align);
    m_TotalSize = entry.offset + entry.size;
    m_Alignment = ((align - 1) | (m_Alignment - 1)) + 1;
    ++m_NumAllocations;
}

void BatchAllocator::PadToCacheLine()
{
    m_TotalSize = BatchAlignUp(m_TotalSize, kCacheLineSize);
    if (m_Alignment < kCacheLineSize)
        m_Alignment = kCacheLineSize;
}

void BatchAllocator::Commit(const MemLabelId& label)
{
    char* block =
        static_cast<char*>(malloc_internal(m_TotalSize, m_Alignment, label, kAllocateOptionNone, kBatchSource, __LINE__));
    for (int i = 0; i < m_NumAllocations; ++i)
    {
        const Entry& entry = m_Allocations[i];
        if (block == nullptr)
        {
            if (entry.parent == -1)
                *entry.target = nullptr;
            continue;
        }
        void* slot = entry.parent != -1
                         ? block + m_Allocations[entry.parent].offset + reinterpret_cast<uintptr_t>(entry.target)
                         : static_cast<void*>(entry.target);
        char* address = block + entry.offset;
        memcpy(slot, &address, sizeof(address));
    }
}

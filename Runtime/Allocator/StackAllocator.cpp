#include "Runtime/Allocator/StackAllocator.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Profiler/Profiler.h"

namespace
{
ProfilerInformation gTempAllocOverflow("TempAlloc.Overflow", "Internal");

// What SetProcessExiting was last told, 0 or 1.
volatile int32_t gStackAllocatorProcessExiting = 0;

// The overflow heaps expect the memory manager's smallest alignment.
int OverflowAlignment(int align)
{
    return ((align - 1) | 15) + 1;
}
} // namespace

StackAllocator::StackAllocator(size_t blockSize, MemLabelId overflowLabel, const char* name)
    : BaseAllocator(name), m_Block(nullptr), m_BlockEnd(nullptr), m_BlockSize(0), m_RequestedBlockSize(0), m_OverflowLabel(overflowLabel),
      m_LastAlloc(nullptr), m_NextAtFastAlignment(0)
{
    blockSize = std::min(blockSize, kMaxBlockSize);
    m_Block = static_cast<char*>(MemoryManager::LowLevelAllocate(blockSize));
    // Without a block every request overflows.
    m_BlockSize = m_Block != nullptr ? blockSize : 0;
    m_RequestedBlockSize = blockSize;
    m_BlockEnd = m_Block + m_BlockSize;
    SetTop(m_Block);
    StoreCounter(m_TotalReservedBytes, m_BlockSize);
}

StackAllocator::~StackAllocator()
{
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    if (atomic_load_explicit(&gStackAllocatorProcessExiting, Kavex::memory_order_relaxed) != 0)
        return;
#endif
    MemoryManager::LowLevelFree(m_Block, m_BlockSize);
}

void StackAllocator::SetProcessExiting(bool exiting)
{
    atomic_store_explicit(&gStackAllocatorProcessExiting, exiting ? 1 : 0, Kavex::memory_order_relaxed);
}

BaseAllocator* StackAllocator::GetOverflowAllocator() const
{
    return GetMemoryManager().GetAllocator(m_OverflowLabel);
}

void* StackAllocator::OverflowAllocate(size_t size, int align)
{
    BaseAllocator* overflow = GetOverflowAllocator();
    if (overflow == nullptr)
        return nullptr;
    if (gTempAllocOverflow.IsEnabled())
        PROFILER_BEGIN(gTempAllocOverflow);
    void* p = overflow->Allocate(size, OverflowAlignment(align));
    if (gTempAllocOverflow.IsEnabled())
        PROFILER_END(gTempAllocOverflow);
    return p;
}

void* StackAllocator::OverflowReallocate(void* p, size_t size, int align)
{
    BaseAllocator* overflow = GetOverflowAllocator();
    if (overflow == nullptr)
        return nullptr;
    if (gTempAllocOverflow.IsEnabled())
        PROFILER_BEGIN(gTempAllocOverflow);
    void* q = overflow->Reallocate(p, size, OverflowAlignment(align));
    if (gTempAllocOverflow.IsEnabled())
        PROFILER_END(gTempAllocOverflow);
    return q;
}

void* StackAllocator::Allocate(size_t size, int align)
{
    if (void* p = AllocateInBlock(size, static_cast<size_t>(align)))
        return p;
    return OverflowAllocate(size, align);
}

void* StackAllocator::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (!InBlock(p))
        return OverflowReallocate(p, size, align);

    char* block = static_cast<char*>(p);
    const size_t oldSize = GetSizeFromHeader(p);
    const uintptr_t alignedTop = AlignUp(reinterpret_cast<uintptr_t>(GetTop()), static_cast<size_t>(align));
    const uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Block) + m_BlockSize;
    const size_t freeSpace = alignedTop < blockEnd ? blockEnd - alignedTop : 0;
    const bool aligned = (reinterpret_cast<uintptr_t>(p) & static_cast<uintptr_t>(align - 1)) == 0;
    if ((oldSize >= size || block == m_LastAlloc) && aligned && freeSpace + oldSize > size &&
        size <= kMaxAllocationSize)
    {
        WriteSizeWord(p, static_cast<uint32_t>(size << 1) | (ReadSizeWord(p) & 1u));
        if (block == m_LastAlloc)
            SetTop(block + size);
        StoreCounter(m_TotalRequestedBytes, m_TotalRequestedBytes + size - oldSize);
        if (m_TotalRequestedBytes > m_PeakRequestedBytes)
            StoreCounter(m_PeakRequestedBytes, m_TotalRequestedBytes);
        return p;
    }

    // A failed move leaves the old allocation in place and valid, so the
    // caller can still copy it elsewhere and free it here.
    void* q = Allocate(size, align);
    if (q == nullptr)
        return nullptr;
    memcpy(q, p, std::min(oldSize, size));
    Deallocate(p);
    return q;
}

void StackAllocator::Deallocate(void* p)
{
    TryDeallocate(p);
}

bool StackAllocator::TryDeallocate(void* p)
{
    if (p == nullptr || FreeNewest(p))
        return true;
    if (!InBlock(p))
    {
        if (BaseAllocator* overflow = GetOverflowAllocator())
            overflow->Deallocate(p);
        return true;
    }
    // Out of order: the space stays taken until everything above is freed.
    ReleaseCounters(GetSizeFromHeader(p));
    WriteSizeWord(p, ReadSizeWord(p) | 1u);
    return true;
}

void StackAllocator::TakeBackFreedRun(char* first)
{
    char* last = GetPrevious(first);
    while (last != nullptr && IsFreed(last))
        last = GetPrevious(last);
    m_LastAlloc = last;
    SetTop(GetTop());
}

bool StackAllocator::Contains(const void* p) const
{
    if (p != nullptr && p == m_LastAlloc)
        return true;
    if (m_LastAlloc != nullptr && InBlock(p))
        return true;
    return IsOverflowAllocation(p);
}

bool StackAllocator::IsOverflowAllocation(const void* p) const
{
    const BaseAllocator* overflow = GetOverflowAllocator();
    return overflow != nullptr && overflow->Contains(p);
}

void StackAllocator::WalkAllocations(WalkAllocationsCallback callback) const
{
    for (const char* p = m_LastAlloc; p != nullptr; p = GetPrevious(p))
        if (!IsFreed(p))
            callback(p, GetSizeFromHeader(p), nullptr, 0);
}

void StackAllocator::FreeAllAllocations()
{
    for (char* p = m_LastAlloc; p != nullptr; p = GetPrevious(p))
    {
        if (!IsFreed(p))
        {
            ReleaseCounters(GetSizeFromHeader(p));
            WriteSizeWord(p, ReadSizeWord(p) | 1u);
        }
    }
    m_LastAlloc = nullptr;
    SetTop(m_Block);
}

bool StackAllocator::ResizeBlock(size_t size)
{
    size = std::min(size, kMaxBlockSize);
    if (size == m_BlockSize && (m_Block != nullptr || size == 0))
        return true;
    if (size == 0)
    {
        MemoryManager::LowLevelFree(m_Block, m_BlockSize);
        m_Block = nullptr;
    }
    else
    {
        char* block = static_cast<char*>(MemoryManager::LowLevelReallocate(m_Block, size, m_BlockSize));
        // The system keeps the old block when it cannot resize it.
        if (block == nullptr)
            return false;
        m_Block = block;
    }
    m_BlockSize = size;
    m_BlockEnd = m_Block + size;
    SetTop(m_Block);
    StoreCounter(m_TotalReservedBytes, size);
    return true;
}

void StackAllocator::SetRequestedSize(size_t size)
{
    m_RequestedBlockSize = std::min(size, kMaxBlockSize);
    if (m_LastAlloc == nullptr)
        ResizeBlock(m_RequestedBlockSize);
}

bool StackAllocator::SetBlockSize(size_t size)
{
    if (m_LastAlloc != nullptr)
        return false;
    return ResizeBlock(size);
}

void StackAllocator::FrameMaintenance(bool)
{
    if (m_RequestedBlockSize != m_BlockSize && m_LastAlloc == nullptr)
        ResizeBlock(m_RequestedBlockSize);
}

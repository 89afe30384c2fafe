#include "Runtime/Allocator/KavexDefaultAllocator.h"

#include <cstring>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

namespace
{
// Address bits that select the entry at each level, from the root down; the
// last level is the leaf, whose entries are 32-bit masks over bits 4..8.
struct PageLevel
{
    int shift;
    int entries;
};

const PageLevel kLevels[] = {{40, 256}, {32, 256}, {25, 128}, {18, 128}, {13, 32}, {9, 16}};
const int kLeafLevel = 5;

// Interior nodes: child pointers followed by the count of blocks below.
// Leaves: sixteen 32-bit masks followed by a 32-bit count.
size_t NodeBytes(int level)
{
    return level == kLeafLevel ? 17 * sizeof(uint32_t) : (kLevels[level].entries + 1) * sizeof(void*);
}

void* CreateNode(int level)
{
    if (level == kLeafLevel)
        return MemoryManager::LowLevelCAllocate(17, sizeof(uint32_t));
    return MemoryManager::LowLevelCAllocate(kLevels[level].entries + 1, sizeof(void*));
}

int EntryIndex(uintptr_t address, int level)
{
    return static_cast<int>((address >> kLevels[level].shift) & (kLevels[level].entries - 1));
}

void** Children(void* node)
{
    return static_cast<void**>(node);
}

size_t& InteriorCount(void* node, int level)
{
    return *reinterpret_cast<size_t*>(Children(node) + kLevels[level].entries);
}

uint32_t* LeafWords(void* node)
{
    return static_cast<uint32_t*>(node);
}

uint32_t& LeafCount(void* node)
{
    return LeafWords(node)[16];
}

uint32_t LeafBit(uintptr_t address)
{
    return 1u << ((address >> 4) & 31);
}
} // namespace

template<class LLAllocator>
KavexDefaultAllocator<LLAllocator>::KavexDefaultAllocator(const char* name) : BaseAllocator(name)
{
    memset(m_PageAllocationList, 0, sizeof(m_PageAllocationList));
}

template<class LLAllocator>
KavexDefaultAllocator<LLAllocator>::~KavexDefaultAllocator()
{
}

template<class LLAllocator>
void* KavexDefaultAllocator<LLAllocator>::AddHeaderAndFooter(void* raw, size_t size, int align) const
{
    return AllocationHeader::Init(raw, size, align);
}

template<class LLAllocator>
void* KavexDefaultAllocator<LLAllocator>::Allocate(size_t size, int align)
{
    if (size > AllocationHeader::kMaxRequestedSize)
        return nullptr; // the header cannot record the size
    void* raw = LLAllocator::Malloc(AllocationHeader::CalculateNeededAllocationSize(size, align));
    if (raw == nullptr)
        return nullptr;
    void* p = AddHeaderAndFooter(raw, size, align);
    RegisterAllocation(p);
    return p;
}

template<class LLAllocator>
void KavexDefaultAllocator<LLAllocator>::Deallocate(void* p)
{
    if (p == nullptr)
        return;
    void* raw = AllocationHeader::GetRawPtr(p);
    const size_t size = AllocationHeader::GetRequestedSize(p);
    RegisterDeallocation(p);
    LLAllocator::Free(raw, size);
}

template<class LLAllocator>
void* KavexDefaultAllocator<LLAllocator>::Reallocate(void* p, size_t size, int align)
{
    if (p == nullptr)
        return Allocate(size, align);
    if (size > AllocationHeader::kMaxRequestedSize)
        return nullptr;

    const size_t oldPadding = AllocationHeader::GetPadding(p);
    const size_t oldSize = AllocationHeader::GetRequestedSize(p);
    void* raw = AllocationHeader::GetRawPtr(p);
    RegisterDeallocation(p);

    uint8_t* raw2 = static_cast<uint8_t*>(
        LLAllocator::Realloc(raw, AllocationHeader::CalculateNeededAllocationSize(size, align), oldSize));
    if (raw2 == nullptr)
    {
        RegisterAllocation(p);
        return nullptr;
    }
    const size_t newPadding = AllocationHeader::GetRequiredPadding(raw2, align);
    if (newPadding != oldPadding)
        memmove(raw2 + AllocationHeader::kHeaderSize + newPadding, raw2 + AllocationHeader::kHeaderSize + oldPadding,
                size < oldSize ? size : oldSize);
    void* block = AddHeaderAndFooter(raw2, size, align);
    RegisterAllocation(block);
    return block;
}

template<class LLAllocator>
void KavexDefaultAllocator<LLAllocator>::RegisterAllocation(const void* p)
{
    Mutex::AutoLock lock(m_Mutex);
    const size_t size = AllocationHeader::GetRequestedSize(p);
    ++m_NumAllocations;
    m_TotalRequestedBytes += size;
    m_TotalReservedBytes += size + kOverheadSize;
    m_BookKeepingMemoryUsage += kOverheadSize;
    if (m_TotalRequestedBytes > m_PeakRequestedBytes)
        m_PeakRequestedBytes = m_TotalRequestedBytes;
    AllocationPage(p, kRegister);
}

template<class LLAllocator>
void KavexDefaultAllocator<LLAllocator>::RegisterDeallocation(const void* p)
{
    Mutex::AutoLock lock(m_Mutex);
    const size_t size = AllocationHeader::GetRequestedSize(p);
    --m_NumAllocations;
    m_TotalRequestedBytes -= size;
    m_TotalReservedBytes -= size + kOverheadSize;
    m_BookKeepingMemoryUsage -= kOverheadSize;
    AllocationPage(p, kUnregister);
}

template<class LLAllocator>
void KavexDefaultAllocator<LLAllocator>::AllocationPage(const void* p, RequestType request)
{
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    void** slot = &m_PageAllocationList[0].m_Root;
    void* path[kLevelCount];
    void** slots[kLevelCount];

    for (int level = 0; level < kLevelCount; ++level)
    {
        if (*slot == nullptr)
        {
            if (request == kUnregister)
                return; // not registered: nothing to clear
            *slot = CreateNode(level);
            if (*slot == nullptr)
                return;
            m_BookKeepingMemoryUsage += NodeBytes(level);
        }
        path[level] = *slot;
        slots[level] = slot;
        if (level < kLeafLevel)
            slot = &Children(*slot)[EntryIndex(address, level)];
    }

    void* leaf = path[kLeafLevel];
    uint32_t& word = LeafWords(leaf)[EntryIndex(address, kLeafLevel)];
    if (request == kRegister)
    {
        word |= LeafBit(address);
        ++LeafCount(leaf);
        for (int level = 0; level < kLeafLevel; ++level)
            ++InteriorCount(path[level], level);
        return;
    }

    word &= ~LeafBit(address);
    // Release every node from the leaf up whose count falls to zero.
    bool freeChild = --LeafCount(leaf) == 0;
    if (freeChild)
    {
        MemoryManager::LowLevelFree(leaf, NodeBytes(kLeafLevel));
        *slots[kLeafLevel] = nullptr;
        m_BookKeepingMemoryUsage -= NodeBytes(kLeafLevel);
    }
    for (int level = kLeafLevel - 1; level >= 0; --level)
    {
        if (--InteriorCount(path[level], level) == 0)
        {
            MemoryManager::LowLevelFree(path[level], NodeBytes(level));
            *slots[level] = nullptr;
            m_BookKeepingMemoryUsage -= NodeBytes(level);
        }
    }
}

template<class LLAllocator>
bool KavexDefaultAllocator<LLAllocator>::Contains(const void* p) const
{
    Mutex::AutoLock lock(m_Mutex);
    const uintptr_t address = reinterpret_cast<uintptr_t>(p);
    void* node = m_PageAllocationList[0].m_Root;
    for (int level = 0; level < kLeafLevel && node != nullptr; ++level)
        node = Children(node)[EntryIndex(address, level)];
    if (node == nullptr)
        return false;
    return (LeafWords(node)[EntryIndex(address, kLeafLevel)] & LeafBit(address)) != 0;
}

template<class LLAllocator>
size_t KavexDefaultAllocator<LLAllocator>::GetPtrSize(const void* p) const
{
    return AllocationHeader::GetRequestedSize(p);
}

template<class LLAllocator>
size_t KavexDefaultAllocator<LLAllocator>::GetRequestedPtrSize(const void* p) const
{
    return AllocationHeader::GetRequestedSize(p);
}

template<class LLAllocator>
ProfilerAllocationHeader* KavexDefaultAllocator<LLAllocator>::GetProfilerHeader(const void* p) const
{
    return AllocationHeader::GetProfilerHeader(p);
}

template class KavexDefaultAllocator<LowLevelAllocator>;

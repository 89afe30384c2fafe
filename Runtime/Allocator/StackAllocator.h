#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// One thread's temporary memory: a single block handed out from its top and
// taken back from its top, without locks. Every allocation is preceded by
// an 8-byte header of two 32-bit words, the last one ending at the address
// returned:
//   previous  offset from the block start of the allocation that was the
//             newest when this one was made; 0 for none (no allocation
//             starts at the block start, the header is in front of it)
//   size word bit 0: freed but not yet taken back; bits 1..31: the size
// The header area in front of an allocation is 8 bytes rounded up to the
// alignment. Out-of-order frees are flagged and taken back once everything
// above them is freed. Requests that do not fit go straight to the
// allocator of the overflow label.
//
// The address that the next allocation at alignment 16 (the memory
// manager's smallest) gets is kept ready, so that the common requests (such
// an allocation when it fits, the free of the newest allocation) are a few
// loads and stores each. AllocateInBlockAtFastAlignment and FreeNewest are
// those paths, inline for the memory manager; the virtual entry points go
// through them too. Only the owning thread calls any of them.
class StackAllocator final : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, MemLabelId overflowLabel, const char* name);
    // Gives the block back, unless the process is exiting (below).
    ~StackAllocator() override;

    // True once the process is on its way to exit() (the player's quit):
    // the blocks of the stacks destroyed while it holds, one a thread that
    // the quit ends, go back with the process instead of one unmapping
    // (with its cross-CPU TLB flush) each. False again when the quit is
    // refused. The sanitizer builds keep freeing them, so their leak
    // reports stay what they were. Any thread.
    static void SetProcessExiting(bool exiting);

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* p, size_t size, int align) override;
    void Deallocate(void* p) override;
    bool TryDeallocate(void* p) override;
    bool Contains(const void* p) const override;
    size_t GetPtrSize(const void* p) const override { return GetSizeFromHeader(p); }
    void FrameMaintenance(bool cleanup) override;
    ProfilerAllocationHeader* GetProfilerHeader(const void*) const override { return nullptr; }
    size_t GetRequestedPtrSize(const void* p) const override { return GetSizeFromHeader(p); }
    // The thread allocator sums these from other threads while the owner
    // goes on allocating: each reads the owner's last published value.
    // 8 bytes of header for every live allocation.
    size_t GetBookKeepingMemorySize() const override
    {
        return kHeaderSize * static_cast<size_t>(atomic_load_explicit(&m_NumAllocations, Kavex::memory_order_relaxed));
    }
    void WalkAllocations(WalkAllocationsCallback callback) const override;

    // Allocate without the overflow: null when the request does not fit the
    // block (or its size does not fit the size word), and then nothing
    // changes. align is a power of two.
    void* AllocateInBlock(size_t size, size_t align)
    {
        Assert(align != 0 && (align & (align - 1)) == 0);
        if (align == kFastAlignment)
            return AllocateInBlockAtFastAlignment(size);
        // Sizes up to kMaxAllocationSize cannot wrap the address below.
        if (size > kMaxAllocationSize)
            return nullptr;
        const uintptr_t alignedTop = AlignUp(reinterpret_cast<uintptr_t>(GetTop()), align);
        const uintptr_t end = alignedTop + AlignUp(kHeaderSize, align) + AlignUp(size, align);
        if (end > reinterpret_cast<uintptr_t>(m_BlockEnd))
            return nullptr;
        char* p = PushAllocation(reinterpret_cast<char*>(alignedTop + AlignUp(kHeaderSize, align)), size);
        SetTop(p + size);
        return p;
    }

    // AllocateInBlock at alignment 16, the memory manager's smallest: the
    // address is m_NextAtFastAlignment, kept ready by every change of the
    // top, so only the size is aligned here.
    void* AllocateInBlockAtFastAlignment(size_t size)
    {
        if (size > kMaxAllocationSize)
            return nullptr;
        const uintptr_t p = m_NextAtFastAlignment;
        const uintptr_t alignedSize = AlignUp(size, kFastAlignment);
        if (p + alignedSize > reinterpret_cast<uintptr_t>(m_BlockEnd))
            return nullptr;
        // p is aligned, so the next address is the aligned end plus the
        // header area.
        m_NextAtFastAlignment = p + alignedSize + kFastAlignment;
        return PushAllocation(reinterpret_cast<char*>(p), size);
    }

    // Deallocate when p is the newest allocation: false, with nothing
    // changed, for any other pointer (null included). The newest
    // allocation's freed flag is not set: its header lies above the top
    // from now on, where nothing reads it.
    bool FreeNewest(void* p)
    {
        if (p != m_LastAlloc || p == nullptr)
            return false;
        const uint64_t header = ReadHeader(p);
        ReleaseCounters(static_cast<size_t>(header >> 33));
        const uint32_t previousOffset = static_cast<uint32_t>(header);
        if (previousOffset == 0)
        {
            m_LastAlloc = nullptr;
            SetTop(m_Block);
            return true;
        }
        char* previous = m_Block + previousOffset;
        const uint64_t previousHeader = ReadHeader(previous);
        if ((previousHeader & (uint64_t(1) << 32)) != 0)
        {
            TakeBackFreedRun(previous);
            return true;
        }
        m_LastAlloc = previous;
        SetTop(previous + (previousHeader >> 33));
        return true;
    }

    bool IsOverflowAllocation(const void* p) const;
    // Takes back every allocation of the block at once.
    void FreeAllAllocations();

    // The block takes this size now when it is empty, otherwise at the first
    // frame maintenance that finds it empty.
    void SetRequestedSize(size_t size);
    // Resizes the block now and leaves the requested size alone, so a later
    // frame maintenance brings the block back to it. Live allocations would
    // move with the block, so with any allocation in the block nothing
    // changes and the call returns false; false too when the system cannot
    // resize the block (it keeps its old size).
    bool SetBlockSize(size_t size);

    size_t GetBlockSize() const { return m_BlockSize; }
    size_t GetRequestedBlockSize() const { return m_RequestedBlockSize; }
    bool IsEmpty() const { return m_LastAlloc == nullptr; }
    const MemLabelId& GetOverflowLabel() const { return m_OverflowLabel; }

    // The size recorded in front of an allocation of any stack allocator.
    static size_t GetSizeFromHeader(const void* p) { return ReadSizeWord(p) >> 1; }

    enum
    {
        kHeaderSize = 8
    };
    // Offsets and sizes are kept in 32-bit header words.
    static constexpr size_t kMaxBlockSize = 0xffffffffu;
    static constexpr size_t kMaxAllocationSize = 0x7fffffffu;

private:
    static uintptr_t AlignUp(uintptr_t value, size_t align)
    {
        return (value + align - 1) & ~static_cast<uintptr_t>(align - 1);
    }

    // The alignment whose next address is kept ready; its header area is
    // the alignment itself.
    static constexpr size_t kFastAlignment = 16;

    // The end of the newest allocation, the block start when it is empty.
    char* GetTop() const { return m_LastAlloc != nullptr ? m_LastAlloc + GetSizeFromHeader(m_LastAlloc) : m_Block; }
    void SetTop(const char* top)
    {
        m_NextAtFastAlignment = AlignUp(reinterpret_cast<uintptr_t>(top), kFastAlignment) + kFastAlignment;
    }
    // Only the owning thread changes the counters (StoreCounter), so readers
    // on other threads see whole values; the owner's own plain reads race
    // with nothing.
    // Makes p, which the caller placed at or above the top, the newest
    // allocation; the caller moves the top.
    char* PushAllocation(char* p, size_t size)
    {
        // Below the top it would overlap the newest allocation.
        Assert(p >= GetTop());
        const uint32_t previous = m_LastAlloc != nullptr ? static_cast<uint32_t>(m_LastAlloc - m_Block) : 0;
        WriteHeader(p, previous, static_cast<uint32_t>(size << 1));
        m_LastAlloc = p;
        const size_t requested = m_TotalRequestedBytes + size;
        StoreCounter(m_TotalRequestedBytes, requested);
        if (requested > m_PeakRequestedBytes)
            StoreCounter(m_PeakRequestedBytes, requested);
        StoreCounter(m_NumAllocations, m_NumAllocations + 1);
        return p;
    }

    static uint32_t ReadSizeWord(const void* p)
    {
        uint32_t word;
        memcpy(&word, static_cast<const char*>(p) - 4, 4);
        return word;
    }
    static void WriteSizeWord(void* p, uint32_t word) { memcpy(static_cast<char*>(p) - 4, &word, 4); }
    // Both words in one access: previous first, as on a little-endian
    // machine, so the size word is the upper half.
    static uint64_t ReadHeader(const void* p)
    {
        uint64_t header;
        memcpy(&header, static_cast<const char*>(p) - 8, 8);
        return header;
    }
    static void WriteHeader(void* p, uint32_t previous, uint32_t sizeWord)
    {
        static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the header words are stored as one 64-bit word");
        const uint64_t header = previous | static_cast<uint64_t>(sizeWord) << 32;
        memcpy(static_cast<char*>(p) - 8, &header, 8);
    }
    static bool IsFreed(const void* p) { return (ReadSizeWord(p) & 1u) != 0; }

    char* GetPrevious(const void* p) const
    {
        uint32_t offset;
        memcpy(&offset, static_cast<const char*>(p) - 8, 4);
        return offset != 0 ? m_Block + offset : nullptr;
    }

    bool InBlock(const void* p) const
    {
        return static_cast<const char*>(p) >= m_Block && static_cast<const char*>(p) < m_Block + m_BlockSize;
    }
    BaseAllocator* GetOverflowAllocator() const;
    void* OverflowAllocate(size_t size, int align);
    void* OverflowReallocate(void* p, size_t size, int align);
    // Counter changes of one allocation of that size taken out of use.
    void ReleaseCounters(size_t size)
    {
        StoreCounter(m_TotalRequestedBytes, m_TotalRequestedBytes - size);
        StoreCounter(m_NumAllocations, m_NumAllocations - 1);
    }
    // The newest allocation was freed and the one below it, first, was
    // freed out of order: takes back the whole run of freed allocations.
    void TakeBackFreedRun(char* first);
    bool ResizeBlock(size_t size);

    char* m_Block;
    char* m_BlockEnd; // m_Block + m_BlockSize
    size_t m_BlockSize;
    size_t m_RequestedBlockSize;
    MemLabelId m_OverflowLabel;
    char* m_LastAlloc;
    // Where an allocation at kFastAlignment goes: the top rounded up to it,
    // plus its header area.
    uintptr_t m_NextAtFastAlignment;
};

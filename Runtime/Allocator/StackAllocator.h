#pragma once

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/BaseAllocator.h"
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
class StackAllocator final : public BaseAllocator
{
public:
    StackAllocator(size_t blockSize, MemLabelId overflowLabel, const char* name);
    ~StackAllocator() override;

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
    size_t GetAllocatedMemorySize() const override { return ReadPublished(m_TotalRequestedBytes); }
    size_t GetReservedMemorySize() const override { return ReadPublished(m_TotalReservedBytes); }
    size_t GetBookKeepingMemorySize() const override { return ReadPublished(m_BookKeepingMemoryUsage); }
    void WalkAllocations(WalkAllocationsCallback callback) const override;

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
    // Only the owning thread changes the counters, so a relaxed store of
    // the new value is enough for readers on other threads to see whole
    // values; the owner's own plain reads race with nothing.
    static void Publish(size_t& counter, size_t value)
    {
        atomic_store_explicit(&counter, value, Kavex::memory_order_relaxed);
    }
    static size_t ReadPublished(const size_t& counter)
    {
        return atomic_load_explicit(&counter, Kavex::memory_order_relaxed);
    }

    static uint32_t ReadSizeWord(const void* p)
    {
        uint32_t word;
        memcpy(&word, static_cast<const char*>(p) - 4, 4);
        return word;
    }
    static void WriteSizeWord(void* p, uint32_t word) { memcpy(static_cast<char*>(p) - 4, &word, 4); }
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
    char* GetTop() const { return m_LastAlloc != nullptr ? m_LastAlloc + GetSizeFromHeader(m_LastAlloc) : m_Block; }
    BaseAllocator* GetOverflowAllocator() const;
    void* OverflowAllocate(size_t size, int align);
    void* OverflowReallocate(void* p, size_t size, int align);
    // Counter changes of one allocation taken out of use.
    void ReleaseCounters(const void* p);
    bool ResizeBlock(size_t size);

    char* m_Block;
    size_t m_BlockSize;
    size_t m_RequestedBlockSize;
    MemLabelId m_OverflowLabel;
    char* m_LastAlloc;
};

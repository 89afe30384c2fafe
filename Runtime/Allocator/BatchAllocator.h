#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

// Plans several arrays with their own alignments, then makes one allocation
// for all of them and stores each array's address where the caller asked.
// A structure is planned first (it starts the block, so the block is freed
// through its address, under the same label), and its arrays after it, as
// children whose addresses go into pointer fields of the structure.
class BatchAllocator
{
public:
    enum
    {
        kMaxEntries = 32,
        kCacheLineSize = 64
    };

    BatchAllocator();

    // With parent -1, target is the address of the caller's pointer; with
    // the index of an earlier entry, target is the byte offset of a pointer
    // field inside that entry's memory.
    void AllocateInternal(void** target, int parent, size_t elementSize, size_t count, size_t align);

    // count elements of T into the caller's pointer.
    template<typename T>
    void Allocate(T*& target, size_t count = 1)
    {
        AllocateInternal(reinterpret_cast<void**>(&target), -1, sizeof(T), count, alignof(T));
    }

    // count elements of T into the pointer field at fieldOffset (offsetof)
    // inside the memory of entry parent.
    template<typename T>
    void AllocateField(int parent, size_t fieldOffset, size_t count)
    {
        AllocateInternal(reinterpret_cast<void**>(fieldOffset), parent, sizeof(T), count, alignof(T));
    }

    // Starts the next entry on a cache line of its own.
    void PadToCacheLine();

    // The one allocation; every planned pointer is stored. Out of memory,
    // the caller's pointers become null and no field is written.
    void Commit(const MemLabelId& label);

    size_t GetTotalSize() const { return m_TotalSize; }
    size_t GetAlignment() const { return m_Alignment; }
    int GetEntryCount() const { return m_NumAllocations; }
    size_t GetEntryOffset(int index) const { return m_Allocations[index].offset; }

private:
    struct Entry
    {
        int parent;
        size_t offset;
        size_t size;
        void** target;
    };

    size_t m_TotalSize;
    int m_NumAllocations;
    size_t m_Alignment;
    Entry m_Allocations[kMaxEntries];
};

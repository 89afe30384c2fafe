#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

// A lock-free buddy allocator over an address range it does not own: the
// caller owns the memory and gets back byte offsets into it.
//
// The range is blockCount top blocks of the maximum block size. A top block
// splits into halves down to the minimum block size, and a freed half
// merges with its buddy (the other half of the same parent) when that one
// is free too. Level 0 holds minimum-size blocks, level L blocks of
// minimum size << L, the top level maximum-size blocks. Each level keeps a
// bitmap of its free blocks (bit i of word w: block 32 * w + i is free), a
// free count and a hint word where a search starts.
//
// Allocation takes the lowest free bit of the wanted level (the hint word
// first, then every word from 0 up); when the level has none it takes a
// block of the level above, keeps its lower half and frees the upper one.
// Freeing a block whose buddy is free claims the buddy and frees the parent
// instead, up to the top level; top blocks never merge.
//
// Limits: a chunk is one 32-bit word, 26 bits of offset and 6 of size
// class, so the range (blockCount * maximum block size) is at most
// kMaxManagedBytes (64 MiB). A larger configuration is refused: the
// constructor logs an error and the allocator manages nothing (IsValid() is
// false and every Alloc fails).
//
// Threads: Alloc, Free, SizeOf, BlockIndex, BlockOffset and Empty may run
// on any threads at once without a lock. Bitmap words change only through
// compare-exchange (claiming a bit, or claiming a buddy while merging) and
// atomic add (publishing a bit known to be clear); free counts only through
// atomic add, so a count may dip below zero for a moment while a free and
// a merge cross. Hint words only choose where a search starts. Construction
// and destruction must not overlap any other call. With one thread the
// results are deterministic: the lowest free block, the hint word first.
namespace allocutil
{
// An allocation: the byte offset of the block in the managed range and its
// size class (level + 1; 0 only for kInvalidChunk).
struct Chunk
{
    uint32_t m_Offset : 26;
    uint32_t m_SizeClass : 6;

    bool IsValid() const { return m_SizeClass != 0; }
    friend bool operator==(Chunk a, Chunk b) { return a.m_Offset == b.m_Offset && a.m_SizeClass == b.m_SizeClass; }
    friend bool operator!=(Chunk a, Chunk b) { return !(a == b); }
};
static_assert(sizeof(Chunk) == 4, "a chunk is one 32-bit word");

// The failed allocation; freeing it does nothing.
constexpr Chunk kInvalidChunk = {0, 0};

class BuddyAllocator
{
public:
    enum
    {
        kOffsetBits = 26
    };
    // The largest range a chunk's offset can address.
    static constexpr uint64_t kMaxManagedBytes = uint64_t(1) << kOffsetBits;

    // minBlockSize and maxBlockSize round up to powers of two (0 and 1 give
    // 1; the maximum is at least the minimum), blockCount 0 gives 1. The
    // bookkeeping is allocated with label; all top blocks start free. A
    // range over kMaxManagedBytes is logged and refused (see IsValid).
    BuddyAllocator(MemLabelId label, unsigned minBlockSize, unsigned maxBlockSize, unsigned blockCount);
    // Frees the bookkeeping; chunks still out are not checked.
    ~BuddyAllocator();

    BuddyAllocator(const BuddyAllocator&) = delete;
    BuddyAllocator& operator=(const BuddyAllocator&) = delete;

    // False when the constructor refused the configuration: nothing is
    // managed, Alloc returns kInvalidChunk and Empty is true.
    bool IsValid() const { return m_Registry != nullptr; }

    // A block of at least size bytes (0 gives a minimum-size block), or
    // kInvalidChunk when size exceeds the maximum block size or no block is
    // left. Never logs.
    Chunk Alloc(unsigned size);
    // Returns a chunk that this allocator handed out, once; kInvalidChunk
    // is ignored.
    void Free(Chunk chunk);

    // The chunk's block size in bytes; 0 for kInvalidChunk.
    unsigned SizeOf(Chunk chunk) const;
    // The top block that holds the chunk.
    unsigned BlockIndex(Chunk chunk) const { return chunk.m_Offset >> m_MaxBlockShift; }
    // The chunk's offset inside its top block.
    unsigned BlockOffset(Chunk chunk) const { return chunk.m_Offset & (m_MaxBlockSize - 1); }
    // True when every chunk has been freed and merged back into top blocks.
    bool Empty() const;

    unsigned GetMinBlockSize() const { return m_MinBlockSize; }
    unsigned GetMaxBlockSize() const { return m_MaxBlockSize; }
    unsigned GetBlockCount() const { return m_BlockCount; }

private:
    struct FreeBlockRegistry;

    // Claims a free block of the level (splitting one above when the level
    // has none); false when none is left up to the top.
    bool InternalAllocate(uint8_t level, unsigned& index);
    // Frees block index of the level, merging with free buddies upward.
    void InternalFree(unsigned index, uint8_t level);

    MemLabelId m_Label;
    FreeBlockRegistry* m_Registry;
    uint32_t m_MinBlockSize;
    uint32_t m_MaxBlockSize;
    uint32_t m_BlockCount;
    uint8_t m_MinBlockShift;
    uint8_t m_MaxBlockShift;
    uint8_t m_TopLevel;
};
} // namespace allocutil

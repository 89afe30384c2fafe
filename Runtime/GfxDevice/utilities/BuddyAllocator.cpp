#include "Runtime/GfxDevice/utilities/BuddyAllocator.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace allocutil
{
namespace
{
const unsigned kBuddyBitsPerWord = 32;

// The smallest power of two not below value, and 1 for 0 and 1.
uint64_t BuddyNextPowerOfTwo(uint64_t value)
{
    return value <= 1 ? 1 : uint64_t(1) << (64 - __builtin_clzll(value - 1));
}

uint8_t BuddyLog2(uint64_t powerOfTwo)
{
    return static_cast<uint8_t>(63 - __builtin_clzll(powerOfTwo));
}

uint32_t BuddyLowestSetBit(uint32_t word)
{
    return static_cast<uint32_t>(__builtin_ctz(word));
}
} // namespace

// One level's free blocks. Each record sits on cache lines of its own, so
// that threads working at different levels do not share a line.
struct alignas(64) BuddyLevel
{
    explicit BuddyLevel(MemLabelId label) : m_FreeBits(label), m_WordCount(0), m_FreeBlockCount(0), m_HintWord(0) {}

    dynamic_array<uint32_t> m_FreeBits;
    uint32_t m_WordCount;
    // Changed only by atomic add; may be below zero for a moment. The
    // count and the hint are written by most calls, so each has a line of
    // its own, away from the fields every call only reads.
    alignas(64) Kavex::atomic_word m_FreeBlockCount;
    // Where the next search starts; read and written relaxed, a hint only.
    alignas(64) uint32_t m_HintWord;
};

// Sets the level's hint word; a hint that already points there is left
// alone, so that its line is not taken from the other threads for nothing.
void BuddySetHintWord(BuddyLevel& record, uint32_t wordIndex)
{
    if (Kavex::atomic_load_explicit(&record.m_HintWord, Kavex::memory_order_relaxed) != wordIndex)
        Kavex::atomic_store_explicit(&record.m_HintWord, wordIndex, Kavex::memory_order_relaxed);
}

struct BuddyAllocator::FreeBlockRegistry
{
    BuddyLevel* m_Levels;
    unsigned m_LevelCount;
};

BuddyAllocator::BuddyAllocator(MemLabelId label, unsigned minBlockSize, unsigned maxBlockSize, unsigned blockCount)
    : m_Label(label), m_Registry(nullptr), m_MinBlockSize(0), m_MaxBlockSize(0),
      m_BlockCount(blockCount == 0 ? 1 : blockCount), m_MinBlockShift(0), m_MaxBlockShift(0), m_TopLevel(0)
{
    const uint64_t minSize = BuddyNextPowerOfTwo(minBlockSize);
    const uint64_t maxSize = BuddyNextPowerOfTwo(maxBlockSize > minSize ? maxBlockSize : minSize);
    const uint64_t managedBytes = maxSize * m_BlockCount;
    if (managedBytes > kMaxManagedBytes)
    {
        // Offsets past 26 bits would wrap into other blocks' chunks.
        ErrorString(Format("BuddyAllocator: %u blocks of %llu bytes make %llu bytes, more than the %llu bytes a chunk "
                           "can address; the allocator manages nothing",
                           m_BlockCount, static_cast<unsigned long long>(maxSize),
                           static_cast<unsigned long long>(managedBytes),
                           static_cast<unsigned long long>(kMaxManagedBytes)));
        return;
    }

    m_MinBlockSize = static_cast<uint32_t>(minSize);
    m_MaxBlockSize = static_cast<uint32_t>(maxSize);
    m_MinBlockShift = BuddyLog2(minSize);
    m_MaxBlockShift = BuddyLog2(maxSize);
    m_TopLevel = static_cast<uint8_t>(m_MaxBlockShift - m_MinBlockShift);

    // Built for a power-of-two number of minimum blocks; when blockCount is
    // not a power of two the upper top blocks simply never become free.
    const uint64_t minBlocks = BuddyNextPowerOfTwo(managedBytes) >> m_MinBlockShift;

    m_Registry = KAVEX_NEW_ALIGNED(FreeBlockRegistry, m_Label, 16);
    m_Registry->m_LevelCount = m_TopLevel + 1u;
    void* levels = KAVEX_MALLOC_ALIGNED(m_Label, sizeof(BuddyLevel) * m_Registry->m_LevelCount, alignof(BuddyLevel));
    m_Registry->m_Levels = static_cast<BuddyLevel*>(levels);
    for (unsigned level = 0; level < m_Registry->m_LevelCount; ++level)
    {
        BuddyLevel* record = new (&m_Registry->m_Levels[level]) BuddyLevel(m_Label);
        const uint64_t blocks = minBlocks >> level;
        record->m_WordCount = static_cast<uint32_t>((blocks + kBuddyBitsPerWord - 1) / kBuddyBitsPerWord);
        record->m_FreeBits.resize_initialized(record->m_WordCount, 0);
    }

    BuddyLevel& top = m_Registry->m_Levels[m_TopLevel];
    for (uint32_t block = 0; block < m_BlockCount; ++block)
        top.m_FreeBits[block / kBuddyBitsPerWord] |= 1u << (block % kBuddyBitsPerWord);
    top.m_FreeBlockCount = static_cast<Kavex::atomic_word>(m_BlockCount);
}

BuddyAllocator::~BuddyAllocator()
{
    if (m_Registry == nullptr)
        return;
    for (unsigned level = 0; level < m_Registry->m_LevelCount; ++level)
        m_Registry->m_Levels[level].~BuddyLevel();
    KAVEX_FREE(m_Label, m_Registry->m_Levels);
    KAVEX_DELETE(m_Registry, m_Label);
}

Chunk BuddyAllocator::Alloc(unsigned size)
{
    if (m_Registry == nullptr)
        return kInvalidChunk;
    unsigned level = 0;
    if (size > m_MinBlockSize)
        level = (32u - static_cast<unsigned>(__builtin_clz(size - 1u))) - m_MinBlockShift;
    if (level > m_TopLevel)
        return kInvalidChunk;
    unsigned index;
    if (!InternalAllocate(static_cast<uint8_t>(level), index))
        return kInvalidChunk;
    Chunk chunk;
    chunk.m_Offset = index << (level + m_MinBlockShift);
    chunk.m_SizeClass = level + 1;
    return chunk;
}

void BuddyAllocator::Free(Chunk chunk)
{
    if (!chunk.IsValid() || m_Registry == nullptr)
        return;
    const unsigned level = chunk.m_SizeClass - 1u;
    AssertMsg(level <= m_TopLevel, "BuddyAllocator::Free: the chunk's size class is not this allocator's");
    // A chunk of a larger size class cannot be this allocator's; its shifts
    // below would overflow, so it is dropped where assertions are off.
    if (level > m_TopLevel)
        return;
    AssertMsg((chunk.m_Offset & ((1u << (level + m_MinBlockShift)) - 1)) == 0,
              "BuddyAllocator::Free: the chunk's offset is not aligned to its size");
    InternalFree(chunk.m_Offset >> (level + m_MinBlockShift), static_cast<uint8_t>(level));
}

unsigned BuddyAllocator::SizeOf(Chunk chunk) const
{
    if (!chunk.IsValid() || m_Registry == nullptr)
        return 0;
    return 1u << (m_MinBlockShift + chunk.m_SizeClass - 1u);
}

bool BuddyAllocator::Empty() const
{
    if (m_Registry == nullptr)
        return true;
    const BuddyLevel& top = m_Registry->m_Levels[m_TopLevel];
    return Kavex::atomic_load_explicit(&top.m_FreeBlockCount, Kavex::memory_order_acquire) ==
           static_cast<Kavex::atomic_word>(m_BlockCount);
}

namespace
{
// Claims the lowest set bit of the word; false once the word has none.
bool BuddyClaimLowestFreeBit(uint32_t* word, unsigned& bit)
{
    uint32_t seen = Kavex::atomic_load_explicit(word, Kavex::memory_order_relaxed);
    while (seen != 0)
    {
        const uint32_t lowest = BuddyLowestSetBit(seen);
        if (Kavex::atomic_compare_exchange_weak_explicit(word, &seen, seen & ~(1u << lowest),
                                                         Kavex::memory_order_acquire, Kavex::memory_order_relaxed))
        {
            bit = lowest;
            return true;
        }
    }
    return false;
}
} // namespace

bool BuddyAllocator::InternalAllocate(uint8_t level, unsigned& index)
{
    if (level > m_TopLevel)
        return false;
    BuddyLevel& record = m_Registry->m_Levels[level];
    if (Kavex::atomic_load_explicit(&record.m_FreeBlockCount, Kavex::memory_order_relaxed) > 0)
    {
        uint32_t* words = record.m_FreeBits.data();
        const uint32_t hint = Kavex::atomic_load_explicit(&record.m_HintWord, Kavex::memory_order_relaxed);
        unsigned bit;
        bool found = false;
        uint32_t word = hint;
        if (hint < record.m_WordCount)
            found = BuddyClaimLowestFreeBit(&words[hint], bit);
        for (uint32_t candidate = 0; !found && candidate < record.m_WordCount; ++candidate)
            if (candidate != hint)
            {
                found = BuddyClaimLowestFreeBit(&words[candidate], bit);
                word = candidate;
            }
        if (found)
        {
            Kavex::atomic_fetch_sub_explicit(&record.m_FreeBlockCount, 1, Kavex::memory_order_relaxed);
            index = word * kBuddyBitsPerWord + bit;
            return true;
        }
    }

    // None here: split a block of the level above, keep its lower half and
    // publish the upper one.
    unsigned parent;
    if (!InternalAllocate(static_cast<uint8_t>(level + 1), parent))
        return false;
    const unsigned upper = 2 * parent + 1;
    Kavex::atomic_fetch_add_explicit(&record.m_FreeBits[upper / kBuddyBitsPerWord], 1u << (upper % kBuddyBitsPerWord),
                                     Kavex::memory_order_release);
    Kavex::atomic_fetch_add_explicit(&record.m_FreeBlockCount, 1, Kavex::memory_order_relaxed);
    BuddySetHintWord(record, upper / kBuddyBitsPerWord);
    index = 2 * parent;
    return true;
}

void BuddyAllocator::InternalFree(unsigned index, uint8_t level)
{
    for (;;)
    {
        BuddyLevel& record = m_Registry->m_Levels[level];
        const uint32_t wordIndex = index / kBuddyBitsPerWord;
        uint32_t* word = &record.m_FreeBits[wordIndex];
        const uint32_t ownBit = 1u << (index % kBuddyBitsPerWord);
        if (level == m_TopLevel)
        {
            // Top blocks never merge.
            AssertMsg((Kavex::atomic_load_explicit(word, Kavex::memory_order_relaxed) & ownBit) == 0,
                      "BuddyAllocator::Free: the block is free already");
            Kavex::atomic_fetch_add_explicit(word, ownBit, Kavex::memory_order_release);
            Kavex::atomic_fetch_add_explicit(&record.m_FreeBlockCount, 1, Kavex::memory_order_relaxed);
            BuddySetHintWord(record, wordIndex);
            return;
        }

        // The buddy is always in the same word: claim it when free, else
        // publish this block.
        const uint32_t buddyBit = 1u << ((index ^ 1u) % kBuddyBitsPerWord);
        uint32_t seen = Kavex::atomic_load_explicit(word, Kavex::memory_order_relaxed);
        for (;;)
        {
            AssertMsg((seen & ownBit) == 0, "BuddyAllocator::Free: the block is free already");
            const uint32_t next = (seen & buddyBit) != 0 ? seen & ~buddyBit : seen | ownBit;
            if (Kavex::atomic_compare_exchange_weak_explicit(word, &seen, next, Kavex::memory_order_acq_rel,
                                                             Kavex::memory_order_relaxed))
                break;
        }
        if ((seen & buddyBit) == 0)
        {
            Kavex::atomic_fetch_add_explicit(&record.m_FreeBlockCount, 1, Kavex::memory_order_relaxed);
            return;
        }
        Kavex::atomic_fetch_sub_explicit(&record.m_FreeBlockCount, 1, Kavex::memory_order_relaxed);
        BuddySetHintWord(record, wordIndex);
        index >>= 1;
        ++level;
    }
}
} // namespace allocutil

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"

// A growable bit set in 32-bit words under one memory label. Bit i is bit
// (i % 32) of word (i / 32); the bits of the last word beyond the bit count
// are kept zero, so whole words can be compared and copied out as they are.
// Not thread-safe; readers may share a set that nobody resizes.
class dynamic_bitset
{
public:
    typedef uint32_t block_type;
    enum
    {
        kBitsPerBlock = 32
    };

    explicit dynamic_bitset(const MemLabelId& label) : m_Label(label), m_Blocks(nullptr), m_BitCount(0), m_BlockCount(0)
    {
    }
    ~dynamic_bitset() { free_alloc_internal(m_Blocks, m_Label); }

    dynamic_bitset(const dynamic_bitset&) = delete;
    dynamic_bitset& operator=(const dynamic_bitset&) = delete;

    // Keeps the bits below min(old, new) count; new bits take `value`. A
    // count of 0 frees the words.
    void resize(size_t bitCount, bool value = false)
    {
        if (bitCount == m_BitCount)
            return;
        if (bitCount == 0)
        {
            free_alloc_internal(m_Blocks, m_Label);
            m_Blocks = nullptr;
            m_BitCount = 0;
            m_BlockCount = 0;
            return;
        }

        const size_t blockCount = (bitCount + kBitsPerBlock - 1) / kBitsPerBlock;
        block_type* blocks = static_cast<block_type*>(malloc_internal(
            blockCount * sizeof(block_type), alignof(block_type), m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (bitCount < m_BitCount)
        {
            memcpy(blocks, m_Blocks, blockCount * sizeof(block_type));
        }
        else
        {
            if (m_BlockCount != 0)
                memcpy(blocks, m_Blocks, m_BlockCount * sizeof(block_type));
            memset(blocks + m_BlockCount, value ? 0xff : 0, (blockCount - m_BlockCount) * sizeof(block_type));
            const size_t usedInLast = m_BitCount % kBitsPerBlock;
            if (usedInLast != 0 && value)
                blocks[m_BlockCount - 1] |= ~block_type(0) << usedInLast;
        }
        free_alloc_internal(m_Blocks, m_Label);

        m_Blocks = blocks;
        m_BitCount = bitCount;
        m_BlockCount = blockCount;
        const size_t usedInLast = bitCount % kBitsPerBlock;
        if (usedInLast != 0)
            m_Blocks[blockCount - 1] &= ~(~block_type(0) << usedInLast);
    }

    bool test(size_t bit) const
    {
        Assert(bit < m_BitCount);
        return (m_Blocks[bit / kBitsPerBlock] >> (bit % kBitsPerBlock)) & 1u;
    }
    void set(size_t bit, bool value = true)
    {
        Assert(bit < m_BitCount);
        const block_type mask = block_type(1) << (bit % kBitsPerBlock);
        if (value)
            m_Blocks[bit / kBitsPerBlock] |= mask;
        else
            m_Blocks[bit / kBitsPerBlock] &= ~mask;
    }

    size_t size() const { return m_BitCount; }
    size_t num_blocks() const { return m_BlockCount; }
    const block_type* blocks() const { return m_Blocks; }
    const MemLabelId& get_memory_label() const { return m_Label; }

private:
    MemLabelId m_Label;
    block_type* m_Blocks;
    size_t m_BitCount;
    size_t m_BlockCount;
};

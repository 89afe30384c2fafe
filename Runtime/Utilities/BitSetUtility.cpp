#include "Runtime/Utilities/BitSetUtility.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"

namespace BitSetUtility
{
uint32_t* CreateBitSet(uint32_t bitCount, const MemLabelId& label)
{
    const size_t bytes = static_cast<size_t>(GetNumberOfBlocks(bitCount)) * sizeof(uint32_t);
    uint32_t* blocks = static_cast<uint32_t*>(KAVEX_MALLOC_ALIGNED(label, bytes, 16));
    if (blocks != nullptr && bytes != 0)
        memset(blocks, 0, bytes);
    return blocks;
}

void DestroyBitSet(uint32_t*& blocks, const MemLabelId& label)
{
    KAVEX_FREE(label, blocks);
    blocks = nullptr;
}

void InitBitSet(uint32_t* blocks, uint32_t bitCount)
{
    memset(blocks, 0, static_cast<size_t>(GetNumberOfBlocks(bitCount)) * sizeof(uint32_t));
}

void CopyBitSet(const uint32_t* source, uint32_t bitCount, uint32_t* destination)
{
    memcpy(destination, source, static_cast<size_t>(GetNumberOfBlocks(bitCount)) * sizeof(uint32_t));
}

void AndNotBitSet(const uint32_t* source, uint32_t bitCount, uint32_t* destination)
{
    const uint32_t blocks = GetNumberOfBlocks(bitCount);
    for (uint32_t i = 0; i < blocks; ++i)
        destination[i] &= ~source[i];
}

void SetBits(uint32_t* blocks, uint32_t firstBit, uint32_t count, bool value)
{
    uint32_t bit = firstBit;
    uint32_t end = firstBit + count;
    // Partial head, whole blocks, partial tail.
    while (bit < end && (bit % 32) != 0)
        SetBit(blocks, bit++, value);
    const uint32_t fill = value ? 0xFFFFFFFFu : 0u;
    while (end - bit >= 32)
    {
        blocks[bit / 32] = fill;
        bit += 32;
    }
    while (bit < end)
        SetBit(blocks, bit++, value);
}

void CopyBits(const uint32_t* source, uint32_t sourceFirstBit, uint32_t count, uint32_t* destination,
              uint32_t destinationFirstBit)
{
    if (count >= 64 && (sourceFirstBit % 32) == (destinationFirstBit % 32))
    {
        uint32_t s = sourceFirstBit;
        uint32_t d = destinationFirstBit;
        const uint32_t sourceEnd = sourceFirstBit + count;
        const uint32_t boundary = (s + 31) & ~31u;
        for (; s < boundary; ++s, ++d)
            SetBit(destination, d, TestBit(source, s));
        const uint32_t wholeBlocks = (sourceEnd - s) / 32;
        memmove(destination + d / 32, source + s / 32, static_cast<size_t>(wholeBlocks) * sizeof(uint32_t));
        s += wholeBlocks * 32;
        d += wholeBlocks * 32;
        for (; s < sourceEnd; ++s, ++d)
            SetBit(destination, d, TestBit(source, s));
        return;
    }
    for (uint32_t k = 0; k < count; ++k)
        SetBit(destination, destinationFirstBit + k, TestBit(source, sourceFirstBit + k));
}

void MoveBits(uint32_t* blocks, uint32_t sourceFirstBit, uint32_t count, uint32_t destinationFirstBit)
{
    if (sourceFirstBit < destinationFirstBit)
    {
        for (uint32_t k = count; k-- > 0;)
            SetBit(blocks, destinationFirstBit + k, TestBit(blocks, sourceFirstBit + k));
    }
    else
    {
        for (uint32_t k = 0; k < count; ++k)
            SetBit(blocks, destinationFirstBit + k, TestBit(blocks, sourceFirstBit + k));
    }
}
} // namespace BitSetUtility

#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

// Plain bit sets of 32-bit blocks: bit i is 1 << (i % 32) of block i / 32.
// The caller keeps the bit count and the pointer; whole-block operations
// include the spare bits of the last block.
namespace BitSetUtility
{
inline uint32_t GetNumberOfBlocks(uint32_t bitCount)
{
    return static_cast<uint32_t>((static_cast<uint64_t>(bitCount) + 31) / 32);
}

// All bits clear, 16-byte aligned, under the label; free with DestroyBitSet.
uint32_t* CreateBitSet(uint32_t bitCount, const MemLabelId& label);
void DestroyBitSet(uint32_t*& blocks, const MemLabelId& label);

void InitBitSet(uint32_t* blocks, uint32_t bitCount);
void CopyBitSet(const uint32_t* source, uint32_t bitCount, uint32_t* destination);
// destination &= ~source, block by block.
void AndNotBitSet(const uint32_t* source, uint32_t bitCount, uint32_t* destination);

void SetBits(uint32_t* blocks, uint32_t firstBit, uint32_t count, bool value);
void CopyBits(const uint32_t* source, uint32_t sourceFirstBit, uint32_t count, uint32_t* destination,
              uint32_t destinationFirstBit);
// A copy within one set; overlapping ranges move as a whole.
void MoveBits(uint32_t* blocks, uint32_t sourceFirstBit, uint32_t count, uint32_t destinationFirstBit);

inline bool TestBit(const uint32_t* blocks, uint32_t index)
{
    return (blocks[index / 32] >> (index % 32)) & 1;
}

inline void SetBit(uint32_t* blocks, uint32_t index, bool value)
{
    const uint32_t mask = 1u << (index % 32);
    if (value)
        blocks[index / 32] |= mask;
    else
        blocks[index / 32] &= ~mask;
}
} // namespace BitSetUtility

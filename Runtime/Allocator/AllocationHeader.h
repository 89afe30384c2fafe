#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"

// The 12 bytes in front of every block of a header-keeping allocator, after
// the alignment padding:
//   padding (P bytes of 0xAA; when P > 0 its last 4 bytes hold P)
//   size word (bit 0: padding flag, bits 1..31: the requested size)
//   ProfilerAllocationHeader (8 bytes: the owning allocation root)
//   the block
class AllocationHeader
{
public:
    enum
    {
        kHeaderSize = 12,
        kSizeWordSize = 4
    };

    // The largest size the 31-bit size field records.
    static constexpr size_t kMaxRequestedSize = 0x7fffffffu;

    // The smallest P for which raw + P + 12 is a multiple of align (a power of
    // two of at least 4).
    static size_t GetRequiredPadding(const void* raw, size_t align)
    {
        return (align - 1) & (0 - (reinterpret_cast<uintptr_t>(raw) + kHeaderSize));
    }

    // Raw memory a block of size bytes at the given alignment needs.
    static size_t CalculateNeededAllocationSize(size_t size, size_t align) { return size + align + kHeaderSize - 1; }

    // Writes the header for a block into raw memory and returns the block.
    static void* Init(void* raw, size_t size, size_t align)
    {
        const size_t padding = GetRequiredPadding(raw, align);
        uint8_t* bytes = static_cast<uint8_t*>(raw);
        uint32_t sizeWord = static_cast<uint32_t>(size << 1);
        if (padding > 0)
        {
            memset(bytes, 0xAA, padding);
            const uint32_t storedPadding = static_cast<uint32_t>(padding);
            memcpy(bytes + padding - 4, &storedPadding, 4);
            sizeWord |= 1u;
        }
        memcpy(bytes + padding, &sizeWord, 4);
        return bytes + padding + kHeaderSize;
    }

    static uint32_t GetSizeWord(const void* block)
    {
        uint32_t sizeWord;
        memcpy(&sizeWord, static_cast<const uint8_t*>(block) - kHeaderSize, 4);
        return sizeWord;
    }

    static bool HasPadding(const void* block) { return (GetSizeWord(block) & 1u) != 0; }

    static size_t GetPadding(const void* block)
    {
        if (!HasPadding(block))
            return 0;
        uint32_t padding;
        memcpy(&padding, static_cast<const uint8_t*>(block) - kHeaderSize - 4, 4);
        return padding;
    }

    static size_t GetRequestedSize(const void* block) { return GetSizeWord(block) >> 1; }

    static void* GetRawPtr(const void* block)
    {
        return const_cast<uint8_t*>(static_cast<const uint8_t*>(block) - kHeaderSize - GetPadding(block));
    }

    static ProfilerAllocationHeader* GetProfilerHeader(const void* block)
    {
        return reinterpret_cast<ProfilerAllocationHeader*>(
            const_cast<uint8_t*>(static_cast<const uint8_t*>(block) - sizeof(ProfilerAllocationHeader)));
    }
};

static_assert(sizeof(ProfilerAllocationHeader) == 8, "the profiler header is 8 bytes");

#pragma once

#include <cstdint>
#include <type_traits>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace Bloom
{
const uint32_t kHashSeed = 0x8F37154Bu;

// One 32-bit hash of the key's bytes; the bit indices are taken from
// disjoint bit ranges of it (disjoint while the exponent is at most 16).
template<typename T, int N>
struct GenericHasher;

template<typename T>
struct GenericHasher<T, 2>
{
    static_assert(std::is_integral<T>::value && sizeof(T) == 4, "integer keys are hashed as their 4 bytes");
    static uint32_t Hash(const T& key) { return ComputeHash32(&key, sizeof(key), kHashSeed); }
};

template<>
struct GenericHasher<core::string, 2>
{
    static uint32_t Hash(const core::string& key) { return ComputeHash32(key.c_str(), key.size(), kHashSeed); }
};
} // namespace Bloom

// A set that answers "certainly not inserted" or "possibly inserted":
// two bits per key in a table of 2^k bits.
template<typename T, int N = 2, typename Hasher = Bloom::GenericHasher<T, N>>
class BloomFilter
{
    static_assert(N == 2, "the filter sets two bits per key");

public:
    BloomFilter(uint32_t bitCountExponent, const MemLabelId& label)
        : m_Exponent(bitCountExponent < kMinExponent ? kMinExponent : bitCountExponent), m_Blocks(label)
    {
        // 2^32 bits would not fit the 32-bit bit count and indices.
        Assert(bitCountExponent < 32);
        m_Blocks.resize_initialized(BlockCount(), 0u);
    }

    BloomFilter(const BloomFilter&) = delete;
    BloomFilter& operator=(const BloomFilter&) = delete;

    void Insert(const T& key)
    {
        uint32_t first, second;
        Indices(key, first, second);
        m_Blocks[first / 32] |= 1u << (first % 32);
        m_Blocks[second / 32] |= 1u << (second % 32);
    }

    bool Lookup(const T& key) const
    {
        uint32_t first, second;
        Indices(key, first, second);
        return ((m_Blocks[first / 32] >> (first % 32)) & 1) && ((m_Blocks[second / 32] >> (second % 32)) & 1);
    }

    uint32_t GetBitCount() const { return 1u << m_Exponent; }
    const MemLabelId& GetMemoryLabel() const { return m_Blocks.get_memory_label(); }

private:
    static const uint32_t kMinExponent = 5;

    size_t BlockCount() const { return (static_cast<size_t>(1) << m_Exponent) / 32; }

    void Indices(const T& key, uint32_t& first, uint32_t& second) const
    {
        const uint32_t h = Hasher::Hash(key);
        const uint32_t mask = static_cast<uint32_t>((static_cast<uint64_t>(1) << m_Exponent) - 1);
        first = h & mask;
        second = m_Exponent >= 32 ? 0 : (h >> m_Exponent) & mask;
    }

    uint32_t m_Exponent;
    dynamic_array<uint32_t> m_Blocks;
};

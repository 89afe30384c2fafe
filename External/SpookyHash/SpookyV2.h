#pragma once

#include <cstddef>
#include <cstdint>

// SpookyHash version 2, the one-call 128-bit form, written from the
// published description of the algorithm. hash1 and hash2 are the seeds on
// entry and the two halves of the result on return. Little-endian.
namespace SpookyHash
{
void Hash128(const void* message, size_t length, uint64_t* hash1, uint64_t* hash2);

inline uint64_t Hash64(const void* message, size_t length, uint64_t seed)
{
    uint64_t hash1 = seed;
    uint64_t hash2 = seed;
    Hash128(message, length, &hash1, &hash2);
    return hash1;
}

inline uint32_t Hash32(const void* message, size_t length, uint32_t seed)
{
    uint64_t hash1 = seed;
    uint64_t hash2 = seed;
    Hash128(message, length, &hash1, &hash2);
    return static_cast<uint32_t>(hash1);
}
} // namespace SpookyHash

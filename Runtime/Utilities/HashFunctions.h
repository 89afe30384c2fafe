#pragma once

#include <cstddef>
#include <cstdint>

#include <xxhash.h>

#include "External/CityHash/CityHash.h"
#include "External/SpookyHash/SpookyV2.h"
#include "Runtime/Utilities/Hash128.h"

// The engine's generic hashes of byte ranges. Pieces are chained by passing
// the previous result as the next seed, so the order of the pieces matters.

inline uint32_t ComputeHash32(const void* data, size_t size, uint32_t seed = 0x8f37154bu)
{
    return XXH32(data, size, seed);
}

inline uint64_t ComputeHash64(const void* data, size_t size, uint64_t seed)
{
    return CityHash64WithSeed(static_cast<const char*>(data), size, seed);
}

// SpookyHash V2 with the seed's two halves as its two seeds.
inline Hash128 ComputeHash128(const void* data, size_t size, const Hash128& seed = Hash128())
{
    uint64_t h0 = seed.hashData.halves[0];
    uint64_t h1 = seed.hashData.halves[1];
    SpookyHash::Hash128(data, size, &h0, &h1);
    return Hash128(h0, h1);
}

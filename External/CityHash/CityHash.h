#pragma once

#include <cstddef>
#include <cstdint>

// CityHash version 1.1, the 64-bit functions, written from the published
// description of the algorithm. Little-endian byte order throughout.
uint64_t CityHash64(const char* s, size_t len);
// CityHash64WithSeeds(s, len, k2, seed).
uint64_t CityHash64WithSeed(const char* s, size_t len, uint64_t seed);
uint64_t CityHash64WithSeeds(const char* s, size_t len, uint64_t seed0, uint64_t seed1);

#pragma once

#include <cstddef>
#include <cstdint>

// The standard CRC-32 (reflected polynomial 0xEDB88320, as zlib and
// IEEE 802.3). The running value is the caller's: feeding a sequence in
// pieces gives the same checksum as feeding it at once.
//   checksum = CRCDone(CRCFeed(CRCBegin(), bytes, count))

// Entry n is the CRC of the single byte n without pre- or post-conditioning.
extern const uint32_t crc32_table[256];

inline uint32_t CRCBegin()
{
    return 0xFFFFFFFFu;
}

uint32_t CRCFeed(uint32_t crc, const uint8_t* data, size_t length);

inline uint32_t CRCDone(uint32_t crc)
{
    return ~crc;
}

#include "Runtime/Utilities/CRC32.h"

#include <cstring>

namespace
{
// Sixteen tables for the slicing update: table 0 is the classic byte table;
// table k gives the CRC of a byte followed by k zero bytes. All of them are
// built by the compiler, so nothing is computed at run time.
struct CRCTables
{
    uint32_t t[16][256];
};

constexpr CRCTables MakeTables()
{
    CRCTables tables{};
    for (uint32_t n = 0; n < 256; ++n)
    {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
        tables.t[0][n] = c;
    }
    for (uint32_t n = 0; n < 256; ++n)
        for (int k = 1; k < 16; ++k)
            tables.t[k][n] = (tables.t[k - 1][n] >> 8) ^ tables.t[0][tables.t[k - 1][n] & 0xFF];
    return tables;
}

constexpr CRCTables kTables = MakeTables();
} // namespace

const uint32_t crc32_table[256] = {
#define KAVEX_CRC_ROW(i)                                                                                 \
    kTables.t[0][i], kTables.t[0][i + 1], kTables.t[0][i + 2], kTables.t[0][i + 3], kTables.t[0][i + 4], \
        kTables.t[0][i + 5], kTables.t[0][i + 6], kTables.t[0][i + 7]
    KAVEX_CRC_ROW(0),   KAVEX_CRC_ROW(8),   KAVEX_CRC_ROW(16),  KAVEX_CRC_ROW(24),  KAVEX_CRC_ROW(32),
    KAVEX_CRC_ROW(40),  KAVEX_CRC_ROW(48),  KAVEX_CRC_ROW(56),  KAVEX_CRC_ROW(64),  KAVEX_CRC_ROW(72),
    KAVEX_CRC_ROW(80),  KAVEX_CRC_ROW(88),  KAVEX_CRC_ROW(96),  KAVEX_CRC_ROW(104), KAVEX_CRC_ROW(112),
    KAVEX_CRC_ROW(120), KAVEX_CRC_ROW(128), KAVEX_CRC_ROW(136), KAVEX_CRC_ROW(144), KAVEX_CRC_ROW(152),
    KAVEX_CRC_ROW(160), KAVEX_CRC_ROW(168), KAVEX_CRC_ROW(176), KAVEX_CRC_ROW(184), KAVEX_CRC_ROW(192),
    KAVEX_CRC_ROW(200), KAVEX_CRC_ROW(208), KAVEX_CRC_ROW(216), KAVEX_CRC_ROW(224), KAVEX_CRC_ROW(232),
    KAVEX_CRC_ROW(240), KAVEX_CRC_ROW(248)
#undef KAVEX_CRC_ROW
};

uint32_t CRCFeed(uint32_t crc, const uint8_t* data, size_t length)
{
    // Sixteen bytes a step through the sliced tables (the same result as
    // one byte a step through crc32_table), then the tail byte by byte.
    const uint32_t(&t)[16][256] = kTables.t;
    while (length >= 16)
    {
        uint32_t w0, w1, w2, w3;
        memcpy(&w0, data, 4);
        memcpy(&w1, data + 4, 4);
        memcpy(&w2, data + 8, 4);
        memcpy(&w3, data + 12, 4);
        w0 ^= crc;
        crc = t[15][w0 & 0xFF] ^ t[14][(w0 >> 8) & 0xFF] ^ t[13][(w0 >> 16) & 0xFF] ^ t[12][w0 >> 24] ^
              t[11][w1 & 0xFF] ^ t[10][(w1 >> 8) & 0xFF] ^ t[9][(w1 >> 16) & 0xFF] ^ t[8][w1 >> 24] ^ t[7][w2 & 0xFF] ^
              t[6][(w2 >> 8) & 0xFF] ^ t[5][(w2 >> 16) & 0xFF] ^ t[4][w2 >> 24] ^ t[3][w3 & 0xFF] ^
              t[2][(w3 >> 8) & 0xFF] ^ t[1][(w3 >> 16) & 0xFF] ^ t[0][w3 >> 24];
        data += 16;
        length -= 16;
    }
    while (length--)
        crc = (crc >> 8) ^ t[0][(crc ^ *data++) & 0xFF];
    return crc;
}

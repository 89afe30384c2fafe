#include "Runtime/Utilities/CRC32.h"

#include <cstring>
#include <wmmintrin.h>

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

namespace
{
// Carry-less multiplication folding (the method of Gopal et al., "Fast CRC
// Computation for Generic Polynomials Using PCLMULQDQ", in its reflected
// form): four 128-bit lanes are folded forward 64 bytes at a time, then into
// one lane, then reduced to 64 and, by Barrett reduction, to 32 bits. The
// constants are powers of x modulo the polynomial, bit-reflected:
// x^(4*128+32), x^(4*128-32), x^(128+32), x^(128-32), x^64, the polynomial
// with its x^32 term, and floor(x^64 / P).
// Takes the running value; length is a multiple of 16, at least 64. Used
// only where the processor has the instruction (checked once at run time),
// so the rest of the build keeps its baseline flags.
__attribute__((target("pclmul,sse2"))) uint32_t CRCFeedFolding(uint32_t crc, const uint8_t* data, size_t length)
{
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596ll, 0x0154442bd4ll);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009ell, 0x01751997d0ll);
    const __m128i k5k0 = _mm_set_epi64x(0, 0x0163cd6124ll);
    const __m128i poly = _mm_set_epi64x(0x01f7011641ll, 0x01db710641ll);
    const __m128i low32 = _mm_setr_epi32(~0, 0, ~0, 0);

    const __m128i* in = reinterpret_cast<const __m128i*>(data);
    __m128i x1 = _mm_xor_si128(_mm_loadu_si128(in + 0), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = _mm_loadu_si128(in + 1);
    __m128i x3 = _mm_loadu_si128(in + 2);
    __m128i x4 = _mm_loadu_si128(in + 3);
    in += 4;
    length -= 64;
    while (length >= 64)
    {
        const __m128i f1 = _mm_clmulepi64_si128(x1, k1k2, 0x00);
        const __m128i f2 = _mm_clmulepi64_si128(x2, k1k2, 0x00);
        const __m128i f3 = _mm_clmulepi64_si128(x3, k1k2, 0x00);
        const __m128i f4 = _mm_clmulepi64_si128(x4, k1k2, 0x00);
        x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k1k2, 0x11), f1), _mm_loadu_si128(in + 0));
        x2 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x2, k1k2, 0x11), f2), _mm_loadu_si128(in + 1));
        x3 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x3, k1k2, 0x11), f3), _mm_loadu_si128(in + 2));
        x4 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x4, k1k2, 0x11), f4), _mm_loadu_si128(in + 3));
        in += 4;
        length -= 64;
    }
    // Four lanes into one, then the remaining 16-byte pieces.
    __m128i folded = _mm_clmulepi64_si128(x1, k3k4, 0x00);
    x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k3k4, 0x11), folded), x2);
    folded = _mm_clmulepi64_si128(x1, k3k4, 0x00);
    x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k3k4, 0x11), folded), x3);
    folded = _mm_clmulepi64_si128(x1, k3k4, 0x00);
    x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k3k4, 0x11), folded), x4);
    while (length >= 16)
    {
        folded = _mm_clmulepi64_si128(x1, k3k4, 0x00);
        x1 = _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x1, k3k4, 0x11), folded), _mm_loadu_si128(in));
        ++in;
        length -= 16;
    }
    // 128 bits to 64.
    __m128i t = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
    t = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), k5k0, 0x00), t);
    // Barrett reduction to 32 bits.
    t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), poly, 0x10), low32);
    x1 = _mm_xor_si128(x1, _mm_clmulepi64_si128(t, poly, 0x00));
    return static_cast<uint32_t>(_mm_cvtsi128_si32(_mm_srli_si128(x1, 4)));
}

bool HasCarrylessMultiply()
{
    static const bool supported = __builtin_cpu_supports("pclmul");
    return supported;
}
} // namespace

uint32_t CRCFeed(uint32_t crc, const uint8_t* data, size_t length)
{
    if (length >= 64 && HasCarrylessMultiply())
    {
        const size_t folded = length & ~static_cast<size_t>(15);
        crc = CRCFeedFolding(crc, data, folded);
        data += folded;
        length -= folded;
    }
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

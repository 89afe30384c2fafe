#include "Runtime/Math/Half.h"

#include <emmintrin.h>

#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// The exponent table as constant data, so that no conversion can ever meet
// an unfilled table, whatever the order of static initialisation.
struct ExponentTableBuilder
{
    FloatToHalfConverter::ExponentEntry entries[256];
    constexpr ExponentTableBuilder() : entries()
    {
        for (int e = 0; e < 256; ++e)
        {
            uint16_t base = 0;
            uint8_t shift = 0;
            if (e <= 101)
            {
                base = 0x0000; // too small: a signed zero
                shift = 24;
            }
            else if (e <= 112)
            {
                // A subnormal half; base is the implicit leading one in its
                // place. The band starts at 2^-25, which rounds up to the
                // smallest subnormal.
                base = static_cast<uint16_t>(1u << (e - 102));
                shift = static_cast<uint8_t>(125 - e);
            }
            else if (e <= 142)
            {
                base = static_cast<uint16_t>((e - 112) << 11);
                shift = 12;
            }
            else if (e <= 254)
            {
                base = 0xF800; // too large: infinity
                shift = 24;
            }
            else
            {
                base = 0xF800; // infinity and NaN keep the top mantissa bits
                shift = 12;
            }
            entries[e] = FloatToHalfConverter::ExponentEntry{base, shift};
        }
    }
};

constexpr ExponentTableBuilder kExponentTable;
} // namespace

FloatToHalfConverter::ExponentEntry FloatToHalfConverter::m_ExponentTable[256] = {
#define KAVEX_ENTRY(i) kExponentTable.entries[i]
#define KAVEX_ENTRY8(i)                                                                                    \
    KAVEX_ENTRY(i), KAVEX_ENTRY(i + 1), KAVEX_ENTRY(i + 2), KAVEX_ENTRY(i + 3), KAVEX_ENTRY(i + 4),       \
        KAVEX_ENTRY(i + 5), KAVEX_ENTRY(i + 6), KAVEX_ENTRY(i + 7)
#define KAVEX_ENTRY64(i) \
    KAVEX_ENTRY8(i), KAVEX_ENTRY8(i + 8), KAVEX_ENTRY8(i + 16), KAVEX_ENTRY8(i + 24), KAVEX_ENTRY8(i + 32), \
        KAVEX_ENTRY8(i + 40), KAVEX_ENTRY8(i + 48), KAVEX_ENTRY8(i + 56)
    KAVEX_ENTRY64(0), KAVEX_ENTRY64(64), KAVEX_ENTRY64(128), KAVEX_ENTRY64(192)
#undef KAVEX_ENTRY64
#undef KAVEX_ENTRY8
#undef KAVEX_ENTRY
};

void FloatToHalfConverter::InitializePrecomputeTables()
{
    for (int e = 0; e < 256; ++e)
        m_ExponentTable[e] = kExponentTable.entries[e];
}

namespace
{
// The table is constant data already; start-up writes the same values again,
// as every ordered initialisation of the math code does.
void InitializeHalfConversionTables(void*)
{
    FloatToHalfConverter::InitializePrecomputeTables();
}

RegisterRuntimeInitializeAndCleanup s_HalfConversionTablesCallbacks(InitializeHalfConversionTables, nullptr, 0,
                                                                      nullptr);
} // namespace

namespace
{
inline __m128i SelectBits(__m128i a, __m128i b, __m128i mask)
{
    return _mm_or_si128(_mm_andnot_si128(mask, a), _mm_and_si128(mask, b));
}

// FloatToHalf on four lanes, without the table: each exponent band's entry
// worked out arithmetically, so the results are the same bit for bit.
inline __m128i FloatToHalf4(__m128 value)
{
    const __m128i bits = _mm_castps_si128(value);
    const __m128i magnitudeBits = _mm_and_si128(bits, _mm_set1_epi32(0x7FFFFFFF));
    const __m128i exponent = _mm_srli_epi32(magnitudeBits, 23);

    // Up to exponent 112 (a half subnormal or zero) the table's shifted
    // mantissa with its implicit one is the magnitude in units of 2^-25,
    // truncated: an exact product and a truncating conversion.
    const __m128 scaled = _mm_mul_ps(_mm_castsi128_ps(magnitudeBits), _mm_set1_ps(33554432.0f)); // 2^25
    const __m128i subnormal = _mm_cvttps_epi32(scaled);
    // Exponents 113 to 142: the rebiased exponent above ten mantissa bits and
    // the first dropped bit.
    const __m128i normal = _mm_sub_epi32(_mm_srli_epi32(magnitudeBits, 12), _mm_set1_epi32(112 << 11));
    // Infinity and NaN keep the top mantissa bits.
    const __m128i special = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(magnitudeBits, 12), _mm_set1_epi32(0x7FF)),
                                         _mm_set1_epi32(0xF800));

    __m128i twice = SelectBits(normal, subnormal, _mm_cmplt_epi32(exponent, _mm_set1_epi32(113)));
    twice = SelectBits(twice, _mm_set1_epi32(0xF800), _mm_cmpgt_epi32(exponent, _mm_set1_epi32(142)));
    twice = SelectBits(twice, special, _mm_cmpeq_epi32(exponent, _mm_set1_epi32(255)));

    const __m128i isNaN = _mm_cmpgt_epi32(magnitudeBits, _mm_set1_epi32(0x7F800000));
    const __m128i rounded = _mm_srli_epi32(_mm_add_epi32(twice, _mm_set1_epi32(1)), 1);
    const __m128i quiet = _mm_or_si128(_mm_srli_epi32(twice, 1), _mm_set1_epi32(0x0100));
    const __m128i magnitude = SelectBits(rounded, quiet, isNaN);
    const __m128i sign = _mm_and_si128(_mm_srli_epi32(bits, 16), _mm_set1_epi32(0x8000));
    return _mm_or_si128(sign, magnitude);
}

// HalfToFloat on four lanes holding one half each.
inline __m128 HalfToFloat4(__m128i half)
{
    const __m128i sign = _mm_and_si128(_mm_slli_epi32(half, 16), _mm_set1_epi32(int(0x80000000u)));
    const __m128i t = _mm_slli_epi32(_mm_and_si128(half, _mm_set1_epi32(0x7FFF)), 13);
    const __m128i exponentBits = _mm_and_si128(t, _mm_set1_epi32(0x0F800000));

    const __m128i special = _mm_or_si128(t, _mm_set1_epi32(0x70000000));
    const __m128i normal = _mm_add_epi32(t, _mm_set1_epi32(0x38000000));
    // Zero and subnormals: the same subtraction as the scalar form; zero
    // comes out as +0.
    const __m128i subnormal = _mm_castps_si128(
        _mm_sub_ps(_mm_castsi128_ps(_mm_add_epi32(t, _mm_set1_epi32(0x38800000))), _mm_set1_ps(6.103515625e-05f)));

    __m128i result = SelectBits(normal, subnormal, _mm_cmpeq_epi32(exponentBits, _mm_setzero_si128()));
    result = SelectBits(result, special, _mm_cmpeq_epi32(exponentBits, _mm_set1_epi32(0x0F800000)));
    return _mm_castsi128_ps(_mm_or_si128(result, sign));
}

// Four 32-bit lanes holding values up to 0xFFFF, as signed 16-bit values
// for the saturating pack.
inline __m128i SignExtend16(__m128i v)
{
    return _mm_srai_epi32(_mm_slli_epi32(v, 16), 16);
}
} // namespace

void FloatToHalfArray(const float* in, Half* out, size_t count)
{
    size_t i = 0;
    for (; i + 8 <= count; i += 8)
    {
        const __m128i lo = SignExtend16(FloatToHalf4(_mm_loadu_ps(in + i)));
        const __m128i hi = SignExtend16(FloatToHalf4(_mm_loadu_ps(in + i + 4)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(lo, hi));
    }
    for (; i < count; ++i)
        out[i] = FloatToHalf(in[i]);
}

void HalfToFloatArray(const Half* in, float* out, size_t count)
{
    size_t i = 0;
    const __m128i zero = _mm_setzero_si128();
    for (; i + 8 <= count; i += 8)
    {
        const __m128i halves = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        _mm_storeu_ps(out + i, HalfToFloat4(_mm_unpacklo_epi16(halves, zero)));
        _mm_storeu_ps(out + i + 4, HalfToFloat4(_mm_unpackhi_epi16(halves, zero)));
    }
    for (; i < count; ++i)
        out[i] = HalfToFloat(in[i]);
}

const Half g_ByteToNormalizedHalf[256] = {
    0x0000, 0x1C04, 0x2004, 0x2206, 0x2404, 0x2505, 0x2606, 0x2707,
    0x2804, 0x2885, 0x2905, 0x2986, 0x2A06, 0x2A87, 0x2B07, 0x2B88,
    0x2C04, 0x2C44, 0x2C85, 0x2CC5, 0x2D05, 0x2D45, 0x2D86, 0x2DC6,
    0x2E06, 0x2E46, 0x2E87, 0x2EC7, 0x2F07, 0x2F47, 0x2F88, 0x2FC8,
    0x3004, 0x3024, 0x3044, 0x3064, 0x3085, 0x30A5, 0x30C5, 0x30E5,
    0x3105, 0x3125, 0x3145, 0x3165, 0x3186, 0x31A6, 0x31C6, 0x31E6,
    0x3206, 0x3226, 0x3246, 0x3266, 0x3287, 0x32A7, 0x32C7, 0x32E7,
    0x3307, 0x3327, 0x3347, 0x3367, 0x3388, 0x33A8, 0x33C8, 0x33E8,
    0x3404, 0x3414, 0x3424, 0x3434, 0x3444, 0x3454, 0x3464, 0x3474,
    0x3485, 0x3495, 0x34A5, 0x34B5, 0x34C5, 0x34D5, 0x34E5, 0x34F5,
    0x3505, 0x3515, 0x3525, 0x3535, 0x3545, 0x3555, 0x3565, 0x3575,
    0x3586, 0x3596, 0x35A6, 0x35B6, 0x35C6, 0x35D6, 0x35E6, 0x35F6,
    0x3606, 0x3616, 0x3626, 0x3636, 0x3646, 0x3656, 0x3666, 0x3676,
    0x3687, 0x3697, 0x36A7, 0x36B7, 0x36C7, 0x36D7, 0x36E7, 0x36F7,
    0x3707, 0x3717, 0x3727, 0x3737, 0x3747, 0x3757, 0x3767, 0x3777,
    0x3788, 0x3798, 0x37A8, 0x37B8, 0x37C8, 0x37D8, 0x37E8, 0x37F8,
    0x3804, 0x380C, 0x3814, 0x381C, 0x3824, 0x382C, 0x3834, 0x383C,
    0x3844, 0x384C, 0x3854, 0x385C, 0x3864, 0x386C, 0x3874, 0x387C,
    0x3885, 0x388D, 0x3895, 0x389D, 0x38A5, 0x38AD, 0x38B5, 0x38BD,
    0x38C5, 0x38CD, 0x38D5, 0x38DD, 0x38E5, 0x38ED, 0x38F5, 0x38FD,
    0x3905, 0x390D, 0x3915, 0x391D, 0x3925, 0x392D, 0x3935, 0x393D,
    0x3945, 0x394D, 0x3955, 0x395D, 0x3965, 0x396D, 0x3975, 0x397D,
    0x3986, 0x398E, 0x3996, 0x399E, 0x39A6, 0x39AE, 0x39B6, 0x39BE,
    0x39C6, 0x39CE, 0x39D6, 0x39DE, 0x39E6, 0x39EE, 0x39F6, 0x39FE,
    0x3A06, 0x3A0E, 0x3A16, 0x3A1E, 0x3A26, 0x3A2E, 0x3A36, 0x3A3E,
    0x3A46, 0x3A4E, 0x3A56, 0x3A5E, 0x3A66, 0x3A6E, 0x3A76, 0x3A7E,
    0x3A87, 0x3A8F, 0x3A97, 0x3A9F, 0x3AA7, 0x3AAF, 0x3AB7, 0x3ABF,
    0x3AC7, 0x3ACF, 0x3AD7, 0x3ADF, 0x3AE7, 0x3AEF, 0x3AF7, 0x3AFF,
    0x3B07, 0x3B0F, 0x3B17, 0x3B1F, 0x3B27, 0x3B2F, 0x3B37, 0x3B3F,
    0x3B47, 0x3B4F, 0x3B57, 0x3B5F, 0x3B67, 0x3B6F, 0x3B77, 0x3B7F,
    0x3B88, 0x3B90, 0x3B98, 0x3BA0, 0x3BA8, 0x3BB0, 0x3BB8, 0x3BC0,
    0x3BC8, 0x3BD0, 0x3BD8, 0x3BE0, 0x3BE8, 0x3BF0, 0x3BF8, 0x3C00,
};

const Half g_SignedByteToNormalizedHalf[256] = {
    0x0000, 0x2008, 0x2408, 0x260C, 0x2808, 0x290A, 0x2A0C, 0x2B0E,
    0x2C08, 0x2C89, 0x2D0A, 0x2D8B, 0x2E0C, 0x2E8D, 0x2F0E, 0x2F8F,
    0x3008, 0x3049, 0x3089, 0x30CA, 0x310A, 0x314B, 0x318B, 0x31CC,
    0x320C, 0x324D, 0x328D, 0x32CE, 0x330E, 0x334F, 0x338F, 0x33D0,
    0x3408, 0x3428, 0x3449, 0x3469, 0x3489, 0x34A9, 0x34CA, 0x34EA,
    0x350A, 0x352A, 0x354B, 0x356B, 0x358B, 0x35AB, 0x35CC, 0x35EC,
    0x360C, 0x362C, 0x364D, 0x366D, 0x368D, 0x36AD, 0x36CE, 0x36EE,
    0x370E, 0x372E, 0x374F, 0x376F, 0x378F, 0x37AF, 0x37D0, 0x37F0,
    0x3808, 0x3818, 0x3828, 0x3838, 0x3849, 0x3859, 0x3869, 0x3879,
    0x3889, 0x3899, 0x38A9, 0x38B9, 0x38CA, 0x38DA, 0x38EA, 0x38FA,
    0x390A, 0x391A, 0x392A, 0x393A, 0x394B, 0x395B, 0x396B, 0x397B,
    0x398B, 0x399B, 0x39AB, 0x39BB, 0x39CC, 0x39DC, 0x39EC, 0x39FC,
    0x3A0C, 0x3A1C, 0x3A2C, 0x3A3C, 0x3A4D, 0x3A5D, 0x3A6D, 0x3A7D,
    0x3A8D, 0x3A9D, 0x3AAD, 0x3ABD, 0x3ACE, 0x3ADE, 0x3AEE, 0x3AFE,
    0x3B0E, 0x3B1E, 0x3B2E, 0x3B3E, 0x3B4F, 0x3B5F, 0x3B6F, 0x3B7F,
    0x3B8F, 0x3B9F, 0x3BAF, 0x3BBF, 0x3BD0, 0x3BE0, 0x3BF0, 0x3C00,
    0xBC08, 0xBC00, 0xBBF0, 0xBBE0, 0xBBD0, 0xBBBF, 0xBBAF, 0xBB9F,
    0xBB8F, 0xBB7F, 0xBB6F, 0xBB5F, 0xBB4F, 0xBB3E, 0xBB2E, 0xBB1E,
    0xBB0E, 0xBAFE, 0xBAEE, 0xBADE, 0xBACE, 0xBABD, 0xBAAD, 0xBA9D,
    0xBA8D, 0xBA7D, 0xBA6D, 0xBA5D, 0xBA4D, 0xBA3C, 0xBA2C, 0xBA1C,
    0xBA0C, 0xB9FC, 0xB9EC, 0xB9DC, 0xB9CC, 0xB9BB, 0xB9AB, 0xB99B,
    0xB98B, 0xB97B, 0xB96B, 0xB95B, 0xB94B, 0xB93A, 0xB92A, 0xB91A,
    0xB90A, 0xB8FA, 0xB8EA, 0xB8DA, 0xB8CA, 0xB8B9, 0xB8A9, 0xB899,
    0xB889, 0xB879, 0xB869, 0xB859, 0xB849, 0xB838, 0xB828, 0xB818,
    0xB808, 0xB7F0, 0xB7D0, 0xB7AF, 0xB78F, 0xB76F, 0xB74F, 0xB72E,
    0xB70E, 0xB6EE, 0xB6CE, 0xB6AD, 0xB68D, 0xB66D, 0xB64D, 0xB62C,
    0xB60C, 0xB5EC, 0xB5CC, 0xB5AB, 0xB58B, 0xB56B, 0xB54B, 0xB52A,
    0xB50A, 0xB4EA, 0xB4CA, 0xB4A9, 0xB489, 0xB469, 0xB449, 0xB428,
    0xB408, 0xB3D0, 0xB38F, 0xB34F, 0xB30E, 0xB2CE, 0xB28D, 0xB24D,
    0xB20C, 0xB1CC, 0xB18B, 0xB14B, 0xB10A, 0xB0CA, 0xB089, 0xB049,
    0xB008, 0xAF8F, 0xAF0E, 0xAE8D, 0xAE0C, 0xAD8B, 0xAD0A, 0xAC89,
    0xAC08, 0xAB0E, 0xAA0C, 0xA90A, 0xA808, 0xA60C, 0xA408, 0xA008,
};

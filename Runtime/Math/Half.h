#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/FloatConversion.h"

// Halves are IEEE 754 binary16 bit patterns in 16-bit unsigned integers.
typedef uint16_t Half;

// Float to half through a table indexed by the float's biased exponent:
// one read, a shift, an OR, an add and a shift, and one test for NaN.
// Rounds to nearest with ties away from zero; overflow gives infinity.
class FloatToHalfConverter
{
public:
    struct ExponentEntry
    {
        uint16_t base; // the high bits of the result, one bit further left
        uint8_t shift; // how far the 23-bit mantissa moves right before the OR
    };

    // Writes the table; idempotent.
    static void InitializePrecomputeTables();

    static Half Convert(float value)
    {
        const uint32_t bits = FloatAsBits(value);
        const uint32_t exponent = (bits >> 23) & 0xFF;
        const uint32_t mantissa = bits & 0x007FFFFFu;
        const ExponentEntry& entry = m_ExponentTable[exponent];
        // Twice the truncated magnitude plus the first dropped bit.
        const uint32_t twice = ((mantissa >> entry.shift) | entry.base) & 0xFFFFu;
        uint32_t magnitude;
        if (exponent == 0xFF && mantissa != 0)
            magnitude = (twice >> 1) | 0x0100u; // keeps a NaN from turning into infinity
        else
            magnitude = (twice + 1) >> 1;
        return static_cast<Half>(((bits >> 16) & 0x8000u) | magnitude);
    }

    static ExponentEntry m_ExponentTable[256];
};

inline Half FloatToHalf(float value)
{
    return FloatToHalfConverter::Convert(value);
}

// Exact for every half that is not a NaN; a NaN keeps its payload.
inline float HalfToFloat(Half value)
{
    const uint32_t sign = (uint32_t(value) << 16) & 0x80000000u;
    const uint32_t magnitude = value & 0x7FFFu;
    if (magnitude == 0)
        return BitsAsFloat(sign);
    uint32_t t = magnitude << 13;
    const uint32_t exponentBits = t & 0x0F800000u;
    if (exponentBits == 0x0F800000u)
        t |= 0x70000000u; // infinity and NaN
    else if (exponentBits != 0)
        t += 0x38000000u; // rebias by 112
    else
        t = FloatAsBits(BitsAsFloat(t + 0x38800000u) - 6.103515625e-05f); // subnormal: drop the implicit 2^-14
    return BitsAsFloat(t | sign);
}

void FloatToHalfArray(const float* in, Half* out, size_t count);
void HalfToFloatArray(const Half* in, float* out, size_t count);

// 8-bit normalised values straight to halves: entry i is FloatToHalf(i / 255).
extern const Half g_ByteToNormalizedHalf[256];
// Indexed by the byte's unsigned value: entry for signed i is
// FloatToHalf(i * 0.007874016f); -128 is not clamped and maps below -1.
extern const Half g_SignedByteToNormalizedHalf[256];

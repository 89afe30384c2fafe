#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// Scalar helpers shared by the math records.

inline uint32_t FloatAsBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return bits;
}

inline float BitsAsFloat(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof(value));
    return value;
}

// |a - b| <= epsilon; a NaN on either side compares false.
inline bool CompareApproximately(float a, float b, float epsilon = 1e-6f)
{
    return std::fabs(a - b) <= epsilon;
}

// True unless the exponent field is all ones (infinity or NaN).
inline bool IsFinite(float value)
{
    return (FloatAsBits(value) & 0x7F800000u) != 0x7F800000u;
}

// Decided on the bits, so it holds whatever the compiler does with value != value.
inline bool IsNAN(float value)
{
    const uint32_t bits = FloatAsBits(value);
    return (bits & 0x7F800000u) == 0x7F800000u && (bits & 0x007FFFFFu) != 0;
}

inline float Sqr(float value)
{
    return value * value;
}

inline float Lerp(float from, float to, float t)
{
    return from + (to - from) * t;
}

inline float clamp(float value, float minValue, float maxValue)
{
    return value < minValue ? minValue : (value > maxValue ? maxValue : value);
}

inline float clamp01(float value)
{
    return clamp(value, 0.0f, 1.0f);
}

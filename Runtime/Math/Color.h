#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Serialize/TransferMetaFlags.h"

// A float colour; no range limit, so high-range values above 1 stay as they are.
struct ColorRGBAf
{
    float r, g, b, a;

    ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA = 1.0f) : r(inR), g(inG), b(inB), a(inA) {}
    inline ColorRGBAf(const struct ColorRGBA32& c);

    void Set(float inR, float inG, float inB, float inA)
    {
        r = inR;
        g = inG;
        b = inB;
        a = inA;
    }
    float* GetPtr() { return &r; }
    const float* GetPtr() const { return &r; }

    bool operator==(const ColorRGBAf& c) const { return r == c.r && g == c.g && b == c.b && a == c.a; }
    bool operator!=(const ColorRGBAf& c) const { return !(*this == c); }
    ColorRGBAf& operator+=(const ColorRGBAf& c)
    {
        r += c.r;
        g += c.g;
        b += c.b;
        a += c.a;
        return *this;
    }
    ColorRGBAf& operator*=(float s)
    {
        r *= s;
        g *= s;
        b *= s;
        a *= s;
        return *this;
    }

    static const char* GetTypeString() { return "ColorRGBA"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.AddMetaFlag(kTransferUsingFlowMappingStyle);
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};
static_assert(sizeof(ColorRGBAf) == 16, "ColorRGBAf is four plain floats");

inline ColorRGBAf operator+(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a);
}
inline ColorRGBAf operator-(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& x, const ColorRGBAf& y)
{
    return ColorRGBAf(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a);
}
inline ColorRGBAf operator*(const ColorRGBAf& c, float s) { return ColorRGBAf(c.r * s, c.g * s, c.b * s, c.a * s); }
inline ColorRGBAf operator*(float s, const ColorRGBAf& c) { return c * s; }
inline ColorRGBAf Lerp(const ColorRGBAf& from, const ColorRGBAf& to, float t) { return from + (to - from) * t; }

// Channels compared in order; the first that differs by more than epsilon
// (or whose difference is NaN) ends the test.
inline bool CompareApproximately(const ColorRGBAf& x, const ColorRGBAf& y, float epsilon)
{
    return CompareApproximately(x.r, y.r, epsilon) && CompareApproximately(x.g, y.g, epsilon) &&
           CompareApproximately(x.b, y.b, epsilon) && CompareApproximately(x.a, y.a, epsilon);
}

// Float channel to byte: clamp to [0, 1], times 255, plus 0.5, truncated. NaN
// is 0 (converting it to an integer would be undefined).
inline uint8_t NormalizedToByte(float value)
{
    const float clamped = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

// An 8-bit colour, in memory r, g, b, a: read as a little-endian word it is
// r + 256 g + 65536 b + 16777216 a.
struct ColorRGBA32
{
    uint8_t r, g, b, a;

    ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    explicit ColorRGBA32(uint32_t word) { SetUInt32(word); }
    ColorRGBA32(const ColorRGBAf& c)
        : r(NormalizedToByte(c.r)), g(NormalizedToByte(c.g)), b(NormalizedToByte(c.b)), a(NormalizedToByte(c.a))
    {
    }

    uint32_t GetUInt32() const
    {
        return uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16) | (uint32_t(a) << 24);
    }
    void SetUInt32(uint32_t word)
    {
        r = uint8_t(word);
        g = uint8_t(word >> 8);
        b = uint8_t(word >> 16);
        a = uint8_t(word >> 24);
    }

    bool operator==(const ColorRGBA32& c) const { return GetUInt32() == c.GetUInt32(); }
    bool operator!=(const ColorRGBA32& c) const { return !(*this == c); }

    // (left * (right + 1)) >> 8 per channel instead of a division by 255.
    ColorRGBA32 operator*(const ColorRGBA32& c) const
    {
        return ColorRGBA32(uint8_t((r * (c.r + 1)) >> 8), uint8_t((g * (c.g + 1)) >> 8),
                           uint8_t((b * (c.b + 1)) >> 8), uint8_t((a * (c.a + 1)) >> 8));
    }

    static const char* GetTypeString() { return "ColorRGBA"; }
    // One "rgba" word. A byte-swapping stream swaps the word, so it is swapped
    // back: the stream always holds the bytes r, g, b, a.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        uint32_t word = GetUInt32();
        if (transfer.ConvertEndianess() && transfer.IsWriting())
            word = SwapBytes(word);
        transfer.Transfer(word, "rgba");
        if (transfer.IsReading())
            SetUInt32(transfer.ConvertEndianess() ? SwapBytes(word) : word);
    }

    static uint32_t SwapBytes(uint32_t word) { return __builtin_bswap32(word); }
};
static_assert(sizeof(ColorRGBA32) == 4, "ColorRGBA32 is written to files as one 32-bit word");

inline ColorRGBAf::ColorRGBAf(const ColorRGBA32& c)
    : r(c.r / 255.0f), g(c.g / 255.0f), b(c.b / 255.0f), a(c.a / 255.0f)
{
}

// Tint of a black-body-like light of the given temperature; alpha 1.
// Temperatures are clamped to 1000 K .. 40000 K.
ColorRGBAf CorrelatedColorTemperatureToRGB(float kelvin);

// Named colours (22 names, ASCII case ignored) and #RGB, #RGBA, #RRGGBB and
// #RRGGBBAA. out becomes opaque white first and keeps it on failure.
bool TryParseHtmlColor(const core::string& text, ColorRGBA32& out);

// The range of an RGBM encoding: the largest intensity it holds.
enum RGBMRanges
{
    kLightmapRGBMMax = 5,
};

ColorRGBA32 EncodeRGBM(const ColorRGBAf& c, RGBMRanges range);
ColorRGBAf DecodeRGBM(const ColorRGBA32& c, RGBMRanges range);
// One 8-bit channel of a packed pixel, returned at the channel's own bit
// position. Divides by 510, so 255 stands for an intensity of 2.
unsigned DecodeRGBMChannel(unsigned pixel, unsigned multiplier, unsigned mask, unsigned char shift);

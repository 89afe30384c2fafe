#include "Runtime/Graphics/TextureFormat.h"

#include <cmath>

#include "Runtime/Math/Color.h"

namespace
{
const int kMaxBytesPerPixel = 16;

// Bytes per pixel of the stored formats 0 to 63; 0 for the block formats
// and the unused values.
const uint8_t kBytesPerPixel[kTextureFormatCount] = {
    0,  1, 2, 3,  4, 4, 16, 2, 3, 2, // 0-9
    0,  0, 0, 2,  4, 2, 4,  8, 4, 8, // 10-19
    16, 2, 4, 12, 0, 0, 0,  0, 0, 0, // 20-29
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 30-39
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 40-49
    0,  0, 0, 0,  0, 0, 0,  0, 0, 0, // 50-59
    0,  0, 2, 1                      // 60-63
};
// The internal formats kTexFormatFirstInternal to kTexFormatLastInternal.
const uint8_t kInternalBytesPerPixel[kTexFormatLastInternal - kTexFormatFirstInternal + 1] = {4, 1, 2};

bool IsStoredFormat(TextureFormat format)
{
    return format >= 0 && format < kTextureFormatCount;
}

// Integer channel: count bits from bit shift of the little-endian word.
constexpr TextureChannelInfo IntChannel(uint32_t bits, uint32_t shift)
{
    return {bits, shift, ((bits >= 32 ? 0u : (1u << bits)) - 1u) << shift};
}
// Float or half channel: component index of the pixel.
constexpr TextureChannelInfo FloatChannel(uint32_t index)
{
    return {1, index, 1u << index};
}
constexpr TextureChannelInfo kAbsent = {0, 0, 0};

constexpr TextureFormatInfo IntFormat(uint8_t bytes, TextureChannelInfo a, TextureChannelInfo r, TextureChannelInfo g,
                                      TextureChannelInfo b)
{
    return {1, 0, 0, bytes, 0, a, r, g, b};
}
constexpr TextureFormatInfo FloatFormat(uint8_t bytes, TextureChannelInfo a, TextureChannelInfo r, TextureChannelInfo g,
                                        TextureChannelInfo b)
{
    return {0, 1, 0, bytes, 0, a, r, g, b};
}
constexpr TextureFormatInfo HalfFormat(uint8_t bytes, TextureChannelInfo a, TextureChannelInfo r, TextureChannelInfo g,
                                       TextureChannelInfo b)
{
    return {0, 0, 1, bytes, 0, a, r, g, b};
}

// Channels in the record's order: A, R, G, B.
const TextureFormatInfo kAlpha8Info = IntFormat(1, IntChannel(8, 0), kAbsent, kAbsent, kAbsent);
const TextureFormatInfo kARGB4444Info =
    IntFormat(2, IntChannel(4, 12), IntChannel(4, 8), IntChannel(4, 4), IntChannel(4, 0));
const TextureFormatInfo kRGB24Info = IntFormat(3, kAbsent, IntChannel(8, 0), IntChannel(8, 8), IntChannel(8, 16));
const TextureFormatInfo kRGBA32Info =
    IntFormat(4, IntChannel(8, 24), IntChannel(8, 0), IntChannel(8, 8), IntChannel(8, 16));
const TextureFormatInfo kARGB32Info =
    IntFormat(4, IntChannel(8, 0), IntChannel(8, 8), IntChannel(8, 16), IntChannel(8, 24));
const TextureFormatInfo kARGBFloatInfo =
    FloatFormat(16, FloatChannel(0), FloatChannel(1), FloatChannel(2), FloatChannel(3));
const TextureFormatInfo kRGB565Info = IntFormat(2, kAbsent, IntChannel(5, 11), IntChannel(6, 5), IntChannel(5, 0));
const TextureFormatInfo kBGR24Info = IntFormat(3, kAbsent, IntChannel(8, 16), IntChannel(8, 8), IntChannel(8, 0));
const TextureFormatInfo kRGBA4444Info =
    IntFormat(2, IntChannel(4, 0), IntChannel(4, 12), IntChannel(4, 8), IntChannel(4, 4));
const TextureFormatInfo kBGRA32Info =
    IntFormat(4, IntChannel(8, 24), IntChannel(8, 16), IntChannel(8, 8), IntChannel(8, 0));
const TextureFormatInfo kRHalfInfo = HalfFormat(2, kAbsent, FloatChannel(0), kAbsent, kAbsent);
const TextureFormatInfo kRGHalfInfo = HalfFormat(4, kAbsent, FloatChannel(0), FloatChannel(1), kAbsent);
const TextureFormatInfo kRGBAHalfInfo =
    HalfFormat(8, FloatChannel(3), FloatChannel(0), FloatChannel(1), FloatChannel(2));
const TextureFormatInfo kRFloatInfo = FloatFormat(4, kAbsent, FloatChannel(0), kAbsent, kAbsent);
const TextureFormatInfo kRGFloatInfo = FloatFormat(8, kAbsent, FloatChannel(0), FloatChannel(1), kAbsent);
const TextureFormatInfo kRGBAFloatInfo =
    FloatFormat(16, FloatChannel(3), FloatChannel(0), FloatChannel(1), FloatChannel(2));
// YUV pixels have no RGB channels of their own: a 2-byte integer record
// that names none.
const TextureFormatInfo kYUVInfo = IntFormat(2, kAbsent, kAbsent, kAbsent, kAbsent);
const TextureFormatInfo kRGBFloatInfo = FloatFormat(12, kAbsent, FloatChannel(0), FloatChannel(1), FloatChannel(2));
// R in the high byte of the word, G in the low one.
const TextureFormatInfo kRG16Info = IntFormat(2, kAbsent, IntChannel(8, 8), IntChannel(8, 0), kAbsent);
const TextureFormatInfo kR8Info = IntFormat(1, kAbsent, IntChannel(8, 0), kAbsent, kAbsent);
const TextureFormatInfo kABGR32Info =
    IntFormat(4, IntChannel(8, 0), IntChannel(8, 24), IntChannel(8, 16), IntChannel(8, 8));
const TextureFormatInfo kARGB1555Info =
    IntFormat(2, IntChannel(1, 15), IntChannel(5, 10), IntChannel(5, 5), IntChannel(5, 0));

// Rounds to the nearest integer, halves up, as floor(x + 0.5). Exact in
// double for every float scaled by a power of two.
uint32_t RoundHalfUp(double x)
{
    return static_cast<uint32_t>(std::floor(x + 0.5));
}

float ClampRGB9e5Channel(float value)
{
    // NaN fails both comparisons and is caught by the first test's negation.
    if (!(value > 0.0f))
        return 0.0f;
    return value < kRGB9e5MaxValue ? value : kRGB9e5MaxValue;
}
} // namespace

int GetBytesFromTextureFormat(TextureFormat format)
{
    if (IsStoredFormat(format))
        return kBytesPerPixel[format];
    if (format >= kTexFormatFirstInternal && format <= kTexFormatLastInternal)
        return kInternalBytesPerPixel[format - kTexFormatFirstInternal];
    return 0;
}

int GetRowBytesFromWidthAndFormat(int width, TextureFormat format)
{
    return width * GetBytesFromTextureFormat(format);
}

int GetMaxBytesPerPixel(TextureFormat)
{
    return kMaxBytesPerPixel;
}

bool IsHalfTextureFormat(TextureFormat format)
{
    return format == kTexFormatRHalf || format == kTexFormatRGHalf || format == kTexFormatRGBAHalf;
}

bool IsFloatTextureFormat(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatARGBFloat:
        case kTexFormatRFloat:
        case kTexFormatRGFloat:
        case kTexFormatRGBAFloat:
        case kTexFormatRGBFloat:
            return true;
        default:
            return false;
    }
}

bool HasAlphaTextureFormat(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatAlpha8:
        case kTexFormatARGB4444:
        case kTexFormatRGBA32:
        case kTexFormatARGB32:
        case kTexFormatARGBFloat:
        case kTexFormatAlpha16:
        case kTexFormatDXT3:
        case kTexFormatDXT5:
        case kTexFormatRGBA4444:
        case kTexFormatBGRA32:
        case kTexFormatRGBAHalf:
        case kTexFormatRGBAFloat:
        case kTexFormatBC7:
        case kTexFormatDXT5Crunched:
        case kTexFormatPVRTC_RGBA2:
        case kTexFormatPVRTC_RGBA4:
        case kTexFormatATC_RGBA8:
        case kTexFormatETC2_RGBA1:
        case kTexFormatETC2_RGBA8:
        case kTexFormatASTC_RGBA_4x4:
        case kTexFormatASTC_RGBA_5x5:
        case kTexFormatASTC_RGBA_6x6:
        case kTexFormatASTC_RGBA_8x8:
        case kTexFormatASTC_RGBA_10x10:
        case kTexFormatASTC_RGBA_12x12:
        case kTexFormatETC_RGBA8_3DS:
            return true;
        default:
            return false;
    }
}

bool IsHDRFormat(TextureFormat format)
{
    return IsHalfTextureFormat(format) || IsFloatTextureFormat(format) || format == kTexFormatRGB9e5Float ||
           format == kTexFormatBC6H;
}

int GetTextureSizeAllowedMultiple(TextureFormat format)
{
    const bool fourByFourBlocks = (format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
                                  (format >= kTexFormatBC6H && format <= kTexFormatDXT5Crunched) ||
                                  (format >= kTexFormatETC_RGB4 && format <= kTexFormatATC_RGBA8) ||
                                  (format >= kTexFormatEAC_R && format <= kTexFormatETC2_RGBA8);
    return fourByFourBlocks ? 4 : 1;
}

const TextureFormatInfo& GetTextureFormatInfo(TextureFormat format)
{
    switch (format)
    {
        case kTexFormatAlpha8:
            return kAlpha8Info;
        case kTexFormatARGB4444:
            return kARGB4444Info;
        case kTexFormatRGB24:
            return kRGB24Info;
        case kTexFormatRGBA32:
            return kRGBA32Info;
        case kTexFormatARGB32:
            return kARGB32Info;
        case kTexFormatARGBFloat:
            return kARGBFloatInfo;
        case kTexFormatRGB565:
            return kRGB565Info;
        case kTexFormatBGR24:
            return kBGR24Info;
        case kTexFormatRGBA4444:
            return kRGBA4444Info;
        case kTexFormatBGRA32:
            return kBGRA32Info;
        case kTexFormatRHalf:
            return kRHalfInfo;
        case kTexFormatRGHalf:
            return kRGHalfInfo;
        case kTexFormatRGBAHalf:
            return kRGBAHalfInfo;
        case kTexFormatRFloat:
            return kRFloatInfo;
        case kTexFormatRGFloat:
            return kRGFloatInfo;
        case kTexFormatRGBAFloat:
            return kRGBAFloatInfo;
        case kTexFormatYUV:
            return kYUVInfo;
        case kTexFormatRGBFloat:
            return kRGBFloatInfo;
        case kTexFormatRG16:
            return kRG16Info;
        case kTexFormatR8:
            return kR8Info;
        case kTexFormatABGR32:
            return kABGR32Info;
        case kTexFormatARGB1555:
            return kARGB1555Info;
        default:
            return kRGBA32Info;
    }
}

bool DecompressNativeTextureFormat(TextureFormat, TextureFormat, int, int, const uint32_t*, int, int, uint32_t*)
{
    return false;
}

void float3_to_rgb9e5(const ColorRGBAf& colour, rgb9e5* result)
{
    const float r = ClampRGB9e5Channel(colour.r);
    const float g = ClampRGB9e5Channel(colour.g);
    const float b = ClampRGB9e5Channel(colour.b);
    const float largest = std::fmax(r, std::fmax(g, b));

    // floor(log2(largest)) exactly: frexp gives largest = f x 2^k with f
    // in [0.5, 1). Below 2^-16 (zero included) the smallest exponent holds.
    const int kMinExponent = -kRGB9e5ExponentBias;
    int exponent = kMinExponent;
    if (largest >= std::ldexp(1.0f, kMinExponent))
    {
        int k = 0;
        std::frexp(largest, &k);
        exponent = k - 1;
    }
    double scale = std::ldexp(1.0, exponent - (kRGB9e5MantissaBits - 1));
    // Rounding the largest channel up to 512 overflows the 9-bit mantissa:
    // one exponent step more keeps it at 256.
    if (RoundHalfUp(largest / scale) == (1u << kRGB9e5MantissaBits))
    {
        scale *= 2.0;
        ++exponent;
    }
    const uint32_t mantissaR = RoundHalfUp(r / scale);
    const uint32_t mantissaG = RoundHalfUp(g / scale);
    const uint32_t mantissaB = RoundHalfUp(b / scale);
    *result = mantissaR | (mantissaG << 9) | (mantissaB << 18) |
              (static_cast<uint32_t>(exponent + kRGB9e5ExponentBias) << 27);
}

#include "Runtime/Graphics/TextureFormat.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "Runtime/Math/Color.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The format values the tables are checked over: every stored value, the
// internal ones and a few outside the enumeration.
const int kOutsideValues[] = {-1, 64, 999, 1003};

bool IsIn(int value, std::initializer_list<int> values)
{
    for (int v : values)
    {
        if (v == value)
            return true;
    }
    return false;
}

template<typename Check>
void ForEachFormatValue(Check check)
{
    for (int value = 0; value < kTextureFormatCount; ++value)
        check(value);
    for (int value = kTexFormatFirstInternal; value <= kTexFormatLastInternal; ++value)
        check(value);
    for (int value : kOutsideValues)
        check(value);
}

int ExpectedBytesPerPixel(int value)
{
    if (IsIn(value, {1, 63, 1001}))
        return 1;
    if (IsIn(value, {2, 7, 9, 13, 15, 21, 62, 1002}))
        return 2;
    if (IsIn(value, {3, 8}))
        return 3;
    if (IsIn(value, {4, 5, 14, 16, 18, 22, 1000}))
        return 4;
    if (IsIn(value, {17, 19}))
        return 8;
    if (value == 23)
        return 12;
    if (IsIn(value, {6, 20}))
        return 16;
    return 0;
}

// The channel value of a pixel read as a little-endian word.
uint32_t Channel(const TextureChannelInfo& channel, uint32_t word)
{
    return (word & channel.mask) >> channel.shift;
}

// Inverse of the packer: mantissa x 2^(exponent - bias - 8).
void DecodeRGB9e5(rgb9e5 word, float* rgb, double* step)
{
    const int exponent = int(word >> 27) - kRGB9e5ExponentBias;
    *step = std::ldexp(1.0, exponent - (kRGB9e5MantissaBits - 1));
    for (int i = 0; i < 3; ++i)
        rgb[i] = float(((word >> (9 * i)) & 0x1FF) * *step);
}

rgb9e5 Pack(float r, float g, float b)
{
    rgb9e5 word = 0xDEADBEEF;
    float3_to_rgb9e5(ColorRGBAf(r, g, b, 12345.0f), &word);
    return word;
}

constexpr uint32_t Word9e5(uint32_t r, uint32_t g, uint32_t b, int exponent)
{
    return r | (g << 9) | (b << 18) | (uint32_t(exponent + kRGB9e5ExponentBias) << 27);
}
} // namespace

UNIT_TEST_SUITE(ImageTextureFormat)
{
    TEST(FormatTables_AnswerPerValue)
    {
        ForEachFormatValue(
            [](int value)
            {
                const TextureFormat format = TextureFormat(value);
                const bool half = IsIn(value, {15, 16, 17});
                const bool isFloat = IsIn(value, {6, 18, 19, 20, 23});
                const bool alpha = IsIn(value, {1,  2,  4,  5,  6,  9,  11, 12, 13, 14, 17, 20, 25,
                                                29, 31, 33, 36, 46, 47, 54, 55, 56, 57, 58, 59, 61});
                const bool hdr = half || isFloat || value == 22 || value == 24;
                const bool fourByFour = (value >= 10 && value <= 12) || (value >= 24 && value <= 29) ||
                                        (value >= 34 && value <= 36) || (value >= 41 && value <= 47);
                CHECK_EQUAL(ExpectedBytesPerPixel(value), GetBytesFromTextureFormat(format));
                CHECK_EQUAL(ExpectedBytesPerPixel(value) * 7, GetRowBytesFromWidthAndFormat(7, format));
                CHECK_EQUAL(16, GetMaxBytesPerPixel(format));
                CHECK_EQUAL(half, IsHalfTextureFormat(format));
                CHECK_EQUAL(isFloat, IsFloatTextureFormat(format));
                CHECK_EQUAL(alpha, HasAlphaTextureFormat(format));
                CHECK_EQUAL(hdr, IsHDRFormat(format));
                CHECK_EQUAL(fourByFour ? 4 : 1, GetTextureSizeAllowedMultiple(format));
            });
    }

    TEST(FormatInfo_IntegerChannelsReadTheirBytes)
    {
        // One pixel per format, bytes in memory order as the format lists
        // them, with its channels' expected values.
        const struct
        {
            TextureFormat format;
            uint8_t bytes[4];
            uint32_t a, r, g, b; // ~0u: the channel is absent
        } cases[] = {
            {kTexFormatAlpha8, {0x11}, 0x11, ~0u, ~0u, ~0u},
            {kTexFormatRGB24, {0x11, 0x22, 0x33}, ~0u, 0x11, 0x22, 0x33},
            {kTexFormatRGBA32, {0x11, 0x22, 0x33, 0x44}, 0x44, 0x11, 0x22, 0x33},
            {kTexFormatARGB32, {0x11, 0x22, 0x33, 0x44}, 0x11, 0x22, 0x33, 0x44},
            {kTexFormatBGR24, {0x11, 0x22, 0x33}, ~0u, 0x33, 0x22, 0x11},
            {kTexFormatBGRA32, {0x11, 0x22, 0x33, 0x44}, 0x44, 0x33, 0x22, 0x11},
            {kTexFormatR8, {0x11}, ~0u, 0x11, ~0u, ~0u},
            {kTexFormatABGR32, {0x11, 0x22, 0x33, 0x44}, 0x11, 0x44, 0x33, 0x22},
            // 16-bit words 0xABCD: bit fields as the formats list them.
            {kTexFormatARGB4444, {0xCD, 0xAB}, 0xA, 0xB, 0xC, 0xD},
            {kTexFormatRGBA4444, {0xCD, 0xAB}, 0xD, 0xA, 0xB, 0xC},
            {kTexFormatRGB565, {0xCD, 0xAB}, ~0u, 0xABCD >> 11, (0xABCD >> 5) & 0x3F, 0xABCD & 0x1F},
            {kTexFormatARGB1555, {0xCD, 0xAB}, 1, (0xABCD >> 10) & 0x1F, (0xABCD >> 5) & 0x1F, 0xABCD & 0x1F},
            // R is the word's high byte.
            {kTexFormatRG16, {0x11, 0x22}, ~0u, 0x22, 0x11, ~0u},
        };
        for (const auto& c : cases)
        {
            const TextureFormatInfo& info = GetTextureFormatInfo(c.format);
            uint32_t word = 0;
            memcpy(&word, c.bytes, sizeof(word));
            CHECK(info.isInteger && !info.isFloat && !info.isHalf && !info.isLuminance);
            CHECK_EQUAL(GetBytesFromTextureFormat(c.format), int(info.bytesPerPixel));
            const TextureChannelInfo* channels[] = {&info.a, &info.r, &info.g, &info.b};
            const uint32_t expected[] = {c.a, c.r, c.g, c.b};
            uint32_t usedBits = 0;
            for (int i = 0; i < 4; ++i)
            {
                const TextureChannelInfo& channel = *channels[i];
                if (expected[i] == ~0u)
                {
                    CHECK(channel.bits == 0 && channel.shift == 0 && channel.mask == 0);
                    continue;
                }
                CHECK_EQUAL(expected[i], Channel(channel, word));
                CHECK_EQUAL(((1ull << channel.bits) - 1) << channel.shift, channel.mask);
                CHECK_EQUAL(0u, usedBits & channel.mask);
                usedBits |= channel.mask;
            }
            CHECK(uint64_t(usedBits) < (1ull << (8 * info.bytesPerPixel)));
        }
    }

    TEST(FormatInfo_FloatChannelsNameTheirComponent)
    {
        // Component index of A, R, G, B; -1 when absent.
        const struct
        {
            TextureFormat format;
            bool half;
            int a, r, g, b;
        } cases[] = {
            {kTexFormatARGBFloat, false, 0, 1, 2, 3}, {kTexFormatRGBAFloat, false, 3, 0, 1, 2},
            {kTexFormatRGBFloat, false, -1, 0, 1, 2}, {kTexFormatRGFloat, false, -1, 0, 1, -1},
            {kTexFormatRFloat, false, -1, 0, -1, -1}, {kTexFormatRGBAHalf, true, 3, 0, 1, 2},
            {kTexFormatRGHalf, true, -1, 0, 1, -1},   {kTexFormatRHalf, true, -1, 0, -1, -1},
        };
        for (const auto& c : cases)
        {
            const TextureFormatInfo& info = GetTextureFormatInfo(c.format);
            CHECK(!info.isInteger && info.isHalf == c.half && info.isFloat == !c.half);
            CHECK_EQUAL(GetBytesFromTextureFormat(c.format), int(info.bytesPerPixel));
            const TextureChannelInfo* channels[] = {&info.a, &info.r, &info.g, &info.b};
            const int expected[] = {c.a, c.r, c.g, c.b};
            for (int i = 0; i < 4; ++i)
            {
                const TextureChannelInfo& channel = *channels[i];
                if (expected[i] < 0)
                    CHECK(channel.bits == 0 && channel.mask == 0);
                else
                    CHECK(channel.bits == 1 && int(channel.shift) == expected[i] &&
                          channel.mask == (1u << expected[i]));
            }
        }
    }

    TEST(FormatInfo_FormatsWithoutARecord_GetRGBA32s)
    {
        const TextureFormatInfo& rgba32 = GetTextureFormatInfo(kTexFormatRGBA32);
        const TextureFormat others[] = {kTexFormatNone,        kTexFormatAlpha16, kTexFormatDXT1,
                                        kTexFormatRGB9e5Float, kTexFormatBC7,     TextureFormat(37),
                                        kTexFormatIntensity8,  TextureFormat(-1), TextureFormat(2000)};
        for (TextureFormat format : others)
            CHECK_EQUAL(&rgba32, &GetTextureFormatInfo(format));
    }

    TEST(DecompressNativeTextureFormat_WithoutDecoders_WritesNothing)
    {
        const uint32_t block[4] = {0x12345678, 0x9ABCDEF0, 0, 0};
        uint32_t pixels[16];
        memset(pixels, 0xCD, sizeof(pixels));
        CHECK(!DecompressNativeTextureFormat(kTexFormatDXT5, kTexFormatRGBA32, 4, 4, block, 4, 4, pixels));
        for (uint32_t pixel : pixels)
            CHECK_EQUAL(0xCDCDCDCDu, pixel);
    }

    TEST(RGB9e5_EdgeCases)
    {
        const float nan = std::numeric_limits<float>::quiet_NaN();
        const float inf = std::numeric_limits<float>::infinity();
        const struct
        {
            const char* name;
            float r, g, b;
            uint32_t expected;
        } cases[] = {
            {"Black", 0.0f, 0.0f, 0.0f, 0u},
            {"One", 1.0f, 0.5f, 0.25f, Word9e5(256, 128, 64, 0)},
            {"NegativeAndNaNStoreZero", -1.0f, 0.5f, nan, Word9e5(0, 256, 0, -1)},
            {"AllNegative", -5.0f, -inf, -0.0f, 0u},
            {"LargestValue", 65408.0f, 0.0f, 0.0f, Word9e5(511, 0, 0, 15)},
            {"ClampedTo65408", 1.0e9f, 70000.0f, inf, Word9e5(511, 511, 511, 15)},
            // 1.999 x 256 rounds to 512, which overflows 9 bits: the
            // exponent grows and the mantissa halves.
            {"RoundingBumpsTheExponent", 1.999f, 0.0f, 0.0f, Word9e5(256, 0, 0, 1)},
            {"NearTheTopClamps", 65500.0f, 0.0f, 0.0f, Word9e5(511, 0, 0, 15)},
            {"JustBelowTheBump", 1.997f, 0.0f, 0.0f, Word9e5(511, 0, 0, 0)},
            // Minor channels round half up against the largest's step.
            {"MinorChannelRoundsHalfUp", 1.0f, 1.5f / 256.0f, 0.5f / 256.0f, Word9e5(256, 2, 1, 0)},
            // Below 2^-16 the smallest exponent holds.
            {"TinyUsesTheSmallestExponent", std::ldexp(1.0f, -17), 0.0f, 0.0f, Word9e5(128, 0, 0, -16)},
            {"BelowTheSmallestStep", std::ldexp(1.0f, -26), 0.0f, 0.0f, 0u},
        };
        for (const auto& c : cases)
            CHECK_MSG(c.expected == Pack(c.r, c.g, c.b), c.name);
    }

    TEST(RGB9e5_RandomColours_DecodeWithinHalfAStep)
    {
        std::mt19937 random(1234);
        std::uniform_real_distribution<float> exponents(-20.0f, 17.0f);
        for (int i = 0; i < 20000; ++i)
        {
            const float input[3] = {std::exp2(exponents(random)), std::exp2(exponents(random)),
                                    std::exp2(exponents(random))};
            const rgb9e5 word = Pack(input[0], input[1], input[2]);
            float decoded[3];
            double step = 0;
            DecodeRGB9e5(word, decoded, &step);
            float largest = 0;
            uint32_t largestMantissa = 0;
            for (int c = 0; c < 3; ++c)
            {
                const float clamped = input[c] < kRGB9e5MaxValue ? input[c] : kRGB9e5MaxValue;
                CHECK(std::fabs(double(decoded[c]) - clamped) <= step / 2);
                largest = clamped > largest ? clamped : largest;
                const uint32_t mantissa = (word >> (9 * c)) & 0x1FF;
                largestMantissa = mantissa > largestMantissa ? mantissa : largestMantissa;
            }
            // The shared exponent is the smallest that holds the largest
            // channel: its mantissa uses the top bit unless the exponent
            // is already the smallest.
            if ((word >> 27) != 0)
                CHECK(largestMantissa >= 256);
        }
    }
}

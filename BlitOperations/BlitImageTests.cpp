#include "BlitOperations/BlitOperations.h"

#include <cstring>
#include <vector>

#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The integer formats as the tests see them: each channel's lowest bit and
// width in the pixel read as one little-endian word (width 0: absent).
struct FormatModel
{
    TextureFormat format;
    int bytes;
    int aShift, aBits, rShift, rBits, gShift, gBits, bShift, bBits;
    bool grey; // one byte read into R, G and B with full alpha
};

const FormatModel kFormats[] = {
    {kTexFormatIntensity8, 1, 0, 0, 0, 0, 0, 0, 0, 0, true},  {kTexFormatAlpha8, 1, 0, 8, 0, 0, 0, 0, 0, 0, false},
    {kTexFormatRGB565, 2, 0, 0, 11, 5, 5, 6, 0, 5, false},    {kTexFormatRGB24, 3, 0, 0, 0, 8, 8, 8, 16, 8, false},
    {kTexFormatARGB1555, 2, 15, 1, 10, 5, 5, 5, 0, 5, false}, {kTexFormatARGB4444, 2, 12, 4, 8, 4, 4, 4, 0, 4, false},
    {kTexFormatARGB32, 4, 0, 8, 8, 8, 16, 8, 24, 8, false},   {kTexFormatBGR24, 3, 0, 0, 16, 8, 8, 8, 0, 8, false},
    {kTexFormatABGR32, 4, 0, 8, 24, 8, 16, 8, 8, 8, false},   {kTexFormatRGBA4444, 2, 0, 4, 12, 4, 8, 4, 4, 4, false},
    {kTexFormatBGRA32, 4, 24, 8, 16, 8, 8, 8, 0, 8, false},   {kTexFormatRGBA32, 4, 24, 8, 0, 8, 8, 8, 16, 8, false},
};

struct Channels
{
    uint32_t a, r, g, b;
};

// n bits to 8 by repeating the bit pattern downward.
uint32_t Replicate(uint32_t value, int bits)
{
    uint32_t result = 0;
    for (int filled = 0; filled < 8; filled += bits)
    {
        const int shift = 8 - bits - filled;
        result |= shift >= 0 ? value << shift : value >> -shift;
    }
    return result & 0xFF;
}

uint32_t LoadWord(const uint8_t* p, int bytes)
{
    uint32_t word = 0;
    for (int i = 0; i < bytes; ++i)
        word |= uint32_t(p[i]) << (8 * i);
    return word;
}

Channels Decode(const FormatModel& f, const uint8_t* p)
{
    const uint32_t word = LoadWord(p, f.bytes);
    if (f.grey)
        return {255, word, word, word};
    auto channel = [&](int shift, int bits, uint32_t absent)
    { return bits == 0 ? absent : Replicate((word >> shift) & ((1u << bits) - 1), bits); };
    return {channel(f.aShift, f.aBits, 255), channel(f.rShift, f.rBits, 0), channel(f.gShift, f.gBits, 0),
            channel(f.bShift, f.bBits, 0)};
}

uint32_t Grey(const Channels& c)
{
    return uint32_t(int(float(c.r) * 0.299f)) + uint32_t(int(float(c.g) * 0.587f)) + uint32_t(int(float(c.b) * 0.114f));
}

void Encode(const FormatModel& f, const Channels& c, uint8_t* p)
{
    uint32_t word = 0;
    if (f.grey)
        word = Grey(c);
    else
    {
        auto put = [&](uint32_t value, int shift, int bits)
        {
            if (bits != 0)
                word |= (value >> (8 - bits)) << shift;
        };
        put(c.a, f.aShift, f.aBits);
        put(c.r, f.rShift, f.rBits);
        put(c.g, f.gShift, f.gBits);
        put(c.b, f.bShift, f.bBits);
    }
    for (int i = 0; i < f.bytes; ++i)
        p[i] = uint8_t(word >> (8 * i));
}

constexpr int kWidth = 5;
constexpr int kHeight = 4;
constexpr int kPixels = kWidth * kHeight;

// Known source bytes: extremes first, then a fixed pseudo-random run.
std::vector<uint8_t> SourceBytes(int bytesPerPixel)
{
    std::vector<uint8_t> bytes(size_t(kPixels) * bytesPerPixel);
    uint32_t state = 0x9E3779B9u;
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        state = state * 1664525u + 1013904223u;
        bytes[i] = uint8_t(state >> 24);
    }
    for (int i = 0; i < bytesPerPixel; ++i)
    {
        bytes[i] = 0x00;
        bytes[bytesPerPixel + i] = 0xFF;
        bytes[2 * bytesPerPixel + i] = 0x80;
        bytes[3 * bytesPerPixel + i] = 0x7F;
    }
    return bytes;
}

// Converts kPixels pixels; through images where both formats may be image
// views, through the conversion chain's rows otherwise (Intensity8).
std::vector<uint8_t> Convert(const FormatModel& from, const FormatModel& to, const std::vector<uint8_t>& source)
{
    std::vector<uint8_t> dest(size_t(kPixels) * to.bytes, 0xCD);
    if (CheckImageFormatValid(1, 1, from.format) && CheckImageFormatValid(1, 1, to.format))
    {
        const ImageReference src(kWidth, kHeight, kWidth * from.bytes, from.format,
                                 const_cast<uint8_t*>(source.data()));
        const ImageReference dst(kWidth, kHeight, kWidth * to.bytes, to.format, dest.data());
        prcore::BlitImage(src, dst, ImageReference::kBlitCopy);
    }
    else
    {
        prcore::BlitterRemapAny blitter = prcore::CreateRemapAnyBlitter(from.format, to.format);
        for (int y = 0; y < kHeight; ++y)
            blitter.ConvertRow(dest.data() + y * kWidth * to.bytes, source.data() + y * kWidth * from.bytes, kWidth);
    }
    return dest;
}

// A one-row A8 or a packed-format image of n pixels for the stretch cases.
std::vector<uint8_t> Stretch(TextureFormat format, int bytes, const std::vector<uint8_t>& source, int sourceWidth,
                             int destWidth, ImageReference::BlitMode mode, int sourceHeight = 1, int destHeight = 1)
{
    std::vector<uint8_t> dest(size_t(destWidth) * destHeight * bytes, 0xCD);
    prcore::BlitImage(
        ImageReference(sourceWidth, sourceHeight, sourceWidth * bytes, format, const_cast<uint8_t*>(source.data())),
        ImageReference(destWidth, destHeight, destWidth * bytes, format, dest.data()), mode);
    return dest;
}

// The bilinear sample of one 8-bit channel per the blending rule, from
// source pixel values held as ints.
std::vector<int> ReferenceBilinear(const std::vector<int>& source, int sw, int sh, int dw, int dh)
{
    auto axis = [](uint32_t s, uint32_t d, uint32_t& start, uint32_t& step)
    {
        if (d < s)
        {
            step = (s << 16) / d;
            start = (step >> 1) - 0x8000;
        }
        else
        {
            step = ((s << 16) - 0x10000) / (d > 1 ? d - 1 : 1);
            start = 0;
        }
    };
    uint32_t xs, xstep, ys, ystep;
    axis(sw, dw, xs, xstep);
    axis(sh, dh, ys, ystep);
    std::vector<int> out;
    for (int j = 0; j < dh; ++j)
    {
        const uint32_t v = ys + j * ystep;
        const int y0 = int(v >> 16), y1 = std::min(y0 + 1, sh - 1);
        const int fy = int((v & 0xFFFF) >> 8);
        for (int i = 0; i < dw; ++i)
        {
            const uint32_t u = xs + i * xstep;
            const int x0 = int(u >> 16), x1 = std::min(x0 + 1, sw - 1);
            const int fx = int((u >> 8) & 0xFF);
            const int top = (source[y0 * sw + x0] * (256 - fx) + source[y0 * sw + x1] * fx) >> 8;
            const int bottom = (source[y1 * sw + x0] * (256 - fx) + source[y1 * sw + x1] * fx) >> 8;
            out.push_back((top * (256 - fy) + bottom * fy) >> 8);
        }
    }
    return out;
}
} // namespace

UNIT_TEST_SUITE(ImageIntegerBlitters)
{
    TEST(EveryPair_ConvertsA5x4ImageByWideningAndNarrowing)
    {
        for (const FormatModel& from : kFormats)
        {
            const std::vector<uint8_t> source = SourceBytes(from.bytes);
            for (const FormatModel& to : kFormats)
            {
                if (from.format == to.format)
                    continue;
                const std::vector<uint8_t> dest = Convert(from, to, source);
                for (int i = 0; i < kPixels; ++i)
                {
                    uint8_t expected[4] = {};
                    Encode(to, Decode(from, source.data() + i * from.bytes), expected);
                    if (std::memcmp(expected, dest.data() + i * to.bytes, to.bytes) != 0)
                    {
                        CHECK_EQUAL(LoadWord(expected, to.bytes), LoadWord(dest.data() + i * to.bytes, to.bytes));
                        printf_console("pair %d -> %d, pixel %d\n", int(from.format), int(to.format), i);
                        break;
                    }
                }
            }
        }
    }

    TEST(DirectRoutines_AreTheListedFortyOne)
    {
        int filled = 0;
        for (prcore::InnerFunc routine : prcore::gIntegerRemapBlitTable)
            filled += routine != nullptr;
        CHECK_EQUAL(41, filled);
        // RGB24 to RGBA4444 has no direct routine and goes through ARGB32.
        prcore::BlitterRemapAny blitter = prcore::CreateRemapAnyBlitter(kTexFormatRGB24, kTexFormatRGBA4444);
        CHECK(blitter.twoStep);
        CHECK_EQUAL(4u, blitter.tempBytesPerPixel);
        const uint8_t rgb[3] = {0x12, 0x34, 0x56};
        uint8_t out[2] = {};
        blitter.ConvertRow(out, rgb, 1);
        CHECK_EQUAL(0x135Fu, LoadWord(out, 2));
        CHECK(!prcore::CreateRemapAnyBlitter(kTexFormatRGB24, kTexFormatARGB32).twoStep);
        CHECK(prcore::CreateRemapAnyBlitter(kTexFormatRGB24, kTexFormatRGBA32).twoStep);
        CHECK(!prcore::CreateRemapAnyBlitter(kTexFormatR8, kTexFormatRGBA32).CanConvert());
    }

    TEST(KnownValues_Convert)
    {
        struct Case
        {
            TextureFormat from, to;
            uint32_t source, expected; // little-endian words
        };
        const Case cases[] = {
            {kTexFormatARGB32, kTexFormatRGB565, 0x0880FFFF, 0xFC01}, // A 255, R 255, G 128, B 8
            {kTexFormatRGB565, kTexFormatARGB32, 0x0821, 0x080408FF}, // R 8, G 4, B 8
            {kTexFormatRGB565, kTexFormatARGB32, 0xFFFF, 0xFFFFFFFF},
            {kTexFormatRGBA32, kTexFormatIntensity8, 0xFFFFFFFF, 254},
            {kTexFormatRGBA32, kTexFormatIntensity8, 0xFFC89664, 139}, // R 100, G 150, B 200
            {kTexFormatRGBA32, kTexFormatIntensity8, 0xFF0000FF, 76},
            {kTexFormatRGBA32, kTexFormatIntensity8, 0xFF00FF00, 149},
            {kTexFormatRGBA32, kTexFormatIntensity8, 0xFFFF0000, 29},
            {kTexFormatRGBA32, kTexFormatARGB1555, 0x80000000, 0x8000},
            {kTexFormatRGBA32, kTexFormatARGB1555, 0x7F000000, 0x0000},
            {kTexFormatAlpha8, kTexFormatARGB32, 0x5A, 0x0000005A},
            {kTexFormatRGB565, kTexFormatARGB4444, 0xF81F, 0xFF0F},
            {kTexFormatARGB4444, kTexFormatRGB565, 0x1234, 0x2188},
            {kTexFormatARGB1555, kTexFormatRGBA32, 0x7FFF, 0x00FFFFFF},
        };
        for (const Case& c : cases)
        {
            uint8_t source[4], dest[4] = {};
            std::memcpy(source, &c.source, 4);
            prcore::BlitterRemapAny blitter = prcore::CreateRemapAnyBlitter(c.from, c.to);
            blitter.ConvertRow(dest, source, 1);
            CHECK_EQUAL(c.expected, LoadWord(dest, GetBytesFromTextureFormat(c.to)));
        }
    }

    TEST(CopyMode_BetweenSizes_CopiesTheOverlapOnly)
    {
        uint8_t source[3 * 2] = {1, 2, 3, 4, 5, 6};
        uint8_t dest[2 * 3];
        std::memset(dest, 0xEE, sizeof dest);
        prcore::BlitImage(ImageReference(3, 2, 3, kTexFormatAlpha8, source),
                          ImageReference(2, 3, 2, kTexFormatAlpha8, dest), ImageReference::kBlitBilinearScale);
        // Sizes differ but equal formats with a scaling mode scale; copy mode
        // copies the top-left 2 x 2 and leaves the third row alone.
        std::memset(dest, 0xEE, sizeof dest);
        prcore::BlitImage(ImageReference(3, 2, 3, kTexFormatAlpha8, source),
                          ImageReference(2, 3, 2, kTexFormatAlpha8, dest), ImageReference::kBlitCopy);
        const uint8_t expected[6] = {1, 2, 4, 5, 0xEE, 0xEE};
        CHECK_ARRAY_EQUAL(expected, dest, 6);

        // A conversion clips the same way.
        uint8_t argb[2 * 3 * 4];
        std::memset(argb, 0xEE, sizeof argb);
        prcore::BlitImage(ImageReference(3, 2, 3, kTexFormatAlpha8, source),
                          ImageReference(2, 3, 8, kTexFormatARGB32, argb), ImageReference::kBlitCopy);
        CHECK_EQUAL(0x00000005u, LoadWord(argb + 12, 4));
        CHECK_EQUAL(0xEEEEEEEEu, LoadWord(argb + 16, 4));

        // Equal sizes in a scaling mode never blend.
        uint8_t same[6] = {};
        prcore::BlitImage(ImageReference(3, 2, 3, kTexFormatAlpha8, source),
                          ImageReference(3, 2, 3, kTexFormatAlpha8, same), ImageReference::kBlitBilinearScale);
        CHECK_ARRAY_EQUAL(source, same, 6);
    }

    TEST(OffsetForm_PlacesAndClips)
    {
        uint8_t source[3 * 3] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        uint8_t dest[3 * 3];
        const ImageReference src(3, 3, 3, kTexFormatAlpha8, source);
        const ImageReference dst(3, 3, 3, kTexFormatAlpha8, dest);

        std::memset(dest, 0, sizeof dest);
        prcore::BlitImage(src, dst, -1, -1);
        const uint8_t shiftedUp[9] = {5, 6, 0, 8, 9, 0, 0, 0, 0};
        CHECK_ARRAY_EQUAL(shiftedUp, dest, 9);

        std::memset(dest, 0, sizeof dest);
        prcore::BlitImage(src, dst, 2, 1);
        const uint8_t shiftedDown[9] = {0, 0, 0, 0, 0, 1, 0, 0, 4};
        CHECK_ARRAY_EQUAL(shiftedDown, dest, 9);

        std::memset(dest, 0, sizeof dest);
        prcore::BlitImage(src, dst, 3, 0);
        prcore::BlitImage(src, dst, 0, -3);
        const uint8_t untouched[9] = {};
        CHECK_ARRAY_EQUAL(untouched, dest, 9);

        // Flipped: the bottom source row lands first.
        std::memset(dest, 0, sizeof dest);
        prcore::BlitImageFlipY(src, dst, 1, 0);
        const uint8_t flipped[9] = {0, 7, 8, 0, 4, 5, 0, 1, 2};
        CHECK_ARRAY_EQUAL(flipped, dest, 9);
    }

    TEST(BlitImageFlipY_ReversesRows)
    {
        uint8_t source[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
        uint8_t dest[2 * 4] = {};
        prcore::BlitImageFlipY(ImageReference(1, 2, 4, kTexFormatRGBA32, source),
                               ImageReference(1, 2, 4, kTexFormatBGRA32, dest), ImageReference::kBlitCopy);
        const uint8_t expected[8] = {7, 6, 5, 8, 3, 2, 1, 4};
        CHECK_ARRAY_EQUAL(expected, dest, 8);
    }

    TEST(EmptyImages_AreNotWritten)
    {
        uint8_t source[4] = {1, 2, 3, 4};
        uint8_t dest[4] = {};
        prcore::BlitImage(ImageReference(0, 1, 4, kTexFormatAlpha8, source),
                          ImageReference(4, 1, 4, kTexFormatAlpha8, dest), ImageReference::kBlitPointScale);
        prcore::BlitImage(ImageReference(4, 1, 4, kTexFormatAlpha8, nullptr),
                          ImageReference(4, 1, 4, kTexFormatAlpha8, dest), ImageReference::kBlitCopy);
        prcore::BlitImage(ImageReference(4, 1, 4, kTexFormatAlpha8, source),
                          ImageReference(4, 0, 4, kTexFormatAlpha8, dest), ImageReference::kBlitCopy);
        const uint8_t zeros[4] = {};
        CHECK_ARRAY_EQUAL(zeros, dest, 4);
    }
}

UNIT_TEST_SUITE(ImageIntegerStretch)
{
    TEST(Alpha8Rows_ScaleByPointAndBilinearSampling)
    {
        struct Case
        {
            std::vector<uint8_t> source;
            int destWidth;
            ImageReference::BlitMode mode;
            std::vector<uint8_t> expected;
        };
        const Case cases[] = {
            {{0, 255}, 4, ImageReference::kBlitBilinearScale, {0, 84, 169, 254}},
            {{0, 255}, 4, ImageReference::kBlitPointScale, {0, 0, 255, 255}},
            {{0, 128, 255}, 5, ImageReference::kBlitBilinearScale, {0, 64, 128, 191, 255}},
            {{0, 100, 200, 255}, 2, ImageReference::kBlitBilinearScale, {50, 227}},
            {{0, 100, 200, 255}, 2, ImageReference::kBlitPointScale, {100, 255}},
            {{10, 20, 30}, 2, ImageReference::kBlitPointScale, {10, 30}},
            {{10, 20, 30, 40, 50}, 3, ImageReference::kBlitPointScale, {10, 30, 50}},
            {{77}, 3, ImageReference::kBlitBilinearScale, {77, 77, 77}},
        };
        for (const Case& c : cases)
        {
            const std::vector<uint8_t> out =
                Stretch(kTexFormatAlpha8, 1, c.source, int(c.source.size()), c.destWidth, c.mode);
            CHECK_ARRAY_EQUAL(c.expected.data(), out.data(), c.destWidth);
        }
    }

    TEST(ScaledBlit_FromASourcePastThe16_16Range_IsRefused)
    {
        // 65536 pixels shifted into 16.16 overflow 32 bits: nothing is
        // written rather than pixels from wrapped positions.
        const int sourceWidth = 65536;
        std::vector<uint8_t> source(sourceWidth, 0x77);
        uint8_t dest[4] = {};
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Scaled blits take sources of at most 65535 pixels a side");
        prcore::BlitImage(ImageReference(sourceWidth, 1, sourceWidth, kTexFormatAlpha8, source.data()),
                          ImageReference(4, 1, 4, kTexFormatAlpha8, dest), ImageReference::kBlitBilinearScale);
        const uint8_t zeros[4] = {};
        CHECK_ARRAY_EQUAL(zeros, dest, 4);

        // 65535 is still in range.
        source.resize(sourceWidth - 1);
        prcore::BlitImage(ImageReference(sourceWidth - 1, 1, sourceWidth - 1, kTexFormatAlpha8, source.data()),
                          ImageReference(4, 1, 4, kTexFormatAlpha8, dest), ImageReference::kBlitPointScale);
        const uint8_t sevens[4] = {0x77, 0x77, 0x77, 0x77};
        CHECK_ARRAY_EQUAL(sevens, dest, 4);
    }

    TEST(PackedFormats_BlendTheirFieldsInPlace)
    {
        // RGB565 red 0 to 31 over 2 pixels, 4 wide: red 0, 9, 20, 30.
        const std::vector<uint8_t> red = {0x00, 0x00, 0x00, 0xF8};
        const std::vector<uint8_t> redOut = Stretch(kTexFormatRGB565, 2, red, 2, 4, ImageReference::kBlitBilinearScale);
        const uint32_t expectedRed[4] = {0, 9, 20, 30};
        for (int i = 0; i < 4; ++i)
            CHECK_EQUAL(expectedRed[i], LoadWord(redOut.data() + 2 * i, 2) >> 11);

        // ARGB4444 alpha 0 to 15: alpha 0, 4, 9, 14.
        const std::vector<uint8_t> alpha = {0x00, 0x00, 0x00, 0xF0};
        const std::vector<uint8_t> alphaOut =
            Stretch(kTexFormatARGB4444, 2, alpha, 2, 4, ImageReference::kBlitBilinearScale);
        const uint32_t expectedAlpha[4] = {0, 4, 9, 14};
        for (int i = 0; i < 4; ++i)
            CHECK_EQUAL(expectedAlpha[i], LoadWord(alphaOut.data() + 2 * i, 2) >> 12);

        // ARGB1555 blends in ARGB32 and narrows again: alpha 0 to 1 over 2
        // pixels at 4 wide blends to 0, 84, 169, 254, so bits 0, 0, 1, 1.
        const std::vector<uint8_t> bit = {0x00, 0x00, 0x00, 0x80};
        const std::vector<uint8_t> bitOut =
            Stretch(kTexFormatARGB1555, 2, bit, 2, 4, ImageReference::kBlitBilinearScale);
        const uint32_t expectedBits[4] = {0, 0, 1, 1};
        for (int i = 0; i < 4; ++i)
            CHECK_EQUAL(expectedBits[i], LoadWord(bitOut.data() + 2 * i, 2) >> 15);
    }

    TEST(Rgba32_5x4_ScalesBilinearlyPerChannel)
    {
        std::vector<uint8_t> source = SourceBytes(4);
        struct Size
        {
            int width, height;
        };
        const Size sizes[] = {{3, 2}, {6, 7}, {5, 9}, {2, 4}, {1, 1}, {11, 3}};
        for (const Size& size : sizes)
        {
            const std::vector<uint8_t> out = Stretch(kTexFormatRGBA32, 4, source, kWidth, size.width,
                                                     ImageReference::kBlitBilinearScale, kHeight, size.height);
            for (int channel = 0; channel < 4; ++channel)
            {
                std::vector<int> plane;
                for (int i = 0; i < kPixels; ++i)
                    plane.push_back(source[i * 4 + channel]);
                const std::vector<int> expected = ReferenceBilinear(plane, kWidth, kHeight, size.width, size.height);
                for (int i = 0; i < size.width * size.height; ++i)
                    CHECK_EQUAL(expected[i], int(out[i * 4 + channel]));
            }
        }
    }

    TEST(Rgba32_5x4_PointSamplesThePixelUnderEachCentre)
    {
        const std::vector<uint8_t> source = SourceBytes(4);
        const std::vector<uint8_t> out =
            Stretch(kTexFormatRGBA32, 4, source, kWidth, 3, ImageReference::kBlitPointScale, kHeight, 2);
        // Columns 0, 2, 4 (5 to 3); rows 1 and 3 (4 to 2).
        const int columns[3] = {0, 2, 4}, rows[2] = {1, 3};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 3; ++x)
                CHECK_EQUAL(LoadWord(source.data() + (rows[y] * kWidth + columns[x]) * 4, 4),
                            LoadWord(out.data() + (y * 3 + x) * 4, 4));
    }

    TEST(MixedFormats_StretchInOneFormatAndConvert)
    {
        // RGB24 to RGBA32, bilinear: the same as converting, then scaling.
        const std::vector<uint8_t> rgb = SourceBytes(3);
        std::vector<uint8_t> converted(kPixels * 4);
        prcore::BlitImage(
            ImageReference(kWidth, kHeight, kWidth * 3, kTexFormatRGB24, const_cast<uint8_t*>(rgb.data())),
            ImageReference(kWidth, kHeight, kWidth * 4, kTexFormatRGBA32, converted.data()), ImageReference::kBlitCopy);
        const std::vector<uint8_t> viaConversion =
            Stretch(kTexFormatRGBA32, 4, converted, kWidth, 7, ImageReference::kBlitBilinearScale, kHeight, 3);
        std::vector<uint8_t> direct(7 * 3 * 4, 0xCD);
        prcore::BlitImage(
            ImageReference(kWidth, kHeight, kWidth * 3, kTexFormatRGB24, const_cast<uint8_t*>(rgb.data())),
            ImageReference(7, 3, 7 * 4, kTexFormatRGBA32, direct.data()), ImageReference::kBlitBilinearScale);
        CHECK_ARRAY_EQUAL(viaConversion.data(), direct.data(), int(direct.size()));

        // RGB565 to ARGB4444 has no common stretcher of its own choice: the
        // stretch runs in RGB565 (first in the preference list) and then
        // converts; every written pixel is opaque.
        const std::vector<uint8_t> packed = SourceBytes(2);
        std::vector<uint8_t> out(3 * 2 * 2, 0xCD);
        prcore::BlitImage(
            ImageReference(kWidth, kHeight, kWidth * 2, kTexFormatRGB565, const_cast<uint8_t*>(packed.data())),
            ImageReference(3, 2, 6, kTexFormatARGB4444, out.data()), ImageReference::kBlitBilinearScale);
        for (int i = 0; i < 6; ++i)
            CHECK_EQUAL(0xFu, LoadWord(out.data() + 2 * i, 2) >> 12);
    }
}

UNIT_TEST_SUITE(ImageClearAndFlip)
{
    TEST(ClearImage_WritesTheSelectedChannelsOnly)
    {
        struct Case
        {
            TextureFormat format;
            ImageReference::ClearMode mode;
            uint32_t before, after;
        };
        const ColorRGBA32 colour(255, 128, 16, 64);
        const Case cases[] = {
            {kTexFormatARGB4444, ImageReference::kClearColor, 0x7234, 0x7F81},
            {kTexFormatARGB4444, ImageReference::kClearAll, 0x7234, 0x4F81},
            {kTexFormatARGB4444, ImageReference::kClearAlpha, 0x7234, 0x4234},
            {kTexFormatRGB565, ImageReference::kClearAlpha, 0x1234, 0x1234},
            {kTexFormatRGB565, ImageReference::kClearColor, 0x1234, 0xFC02},
            {kTexFormatRGB24, ImageReference::kClearAll, 0x010203, 0x1080FF},
            {kTexFormatRGBA32, ImageReference::kClearColor, 0x99010203, 0x991080FF},
            {kTexFormatAlpha8, ImageReference::kClearColor, 0x33, 0x33},
            {kTexFormatAlpha8, ImageReference::kClearAll, 0x33, 0x40},
        };
        for (const Case& c : cases)
        {
            const int bytes = GetBytesFromTextureFormat(c.format);
            uint8_t pixels[3 * 2 * 4 + 1];
            for (int i = 0; i < 6; ++i)
                for (int b = 0; b < bytes; ++b)
                    pixels[i * bytes + b] = uint8_t(c.before >> (8 * b));
            pixels[6 * bytes] = 0xAB; // past the image: untouched
            prcore::ClearImage(ImageReference(3, 2, 3 * bytes, c.format, pixels), colour, c.mode);
            for (int i = 0; i < 6; ++i)
                CHECK_EQUAL(c.after, LoadWord(pixels + i * bytes, bytes));
            CHECK_EQUAL(0xAB, pixels[6 * bytes]);
        }
    }

    TEST(ClearImage_OfAFloatImage_IsRefused)
    {
        float pixels[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Clearing float images not supported in player");
        prcore::ClearImage(ImageReference(1, 1, 16, kTexFormatRGBAFloat, pixels), ColorRGBA32(0, 0, 0, 0),
                           ImageReference::kClearAll);
        CHECK_EQUAL(0.5f, pixels[0]);
    }

    TEST(FlipImageY_MirrorsRowsInPlace)
    {
        // Three rows of 2 RGB24 pixels with 8-byte rows: the middle row and
        // the bytes between rows stay.
        uint8_t pixels[3 * 8];
        for (int i = 0; i < 24; ++i)
            pixels[i] = uint8_t(i);
        prcore::FlipImageY(ImageReference(2, 3, 8, kTexFormatRGB24, pixels));
        const uint8_t expected[24] = {16, 17, 18, 19, 20, 21, 6, 7, 8, 9, 10, 11,
                                      12, 13, 14, 15, 0,  1,  2, 3, 4, 5, 22, 23};
        CHECK_ARRAY_EQUAL(expected, pixels, 24);

        // A half image swaps whole rows too.
        uint16_t halves[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
        prcore::FlipImageY(ImageReference(1, 2, 8, kTexFormatRGBAHalf, halves));
        const uint16_t flippedHalves[8] = {5, 6, 7, 8, 1, 2, 3, 4};
        CHECK_ARRAY_EQUAL(flippedHalves, halves, 8);
    }

    TEST(FlipImageY_LeavesOneRowAndUpwardViewsAlone)
    {
        uint8_t pixels[2 * 4] = {1, 2, 3, 4, 5, 6, 7, 8};
        const uint8_t original[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        prcore::FlipImageY(ImageReference(2, 1, 4, kTexFormatAlpha8, pixels));
        prcore::FlipImageY(ImageReference(4, 2, -4, kTexFormatAlpha8, pixels + 4));
        prcore::FlipImageY(ImageReference(4, 2, 4, kTexFormatAlpha8, nullptr));
        CHECK_ARRAY_EQUAL(original, pixels, 8);
    }
}

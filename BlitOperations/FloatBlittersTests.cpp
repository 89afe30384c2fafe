#include "BlitOperations/FloatBlitters.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The float formats as the tests see them: component count, type, and the
// component holding R, G, B, A (-1: absent).
struct FloatModel
{
    TextureFormat format;
    int components;
    bool half;
    int comp[4];
};

const FloatModel kFloatModels[] = {
    {kTexFormatRFloat, 1, false, {0, -1, -1, -1}}, {kTexFormatRGFloat, 2, false, {0, 1, -1, -1}},
    {kTexFormatRGBFloat, 3, false, {0, 1, 2, -1}}, {kTexFormatRGBAFloat, 4, false, {0, 1, 2, 3}},
    {kTexFormatARGBFloat, 4, false, {1, 2, 3, 0}}, {kTexFormatRHalf, 1, true, {0, -1, -1, -1}},
    {kTexFormatRGHalf, 2, true, {0, 1, -1, -1}},   {kTexFormatRGBAHalf, 4, true, {0, 1, 2, 3}},
};

// Every integer format an image view takes (the internal grey format is no
// image format).
const TextureFormat kIntegerFormats[] = {kTexFormatAlpha8,     kTexFormatRGB565,
                                         kTexFormatRGB24,      kTexFormatARGB1555, kTexFormatARGB4444,
                                         kTexFormatARGB32,     kTexFormatBGR24,    kTexFormatABGR32,
                                         kTexFormatRGBA4444,   kTexFormatBGRA32,   kTexFormatRGBA32};

constexpr int kImageWidth = 5, kImageHeight = 4, kImagePixels = kImageWidth * kImageHeight;

int BytesOf(const FloatModel& m)
{
    return m.components * (m.half ? 2 : 4);
}

// Values that cover every rule of the float-to-byte conversion.
float SourceValue(int i)
{
    static const float kValues[] = {0.0f,  -0.0f, -1.0f,   0.002f, 0.25f, 0.5f,        0.999f,
                                    1.0f,  2.0f,  1e-30f,  0.1f,   0.75f, 0.50196081f, 0.3333f,
                                    65000, 0.6f,  0.0039f, 0.9f,   0.2f,  0.05f,       0.8f};
    const int count = int(sizeof(kValues) / sizeof(kValues[0]));
    if (i % 23 == 22)
        return BitsAsFloat(0x7FC00000u);
    if (i % 29 == 28)
        return INFINITY;
    return kValues[i % count];
}

// A 5 x 4 image in the format, component k of pixel p from SourceValue.
std::vector<uint8_t> FloatSource(const FloatModel& m)
{
    std::vector<uint8_t> bytes(size_t(kImagePixels) * BytesOf(m));
    for (int p = 0; p < kImagePixels; ++p)
    {
        for (int k = 0; k < m.components; ++k)
        {
            const float value = SourceValue(p * 4 + k + 3);
            if (m.half)
            {
                const Half h = FloatToHalf(value);
                std::memcpy(&bytes[size_t(p) * BytesOf(m) + 2 * k], &h, 2);
            }
            else
                std::memcpy(&bytes[size_t(p) * BytesOf(m) + 4 * k], &value, 4);
        }
    }
    return bytes;
}

float LoadComponent(const FloatModel& m, const uint8_t* pixel, int k)
{
    if (m.half)
    {
        Half h;
        std::memcpy(&h, pixel + 2 * k, 2);
        return HalfToFloat(h);
    }
    float f;
    std::memcpy(&f, pixel + 4 * k, 4);
    return f;
}

uint32_t LoadBits(const FloatModel& m, const uint8_t* pixel, int k)
{
    uint32_t bits = 0;
    std::memcpy(&bits, pixel + (m.half ? 2 : 4) * k, m.half ? 2 : 4);
    return bits;
}

// The conventions, written out independently of the blitters.
uint32_t ReferenceByte(float v)
{
    if (std::isnan(v) || v <= 0.0f)
        return 0;
    if (v >= 1.0f)
        return 255;
    return uint32_t(int(v * 255.0f + 0.5f));
}

float ReferenceUnit(uint32_t byte)
{
    return float(byte) * (1.0f / 255.0f); // the float nearest 1/255
}

uint32_t LoadLittleWord(const uint8_t* p, int bytes)
{
    uint32_t word = 0;
    for (int i = 0; i < bytes; ++i)
        word |= uint32_t(p[i]) << (8 * i);
    return word;
}

// ARGB32 to any integer format through the integer blitters (tested on
// their own), as the float path narrows.
std::vector<uint8_t> FromArgb32(TextureFormat to, const std::vector<uint8_t>& argb, int pixels)
{
    std::vector<uint8_t> out(size_t(pixels) * GetBytesFromTextureFormat(to) + 4);
    if (to == kTexFormatARGB32)
        std::memcpy(out.data(), argb.data(), size_t(pixels) * 4);
    else
        prcore::CreateRemapAnyBlitter(kTexFormatARGB32, to).ConvertRow(out.data(), argb.data(), uint32_t(pixels));
    return out;
}

std::vector<uint8_t> ToArgb32(TextureFormat from, const std::vector<uint8_t>& pixels, int count)
{
    std::vector<uint8_t> out(size_t(count) * 4 + 4);
    if (from == kTexFormatARGB32)
        std::memcpy(out.data(), pixels.data(), size_t(count) * 4);
    else
        prcore::CreateRemapAnyBlitter(from, kTexFormatARGB32).ConvertRow(out.data(), pixels.data(), uint32_t(count));
    return out;
}

void Blit(TextureFormat from, int sw, int sh, const void* src, TextureFormat to, int dw, int dh, void* dst,
          ImageReference::BlitMode mode = ImageReference::kBlitCopy)
{
    prcore::BlitImage(ImageReference(sw, sh, sw * GetBytesFromTextureFormat(from), from, const_cast<void*>(src)),
                      ImageReference(dw, dh, dw * GetBytesFromTextureFormat(to), to, dst), mode);
}

// The 16.16 start and step of a bilinear axis.
void Axis(uint32_t s, uint32_t d, uint32_t& start, uint32_t& step)
{
    if (d < s)
    {
        step = (s << 16) / d;
        start = (step >> 1) - 0x8000u;
    }
    else
    {
        step = ((s << 16) - 0x10000u) / (d > 1 ? d - 1 : 1);
        start = 0;
    }
}

// One channel plane stretched in single precision.
std::vector<float> ReferenceStretch(const std::vector<float>& plane, int sw, int sh, int dw, int dh)
{
    uint32_t xs, xstep, ys, ystep;
    Axis(uint32_t(sw), uint32_t(dw), xs, xstep);
    Axis(uint32_t(sh), uint32_t(dh), ys, ystep);
    std::vector<float> out;
    for (int y = 0; y < dh; ++y)
    {
        const uint32_t v = ys + uint32_t(y) * ystep;
        const int y0 = int(v >> 16), y1 = std::min(y0 + 1, sh - 1);
        const float fy = float(v & 0xFFFF) / 65536.0f;
        for (int x = 0; x < dw; ++x)
        {
            const uint32_t u = xs + uint32_t(x) * xstep;
            const int x0 = int(u >> 16), x1 = std::min(x0 + 1, sw - 1);
            const float fx = float(u & 0xFFFF) / 65536.0f;
            const float top = plane[y0 * sw + x0] * (1.0f - fx) + plane[y0 * sw + x1] * fx;
            const float bottom = plane[y1 * sw + x0] * (1.0f - fx) + plane[y1 * sw + x1] * fx;
            out.push_back(top * (1.0f - fy) + bottom * fy);
        }
    }
    return out;
}
} // namespace

UNIT_TEST_SUITE(ImageFloatBlitters)
{
    TEST(FloatToEveryIntegerFormat_RoundsEachChannelAndNarrowsThroughArgb32)
    {
        for (const FloatModel& from : kFloatModels)
        {
            const std::vector<uint8_t> source = FloatSource(from);
            std::vector<uint8_t> argb(size_t(kImagePixels) * 4);
            for (int p = 0; p < kImagePixels; ++p)
            {
                static const int kArgbByte[4] = {1, 2, 3, 0}; // R, G, B, A
                for (int ch = 0; ch < 4; ++ch)
                {
                    const int k = from.comp[ch];
                    argb[size_t(p) * 4 + kArgbByte[ch]] =
                        uint8_t(k < 0 ? 255 : ReferenceByte(LoadComponent(from, &source[size_t(p) * BytesOf(from)], k)));
                }
            }
            for (TextureFormat to : kIntegerFormats)
            {
                const int bytes = GetBytesFromTextureFormat(to);
                const std::vector<uint8_t> expected = FromArgb32(to, argb, kImagePixels);
                std::vector<uint8_t> dest(size_t(kImagePixels) * bytes, 0xCD);
                Blit(from.format, kImageWidth, kImageHeight, source.data(), to, kImageWidth, kImageHeight, dest.data());
                for (int p = 0; p < kImagePixels; ++p)
                {
                    if (std::memcmp(&expected[size_t(p) * bytes], &dest[size_t(p) * bytes], bytes) != 0)
                    {
                        CHECK_EQUAL(LoadLittleWord(&expected[size_t(p) * bytes], bytes),
                                    LoadLittleWord(&dest[size_t(p) * bytes], bytes));
                        CHECK_EQUAL(-1, int(from.format) * 10000 + int(to)); // names the pair
                        break;
                    }
                }
            }
        }
    }

    TEST(EveryIntegerFormatToFloat_WidensThroughArgb32AndScalesBytes)
    {
        for (TextureFormat from : kIntegerFormats)
        {
            const int bytes = GetBytesFromTextureFormat(from);
            std::vector<uint8_t> source(size_t(kImagePixels) * bytes);
            for (size_t i = 0; i < source.size(); ++i)
                source[i] = uint8_t(i * 53 + 7 + (i % 3 == 0 ? 255 : 0));
            const std::vector<uint8_t> argb = ToArgb32(from, source, kImagePixels);
            for (const FloatModel& to : kFloatModels)
            {
                std::vector<uint8_t> dest(size_t(kImagePixels) * BytesOf(to), 0xCD);
                Blit(from, kImageWidth, kImageHeight, source.data(), to.format, kImageWidth, kImageHeight, dest.data());
                bool ok = true;
                for (int p = 0; p < kImagePixels && ok; ++p)
                {
                    static const int kArgbByte[4] = {1, 2, 3, 0};
                    for (int ch = 0; ch < 4 && ok; ++ch)
                    {
                        const int k = to.comp[ch];
                        if (k < 0)
                            continue;
                        const float unit = ReferenceUnit(argb[size_t(p) * 4 + kArgbByte[ch]]);
                        const uint32_t expected = to.half ? FloatToHalf(unit) : FloatAsBits(unit);
                        const uint32_t actual = LoadBits(to, &dest[size_t(p) * BytesOf(to)], k);
                        if (expected != actual)
                        {
                            CHECK_EQUAL(expected, actual);
                            CHECK_EQUAL(-1, int(from) * 10000 + int(to.format)); // names the pair
                            ok = false;
                        }
                    }
                }
            }
        }
    }

    TEST(EveryFloatPair_CarriesSharedChannels_FillsMissingOnes_DropsTheRest)
    {
        for (const FloatModel& from : kFloatModels)
        {
            const std::vector<uint8_t> source = FloatSource(from);
            for (const FloatModel& to : kFloatModels)
            {
                std::vector<uint8_t> dest(size_t(kImagePixels) * BytesOf(to), 0xCD);
                Blit(from.format, kImageWidth, kImageHeight, source.data(), to.format, kImageWidth, kImageHeight, dest.data());
                bool ok = true;
                for (int p = 0; p < kImagePixels && ok; ++p)
                {
                    const uint8_t* in = &source[size_t(p) * BytesOf(from)];
                    for (int ch = 0; ch < 4 && ok; ++ch)
                    {
                        const int k = to.comp[ch];
                        if (k < 0)
                            continue;
                        const int sk = from.comp[ch];
                        uint32_t expected;
                        if (sk < 0)
                            expected = to.half ? 0x3C00u : FloatAsBits(1.0f);
                        else if (from.half == to.half)
                            expected = LoadBits(from, in, sk);
                        else
                            expected = to.half ? FloatToHalf(LoadComponent(from, in, sk))
                                               : FloatAsBits(LoadComponent(from, in, sk));
                        const uint32_t actual = LoadBits(to, &dest[size_t(p) * BytesOf(to)], k);
                        if (expected != actual)
                        {
                            CHECK_EQUAL(expected, actual);
                            CHECK_EQUAL(-1, int(from.format) * 10000 + int(to.format)); // names the pair
                            ok = false;
                        }
                    }
                }
            }
        }
        int filled = 0;
        for (prcore::InnerFunc routine : prcore::gFloatToFloatRemapBlitTable)
            filled += routine != nullptr;
        CHECK_EQUAL(56, filled);
    }

    TEST(KnownValues_Convert)
    {
        // ARGB32 (A 255, R 255, G 128, B 0).
        const uint8_t argb[4] = {255, 255, 128, 0};
        float rgba[4], argbf[4];
        Blit(kTexFormatARGB32, 1, 1, argb, kTexFormatRGBAFloat, 1, 1, rgba);
        Blit(kTexFormatARGB32, 1, 1, argb, kTexFormatARGBFloat, 1, 1, argbf);
        const float expectedRgba[4] = {1.0f, 0.50196081f, 0.0f, 1.0f};
        const float expectedArgb[4] = {1.0f, 1.0f, 0.50196081f, 0.0f};
        CHECK_ARRAY_EQUAL(expectedRgba, rgba, 4);
        CHECK_ARRAY_EQUAL(expectedArgb, argbf, 4);

        const float wild[4] = {2.0f, -1.0f, 0.5f, BitsAsFloat(0x7FC00000u)};
        uint8_t bytes[4] = {};
        Blit(kTexFormatRGBAFloat, 1, 1, wild, kTexFormatARGB32, 1, 1, bytes);
        const uint8_t expectedBytes[4] = {0, 255, 0, 128};
        CHECK_ARRAY_EQUAL(expectedBytes, bytes, 4);

        struct RCase
        {
            float value;
            uint8_t r;
        };
        const RCase rCases[] = {{0.25f, 64}, {0.002f, 1}, {INFINITY, 255}, {-INFINITY, 0}};
        for (const RCase& c : rCases)
        {
            uint8_t out[4] = {};
            Blit(kTexFormatRFloat, 1, 1, &c.value, kTexFormatARGB32, 1, 1, out);
            const uint8_t expected[4] = {255, c.r, 255, 255};
            CHECK_ARRAY_EQUAL(expected, out, 4);
            const Half h = FloatToHalf(c.value);
            Blit(kTexFormatRHalf, 1, 1, &h, kTexFormatARGB32, 1, 1, out);
            CHECK_ARRAY_EQUAL(expected, out, 4);
        }

        const float half = 0.5f;
        uint16_t halves[4] = {};
        Blit(kTexFormatRFloat, 1, 1, &half, kTexFormatRGBAHalf, 1, 1, halves);
        const uint16_t expectedHalves[4] = {0x3800, 0x3C00, 0x3C00, 0x3C00};
        CHECK_ARRAY_EQUAL(expectedHalves, halves, 4);

        // RGB565 receives the top bits of the rounded bytes.
        const float rgb[3] = {1.0f, 0.5f, 0.25f}; // bytes 255, 128, 64
        uint16_t packed = 0;
        Blit(kTexFormatRGBFloat, 1, 1, rgb, kTexFormatRGB565, 1, 1, &packed);
        CHECK_EQUAL((31u << 11) | (32u << 5) | 8u, uint32_t(packed));
    }

    TEST(EveryByte_ThroughFloatAndBack_IsUnchanged)
    {
        std::vector<uint8_t> bytes(256 * 4), back(256 * 4);
        std::vector<float> floats(256 * 4);
        for (int i = 0; i < 256 * 4; ++i)
            bytes[size_t(i)] = uint8_t(i / 4);
        Blit(kTexFormatARGB32, 256, 1, bytes.data(), kTexFormatRGBAFloat, 256, 1, floats.data());
        Blit(kTexFormatRGBAFloat, 256, 1, floats.data(), kTexFormatARGB32, 256, 1, back.data());
        CHECK_ARRAY_EQUAL(bytes.data(), back.data(), 256 * 4);
        CHECK_EQUAL(1.0f, floats[255 * 4]);
    }

    TEST(CopyMode_BetweenSizes_ConvertsTheOverlapOnly)
    {
        const float source[3] = {0.0f, 0.5f, 1.0f}; // 3 x 1
        uint8_t dest[2 * 2 * 4];
        std::memset(dest, 0xAB, sizeof(dest));
        Blit(kTexFormatRFloat, 3, 1, source, kTexFormatARGB32, 2, 2, dest);
        const uint8_t expected[16] = {255, 0, 255, 255, 255, 128, 255, 255, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};
        CHECK_ARRAY_EQUAL(expected, dest, 16);
    }

    TEST(FormatsWithoutAConversion_AreNotWritten)
    {
        const float source[4] = {0.5f, 0.5f, 0.5f, 0.5f};
        uint8_t dest[4 * 4];
        std::memset(dest, 0xAB, sizeof(dest));
        // R8 has no slot in the integer tables; RGB9e5 is neither side.
        Blit(kTexFormatRGBAFloat, 1, 1, source, kTexFormatR8, 1, 1, dest);
        Blit(kTexFormatRGBAFloat, 1, 1, source, kTexFormatR8, 4, 4, dest, ImageReference::kBlitBilinearScale);
        Blit(kTexFormatRGBAFloat, 1, 1, source, kTexFormatRGB9e5Float, 1, 1, dest);
        Blit(kTexFormatR8, 1, 1, dest, kTexFormatRGBAFloat, 1, 1, dest);
        for (uint8_t b : dest)
            CHECK_EQUAL(0xAB, b);
    }
}

UNIT_TEST_SUITE(ImageFloatStretch)
{
    TEST(RFloatRows_ScaleBilinearlyInBothScalingModes)
    {
        const float two[2] = {0.0f, 1.0f};
        const float expected[4] = {0.0f, 0.33332825f, 0.66665649f, 0.99998474f};
        for (ImageReference::BlitMode mode : {ImageReference::kBlitPointScale, ImageReference::kBlitBilinearScale})
        {
            float out[4] = {};
            Blit(kTexFormatRFloat, 2, 1, two, kTexFormatRFloat, 4, 1, out, mode);
            CHECK_ARRAY_EQUAL(expected, out, 4);
        }
        const float four[4] = {0.0f, 1.0f, 2.0f, 3.0f};
        float out[2] = {};
        Blit(kTexFormatRFloat, 4, 1, four, kTexFormatRFloat, 2, 1, out, ImageReference::kBlitBilinearScale);
        CHECK_EQUAL(0.5f, out[0]);
        CHECK_EQUAL(2.5f, out[1]);
    }

    TEST(FloatAndHalf5x4_ScaleAgainstAPerChannelReference)
    {
        struct Size
        {
            int w, h;
        };
        const Size sizes[] = {{7, 9}, {3, 2}, {1, 1}, {5, 1}, {12, 3}};
        for (const FloatModel& m : {kFloatModels[3], kFloatModels[4], kFloatModels[2], kFloatModels[7], kFloatModels[5]})
        {
            // Finite values only: the blend of a NaN or infinity is NaN.
            std::vector<uint8_t> source(size_t(kImagePixels) * BytesOf(m));
            std::vector<std::vector<float>> planes(size_t(m.components));
            for (int p = 0; p < kImagePixels; ++p)
            {
                for (int k = 0; k < m.components; ++k)
                {
                    float value = float((p * 37 + k * 11) % 17) * 0.125f - 0.5f;
                    if (m.half)
                    {
                        const Half h = FloatToHalf(value);
                        std::memcpy(&source[size_t(p) * BytesOf(m) + 2 * k], &h, 2);
                        value = HalfToFloat(h);
                    }
                    else
                        std::memcpy(&source[size_t(p) * BytesOf(m) + 4 * k], &value, 4);
                    planes[size_t(k)].push_back(value);
                }
            }
            for (const Size& s : sizes)
            {
                std::vector<uint8_t> dest(size_t(s.w * s.h) * BytesOf(m), 0xCD);
                Blit(m.format, kImageWidth, kImageHeight, source.data(), m.format, s.w, s.h, dest.data(),
                     ImageReference::kBlitBilinearScale);
                for (int k = 0; k < m.components; ++k)
                {
                    const std::vector<float> expected = ReferenceStretch(planes[size_t(k)], kImageWidth, kImageHeight, s.w, s.h);
                    for (int p = 0; p < s.w * s.h; ++p)
                    {
                        const uint32_t want = m.half ? FloatToHalf(expected[size_t(p)]) : FloatAsBits(expected[size_t(p)]);
                        const uint32_t got = LoadBits(m, &dest[size_t(p) * BytesOf(m)], k);
                        if (want != got)
                        {
                            CHECK_EQUAL(want, got);
                            CHECK_EQUAL(-1, int(m.format) * 10000 + s.w * 100 + s.h); // names the case
                            break;
                        }
                    }
                }
            }
        }
    }

    TEST(DifferentFloatFormats_AtAnotherSize_AreRefusedWithAnError)
    {
        const float source[2 * 2 * 4] = {};
        uint16_t dest[3 * 3 * 4];
        std::memset(dest, 0xAB, sizeof(dest));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Bilinear floating-point blitter is not supported for different pixel formats");
        Blit(kTexFormatRGBAFloat, 2, 2, source, kTexFormatRGBAHalf, 3, 3, dest, ImageReference::kBlitBilinearScale);
        for (uint16_t h : dest)
            CHECK_EQUAL(0xABABu, uint32_t(h));
    }

    TEST(ScaledBlit_FromAFloatSourcePastThe16_16Range_IsRefused)
    {
        std::vector<float> wide(70000, 0.5f);
        float dest[2] = {7.0f, 7.0f};
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Scaled blits take sources of at most 65535 pixels a side");
        Blit(kTexFormatRFloat, 70000, 1, wide.data(), kTexFormatRFloat, 2, 1, dest, ImageReference::kBlitBilinearScale);
        CHECK_EQUAL(7.0f, dest[0]);
        CHECK_EQUAL(7.0f, dest[1]);
    }

    TEST(MixedStretches_BlendInFloat_AtTheSourceSizeForIntegerSources_AtTheDestinationSizeForFloatSources)
    {
        // ARGB32 3 x 2 into RGBAFloat 5 x 3: convert at 3 x 2, then blend.
        uint8_t argb[3 * 2 * 4];
        for (int i = 0; i < 24; ++i)
            argb[i] = uint8_t(i * 41 + 3);
        float converted[3 * 2 * 4], viaSteps[5 * 3 * 4], direct[5 * 3 * 4];
        Blit(kTexFormatARGB32, 3, 2, argb, kTexFormatRGBAFloat, 3, 2, converted);
        Blit(kTexFormatRGBAFloat, 3, 2, converted, kTexFormatRGBAFloat, 5, 3, viaSteps,
             ImageReference::kBlitBilinearScale);
        Blit(kTexFormatARGB32, 3, 2, argb, kTexFormatRGBAFloat, 5, 3, direct, ImageReference::kBlitPointScale);
        CHECK_ARRAY_EQUAL(viaSteps, direct, 5 * 3 * 4);

        // RGBAFloat 5 x 4 into RGB565 3 x 2: blend at 3 x 2, then narrow.
        float rgba[5 * 4 * 4];
        for (int i = 0; i < 80; ++i)
            rgba[i] = float(i % 13) / 12.0f;
        float blended[3 * 2 * 4];
        uint16_t expected[6], actual[6];
        Blit(kTexFormatRGBAFloat, 5, 4, rgba, kTexFormatRGBAFloat, 3, 2, blended, ImageReference::kBlitBilinearScale);
        Blit(kTexFormatRGBAFloat, 3, 2, blended, kTexFormatRGB565, 3, 2, expected);
        Blit(kTexFormatRGBAFloat, 5, 4, rgba, kTexFormatRGB565, 3, 2, actual, ImageReference::kBlitBilinearScale);
        CHECK_ARRAY_EQUAL(expected, actual, 6);
    }

    TEST(AnEdgePixelNextToAnInfinity_IsNotBlendedWithIt)
    {
        // The source's last column has weight 0: when enlarging, the last
        // destination pixel must be the last source pixel exactly, whatever
        // lies past the row (here the next row's infinity).
        const float source[2 * 2] = {0.0f, 0.75f, INFINITY, INFINITY};
        float out[3];
        prcore::BlitImage(ImageReference(2, 1, 8, kTexFormatRFloat, const_cast<float*>(source)),
                          ImageReference(3, 1, 12, kTexFormatRFloat, out), ImageReference::kBlitBilinearScale);
        CHECK(std::isfinite(out[2]));
        CHECK(out[2] > 0.74f && out[2] <= 0.75f);

        // Rows alike: a 1 x 3 column onto 1 x 5 lands exactly on the middle
        // row, whose zero-weight neighbour below is an infinity.
        const float column[3] = {0.0f, 0.5f, INFINITY};
        float tall[5];
        Blit(kTexFormatRFloat, 1, 3, column, kTexFormatRFloat, 1, 5, tall, ImageReference::kBlitBilinearScale);
        CHECK_EQUAL(0.5f, tall[2]);
    }
}

UNIT_TEST_SUITE(ImageHalfConversion)
{
    TEST(FloatToHalf_RoundsTiesAwaySaturatesToInfinityAndKeepsNaN)
    {
        struct Case
        {
            uint32_t floatBits;
            uint16_t half;
        };
        const Case cases[] = {
            {FloatAsBits(1.0f), 0x3C00},         {FloatAsBits(65519.0f), 0x7BFF}, {FloatAsBits(65520.0f), 0x7C00},
            {FloatAsBits(1e10f), 0x7C00},        {0x7F800000u, 0x7C00},           {0xFF800000u, 0xFC00},
            {0x3F801000u, 0x3C01},               // 1 + 2^-11, halfway: away from zero
            {0xBF801000u, 0xBC01},               {0x3F800800u, 0x3C00},           // below halfway
            {0x33000000u, 0x0001},               // 2^-25: the smallest subnormal
            {0x32800000u, 0x0000},               // 2^-26
            {0x80000000u, 0x8000},               {0x7FC00000u, 0x7F00},           {0x7F800001u, 0x7D00},
            {FloatAsBits(6.103515625e-05f), 0x0400}, // 2^-14, the smallest normal
        };
        for (const Case& c : cases)
        {
            const float value = BitsAsFloat(c.floatBits);
            uint16_t out = 0;
            Blit(kTexFormatRFloat, 1, 1, &value, kTexFormatRHalf, 1, 1, &out);
            if (out != c.half)
            {
                CHECK_EQUAL(uint32_t(c.half), uint32_t(out));
                CHECK_EQUAL(0u, c.floatBits); // names the case
            }
        }
    }

    TEST(HalfToFloat_IsExactForSubnormalsInfinitiesAndSigns)
    {
        const uint16_t halves[6] = {0x0001, 0x03FF, 0x7C00, 0xFC00, 0x8000, 0xC000};
        const float expected[6] = {5.9604645e-08f, 6.0975552e-05f, INFINITY, -INFINITY, -0.0f, -2.0f};
        float out[6];
        Blit(kTexFormatRHalf, 6, 1, halves, kTexFormatRFloat, 6, 1, out);
        for (int i = 0; i < 6; ++i)
            CHECK_EQUAL(FloatAsBits(expected[i]), FloatAsBits(out[i]));
        const uint16_t nan = 0x7E01;
        Blit(kTexFormatRHalf, 1, 1, &nan, kTexFormatRFloat, 1, 1, out);
        CHECK(std::isnan(out[0]));
    }

    TEST(Bytes_ToHalves_GoThroughTheFloatNearestOneOver255)
    {
        const uint8_t argb[3 * 4] = {255, 1, 0, 0, 255, 128, 0, 0, 255, 255, 0, 0};
        uint16_t out[3] = {};
        Blit(kTexFormatARGB32, 3, 1, argb, kTexFormatRHalf, 3, 1, out);
        CHECK_EQUAL(0x1C04u, uint32_t(out[0]));
        CHECK_EQUAL(0x3804u, uint32_t(out[1]));
        CHECK_EQUAL(0x3C00u, uint32_t(out[2]));
    }
}

UNIT_TEST_SUITE(ImageFloatClear)
{
    TEST(ClearImageFloat_WritesTheSelectedComponentsOnly)
    {
        const ColorRGBA32 colour(255, 128, 0, 51); // R, G, B, A
        const float r = 1.0f, g = 128.0f / 255.0f, b = 0.0f, a = 51.0f / 255.0f, old = 7.0f;
        struct Case
        {
            TextureFormat format;
            ImageReference::ClearMode mode;
            float expected[4];
        };
        const Case cases[] = {
            {kTexFormatRGBAFloat, ImageReference::kClearAlpha, {old, old, old, a}},
            {kTexFormatRGBAFloat, ImageReference::kClearColor, {r, g, b, old}},
            {kTexFormatRGBAFloat, ImageReference::kClearAll, {r, g, b, a}},
            {kTexFormatARGBFloat, ImageReference::kClearAlpha, {a, old, old, old}},
            {kTexFormatARGBFloat, ImageReference::kClearColor, {old, r, g, b}},
            {kTexFormatRGBFloat, ImageReference::kClearAll, {r, g, b, old}},
            {kTexFormatRGFloat, ImageReference::kClearColor, {r, g, old, old}},
            {kTexFormatRFloat, ImageReference::kClearAlpha, {old, old, old, old}},
            {kTexFormatRFloat, ImageReference::kClearAll, {r, old, old, old}},
            {kTexFormatRGBAFloat, ImageReference::ClearMode(0), {old, old, old, old}},
        };
        for (const Case& c : cases)
        {
            // 3 x 2 pixels with rows padded by 4 bytes that must stay.
            const int bytes = GetBytesFromTextureFormat(c.format);
            const int rowBytes = 3 * bytes + 4;
            std::vector<float> pixels(size_t(rowBytes * 2 / 4), old);
            prcore::ClearImageFloat(ImageReference(3, 2, rowBytes, c.format, pixels.data()), colour, c.mode);
            const int components = bytes / 4;
            for (int y = 0; y < 2; ++y)
            {
                for (int x = 0; x < 3; ++x)
                {
                    for (int k = 0; k < components; ++k)
                        CHECK_EQUAL(c.expected[k], pixels[size_t(y * rowBytes / 4 + x * components + k)]);
                }
                CHECK_EQUAL(old, pixels[size_t(y * rowBytes / 4 + 3 * components)]);
            }
        }
    }

    TEST(ClearImageFloat_OfHalves_WritesEncodedHalves_AndLeavesIntegerImagesAlone)
    {
        uint16_t halves[2 * 4];
        std::fill(halves, halves + 8, uint16_t(0x1234));
        prcore::ClearImageFloat(ImageReference(2, 1, 16, kTexFormatRGBAHalf, halves), ColorRGBA32(255, 0, 128, 255),
                                ImageReference::kClearColor);
        const uint16_t expected[8] = {0x3C00, 0x0000, 0x3804, 0x1234, 0x3C00, 0x0000, 0x3804, 0x1234};
        CHECK_ARRAY_EQUAL(expected, halves, 8);

        uint8_t bytes[4] = {1, 2, 3, 4};
        prcore::ClearImageFloat(ImageReference(1, 1, 4, kTexFormatRGBA32, bytes), ColorRGBA32(9, 9, 9, 9),
                                ImageReference::kClearAll);
        const uint8_t unchanged[4] = {1, 2, 3, 4};
        CHECK_ARRAY_EQUAL(unchanged, bytes, 4);
    }
}

#include "Runtime/Testing/Testing.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/Math/Gradient.h"

namespace
{
struct ByteKey
{
    uint16_t time;
    ColorRGBA32 color;
};

// Keys written straight into the slots, with times in key units.
Gradient MakeGradient(const ColorRGBAf* colors, const uint16_t* colorTimes, int colorCount, const float* alphas,
                      const uint16_t* alphaTimes, int alphaCount, GradientMode mode = kGradientModeBlend)
{
    Gradient g;
    for (int i = 0; i < colorCount; ++i)
    {
        g.GetKey(i).r = colors[i].r;
        g.GetKey(i).g = colors[i].g;
        g.GetKey(i).b = colors[i].b;
        g.GetColorTime(i) = colorTimes[i];
    }
    for (int i = 0; i < alphaCount; ++i)
    {
        g.GetKey(i).a = alphas[i];
        g.GetAlphaTime(i) = alphaTimes[i];
    }
    g.SetNumColorKeys(colorCount);
    g.SetNumAlphaKeys(alphaCount);
    g.SetMode(mode);
    return g;
}

const uint16_t kRampColorTimes[5] = {0, 16577, 37394, 52814, 65535};
const uint16_t kRampAlphaTimes[3] = {0, 32768, 65535};
const float kRampAlphas[3] = {1.0f, 0.0f, 1.0f};

Gradient RampGradient()
{
    const ColorRGBAf colors[5] = {ColorRGBAf(1, 0, 0), ColorRGBAf(248 / 255.0f, 1, 0), ColorRGBAf(0, 1, 73 / 255.0f),
                                  ColorRGBAf(34 / 255.0f, 0, 1), ColorRGBAf(1, 0, 230 / 255.0f)};
    return MakeGradient(colors, kRampColorTimes, 5, kRampAlphas, kRampAlphaTimes, 3);
}

Gradient HdrGradient()
{
    const ColorRGBAf colors[5] = {ColorRGBAf(2, 1, 1.5f), ColorRGBAf(2, 20, 0.5f), ColorRGBAf(2, 1, 1.5f),
                                  ColorRGBAf(0.3f, 1, 0.5f), ColorRGBAf(0, 0, 0)};
    const float alphas[3] = {1.0f, 1.0f, 0.5f};
    return MakeGradient(colors, kRampColorTimes, 5, alphas, kRampAlphaTimes, 3);
}

struct Rgba
{
    float v[4];
};
Rgba Lane(const math::floatNx4& c, int lane)
{
    alignas(16) float r[4], g[4], b[4], a[4];
    _mm_store_ps(r, c.x.p);
    _mm_store_ps(g, c.y.p);
    _mm_store_ps(b, c.z.p);
    _mm_store_ps(a, c.w.p);
    return Rgba{{r[lane], g[lane], b[lane], a[lane]}};
}

ColorRGBA32 PixLane(const math::pix4& p, int lane)
{
    alignas(16) uint32_t words[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(words), p.p);
    return ColorRGBA32(words[lane]);
}

bool Within(const ColorRGBA32& a, const ColorRGBA32& b, int tolerance)
{
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
           std::abs(a.a - b.a) <= tolerance;
}

ColorRGBA32 EvaluateOptimized(const OptimizedGradient& o, float t, GradientMode mode)
{
    const math::float4 times(t);
    return PixLane(
        mode == kGradientModeBlend ? o.Evaluate<kGradientModeBlend>(times) : o.Evaluate<kGradientModeFixed>(times), 0);
}

// A stand-in for the binary streams: fields as little-endian (or swapped)
// bytes in the order the record hands them over, padding at Align, and the
// names of the record's own fields.
struct ByteStream
{
    bool reading = false;
    bool swap = false;
    int dataVersion = 2;
    int version = 0;
    int depth = 0;
    size_t position = 0;
    std::vector<uint8_t> bytes;
    std::vector<std::string> names;

    bool IsReading() const { return reading; }
    bool IsWriting() const { return !reading; }
    bool ConvertEndianess() const { return swap; }
    bool IsVersionSmallerOrEqual(int v) const { return dataVersion <= v; }
    void SetVersion(int v)
    {
        if (depth == 0)
            version = v;
    }
    void AddMetaFlag(uint32_t) {}
    void Align()
    {
        while ((reading ? position : bytes.size()) % 4 != 0)
        {
            if (reading)
                ++position;
            else
                bytes.push_back(0);
        }
    }
    template<class T>
    void Transfer(T& data, const char* name)
    {
        if (depth == 0)
            names.push_back(name);
        if constexpr (std::is_arithmetic<T>::value)
        {
            uint8_t raw[sizeof(T)];
            if (reading)
            {
                std::memcpy(raw, bytes.data() + position, sizeof(T));
                position += sizeof(T);
                if (swap)
                    std::reverse(raw, raw + sizeof(T));
                std::memcpy(&data, raw, sizeof(T));
            }
            else
            {
                std::memcpy(raw, &data, sizeof(T));
                if (swap)
                    std::reverse(raw, raw + sizeof(T));
                bytes.insert(bytes.end(), raw, raw + sizeof(T));
            }
        }
        else
        {
            ++depth;
            data.Transfer(*this);
            --depth;
        }
    }
};

template<class T>
void Put(std::vector<uint8_t>& bytes, T value)
{
    uint8_t raw[sizeof(T)];
    std::memcpy(raw, &value, sizeof(T));
    bytes.insert(bytes.end(), raw, raw + sizeof(T));
}

// The bytes of a version-2 gradient with the given counts and one key colour.
std::vector<uint8_t> GradientBytes(uint8_t colorCount, uint8_t alphaCount, const ColorRGBAf& key0)
{
    std::vector<uint8_t> bytes;
    for (int i = 0; i < 8; ++i)
    {
        const ColorRGBAf c = i == 0 ? key0 : ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
        Put(bytes, c.r);
        Put(bytes, c.g);
        Put(bytes, c.b);
        Put(bytes, c.a);
    }
    for (int i = 0; i < 16; ++i)
        Put<uint16_t>(bytes, uint16_t(i % 8 * 8000));
    Put<int32_t>(bytes, 0);
    Put<uint8_t>(bytes, colorCount);
    Put<uint8_t>(bytes, alphaCount);
    bytes.push_back(0);
    bytes.push_back(0);
    return bytes;
}
} // namespace

UNIT_TEST_SUITE(Gradient)
{
    TEST(NewGradient_IsOpaqueWhiteWithTwoKeysOfEachKind)
    {
        const Gradient g;
        CHECK_EQUAL(2, g.GetNumColorKeys());
        CHECK_EQUAL(2, g.GetNumAlphaKeys());
        CHECK_EQUAL(kGradientModeBlend, g.GetMode());
        for (float t : {-1.0f, 0.0f, 0.3f, 1.0f, 2.0f})
            CHECK_EQUAL(0xFFFFFFFFu, g.Evaluate(t).GetUInt32());
    }

    TEST(SetKeys_SortsByTimeAndLeavesTheOtherChannelAlone)
    {
        Gradient g;
        const Gradient::ColorKey colors[4] = {
            Gradient::ColorKey(ColorRGBAf(0, 0, 0), 0.2f), Gradient::ColorKey(ColorRGBAf(0.5f, 0.5f, 0.5f), 0.7f),
            Gradient::ColorKey(ColorRGBAf(1, 1, 1), 0.5f), Gradient::ColorKey(ColorRGBAf(2, 2, 2), 0.6f)};
        const Gradient::AlphaKey alphas[4] = {Gradient::AlphaKey(0.0f, 0.2f), Gradient::AlphaKey(0.25f, 0.7f),
                                              Gradient::AlphaKey(0.5f, 0.5f), Gradient::AlphaKey(0.75f, 0.6f)};
        g.SetColorKeys(colors, 4);
        const float alphasBefore[4] = {g.GetKey(0).a, g.GetKey(1).a, g.GetKey(2).a, g.GetKey(3).a};
        const float expectedTimes[4] = {0.2f, 0.5f, 0.6f, 0.7f};
        const float expectedRed[4] = {0.0f, 1.0f, 2.0f, 0.5f};
        CHECK_EQUAL(4, g.GetNumColorKeys());
        for (int i = 0; i < 4; ++i)
        {
            CHECK_CLOSE(expectedTimes[i], g.GetColorTime(i) / 65535.0f, 0.01f);
            CHECK_EQUAL(expectedRed[i], g.GetKey(i).r);
            CHECK_EQUAL(expectedRed[i], g.GetKey(i).b);
            CHECK_EQUAL(alphasBefore[i], g.GetKey(i).a);
        }

        g.SetAlphaKeys(alphas, 4);
        const float expectedAlpha[4] = {0.0f, 0.5f, 0.75f, 0.25f};
        CHECK_EQUAL(4, g.GetNumAlphaKeys());
        for (int i = 0; i < 4; ++i)
        {
            CHECK_CLOSE(expectedTimes[i], g.GetAlphaTime(i) / 65535.0f, 0.01f);
            CHECK_EQUAL(expectedAlpha[i], g.GetKey(i).a);
            CHECK_EQUAL(expectedRed[i], g.GetKey(i).r);
        }
    }

    TEST(SetColorKeys_EqualTimesKeepTheirOrderAndTimesAreClamped)
    {
        Gradient g;
        const Gradient::ColorKey keys[4] = {
            Gradient::ColorKey(ColorRGBAf(1, 0, 0), 0.5f), Gradient::ColorKey(ColorRGBAf(2, 0, 0), 0.5f),
            Gradient::ColorKey(ColorRGBAf(3, 0, 0), -4.0f), Gradient::ColorKey(ColorRGBAf(4, 0, 0), std::nanf(""))};
        g.SetColorKeys(keys, 4);
        CHECK_EQUAL(0, g.GetColorTime(0));
        CHECK_EQUAL(0, g.GetColorTime(1));
        CHECK_EQUAL(3.0f, g.GetKey(0).r);
        CHECK_EQUAL(4.0f, g.GetKey(1).r);
        CHECK_EQUAL(1.0f, g.GetKey(2).r);
        CHECK_EQUAL(2.0f, g.GetKey(3).r);
        CHECK_EQUAL(65535, Gradient::TimeToFixed(7.0f));
        CHECK_EQUAL(32768, Gradient::TimeToFixed(0.5f));
    }

    TEST(SetColorKeys_NineKeysKeepTheFirstEight)
    {
        Gradient g;
        Gradient::ColorKey keys[9];
        for (int i = 0; i < 9; ++i)
            keys[i] = Gradient::ColorKey(ColorRGBAf(float(i), 0, 0), i == 8 ? 0.0f : 1.0f - i * 0.1f);
        g.SetColorKeys(keys, 9);
        CHECK_EQUAL(8, g.GetNumColorKeys());
        for (int i = 0; i < 8; ++i)
            CHECK_EQUAL(float(7 - i), g.GetKey(i).r);
    }

    TEST(FewerThanTwoKeys_BecomeAConstantOfSlotZero)
    {
        Gradient g;
        g.GetKey(0) = ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f);
        g.SetColorKeys(nullptr, 0);
        CHECK_EQUAL(2, g.GetNumColorKeys());
        CHECK_EQUAL(0, g.GetColorTime(0));
        CHECK_EQUAL(65535, g.GetColorTime(1));
        const ColorRGBA32 slotZero(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        for (float t : {0.0f, 0.5f, 1.0f})
            CHECK_EQUAL(slotZero.GetUInt32(), g.Evaluate(t).GetUInt32());

        const Gradient::ColorKey one(ColorRGBAf(0.1f, 0.2f, 0.3f), 0.3f);
        g.SetColorKeys(&one, 1);
        CHECK_EQUAL(2, g.GetNumColorKeys());
        for (float t : {0.0f, 0.29f, 0.31f, 1.0f})
        {
            const Rgba c = Lane(g.EvaluateHDR<kGradientModeBlend>(math::float4(t)), 0);
            CHECK_EQUAL(0.1f, c.v[0]);
            CHECK_EQUAL(0.2f, c.v[1]);
            CHECK_EQUAL(0.3f, c.v[2]);
        }

        const Gradient::AlphaKey alpha(0.4f, 0.9f);
        g.SetAlphaKeys(&alpha, 1);
        CHECK_EQUAL(2, g.GetNumAlphaKeys());
        CHECK_EQUAL(0.4f, Lane(g.EvaluateHDR<kGradientModeBlend>(math::float4(0.0f)), 0).v[3]);
    }

    // Evaluation with fewer than two keys in a set leaves its channels at 1.
    TEST(KeySetWithOneKey_EvaluatesToOne)
    {
        Gradient g;
        g.GetKey(0) = ColorRGBAf(0, 0, 0, 0);
        g.GetKey(1) = ColorRGBAf(0, 0, 0, 0);
        g.SetNumColorKeys(1);
        CHECK_EQUAL(ColorRGBA32(255, 255, 255, 0).GetUInt32(), g.Evaluate(0.5f).GetUInt32());
        g.SetNumAlphaKeys(0);
        CHECK_EQUAL(0xFFFFFFFFu, g.Evaluate(0.5f).GetUInt32());
    }

    // The gradient that the 8-bit and optimized results below refer to.
    PARAMETRIC_TEST_SOURCE(Evaluate_BlendRampBytes, (float, unsigned))
    {
        testCase.WithValues(0.0f, MAKE_PIX(0xff, 0x00, 0x00, 0xff));
        testCase.WithValues(0.05f, MAKE_PIX(0xfe, 0x32, 0x00, 0xe6));
        testCase.WithValues(0.15f, MAKE_PIX(0xfb, 0x97, 0x00, 0xb3));
        testCase.WithValues(0.25f, MAKE_PIX(0xf8, 0xfc, 0x00, 0x80));
        testCase.WithValues(0.35f, MAKE_PIX(0xac, 0xff, 0x16, 0x4d));
        testCase.WithValues(0.45f, MAKE_PIX(0x5e, 0xff, 0x2d, 0x1a));
        testCase.WithValues(0.55f, MAKE_PIX(0x10, 0xff, 0x44, 0x19));
        testCase.WithValues(0.65f, MAKE_PIX(0x0b, 0xa9, 0x86, 0x4c));
        testCase.WithValues(0.75f, MAKE_PIX(0x1a, 0x3d, 0xd4, 0x7f));
        testCase.WithValues(0.85f, MAKE_PIX(0x54, 0x00, 0xf9, 0xb2));
        testCase.WithValues(0.95f, MAKE_PIX(0xc6, 0x00, 0xec, 0xe5));
        testCase.WithValues(1.0f, MAKE_PIX(0xff, 0x00, 0xe6, 0xff));
    }
    PARAMETRIC_TEST(Evaluate_BlendRampBytes, (float t, unsigned expected))
    {
        CHECK_EQUAL(expected, RampGradient().Evaluate(t).GetUInt32());
    }

    PARAMETRIC_TEST_SOURCE(EvaluateHDR_KeepsValuesAboveOne, (float, ColorRGBAf))
    {
        testCase.WithValues(0.0f, ColorRGBAf(2.0f, 1.0f, 1.5f, 1.0f));
        testCase.WithValues(0.05f, ColorRGBAf(2.0f, 4.755701f, 1.3023316f, 1.0f));
        testCase.WithValues(0.25f, ColorRGBAf(2.0f, 19.778503f, 0.5116577f, 1.0f));
        testCase.WithValues(0.55f, ColorRGBAf(2.0f, 2.2319374f, 1.4351611f, 0.9500068f));
        testCase.WithValues(0.65f, ColorRGBAf(1.4263051f, 1.0f, 1.1625324f, 0.8500053f));
        testCase.WithValues(0.95f, ColorRGBAf(0.0772758f, 0.2575859f, 0.1287929f, 0.5500008f));
        testCase.WithValues(1.0f, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.5f));
    }
    PARAMETRIC_TEST(EvaluateHDR_KeepsValuesAboveOne, (float t, ColorRGBAf expected))
    {
        const Rgba c = Lane(HdrGradient().EvaluateHDR<kGradientModeBlend>(math::float4(t)), 0);
        CHECK_CLOSE(expected.r, c.v[0], 1e-4f);
        CHECK_CLOSE(expected.g, c.v[1], 1e-4f);
        CHECK_CLOSE(expected.b, c.v[2], 1e-4f);
        CHECK_CLOSE(expected.a, c.v[3], 1e-4f);
    }

    // Four lanes that fall into different segments, in either order, give
    // what each time gives alone.
    TEST(EvaluateHDR_LanesSettleIndependently)
    {
        const Gradient ramp = RampGradient();
        for (GradientMode mode : {kGradientModeBlend, kGradientModeFixed})
        {
            Gradient g = ramp;
            g.SetMode(mode);
            const float sets[4][4] = {{0.05f, 0.95f, 0.45f, 0.25f},
                                      {0.95f, 0.90f, 0.85f, 0.80f},
                                      {-1.0f, 2.0f, 0.5f, 0.0f},
                                      {0.7f, 0.1f, 1.0f, 0.55f}};
            for (const auto& times : sets)
            {
                const math::floatNx4 four = mode == kGradientModeBlend
                                                ? g.EvaluateHDR<kGradientModeBlend>(math::vload4f(times))
                                                : g.EvaluateHDR<kGradientModeFixed>(math::vload4f(times));
                for (int lane = 0; lane < 4; ++lane)
                {
                    const math::float4 single(times[lane]);
                    const Rgba alone = Lane(mode == kGradientModeBlend ? g.EvaluateHDR<kGradientModeBlend>(single)
                                                                       : g.EvaluateHDR<kGradientModeFixed>(single),
                                            0);
                    const Rgba inFour = Lane(four, lane);
                    CHECK_ARRAY_EQUAL(alone.v, inFour.v, 4);
                }
            }
        }
    }

    TEST(FixedMode_KeyHoldsUpToAndIncludingItsTime)
    {
        const ColorRGBAf colors[2] = {ColorRGBAf(1, 0, 0), ColorRGBAf(0, 0, 1)};
        const uint16_t times[2] = {16384, 65535};
        const float alphas[2] = {1.0f, 1.0f};
        const uint16_t alphaTimes[2] = {0, 65535};
        const Gradient g = MakeGradient(colors, times, 2, alphas, alphaTimes, 2, kGradientModeFixed);
        const unsigned red = ColorRGBA32(255, 0, 0, 255).GetUInt32();
        const unsigned blue = ColorRGBA32(0, 0, 255, 255).GetUInt32();
        for (float t : {-0.5f, 0.0f, 0.1f, 16384 / 65535.0f})
            CHECK_EQUAL(red, g.Evaluate(t).GetUInt32());
        for (float t : {16385 / 65535.0f, 0.5f, 1.0f, 3.0f})
            CHECK_EQUAL(blue, g.Evaluate(t).GetUInt32());
        // Any non-zero mode evaluates as fixed.
        Gradient other = g;
        other.SetMode(static_cast<GradientMode>(7));
        CHECK_EQUAL(red, other.Evaluate(0.2f).GetUInt32());
    }

    TEST(SetConstantColor_StoresTwoEqualKeysThatEveryFormReadsAsTheColour)
    {
        Gradient g = RampGradient();
        const ColorRGBAf c(0.2f, 0.4f, 0.6f, 0.8f);
        g.SetConstantColor(c);
        CHECK_EQUAL(2, g.GetNumColorKeys());
        CHECK_EQUAL(2, g.GetNumAlphaKeys());
        CHECK(g.GetKey(0) == c);
        CHECK(g.GetKey(1) == c);
        OptimizedGradient o;
        g.InitializeOptimized(o);
        const unsigned expected = ColorRGBA32(c).GetUInt32();
        for (float t : {0.0f, 0.3f, 0.77f, 1.0f})
        {
            CHECK_EQUAL(expected, g.Evaluate(t).GetUInt32());
            CHECK_EQUAL(expected, EvaluateOptimized(o, t, kGradientModeBlend).GetUInt32());
        }
    }

    TEST(Optimized_Blend_SamplesAndAgreementWithEvaluate)
    {
        const Gradient g = RampGradient();
        OptimizedGradient o;
        g.InitializeOptimized(o);
        const float samples[7] = {0.0f, 0.25295f, 0.50001f, 0.57060f, 0.80589f, 1.0f, 1.0f};
        CHECK_EQUAL(7u, o.m_KeyCount);
        for (int i = 0; i < 7; ++i)
            CHECK_CLOSE(samples[i], o.m_Times[i], 1e-5f);
        CHECK_EQUAL(1.0f, o.m_Times[7]);

        for (int step = 0; step <= 50; ++step)
        {
            const float t = step * 0.02f;
            CHECK(Within(g.Evaluate(t), EvaluateOptimized(o, t, kGradientModeBlend), 2));
        }
        for (uint16_t key : kRampColorTimes)
            CHECK_EQUAL(g.Evaluate(key / 65535.0f).GetUInt32(),
                        EvaluateOptimized(o, key / 65535.0f, kGradientModeBlend).GetUInt32());
        for (uint16_t key : kRampAlphaTimes)
            CHECK_EQUAL(g.Evaluate(key / 65535.0f).GetUInt32(),
                        EvaluateOptimized(o, key / 65535.0f, kGradientModeBlend).GetUInt32());
    }

    TEST(Optimized_Fixed_MatchesEvaluateAwayFromTheKeys)
    {
        Gradient g = RampGradient();
        g.SetMode(kGradientModeFixed);
        OptimizedGradient o;
        g.InitializeOptimized(o);
        for (int step = 0; step <= 100; ++step)
        {
            const float t = step * 0.01f + 0.003f;
            if (t > 1.0f)
                break;
            CHECK_EQUAL(g.Evaluate(t).GetUInt32(), EvaluateOptimized(o, t, kGradientModeFixed).GetUInt32());
        }
        CHECK_EQUAL(g.Evaluate(1.0f).GetUInt32(), EvaluateOptimized(o, 1.0f, kGradientModeFixed).GetUInt32());
    }

    TEST(Optimized_EveryLaneBeyondTheSamplesOrTooFewSamples_IsOpaqueWhite)
    {
        OptimizedGradient o;
        RampGradient().InitializeOptimized(o);
        const math::float4 beyond(1.5f, 2.0f, 3.0f, 1.0001f);
        for (int lane = 0; lane < 4; ++lane)
        {
            CHECK_EQUAL(0xFFFFFFFFu, PixLane(o.Evaluate<kGradientModeBlend>(beyond), lane).GetUInt32());
            CHECK_EQUAL(0xFFFFFFFFu, PixLane(o.Evaluate<kGradientModeFixed>(beyond), lane).GetUInt32());
        }
        o.m_KeyCount = 1;
        CHECK_EQUAL(0xFFFFFFFFu, PixLane(o.Evaluate<kGradientModeBlend>(math::float4(0.5f)), 0).GetUInt32());
    }

    // With sixteen distinct key times the last sample is replaced by 1, so
    // the last segment spans a key. A lane past it beside lanes inside the
    // range: its weight exceeds 255 and would smear into the other channels.
    TEST(Optimized_LaneBeyondTheLastSample_TakesTheLastColour)
    {
        ColorRGBAf colors[8];
        uint16_t times[8];
        float alphas[8];
        uint16_t alphaTimes[8];
        for (int i = 0; i < 8; ++i)
        {
            colors[i] = ColorRGBAf(i / 7.0f, 1.0f - i / 7.0f, (i % 2) * 0.5f);
            times[i] = uint16_t(3277 + 6554 * i);
            alphas[i] = (i % 2) ? 1.0f : 0.2f;
            alphaTimes[i] = uint16_t(6554 + 6554 * i);
        }
        const Gradient g = MakeGradient(colors, times, 8, alphas, alphaTimes, 8);
        OptimizedGradient o;
        g.InitializeOptimized(o);
        CHECK_EQUAL(16u, o.m_KeyCount);
        CHECK_EQUAL(1.0f, o.m_Times[15]);
        CHECK(o.m_Colors[14] != o.m_Colors[15]);
        const math::pix4 four = o.Evaluate<kGradientModeBlend>(math::float4(0.5f, 1.6f, 0.0f, 1.0f));
        CHECK(Within(o.m_Colors[15], PixLane(four, 1), 1));
        CHECK(Within(o.m_Colors[15], PixLane(four, 3), 1));
    }

    // Times read from data need not be ascending; evaluation stays between
    // the neighbouring keys instead of extrapolating past them.
    TEST(UnsortedTimesFromData_DoNotExtrapolate)
    {
        // The first key lies after the last: every time clamps to 10000,
        // left of the first segment's start.
        const ColorRGBAf colors[3] = {ColorRGBAf(0.5f, 0.5f, 0.5f), ColorRGBAf(1, 1, 1), ColorRGBAf(0, 0, 0)};
        const uint16_t times[3] = {40000, 65535, 10000};
        const float alphas[2] = {1.0f, 1.0f};
        const uint16_t alphaTimes[2] = {0, 65535};
        const Gradient g = MakeGradient(colors, times, 3, alphas, alphaTimes, 2);
        for (float t : {0.0f, 0.5f, 1.0f})
        {
            const Rgba c = Lane(g.EvaluateHDR<kGradientModeBlend>(math::float4(t)), 0);
            CHECK_EQUAL(0.5f, c.v[0]);
        }
    }

    TEST(StoredCountAboveEight_IsReadAsEight)
    {
        Gradient eight = RampGradient();
        eight.SetNumColorKeys(8);
        eight.SetNumAlphaKeys(8);
        Gradient many = RampGradient();
        many.SetNumColorKeys(200);
        many.SetNumAlphaKeys(9);
        for (float t : {0.0f, 0.4f, 0.8f, 1.0f})
            CHECK_EQUAL(eight.Evaluate(t).GetUInt32(), many.Evaluate(t).GetUInt32());
        OptimizedGradient fromEight, fromMany;
        eight.InitializeOptimized(fromEight);
        many.InitializeOptimized(fromMany);
        CHECK_EQUAL(fromEight.m_KeyCount, fromMany.m_KeyCount);
        CHECK_ARRAY_EQUAL(fromEight.m_Times, fromMany.m_Times, int(fromEight.m_KeyCount));
    }

    TEST(Transfer_WritesTheVersion2LayoutAndReadsItBack)
    {
        const Gradient g = HdrGradient();
        Gradient source = g;
        ByteStream writer;
        source.Transfer(writer);
        CHECK_EQUAL(2, writer.version);
        CHECK_EQUAL(168u, writer.bytes.size());
        std::vector<std::string> expected;
        for (const char* prefix : {"key", "ctime", "atime"})
            for (int i = 0; i < 8; ++i)
                expected.push_back(prefix + std::to_string(i));
        for (const char* name : {"m_Mode", "m_NumColorKeys", "m_NumAlphaKeys"})
            expected.push_back(name);
        CHECK(expected == writer.names);
        float green1;
        std::memcpy(&green1, writer.bytes.data() + 16 + 4, 4);
        CHECK_EQUAL(20.0f, green1);
        uint16_t ctime1;
        std::memcpy(&ctime1, writer.bytes.data() + 128 + 2, 2);
        CHECK_EQUAL(16577, ctime1);
        CHECK_EQUAL(5, writer.bytes[164]);
        CHECK_EQUAL(3, writer.bytes[165]);

        for (bool swap : {false, true})
        {
            ByteStream out;
            out.swap = swap;
            Gradient copy = g;
            copy.Transfer(out);
            ByteStream in;
            in.reading = true;
            in.swap = swap;
            in.bytes = out.bytes;
            Gradient read;
            read.Transfer(in);
            CHECK_EQUAL(168u, in.position);
            ByteStream again;
            again.swap = swap;
            read.Transfer(again);
            CHECK(out.bytes == again.bytes);
            CHECK_EQUAL(g.Evaluate(0.3f).GetUInt32(), read.Evaluate(0.3f).GetUInt32());
        }
    }

    TEST(Transfer_Version1ReadsEightBitKeys)
    {
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 8; ++i)
            Put<uint32_t>(bytes, ColorRGBA32(uint8_t(255 - i), 51, 0, uint8_t(i * 10)).GetUInt32());
        for (int i = 0; i < 16; ++i)
            Put<uint16_t>(bytes, uint16_t(i % 8 == 1 ? 65535 : 0));
        Put<int32_t>(bytes, 1);
        Put<uint8_t>(bytes, 2);
        Put<uint8_t>(bytes, 2);
        bytes.push_back(0);
        bytes.push_back(0);

        ByteStream in;
        in.reading = true;
        in.dataVersion = 1;
        in.bytes = bytes;
        Gradient g;
        g.Transfer(in);
        CHECK_EQUAL(bytes.size(), in.position);
        CHECK_EQUAL(kGradientModeFixed, g.GetMode());
        CHECK_EQUAL(254 / 255.0f, g.GetKey(1).r);
        CHECK_EQUAL(51 / 255.0f, g.GetKey(1).g);
        CHECK_EQUAL(70 / 255.0f, g.GetKey(7).a);
    }

    // A warning names each count above eight; counts below two are repaired
    // silently, as older data stores constant gradients with one key.
    PARAMETRIC_TEST_SOURCE(Transfer_KeyCountsFromDataAreBounded, (int, int, int, int))
    {
        testCase.WithValues(2, 2, 2, 2);
        testCase.WithValues(8, 8, 8, 8);
        testCase.WithValues(9, 3, 8, 3);
        testCase.WithValues(255, 255, 8, 8);
        testCase.WithValues(4, 100, 4, 8);
        testCase.WithValues(0, 1, 2, 2);
    }
    PARAMETRIC_TEST(Transfer_KeyCountsFromDataAreBounded,
                    (int colors, int alphas, int expectedColors, int expectedAlphas))
    {
        if (colors > 8)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                         ("Gradient data holds " + std::to_string(colors) + " color keys").c_str());
        if (alphas > 8)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                         ("Gradient data holds " + std::to_string(alphas) + " alpha keys").c_str());
        ByteStream in;
        in.reading = true;
        in.bytes = GradientBytes(uint8_t(colors), uint8_t(alphas), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f));
        Gradient g;
        g.Transfer(in);
        CHECK_EQUAL(expectedColors, g.GetNumColorKeys());
        CHECK_EQUAL(expectedAlphas, g.GetNumAlphaKeys());
        if (colors < 2)
        {
            CHECK_EQUAL(0, g.GetColorTime(0));
            CHECK_EQUAL(65535, g.GetColorTime(1));
            CHECK_EQUAL(0.1f, g.GetKey(1).r);
            CHECK_EQUAL(0.4f, g.GetKey(1).a);
        }
    }
}

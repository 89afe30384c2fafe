#include "Runtime/Testing/Testing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/ColorSpaceConversion.h"

namespace
{
struct Lanes
{
    float v[4];
};
Lanes Store(const math::float4& x)
{
    Lanes out;
    math::vstore4f(out.v, x);
    return out;
}

bool SameColor(const ColorRGBA32& expected, const ColorRGBA32& actual)
{
    return expected == actual;
}

// A stream stand-in: keeps the word the record hands over, optionally
// byte-swapped the way a swapping stream stores it.
struct WordTransfer
{
    bool reading;
    bool swap;
    uint32_t stored;
    int version;
    bool ConvertEndianess() const { return swap; }
    bool IsReading() const { return reading; }
    bool IsWriting() const { return !reading; }
    void SetVersion(int v) { version = v; }
    void Transfer(uint32_t& word, const char*)
    {
        if (reading)
            word = swap ? __builtin_bswap32(stored) : stored;
        else
            stored = swap ? __builtin_bswap32(word) : word;
    }
};
} // namespace

UNIT_TEST_SUITE(ColorMath)
{
    TEST(FloatAndByteConversions)
    {
        const ColorRGBA32 c(ColorRGBAf(0.5f, 1.5f, -0.2f, 1.0f));
        CHECK_EQUAL(128, c.r);
        CHECK_EQUAL(255, c.g);
        CHECK_EQUAL(0, c.b);
        CHECK_EQUAL(255, c.a);
        CHECK_EQUAL(0x00u, ColorRGBA32(ColorRGBAf(std::nanf(""), 0, 0, 0)).r);
        CHECK_EQUAL(128.0f / 255.0f, ColorRGBAf(ColorRGBA32(128, 0, 0, 0)).r);
        CHECK_CLOSE(0.5019608f, ColorRGBAf(ColorRGBA32(128, 0, 0, 0)).r, 1e-7f);
    }

    TEST(ByteColor_IsOneLittleEndianWord)
    {
        const ColorRGBA32 c(0xfe, 0x32, 0x00, 0xe6);
        uint32_t word;
        std::memcpy(&word, &c, 4);
        CHECK_EQUAL(0xE60032FEu, word);
        CHECK_EQUAL(0xE60032FEu, c.GetUInt32());
        CHECK(ColorRGBA32(0xE60032FEu) == c);
        CHECK(ColorRGBA32(1, 2, 3, 4) != ColorRGBA32(1, 2, 3, 5));
    }

    TEST(ByteColor_StreamHoldsRGBAInEitherByteOrder)
    {
        for (bool swap : {false, true})
        {
            ColorRGBA32 c(0x11, 0x22, 0x33, 0x44);
            WordTransfer writer{false, swap, 0, 0};
            c.Transfer(writer);
            CHECK_EQUAL(2, writer.version);
            unsigned char bytes[4];
            std::memcpy(bytes, &writer.stored, 4);
            CHECK(bytes[0] == 0x11 && bytes[1] == 0x22 && bytes[2] == 0x33 && bytes[3] == 0x44);
            CHECK(c == ColorRGBA32(0x11, 0x22, 0x33, 0x44));

            ColorRGBA32 read(0, 0, 0, 0);
            WordTransfer reader{true, swap, writer.stored, 0};
            read.Transfer(reader);
            CHECK(read == c);
        }
    }

    TEST(ByteProduct_ZeroOneAndBound)
    {
        const ColorRGBA32 zero(0, 0, 0, 0), white(255, 255, 255, 255);
        for (int i = 0; i <= 252; i += 4)
        {
            const ColorRGBA32 c(uint8_t(i), uint8_t(i + 1), uint8_t(i + 2), uint8_t(i + 3));
            CHECK(SameColor(zero, c * zero) && SameColor(zero, zero * c));
            CHECK(SameColor(c, c * white) && SameColor(c, white * c));
            for (int j = 0; j <= 252; j += 36)
            {
                const ColorRGBA32 d(uint8_t(j), uint8_t(j + 1), uint8_t(j + 2), uint8_t(j + 3));
                const ColorRGBA32 p = c * d;
                const uint8_t* left = &c.r;
                const uint8_t* right = &d.r;
                const uint8_t* product = &p.r;
                for (int k = 0; k < 4; ++k)
                    CHECK_CLOSE(left[k] * right[k] / 255.0f, float(product[k]), 1.0f);
            }
        }
    }

    TEST(CompareApproximately_StopsAtTheFirstFailingChannel)
    {
        const ColorRGBAf c(0.1f, 0.2f, 0.3f, 0.4f);
        CHECK(CompareApproximately(c, ColorRGBAf(0.1005f, 0.2f, 0.2995f, 0.4f), 0.001f));
        CHECK(!CompareApproximately(c, ColorRGBAf(0.1f, 0.2f, 0.3f, 0.41f), 0.001f));
        CHECK(!CompareApproximately(c, ColorRGBAf(0.1f, std::nanf(""), 0.3f, 0.4f), 0.001f));
    }

    TEST(GammaLinear_ExactAtZeroAndOne)
    {
        CHECK_EQUAL(0.0f, GammaToLinearSpace(0.0f));
        CHECK_EQUAL(1.0f, GammaToLinearSpace(1.0f));
        CHECK_EQUAL(0.0f, LinearToGammaSpace(0.0f));
        CHECK_EQUAL(1.0f, LinearToGammaSpace(1.0f));
        CHECK_EQUAL(0.0f, LinearToGammaSpace(-3.0f));
        CHECK_EQUAL(-0.5f / 12.92f, GammaToLinearSpace(-0.5f));
    }

    TEST(GammaLinear_FollowTheSRGBCurveAndRoundTrip)
    {
        CHECK_CLOSE(0.2140411f, GammaToLinearSpace(0.5f), 1e-6f);
        CHECK_CLOSE(0.7353570f, LinearToGammaSpace(0.5f), 1e-6f);
        CHECK_CLOSE(0.04045f / 12.92f, GammaToLinearSpace(0.04045f), 1e-9f);
        CHECK_CLOSE(0.0031308f * 12.92f, LinearToGammaSpace(0.0031308f), 1e-7f);
        CHECK_CLOSE(std::pow(3.0f, 2.2f), GammaToLinearSpace(3.0f), 1e-5f);
        CHECK_CLOSE(std::pow(3.0f, 1.0f / 2.2f), LinearToGammaSpace(3.0f), 1e-6f);
        for (int i = 0; i <= 255; ++i)
        {
            const float v = i / 255.0f;
            CHECK_CLOSE(v, LinearToGammaSpace(GammaToLinearSpace(v)), 2e-6f);
        }
        const ColorRGBAf linear = GammaToLinearSpace(ColorRGBAf(0.5f, 0, 1, 0.5f));
        CHECK(linear == ColorRGBAf(GammaToLinearSpace(0.5f), 0, 1, 0.5f));
        CHECK_EQUAL(0.25f, LinearToGammaSpace(ColorRGBAf(1, 1, 1, 0.25f)).a);
    }

    TEST(ActiveColorSpace_IsUninitializedWithoutPlayerSettings_AndTheirsWithThem)
    {
        struct LinearSettings
        {
            static ColorSpace Query() { return kLinearColorSpace; }
        };
        const ActiveColorSpaceQuery previous = SetActiveColorSpaceQuery(nullptr);
        CHECK_EQUAL(kUninitializedColorSpace, GetActiveColorSpace());
        SetActiveColorSpaceQuery(LinearSettings::Query);
        CHECK_EQUAL(kLinearColorSpace, GetActiveColorSpace());
        CHECK(SetActiveColorSpaceQuery(previous) == LinearSettings::Query);
    }

    struct TemperatureCase
    {
        float kelvin;
        float r, g, b;
    };

    TEST(ColorTemperature_PinnedTints)
    {
        const TemperatureCase cases[] = {
            {500, 1, 0.0416f, 0.0033f},  {1000, 1, 0.0416f, 0.0033f}, {1500, 1, 0.1469f, 0.0f},
            {6500, 1, 0.943f, 0.983f},   {6600, 0.997f, 0.948f, 1},   {40000, 0.329f, 0.503f, 1},
            {100000, 0.329f, 0.503f, 1},
        };
        for (const TemperatureCase& c : cases)
        {
            const ColorRGBAf tint = CorrelatedColorTemperatureToRGB(c.kelvin);
            CHECK_CLOSE(c.r, tint.r, 0.001f);
            CHECK_CLOSE(c.g, tint.g, 0.001f);
            CHECK_CLOSE(c.b, tint.b, 0.001f);
            CHECK_EQUAL(1.0f, tint.a);
        }
        CHECK_EQUAL(0.0f, CorrelatedColorTemperatureToRGB(1500).b);
        CHECK(CorrelatedColorTemperatureToRGB(500) == CorrelatedColorTemperatureToRGB(1000));
        CHECK(CorrelatedColorTemperatureToRGB(40000) == CorrelatedColorTemperatureToRGB(100000));
    }

    // Expected colours as the word r + 256 g + 65536 b + 16777216 a.
    PARAMETRIC_TEST_SOURCE(HtmlColor_Accepted, (const char*, unsigned))
    {
        testCase.WithValues("#F00", 0xFF0000FFu);
        testCase.WithValues("#F008", 0x880000FFu);
        testCase.WithValues("#f0a", 0xFFAA00FFu);
        testCase.WithValues("#FF000080", 0x800000FFu);
        testCase.WithValues("#ff0000", 0xFF0000FFu);
        testCase.WithValues("#12aBcD", 0xFFCDAB12u);
        testCase.WithValues("RED", 0xFF0000FFu);
        testCase.WithValues("Red", 0xFF0000FFu);
        testCase.WithValues("darkblue", 0xFFA00000u);
        testCase.WithValues("LightBlue", 0xFFE6D8ADu);
        testCase.WithValues("grey", 0xFF808080u);
        testCase.WithValues("magenta", 0xFFFF00FFu);
        testCase.WithValues("black", 0xFF000000u);
    }
    PARAMETRIC_TEST(HtmlColor_Accepted, (const char* text, unsigned expected))
    {
        ColorRGBA32 out(1, 2, 3, 4);
        CHECK(TryParseHtmlColor(core::string(text), out));
        CHECK_EQUAL(expected, out.GetUInt32());
    }

    PARAMETRIC_TEST_SOURCE(HtmlColor_Rejected, (const char*))
    {
        testCase.WithValues("gray");
        testCase.WithValues("#12345");
        testCase.WithValues("#GG0000");
        testCase.WithValues("#");
        testCase.WithValues("");
        testCase.WithValues("#12");
        testCase.WithValues("#1234567890");
        testCase.WithValues("#12 456");
        testCase.WithValues("redd");
        testCase.WithValues("red ");
    }
    PARAMETRIC_TEST(HtmlColor_Rejected, (const char* text))
    {
        ColorRGBA32 out(1, 2, 3, 4);
        CHECK(!TryParseHtmlColor(core::string(text), out));
        CHECK(SameColor(ColorRGBA32(255, 255, 255, 255), out));
    }

    TEST(RGBM_EncodeAndDecode)
    {
        CHECK(SameColor(ColorRGBA32(0, 0, 0, 6), EncodeRGBM(ColorRGBAf(0, 0, 0, 1), kLightmapRGBMMax)));
        const ColorRGBA32 encoded = EncodeRGBM(ColorRGBAf(1, 0.5f, 0.25f, 1), kLightmapRGBMMax);
        CHECK(SameColor(ColorRGBA32(255, 128, 64, 51), encoded));
        const ColorRGBAf decoded = DecodeRGBM(encoded, kLightmapRGBMMax);
        CHECK(CompareApproximately(ColorRGBAf(1, 0.50196f, 0.25098f, 1), decoded, 1e-5f));
        // Above the range the colour clips.
        CHECK(SameColor(ColorRGBA32(255, 26, 26, 255), EncodeRGBM(ColorRGBAf(10, 1, 1, 1), kLightmapRGBMMax)));
        CHECK(DecodeRGBM(ColorRGBA32(255, 255, 255, 255), kLightmapRGBMMax) == ColorRGBAf(5, 5, 5, 1));
        CHECK(DecodeRGBM(ColorRGBA32(200, 10, 99, 0), kLightmapRGBMMax) == ColorRGBAf(0, 0, 0, 1));
    }

    TEST(RGBMChannel_DecodesAtItsBitPosition)
    {
        // Green of 0x00C08040 with multiplier 5 * 255: 0x80 * 1275 / 510 = 320, clamped to 255.
        CHECK_EQUAL(0x0000FF00u, DecodeRGBMChannel(0x00C08040u, 5 * 255, 0x0000FF00u, 8));
        // Red: 0x40 * 5 * 51 / 510 = 32.
        CHECK_EQUAL(32u, DecodeRGBMChannel(0x00C08040u, 5 * 51, 0x000000FFu, 0));
        CHECK_EQUAL(0u, DecodeRGBMChannel(0xFFFFFFFFu, 0, 0x00FF0000u, 16));
        // Rounds down: 1 * 509 / 510 = 0.
        CHECK_EQUAL(0u, DecodeRGBMChannel(0x01u, 509, 0xFFu, 0));
    }

    TEST(FourWideGammaLinear_ExactAtZeroAndOne)
    {
        const Lanes toLinear = Store(GammaToLinearSpace(math::float4(0.0f, 1.0f, 0.0f, 1.0f)));
        const Lanes toGamma = Store(LinearToGammaSpace01(math::float4(1.0f, 0.0f, 1.0f, 0.0f)));
        for (int i = 0; i < 4; ++i)
        {
            CHECK_EQUAL(FloatAsBits(i % 2 ? 1.0f : 0.0f), FloatAsBits(toLinear.v[i]));
            CHECK_EQUAL(FloatAsBits(i % 2 ? 0.0f : 1.0f), FloatAsBits(toGamma.v[i]));
        }
    }

    TEST(FourWideGammaToLinear_NegativeAndNaNLanesGiveZero)
    {
        const Lanes r = Store(GammaToLinearSpace(math::float4(-0.5f, -1e30f, std::nanf(""), -0.0f)));
        for (float v : r.v)
            CHECK_EQUAL(0.0f, v);
    }

    // Every branch of the scalar functions is reached: the linear segment, the
    // curve, exactly at the thresholds, and (gamma to linear) the power above 1.
    TEST(FourWideGammaLinear_AgreeWithTheScalarFunctions)
    {
        float worstToLinear = 0, worstToGamma = 0, worstHigh = 0;
        for (int i = 0; i < 256; i += 4)
        {
            float in[4];
            for (int k = 0; k < 4; ++k)
                in[k] = (i + k) / 255.0f;
            const Lanes lin = Store(GammaToLinearSpace(math::vload4f(in)));
            const Lanes gam = Store(LinearToGammaSpace01(math::vload4f(in)));
            for (int k = 0; k < 4; ++k)
            {
                worstToLinear = std::max(worstToLinear, std::fabs(lin.v[k] - GammaToLinearSpace(in[k])));
                worstToGamma = std::max(worstToGamma, std::fabs(gam.v[k] - LinearToGammaSpace(in[k])));
            }
        }
        for (int i = 0; i < 100; i += 4)
        {
            float in[4];
            for (int k = 0; k < 4; ++k)
                in[k] = 1.0f + (i + k) * (4.0f / 99.0f);
            const Lanes lin = Store(GammaToLinearSpace(math::vload4f(in)));
            for (int k = 0; k < 4; ++k)
            {
                worstHigh = std::max(worstHigh, std::fabs(lin.v[k] - GammaToLinearSpace(in[k])));
            }
        }
        CHECK(worstToLinear <= 1e-6f);
        CHECK(worstToGamma <= 1e-6f);
        CHECK(worstHigh <= 1e-6f);

        const float thresholds[4] = {0.04045f, 0.0031308f, std::nextafter(1.0f, 2.0f), std::nextafter(0.04045f, 0.0f)};
        const Lanes lin = Store(GammaToLinearSpace(math::vload4f(thresholds)));
        const Lanes gam = Store(LinearToGammaSpace01(math::vload4f(thresholds)));
        for (int k = 0; k < 4; ++k)
        {
            CHECK_CLOSE(GammaToLinearSpace(thresholds[k]), lin.v[k], 1e-6f);
            if (thresholds[k] <= 1.0f)
                CHECK_CLOSE(LinearToGammaSpace(thresholds[k]), gam.v[k], 1e-6f);
        }
    }

    // Above 1 the curve goes on; there is no switch to the power of 1/2.2.
    TEST(FourWideLinearToGamma_KeepsTheCurveAboveOne)
    {
        const Lanes r = Store(LinearToGammaSpace01(math::float4(0.25f, 4.0f, 0.001f, 0.5f)));
        CHECK_CLOSE(LinearToGammaSpace(0.25f), r.v[0], 1e-6f);
        CHECK_CLOSE(1.055f * std::pow(4.0f, 0.41666669f) - 0.055f, r.v[1], 1e-5f);
        CHECK_CLOSE(0.01292f, r.v[2], 1e-8f);
        CHECK_CLOSE(LinearToGammaSpace(0.5f), r.v[3], 1e-6f);
    }
}

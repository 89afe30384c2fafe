#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <vector>

#include "Runtime/Math/Half.h"
#include "Runtime/Math/MathCast.h"

UNIT_TEST_SUITE(HalfConversion)
{
    // Each magnitude is checked with both signs: the negative float gives the
    // same half with bit 15 set.
    PARAMETRIC_TEST_SOURCE(FloatToHalf_RoundsTiesAwayFromZero, (unsigned, unsigned))
    {
        testCase.WithValues(0x32800000u, 0x0000u); // 2^-26
        testCase.WithValues(0x33000000u, 0x0001u); // 2^-25, a tie
        testCase.WithValues(0x33800000u, 0x0001u); // 2^-24
        testCase.WithValues(0x33C00000u, 0x0002u); // 1.5 x 2^-24, a tie
        testCase.WithValues(0x3B801000u, 0x1C01u); // 1/256 + 2^-19, a tie
        testCase.WithValues(0x3B802000u, 0x1C01u);
        testCase.WithValues(0x3F801000u, 0x3C01u); // 1 + 2^-11, a tie: not to even
        testCase.WithValues(0x3F802000u, 0x3C01u);
        testCase.WithValues(0x42001000u, 0x5001u);
        testCase.WithValues(0x42002000u, 0x5001u);
        testCase.WithValues(0x47001000u, 0x7801u);
        testCase.WithValues(0x47002000u, 0x7801u);
        testCase.WithValues(0x477FE000u, 0x7BFFu); // 65504
        testCase.WithValues(0x477FEF00u, 0x7BFFu); // 65519
        testCase.WithValues(0x477FF000u, 0x7C00u); // 65520 overflows
        testCase.WithValues(0x49F42400u, 0x7C00u);
        testCase.WithValues(0x523A43B7u, 0x7C00u);
        testCase.WithValues(0x7F7FFFFFu, 0x7C00u); // largest float
        testCase.WithValues(0x00000000u, 0x0000u);
        testCase.WithValues(0x00000001u, 0x0000u); // float subnormal
        testCase.WithValues(0x387FE000u, 0x0400u); // a tie that rounds up into the normal range
        testCase.WithValues(0x7F800000u, 0x7C00u); // infinity
        testCase.WithValues(0x7F800001u, 0x7D00u); // NaNs never become infinity
        testCase.WithValues(0x7F800010u, 0x7D00u);
        testCase.WithValues(0x7F800100u, 0x7D00u);
        testCase.WithValues(0x7F810000u, 0x7D08u);
        testCase.WithValues(0x7FC00001u, 0x7F00u); // the quiet bit is kept
    }
    PARAMETRIC_TEST(FloatToHalf_RoundsTiesAwayFromZero, (unsigned floatBits, unsigned half))
    {
        CHECK_EQUAL(half, unsigned(FloatToHalf(BitsAsFloat(floatBits))));
        CHECK_EQUAL(half | 0x8000u, unsigned(FloatToHalf(BitsAsFloat(floatBits | 0x80000000u))));
    }

    TEST(HalfToFloat_PinnedValues)
    {
        CHECK_EQUAL(5.960464477539063e-08f, HalfToFloat(0x0001));
        CHECK_EQUAL(6.097555160522461e-05f, HalfToFloat(0x03FF));
        CHECK_EQUAL(6.103515625e-05f, HalfToFloat(0x0400));
        CHECK_EQUAL(1.0f, HalfToFloat(0x3C00));
        CHECK_EQUAL(65504.0f, HalfToFloat(0x7BFF));
        CHECK_EQUAL(-2.0f, HalfToFloat(0xC000));
        CHECK(std::isinf(HalfToFloat(0x7C00)) && HalfToFloat(0x7C00) > 0);
        CHECK(std::isinf(HalfToFloat(0xFC00)) && HalfToFloat(0xFC00) < 0);
        CHECK_EQUAL(0x80000000u, FloatAsBits(HalfToFloat(0x8000)));
        CHECK_EQUAL(0x7FC02000u, FloatAsBits(HalfToFloat(0x7E01))); // the payload is kept
    }

    TEST(EveryHalf_RoundTrips)
    {
        int mismatches = 0;
        for (unsigned h = 0; h < 0x10000u; ++h)
        {
            const Half half = Half(h);
            const Half back = FloatToHalf(HalfToFloat(half));
            const bool isNaN = (h & 0x7C00u) == 0x7C00u && (h & 0x03FFu) != 0;
            if (!isNaN)
            {
                mismatches += back != half;
                continue;
            }
            CHECK(IsNAN(HalfToFloat(half)));
            // Same sign and quiet bit, bit 0x0100 set; unchanged when it already was.
            const bool ok = (back & 0x8000u) == (h & 0x8000u) && (back & 0x0200u) == (h & 0x0200u) &&
                            (back & 0x0100u) != 0 && (back & 0x7C00u) == 0x7C00u &&
                            ((h & 0x0100u) == 0 || back == half);
            mismatches += !ok;
        }
        CHECK_EQUAL(0, mismatches);
    }

    TEST(FloatToHalf_AgreesWithExactRounding)
    {
        // Against the nearest half worked out in double, ties away from zero:
        // walks the whole float range in uneven steps.
        int mismatches = 0;
        for (uint64_t bits = 0; bits < 0x7F800000u; bits += 7919)
        {
            const float value = BitsAsFloat(uint32_t(bits));
            const double v = value;
            Half expected;
            if (v >= 65520.0)
                expected = 0x7C00;
            else
            {
                int exponent;
                std::frexp(v, &exponent); // v = m * 2^exponent, m in [0.5, 1)
                const int step = std::max(exponent - 11, -24); // a half-precision step is 2^step
                const double units = std::floor(std::ldexp(v, -step) + 0.5);
                expected = FloatToHalf(float(std::ldexp(units, step)));
                // expected is exact here: units * 2^step is a half value.
            }
            mismatches += FloatToHalf(value) != expected;
        }
        CHECK_EQUAL(0, mismatches);
    }

    TEST(IsNAN_DecidesOnTheBits)
    {
        CHECK(IsNAN(BitsAsFloat(0x7FC00000u)));
        CHECK(IsNAN(BitsAsFloat(0x7FA00000u)));
        CHECK(IsNAN(BitsAsFloat(0xFF800001u)));
        CHECK(!IsNAN(1.0f));
        CHECK(!IsNAN(0.0f));
        CHECK(!IsNAN(BitsAsFloat(0x7F800000u)));
    }

    TEST(ByteTables_MatchTheConversion)
    {
        int mismatches = 0;
        for (int i = 0; i < 256; ++i)
        {
            mismatches += g_ByteToNormalizedHalf[i] != FloatToHalf(float(i) / 255.0f);
            const int value = i < 128 ? i : i - 256;
            mismatches += g_SignedByteToNormalizedHalf[i] != FloatToHalf(float(value) * 0.007874016f);
        }
        CHECK_EQUAL(0, mismatches);
        const unsigned unsignedRows[][2] = {{0, 0x0000}, {1, 0x1C04}, {2, 0x2004}, {127, 0x37F8},
                                            {128, 0x3804}, {254, 0x3BF8}, {255, 0x3C00}};
        for (const auto& row : unsignedRows)
            CHECK_EQUAL(row[1], unsigned(g_ByteToNormalizedHalf[row[0]]));
        const int signedRows[][2] = {{-128, 0xBC08}, {-127, 0xBC00}, {-1, 0xA008}, {0, 0x0000},
                                     {1, 0x2008},    {64, 0x3808},   {126, 0x3BF0}, {127, 0x3C00}};
        for (const auto& row : signedRows)
            CHECK_EQUAL(unsigned(row[1]), unsigned(g_SignedByteToNormalizedHalf[uint8_t(row[0])]));
    }

    TEST(ArrayForms_ConvertElementByElement)
    {
        const std::vector<float> values = {0.0f, -1.5f, 65519.0f, 1e-8f, 3.14159f, -70000.0f};
        std::vector<Half> halves(values.size());
        std::vector<float> back(values.size());
        FloatToHalfArray(values.data(), halves.data(), values.size());
        HalfToFloatArray(halves.data(), back.data(), halves.size());
        for (size_t i = 0; i < values.size(); ++i)
        {
            CHECK_EQUAL(FloatToHalf(values[i]), halves[i]);
            CHECK_EQUAL(FloatAsBits(HalfToFloat(halves[i])), FloatAsBits(back[i]));
        }
    }

    // The array forms convert eight values at a time apart from the table;
    // every half, and floats over the whole bit range with each exponent
    // band's edges, must come out as the single conversions give them.
    TEST(ArrayForms_MatchTheSingleConversionsBitForBit)
    {
        std::vector<Half> halves(0x10000 + 5);
        for (size_t h = 0; h < halves.size(); ++h)
            halves[h] = Half(h);
        std::vector<float> floats(halves.size());
        HalfToFloatArray(halves.data(), floats.data(), halves.size());
        int mismatches = 0;
        for (size_t h = 0; h < halves.size(); ++h)
            mismatches += FloatAsBits(floats[h]) != FloatAsBits(HalfToFloat(halves[h]));
        CHECK_EQUAL(0, mismatches);

        std::vector<float> values;
        for (uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 1021)
            values.push_back(BitsAsFloat(uint32_t(bits)));
        for (uint32_t exponent = 0; exponent < 256; ++exponent)
            for (uint32_t mantissa : {0x000000u, 0x000001u, 0x000FFFu, 0x001000u, 0x001FFFu, 0x7FE000u, 0x7FEFFFu,
                                      0x7FF000u, 0x7FFFFFu, 0x400000u})
                for (uint32_t sign : {0u, 0x80000000u})
                    values.push_back(BitsAsFloat(sign | exponent << 23 | mantissa));
        while (values.size() % 8 != 3) // a tail for the single conversions
            values.push_back(1.0f);
        std::vector<Half> converted(values.size());
        FloatToHalfArray(values.data(), converted.data(), values.size());
        mismatches = 0;
        for (size_t i = 0; i < values.size(); ++i)
            mismatches += converted[i] != FloatToHalf(values[i]);
        CHECK_EQUAL(0, mismatches);
    }

    TEST(InitializePrecomputeTables_IsIdempotent)
    {
        const Half before = FloatToHalf(1.00048828125f);
        FloatToHalfConverter::InitializePrecomputeTables();
        FloatToHalfConverter::InitializePrecomputeTables();
        CHECK_EQUAL(before, FloatToHalf(1.00048828125f));
        CHECK_EQUAL(0x3C01u, unsigned(before));
    }

    TEST(MathCast_ViewsVectorArraysAsStorageInPlace)
    {
        const Vector2f v2[5] = {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
        const Vector3f v3[5] = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}};
        const math::float2_storage* s2 = math_cast(v2);
        const math::float3_storage* s3 = math_cast(v3);
        CHECK(static_cast<const void*>(s2) == static_cast<const void*>(v2));
        CHECK(static_cast<const void*>(s3) == static_cast<const void*>(v3));
        for (int i = 0; i < 5; ++i)
        {
            CHECK_EQUAL(float(2 * i + 1), s2[i].x);
            CHECK_EQUAL(float(2 * i + 2), s2[i].y);
            CHECK_EQUAL(float(3 * i + 1), s3[i].x);
            CHECK_EQUAL(float(3 * i + 2), s3[i].y);
            CHECK_EQUAL(float(3 * i + 3), s3[i].z);
        }
    }
}

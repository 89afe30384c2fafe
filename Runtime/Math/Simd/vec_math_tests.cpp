#include "Runtime/Math/Simd/vec-math.h"
#include "Runtime/Math/Simd/vec-test.h"
#include "Runtime/Testing/Testing.h"

using namespace math;
using namespace math::test;

UNIT_TEST_SUITE(vec_math_tests)
{
    const int ZERO = 0;
    const int ONE_BITS = 0x3F800000;
    const int MINUS_ONE_BITS = int(0xBF800000u);
    const float kTol = 1e-5f;
    const float kEstimateTol = 2e-4f;

    // Bit casts keep every pattern.
    TEST(as_int4_WithZero_ReturnsZero) { CHECK(all(as_int4(float4(0.0f)) == int4(ZERO))); }
    TEST(as_int4_WithOne_Returns0X3F800000) { CHECK(all(as_int4(float4(1.0f)) == int4(ONE_BITS))); }
    TEST(as_int4_WithNegativeOne_Returns0XBF800000)
    {
        CHECK(all(as_int4(float4(-1.0f)) == int4(MINUS_ONE_BITS)));
        // NaN payloads and the sign of zero survive the round trip.
        int4 odd(int(0x7FC01234u), int(0xFF800001u), int(0x80000000u), 1);
        CHECK(all(as_int4(as_float4(odd)) == odd));
    }
    TEST(as_int3_WithZero_ReturnsZero) { CHECK(all(as_int3(float3(0.0f)) == int3(ZERO))); }
    TEST(as_int3_WithOne_Returns0X3F800000) { CHECK(all(as_int3(float3(1.0f)) == int3(ONE_BITS))); }
    TEST(as_int3_WithNegativeOne_Returns0XBF800000) { CHECK(all(as_int3(float3(-1.0f)) == int3(MINUS_ONE_BITS))); }
    TEST(as_int2_WithZero_ReturnsZero) { CHECK(all(as_int2(float2(0.0f)) == int2(ZERO))); }
    TEST(as_int2_WithOne_Returns0X3F800000) { CHECK(all(as_int2(float2(1.0f)) == int2(ONE_BITS))); }
    TEST(as_int2_WithNegativeOne_Returns0XBF800000) { CHECK(all(as_int2(float2(-1.0f)) == int2(MINUS_ONE_BITS))); }
    TEST(as_float4_WithZero_ReturnsZero) { CHECK(all(as_float4(int4(ZERO)) == float4(0.0f))); }
    TEST(as_float4_With0X3F800000_ReturnsOne) { CHECK(all(as_float4(int4(ONE_BITS)) == float4(1.0f))); }
    TEST(as_float4_With0XBF800000_ReturnsNegativeOne) { CHECK(all(as_float4(int4(MINUS_ONE_BITS)) == float4(-1.0f))); }
    TEST(as_float3_WithZero_ReturnsZero) { CHECK(all(as_float3(int3(ZERO)) == float3(0.0f))); }
    TEST(as_float3_With0X3F800000_ReturnsOne) { CHECK(all(as_float3(int3(ONE_BITS)) == float3(1.0f))); }
    TEST(as_float3_With0XBF800000_ReturnsNegativeOne) { CHECK(all(as_float3(int3(MINUS_ONE_BITS)) == float3(-1.0f))); }
    TEST(as_float2_WithZero_ReturnsZero) { CHECK(all(as_float2(int2(ZERO)) == float2(0.0f))); }
    TEST(as_float2_With0X3F800000_ReturnsOne) { CHECK(all(as_float2(int2(ONE_BITS)) == float2(1.0f))); }
    TEST(as_float2_With0XBF800000_ReturnsNegativeOne) { CHECK(all(as_float2(int2(MINUS_ONE_BITS)) == float2(-1.0f))); }

    // Conversions.
    TEST(convert_int4_WithZero_ReturnsZero) { CHECK(all(convert_int4(float4(0.0f)) == int4(0))); }
    TEST(convert_int4_WithOne_ReturnsOne) { CHECK(all(convert_int4(float4(1.0f)) == int4(1))); }
    TEST(convert_int4_WithNegativeOne_ReturnsNegativeOne) { CHECK(all(convert_int4(float4(-1.0f)) == int4(-1))); }
    TEST(convert_int4_WithFractionnalPart_ReturnsTruncatedValue)
    {
        CHECK(all(convert_int4(float4(-9.0f / 4.0f, 14.0f / 3.0f, -0.7f, 0.7f)) == int4(-9 / 4, 14 / 3, 0, 0)));
        // Out of range, infinite and NaN lanes all give the integer indefinite.
        const int kMin = int(0x80000000u);
        CHECK(all(convert_int4(float4(kNaN, kInf, -kInf, 3.0e9f)) == int4(kMin)));
        CHECK(all(convert_int4(float4(-3.0e9f, 2147483648.0f, -2147483648.0f, 0.0f)) == int4(kMin, kMin, kMin, 0)));
    }
    TEST(convert_int3_WithOne_ReturnsOne) { CHECK(all(convert_int3(float3(1.0f)) == int3(1))); }
    TEST(convert_int2_WithOne_ReturnsOne) { CHECK(all(convert_int2(float2(1.0f)) == int2(1))); }
    TEST(convert_float4_WithZero_ReturnsZero) { CHECK(all(convert_float4(int4(0)) == float4(0.0f))); }
    TEST(convert_float4_WithOne_ReturnsOne) { CHECK(all(convert_float4(int4(1)) == float4(1.0f))); }
    TEST(convert_float4_WithNegativeOne_ReturnsNegativeOne)
    {
        CHECK(all(convert_float4(int4(-1)) == float4(-1.0f)));
        // Beyond 2^24 the conversion rounds to nearest, ties to even.
        CHECK(all(convert_float4(int4(16777217, 2147483647, 16777219, -16777217)) ==
                  float4(16777216.0f, 2147483648.0f, 16777220.0f, -16777216.0f)));
    }
    TEST(convert_float3_WithOne_ReturnsOne) { CHECK(all(convert_float3(int3(1)) == float3(1.0f))); }
    TEST(convert_float2_WithOne_ReturnsOne) { CHECK(all(convert_float2(int2(1)) == float2(1.0f))); }

    // Selection.
    TEST(bitselect_int4_Works)
    {
        int4 a(1, 2, 3, 4), b(5, 6, 7, 8);
        CHECK(all(bitselect(a, b, int4(0)) == a));
        CHECK(all(bitselect(a, b, int4(~0)) == b));
        CHECK(all(bitselect(a, b, int4(0, ~0, 0, ~0)) == int4(1, 6, 3, 8)));
        // A partial pattern mixes bits: low half from b, high half from a.
        CHECK(all(bitselect(int4(int(0x12345678)), int4(int(0xABCDEF01u)), int4(0x0000FFFF)) == int4(0x1234EF01)));
    }
    TEST(bitselect_int3_Works) { CHECK(all(bitselect(int3(1, 2, 3), int3(5, 6, 7), int3(0, ~0, 0)) == int3(1, 6, 3))); }
    TEST(bitselect_int2_Works) { CHECK(all(bitselect(int2(1, 2), int2(5, 6), int2(0, ~0)) == int2(1, 6))); }
    TEST(bitselect_int1_Works)
    {
        CHECK_EQUAL(1, bitselect(int1(1), int1(5), int1(0)));
        CHECK_EQUAL(5, bitselect(int1(1), int1(5), int1(~0)));
    }
    TEST(bitselect_int_Works)
    {
        CHECK_EQUAL(1, bitselect(1, 5, 0));
        CHECK_EQUAL(5, bitselect(1, 5, ~0));
        CHECK_EQUAL(0x1234EF01, bitselect(0x12345678, int(0xABCDEF01u), 0x0000FFFF));
    }
    TEST(bitselect_float4_Works)
    {
        float4 a(1, 2, 3, 4), b(5, 6, 7, 8);
        CHECK(all(bitselect(a, b, int4(0)) == a));
        CHECK(all(bitselect(a, b, int4(~0)) == b));
        CHECK(all(bitselect(a, b, int4(0, ~0, 0, ~0)) == float4(1, 6, 3, 8)));
    }
    TEST(bitselect_float3_Works) { CHECK(all(bitselect(float3(1, 2, 3), float3(5, 6, 7), int3(0, ~0, 0)) == float3(1, 6, 3))); }
    TEST(bitselect_float2_Works) { CHECK(all(bitselect(float2(1, 2), float2(5, 6), int2(0, ~0)) == float2(1, 6))); }
    TEST(bitselect_float1_Works)
    {
        CHECK_EQUAL(1.0f, float(bitselect(float1(1.0f), float1(5.0f), int1(0))));
        CHECK_EQUAL(5.0f, float(bitselect(float1(1.0f), float1(5.0f), int1(~0))));
    }
    TEST(bitselect_float_Works)
    {
        CHECK_EQUAL(1.0f, bitselect(1.0f, 5.0f, 0));
        CHECK_EQUAL(5.0f, bitselect(1.0f, 5.0f, ~0));
        // Only the sign bit from b: -1.
        CHECK_EQUAL(-1.0f, bitselect(1.0f, -5.0f, int(0x80000000u)));
    }
    TEST(select_int4_Works)
    {
        int4 a(1, 2, 3, 4), b(5, 6, 7, 8);
        CHECK(all(select(a, b, int4(0)) == a));
        CHECK(all(select(a, b, int4(~0)) == b));
        CHECK(all(select(a, b, int4(0, ~0, 0, ~0)) == int4(1, 6, 3, 8)));
        // Only the sign bit of the condition counts.
        CHECK(all(select(a, b, int4(int(0x80000000u), 0x7FFFFFFF, 1, -2)) == int4(5, 2, 3, 8)));
    }
    TEST(select_int_Works)
    {
        CHECK_EQUAL(1, select(1, 5, 0));
        CHECK_EQUAL(5, select(1, 5, ~0));
    }
    TEST(select_float4_Works)
    {
        float4 a(1, 2, 3, 4), b(5, 6, 7, 8);
        CHECK(all(select(a, b, int4(0)) == a));
        CHECK(all(select(a, b, int4(~0)) == b));
        CHECK(all(select(a, b, a < float4(2.5f)) == float4(5, 6, 3, 4)));
        CHECK(all(select(a, b, int4(int(0x80000000u), 0x7FFFFFFF, 0, ~0)) == float4(5, 2, 3, 8)));
    }
    TEST(select_float3_Works)
    {
        float3 a(1, 2, 3), b(5, 6, 7);
        CHECK(all(select(a, b, int3(0, ~0, 0)) == bitselect(a, b, int3(0, ~0, 0))));
        CHECK(all(select(a, b, int3(0, ~0, 0)) == float3(1, 6, 3)));
    }
    TEST(select_float2_Works) { CHECK(all(select(float2(1, 2), float2(5, 6), int2(0, ~0)) == float2(1, 6))); }
    TEST(select_float1_Works)
    {
        CHECK_EQUAL(1.0f, float(select(float1(1.0f), float1(5.0f), int1(0))));
        CHECK_EQUAL(5.0f, float(select(float1(1.0f), float1(5.0f), int1(~0))));
        // A one-lane comparison's true (1) selects the second operand too.
        CHECK_EQUAL(5.0f, float(select(float1(1.0f), float1(5.0f), float1(1.0f) < float1(2.0f))));
    }
    TEST(select_float_Works)
    {
        CHECK_EQUAL(1.0f, select(1.0f, 5.0f, 0));
        CHECK_EQUAL(5.0f, select(1.0f, 5.0f, ~0));
    }
    TEST(cond_float4_Work)
    {
        float4 a(1, -2, 3, -4), b(-5, 6, -7, 8);
        CHECK(sameBits(cond(true, a, b), a));
        CHECK(sameBits(cond(false, a, b), b));
    }
    TEST(cond_float3_Work)
    {
        float3 a(1, -2, 3), b(-5, 6, -7);
        CHECK(all(cond(true, a, b) == a));
        CHECK(all(cond(false, a, b) == b));
        CHECK(all(cond(float1(1) < float1(2), a, b) == a));
    }
    TEST(cond_float2_Work)
    {
        CHECK(all(cond(true, float2(1, -2), float2(-5, 6)) == float2(1, -2)));
        CHECK(all(cond(false, float2(1, -2), float2(-5, 6)) == float2(-5, 6)));
    }
    TEST(cond_float1_Work)
    {
        CHECK_EQUAL(1.0f, float(cond(true, float1(1.0f), float1(-5.0f))));
        CHECK_EQUAL(-5.0f, float(cond(false, float1(1.0f), float1(-5.0f))));
    }

    // Sign.
    TEST(sign_int4_Works)
    {
        CHECK(all(sign(int4(-25, 0, 23, int(0x80000000u))) == int4(-1, 0, 1, -1)));
        CHECK(all(sign(int4(0)) == int4(0)));
        CHECK(all(sign(int4(0x7FFFFFFF, -1, 1, -7)) == int4(1, -1, 1, -1)));
    }
    TEST(sign_int3_Works) { CHECK(all(sign(int3(-25, 0, 23)) == int3(-1, 0, 1))); }
    TEST(sign_int2_Works) { CHECK(all(sign(int2(-25, 23)) == int2(-1, 1))); }
    TEST(sign_int1_Works)
    {
        CHECK_EQUAL(-1, sign(int1(-25)));
        CHECK_EQUAL(0, sign(int1(0)));
        CHECK_EQUAL(1, sign(int1(23)));
    }
    TEST(sign_int_Works)
    {
        CHECK_EQUAL(-1, sign(-25));
        CHECK_EQUAL(0, sign(0));
        CHECK_EQUAL(1, sign(23));
    }
    TEST(sign_float4_Works)
    {
        // -0 and NaN give +0.
        CHECK(sameBits(sign(float4(-25.0f, -0.0f, 23.5f, kNaN)), float4(-1.0f, 0.0f, 1.0f, 0.0f)));
        CHECK(sameBits(sign(float4(-kInf, kInf, 1e-40f, -1e-40f)), float4(-1.0f, 1.0f, 1.0f, -1.0f)));
    }
    TEST(sign_float3_Works)
    {
        CHECK(all(sign(float3(-25.0f, 0.0f, 23.5f)) == float3(-1.0f, 0.0f, 1.0f)));
        CHECK(sameBits(sign(float3(-0.0f)), float3(0.0f)));
    }
    TEST(sign_float2_Works) { CHECK(all(sign(float2(-25.0f, 23.5f)) == float2(-1.0f, 1.0f))); }
    TEST(sign_float1_Works)
    {
        CHECK_EQUAL(-1.0f, float(sign(float1(-25.0f))));
        CHECK_EQUAL(1.0f, float(sign(float1(23.5f))));
        CHECK(sameBits(float(sign(float1(-0.0f))), 0.0f));
    }
    TEST(sign_float_Works)
    {
        CHECK_EQUAL(-1.0f, sign(-25.0f));
        CHECK_EQUAL(1.0f, sign(23.5f));
        CHECK(sameBits(sign(-0.0f), 0.0f));
        CHECK(sameBits(sign(kNaN), 0.0f));
    }

    // Rounding: one table of inputs and their floor, ceil, trunc and round.
    struct RoundingCase
    {
        float x, floorX, ceilX, truncX, roundX;
    };
    const RoundingCase kRounding[] = {
        {1.5f, 1.0f, 2.0f, 1.0f, 2.0f},
        {-1.5f, -2.0f, -1.0f, -1.0f, -2.0f},
        {0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {2.99f, 2.0f, 3.0f, 2.0f, 3.0f},
        {2.5f, 2.0f, 3.0f, 2.0f, 2.0f},
        {-2.5f, -3.0f, -2.0f, -2.0f, -2.0f},
        {0.5f, 0.0f, 1.0f, 0.0f, 0.0f},
        {1.2f, 1.0f, 2.0f, 1.0f, 1.0f},
        {4.52f, 4.0f, 5.0f, 4.0f, 5.0f},
        {-1.02f, -2.0f, -1.0f, -1.0f, -1.0f},
        {-100.9f, -101.0f, -100.0f, -100.0f, -101.0f},
        {-0.50001f, -1.0f, 0.0f, 0.0f, -1.0f},
        {-0.49999f, -1.0f, 0.0f, 0.0f, 0.0f},
        {-0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {-0.7f, -1.0f, 0.0f, 0.0f, -1.0f},
        {-0.4f, -1.0f, 0.0f, 0.0f, 0.0f},
        // Out of the 32-bit integer range: the conversion's indefinite value.
        {3.0e9f, -2147483648.0f, -2147483648.0f, -2147483648.0f, -2147483648.0f},
        {-3.0e9f, -2147483648.0f, -2147483648.0f, -2147483648.0f, -2147483648.0f},
        {kInf, -2147483648.0f, -2147483648.0f, -2147483648.0f, -2147483648.0f},
        {kNaN, -2147483648.0f, -2147483648.0f, -2147483648.0f, -2147483648.0f},
        {-2147483648.0f, -2147483648.0f, -2147483648.0f, -2147483648.0f, -2147483648.0f},
    };

    // Every zero result of the rounding functions is +0.
    TEST(floor_float4_Works)
    {
        for (const RoundingCase& c : kRounding)
            CHECK(sameBits(floor(float4(c.x)), float4(c.floorX)));
    }
    TEST(floor_float3_Works) { CHECK(all(floor(float3(1.5f, -1.5f, 2.99f)) == float3(1.0f, -2.0f, 2.0f))); }
    TEST(floor_float2_Works) { CHECK(all(floor(float2(1.5f, -1.5f)) == float2(1.0f, -2.0f))); }
    TEST(floor_float1_Works)
    {
        for (const RoundingCase& c : kRounding)
            CHECK(sameBits(float(floor(float1(c.x))), c.floorX));
    }
    TEST(floor_float_Works)
    {
        for (int i = 0; i < 16; ++i)
            CHECK(sameBits(floor(kRounding[i].x), kRounding[i].floorX));
    }
    TEST(ceil_float4_Works)
    {
        for (const RoundingCase& c : kRounding)
            CHECK(sameBits(ceil(float4(c.x)), float4(c.ceilX)));
    }
    TEST(ceil_float3_Works) { CHECK(all(ceil(float3(1.5f, -1.5f, 2.99f)) == float3(2.0f, -1.0f, 3.0f))); }
    TEST(ceil_float2_Works) { CHECK(all(ceil(float2(1.5f, -1.5f)) == float2(2.0f, -1.0f))); }
    TEST(ceil_float1_Works)
    {
        for (const RoundingCase& c : kRounding)
            CHECK(sameBits(float(ceil(float1(c.x))), c.ceilX));
    }
    TEST(ceil_float_Works)
    {
        for (int i = 0; i < 16; ++i)
            CHECK(sameBits(ceil(kRounding[i].x), kRounding[i].ceilX));
    }
    TEST(trunc_float4_Works)
    {
        for (const RoundingCase& c : kRounding)
            CHECK(sameBits(trunc(float4(c.x)), float4(c.truncX)));
    }
    TEST(trunc_float3_Works) { CHECK(all(trunc(float3(1.5f, -1.5f, 2.99f)) == float3(1.0f, -1.0f, 2.0f))); }
    TEST(trunc_float2_Works) { CHECK(all(trunc(float2(1.5f, -1.5f)) == float2(1.0f, -1.0f))); }
    TEST(trunc_float1_Works)
    {
        for (const RoundingCase& c : kRounding)
            CHECK(sameBits(float(trunc(float1(c.x))), c.truncX));
    }
    TEST(trunc_float_Works)
    {
        CHECK_EQUAL(1.0f, trunc(1.5f));
        CHECK_EQUAL(-1.0f, trunc(-1.5f));
        CHECK_EQUAL(3.0f, trunc(3.0f));
    }
    TEST(chgsign_float4_Works)
    {
        CHECK(sameBits(chgsign(float4(1, -2, 3, kInf), float4(-1, 23.548f, -0.0f, -kNaN)), float4(-1, -2, -3, -kInf)));
    }
    TEST(chgsign_float3_Works) { CHECK(all(chgsign(float3(1, -2, 3), float3(-1, 23.548f, -0.0f)) == float3(-1, -2, -3))); }
    TEST(chgsign_float2_Works) { CHECK(all(chgsign(float2(1, -2), float2(-1, -0.0f)) == float2(-1, 2))); }
    TEST(chgsign_float1_Works) { CHECK_EQUAL(2.0f, float(chgsign(float1(-2.0f), float1(-0.0f)))); }
    TEST(chgsign_float_Works)
    {
        CHECK_EQUAL(-1.0f, chgsign(1.0f, -1.0f));
        CHECK_EQUAL(-2.0f, chgsign(-2.0f, 23.548f));
    }
    TEST(round_float4_Works)
    {
        for (const RoundingCase& c : kRounding)
            CHECK(sameBits(round(float4(c.x)), float4(c.roundX)));
        CHECK(all(round(float4(0.5f, 1.5f, 2.5f, -2.5f)) == float4(0, 2, 2, -2)));
    }
    TEST(round_float3_Works) { CHECK(all(round(float3(1.2f, 4.52f, -1.02f)) == float3(1, 5, -1))); }
    TEST(round_float2_Works)
    {
        CHECK(all(round(float2(1.2f, -1.02f)) == float2(1, -1)));
        CHECK(all(round(float2(1.0f, 0.0f)) == float2(1, 0)));
    }
    TEST(round_float1_Works)
    {
        for (const RoundingCase& c : kRounding)
            CHECK(sameBits(float(round(float1(c.x))), c.roundX));
    }
    TEST(round_float_Works)
    {
        // The scalar form rounds halves away from zero and keeps the sign of a zero.
        const float cases[][2] = {{1.2f, 1.0f}, {-4.6f, -5.0f}, {3.0f, 3.0f}, {3.9f, 4.0f}, {-0.50001f, -1.0f},
                                  {0.5f, 1.0f}, {2.5f, 3.0f}, {-0.5f, -1.0f}, {-2.5f, -3.0f}, {-0.4f, -0.0f}};
        for (const auto& c : cases)
            CHECK(sameBits(round(c[0]), c[1]));
        CHECK_EQUAL(0.0f, round(-0.49999f));
        CHECK(round(3.0e9f) == 3.0e9f);
    }
    TEST(copysign_float4_Works)
    {
        CHECK(sameBits(copysign(float4(1, -2, 3, -kInf), float4(-1, 23.548f, -0.0f, 0.0f)), float4(-1, 2, -3, kInf)));
    }
    TEST(copysign_float3_Works) { CHECK(all(copysign(float3(1, -2, 3), float3(-1, 23.548f, -0.0f)) == float3(-1, 2, -3))); }
    TEST(copysign_float2_Works) { CHECK(all(copysign(float2(1, -2), float2(-1, 23.548f)) == float2(-1, 2))); }
    TEST(copysign_float1_Works) { CHECK_EQUAL(-3.0f, float(copysign(float1(3.0f), float1(-0.0f)))); }
    TEST(copysign_float_Works)
    {
        CHECK_EQUAL(-1.0f, copysign(1.0f, -1.0f));
        CHECK_EQUAL(1.0f, copysign(-1.0f, 1.0f));
    }
    TEST(isfinite_float4_Works)
    {
        CHECK(all(isfinite(float4(0.0f, 1.0f, kInf, kNaN)) == int4(~0, ~0, 0, 0)));
        CHECK(all(isfinite(float4(-kInf, 1e-40f, -3.4e38f, -kNaN)) == int4(0, ~0, ~0, 0)));
    }
    TEST(isfinite_float3_Works) { CHECK(all(isfinite(float3(1.0f, kInf, kNaN)) == int3(~0, 0, 0))); }
    TEST(isfinite_float2_Works)
    {
        CHECK(all(isfinite(float2(kInf, -kInf)) == int2(0, 0)));
        CHECK(all(isfinite(float2(1.0f, -2.0f)) == int2(~0, ~0)));
    }
    TEST(isfinite_float1_Works)
    {
        CHECK_EQUAL(1, isfinite(float1(1.0f)));
        CHECK_EQUAL(0, isfinite(float1(kInf)));
        CHECK_EQUAL(0, isfinite(float1(kNaN)));
    }
    TEST(isfinite_float_Works)
    {
        CHECK(isfinite(1.0f));
        CHECK(isfinite(1e-40f));
        CHECK(!isfinite(-kInf));
        CHECK(!isfinite(kNaN));
    }

    // Reciprocal and square-root approximations. The estimate instructions
    // differ between processor vendors, so their results are held against
    // the documented bound: the scaled estimate lies within -0.5*2^-12 and
    // +2.5*2^-12 of the exact value, rcp within 1.2e-7 and rsqrt within
    // 4e-7 relative. Only results that follow from the method for any
    // estimate within the bound are compared exactly.
    bool WithinRelative(float expected, float actual, float bound)
    {
        return std::fabs(actual - expected) <= bound * std::fabs(expected);
    }
    const float kEstimateBound = 2.5f / 4096.0f;

    TEST(rcpe_float4_Works)
    {
        float4 r = rcpe(float4(1.0f, 0.0f, 10.0f, 1e9f));
        CHECK(WithinRelative(1.0f, r.x, kEstimateBound));
        CHECK_EQUAL(kInf, float(r.y));
        CHECK_CLOSE(0.1f, float(r.z), kEstimateTol);
        CHECK_CLOSE(0.0f, float(r.w), kEstimateTol);
        // Signed zeros and infinities, and denormals (read as zeros).
        CHECK(sameBits(rcpe(float4(-0.0f, kInf, -kInf, -1e-40f)), float4(-kInf, 0.0f, -0.0f, -kInf)));
        CHECK_EQUAL(kInf, float(rcpe(float4(1e-40f)).x));
        for (float x = 0.37f; x < 1000.0f; x *= 1.93f)
            CHECK(WithinRelative(1.0f / x, float(rcpe(float4(x)).x), kEstimateBound));
    }
    TEST(rcpe_float3_Works)
    {
        float3 r = rcpe(float3(1.0f, 0.0f, 1e9f));
        CHECK(WithinRelative(1.0f, r.x, kEstimateBound));
        CHECK_EQUAL(kInf, float(r.y));
        CHECK_CLOSE(0.0f, float(r.z), kEstimateTol);
    }
    TEST(rcpe_float2_Works)
    {
        float2 r = rcpe(float2(1.0f, 0.0f));
        CHECK(WithinRelative(1.0f, r.x, kEstimateBound));
        CHECK_EQUAL(kInf, float(r.y));
        r = rcpe(float2(10.0f, 1e9f));
        CHECK_CLOSE(0.1f, float(r.x), kEstimateTol);
        CHECK_CLOSE(0.0f, float(r.y), kEstimateTol);
    }
    TEST(rcpe_float1_Works)
    {
        CHECK(WithinRelative(1.0f, rcpe(float1(1.0f)), kEstimateBound));
        CHECK_EQUAL(kInf, float(rcpe(float1(0.0f))));
        CHECK_CLOSE(0.1f, rcpe(float1(10.0f)), kEstimateTol);
        CHECK_CLOSE(0.0f, rcpe(float1(1e9f)), kEstimateTol);
    }
    TEST(rcpe_float_Works)
    {
        CHECK(WithinRelative(1.0f, rcpe(1.0f), kEstimateBound));
        CHECK_CLOSE(0.1f, rcpe(10.0f), kEstimateTol);
        CHECK_CLOSE(0.0f, rcpe(1e9f), kEstimateTol);
        CHECK_EQUAL(-kInf, rcpe(-1e-40f));
    }
    TEST(rcp_float4_Works)
    {
        float4 r = rcp(float4(1.0f, 0.0f, 10.0f, kInf));
        CHECK_EQUAL(1.0f, float(r.x));
        CHECK_EQUAL(kInf, float(r.y));
        CHECK_CLOSE(0.1f, float(r.z), kTol);
        CHECK(sameBits(r.w, 0.0f));
        CHECK(sameBits(rcp(float4(-0.0f, -kInf, -2.0f, 0.5f)), float4(-kInf, -0.0f, -0.5f, 2.0f)));
        CHECK(isNaN(rcp(float4(kNaN)).x));
        // Denormals give an infinity of their own sign.
        CHECK(sameBits(rcp(float4(1e-40f, -1e-40f, 1e-45f, -1e-45f)), float4(kInf, -kInf, kInf, -kInf)));
        for (float x = 0.37f; x < 1e30f; x *= 3.71f)
        {
            CHECK(WithinRelative(1.0f / x, float(rcp(float4(x)).x), 1.2e-7f));
            CHECK(WithinRelative(-1.0f / x, float(rcp(float4(-x)).x), 1.2e-7f));
        }
    }
    TEST(rcp_float3_Works)
    {
        float3 r = rcp(float3(1.0f, 0.0f, kInf));
        CHECK_EQUAL(1.0f, float(r.x));
        CHECK_EQUAL(kInf, float(r.y));
        CHECK_CLOSE(0.0f, float(r.z), kTol);
        // The unused lane may hold anything.
        float3 n = float3(float4(4.0f, 2.0f, 8.0f, kNaN).p);
        CHECK(all(rcp(n) == float3(0.25f, 0.5f, 0.125f)));
    }
    TEST(rcp_float2_Works)
    {
        CHECK(all(rcp(float2(1.0f, 0.0f)) == float2(1.0f, kInf)));
        float2 r = rcp(float2(10.0f, kInf));
        CHECK_CLOSE(0.1f, float(r.x), kTol);
        CHECK_CLOSE(0.0f, float(r.y), kTol);
    }
    TEST(rcp_float1_Works)
    {
        CHECK_EQUAL(1.0f, float(rcp(float1(1.0f))));
        CHECK_EQUAL(kInf, float(rcp(float1(0.0f))));
        CHECK_CLOSE(0.1f, rcp(float1(10.0f)), kTol);
        CHECK_CLOSE(0.0f, rcp(float1(kInf)), kTol);
    }
    TEST(rcp_float_Works)
    {
        CHECK_EQUAL(1.0f, rcp(1.0f));
        CHECK_EQUAL(kInf, rcp(0.0f));
        // The plain form is a correctly rounded division.
        CHECK_EQUAL(0x3DCCCCCDu, bitsOf(rcp(10.0f)));
        CHECK_EQUAL(0x3089705Fu, bitsOf(rcp(1e9f)));
    }
    TEST(rsqrte_float4_Works)
    {
        float4 r = rsqrte(float4(1.0f, 0.0f, 16.0f, 1e12f));
        CHECK(WithinRelative(1.0f, r.x, kEstimateBound));
        CHECK_EQUAL(kInf, float(r.y));
        CHECK(WithinRelative(0.25f, r.z, kEstimateBound));
        CHECK_CLOSE(0.0f, float(r.w), kTol);
        r = rsqrte(float4(-0.0f, kInf, -1.0f, 1e-40f));
        CHECK_EQUAL(-kInf, float(r.x));
        CHECK(sameBits(r.y, 0.0f));
        CHECK(isNaN(r.z));
        CHECK_EQUAL(kInf, float(r.w));
    }
    TEST(rsqrte_float3_Works)
    {
        float3 r = rsqrte(float3(1.0f, 0.0f, 16.0f));
        CHECK(WithinRelative(1.0f, r.x, kEstimateBound));
        CHECK_EQUAL(kInf, float(r.y));
        CHECK_CLOSE(0.25f, float(r.z), kEstimateTol);
    }
    TEST(rsqrte_float2_Works)
    {
        float2 r = rsqrte(float2(1.0f, 0.0f));
        CHECK(WithinRelative(1.0f, r.x, kEstimateBound));
        CHECK_EQUAL(kInf, float(r.y));
        r = rsqrte(float2(16.0f, 1e12f));
        CHECK_CLOSE(0.25f, float(r.x), kEstimateTol);
        CHECK_CLOSE(0.0f, float(r.y), kTol);
    }
    TEST(rsqrte_float1_Works)
    {
        CHECK(WithinRelative(1.0f, rsqrte(float1(1.0f)), kEstimateBound));
        CHECK_EQUAL(kInf, float(rsqrte(float1(0.0f))));
        CHECK_CLOSE(0.25f, rsqrte(float1(16.0f)), kEstimateTol);
        CHECK_CLOSE(0.0f, rsqrte(float1(1e12f)), kTol);
    }
    TEST(rsqrte_float_Works)
    {
        CHECK_CLOSE(1.0f, rsqrte(1.0f), kEstimateTol);
        CHECK_CLOSE(0.25f, rsqrte(16.0f), kEstimateTol);
        CHECK_CLOSE(0.0f, rsqrte(1e12f), kEstimateTol);
    }
    TEST(rsqrt_float4_Works)
    {
        float4 r = rsqrt(float4(1.0f, 0.0f, 16.0f, 1e12f));
        CHECK(WithinRelative(1.0f, r.x, 4e-7f));
        CHECK_EQUAL(kInf, float(r.y));
        CHECK_CLOSE(0.25f, float(r.z), kTol);
        CHECK_CLOSE(0.0f, float(r.w), kTol);
        // Negative inputs give +inf, +inf and -0 give NaN.
        r = rsqrt(float4(-4.0f, -kInf, kInf, -0.0f));
        CHECK_EQUAL(kInf, float(r.x));
        CHECK_EQUAL(kInf, float(r.y));
        CHECK(isNaN(r.z));
        CHECK(isNaN(r.w));
        // Denormals, which the estimate reads as zeros, give +inf.
        CHECK(all(rsqrt(float4(1e-40f, -1e-40f, 1e-45f, 1.1e-38f)) == float4(kInf)));
        for (float x = 1.3e-38f; x < 1e38f; x *= 7.31f)
            CHECK(WithinRelative(1.0f / std::sqrt(double(x)), float(rsqrt(float4(x)).x), 4e-7f));
    }
    TEST(rsqrt_float3_Works)
    {
        float3 r = rsqrt(float3(1.0f, 0.0f, 16.0f));
        CHECK(WithinRelative(1.0f, r.x, 4e-7f));
        CHECK_EQUAL(kInf, float(r.y));
        CHECK_CLOSE(0.25f, float(r.z), kTol);
    }
    TEST(rsqrt_float2_Works)
    {
        float2 r = rsqrt(float2(1.0f, 0.0f));
        CHECK(WithinRelative(1.0f, r.x, 4e-7f));
        CHECK_EQUAL(kInf, float(r.y));
        r = rsqrt(float2(16.0f, 1e12f));
        CHECK_CLOSE(0.25f, float(r.x), kTol);
        CHECK_CLOSE(0.0f, float(r.y), kTol);
    }
    TEST(rsqrt_float1_Works)
    {
        CHECK_CLOSE(1.0f, rsqrt(float1(1.0f)), 4e-7f);
        CHECK_EQUAL(kInf, float(rsqrt(float1(0.0f))));
        CHECK_CLOSE(0.25f, rsqrt(float1(16.0f)), kTol);
        CHECK_CLOSE(0.0f, rsqrt(float1(1e12f)), kTol);
    }
    TEST(rsqrt_float_Works)
    {
        CHECK_CLOSE(1.0f, rsqrt(1.0f), 4e-7f);
        CHECK_EQUAL(kInf, rsqrt(0.0f));
        CHECK_CLOSE(0.25f, rsqrt(16.0f), kTol);
        CHECK_CLOSE(0.0f, rsqrt(1e12f), kTol);
        CHECK_EQUAL(kInf, rsqrt(1e-40f));
    }
    TEST(sqrt_float4_Works)
    {
        CHECK(all(sqrt(float4(1.0f, 0.0f, 16.0f, 456.234f)) == float4(1.0f, 0.0f, 4.0f, bits(0x41AAE088u))));
        CHECK(sameBits(sqrt(float4(-0.0f, kInf, 0.0f, 0.0f)), float4(-0.0f, kInf, 0.0f, 0.0f)));
        CHECK(isNaN(sqrt(float4(-1.0f)).x));
    }
    TEST(sqrt_float3_Works) { CHECK(all(sqrt(float3(1.0f, 0.0f, 16.0f)) == float3(1.0f, 0.0f, 4.0f))); }
    TEST(sqrt_float2_Works)
    {
        CHECK(all(sqrt(float2(1.0f, 0.0f)) == float2(1.0f, 0.0f)));
        float2 r = sqrt(float2(16.0f, 456.234f));
        CHECK_CLOSE(4.0f, float(r.x), kTol);
        CHECK_CLOSE(21.3596344f, float(r.y), kTol);
    }
    TEST(sqrt_float1_Works)
    {
        CHECK_CLOSE(1.0f, sqrt(float1(1.0f)), kTol);
        CHECK_CLOSE(0.0f, sqrt(float1(0.0f)), kTol);
        CHECK_CLOSE(4.0f, sqrt(float1(16.0f)), kTol);
        CHECK_EQUAL(0x41AAE088u, bitsOf(sqrt(float1(456.234f))));
    }
    TEST(sqrt_float_Works)
    {
        CHECK_EQUAL(4.0f, sqrt(16.0f));
        CHECK_EQUAL(0x41AAE088u, bitsOf(sqrt(456.234f)));
    }

    // Clamping; the NaN and -0 results follow from the operand order.
    TEST(saturate_float4_Works)
    {
        float4 r = saturate(float4(-1.345f, 0.0f, 0.345f, 1.345f));
        CHECK(all(r == float4(0.0f, 0.0f, 0.345f, 1.0f)));
        r = saturate(float4(kNaN, -0.0f, -kInf, kInf));
        CHECK(isNaN(r.x));
        CHECK(sameBits(r.y, -0.0f));
        CHECK(sameBits(r.z, 0.0f));
        CHECK_EQUAL(1.0f, float(r.w));
    }
    TEST(saturate_float3_Works)
    {
        CHECK(all(saturate(float3(-1.345f, 0.0f, 0.345f)) == float3(0.0f, 0.0f, 0.345f)));
        CHECK(all(saturate(float3(1.345f)) == float3(1.0f)));
    }
    TEST(saturate_float2_Works)
    {
        CHECK(all(saturate(float2(-1.345f, 0.0f)) == float2(0.0f)));
        CHECK(all(saturate(float2(0.345f, 1.345f)) == float2(0.345f, 1.0f)));
    }
    TEST(saturate_float1_Works)
    {
        const float cases[][2] = {{-1.345f, 0.0f}, {0.0f, 0.0f}, {0.345f, 0.345f}, {1.345f, 1.0f}};
        for (const auto& c : cases)
            CHECK_CLOSE(c[1], saturate(float1(c[0])), kTol);
        CHECK(isNaN(saturate(float1(kNaN))));
    }
    TEST(saturate_float_Works)
    {
        const float cases[][2] = {{-1.345f, 0.0f}, {0.0f, 0.0f}, {0.345f, 0.345f}, {1.345f, 1.0f}};
        for (const auto& c : cases)
            CHECK_CLOSE(c[1], saturate(c[0]), kTol);
    }
    TEST(clamp_float4_Works)
    {
        CHECK(all(clamp(float4(1, 0, 350, -100), float4(0, 1, 100, -10), float4(2, 3, 200, -2)) == float4(1, 1, 200, -10)));
        // lo > hi gives hi; NaN x gives lo; NaN lo gives hi; NaN hi gives NaN.
        float4 r = clamp(float4(5.0f, kNaN, 0.5f, 0.5f), float4(3.0f, 0.0f, kNaN, 0.0f), float4(1.0f, 1.0f, 1.0f, kNaN));
        CHECK_EQUAL(1.0f, float(r.x));
        CHECK_EQUAL(0.0f, float(r.y));
        CHECK_EQUAL(1.0f, float(r.z));
        CHECK(isNaN(r.w));
        CHECK(sameBits(clamp(float4(-0.0f), float4(0.0f), float4(1.0f)).x, 0.0f));
    }
    TEST(clamp_float3_Works) { CHECK(all(clamp(float3(1, 0, 350), float3(0, 1, 100), float3(2, 3, 200)) == float3(1, 1, 200))); }
    TEST(clamp_float2_Works) { CHECK(all(clamp(float2(1, 0), float2(0, 1), float2(2, 3)) == float2(1, 1))); }
    TEST(clamp_float1_Works)
    {
        const float cases[][4] = {{1, 0, 2, 1}, {0, 1, 3, 1}, {350, 100, 200, 200}, {-100, -10, -2, -10}};
        for (const auto& c : cases)
            CHECK_EQUAL(c[3], float(clamp(float1(c[0]), float1(c[1]), float1(c[2]))));
    }
    TEST(clamp_float_Works)
    {
        const float cases[][4] = {{1, 0, 2, 1}, {0, 1, 3, 1}, {350, 100, 200, 200}, {-100, -10, -2, -10}, {5, 3, 1, 1}};
        for (const auto& c : cases)
            CHECK_EQUAL(c[3], clamp(c[0], c[1], c[2]));
        CHECK_EQUAL(0.0f, clamp(kNaN, 0.0f, 1.0f));
    }
    TEST(clamp_int4_Works)
    {
        CHECK(all(clamp(int4(1, 0, 350, -100), int4(0, 1, 100, -10), int4(2, 3, 200, -2)) == int4(1, 1, 200, -10)));
        // Signed comparisons, also where differences overflow.
        const int kMin = int(0x80000000u);
        CHECK(all(clamp(int4(kMin, 0x7FFFFFFF, 5, 0), int4(-5, kMin, 3, kMin), int4(0x7FFFFFFF, -1, 1, 0x7FFFFFFF)) ==
                  int4(-5, -1, 1, 0)));
    }
    TEST(clamp_int3_Works) { CHECK(all(clamp(int3(1, 0, 350), int3(0, 1, 100), int3(2, 3, 200)) == int3(1, 1, 200))); }
    TEST(clamp_int2_Works) { CHECK(all(clamp(int2(1, 0), int2(0, 1), int2(2, 3)) == int2(1, 1))); }
    TEST(clamp_int1_Works)
    {
        CHECK_EQUAL(200, clamp(int1(350), int1(100), int1(200)));
        CHECK_EQUAL(-10, clamp(int1(-100), int1(-10), int1(-2)));
    }
    TEST(clamp_int_Works)
    {
        CHECK_EQUAL(1, clamp(0, 1, 3));
        CHECK_EQUAL(200, clamp(350, 100, 200));
        CHECK_EQUAL(1, clamp(5, 3, 1));
    }

    // Reductions ignore the lanes beyond the type's width, NaN included.
    TEST(csum_float4_Works)
    {
        CHECK_CLOSE(213.0f, csum(float4(9, 81, 49, 74)), kTol);
        CHECK_CLOSE(0.0f, csum(float4(0.0f)), kTol);
        // Pairs are summed first: (1e8 + 1) + (-1e8 + 1) is 0, not 2.
        CHECK_EQUAL(0.0f, float(csum(float4(1e8f, 1.0f, -1e8f, 1.0f))));
    }
    TEST(csum_float3_Works)
    {
        CHECK_CLOSE(6.0f, csum(float3(1, 2, 3)), kTol);
        CHECK_EQUAL(6.0f, float(csum(float3(float4(1, 2, 3, kNaN).p))));
    }
    TEST(csum_float2_Works) { CHECK_CLOSE(30.0f, csum(float2(10, 20)), kTol); }
    TEST(cmax_float4_Works) { CHECK_CLOSE(345.0f, cmax(float4(-1, -0.263f, 345, 0)), kTol); }
    TEST(cmax_float3_Works)
    {
        CHECK_CLOSE(-0.263f, cmax(float3(-1, -0.263f, -10)), kTol);
        CHECK_EQUAL(-0.263f, float(cmax(float3(float4(-1, -0.263f, -10, kNaN).p))));
        CHECK_EQUAL(-0.263f, float(cmax(float3(float4(-1, -0.263f, -10, 1000.0f).p))));
    }
    TEST(cmax_float2_Works) { CHECK_CLOSE(-1.0f, cmax(float2(-1, -10)), kTol); }
    TEST(cmax_int4_Works) { CHECK_EQUAL(345, cmax(int4(-1, 0, 345, -7))); }
    TEST(cmax_int3_Works)
    {
        CHECK_EQUAL(345, cmax(int3(-1, 0, 345)));
        CHECK_EQUAL(345, cmax(int3(int4(-1, 0, 345, 1000).p)));
    }
    TEST(cmax_int2_Works) { CHECK_EQUAL(-1, cmax(int2(-1, -10))); }
    TEST(cmin_float4_Works) { CHECK_CLOSE(-1.0f, cmin(float4(-1, -0.263f, 345, 0)), kTol); }
    TEST(cmin_float3_Works)
    {
        CHECK_CLOSE(-10.0f, cmin(float3(-1, -0.263f, -10)), kTol);
        CHECK_EQUAL(-10.0f, float(cmin(float3(float4(-1, -0.263f, -10, -1000.0f).p))));
    }
    TEST(cmin_float2_Works) { CHECK_CLOSE(-10.0f, cmin(float2(-1, -10)), kTol); }
    TEST(cmin_int4_Works) { CHECK_EQUAL(-7, cmin(int4(-1, 0, 345, -7))); }
    TEST(cmin_int3_Works)
    {
        CHECK_EQUAL(-1, cmin(int3(-1, 0, 345)));
        CHECK_EQUAL(-1, cmin(int3(int4(-1, 0, 345, -1000).p)));
    }
    TEST(cmin_int2_Works) { CHECK_EQUAL(-10, cmin(int2(-1, -10))); }

    // Geometry.
    TEST(dot_float4_Works)
    {
        CHECK_CLOSE(0.0f, dot(float4(1, 0, 0, 0), float4(0, 1, 0, 0)), kTol);
        CHECK_CLOSE(1.0f, dot(float4(1, 0, 0, 0), float4(1, 0, 0, 0)), kTol);
        CHECK_CLOSE(129.0f, dot(float4(10, 5, 2, 0), float4(10, 5, 2, 0)), kTol);
        CHECK_CLOSE(0.7071f, dot(normalize(float4(1, 1, 0, 0)), float4(1, 0, 0, 0)), kTol);
    }
    TEST(dot_float3_Works)
    {
        float3 a(float4(10, 5, 2, kNaN).p);
        float3 b(float4(10, 5, 2, kInf).p);
        CHECK_CLOSE(129.0f, dot(a, b), kTol);
        CHECK_CLOSE(0.0f, dot(float3(1, 0, 0), float3(0, 1, 0)), kTol);
        CHECK_CLOSE(1.0f, dot(float3(1, 0, 0), float3(1, 0, 0)), kTol);
        CHECK_CLOSE(0.7071f, dot(normalize(float3(1, 1, 0)), float3(1, 0, 0)), kTol);
    }
    TEST(dot_float2_Works)
    {
        CHECK_CLOSE(0.0f, dot(float2(1, 0), float2(0, 1)), kTol);
        CHECK_CLOSE(1.0f, dot(float2(1, 0), float2(1, 0)), kTol);
        CHECK_CLOSE(0.7071f, dot(normalize(float2(1, 1)), float2(1, 0)), kTol);
    }
    TEST(length_float4_Works)
    {
        CHECK_CLOSE(1.0f, length(float4(1, 0, 0, 0)), kTol);
        CHECK_CLOSE(11.3578157f, length(float4(10, 5, 2, 0)), kTol);
        CHECK_CLOSE(0.0f, length(float4(0.0f)), kTol);
    }
    TEST(length_float3_Works)
    {
        CHECK_CLOSE(1.0f, length(float3(1, 0, 0)), kTol);
        CHECK_CLOSE(11.3578157f, length(float3(10, 5, 2)), kTol);
        CHECK_CLOSE(0.0f, length(float3(0.0f)), kTol);
        // The squared length overflows first.
        CHECK_EQUAL(kInf, float(length(float3(2e19f, 0, 0))));
    }
    TEST(length_float2_Works)
    {
        CHECK_CLOSE(1.0f, length(float2(1, 0)), kTol);
        CHECK_CLOSE(11.1803398f, length(float2(10, 5)), kTol);
        CHECK_CLOSE(0.0f, length(float2(0.0f)), kTol);
    }
    TEST(normalize_float4_Works)
    {
        CHECK(all(normalize(float4(0, 0, 0, 1)) == float4(0, 0, 0, 1)));
        float4 n = normalize(float4(10, 5, 2, 0));
        CHECK(all(n - float4(0.880451f, 0.440225f, 0.17609f, 0.0f) < float4(kTol)) &&
              all(float4(0.880451f, 0.440225f, 0.17609f, 0.0f) - n < float4(kTol)));
        float4 z = normalize(float4(0.0f));
        CHECK(isNaN(z.x) && isNaN(z.y) && isNaN(z.z) && isNaN(z.w));
    }
    TEST(normalize_float3_Works)
    {
        CHECK(all(normalize(float3(0, 0, 1)) == float3(0, 0, 1)));
        float3 n = normalize(float3(10, 5, 2));
        CHECK_CLOSE(0.880451f, float(n.x), kTol);
        CHECK_CLOSE(0.440225f, float(n.y), kTol);
        CHECK_CLOSE(0.17609f, float(n.z), kTol);
    }
    TEST(normalize_float2_Works)
    {
        CHECK(all(normalize(float2(0, 1)) == float2(0, 1)));
        float2 n = normalize(float2(10, 5));
        CHECK_CLOSE(0.894427f, float(n.x), kTol);
        CHECK_CLOSE(0.447214f, float(n.y), kTol);
    }
    TEST(cross_float4_Works)
    {
        CHECK(sameBits(cross(float4(-1, 0, 0, 7), float4(0, 1, 0, 3)), float4(0, 0, -1, 0)));
        CHECK(all(cross(float4(-1, 2, -4, 2), float4(4, 1, -3, 5)) == float4(-2, -19, -9, 0)));
    }
    TEST(cross_float3_Works)
    {
        CHECK(all(cross(float3(-1, 0, 0), float3(0, 1, 0)) == float3(0, 0, -1)));
        CHECK(all(cross(float3(-1, 2, -4), float3(4, 1, -3)) == float3(-2, -19, -9)));
    }

    // Angle units map the single-precision constants exactly.
    TEST(degrees_float4_Works) { CHECK(all(degrees(float4(pi(), pi_over_two(), pi_over_four(), 0.0f)) == float4(180, 90, 45, 0))); }
    TEST(degrees_float3_Works) { CHECK(all(degrees(float3(pi(), pi_over_two(), pi_over_four())) == float3(180, 90, 45))); }
    TEST(degrees_float2_Works) { CHECK(all(degrees(float2(pi(), pi_over_two())) == float2(180, 90))); }
    TEST(degrees_float1_Works)
    {
        CHECK_EQUAL(180.0f, float(degrees(float1(pi()))));
        CHECK_EQUAL(90.0f, float(degrees(float1(pi_over_two()))));
        CHECK_EQUAL(45.0f, float(degrees(float1(pi_over_four()))));
    }
    TEST(degrees_float_Works)
    {
        CHECK_EQUAL(180.0f, degrees(pi()));
        CHECK_EQUAL(90.0f, degrees(pi_over_two()));
        CHECK_EQUAL(45.0f, degrees(pi_over_four()));
    }
    TEST(radians_float4_Works) { CHECK(all(radians(float4(180, 90, 45, 0)) == float4(pi(), pi_over_two(), pi_over_four(), 0.0f))); }
    TEST(radians_float3_Works) { CHECK(all(radians(float3(180, 90, 45)) == float3(pi(), pi_over_two(), pi_over_four()))); }
    TEST(radians_float2_Works) { CHECK(all(radians(float2(180, 90)) == float2(pi(), pi_over_two()))); }
    TEST(radians_float1_Works)
    {
        CHECK_EQUAL(pi(), float(radians(float1(180.0f))));
        CHECK_EQUAL(pi_over_two(), float(radians(float1(90.0f))));
        CHECK_EQUAL(pi_over_four(), float(radians(float1(45.0f))));
    }
    TEST(radians_float_Works)
    {
        CHECK_EQUAL(0x40490FDBu, bitsOf(radians(180.0f)));
        CHECK_EQUAL(0x3FC90FDBu, bitsOf(radians(90.0f)));
        CHECK_EQUAL(0x3F490FDBu, bitsOf(radians(45.0f)));
    }

    // powr: the vector forms are a fixed approximation, pinned to the bit.
    TEST(powr_float4_Works)
    {
        CHECK(all(powr(float4(0, 1, 0.5f, 2), float4(4, 0, 4, 4)) == float4(0, 1, 0.0625f, 16)));
        CHECK(all(powr(float4(2, 3, 10, 0), float4(0.5f, 2, 2, 0)) == float4(1.4205675f, 9.0036135f, 100.6932f, 1.0f)));
        CHECK(sameBits(powr(float4(0.0f, 2.0f, 7.0f, 1.0f), float4(0.5f, kNaN, -kNaN, 1e30f)),
                       float4(7.7009119e-20f, 0.0f, 0.0f, 1.0f)));
        // Overflow of the result is +inf, also where the exponent is far past 128.
        CHECK(all(powr(float4(2.0f, 2.0f, 1e30f, 3.0f), float4(128.0f, 1000.0f, 10.0f, kInf)) == float4(kInf)));
        CHECK_EQUAL(0x7F000000u, bitsOf(powr(float4(2.0f), float4(127.0f)).x));
    }
    TEST(powr_float3_Works) { CHECK(all(powr(float3(0, 1, 0.5f), float3(4, 0, 4)) == float3(0, 1, 0.0625f))); }
    TEST(powr_float2_Works) { CHECK(all(powr(float2(0, 1), float2(4, 0)) == float2(0, 1))); }
    struct PowrCase
    {
        float x, y, expected;
    };
    const PowrCase kPowr[] = {{0, 4, 0}, {1, 0, 1}, {0.5f, 4, 0.0625f}, {2, 4, 16}, {1, 4, 1}};
    TEST(powr_float1_Works)
    {
        for (const PowrCase& c : kPowr)
            CHECK_CLOSE(c.expected, powr(float1(c.x), float1(c.y)), kTol);
        CHECK_EQUAL(kInf, float(powr(float1(10.0f), float1(40.0f))));
    }
    TEST(powr_float_Works)
    {
        for (const PowrCase& c : kPowr)
            CHECK_CLOSE(c.expected, powr(c.x, c.y), kTol);
        CHECK(isNaN(powr(-2.0f, 2.0f)));
    }
    TEST(fmod_float4_Works)
    {
        float4 r = fmod(float4(9.45f), float4(1, 2, 5, 10));
        const float expected[] = {0.45f, 1.45f, 4.45f, 9.45f};
        float lanes[4];
        vstore4f(lanes, r);
        for (int i = 0; i < 4; ++i)
            CHECK_CLOSE(expected[i], lanes[i], kTol);
        r = fmod(float4(-9.45f, 3.5f, 0.0f, 1.0f), float4(2.0f, 0.0f, 0.0f, kInf));
        CHECK_CLOSE(-1.45f, float(r.x), kTol);
        CHECK_EQUAL(3.5f, float(r.y));
        CHECK(sameBits(r.z, 0.0f));
        CHECK(isNaN(r.w));
    }
    TEST(fmod_float3_Works)
    {
        float3 r = fmod(float3(9.45f), float3(1, 2, 5));
        CHECK_CLOSE(0.45f, float(r.x), kTol);
        CHECK_CLOSE(1.45f, float(r.y), kTol);
        CHECK_CLOSE(4.45f, float(r.z), kTol);
    }
    TEST(fmod_float2_Works)
    {
        float2 r = fmod(float2(9.45f), float2(1, 2));
        CHECK_CLOSE(0.45f, float(r.x), kTol);
        CHECK_CLOSE(1.45f, float(r.y), kTol);
    }
    TEST(fmod_float1_Works)
    {
        const float cases[][2] = {{1, 0.45f}, {2, 1.45f}, {5, 4.45f}, {10, 9.45f}};
        for (const auto& c : cases)
            CHECK_CLOSE(c[1], fmod(float1(9.45f), float1(c[0])), kTol);
    }
    TEST(lerp_float4_Works)
    {
        CHECK(all(lerp(float4(1, 2, 3, 1), float4(3, 4, 5, 3), float4(0.5f, -0.5f, 0.0f, 1.0f)) == float4(2, 1, 3, 3)));
        // t = 0 gives a exactly; t = 1 gives b only up to the rounding of b - a.
        CHECK_EQUAL(1e-8f, float(lerp(float4(1e-8f), float4(1.0f), float4(0.0f)).x));
        CHECK_EQUAL(1.0f - 1e-8f + 1e-8f, float(lerp(float4(1e-8f), float4(1.0f), float4(1.0f)).x));
    }
    TEST(lerp_float3_Works)
    {
        CHECK(all(lerp(float3(1, 2, 3), float3(3, 4, 5), float3(0.5f)) == float3(2, 3, 4)));
        CHECK(all(lerp(float3(1, 2, 3), float3(3, 4, 5), float3(-0.5f, 0.0f, 1.0f)) == float3(0, 2, 5)));
    }
    TEST(lerp_float1_Works) { CHECK_CLOSE(2.0f, lerp(float1(1.0f), float1(3.0f), float1(0.5f)), kTol); }
    TEST(lerp_float_Works)
    {
        CHECK_CLOSE(2.0f, lerp(1.0f, 3.0f, 0.5f), kTol);
        CHECK_CLOSE(5.0f, lerp(1.0f, 3.0f, 2.0f), kTol);
    }
    TEST(vector_float4_Works)
    {
        CHECK(sameBits(vector(float4(-25.0f, 0.0f, 0.5f, 1.0f)), float4(-25.0f, 0.0f, 0.5f, 0.0f)));
        CHECK(sameBits(vector(float4(-25.0f, 0.0f, 0.5f, kNaN)), float4(-25.0f, 0.0f, 0.5f, 0.0f)));
    }
}

#include "Runtime/Math/Simd/vec-math.h"
#include "Runtime/Math/Simd/vec-test.h"
#include "Runtime/Testing/Testing.h"

using namespace math;
using namespace math::test;

UNIT_TEST_SUITE(SimdTests)
{
    const float infinity = std::numeric_limits<float>::infinity();

    TEST(float_swizzle)
    {
        const float4 a(1, 2, 3, 4);
        struct Case
        {
            float4 actual, expected;
        };
        const Case cases[] = {
            {a.yzwx, float4(2, 3, 4, 1)}, {a.zwxy, float4(3, 4, 1, 2)}, {a.wxyz, float4(4, 1, 2, 3)},
            {a.wzyx, float4(4, 3, 2, 1)}, {a.yzxw, float4(2, 3, 1, 4)}, {a.ywzx, float4(2, 4, 3, 1)},
            {a.zxyw, float4(3, 1, 2, 4)}, {a.xwyz, float4(1, 4, 2, 3)}, {a.wzxy, float4(4, 3, 1, 2)},
            {a.xzyw, float4(1, 3, 2, 4)}, {a.yxzw, float4(2, 1, 3, 4)}, {a.zyxw, float4(3, 2, 1, 4)},
            {a.xyxy, float4(1, 2, 1, 2)}, {a.yyww, float4(2, 2, 4, 4)}, {a.zxzx, float4(3, 1, 3, 1)},
            {a.zzww, float4(3, 3, 4, 4)}, {a.yzxy, float4(2, 3, 1, 2)}, {a.wwwx, float4(4, 4, 4, 1)},
            {a.yxxw, float4(2, 1, 1, 4)}, {a.zzyw, float4(3, 3, 2, 4)},
        };
        for (const Case& c : cases)
            CHECK(all(c.actual == c.expected));
        CHECK(all(a.zyx == float3(3, 2, 1)));
        CHECK(all(a.wx == float2(4, 1)));
        const float3 b(5, 6, 7);
        CHECK(all(b.zzyx == float4(7, 7, 6, 5)));
        const float2 c(8, 9);
        CHECK(all(c.yx == float2(9, 8)));
        CHECK(all(c.yxy == float3(9, 8, 9)));
    }

    TEST(float1_operator)
    {
        float1 a(4.0f);
        CHECK_EQUAL(0x3FAAAAABu, bitsOf(a / float1(3.0f)));
        CHECK_CLOSE(7.0f, a + 3.0f, 0.0f);
        CHECK_CLOSE(12.0f, 3.0f * a, 0.0f);
        CHECK_CLOSE(-4.0f, -a, 0.0f);
        a += 1.0f;
        CHECK_CLOSE(5.0f, a, 0.0f);
        // Every lane holds the value.
        CHECK(all(float4(a) == float4(5.0f)));
    }

    TEST(float4_operator)
    {
        float4 a(1, 2, 3, 4), b(4, 3, 2, 1);
        CHECK(all(a + b == float4(5.0f)));
        CHECK(all(a * b == float4(4, 6, 6, 4)));
        CHECK(all(a / b == float4(0.25f, 2.0f / 3.0f, 1.5f, 4.0f)));
        a.x = 0;
        CHECK(all(a == float4(0, 2, 3, 4)));
        a.y += 10;
        CHECK(all(a == float4(0, 12, 3, 4)));

        float4 c(1, 2, 3, 4);
        CHECK(all(++c == float4(2, 3, 4, 5)) && all(c == float4(2, 3, 4, 5)));
        CHECK(all(c++ == float4(2, 3, 4, 5)) && all(c == float4(3, 4, 5, 6)));

        float4 d = b - 1.0f;
        CHECK(all(d == float4(3, 2, 1, 0)));
        float4 e = b + 4.0f;
        CHECK(all(e == float4(8, 7, 6, 5)));
        float4 f = b * e;
        CHECK(all(f == float4(32, 21, 12, 5)));
        CHECK(all(f / b == e));
        e = -e;
        CHECK(all(e == float4(-8, -7, -6, -5)));
        CHECK(all((e - 1.0f) * 2.0f == float4(-18, -16, -14, -12)));
        e = e - 0.5f;
        CHECK(all(e == float4(-8.5f, -7.5f, -6.5f, -5.5f)));
        e = 2.0f * e;
        CHECK(all(e == float4(-17, -15, -13, -11)));
        CHECK(sameBits(e / 3.0f, as_float4(int4(int(0xC0B55555u), int(0xC0A00000u), int(0xC08AAAABu), int(0xC06AAAABu)))));
        // Negation flips the sign bit of zeros and NaNs too.
        CHECK(sameBits(-float4(0.0f), float4(-0.0f)));

        float4 g(-5, 6, 7, 8);
        g.y = 10;
        g.z = 9;
        g.w = -4;
        g.x *= 4;
        CHECK(all(g == float4(-20, 10, 9, -4)));
        g.y /= -3;
        CHECK(sameBits(g, float4(-20, bits(0xC0555555u), 9, -4)));
    }

    TEST(vec1_operator)
    {
        float4 a(3, 0, 0, 0);
        a.x = 1;
        CHECK(all(a == float4(1, 0, 0, 0)));
        a.y = 2;
        a.z = 3;
        a.w = 4;
        CHECK(all(a == float4(1, 2, 3, 4)));
        a.z = a.y;
        CHECK(all(a == float4(1, 2, 2, 4)));
        float1 w = float1(a.w);
        CHECK(all(float4(w) == float4(4.0f)));
        // Assigning a lane from the same lane of another vector writes only that lane.
        float4 b(9, 9, 9, 9);
        b.y = a.y;
        CHECK(all(b == float4(9, 2, 9, 9)));
    }

    TEST(float_compare)
    {
        float4 a(1, 2, 3, 4), b(-1, -2, 6, 4);
        CHECK(all((a < b) == int4(0, 0, -1, 0)));
        CHECK(all((a > b) == int4(-1, -1, 0, 0)));
        CHECK(all((a == b) == int4(0, 0, 0, -1)));
        CHECK(all((a != b) == int4(-1, -1, -1, 0)));
        CHECK(all((a <= b) == int4(0, 0, -1, -1)));
        CHECK(all((a >= b) == int4(-1, -1, 0, -1)));
        // The upper lanes of three-lane masks never count.
        float3 a3(float4(1, 2, 3, infinity).p), b3(float4(-1, -2, 6, 0).p);
        CHECK(all((a3 < b3) == int3(0, 0, -1)));
        CHECK(all((a3 > b3) == int3(-1, -1, 0)));
        CHECK(all((a3 == b3) == int3(0, 0, 0)));
        CHECK(all((a3 != b3) == int3(-1, -1, -1)));
        // One-lane comparisons give 1 or 0.
        CHECK_EQUAL(0, float1(1) < float1(-1));
        CHECK_EQUAL(1, float1(1) > float1(-1));
        CHECK_EQUAL(0, float1(1) == float1(-1));
        CHECK_EQUAL(1, float1(1) != float1(-1));
        CHECK(all(int4((float1(1) > float1(-1)).p) == int4(1)));
        // NaN: false except for !=; +0 equals -0.
        float4 n(std::numeric_limits<float>::quiet_NaN());
        CHECK(!any(n < a) && !any(n <= a) && !any(n > a) && !any(n >= a) && !any(n == n));
        CHECK(all(n != n));
        CHECK(all(float4(0.0f) == float4(-0.0f)));
    }

    TEST(vec2_operator)
    {
        float2 c(1, 2);
        CHECK(all(c == float2(1, 2)));
        CHECK(!all(c == float2(0, 2)));
        CHECK(any(c == float2(0, 2)));
        CHECK(!any(c == float2(0, 0)));
        CHECK(all(c * 2.0f + float2(1.0f) == float2(3, 5)));
        c.y = 7;
        CHECK(all(c == float2(1, 7)));
        CHECK(all(float4(c, 3, 4) == float4(1, 7, 3, 4)));
        CHECK(all(float3(c, 3) == float3(1, 7, 3)));
    }

    TEST(float_generic)
    {
        CHECK(all(float4(1.0F) == float4(1, 1, 1, 1)));
        CHECK(all(float4(float3(1, 2, 3), 1.0f) == float4(1, 2, 3, 1)));
        float1 f(0.0001f);
        CHECK(all(float4(f) == float4(0.0001f)));
        float g = f;
        CHECK_EQUAL(0.0001f, g);
    }

    TEST(any_float4_Works)
    {
        CHECK_EQUAL(0, int(any(float4(0.0f) != float4(0.0f))));
        CHECK_EQUAL(1, int(any(float4(0, 1, 0, 0) != float4(0.0f))));
        CHECK_EQUAL(1, int(any(float4(1.0f) != float4(0.0f))));
        // Only the sign bit counts.
        CHECK(!any(int4(0x7FFFFFFF)));
        CHECK(any(int4(0, 0, 0, int(0x80000000u))));
    }

    TEST(all_float4_Works)
    {
        CHECK_EQUAL(0, int(all(float4(0.0f) != float4(0.0f))));
        CHECK_EQUAL(0, int(all(float4(0, 1, 0, 0) != float4(0.0f))));
        CHECK_EQUAL(1, int(all(float4(1.0f) != float4(0.0f))));
    }

    TEST(float4_storage_aligned_cast)
    {
        alignas(16) float4_storage records[2] = {float4_storage(1, 1, 1, 1), float4_storage(4, 4, 4, 4)};
        const float4* v = float4_storage_aligned_cast(records);
        CHECK(all(v[0] == float4(1.0F)));
        CHECK(all(v[1] == float4(4.0F)));
        float3_storage s(float3(1, 2, 3));
        CHECK_EQUAL(3.0f, s.z);
        CHECK(all(float3(s) == float3(1, 2, 3)));
    }

    TEST(float_aligned)
    {
        alignas(16) float data[5] = {5, 5, 5, 5, 5};
        *reinterpret_cast<float4*>(data) = float4(1, 2, 3, 4);
        const float expected[] = {1, 2, 3, 4, 5};
        CHECK_ARRAY_EQUAL(expected, data, 5);
        CHECK(all(*reinterpret_cast<float4*>(data) == float4(1, 2, 3, 4)));
        float4 self(1, 2, 3, 4);
        CHECK(all(*&self == self));
    }

    TEST(float_unaligned)
    {
        for (int offset = 0; offset < 4; ++offset)
        {
            float data[8] = {5, 5, 5, 5, 5, 5, 5, 5};
            vstore4f(data + offset, float4(1, 2, 3, 4));
            for (int i = 0; i < 8; ++i)
                CHECK_EQUAL(i >= offset && i < offset + 4 ? float(i - offset + 1) : 5.0f, data[i]);
            CHECK(all(vload4f(data + offset) == float4(1, 2, 3, 4)));

            float d3[8] = {5, 5, 5, 5, 5, 5, 5, 5};
            vstore3f(d3 + offset, float3(1, 2, 3));
            for (int i = 0; i < 8; ++i)
                CHECK_EQUAL(i >= offset && i < offset + 3 ? float(i - offset + 1) : 5.0f, d3[i]);
            CHECK(all(vload3f(d3 + offset) == float3(1, 2, 3)));

            float d2[8] = {5, 5, 5, 5, 5, 5, 5, 5};
            vstore2f(d2 + offset, float2(1, 2));
            for (int i = 0; i < 8; ++i)
                CHECK_EQUAL(i >= offset && i < offset + 2 ? float(i - offset + 1) : 5.0f, d2[i]);
            CHECK(all(vload2f(d2 + offset) == float2(1, 2)));

            float d1[8] = {5, 5, 5, 5, 5, 5, 5, 5};
            vstore1f(d1 + offset, float1(1.0f));
            for (int i = 0; i < 8; ++i)
                CHECK_EQUAL(i == offset ? 1.0f : 5.0f, d1[i]);
            CHECK(all(float4(vload1f(d1 + offset)) == float4(1.0f)));
        }
        // A three-lane store into packed records leaves the next one alone.
        float3_storage records[2] = {float3_storage(5, 5, 5), float3_storage(5, 5, 5)};
        vstore3f(&records[0].x, float3(1, 2, 3));
        CHECK_EQUAL(5.0f, records[1].x);
    }
}

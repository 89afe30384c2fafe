#include "Runtime/Math/Simd/vec-math.h"
#include "Runtime/Math/Simd/vec-test.h"
#include "Runtime/Testing/Testing.h"

using namespace math;

UNIT_TEST_SUITE(SimdIntTests)
{
    TEST(int_swizzle)
    {
        const int4 a(1, 2, 3, 4);
        struct Case
        {
            int4 actual, expected;
        };
        const Case cases[] = {
            {a.yzwx, int4(2, 3, 4, 1)}, {a.zwxy, int4(3, 4, 1, 2)}, {a.wxyz, int4(4, 1, 2, 3)},
            {a.wzyx, int4(4, 3, 2, 1)}, {a.yzxw, int4(2, 3, 1, 4)}, {a.ywzx, int4(2, 4, 3, 1)},
            {a.zxyw, int4(3, 1, 2, 4)}, {a.xwyz, int4(1, 4, 2, 3)}, {a.wzxy, int4(4, 3, 1, 2)},
            {a.xzyw, int4(1, 3, 2, 4)}, {a.yxzw, int4(2, 1, 3, 4)}, {a.zyxw, int4(3, 2, 1, 4)},
            {a.xyxy, int4(1, 2, 1, 2)}, {a.yyww, int4(2, 2, 4, 4)}, {a.zxzx, int4(3, 1, 3, 1)},
            {a.zzww, int4(3, 3, 4, 4)}, {a.yzxy, int4(2, 3, 1, 2)}, {a.wwwx, int4(4, 4, 4, 1)},
            {a.yxxw, int4(2, 1, 1, 4)}, {a.zzyw, int4(3, 3, 2, 4)},
        };
        for (const Case& c : cases)
            CHECK(all(c.actual == c.expected));
        CHECK(all(a.zyx == int3(3, 2, 1)));
        CHECK(all(int2(7, 8).yx == int2(8, 7)));
    }

    TEST(int1_operator)
    {
        int1 a(4);
        CHECK_EQUAL(4, a);
        CHECK(all(int4(a) == int4(4)));
        CHECK_EQUAL(1, a / int1(3));
        CHECK_EQUAL(-5, int1(-16) / 3);
        CHECK_EQUAL(-3, 10 / int1(-3));
        CHECK_EQUAL(7, a + 3);
    }

    TEST(int4_operator)
    {
        int4 a(1, 2, 3, 4), b(4, 3, 2, 1);
        CHECK(all(a + b == int4(5)));
        CHECK(all(a * b == int4(4, 6, 6, 4)));
        CHECK(all(a / b == int4(0, 0, 1, 4)));
        a.x = 0;
        a.y += 10;
        CHECK(all(a == int4(0, 12, 3, 4)));
        int4 c(1, 2, 3, 4);
        CHECK(all(++c == int4(2, 3, 4, 5)) && all(c == int4(2, 3, 4, 5)));
        CHECK(all(c++ == int4(2, 3, 4, 5)) && all(c == int4(3, 4, 5, 6)));
        int4 e = b + 4;
        CHECK(all(b - 1 == int4(3, 2, 1, 0)));
        CHECK(all(e == int4(8, 7, 6, 5)));
        CHECK(all(b * e == int4(32, 21, 12, 5)));
        CHECK(all((b * e) / b == e));
        e = -e;
        CHECK(all(e == int4(-8, -7, -6, -5)));
        e = (e - 1) * 2;
        CHECK(all(e == int4(-18, -16, -14, -12)));
        CHECK(all(e / 3 == int4(-6, -5, -4, -4)));
        // Products keep the low 32 bits, also of negative and large factors.
        CHECK(all(int4(0x10001, -3, 0x7FFFFFFF, 65536) * int4(0x10001, 7, 2, 65536) == int4(0x20001, -21, -2, 0)));

        int4 g(-5, 6, 7, 8);
        g.y = 10;
        g.z = 9;
        g.w = -4;
        g.x *= 4;
        CHECK(all(g == int4(-20, 10, 9, -4)));
        g.y /= -3;
        CHECK(all(g == int4(-20, -3, 9, -4)));
    }

    TEST(ivec1_operator)
    {
        int4 a(3, 0, 0, 0);
        a.x = 1;
        a.y = 2;
        a.z = 3;
        a.w = 4;
        CHECK(all(a == int4(1, 2, 3, 4)));
        a.z = a.y;
        CHECK(all(a == int4(1, 2, 2, 4)));
        CHECK_EQUAL(2, int(a.y));
        CHECK_EQUAL(4, int(a.w));
        int1 w = int1(a.w);
        CHECK(all(int4(w) == int4(4)));
    }

    TEST(int_compare)
    {
        int4 a(1, 2, 3, 4), b(-1, -2, 6, 4);
        CHECK(all((a < b) == int4(0, 0, -1, 0)));
        CHECK(all((a > b) == int4(-1, -1, 0, 0)));
        CHECK(all((a == b) == int4(0, 0, 0, -1)));
        CHECK(all((a != b) == int4(-1, -1, -1, 0)));
        CHECK(all((a <= b) == int4(0, 0, -1, -1)));
        CHECK(all((a >= b) == int4(-1, -1, 0, -1)));
        int3 a3(int4(1, 2, 3, 99).p), b3(int4(-1, -2, 6, 99).p);
        CHECK(all((a3 < b3) == int3(0, 0, -1)));
        CHECK(all((a3 > b3) == int3(-1, -1, 0)));
        CHECK(all((a3 == b3) == int3(0, 0, 0)));
        CHECK(all((a3 != b3) == int3(-1, -1, -1)));
        CHECK_EQUAL(0, int1(1) < int1(-1));
        CHECK_EQUAL(1, int1(1) > int1(-1));
        CHECK_EQUAL(0, int1(1) == int1(-1));
        CHECK_EQUAL(1, int1(1) != int1(-1));
        CHECK_EQUAL(1, 4 == int1(4));
        // Signed: the most negative value is the smallest.
        CHECK(all((int4(int(0x80000000u)) < int4(0)) == int4(-1)));
    }

    TEST(ivec2_operator)
    {
        int2 c(1, 2);
        CHECK(all(c == int2(1, 2)));
        CHECK(!all(c == int2(0, 2)));
        CHECK(any(c == int2(0, 2)));
        CHECK(!any(c == int2(0, 0)));
        CHECK(all(c * 3 - 1 == int2(2, 5)));
        CHECK(all(int2(7, -7) / int2(2, 2) == int2(3, -3)));
    }

    TEST(select)
    {
        int4 a(1, 2, 3, 4), b(5, 6, 7, 8);
        CHECK(all(math::select(a, b, a > int4(9)) == a));
        CHECK(all(math::select(a, b, a < int4(9)) == b));
        CHECK(all(math::select(a, b, a > int4(2)) == int4(1, 2, 7, 8)));
        float4 fa(1, 2, 3, 4), fb(5, 6, 7, 8);
        CHECK(all(math::select(fa, fb, fa > float4(2.0f)) == float4(1, 2, 7, 8)));
    }

    TEST(int_generic)
    {
        CHECK(all(int4(0) == int4(0, 0, 0, 0)));
        CHECK(all(int4(1) == int4(1, 1, 1, 1)));
        int1 four(4);
        CHECK(all(int4(four) == int4(4)));
        int back = four;
        CHECK_EQUAL(4, back);
        CHECK(all(int4(int3(0, 0, -1), 5) == int4(0, 0, -1, 5)));
    }

    TEST(int_aligned)
    {
        alignas(16) int data[5] = {5, 5, 5, 5, 5};
        *reinterpret_cast<int4*>(data) = int4(1, 2, 3, 4);
        const int expected[] = {1, 2, 3, 4, 5};
        CHECK_ARRAY_EQUAL(expected, data, 5);
        CHECK(all(*reinterpret_cast<int4*>(data) == int4(1, 2, 3, 4)));
    }

    TEST(int_unaligned)
    {
        for (int offset = 0; offset < 4; ++offset)
        {
            int d4[8] = {5, 5, 5, 5, 5, 5, 5, 5};
            vstore4i(d4 + offset, int4(1, 2, 3, 4));
            int d3[8] = {5, 5, 5, 5, 5, 5, 5, 5};
            vstore3i(d3 + offset, int3(1, 2, 3));
            int d2[8] = {5, 5, 5, 5, 5, 5, 5, 5};
            vstore2i(d2 + offset, int2(1, 2));
            int d1[8] = {5, 5, 5, 5, 5, 5, 5, 5};
            vstore1i(d1 + offset, int1(1));
            for (int i = 0; i < 8; ++i)
            {
                int k = i - offset + 1;
                CHECK_EQUAL(k >= 1 && k <= 4 ? k : 5, d4[i]);
                CHECK_EQUAL(k >= 1 && k <= 3 ? k : 5, d3[i]);
                CHECK_EQUAL(k >= 1 && k <= 2 ? k : 5, d2[i]);
                CHECK_EQUAL(k == 1 ? 1 : 5, d1[i]);
            }
            CHECK(all(vload4i(d4 + offset) == int4(1, 2, 3, 4)));
            CHECK(all(vload3i(d3 + offset) == int3(1, 2, 3)));
            CHECK(all(vload2i(d2 + offset) == int2(1, 2)));
            CHECK_EQUAL(1, vload1i(d1 + offset));
        }
    }

    TEST(int_bitops)
    {
        int4 a(999, -263, 345, 0), b(5, 234, 12, 54);
        CHECK(all((a | b) == int4(999, -261, 349, 54)));
        CHECK(all((a & b) == int4(5, 232, 8, 0)));
        CHECK(all((a ^ b) == int4(994, -493, 341, 54)));
        CHECK(all((a << 5) == int4(31968, -8416, 11040, 0)));
        CHECK(all((b >> 2) == int4(1, 58, 3, 13)));
        CHECK(all((int4(-16) >> 2) == int4(-4)));
        CHECK(all(~int4(0) == int4(-1)));
    }

    TEST(shiftRightLogical_works)
    {
        int4 a(-1, 0, 0x02000000, (15868624 << 4) | 0xF);
        CHECK(all(shiftRightLogical(a, 4) == int4(0x0FFFFFFF, 0, 0x00200000, 15868624)));
        CHECK(all(shiftRightLogical(a, 12) == int4(0x000FFFFF, 0, 0x00002000, 61986)));
        CHECK(all(shiftRightLogical(a, 31) == int4(1, 0, 0, 0)));
    }
}

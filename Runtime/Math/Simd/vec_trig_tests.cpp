#include <cmath>

#include "Runtime/Math/Simd/vec-test.h"
#include "Runtime/Math/Simd/vec-trig.h"
#include "Runtime/Testing/Testing.h"

using namespace math;
using namespace math::test;

REGRESSION_TEST_SUITE(vec_trig_tests)
{
    const float epsilonHighPrecision = 2e-6f;
    const float epsilonMediumPrecision = 0.01f;
    const float kPi = pi();
    const float kHalfPi = pi_over_two();
    const float kQuarterPi = pi_over_four();
    const float kSixthPi = bits(0x3f060a92u);

    float Degree(int i)
    {
        return float(i) * 0.0174532924f;
    }

    // Absolute error of lane 0 against the C library, over whole degrees;
    // a NaN counts as a failure.
    template<typename F, typename G>
    int CountOutside(F f, G reference, int from, int to, float bound)
    {
        int outside = 0;
        for (int i = from; i <= to; ++i)
        {
            const float x = Degree(i);
            const float r = float(f(float4(x)).x);
            outside += !(std::fabs(r - reference(x)) <= bound);
        }
        return outside;
    }

    TEST(sin_float4_CompareHighPrecision)
    {
        CHECK_EQUAL(0, CountOutside([](const float4& x) { return sin(x); }, ::sinf, -1000, 999, epsilonHighPrecision));
        // Bit-exact results of the method.
        CHECK_EQUAL(-0.544020891f, float(sin(float4(10.0f)).x));
        CHECK_EQUAL(0.841470897f, float(sin(float4(1.0f)).x));
    }
    TEST(sin_float4_CompareMediumPrecision)
    {
        CHECK_EQUAL(0, CountOutside([](const float4& x) { return sin<kPrecisionMedium>(x); }, ::sinf, -1000, 999,
                                    epsilonMediumPrecision));
        CHECK_EQUAL(-0.544034123f, float(sin<kPrecisionMedium>(float4(10.0f)).x));
        CHECK_EQUAL(0.841333807f, float(sin<kPrecisionMedium>(float4(1.0f)).x));
        CHECK(float(sin<kPrecisionMedium>(float4(kSixthPi)).x) != 0.5f);
        CHECK(all(sin<kPrecisionMedium>(float4(0.0f, kHalfPi, -kHalfPi, kPi)) == float4(0.0f, 1.0f, -1.0f, 0.0f)));
    }
    TEST(sin_float3_HighPrecisionCriticalValuesAreExact)
    {
        CHECK(all(sin(float3(0.0f, kHalfPi, kPi)) == float3(0.0f, 1.0f, 0.0f)));
        // Zero results are +0; NaN and infinities give NaN; the unused lane may hold NaN.
        CHECK(sameBits(sin(float3(-0.0f, -kPi, kPi)), float3(0.0f)));
        float3 n = sin(float3(kNaN, kInf, -kInf));
        CHECK(isNaN(n.x) && isNaN(n.y) && isNaN(n.z));
        CHECK(all(sin(float3(float4(0.0f, kHalfPi, kPi, kNaN).p)) == float3(0.0f, 1.0f, 0.0f)));
    }
    TEST(sin_float2_HighPrecisionCriticalValuesAreExact)
    {
        CHECK(all(sin(float2(0.0f, kHalfPi)) == float2(0.0f, 1.0f)));
        CHECK(all(sin(float2(kPi, kSixthPi)) == float2(0.0f, 0.5f)));
    }
    TEST(sin_float1_HighPrecisionCriticalValuesAreExact)
    {
        const float cases[][2] = {{0.0f, 0.0f}, {kHalfPi, 1.0f}, {kPi, 0.0f}, {kSixthPi, 0.5f}};
        for (const auto& c : cases)
            CHECK_EQUAL(c[1], float(sin(float1(c[0]))));
    }
    TEST(cos_float4_CompareHighPrecision)
    {
        CHECK_EQUAL(0, CountOutside([](const float4& x) { return cos(x); }, ::cosf, -1000, 999, epsilonHighPrecision));
        CHECK_EQUAL(-0.839071691f, float(cos(float4(10.0f)).x));
        CHECK_EQUAL(0.540302277f, float(cos(float4(1.0f)).x));
    }
    TEST(cos_float4_CompareMediumPrecision)
    {
        CHECK_EQUAL(0, CountOutside([](const float4& x) { return cos<kPrecisionMedium>(x); }, ::cosf, -1000, 999,
                                    epsilonMediumPrecision));
        CHECK_EQUAL(-0.838937879f, float(cos<kPrecisionMedium>(float4(10.0f)).x));
        CHECK_EQUAL(0.540315688f, float(cos<kPrecisionMedium>(float4(1.0f)).x));
        const float threeHalfPi = 3.0f * kHalfPi;
        CHECK(sameBits(cos<kPrecisionMedium>(float4(threeHalfPi, -threeHalfPi, kHalfPi, -kHalfPi)), float4(0.0f)));
    }
    TEST(cos_float3_HighPrecisionCriticalValuesAreExact)
    {
        CHECK(all(cos(float3(0.0f, kHalfPi, kPi)) == float3(1.0f, 0.0f, -1.0f)));
        const float threeHalfPi = 3.0f * kHalfPi;
        CHECK(sameBits(cos(float3(threeHalfPi, -threeHalfPi, -kHalfPi)), float3(0.0f)));
        // 5*pi/2 in single precision is not an exact quarter turn.
        CHECK_CLOSE(7.49e-07f, cos(float1(bits(0x40fb53d1u))), 1e-8f);
        CHECK_EQUAL(1.0f, float(sin(float1(bits(0x40fb53d1u)))));
    }
    TEST(cos_float2_HighPrecisionCriticalValuesAreExact)
    {
        CHECK(all(cos(float2(0.0f, kHalfPi)) == float2(1.0f, 0.0f)));
        CHECK_EQUAL(-1.0f, float(cos(float2(kPi, kPi)).x));
    }
    TEST(cos_float1_HighPrecisionCriticalValuesAreExact)
    {
        const float cases[][2] = {{0.0f, 1.0f}, {kHalfPi, 0.0f}, {kPi, -1.0f}, {2.0f * kPi, 1.0f}};
        for (const auto& c : cases)
            CHECK_EQUAL(c[1], float(cos(float1(c[0]))));
    }
    TEST(tan_float4_CompareHighPrecision)
    {
        auto f = [](const float4& x) { return tan(x); };
        CHECK_EQUAL(0, CountOutside(f, ::tanf, -81, 81, epsilonHighPrecision));
        CHECK_EQUAL(0, CountOutside(f, ::tanf, -89, -82, epsilonMediumPrecision));
        CHECK_EQUAL(0, CountOutside(f, ::tanf, 82, 89, epsilonMediumPrecision));
        CHECK_EQUAL(0.648360431f, float(tan(float4(10.0f)).x));
        CHECK_EQUAL(1.55740762f, float(tan(float4(1.0f)).x));
    }
    TEST(tan_float4_CompareMediumPrecision)
    {
        CHECK_EQUAL(0, CountOutside([](const float4& x) { return tan<kPrecisionMedium>(x); }, ::tanf, -89, 88,
                                    epsilonMediumPrecision));
        CHECK_EQUAL(0.64847964f, float(tan<kPrecisionMedium>(float4(10.0f)).x));
        CHECK_EQUAL(1.55711532f, float(tan<kPrecisionMedium>(float4(1.0f)).x));
        CHECK_EQUAL(1.0f, float(tan<kPrecisionMedium>(float4(kQuarterPi)).x));
    }
    TEST(tan_float3_HighPrecisionCriticalValuesAreExact)
    {
        CHECK(all(tan(float3(0.0f, kQuarterPi, kHalfPi)) == float3(0.0f, 1.0f, kInf)));
        CHECK(sameBits(tan(float3(-kHalfPi, kPi, 3.0f * kHalfPi)), float3(-kInf, -0.0f, -kInf)));
    }
    TEST(tan_float2_HighPrecisionCriticalValuesAreExact)
    {
        CHECK(all(tan(float2(0.0f, kQuarterPi)) == float2(0.0f, 1.0f)));
        CHECK(all(tan(float2(kPi, kHalfPi)) == float2(0.0f, kInf)));
    }
    TEST(tan_float1_HighPrecisionCriticalValuesAreExact)
    {
        const float cases[][2] = {{0.0f, 0.0f}, {kHalfPi, kInf}, {kPi, 0.0f}, {kQuarterPi, 1.0f}};
        for (const auto& c : cases)
            CHECK_EQUAL(c[1], float(tan(float1(c[0]))));
    }
    template<Precision P>
    void CheckSincos(float bound)
    {
        int outside = 0;
        for (int i = -180; i <= 179; ++i)
        {
            const float x = Degree(i);
            float4 s, c;
            sincos<P>(float4(x), s, c);
            outside += !(std::fabs(float(s.x) - ::sinf(x)) <= bound) || !(std::fabs(float(c.x) - ::cosf(x)) <= bound);
            // Bit for bit those of sin and cos.
            outside += !sameBits(s, sin<P>(float4(x))) || !sameBits(c, cos<P>(float4(x)));
        }
        CHECK_EQUAL(0, outside);
    }
    TEST(sincos_float4_CompareHighPrecision) { CheckSincos<kPrecisionHigh>(epsilonHighPrecision); }
    TEST(sincos_float4_CompareMediumPrecision) { CheckSincos<kPrecisionMedium>(epsilonMediumPrecision); }
    TEST(sincos_float3_Works)
    {
        float3 s, c;
        sincos(float3(0.0f, kHalfPi, kPi), s, c);
        CHECK(all(s == float3(0.0f, 1.0f, 0.0f)));
        CHECK(all(c == float3(1.0f, 0.0f, -1.0f)));
    }
    TEST(sincos_float2_Works)
    {
        float2 s, c;
        sincos(float2(0.0f, kHalfPi), s, c);
        CHECK(all(s == float2(0.0f, 1.0f)));
        CHECK(all(c == float2(1.0f, 0.0f)));
    }
    TEST(sincos_float1_Works)
    {
        float1 s, c;
        sincos(float1(0.0f), s, c);
        CHECK_EQUAL(0.0f, float(s));
        CHECK_EQUAL(1.0f, float(c));
        sincos(float1(kHalfPi), s, c);
        CHECK_EQUAL(1.0f, float(s));
        CHECK_EQUAL(0.0f, float(c));
    }

    // The sweep of the inverse functions: -1 to 1 by 0.05, clamped.
    template<typename F>
    int CountOutsideSweep(F f, float (*reference)(float), float bound)
    {
        int outside = 0;
        for (float v = -1.0f; v <= 1.04999995f; v += 0.0500000007f)
        {
            const float x = std::fmin(std::fmax(v, -1.0f), 1.0f);
            outside += !(std::fabs(float(f(float4(x)).x) - reference(x)) <= bound);
        }
        return outside;
    }
    TEST(acos_float4_CompareHighPrecision)
    {
        CHECK_EQUAL(0, CountOutsideSweep([](const float4& x) { return acos(x); }, ::acosf, epsilonHighPrecision));
    }
    TEST(acos_float4_CompareMediumPrecision)
    {
        CHECK_EQUAL(0, CountOutsideSweep([](const float4& x) { return acos<kPrecisionMedium>(x); }, ::acosf,
                                         epsilonMediumPrecision));
    }
    TEST(acos_float3_Works)
    {
        CHECK(all(acos(float3(-1.0f, 0.0f, 1.0f)) == float3(kPi, kHalfPi, 0.0f)));
        float3 r = acos(float3(-0.0f, 1.5f, -kInf));
        CHECK_EQUAL(kHalfPi, float(r.x));
        CHECK(isNaN(r.y) && isNaN(r.z));
    }
    TEST(acos_float2_Works) { CHECK(all(acos(float2(-1.0f, 1.0f)) == float2(kPi, 0.0f))); }
    TEST(acos_float1_Works)
    {
        CHECK_CLOSE(kPi, acos(float1(-1.0f)), epsilonHighPrecision);
        CHECK_CLOSE(kHalfPi, acos(float1(0.0f)), epsilonHighPrecision);
        CHECK_CLOSE(0.0f, acos(float1(1.0f)), epsilonHighPrecision);
        CHECK(all(acos<kPrecisionMedium>(float4(-1.0f, 0.0f, 1.0f, -0.0f)) == float4(kPi, kHalfPi, 0.0f, kHalfPi)));
    }
    TEST(asin_float4_CompareHighPrecision)
    {
        CHECK_EQUAL(0, CountOutsideSweep([](const float4& x) { return asin(x); }, ::asinf, epsilonHighPrecision));
    }
    TEST(asin_float4_CompareMediumPrecision)
    {
        CHECK_EQUAL(0, CountOutsideSweep([](const float4& x) { return asin<kPrecisionMedium>(x); }, ::asinf,
                                         epsilonMediumPrecision));
    }
    TEST(asin_float3_Works)
    {
        CHECK(all(asin(float3(-1.0f, 0.0f, 1.0f)) == float3(-kHalfPi, 0.0f, kHalfPi)));
        // The sign of zero is kept; beyond [-1, 1] the result is +-pi/2.
        CHECK(sameBits(asin(float3(-0.0f, 1.5f, -kInf)), float3(-0.0f, kHalfPi, -kHalfPi)));
    }
    TEST(asin_float2_Works) { CHECK(all(asin(float2(-1.0f, 1.0f)) == float2(-kHalfPi, kHalfPi))); }
    TEST(asin_float1_Works)
    {
        CHECK_CLOSE(-kHalfPi, asin(float1(-1.0f)), epsilonHighPrecision);
        CHECK_CLOSE(0.0f, asin(float1(0.0f)), epsilonHighPrecision);
        CHECK_CLOSE(kHalfPi, asin(float1(1.0f)), epsilonHighPrecision);
        CHECK(isNaN(asin(float1(kNaN))));
    }
    TEST(atan_float4_CompareHighPrecision)
    {
        CHECK_EQUAL(0, CountOutsideSweep([](const float4& x) { return atan(x); }, ::atanf, epsilonHighPrecision));
        // Beyond 1 the fold through the reciprocal holds the same bound.
        int outside = 0;
        for (float x = 1.01f; x < 1e6f; x *= 1.37f)
            outside += !(std::fabs(float(atan(float4(x)).x) - ::atanf(x)) <= epsilonHighPrecision);
        CHECK_EQUAL(0, outside);
        CHECK_EQUAL(0.463647664f, float(atan(float4(0.5f)).x));
        CHECK_EQUAL(0.244978845f, float(atan(float4(0.25f)).x));
    }
    TEST(atan_float4_CompareMediumPrecision)
    {
        CHECK_EQUAL(0, CountOutsideSweep([](const float4& x) { return atan<kPrecisionMedium>(x); }, ::atanf,
                                         epsilonMediumPrecision));
        CHECK_EQUAL(0.463703215f, float(atan<kPrecisionMedium>(float4(0.5f)).x));
        CHECK_EQUAL(0.24501586f, float(atan<kPrecisionMedium>(float4(0.25f)).x));
        CHECK(all(atan<kPrecisionMedium>(float4(1.0f, -1.0f, kInf, -kInf)) ==
                  float4(kQuarterPi, -kQuarterPi, kHalfPi, -kHalfPi)));
    }
    TEST(atan_float3_Works)
    {
        CHECK(all(atan(float3(1.0f, 0.0f, kInf)) == float3(kQuarterPi, 0.0f, kHalfPi)));
        CHECK(sameBits(atan(float3(-0.0f)), float3(-0.0f)));
    }
    TEST(atan_float2_Works)
    {
        CHECK(all(atan(float2(1.0f, 0.0f)) == float2(kQuarterPi, 0.0f)));
        CHECK(all(atan(float2(-1.0f, -kInf)) == float2(-kQuarterPi, -kHalfPi)));
    }
    TEST(atan_float1_Works)
    {
        const float cases[][2] = {{-1.0f, -kQuarterPi}, {0.0f, 0.0f}, {1.0f, kQuarterPi}, {-kInf, -kHalfPi}, {kInf, kHalfPi}};
        for (const auto& c : cases)
            CHECK_CLOSE(c[1], atan(float1(c[0])), epsilonHighPrecision);
    }
    template<Precision P>
    int CountOutsideAtan2(float bound)
    {
        int outside = 0;
        for (float vy = -1.0f; vy <= 1.04999995f; vy += 0.0500000007f)
            for (float vx = -1.0f; vx <= 1.04999995f; vx += 0.0500000007f)
            {
                const float y = std::fmin(std::fmax(vy, -1.0f), 1.0f);
                const float x = std::fmin(std::fmax(vx, -1.0f), 1.0f);
                outside += !(std::fabs(float(atan2<P>(float4(y), float4(x)).x) - ::atan2f(y, x)) <= bound);
            }
        return outside;
    }
    TEST(atan2_float4_CompareHighPrecision) { CHECK_EQUAL(0, CountOutsideAtan2<kPrecisionHigh>(epsilonHighPrecision)); }
    TEST(atan2_float4_CompareMediumPrecision) { CHECK_EQUAL(0, CountOutsideAtan2<kPrecisionMedium>(epsilonMediumPrecision)); }
    TEST(atan2_float3_Works)
    {
        CHECK(all(atan2(float3(1.0f, -1.0f, 1.0f), float3(1.0f, 1.0f, -1.0f)) == float3(kQuarterPi, -kQuarterPi, bits(0x4016cbe4u))));
        CHECK(sameBits(atan2(float3(0.0f, 0.0f, -0.0f), float3(1.0f, -1.0f, -1.0f)), float3(0.0f, kPi, -kPi)));
        float3 n = atan2(float3(0.0f, kInf, kNaN), float3(0.0f, kInf, 1.0f));
        CHECK(isNaN(n.x) && isNaN(n.y) && isNaN(n.z));
        CHECK(sameBits(atan2(float3(2.0f, -2.0f, kInf), float3(kInf, -kInf, 3.0f)), float3(0.0f, -kPi, kHalfPi)));
    }
    TEST(atan2_float2_Works)
    {
        CHECK(all(atan2(float2(1.0f, -1.0f), float2(0.0f, 0.0f)) == float2(kHalfPi, -kHalfPi)));
    }
    TEST(atan2_float1_Works)
    {
        CHECK_CLOSE(kHalfPi, atan2(float1(1.0f), float1(0.0f)), epsilonHighPrecision);
        CHECK_CLOSE(-kHalfPi, atan2(float1(-1.0f), float1(0.0f)), epsilonHighPrecision);
        CHECK_CLOSE(0.0f, atan2(float1(0.0f), float1(2.0f)), epsilonHighPrecision);
        CHECK_CLOSE(kPi, atan2(float1(0.0f), float1(-2.0f)), epsilonHighPrecision);
    }
}

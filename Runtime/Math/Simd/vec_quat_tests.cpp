#include "Runtime/Math/Simd/vec-quat.h"
#include "Runtime/Math/Simd/vec-test.h"
#include "Runtime/Testing/Testing.h"

using namespace math;
using namespace math::test;

UNIT_TEST_SUITE(vec_quat_tests)
{
    const float kTol = 1e-4f;

    // The rotations (50, -40, 30) and (-30, 40, 50) degrees in the order XYZ.
    const float4 kA(0.4638269f, -0.1966282f, 0.3600422f, 0.7852207f);
    const float4 kB(-0.3600422f, 0.1966282f, 0.4638269f, 0.7852207f);

    bool Close(const float4& expected, const float4& actual, float tol)
    {
        return all(actual - expected <= float4(tol)) && all(expected - actual <= float4(tol));
    }

    TEST(quatMulVec_ZRotateByXResultIsMinusZ) { CHECK(all(quatMulVec(float4(1, 0, 0, 0), float3(0, 0, 1)) == float3(0, 0, -1))); }
    TEST(quatMulVec_ZRotateByYResultIsMinusZ) { CHECK(all(quatMulVec(float4(0, 1, 0, 0), float3(0, 0, 1)) == float3(0, 0, -1))); }
    TEST(quatMulVec_ZRotateByZResultIsZ)
    {
        CHECK(all(quatMulVec(float4(0, 0, 1, 0), float3(0, 0, 1)) == float3(0, 0, 1)));
        // Composition: b first, then a.
        const float3 v(0.3f, -1.2f, 2.5f);
        float3 r1 = quatMulVec(quatMul(kA, kB), v);
        float3 r2 = quatMulVec(kA, quatMulVec(kB, v));
        CHECK(Close(float4(r1, 0.0f), float4(r2, 0.0f), 1e-5f));
        // A quarter turn about z takes x to y.
        const float h = 0.70710678f;
        CHECK(Close(float4(0, 1, 0, 0), float4(quatMulVec(float4(0, 0, h, h), float3(1, 0, 0)), 0.0f), 1e-6f));
    }

    TEST(quatMul_MultiplyNormalizedQuaternionResultIsNormalized)
    {
        CHECK_CLOSE(1.0f, length(kA), kTol);
        CHECK_CLOSE(1.0f, length(kB), kTol);
        float4 ab = quatMul(kA, kB);
        CHECK_CLOSE(1.0f, length(ab), kTol);
        CHECK(Close(float4(-0.0805020f, -0.3447658f, 0.6673261f, 0.6552342f), ab, kTol));
        // The identity on either side, and the conjugate.
        const float4 id(0, 0, 0, 1);
        CHECK(all(quatMul(id, kA) == kA));
        CHECK(all(quatMul(kA, id) == kA));
        CHECK(Close(id, quatMul(kA, quatConj(kA)), 1e-6f));
        CHECK(sameBits(quatConj(quatConj(kA)), kA));
        CHECK(sameBits(quatConj(id), float4(-0.0f, -0.0f, -0.0f, 1.0f)));
    }

    TEST(quatMul_MultiplyNonNormalizedQuaternionIsValid)
    {
        float4 a = kA * 3.0f, b = kB * -5.0f;
        float4 expected(0.0805020f, 0.3447658f, -0.6673261f, -0.6552342f);
        CHECK(Close(expected, normalize(quatMul(a, b)), kTol));
        CHECK(Close(expected, quatMul(normalize(a), normalize(b)), kTol));
        CHECK_CLOSE(15.0f, length(quatMul(a, b)), 1e-4f);
    }

    TEST(normalize_EdgeCaseWork)
    {
        const float4 id(0, 0, 0, 1);
        CHECK(all(quatNormalize(float4(0.0f)) == id));
        CHECK(all(quatNormalize(float4(5e-31f)) == id));
        CHECK(all(quatNormalize(float4(1e-15f, 0, 0, 0)) == id));
        CHECK(all(quatNormalize(float4(kNaN, 0, 0, 1)) == id));
        CHECK(Close(float4(0.707107f, 0, 0, 0.707107f), quatNormalize(float4(1, 0, 0, 1)), kTol));
        CHECK(all(quatNormalize(float4(1, 0, 0, 0)) == float4(1, 0, 0, 0)));
        // Just above the threshold the quaternion is divided, not replaced.
        CHECK(Close(float4(1, 0, 0, 0), quatNormalize(float4(2e-15f, 0, 0, 0)), kTol));
    }
}

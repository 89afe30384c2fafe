#include "Runtime/Math/Simd/vec-axes.h"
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

    // A joint record with the given frame, signs and type, and limits that
    // leave the angles as they are.
    Axes MakeAxes(const float4& pre, const float4& post, const float3& sgn, uint32_t type)
    {
        Axes axes;
        axes.m_PreQ = pre;
        axes.m_PostQ = post;
        axes.m_Sgn = sgn;
        axes.m_Limit.m_Min = float3(-1.0f);
        axes.m_Limit.m_Max = float3(1.0f);
        axes.m_Type = type;
        return axes;
    }
    float4 Abs(const float4& x)
    {
        return as_float4(as_int4(x) & int4(0x7FFFFFFF));
    }
    bool SameRotation(const float4& expected, const float4& actual, float tol)
    {
        return Close(expected, actual, tol) || Close(-expected, actual, tol);
    }

    TEST(Axes_ConversionWork)
    {
        const float4 id(0, 0, 0, 1);
        const float4 q0(1.38299882f, -0.0280998014f, -0.578576684f, 0.0f); // not of unit length
        const float4 q0Unit(0.922363f, -0.0187406f, -0.38587f, 0.0f);

        // Reference records: the values of q0 and the rotation they give
        // back, with their tolerances per lane.
        const struct
        {
            const char* name;
            Axes axes;
            float3 values;
            float4 valueTol;
            float4 back;
            float4 backTol;
        } records[] = {
            {"Euler", MakeAxes(id, id, float3(1, 1, 1), 3), float3(3.121f, 0.792092f, -0.0492416f),
             float4(0.01f, 0.01f, 0.01f, 0.0f), q0Unit, float4(0.01f, 0.01f, 0.01f, 0.001f)},
            {"twist then swing", MakeAxes(float4(0, -0.268f, -0.364f, 1), float4(0, -2, 1, 0), float3(-1, -1, 1), 1),
             float3(1.28582f, 1.69701f, -0.652772f), float4(0.01f, 0.01f, 0.02f, 0.0f),
             float4(0.922363f, -0.0187405f, -0.38587f, 0.0f), float4(0.01f)},
        };
        for (const auto& r : records)
        {
            const float3 values = quatToAxes(r.axes, q0);
            CHECK_MSG(all(Abs(float4(values - r.values, 0.0f)) <= r.valueTol), r.name);
            const float4 back = axesToQuat(r.axes, values);
            CHECK_MSG(all(Abs(back - r.back) <= r.backTol), r.name);
        }

        // In the identity frame with half-angle tangents, a turn by theta
        // about the unit axis n gives 2 atan(tan(theta / 2) n).
        const struct
        {
            float theta;
            float3 axis;
        } turns[] = {{0.5f, float3(1, 0, 0)},
                     {-1.2f, float3(0, 0.6f, 0.8f)},
                     {2.5f, float3(0.48f, -0.6f, 0.64f)},
                     {-4.0f, float3(0.6f, 0, -0.8f)},
                     {0.0f, float3(0, 0, 1)}};
        const Axes plain = MakeAxes(id, id, float3(1, 1, 1), 0);
        for (const auto& t : turns)
        {
            const float4 q(t.axis * float3(std::sin(t.theta / 2)), std::cos(t.theta / 2));
            const float tanHalf = std::tan(t.theta / 2);
            const float3 expected(2 * std::atan(tanHalf * t.axis.x), 2 * std::atan(tanHalf * t.axis.y),
                                  2 * std::atan(tanHalf * t.axis.z));
            CHECK(Close(float4(expected, 0), float4(quatToAxes(plain, q), 0), 1e-5f));
        }

        // Every parametrisation gives its rotations back, also through a
        // rotated frame, flipped signs and limits other than -1 and 1. For
        // Euler angles the values are scaled back by the limits before they
        // are read as angles; read unscaled they would name another rotation.
        const float4 rotations[] = {
            normalize(float4(0.1f, 0.2f, -0.3f, 0.9f)), normalize(float4(-0.5f, 0.1f, 0.4f, 0.6f)),
            normalize(float4(0.3f, -0.6f, 0.1f, 0.7f)), normalize(float4(0.1f, 0.2f, -0.3f, -0.9f)), id};
        for (uint32_t type = 0; type < 5; ++type)
        {
            Axes axes = MakeAxes(normalize(float4(0.2f, -0.1f, 0.3f, 1)), normalize(float4(0, 0.3f, -0.2f, 1)),
                                 float3(-1, 1, -0.0f), type);
            axes.m_Limit.m_Min = float3(-0.5f, -2.0f, -1.5f);
            axes.m_Limit.m_Max = float3(1.5f, 0.7f, 2.0f);
            for (const float4& q : rotations)
            {
                CHECK(SameRotation(q, axesToQuat(axes, quatToAxes(axes, q)), 1e-5f));
                CHECK(SameRotation(q, axesToQuat(axes, quatToAxes(axes, q * 3.0f)), 1e-5f));
            }
        }

        // A zero limit maps its side to 0; a limit of the wrong sign leaves
        // the angle as it is.
        Axes axes = MakeAxes(id, id, float3(1, 1, 1), 0);
        axes.m_Limit.m_Min = float3(0.0f, 0.5f, -2.0f);
        axes.m_Limit.m_Max = float3(0.0f, -0.5f, 2.0f);
        const float4 qa = normalize(float4(0.2f, 0.3f, -0.4f, 0.8f));
        const float4 qb = normalize(float4(-0.2f, -0.3f, 0.4f, 0.8f));
        const float3 a = quatToAxes(plain, qa), b = quatToAxes(plain, qb);
        CHECK(Close(float4(0, a.y, a.z / 2, 0), float4(quatToAxes(axes, qa), 0), 1e-6f));
        CHECK(Close(float4(0, b.y, b.z / 2, 0), float4(quatToAxes(axes, qb), 0), 1e-6f));
        CHECK(all(axesToQuat(axes, float3(5.0f, 0.0f, 0.0f)) == id));

        // A half turn in the joint frame reads as angles of about pi; the
        // clamp keeps the way back finite and close to the half turn. NaN
        // values are clamped too and give a unit quaternion.
        const float3 half = quatToAxes(plain, float4(0, 0, 1, 0));
        CHECK_CLOSE(3.14159f, float(half.z), 1e-4f);
        CHECK(SameRotation(float4(0, 0, 1, 0), axesToQuat(plain, half), 1e-5f));
        for (uint32_t type = 0; type < 3; ++type)
        {
            const float4 n = axesToQuat(MakeAxes(id, id, float3(1, 1, 1), type), float3(kNaN, 0.5f, kNaN));
            CHECK(all(isfinite(n)));
            CHECK_CLOSE(1.0f, float(length(n)), 1e-6f);
        }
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

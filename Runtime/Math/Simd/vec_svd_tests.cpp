#include "Runtime/Math/Simd/vec-euler.h"
#include "Runtime/Math/Simd/vec-svd.h"
#include "Runtime/Math/Simd/vec-test.h"
#include "Runtime/Testing/Testing.h"

using namespace math;
using namespace math::test;

UNIT_TEST_SUITE(vec_svd)
{
    bool Close(const float3& expected, const float3& actual, float tol)
    {
        return all(actual - expected <= float3(tol)) && all(expected - actual <= float3(tol));
    }
    bool Close(const float3x3& expected, const float3x3& actual, float tol)
    {
        return Close(expected.m0, actual.m0, tol) && Close(expected.m1, actual.m1, tol) &&
               Close(expected.m2, actual.m2, tol);
    }
    float3x3 Diag(float a, float b, float c)
    {
        return float3x3(float3(a, 0, 0), float3(0, b, 0), float3(0, 0, c));
    }
    const float3x3 kIdentity = Diag(1, 1, 1);
    const float3x3 kA(float3(9, 1, 2), float3(3, 8, 4), float3(5, 6, 7)); // determinant 243

    float Determinant(const float3x3& m)
    {
        return dot(m.m0, cross(m.m1, m.m2));
    }

    // The four conditions that make X the pseudo-inverse of A.
    void CheckPenroseConditions(const float3x3& a)
    {
        CHECK_CLOSE(0.0f, Determinant(a), 1e-6f);
        float3x3 x = svdInverse(a);
        float3x3 ax = mul(a, x), xa = mul(x, a);
        CHECK(Close(a, mul(ax, a), 1e-4f));
        CHECK(Close(x, mul(xa, x), 1e-4f));
        CHECK(Close(transpose(ax), ax, 1e-4f));
        CHECK(Close(transpose(xa), xa, 1e-4f));
    }

    TEST(svdInverse_WorksFor_Non_Singular_float3x3)
    {
        // Inverses, including one whose smallest singular value lies just
        // above the cut-off and so is inverted to about 5e5.
        struct Case
        {
            const char* name;
            float3x3 a, inverse;
            float tol;
        };
        const Case cases[] = {
            {"A", kA,
             float3x3(float3(32.0f / 243, 5.0f / 243, -4.0f / 81), float3(-1.0f / 243, 53.0f / 243, -10.0f / 81),
                      float3(-22.0f / 243, -49.0f / 243, 23.0f / 81)),
             1e-5f},
            {"identity", kIdentity, kIdentity, 1e-4f},
            {"diag(1, 2, 3)", Diag(1, 2, 3), Diag(1, 0.5f, 0.333333f), 1e-4f},
            {"diag(1, 1, 2e-6)", Diag(1, 1, 2e-6f), Diag(1, 1, 0), 1e-4f},
        };
        for (const Case& c : cases)
        {
            float3x3 x = svdInverse(c.a);
            float3x3 expected = c.inverse;
            if (c.a.m2.z == 2e-6f)
            {
                CHECK_CLOSE(5e5f, float(x.m2.z), 1.0f);
                x.m2.z = 0.0f;
            }
            CHECK_MSG(Close(expected, x, c.tol), c.name);
            CHECK_MSG(Close(kIdentity, mul(c.a, x), 1e-4f) || c.a.m2.z == 2e-6f, c.name);
        }

        // The singular values come sorted; the last one carries the sign of
        // the determinant, and the rotations rebuild the matrix.
        const float3x3 swapped(kA.m0, kA.m2, kA.m1);
        const struct
        {
            float3x3 a;
            float3 s;
        } decompositions[] = {{kA, float3(15.2318f, 6.9029f, 2.3111f)}, {swapped, float3(15.2318f, 6.9029f, -2.3111f)}};
        for (const auto& d : decompositions)
        {
            float4 u, v;
            float3 s;
            svd(d.a, u, s, v);
            CHECK(Close(d.s, s, 1e-4f));
            CHECK_CLOSE(1.0f, float(length(u)), 1e-5f);
            CHECK_CLOSE(1.0f, float(length(v)), 1e-5f);
            float3x3 us = quatToMatrix(u);
            us = float3x3(us.m0 * float3(s.x), us.m1 * float3(s.y), us.m2 * float3(s.z));
            CHECK(Close(d.a, mul(us, transpose(quatToMatrix(v))), 1e-4f));
        }

        // The first Jacobi step of A: S(0, 0) = 86, S(1, 1) = 89, S(1, 0) = 43
        // is too large a rotation to approximate, so the pi/4 turn stands in.
        // A small off-diagonal element is rotated away by its own angle, and a
        // NaN takes the fallback.
        const float4 fallback = normalize(float4(0, 0, bits(0x3EC3EF15u), bits(0x3F6C835Eu)));
        CHECK(sameBits(fallback, approxGivensQuat<2>(86.0f, 89.0f, 43.0f)));
        CHECK(sameBits(fallback, approxGivensQuat<2>(86.0f, 89.0f, -43.0f)));
        CHECK(sameBits(normalize(float4(0, 0, 0.1f, 2.0f)), approxGivensQuat<2>(2.0f, 1.0f, 0.1f)));
        CHECK(sameBits(normalize(float4(0, bits(0x3EC3EF15u), 0, bits(0x3F6C835Eu))),
                       approxGivensQuat<1>(kNaN, 1.0f, 0.0f)));
        CHECK(sameBits(normalize(float4(-0.1f, 0, 0, 2.0f)), approxGivensQuat<0>(2.0f, 1.0f, -0.1f)));

        // The QR rotation turns (pivot, other) onto the positive pivot axis;
        // a pair below the floor gives no turn, or a half turn for a negative
        // pivot.
        const struct
        {
            float a1, a2;
        } pairs[] = {{3, 4}, {-3, 4}, {3, -4}, {-3, -4}, {0, 2}, {-0.0f, 2}, {5, 0}, {-5, 0}};
        for (const auto& p : pairs)
        {
            const float rho = std::sqrt(p.a1 * p.a1 + p.a2 * p.a2);
            float3x3 rz = quatToMatrix(quatConj(qrGivensQuat<2>(p.a1, p.a2)));
            CHECK(Close(float3(rho, 0, 0), mul(rz, float3(p.a1, p.a2, 0)), 1e-5f));
            float3x3 ry = quatToMatrix(quatConj(qrGivensQuat<1>(p.a1, p.a2)));
            CHECK(Close(float3(rho, 0, 0), mul(ry, float3(p.a1, 0, p.a2)), 1e-5f));
            float3x3 rx = quatToMatrix(quatConj(qrGivensQuat<0>(p.a1, p.a2)));
            CHECK(Close(float3(0, rho, 0), mul(rx, float3(0, p.a1, p.a2)), 1e-5f));
        }
        CHECK(sameBits(float4(0, 0, 0, 1), qrGivensQuat<2>(0.0f, 0.0f)));
        CHECK(sameBits(float4(0, 0, 0, 1), qrGivensQuat<1>(-0.0f, 1e-31f)));
        CHECK(sameBits(float4(0, 0, 1, 0), qrGivensQuat<2>(-1e-31f, 0.0f)));
        CHECK(sameBits(float4(0, -1, 0, 0), qrGivensQuat<1>(-1e-31f, 0.0f)));
        CHECK(sameBits(float4(1, 0, 0, 0), qrGivensQuat<0>(-1e-31f, 0.0f)));
        CHECK(sameBits(float4(0, 0, 0, 1), qrGivensQuat<0>(kNaN, 1.0f)));
    }

    TEST(svdInverse_WorksFor_Null_Column_float3x3)
    {
        CheckPenroseConditions(float3x3(float3(9, 1, 0), float3(3, 8, 0), float3(5, 6, 0)));
    }

    TEST(svdInverse_WorksFor_Null_Row_float3x3)
    {
        CheckPenroseConditions(float3x3(float3(9, 1, 2), float3(0, 0, 0), float3(5, 6, 7)));
    }

    TEST(svdInverse_WorksFor_Linear_Dependent_Column_float3x3)
    {
        CheckPenroseConditions(float3x3(float3(9, 4, 2), float3(3, 8, 4), float3(5, 14, 7)));
    }

    TEST(svdInverse_WorksFor_Linear_Dependent_Row_float3x3)
    {
        CheckPenroseConditions(float3x3(float3(9, 1, 2), float3(10, 12, 14), float3(5, 6, 7)));
    }

    TEST(svdInverse_WorksFor_Rotated_Zero_Scale_float3x3)
    {
        const float3x3 r = quatToMatrix(eulerToQuat(float3(10, 20, 30), kRotationOrderXYZ));
        const float3x3 a = mul(float3x3(r.m0, r.m1, r.m2 * float3(0.0f)), r);
        CheckPenroseConditions(a);
        CHECK(Close(transpose(a), svdInverse(a), 1e-4f));
        float4 u, v;
        float3 s;
        svd(a, u, s, v);
        CHECK(Close(float3(1, 1, 0), s, 1e-4f));

        // Scale axes below the cut-off are dropped; with none above it, the
        // result is the zero matrix.
        CHECK(Close(Diag(0.5f, 1, 0), svdInverse(Diag(2, 1, 1e-7f)), 1e-4f));
        CHECK(Close(Diag(0, 0, 0), svdInverse(Diag(9e-7f, 1e-7f, 0)), 0.0f));
        // Singular values far below the cut-off give rotation pairs too small
        // to normalize directly; they still drop out instead of making NaN.
        CHECK(Close(Diag(0, 0, 0), svdInverse(Diag(1e-10f, 2e-10f, 3e-10f)), 0.0f));
        CHECK(Close(Diag(0, 0, 0), svdInverse(Diag(1e-20f, 2e-20f, 3e-20f)), 0.0f));
        CHECK(Close(Diag(1, 0, 0), svdInverse(Diag(1, 1e-20f, 1e-20f)), 1e-6f));
        CHECK(Close(mul(Diag(0.5f, 0, 0), transpose(r)), svdInverse(mul(r, Diag(2, 1e-9f, 2e-9f))), 1e-6f));
        float3x3 zero = svdInverse(Diag(0, 0, 0));
        CHECK(Close(Diag(0, 0, 0), zero, 0.0f));
        // A NaN is not hidden by the cut-off.
        CHECK(isNaN(svdInverse(Diag(kNaN, 1, 1)).m0.x));
    }
}

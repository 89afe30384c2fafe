#include <cmath>

#include "Runtime/Math/Simd/vec-affine.h"
#include "Runtime/Math/Simd/vec-matrix.h"
#include "Runtime/Math/Simd/vec-test.h"
#include "Runtime/Testing/Testing.h"

using namespace math;
using namespace math::test;

UNIT_TEST_SUITE(vec_transform_tests)
{
    bool Close(const float3& expected, const float3& actual, float tol)
    {
        return all(actual - expected <= float3(tol)) && all(expected - actual <= float3(tol));
    }

    bool Close(const affineX& expected, const affineX& actual, float tol)
    {
        return Close(expected.rs.m0, actual.rs.m0, tol) && Close(expected.rs.m1, actual.rs.m1, tol) &&
               Close(expected.rs.m2, actual.rs.m2, tol) && Close(expected.t, actual.t, tol);
    }

    // The reference transform: a translation, a rotation and the given scale.
    affineX Reference(const float3& scale)
    {
        return affineX(float3(5, 6, 7), normalize(float4(1, 2, 3, 4)), scale);
    }

    TEST(transpose_Works)
    {
        float3x3 t = transpose(float3x3(float3(0, 1, 2), float3(4, 5, 6), float3(8, 9, 10)));
        CHECK(all(t.m0 == float3(0, 4, 8)));
        CHECK(all(t.m1 == float3(1, 5, 9)));
        CHECK(all(t.m2 == float3(2, 6, 10)));
        // Products act on columns; mul(a, b) applies b first.
        float3x3 m(float3(0, 1, 2), float3(4, 5, 6), float3(8, 9, 10));
        CHECK(all(mul(m, float3(1, 2, 3)) == float3(32, 38, 44)));
        CHECK(all(mul(mul(t, m), float3(1, 0, 0)) == mul(t, mul(m, float3(1, 0, 0)))));
        float4x4 m4(float4(1, 0, 0, 0), float4(0, 1, 0, 0), float4(0, 0, 1, 0), float4(5, 6, 7, 1));
        CHECK(all(mul(m4, float4(float3(1, 2, 3), 1.0f)) == float4(6, 8, 10, 1)));
        // A quaternion's matrix rotates like the quaternion, and a TRS scales,
        // rotates, then translates.
        const float h = 0.70710678f;
        float4 q(0, 0, h, h);
        float3x3 r = quatToMatrix(q);
        CHECK(Close(quatMulVec(q, float3(0.3f, -1.2f, 2.5f)), mul(r, float3(0.3f, -1.2f, 2.5f)), 1e-6f));
        CHECK(sameBits(float4(quatToMatrix(float4(0, 0, 0, 1)).m1.p), float4(0, 1, 0, 0)));
        affineX x = trsToAffine(trsX(float3(10, 0, 0), q, float3(2, 3, 4)));
        CHECK(Close(float3(10, 2, 0), mul(x.rs, float3(1, 0, 0)) + x.t, 1e-6f));
        affineX y = mul(x, affineX(float3x3(float3(1, 0, 0), float3(0, 1, 0), float3(0, 0, 1)), float3(1, 0, 0)));
        CHECK(Close(float3(10, 4, 0), mul(y.rs, float3(1, 0, 0)) + y.t, 1e-6f));
    }

    TEST(inverse_WorksFor_affineXWithTRS)
    {
        // Regular transforms, whatever their overall scale, invert on both
        // sides; a reflection is one of them. A translation of about 7 is
        // allowed a few units in its last place.
        const struct
        {
            float3 scale;
            float tol;
        } cases[] = {{float3(2, 3, 4), 1e-6f},
                     {float3(1, 1, 1), 2e-6f},
                     {float3(-2, 3, 4), 2e-6f},
                     {float3(2e5f, 3e5f, 4e5f), 2e-6f}};
        for (const auto& c : cases)
        {
            const affineX x = Reference(c.scale);
            const affineX inv = inverse(x);
            CHECK(Close(affineX(), mul(x, inv), c.tol));
            CHECK(Close(affineX(), mul(inv, x), 1e-5f));
        }
    }

    TEST(inverse_WorksFor_SingularAffineX)
    {
        // A zero scale axis (or two) is inverted in the least-squares sense:
        // x * inverse(x) * x gives x back, translation included.
        const float3 scales[] = {float3(0, 3, 4), float3(2, 0, 4), float3(0, 0, 4), float3(2, 3, 4e-9f)};
        for (const float3& s : scales)
        {
            const affineX x = Reference(s);
            CHECK(Close(x, mul(mul(x, inverse(x)), x), 5e-5f));
        }
        // Squashed onto a line or a plane by axes from 1e-3 down to 1e-19 of
        // the largest: the rotations of the decomposition then come from
        // pairs too small to normalize as they are, which must not turn into
        // NaN.
        for (int e = 3; e <= 19; ++e)
        {
            const float small = std::pow(10.0f, -float(e));
            const float3 squashed[] = {float3(1, small, small), float3(small, 2, -3 * small),
                                       float3(small, 0.1f * small, 5), float3(2, 3, small)};
            for (const float3& s : squashed)
            {
                const affineX x = Reference(s);
                CHECK(Close(x, mul(mul(x, inverse(x)), x), 5e-5f));
            }
        }
        // A NaN anywhere in the matrix fails the adjugate and reaches the
        // result through the pseudo-inverse.
        for (int column = 0; column < 3; ++column)
        {
            affineX x = Reference(float3(2, 3, 4));
            float3* m = &x.rs.m0;
            m[column].y = kNaN;
            affineX inv = inverse(x);
            CHECK(isNaN(inv.rs.m0.x + inv.rs.m1.y + inv.rs.m2.z + inv.t.x));
        }
    }

    TEST(inverse_WorksFor_affineXWithTR_PicoScale)
    {
        // The mean squared column length is about 1e-24 here, far above the
        // vanishing threshold: the inverse is exact to the same degree as at
        // unit scale, with a matrix of magnitude 1e12.
        const affineX x = Reference(float3(bits(0x2B8CBCCCu)));
        const affineX inv = inverse(x);
        CHECK(Close(affineX(), mul(x, inv), 2e-6f));
        CHECK_CLOSE(1e12f, float(length(inv.rs.m0)), 1e6f);
    }

    TEST(inverse_Returns_ZeroAffineX_For_ZeroRS)
    {
        const affineX zero(float3x3(float3(0.0f), float3(0.0f), float3(0.0f)), float3(0.0f));
        CHECK(Close(zero, inverse(Reference(float3(0, 0, 0))), 0.0f));

        // The threshold on the mean squared column length is strict: 1e-30
        // itself inverts, the next float below it vanishes.
        const float atThreshold = bits(0x26F99D6Eu); // its square times 0.333333 is 1e-30
        const float3x3 m(float3(atThreshold, 0, 0), float3(0.0f), float3(0.0f));
        const affineX inv = inverse(affineX(m, float3(1, 2, 3)));
        CHECK_CLOSE(1.0f, float(inv.rs.m0.x) * atThreshold, 1e-3f);
        CHECK_CLOSE(-1.0f, float(inv.t.x) * atThreshold, 1e-3f);
        const float3x3 below(float3(bits(0x26F99D6Du), 0, 0), float3(0.0f), float3(0.0f));
        CHECK(Close(zero, inverse(affineX(below, float3(1, 2, 3))), 0.0f));
    }

    TEST(adjInverse_WorksFor_float3x3WithNanoScale)
    {
        const float nano = bits(0x3089705Fu);
        float3x3 r;
        CHECK(adjInverse(float3x3(float3(nano, 0, 0), float3(0, nano, 0), float3(0, 0, nano)), r, 1e-30f));
        CHECK(all(r.m0 == float3(bits(0x4E6E6B28u), 0, 0)));
        CHECK(all(r.m1 == float3(0, bits(0x4E6E6B28u), 0)));
        CHECK(all(r.m2 == float3(0, 0, bits(0x4E6E6B28u))));
        // A reflection is inverted like any other matrix.
        float3x3 m(float3(0, 2, 0), float3(1, 0, 0), float3(0, 0, 4));
        CHECK(adjInverse(m, r, 1e-6f));
        float3x3 p = mul(r, m);
        CHECK(Close(float3(1, 0, 0), p.m0, 1e-6f) && Close(float3(0, 1, 0), p.m1, 1e-6f) &&
              Close(float3(0, 0, 1), p.m2, 1e-6f));
    }

    TEST(adjInverse_RetrunsFalseFor_float3x3WithPicoScale)
    {
        float3x3 r;
        CHECK(!adjInverse(float3x3(float3(1e-12f, 0, 0), float3(0, 1e-12f, 0), float3(0, 0, 1e-12f)), r, 1e-30f));
        // The output holds the undivided adjugate.
        CHECK_CLOSE(1e-24f, float(r.m0.x), 1e-30f);
        CHECK(!adjInverse(float3x3(float3(kNaN, 0, 0), float3(0, 1, 0), float3(0, 0, 1)), r, 1e-30f));
        CHECK(!adjInverse(float3x3(float3(1, 0, 0), float3(0, 1, 0), float3(0, 0, kNaN)), r, 1e-30f));
    }
}

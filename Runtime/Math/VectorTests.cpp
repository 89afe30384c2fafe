#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <sstream>

#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

namespace
{
bool SameBits(const Vector3f& a, const Vector3f& b)
{
    return FloatAsBits(a.x) == FloatAsBits(b.x) && FloatAsBits(a.y) == FloatAsBits(b.y) &&
           FloatAsBits(a.z) == FloatAsBits(b.z);
}

// The axis-angle rotation written out, as an independent check of the
// vector algorithms that turn a direction.
Vector3f Rotate(const Vector3f& axis, float angle, const Vector3f& p)
{
    return p * std::cos(angle) + Cross(axis, p) * std::sin(angle) + axis * Dot(axis, p) * (1.0f - std::cos(angle));
}
} // namespace

UNIT_TEST_SUITE(VectorMath)
{
    TEST(Constants_HaveTheirValues)
    {
        CHECK_EQUAL(0x3727C5ACu, FloatAsBits(Vector3f::epsilon));
        CHECK_EQUAL(0x3727C5ACu, FloatAsBits(Vector2f::epsilon));
        CHECK(Vector3f::zero == Vector3f(0, 0, 0) && Vector3f::one == Vector3f(1, 1, 1));
        CHECK(Vector3f::xAxis == Vector3f(1, 0, 0) && Vector3f::yAxis == Vector3f(0, 1, 0) &&
              Vector3f::zAxis == Vector3f(0, 0, 1));
        CHECK(Vector2f::xAxis == Vector2f(1, 0) && Vector2f::yAxis == Vector2f(0, 1));
        CHECK(Vector2f::infinityVec == Vector2f(Vector2f::infinity, Vector2f::infinity));
        CHECK(std::isinf(Vector3f::infinity) && Vector3f::infinity > 0);
        CHECK(Vector4f::one == Vector4f(1, 1, 1, 1) && Vector4f::zero == Vector4f(0, 0, 0, 0));
    }

    TEST(AbsOfEverySignPattern_IsOne)
    {
        CHECK(Abs(Vector2f(1, 1)) == Vector2f(1, 1));
        CHECK(Abs(Vector2f(-1, -1)) == Vector2f(1, 1));
        CHECK(Abs(Vector2f(-1, 1)) == Vector2f(1, 1));
    }

    TEST(ThreeFourFive_NormalizesExactly)
    {
        const Vector2f v(3, 4);
        CHECK_EQUAL(5.0f, Magnitude(v));
        CHECK_EQUAL(25.0f, SqrMagnitude(v));
        CHECK(Normalize(v) == Vector2f(0.6f, 0.8f));
        CHECK(NormalizeFast(v) == Vector2f(0.6f, 0.8f));
        CHECK(NormalizeSafe(v) == Vector2f(0.6f, 0.8f));
        CHECK(NormalizeFast(Vector3f(3, 4, 0)) == Vector3f(0.6f, 0.8f, 0));
        CHECK(NormalizeSafe(Vector3f(3e-6f, 4e-6f, 0)) == Vector3f::zero);
    }

    TEST(NormalizeFastest_StaysWithinItsBound)
    {
        const Vector3f inputs[] = {Vector3f(3, 4, 0), Vector3f(1e-3f, 2e-3f, -5e-4f), Vector3f(1e6f, -3e5f, 7e5f),
                                   Vector3f(0.1f, 0.1f, 0.1f)};
        for (const Vector3f& v : inputs)
        {
            const Vector3f fast = NormalizeFastest(v);
            const Vector3f exact = Normalize(v);
            for (int i = 0; i < 3; ++i)
                CHECK_CLOSE(exact[i], fast[i], 0.01f);
        }
    }

    TEST(Inverse_OfZeroIsInfinity)
    {
        CHECK(Inverse(Vector2f(2, 5)) == Vector2f(0.5f, 0.2f));
        CHECK(Inverse(Vector3f(2, 5, 1)) == Vector3f(0.5f, 0.2f, 1));
        CHECK_EQUAL(Vector2f::infinity, Inverse(Vector2f(0, 1)).x);
        CHECK_EQUAL(Vector3f::infinity, Inverse(Vector3f(1, 1, 0)).z);
    }

    TEST(IsFinite_FalseForAnyInfiniteOrNaNComponent)
    {
        const float inf = Vector3f::infinity;
        CHECK(IsFinite(Vector2f(1, 2)));
        CHECK(!IsFinite(Vector2f(inf, 0)));
        CHECK(!IsFinite(Vector2f(0, -inf)));
        CHECK(!IsFinite(Vector2f(inf, inf)));
        CHECK(!IsFinite(Vector3f(0, 0, std::nanf(""))));
    }

    TEST(SetGetPtrAndIndexing_FollowDeclarationOrder)
    {
        const float data3[] = {1, 5, 13};
        Vector3f v;
        v.Set(data3);
        CHECK(v == Vector3f(1, 5, 13));
        const Vector3f& cv = v;
        CHECK_EQUAL(1.0f, v.GetPtr()[0]);
        CHECK_EQUAL(5.0f, v.GetPtr()[1]);
        CHECK_EQUAL(13.0f, cv.GetPtr()[2]);
        const float data4[] = {1, 2, 3, 4};
        Vector4f w;
        w.Set(data4);
        CHECK(w.x == 1 && w.y == 2 && w.z == 3 && w.w == 4);
        const Vector2f u(2, 3);
        CHECK_EQUAL(2.0f, u[0]);
        CHECK_EQUAL(3.0f, u[1]);
    }

    TEST(CompareApproximately_UsesSquaredDistanceAgainstSquaredEpsilon)
    {
        CHECK(CompareApproximately(1.0f, 1.0f + 9e-7f));
        CHECK(!CompareApproximately(1.0f, 1.0f + 3e-6f));
        CHECK(CompareApproximately(Vector3f(1, 0, 0), Vector3f(1 + 9e-6f, 0, 0)));
        CHECK(!CompareApproximately(Vector3f(1, 0, 0), Vector3f(1, 8e-6f, 8e-6f)));
        CHECK(!CompareApproximately(Vector3f(1, 0, 0), Vector3f(std::nanf(""), 0, 0)));
        CHECK(IsNormalized(Vector3f(1, 0, 0)));
        CHECK(!IsNormalized(Vector3f(1.001f, 0, 0)));
    }

    PARAMETRIC_TEST_SOURCE(NormalizeRobust_TinyAndHugeVectors, (float, float, float))
    {
        testCase.WithValues(2.5e-5f, 3.1e-5f, 1.2e-5f);
        testCase.WithValues(2.3e-5f, 2.1e-5f, 3.2e-5f);
        testCase.WithValues(-1.1e-5f, 0.0f, 1.2e-5f);
        testCase.WithValues(3e38f, -2e38f, 1e38f);
        testCase.WithValues(0.0f, 0.0f, -7.0f);
        testCase.WithValues(1.0f, 1.0f, 1.0f);
    }
    PARAMETRIC_TEST(NormalizeRobust_TinyAndHugeVectors, (float x, float y, float z))
    {
        const Vector3f v(x, y, z);
        float invLength = 0;
        const Vector3f n = NormalizeRobust(v, invLength);
        CHECK(IsNormalized(n));
        // Same direction: the exact length in double scales it back to v.
        const double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
        for (int i = 0; i < 3; ++i)
            CHECK_CLOSE(v[i] / length, double(n[i]), 1e-6);
        CHECK_CLOSE(1.0 / length, double(invLength), 1e-6 / length);
    }

    TEST(NormalizeRobust_PinnedInverseLength)
    {
        float invLength = 0;
        NormalizeRobust(Vector3f(2.3e-5f, 2.1e-5f, 3.2e-5f), invLength);
        CHECK_CLOSE(22394.295f, invLength, 0.002f);
    }

    TEST(NormalizeRobust_OfZeroOrBelowTolerance_IsYAxis)
    {
        const Vector3f inputs[] = {Vector3f(0, 0, 0), Vector3f(1e-5f, -1e-5f, 5e-6f), Vector3f(-9e-6f, 0, 0)};
        for (const Vector3f& v : inputs)
        {
            float invLength = -1;
            float invScaled = -1, maxComponent = -1;
            CHECK(NormalizeRobust(v, invLength) == Vector3f(0, 1, 0));
            CHECK_EQUAL(0.0f, invLength);
            NormalizeRobust(v, invScaled, maxComponent);
            CHECK_EQUAL(0.0f, invScaled);
            CHECK_EQUAL(1.0f, maxComponent);
        }
    }

    TEST(NormalizeRobust_IgnoresComponentsBelowTolerance)
    {
        // The 1e-5 component is dropped, so the result lies in the x-y plane.
        const Vector3f n = NormalizeRobust(Vector3f(3e-4f, -4e-4f, 1e-5f));
        CHECK_EQUAL(0.0f, n.z);
        CHECK_CLOSE(0.6f, n.x, 1e-6f);
        CHECK_CLOSE(-0.8f, n.y, 1e-6f);
    }

    TEST(OrthoNormalVectorFast_IsUnitAndPerpendicular)
    {
        const Vector3f inputs[] = {Vector3f(0, 0, 1), Vector3f(0, 0, -1), Vector3f(1, 0, 0),
                                   Normalize(Vector3f(1, 2, 3)), Normalize(Vector3f(-0.2f, 0.1f, 0.7f))};
        for (const Vector3f& n : inputs)
        {
            const Vector3f p = OrthoNormalVectorFast(n);
            CHECK(IsNormalized(p));
            CHECK_CLOSE(0.0f, Dot(n, p), 1e-6f);
        }
    }

    TEST(OrthoNormalize_FallsBackForDegenerateVectors)
    {
        Vector3f u(0, 0, 0), v(0, 3, 0);
        OrthoNormalize(&u, &v);
        CHECK(u == Vector3f(1, 0, 0));
        CHECK(v == Vector3f(0, 1, 0));

        u = Vector3f(0, 0, 2);
        v = Vector3f(0, 0, -5);
        OrthoNormalize(&u, &v);
        CHECK(u == Vector3f(0, 0, 1));
        CHECK(v == OrthoNormalVectorFast(Vector3f(0, 0, 1)));

        Vector3f a(2, 0, 0), b(1, 1, 0), c(4, 4, 0);
        OrthoNormalize(&a, &b, &c);
        CHECK(a == Vector3f(1, 0, 0));
        CHECK(CompareApproximately(b, Vector3f(0, 1, 0)));
        CHECK(CompareApproximately(c, Cross(a, b)));
    }

    TEST(OrthoNormalize_ThreeVectorsGiveAnOrthonormalBasis)
    {
        Vector3f u(1, 2, 3), v(-1, 0.5f, 2), w(0.3f, -2, 1);
        Vector3f fu = u, fv = v, fw = w;
        OrthoNormalize(&u, &v, &w);
        OrthoNormalizeFast(&fu, &fv, &fw);
        CHECK(IsNormalized(u) && IsNormalized(v) && IsNormalized(w));
        CHECK_CLOSE(0.0f, Dot(u, v), 1e-6f);
        CHECK_CLOSE(0.0f, Dot(u, w), 1e-6f);
        CHECK_CLOSE(0.0f, Dot(v, w), 1e-6f);
        CHECK(CompareApproximately(u, fu) && CompareApproximately(v, fv) && CompareApproximately(w, fw));
        // w keeps the side of the plane it started on.
        CHECK(Dot(w, Vector3f(0.3f, -2, 1)) > 0);
    }

    TEST(MoveTowards_StopsAtTargetOrMovesByMaxDistance)
    {
        const Vector3f current(1, 2, 3), target(1.1f, -2.2f, 3.3f);
        CHECK(SameBits(target, MoveTowards(current, target, 100.0f)));
        CHECK(SameBits(target, MoveTowards(current, target, Magnitude(target - current))));
        const Vector3f moved = MoveTowards(Vector3f(0, 0, 0), Vector3f(10, 0, 0), 2.5f);
        CHECK(CompareApproximately(Vector3f(2.5f, 0, 0), moved));
        // Farther than maxDistance but closer than the tolerance: no movement.
        CHECK(SameBits(current, MoveTowards(current, current + Vector3f(5e-6f, 0, 0), 1e-6f)));
    }

    TEST(RotateTowards_TurnsByAtMostMaxAngle)
    {
        const Vector3f result = RotateTowards(Vector3f(2, 0, 0), Vector3f(0, 3, 0), 0.5f, 0.25f);
        CHECK_CLOSE(2.25f, Magnitude(result), 1e-5f);
        CHECK_CLOSE(0.5f, std::acos(Dot(Normalize(result), Vector3f(1, 0, 0))), 1e-5f);
        CHECK(result.y > 0);
        CHECK_CLOSE(0.0f, result.z, 1e-6f);
        // A large angle stops at the target direction; the length may shrink too.
        const Vector3f reached = RotateTowards(Vector3f(2, 0, 0), Vector3f(0, 1, 0), 10.0f, 0.25f);
        CHECK(CompareApproximately(Vector3f(0, 1.75f, 0), reached));
    }

    TEST(RotateTowards_OppositeTurnsTheFullAngleAboutThePerpendicular)
    {
        const Vector3f current(0, 0, 2);
        const float angle = 0.3f;
        const Vector3f result = RotateTowards(current, Vector3f(0, 0, -2), angle, 0.0f);
        const Vector3f axis = OrthoNormalVectorFast(current / Magnitude(current));
        CHECK(CompareApproximately(Rotate(axis, angle, current), result));
    }

    TEST(RotateTowards_ParallelOrZero_BehavesAsMoveTowards)
    {
        const Vector3f a(1, 1, 0), b(3, 3, 0);
        CHECK(SameBits(MoveTowards(a, b, 0.5f), RotateTowards(a, b, 1.0f, 0.5f)));
        CHECK(SameBits(MoveTowards(Vector3f::zero, b, 0.5f), RotateTowards(Vector3f::zero, b, 1.0f, 0.5f)));
        CHECK(SameBits(MoveTowards(a, Vector3f::zero, 0.5f), RotateTowards(a, Vector3f::zero, 1.0f, 0.5f)));
    }

    TEST(Slerp_InterpolatesDirectionAndLength)
    {
        const Vector3f a(3, 0, 0), b(0, 5, 0);
        const Vector3f half = Slerp(a, b, 0.5f);
        CHECK_CLOSE(4.0f, Magnitude(half), 1e-5f);
        CHECK(CompareApproximately(Normalize(Vector3f(1, 1, 0)), Normalize(half)));
        // Not clamped: t = 2 turns 180 degrees and extrapolates the length.
        const Vector3f beyond = Slerp(a, b, 2.0f);
        CHECK(CompareApproximately(Vector3f(-7, 0, 0), beyond, 1e-4f));
        CHECK(SameBits(a * (1 - 0.25f) + Vector3f(6, 0, 0) * 0.25f, Slerp(a, Vector3f(6, 0, 0), 0.25f)));
    }

    TEST(Slerp_OfOppositeVectors_TurnsAboutThePerpendicular)
    {
        const Vector3f a(0, 2, 0), b(0, -4, 0);
        const Vector3f result = Slerp(a, b, 0.5f);
        const Vector3f axis = OrthoNormalVectorFast(a / Magnitude(a));
        CHECK(CompareApproximately(Rotate(axis, 1.5707964f, Vector3f(0, 1, 0)) * 3.0f, result));
    }

    TEST(StreamOperator_WritesBracedComponents)
    {
        std::ostringstream text;
        text << Vector3f(1, 2.5f, -3);
        CHECK_EQUAL(std::string("{x: 1, y: 2.5, z: -3}"), text.str());
    }

    struct RectCase
    {
        Rectf a, b, expected;
    };

    TEST(IntersectRects_PinnedOverlaps)
    {
        const Rectf whole(0, 0, 10, 10);
        const RectCase cases[] = {
            {whole, whole, whole},
            {whole, Rectf(0, 0, 5, 5), Rectf(0, 0, 5, 5)},
            {whole, Rectf(5, 0, 5, 5), Rectf(5, 0, 5, 5)},
            {Rectf(0, 5, 5, 5), whole, Rectf(0, 5, 5, 5)},
            {whole, Rectf(5, 5, 5, 5), Rectf(5, 5, 5, 5)},
            {whole, Rectf(1, 1, 8, 8), Rectf(1, 1, 8, 8)},
            {whole, Rectf(9.99f, 0.01f, 20, 20), Rectf(9.99f, 0.01f, 10.0f - 9.99f, 9.99f)},
            {Rectf(-5, -5, 10, 10), Rectf(0, 0, 10, 10), Rectf(0, 0, 5, 5)},
            // Apart: an empty rectangle at the larger minimum corner.
            {whole, Rectf(20, 30, 5, 5), Rectf(20, 30, 0, 0)},
            {whole, Rectf(10, 2, 5, 5), Rectf(10, 2, 0, 5)},
        };
        for (const RectCase& c : cases)
        {
            const Rectf r = IntersectRects(c.a, c.b);
            CHECK_CLOSE(c.expected.x, r.x, 0.0001f);
            CHECK_CLOSE(c.expected.y, r.y, 0.0001f);
            CHECK_CLOSE(c.expected.width, r.width, 0.0001f);
            CHECK_CLOSE(c.expected.height, r.height, 0.0001f);
            const Rectf swapped = IntersectRects(c.b, c.a);
            CHECK(r == swapped);
        }
        CHECK_EQUAL(10.0f - 9.99f, IntersectRects(whole, Rectf(9.99f, 0.01f, 20, 20)).width);
    }
}

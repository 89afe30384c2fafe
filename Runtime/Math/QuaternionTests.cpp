#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <random>

#include "Runtime/Math/FloatConversion.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
const float kPi = 3.14159265f;

Matrix3x3f PinnedRotation()
{
    Matrix3x3f m;
    m.SetBasis(Vector3f(0.4914965f, 0.8681684f, 0.06866428f), Vector3f(-0.805785f, 0.42343393f, 0.41402209f),
               Vector3f(0.3303661f, -0.25881904f, 0.90767336f));
    return m;
}

bool SameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon = 1e-5f)
{
    return std::fabs(std::fabs(Dot(a, b)) - 1.0f) <= epsilon;
}

bool SameBits(const Quaternionf& a, const Quaternionf& b)
{
    return FloatAsBits(a.x) == FloatAsBits(b.x) && FloatAsBits(a.y) == FloatAsBits(b.y) &&
           FloatAsBits(a.z) == FloatAsBits(b.z) && FloatAsBits(a.w) == FloatAsBits(b.w);
}

// The product as plain scalar code; faster forms must give its bits.
Quaternionf ReferenceProduct(const Quaternionf& a, const Quaternionf& b)
{
    return Quaternionf(a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
                       a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z);
}

// Equal bits, or NaN on both sides: the payload of a NaN is not pinned.
bool SameQuaternionFloat(float a, float b)
{
    return FloatAsBits(a) == FloatAsBits(b) || (a != a && b != b);
}
} // namespace

UNIT_TEST_SUITE(QuaternionMath)
{
    TEST(MatrixToQuaternion_RotatesLikeTheMatrix)
    {
        const Matrix3x3f m = PinnedRotation();
        Quaternionf q;
        MatrixToQuaternion(m, q);
        const Vector3f p(25.3f, 27.14f, 34.2f);
        const Vector3f expected = m.MultiplyPoint3(p);
        CHECK(CompareApproximately(expected, RotateVectorByQuat(q, p), 1e-3f));
        CHECK(CompareApproximately(expected, RotateVectorByQuat(-q, p), 1e-3f));
        CHECK_CLOSE(1.0f, Magnitude(q), 1e-6f);

        // Each partial sign flip is a different rotation.
        for (int pattern = 1; pattern < 8; ++pattern)
        {
            Quaternionf flipped = q;
            for (int i = 0; i < 3; ++i)
                if (pattern & (1 << i))
                    flipped[i] = -flipped[i];
            CHECK(!CompareApproximately(expected, RotateVectorByQuat(flipped, p), 1e-3f));
        }

        Matrix4x4f m4(m);
        m4.Get(0, 3) = 50; // translation plays no part
        Quaternionf q4;
        MatrixToQuaternion(m4, q4);
        CHECK(SameBits(q, q4));
    }

    TEST(MatrixToQuaternion_DiagonalCasesAndTies)
    {
        struct Case
        {
            Vector3f diagonal;
            Quaternionf expected;
        };
        const Case cases[] = {
            {Vector3f(2, 2, 2), Quaternionf(0, 0, 0, 1)},
            {Vector3f(-1, -1, 1), Quaternionf(0, 0, 1, 0)},
            {Vector3f(-1, 1, -1), Quaternionf(0, 1, 0, 0)},
            {Vector3f(1, -1, -1), Quaternionf(1, 0, 0, 0)},
            {Vector3f(-1, -1, -1), Quaternionf(1, 0, 0, 0)},
        };
        for (const Case& c : cases)
        {
            Matrix3x3f m;
            m.SetScale(c.diagonal);
            Quaternionf q;
            MatrixToQuaternion(m, q);
            CHECK(SameBits(c.expected, q));
        }
    }

    TEST(AxisAngle_QuarterTurnAboutZ)
    {
        const Quaternionf q = AxisAngleToQuaternion(Vector3f::zAxis, kPi / 2);
        CHECK_CLOSE(0.70710677f, q.z, 1e-7f);
        CHECK_CLOSE(0.70710677f, q.w, 1e-7f);
        CHECK(CompareApproximately(Vector3f(0, 1, 0), RotateVectorByQuat(q, Vector3f(1, 0, 0))));

        const Quaternionf safe = AxisAngleToQuaternionSafe(Vector3f(0, 0, 5), kPi / 2);
        CHECK(CompareApproximately(q.z, safe.z) && CompareApproximately(q.w, safe.w));
        CHECK(SameBits(Quaternionf(0, 0, 0, 1), AxisAngleToQuaternionSafe(Vector3f(1e-7f, 0, 0), 1.0f)));

        Vector3f axis;
        float angle;
        QuaternionToAxisAngle(Quaternionf(0, 0, 2 * 0.70710677f, 2 * 0.70710677f), &axis, &angle);
        CHECK_CLOSE(kPi / 2, angle, 1e-5f);
        CHECK(CompareApproximately(Vector3f::zAxis, axis));
        QuaternionToAxisAngle(Quaternionf(0, 0, 0, 1), &axis, &angle);
        CHECK(axis == Vector3f::xAxis);
        CHECK_EQUAL(0.0f, angle);
    }

    TEST(Product_AppliesTheRightOperandFirst)
    {
        const Quaternionf a = AxisAngleToQuaternion(Vector3f::zAxis, kPi / 2);
        const Quaternionf b = AxisAngleToQuaternion(Vector3f::xAxis, kPi / 2);
        // b takes y to z, then a leaves z alone.
        CHECK(CompareApproximately(Vector3f(0, 0, 1), RotateVectorByQuat(a * b, Vector3f(0, 1, 0))));
        Quaternionf abc;
        const Quaternionf c = AxisAngleToQuaternion(Vector3f::yAxis, 0.3f);
        CreateQuaternionFromAxisQuaternions(a, b, c, abc);
        CHECK(SameBits((a * b) * c, abc));
        CHECK(SameRotation(Quaternionf(0, 0, 0, 1), a * Inverse(a)));
    }

    TEST(Product_GivesTheReferenceBitsForAnyInput)
    {
        const float specials[] = {0.0f,
                                  -0.0f,
                                  1.0f,
                                  -1.0f,
                                  0.5f,
                                  1e-40f,
                                  -1e-40f,
                                  std::numeric_limits<float>::max(),
                                  -std::numeric_limits<float>::max(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  std::numeric_limits<float>::quiet_NaN(),
                                  1e-30f,
                                  3e19f};
        std::mt19937 rng(4242);
        std::uniform_real_distribution<float> plain(-1.0f, 1.0f);
        std::uniform_int_distribution<int> percent(0, 99);
        std::uniform_int_distribution<size_t> pick(0, std::size(specials) - 1);
        auto component = [&](int specialPercent)
        { return percent(rng) < specialPercent ? specials[pick(rng)] : plain(rng); };
        int failures = 0;
        for (int i = 0; i < 20000; ++i)
        {
            // Plain unit-range values, then more and more special ones;
            // signed zeros decide the sign of zero results.
            const int share = i < 5000 ? 0 : i < 10000 ? 10 : i < 15000 ? 40 : 100;
            const Quaternionf a(component(share), component(share), component(share), component(share));
            const Quaternionf b(component(share), component(share), component(share), component(share));
            const Quaternionf expected = ReferenceProduct(a, b);
            const Quaternionf actual = a * b;
            for (int k = 0; k < 4; ++k)
                failures += !SameQuaternionFloat(expected[k], actual[k]);
        }
        CHECK_EQUAL(0, failures);
        // Exact zeros: -0 results where every term is a negative zero.
        const Quaternionf z = Quaternionf(-0.0f, 0.0f, -0.0f, 0.0f) * Quaternionf(0.0f, -0.0f, 0.0f, -0.0f);
        const Quaternionf zr =
            ReferenceProduct(Quaternionf(-0.0f, 0.0f, -0.0f, 0.0f), Quaternionf(0.0f, -0.0f, 0.0f, -0.0f));
        CHECK(SameBits(zr, z));
    }

    TEST(NormalizeSafe_OfTinyQuaternionIsIdentity)
    {
        CHECK(SameBits(Quaternionf(0, 0, 0, 1), NormalizeSafe(Quaternionf(1e-6f, 0, 0, 0))));
        CHECK(SameBits(Quaternionf(0, 0.6f, 0, 0.8f), NormalizeSafe(Quaternionf(0, 3, 0, 4))));
    }

    TEST(Slerp_ShortArcAndLerpFallback)
    {
        const Quaternionf q = Normalize(Quaternionf(0.1f, -0.4f, 0.3f, 0.8f));
        for (float t : {-0.5f, 0.0f, 0.3f, 1.0f, 2.0f})
            CHECK(SameRotation(q, Slerp(q, -q, t), 1e-6f));

        // Far apart: the spherical formula, with a constant angular speed.
        const Quaternionf a(0, 0, 0, 1);
        const Quaternionf b = AxisAngleToQuaternion(Vector3f::yAxis, 2.0f);
        const Quaternionf quarter = Slerp(a, b, 0.25f);
        CHECK(SameRotation(AxisAngleToQuaternion(Vector3f::yAxis, 0.5f), quarter));
        CHECK_CLOSE(1.0f, Magnitude(quarter), 1e-6f);
        // Through the negated end the result takes the shorter arc.
        CHECK(SameRotation(quarter, Slerp(a, -b, 0.25f)));
        // Extrapolation is not clamped.
        CHECK(SameRotation(AxisAngleToQuaternion(Vector3f::yAxis, 3.0f), Slerp(a, b, 1.5f), 1e-5f));

        // Close rotations (|dot| >= 0.95) take the normalized lerp exactly.
        const Quaternionf near = AxisAngleToQuaternion(Vector3f::xAxis, 0.5f);
        CHECK(Dot(a, near) >= 0.95f);
        CHECK(SameBits(Lerp(a, near, 0.4f), Slerp(a, near, 0.4f)));
        CHECK(SameBits(Lerp(a, -near, 0.4f), Slerp(a, -near, 0.4f)));
    }

    TEST(AngularDistance_IsInZeroToPi)
    {
        const Quaternionf q = Normalize(Quaternionf(0.5f, 0.5f, -0.5f, 0.5f));
        CHECK_EQUAL(0.0f, AngularDistance(q, -q));
        CHECK_EQUAL(0.0f, AngularDistance(q, q)); // a dot rounded above one is clamped
        CHECK_CLOSE(kPi, AngularDistance(Quaternionf(0, 0, 0, 1), Quaternionf(1, 0, 0, 0)), 1e-6f);
        CHECK_CLOSE(0.7f, AngularDistance(Quaternionf(0, 0, 0, 1), AxisAngleToQuaternion(Vector3f::zAxis, -0.7f)),
                    1e-5f);
    }

    TEST(LookRotation_BuildsTheBasisOrLeavesTheOutput)
    {
        Quaternionf q(9, 9, 9, 9);
        CHECK(LookRotationToQuaternion(Vector3f(0, 0, 1), Vector3f(0, 1, 0), &q));
        CHECK(SameRotation(Quaternionf(0, 0, 0, 1), q, 1e-7f));

        CHECK(LookRotationToQuaternion(Vector3f(3, 0, 0), Vector3f(0, 2, 0.1f), &q));
        CHECK(CompareApproximately(Vector3f(1, 0, 0), RotateVectorByQuat(q, Vector3f::zAxis)));
        // +y lies in the plane of view and up.
        CHECK(CompareApproximately(Normalize(Vector3f(0, 2, 0.1f)), RotateVectorByQuat(q, Vector3f::yAxis)));

        const Quaternionf preset(1, 2, 3, 4);
        const Vector3f failing[][2] = {{Vector3f(0, 0, 0), Vector3f(0, 1, 0)},
                                       {Vector3f(0, 1, 0), Vector3f(0, 1, 0)},
                                       {Vector3f(0, 0, 1), Vector3f(0, 0, 0)},
                                       {Vector3f(std::nanf(""), 0, 1), Vector3f(0, 1, 0)}};
        for (const auto& c : failing)
        {
            q = preset;
            CHECK(!LookRotationToQuaternion(c[0], c[1], &q));
            CHECK(SameBits(preset, q));
        }
    }

    TEST(FromTo_TurnsOneDirectionIntoTheOther)
    {
        const Vector3f from(1, 2, 3), to(-2, 0.5f, 1);
        const Quaternionf q = FromToQuaternionSafe(from, to);
        CHECK(CompareApproximately(Normalize(to), RotateVectorByQuat(q, Normalize(from))));
        CHECK(SameRotation(q, FromToQuaternion(Normalize(from), Normalize(to))));

        const Quaternionf same = FromToQuaternionSafe(Vector3f(0, 2, 0), Vector3f(0, 5, 0));
        CHECK(SameBits(Quaternionf(0, 0, 0, 1), same));
        const Quaternionf opposite = FromToQuaternionSafe(Vector3f(1, 0, 0), Vector3f(-3, 0, 0));
        CHECK(CompareApproximately(Vector3f(-1, 0, 0), RotateVectorByQuat(opposite, Vector3f(1, 0, 0))));

        CHECK(SameBits(Quaternionf(0, 0, 0, 1), FromToQuaternionSafe(Vector3f::zero, to)));
        CHECK(SameBits(Quaternionf(0, 0, 0, 1), FromToQuaternionSafe(from, Vector3f(0, 5e-6f, 0))));
    }

    TEST(SetFromToRotation_ParallelAndOpposite)
    {
        Matrix3x3f m;
        m.SetFromToRotation(Normalize(Vector3f(1, 2, 2)), Normalize(Vector3f(1, 2, 2)));
        CHECK_ARRAY_EQUAL(Matrix3x3f::identity.m_Data, m.m_Data, 9);
        m.SetFromToRotation(Vector3f(1, 0, 0), Vector3f(-1, 0, 0));
        Matrix3x3f halfTurn;
        halfTurn.SetScale(Vector3f(-1, 1, -1));
        CHECK_ARRAY_EQUAL(halfTurn.m_Data, m.m_Data, 9);
    }
}

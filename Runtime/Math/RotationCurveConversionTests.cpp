#include "Runtime/Testing/Testing.h"

#include <cmath>

#include "Runtime/Math/CurveTestUtility.h"
#include "Runtime/Math/CurveUtility.h"
#include "Runtime/Math/EulerRotation.h"
#include "Runtime/Math/RotationCurveConversion.h"

namespace
{
using namespace CurveTestUtility;

// Rotation of angle (radians) about y, and its derivative for a rate in
// radians per second.
Quaternionf AboutY(float angle)
{
    return Quaternionf(0.0f, std::sin(angle * 0.5f), 0.0f, std::cos(angle * 0.5f));
}
Quaternionf AboutYRate(float angle, float rate)
{
    return Quaternionf(0.0f, 0.5f * rate * std::cos(angle * 0.5f), 0.0f, -0.5f * rate * std::sin(angle * 0.5f));
}

bool SameRotation(const Quaternionf& a, const Quaternionf& b, float epsilon)
{
    return std::fabs(std::fabs(Dot(Normalize(a), Normalize(b))) - 1.0f) <= epsilon;
}

const Quaternionf kIdentity(0, 0, 0, 1);
const Quaternionf kMinusIdentity(0, 0, 0, -1);
} // namespace

UNIT_TEST_SUITE(RotationCurveConversion)
{
    TEST(Continuity_StartsFromTheLastKey_LoopFrameFromTheOneBefore)
    {
        const Quaternionf slope(0.1f, 0.2f, 0.3f, 0.4f);
        QuatCurve preserve = MakeQuatCurve({QKey(0, kIdentity, slope, slope), QKey(1, kMinusIdentity)});
        EnsureQuaternionContinuityPreserveSlope(preserve);
        CHECK(preserve.GetKey(0).value == kMinusIdentity);
        CHECK(preserve.GetKey(0).inSlope == -slope);
        CHECK(preserve.GetKey(0).outSlope == -slope);
        CHECK(preserve.GetKey(1).value == kMinusIdentity);

        QuatCurve recalculate = MakeQuatCurve({QKey(0, kIdentity, slope, slope), QKey(1, kMinusIdentity)});
        EnsureQuaternionContinuityAndRecalculateSlope(recalculate);
        CHECK(recalculate.GetKey(0).value == kMinusIdentity);
        CHECK(recalculate.GetKey(0).outSlope == Quaternionf(0, 0, 0, 0));

        FloatCurve x = MakeCurve({{0, 0}, {1, 0}}), y = MakeCurve({{0, 0}, {1, 0}}), z = MakeCurve({{0, 0}, {1, 0}}),
                   w = MakeCurve({{0, 1}, {1, -1}});
        FloatCurve* parts[4] = {&x, &y, &z, &w};
        EnsureQuaternionContinuity(parts);
        CHECK_EQUAL(-1.0f, w.GetKey(0).value);
        CHECK_EQUAL(-1.0f, w.GetKey(1).value);
        CHECK_EQUAL(0.0f, w.GetKey(0).outSlope);

        QuatCurve loop = MakeQuatCurve({QKey(0, kIdentity), QKey(1, kMinusIdentity)});
        EnsureQuaternionContinuityLoopFrame(loop);
        CHECK(loop.GetKey(0).value == kIdentity);
        CHECK(loop.GetKey(1).value == kIdentity);
    }

    TEST(Continuity_DotOfZeroIsKept_AndEveryNeighbourEndsAligned)
    {
        QuatCurve orthogonal = MakeQuatCurve({QKey(0, Quaternionf(1, 0, 0, 0)), QKey(1, kIdentity)});
        EnsureQuaternionContinuityPreserveSlope(orthogonal);
        CHECK(orthogonal.GetKey(0).value == Quaternionf(1, 0, 0, 0));

        QuatCurve flips;
        for (int i = 0; i < 8; ++i)
        {
            const Quaternionf q = AboutY(0.4f * i);
            flips.AddKey(QKey(static_cast<float>(i), i % 3 == 1 ? -q : q));
        }
        EnsureQuaternionContinuityAndRecalculateSlope(flips);
        for (int i = 0; i + 1 < 8; ++i)
            CHECK(Dot(flips.GetKey(i).value, flips.GetKey(i + 1).value) > 0.0f);
        // Slopes recomputed on the aligned values.
        CHECK(flips.GetKey(3).outSlope.y * flips.GetKey(3).value.w > 0.0f);
    }

    TEST(Continuity_OfFourCurves_NeedsAllFourWithEqualCounts)
    {
        FloatCurve x = MakeCurve({{0, 0}, {1, 0}}), y = MakeCurve({{0, 0}, {1, 0}}), z = MakeCurve({{0, 0}, {1, 0}}),
                   w = MakeCurve({{0, 1}, {1, -1}}), shortW = MakeCurve({{0, 1}});
        FloatCurve* missing[4] = {&x, &y, nullptr, &w};
        EnsureQuaternionContinuity(missing);
        CHECK_EQUAL(1.0f, w.GetKey(0).value);
        FloatCurve* uneven[4] = {&x, &y, &z, &shortW};
        EnsureQuaternionContinuity(uneven);
        CHECK_EQUAL(1.0f, shortW.GetKey(0).value);
        CHECK_EQUAL(1.0f, w.GetKey(0).value);
    }

    TEST(ToEuler_ConstantCurveIsFlatZero)
    {
        QuatCurve curve = MakeQuatCurve({QKey(0, kIdentity), QKey(1, kIdentity)});
        curve.SetPreInfinity(kWrapModeLoop);
        curve.m_PostInfinity = 11; // out of range: the copies sanitize it
        FloatCurve ex, ey, ez;
        ex.SetRotationOrder(math::kRotationOrderXYZ);
        FloatCurve* euler[3] = {&ex, &ey, &ez};
        QuaternionCurveToEulerCurve(curve, euler);
        for (FloatCurve* axis : euler)
        {
            CHECK_EQUAL(2, axis->GetKeyCount());
            for (int i = 0; i < 2; ++i)
            {
                CHECK_EQUAL(static_cast<float>(i), axis->GetKey(i).time);
                CHECK_EQUAL(0.0f, axis->GetKey(i).value);
                CHECK_EQUAL(0.0f, axis->GetKey(i).inSlope);
                CHECK_EQUAL(0.0f, axis->GetKey(i).outSlope);
            }
            CHECK_EQUAL(kWrapModeLoop, axis->GetPreInfinity());
            CHECK_EQUAL(2, axis->m_PostInfinity);
        }
        CHECK_EQUAL(math::kRotationOrderXYZ, ex.GetRotationOrder());
    }

    // A turn about y at 0.8 radians per second, in the default order ZXY,
    // where y is an outer angle: the Euler slopes follow the rate, also
    // across the +-180 degree seam, where the key values jump by a turn and
    // the points along the slopes of the key at 177.6 degrees lie past it.
    TEST(ToEuler_SlopesFollowTheRate_AcrossTheSeam)
    {
        const float rate = 0.8f;
        QuatCurve curve;
        for (int i = 0; i <= 8; ++i)
        {
            const float t = 0.5f * i;
            const float angle = rate * t + 0.3f;
            curve.AddKey(QKey(t, AboutY(angle), AboutYRate(angle, rate), AboutYRate(angle, rate)));
        }
        EnsureQuaternionContinuityPreserveSlope(curve);
        FloatCurve ex, ey, ez;
        FloatCurve* euler[3] = {&ex, &ey, &ez};
        QuaternionCurveToEulerCurve(curve, euler);
        const float degreesPerSecond = rate * 57.2957764f;
        for (int i = 0; i <= 8; ++i)
        {
            const float expected = std::remainder((rate * 0.5f * i + 0.3f) * 57.2957764f, 360.0f);
            CHECK(std::fabs(std::remainder(ey.GetKey(i).value - expected, 360.0f)) < 1e-3f);
            CHECK_CLOSE(degreesPerSecond, ey.GetKey(i).inSlope, 0.01f * degreesPerSecond);
            CHECK_CLOSE(degreesPerSecond, ey.GetKey(i).outSlope, 0.01f * degreesPerSecond);
            CHECK_CLOSE(0.0f, ex.GetKey(i).outSlope, 1e-3f);
            CHECK_CLOSE(0.0f, ez.GetKey(i).inSlope, 1e-3f);
        }
        CHECK(ey.GetKey(8).value < 0.0f); // 3.5 radians: past 180 degrees, not unwrapped
    }

    // Without a neighbour, or with one at the same time, there is no step to
    // take a slope over: the slope is 0, never infinite or NaN.
    TEST(ToEuler_SingleKeyAndEqualTimes_GiveFlatSlopes)
    {
        const Quaternionf quarter = AboutY(1.57079633f);
        QuatCurve single = MakeQuatCurve({QKey(2, quarter, AboutYRate(1.57f, 1), AboutYRate(1.57f, 1))});
        FloatCurve ex, ey, ez;
        FloatCurve* euler[3] = {&ex, &ey, &ez};
        QuaternionCurveToEulerCurve(single, euler);
        CHECK_EQUAL(1, ey.GetKeyCount());
        CHECK_EQUAL(2.0f, ey.GetKey(0).time);
        CHECK_CLOSE(90.0f, ey.GetKey(0).value, 1e-3f);
        for (FloatCurve* axis : euler)
        {
            CHECK_EQUAL(0.0f, axis->GetKey(0).inSlope);
            CHECK_EQUAL(0.0f, axis->GetKey(0).outSlope);
        }

        QuatCurve twins;
        twins.AddKeyBackFast(QKey(1, kIdentity, AboutYRate(0, 1), AboutYRate(0, 1)));
        twins.AddKeyBackFast(QKey(1, quarter, AboutYRate(1.57f, 1), AboutYRate(1.57f, 1)));
        QuaternionCurveToEulerCurve(twins, euler);
        for (FloatCurve* axis : euler)
            for (int i = 0; i < 2; ++i)
            {
                CHECK_EQUAL(0.0f, axis->GetKey(i).inSlope);
                CHECK_EQUAL(0.0f, axis->GetKey(i).outSlope);
            }

        // Keys that normalize to nothing read as the identity.
        QuatCurve zeros = MakeQuatCurve({QKey(0, Quaternionf(0, 0, 0, 0)), QKey(1, Quaternionf(0, 0, 0, 0))});
        QuaternionCurveToEulerCurve(zeros, euler);
        CHECK_EQUAL(0.0f, ey.GetKey(1).value);
        CHECK_EQUAL(0.0f, ey.GetKey(1).inSlope);
    }

    TEST(FromEuler_SingleKeysAndEmptyCurves)
    {
        const FloatCurve x = MakeCurve({{0, 0}}), y = MakeCurve({{0, 90}}), z = MakeCurve({{0, 0}});
        QuatCurve curve;
        curve.SetRotationOrder(math::kRotationOrderXYZ);
        EulerToQuaternionCurve(x, y, z, curve);
        CHECK_EQUAL(1, curve.GetKeyCount());
        CHECK_EQUAL(0.0f, curve.GetKey(0).time);
        CHECK(SameRotation(AxisAngleToQuaternion(Vector3f::yAxis, 1.57079633f), curve.GetKey(0).value, 1e-6f));
        CHECK(curve.GetKey(0).inSlope == Quaternionf(0, 0, 0, 0));
        CHECK(curve.GetKey(0).outSlope == Quaternionf(0, 0, 0, 0));
        CHECK_EQUAL(math::kRotationOrderXYZ, curve.GetRotationOrder());

        const FloatCurve empty;
        CHECK(EvaluateQuaternionFromEulerCurves(empty, empty, empty, 3.0f) == kIdentity);
    }

    TEST(FromEuler_MergesKeyTimes_AndSlopesFollowTheRotation)
    {
        FloatCurve x = MakeCurve({Key(0, 0, 10, 10), Key(1, 10, 10, 10)});
        const FloatCurve y = MakeCurve({Key(0.5f, 30, 40, 40)});
        const FloatCurve z = MakeCurve({Key(0, -20, 5, 5), Key(1, 60, 90, 90)});
        x.SetRotationOrder(math::kRotationOrderYXZ);
        x.SetPostInfinity(kWrapModePingPong);
        QuatCurve curve;
        curve.AddKey(QKey(0.25f, Quaternionf(9, 9, 9, 9)));
        EulerToQuaternionCurve(x, y, z, curve);

        CHECK_EQUAL(4, curve.GetKeyCount());
        const float times[] = {0.0f, 0.25f, 0.5f, 1.0f};
        for (int i = 0; i < 4; ++i)
        {
            const QuatKey& key = curve.GetKey(i);
            CHECK_EQUAL(times[i], key.time);
            CHECK(SameRotation(EvaluateQuaternionFromEulerCurves(x, y, z, key.time), key.value, 1e-6f));
        }
        CHECK_EQUAL(kWrapModePingPong, curve.GetPostInfinity());
        CHECK_EQUAL(math::kRotationOrderZXY, curve.GetRotationOrder());
        for (int i = 0; i + 1 < 4; ++i)
            CHECK(Dot(curve.GetKey(i).value, curve.GetKey(i + 1).value) >= 0.0f);

        // The curve through the keys follows the rotation in between.
        for (int i = 0; i <= 20; ++i)
        {
            const float t = 0.05f * i;
            CHECK(SameRotation(EvaluateQuaternionFromEulerCurves(x, y, z, t), curve.Evaluate(t), 2e-4f));
        }
    }

    TEST(RoundTrip_QuaternionToEulerAndBack)
    {
        QuatCurve curve;
        for (int i = 0; i <= 6; ++i)
        {
            const float t = 0.25f * i;
            curve.AddKey(QKey(t, EulerToQuaternion(Vector3f(0.3f * t, 1.2f * t - 0.4f, -0.5f * t), math::kRotationOrderZXY)));
        }
        for (int i = 0; i <= 6; ++i)
            RecalculateSplineSlopeT(curve, i, 0.0f);
        FloatCurve ex, ey, ez;
        ex.SetRotationOrder(math::kRotationOrderZXY);
        FloatCurve* euler[3] = {&ex, &ey, &ez};
        QuaternionCurveToEulerCurve(curve, euler);
        for (int i = 0; i <= 6; ++i)
            CHECK(SameRotation(curve.GetKey(i).value, EvaluateQuaternionFromEulerCurves(ex, ey, ez, 0.25f * i), 1e-6f));
        for (int i = 0; i <= 30; ++i)
        {
            const float t = 0.05f * i;
            CHECK(SameRotation(curve.Evaluate(t), EvaluateQuaternionFromEulerCurves(ex, ey, ez, t), 1e-3f));
        }
    }
}

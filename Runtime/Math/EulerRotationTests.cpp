#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <cstdint>

#include "Runtime/Math/EulerRotation.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
const float kHalfPi = 1.57079633f;

const math::RotationOrder kOrders[] = {math::kRotationOrderXYZ, math::kRotationOrderXZY, math::kRotationOrderYZX,
                                       math::kRotationOrderYXZ, math::kRotationOrderZXY, math::kRotationOrderZYX};
// Axes in the order they are applied.
const int kAppliedAxes[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}, {1, 0, 2}, {2, 0, 1}, {2, 1, 0}};

Vector3f LaneWise(const Quaternionf& q, math::RotationOrder order)
{
    const math::float3 e = math::quatToEuler(math::float4(q.x, q.y, q.z, q.w), order);
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, e.p);
    return Vector3f(lanes[0], lanes[1], lanes[2]);
}

Vector3f AxisVector(int axis)
{
    return axis == 0 ? Vector3f::xAxis : (axis == 1 ? Vector3f::yAxis : Vector3f::zAxis);
}

// Angle of the rotation between two quaternions, after normalizing both.
float RotationError(const Quaternionf& a, const Quaternionf& b)
{
    const Quaternionf d = Inverse(Normalize(a)) * Normalize(b);
    const float c = std::fabs(d.w) / Magnitude(d);
    return 2.0f * std::acos(c > 1.0f ? 1.0f : c);
}

bool Near(const Vector3f& expected, const Vector3f& actual, float epsilon)
{
    return std::fabs(expected.x - actual.x) <= epsilon && std::fabs(expected.y - actual.y) <= epsilon &&
           std::fabs(expected.z - actual.z) <= epsilon;
}

// Small deterministic generator for sample quaternions.
struct Lcg
{
    uint32_t state;
    float Next()
    {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f;
    }
};
} // namespace

UNIT_TEST_SUITE(EulerRotation)
{
    TEST(EulerToQuaternion_AppliesTheFirstLetterFirst)
    {
        const Vector3f euler(0.3f, -1.1f, 2.2f);
        const Vector3f point(0.25f, -1.5f, 3.0f);
        for (int o = 0; o < 6; ++o)
        {
            Vector3f expected = point;
            for (int step = 0; step < 3; ++step)
            {
                const int axis = kAppliedAxes[o][step];
                expected = RotateVectorByQuat(AxisAngleToQuaternion(AxisVector(axis), euler[axis]), expected);
            }
            const Quaternionf q = EulerToQuaternion(euler, kOrders[o]);
            CHECK(Near(expected, RotateVectorByQuat(q, point), 1e-5f));
            CHECK_CLOSE(1.0f, Magnitude(q), 1e-6f);
        }
    }

    TEST(QuaternionToEuler_TwentyDegreesAboutY)
    {
        const Quaternionf q = AxisAngleToQuaternion(Vector3f::yAxis, 20.0f * 0.017453292f);
        CHECK(Near(Vector3f(0.0f, 0.34906587f, 0.0f), QuaternionToEuler(q, math::kRotationOrderZXY), 1e-6f));
        CHECK(Near(Vector3f(0.0f, 0.34906587f, 0.0f), LaneWise(q, math::kRotationOrderZXY), 1e-6f));
    }

    TEST(Identity_GivesZeroAnglesInEveryOrder)
    {
        for (math::RotationOrder order : kOrders)
        {
            // Exact zeros, of either sign.
            CHECK(QuaternionToEuler(Quaternionf::identity(), order) == Vector3f(0.0f, 0.0f, 0.0f));
            CHECK(LaneWise(Quaternionf::identity(), order) == Vector3f(0.0f, 0.0f, 0.0f));
        }
    }

    // Multiples of 30 degrees from -180 to 180 on every axis, each scaled by
    // 0.99 .. 1.009: the gimbal angles of every order are in the grid.
    TEST(RoundTrip_OverTheAngleGrid_StaysWithinTolerance)
    {
        float worstScalar = 0.0f, worstLaneWise = 0.0f;
        for (math::RotationOrder order : kOrders)
        {
            for (int i = 0; i <= 12; ++i)
                for (int j = 0; j <= 12; ++j)
                    for (int k = 0; k <= 12; ++k)
                        for (int m = 0; m < 20; ++m)
                        {
                            const float scale = static_cast<float>(m) * 0.001f + 0.99f;
                            const Vector3f e(scale * (static_cast<float>(i) * 0.52359879f - 3.14159274f),
                                             scale * (static_cast<float>(j) * 0.52359879f - 3.14159274f),
                                             scale * (static_cast<float>(k) * 0.52359879f - 3.14159274f));
                            const Quaternionf q = EulerToQuaternion(e, order);
                            const float scalar = RotationError(q, EulerToQuaternion(QuaternionToEuler(q, order), order));
                            const float lanes = RotationError(q, EulerToQuaternion(LaneWise(q, order), order));
                            // NaN must not slip through a maximum.
                            worstScalar = scalar > worstScalar || scalar != scalar ? scalar : worstScalar;
                            worstLaneWise = lanes > worstLaneWise || lanes != lanes ? lanes : worstLaneWise;
                        }
        }
        CHECK(worstScalar <= 0.0035f);
        CHECK(worstLaneWise <= 0.0045f);
    }

    // Middle axis at exactly +-90 degrees: the scalar form drops the axis
    // applied first, the lane-wise form the one applied last; both describe
    // the rotation.
    TEST(GimbalLock_ZeroesOppositeOuterAxes)
    {
        for (int o = 0; o < 6; ++o)
        {
            for (float middle : {kHalfPi, -kHalfPi})
            {
                Vector3f e;
                e[kAppliedAxes[o][0]] = 0.3f;
                e[kAppliedAxes[o][1]] = middle;
                e[kAppliedAxes[o][2]] = 0.4f;
                const Quaternionf q = EulerToQuaternion(e, kOrders[o]);
                const Vector3f scalar = QuaternionToEuler(q, kOrders[o]);
                const Vector3f lanes = LaneWise(q, kOrders[o]);
                CHECK_EQUAL(0.0f, scalar[kAppliedAxes[o][0]]);
                CHECK_EQUAL(0.0f, lanes[kAppliedAxes[o][2]]);
                CHECK_CLOSE(middle, scalar[kAppliedAxes[o][1]], 1e-3f);
                CHECK_CLOSE(middle, lanes[kAppliedAxes[o][1]], 1e-3f);
                CHECK(RotationError(q, EulerToQuaternion(scalar, kOrders[o])) <= 1e-3f);
                CHECK(RotationError(q, EulerToQuaternion(lanes, kOrders[o])) <= 1e-3f);
            }
        }
    }

    TEST(GimbalLock_XYZ_PinnedAngles)
    {
        const Quaternionf up = EulerToQuaternion(Vector3f(0.3f, kHalfPi, 0.4f), math::kRotationOrderXYZ);
        const Vector3f scalarUp = QuaternionToEuler(up, math::kRotationOrderXYZ);
        // The sine term rounds to 0.99999994, whose arc sine is 1.570451.
        CHECK_CLOSE(1.570451f, scalarUp.y, 2e-6f);
        CHECK(Near(Vector3f(0.0f, scalarUp.y, 0.1f), scalarUp, 1e-5f));
        CHECK(Near(Vector3f(-0.1f, kHalfPi, 0.0f), LaneWise(up, math::kRotationOrderXYZ), 1e-3f));

        const Quaternionf down = EulerToQuaternion(Vector3f(0.3f, -kHalfPi, 0.4f), math::kRotationOrderXYZ);
        CHECK(Near(Vector3f(0.0f, -kHalfPi, 0.7f), QuaternionToEuler(down, math::kRotationOrderXYZ), 1e-3f));
        CHECK(Near(Vector3f(0.7f, -kHalfPi, 0.0f), LaneWise(down, math::kRotationOrderXYZ), 1e-3f));
    }

    TEST(ScalarAndLaneWise_AgreeOutsideGimbalLock)
    {
        Lcg random = {12345u};
        int compared = 0;
        for (int n = 0; n < 2000; ++n)
        {
            const Quaternionf q =
                Normalize(Quaternionf(random.Next(), random.Next(), random.Next(), random.Next() + 0.01f));
            for (int o = 0; o < 6; ++o)
            {
                const Vector3f scalar = QuaternionToEuler(q, kOrders[o]);
                const Vector3f lanes = LaneWise(q, kOrders[o]);
                // Clear of gimbal lock, where the arc sine gets steep.
                if (std::fabs(scalar[kAppliedAxes[o][1]]) > 1.4f)
                    continue;
                ++compared;
                for (int axis = 0; axis < 3; ++axis)
                {
                    // The outer angles may land on either side of the +-pi seam.
                    const float d = std::remainder(scalar[axis] - lanes[axis], 6.28318531f);
                    CHECK(std::fabs(d) <= 2e-6f);
                }
            }
        }
        CHECK(compared > 2000);
    }

    TEST(ZeroQuaternion_ScalarGivesZeros_LaneWiseNaNInTheOuterAngles)
    {
        const Quaternionf zero(0.0f, 0.0f, 0.0f, 0.0f);
        CHECK(QuaternionToEuler(zero, math::kRotationOrderXYZ) == Vector3f(0.0f, 0.0f, 0.0f));
        const Vector3f lanes = LaneWise(zero, math::kRotationOrderXYZ);
        CHECK(std::isnan(lanes.x));
        CHECK_EQUAL(0.0f, lanes.y);
        CHECK(std::isnan(lanes.z));
    }

    // Orders outside the six values (from a damaged file, say) convert as
    // ZXY and never index a table out of range.
    TEST(OrderOutOfRange_ConvertsAsZXY)
    {
        const Quaternionf q = Normalize(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
        const Vector3f e(0.1f, 0.2f, 0.3f);
        for (int bad : {6, 7, -1, 0x7FFFFFFF})
        {
            const math::RotationOrder order = static_cast<math::RotationOrder>(bad);
            CHECK(!IsValidRotationOrder(bad));
            CHECK(EulerToQuaternion(e, order) == EulerToQuaternion(e, math::kRotationOrderZXY));
            CHECK(QuaternionToEuler(q, order) == QuaternionToEuler(q, math::kRotationOrderZXY));
            CHECK(LaneWise(q, order) == LaneWise(q, math::kRotationOrderZXY));
        }
    }
}

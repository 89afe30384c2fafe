#include "Runtime/Testing/Testing.h"

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/TransformEuler.h"
#include "Runtime/Transform/TransformMathTestFixture.h"

namespace
{
const float kDegreesToRadiansForTest = 3.14159265f / 180.0f;

Quaternionf AxisRotationDegrees(int axis, float degrees)
{
    const float h = degrees * kDegreesToRadiansForTest * 0.5f;
    Quaternionf q(0, 0, 0, std::cos(h));
    (&q.x)[axis] = std::sin(h);
    return q;
}

// Each order with the axes in the order they are applied to a vector, and
// the axis whose angle comes from the arc sine.
struct OrderCase
{
    math::RotationOrder order;
    int applied[3];
};

const OrderCase kOrderCases[] = {
    {math::kRotationOrderXYZ, {0, 1, 2}}, {math::kRotationOrderXZY, {0, 2, 1}}, {math::kRotationOrderYZX, {1, 2, 0}},
    {math::kRotationOrderYXZ, {1, 0, 2}}, {math::kRotationOrderZXY, {2, 0, 1}}, {math::kRotationOrderZYX, {2, 1, 0}},
};

// The product of the axis rotations, the first applied on the right.
Quaternionf Composed(const OrderCase& c, const Vector3f& degrees)
{
    const float* d = &degrees.x;
    const Quaternionf first = AxisRotationDegrees(c.applied[0], d[c.applied[0]]);
    const Quaternionf middle = AxisRotationDegrees(c.applied[1], d[c.applied[1]]);
    const Quaternionf last = AxisRotationDegrees(c.applied[2], d[c.applied[2]]);
    return (last * middle) * first;
}

const Vector3f kSampleAngles[] = {Vector3f(10, 20, 30), Vector3f(-70, 45, 170), Vector3f(135, -60, -15),
                                  Vector3f(0, 0, 45), Vector3f(89, -33, 1)};
} // namespace

UNIT_TEST_SUITE(TransformEuler)
{
    TEST_FIXTURE(TransformMathFixture, SetLocalEulerAngles_EveryOrder_ComposesTheAxisRotationsInItsOrder)
    {
        Transform& t = NewTransform();
        for (const OrderCase& c : kOrderCases)
        {
            for (const Vector3f& angles : kSampleAngles)
            {
                t.SetLocalEulerAngles(angles, c.order);
                CHECK_NEAR_ROTATION(Composed(c, angles), t.GetLocalRotation(), 2e-6f);
                // Read back and written again, the angles name the same rotation.
                const Quaternionf before = t.GetLocalRotation();
                t.SetLocalEulerAngles(t.GetLocalEulerAngles(c.order), c.order);
                CHECK_NEAR_ROTATION(before, t.GetLocalRotation(), 2e-5f);
            }
        }
    }

    TEST_FIXTURE(TransformMathFixture, GetLocalEulerAngles_OutsideGimbalLock_ReturnsTheAnglesWritten)
    {
        Transform& t = NewTransform();
        for (const OrderCase& c : kOrderCases)
        {
            t.SetLocalEulerAngles(Vector3f(10, 20, 30), c.order);
            CHECK_NEAR_VECTOR(Vector3f(10, 20, 30), t.GetLocalEulerAngles(c.order), 2e-3f);
            t.SetLocalRotation(Quaternionf(0, 0, 0, 1));
            CHECK(Vector3f(0, 0, 0) == t.GetLocalEulerAngles(c.order));
        }
    }

    TEST_FIXTURE(TransformMathFixture, GetLocalEulerAngles_MiddleAngleAtNinety_ZeroesTheLastAppliedAngle)
    {
        Transform& t = NewTransform();
        for (const OrderCase& c : kOrderCases)
        {
            for (float middle : {90.0f, -90.0f})
            {
                Vector3f angles(25, 25, 25);
                (&angles.x)[c.applied[1]] = middle;
                t.SetLocalEulerAngles(angles, c.order);
                const Quaternionf written = t.GetLocalRotation();
                const Vector3f read = t.GetLocalEulerAngles(c.order);
                CHECK_EQUAL(0.0f, (&read.x)[c.applied[2]]);
                CHECK_CLOSE(middle, (&read.x)[c.applied[1]], 0.5f);
                t.SetLocalEulerAngles(read, c.order);
                CHECK_NEAR_ROTATION(written, t.GetLocalRotation(), 2e-3f);
            }
        }
    }

    TEST_FIXTURE(TransformMathFixture, SetLocalEulerAngles_OneAxis_IsTheSameRotationUnderEveryOrder)
    {
        Transform& t = NewTransform();
        for (const OrderCase& c : kOrderCases)
        {
            t.SetLocalEulerAngles(Vector3f(0, 0, 45), c.order);
            CHECK_NEAR_ROTATION(AxisRotationDegrees(2, 45), t.GetLocalRotation(), 1e-6f);
        }
    }

    TEST_FIXTURE(TransformMathFixture, OrderZXY_NinetyAboutY_TurnsTheDirectionAndReadsBackInRange)
    {
        Transform& t = NewTransform();
        t.SetLocalEulerAngles(Vector3f(0, 90, 0), math::kRotationOrderZXY);
        CHECK_NEAR_VECTOR(Vector3f(3, 2, -1), t.TransformDirection(Vector3f(1, 2, 3)), 1e-5f);
        t.SetLocalEulerAngles(Vector3f(0, 270, 0), math::kRotationOrderZXY);
        CHECK_NEAR_VECTOR(Vector3f(0, -90, 0), t.GetLocalEulerAngles(math::kRotationOrderZXY), 1e-3f);
    }

    TEST_FIXTURE(TransformMathFixture, SetLocalEulerAngles_SameAnglesTwice_ReportsAtMostTheFirstTime)
    {
        Transform& t = NewTransform();
        const TransformAccess a = t.GetTransformAccess();
        t.SetLocalEulerAngles(Vector3f(10, 20, 30), math::kRotationOrderZXY);
        t.SetHasChangedDeprecated(false);
        t.SetLocalEulerAngles(Vector3f(10, 20, 30), math::kRotationOrderZXY);
        CHECK(!t.GetHasChangedDeprecated());
        CHECK_EQUAL(0, a.hierarchy->pendingLegacyChanges[a.index]);
    }

    TEST_FIXTURE(TransformMathFixture, NaNAngles_StoreTheIdentity)
    {
        Transform& t = NewTransform();
        t.SetLocalRotation(Quaternionf(0, 1, 0, 0));
        t.SetLocalEulerAngles(Vector3f(NAN, 0, 0), math::kRotationOrderZXY);
        CHECK(SameBits(Vector3f(0, 0, 0),
                       Vector3f(t.GetLocalRotation().x, t.GetLocalRotation().y, t.GetLocalRotation().z)));
        CHECK_EQUAL(1.0f, t.GetLocalRotation().w);
    }

    TEST_FIXTURE(TransformMathFixture, OutOfRangeOrder_IsRefusedWithAnArgumentError)
    {
        Transform& t = NewTransform();
        t.SetLocalEulerAngles(Vector3f(0, 90, 0), math::kRotationOrderZXY);
        const Quaternionf before = t.GetLocalRotation();
        for (int order : {6, -1, 1000})
        {
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Invalid rotation order");
            CHECK(!CheckRotationOrderArgument(order));
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Invalid rotation order");
            t.SetLocalEulerAngles(Vector3f(45, 0, 0), static_cast<math::RotationOrder>(order));
            CHECK_NEAR_ROTATION(before, t.GetLocalRotation(), 0.0f);
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Invalid rotation order");
            CHECK(SameBits(Vector3f(0, 0, 0), t.GetLocalEulerAngles(static_cast<math::RotationOrder>(order))));
        }
        for (const OrderCase& c : kOrderCases)
            CHECK(CheckRotationOrderArgument(c.order));
    }
}

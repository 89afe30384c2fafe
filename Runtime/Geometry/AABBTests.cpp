#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Capsule.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
const float kAabbInf = HUGE_VALF;
const float kNaN = std::nanf("");

bool SameBits(const Vector3f& a, const Vector3f& b)
{
    return std::memcmp(&a, &b, sizeof(Vector3f)) == 0;
}

Matrix4x4f FromColumns(const float (&columns)[4][4])
{
    Matrix4x4f m;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r)
            m.Get(r, c) = columns[c][r];
    return m;
}

Matrix4x4f Translation(const Vector3f& t)
{
    Matrix4x4f m;
    m.SetTranslate(t);
    return m;
}

// A rotation about y by a quarter turn, and the same with a placement: the
// matrix that the quaternion (0, sin 45, 0, cos 45) and a position stand for.
const Quaternionf kQuarterTurnY(0.0f, 0.70710677f, 0.0f, 0.70710677f);
Matrix4x4f QuarterTurnYAt(const Vector3f& position)
{
    const float columns[4][4] = {{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {position.x, position.y, position.z, 1}};
    return FromColumns(columns);
}

// Records the fields a Transfer hands over, with their type names.
struct TypeRecordingTransfer
{
    std::vector<std::string> names;
    std::vector<std::string> types;
    std::vector<const void*> addresses;
    template<class T>
    void Transfer(T& data, const char* name)
    {
        names.push_back(name);
        types.push_back(T::GetTypeString());
        addresses.push_back(&data);
    }
};

const AABB kUnitBoxAtOne(Vector3f(1, 1, 1), Vector3f(0.5f, 0.5f, 0.5f));
} // namespace

UNIT_TEST_SUITE(BoundingVolumes)
{
    TEST(IsInside_IsInclusiveAndLetsNaNThrough)
    {
        struct Case
        {
            Vector3f point;
            bool inside;
        };
        const Case cases[] = {
            {Vector3f(0.75f, 0.75f, 0.75f), true},  {Vector3f(0.25f, 0.25f, 0.25f), false},
            {Vector3f(1.5f, 1.0f, 1.0f), true},     {Vector3f(0.5f, 1.5f, 0.5f), true},
            {Vector3f(1.0f, 1.0f, 1.5001f), false}, {Vector3f(1.0f, 0.4999f, 1.0f), false},
            {Vector3f(kNaN, 1.0f, 1.0f), true},     {Vector3f(kNaN, kNaN, kNaN), true},
            {Vector3f(kNaN, 3.0f, 1.0f), false},
        };
        const MinMaxAABB minMax(kUnitBoxAtOne);
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.inside, kUnitBoxAtOne.IsInside(c.point));
            CHECK_EQUAL(c.inside, minMax.IsInside(c.point));
        }

        const AABB unbounded(Vector3f(1, 1, 1), Vector3f::infinityVec);
        CHECK(unbounded.IsInside(Vector3f(-1e20f, 1e20f, -1e20f)));
        CHECK(!MinMaxAABB().IsInside(Vector3f(3, 1, 7)));
        CHECK(!MinMaxAABB().IsInside(Vector3f(0, 0, 0)));
    }

    TEST(AABB_EncapsulateAndExpand)
    {
        AABB expanded = kUnitBoxAtOne;
        expanded.Expand(0.1f);
        CHECK(CompareApproximately(Vector3f(0.6f, 0.6f, 0.6f), expanded.GetExtent(), 1e-6f));
        CHECK_EQUAL(kUnitBoxAtOne.GetCenter(), expanded.GetCenter());

        AABB box = kUnitBoxAtOne;
        box.Encapsulate(Vector3f(0.7f, 0.7f, 0.7f));
        CHECK_EQUAL(Vector3f(1, 1, 1), box.GetCenter());
        CHECK_EQUAL(Vector3f(0.5f, 0.5f, 0.5f), box.GetExtent());
        box.Encapsulate(Vector3f(2, 2, 2));
        CHECK_EQUAL(Vector3f(1.25f, 1.25f, 1.25f), box.GetCenter());
        CHECK_EQUAL(Vector3f(0.75f, 0.75f, 0.75f), box.GetExtent());
        box.Expand(0.1f);
        CHECK(CompareApproximately(Vector3f(0.85f, 0.85f, 0.85f), box.GetExtent(), 1e-6f));
        CHECK_EQUAL(Vector3f(1.25f, 1.25f, 1.25f), box.GetCenter());
    }

    TEST(MinMaxAABB_EncapsulateExpandAndValidity)
    {
        const MinMaxAABB unit(Vector3f(1, 1, 1), Vector3f(2, 2, 2));
        MinMaxAABB box = unit;
        box.Expand(0.1f);
        CHECK(CompareApproximately(Vector3f(0.9f, 0.9f, 0.9f), box.GetMin(), 1e-6f));
        CHECK(CompareApproximately(Vector3f(2.1f, 2.1f, 2.1f), box.GetMax(), 1e-6f));

        box = unit;
        box.Expand(Vector3f(0.1f, 0.2f, 2.3f));
        CHECK(CompareApproximately(Vector3f(0.9f, 0.8f, -1.3f), box.GetMin(), 1e-6f));
        CHECK(CompareApproximately(Vector3f(2.1f, 2.2f, 4.3f), box.GetMax(), 1e-6f));

        box = unit;
        box.Encapsulate(AABB(Vector3f(-1, -1, -1), Vector3f(1, 1, 1)));
        CHECK_EQUAL(Vector3f(-2, -2, -2), box.GetMin());
        CHECK_EQUAL(Vector3f(2, 2, 2), box.GetMax());

        box = unit;
        box.Encapsulate(MinMaxAABB());
        CHECK_EQUAL(unit.GetMin(), box.GetMin());
        CHECK_EQUAL(unit.GetMax(), box.GetMax());

        MinMaxAABB fromInvalid;
        fromInvalid.Encapsulate(unit);
        CHECK_EQUAL(unit.GetMin(), fromInvalid.GetMin());
        CHECK_EQUAL(unit.GetMax(), fromInvalid.GetMax());

        MinMaxAABB point;
        CHECK(!point.IsValid());
        point.Encapsulate(Vector3f(3, 1, -7));
        CHECK(point.IsValid());
        CHECK_EQUAL(Vector3f(3, 1, -7), point.GetMin());
        CHECK_EQUAL(Vector3f(3, 1, -7), point.GetMax());

        // Only a corner wholly at its starting infinity makes the box invalid.
        struct Case
        {
            MinMaxAABB box;
            bool valid;
        };
        const Case cases[] = {
            {MinMaxAABB(Vector3f::infinityVec, Vector3f(1, 1, 1)), false},
            {MinMaxAABB(Vector3f(0, 0, 0), -Vector3f::infinityVec), false},
            {MinMaxAABB(Vector3f(kAabbInf, kAabbInf, 0), Vector3f(-kAabbInf, -kAabbInf, 0)), true},
            {MinMaxAABB(-Vector3f::infinityVec, Vector3f::infinityVec), true},
            {MinMaxAABB(Vector3f(2, 2, 2), Vector3f(1, 1, 1)), true},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.valid, c.box.IsValid());
    }

    TEST(Conversions_RoundTrip)
    {
        const MinMaxAABB minMax(kUnitBoxAtOne);
        CHECK_EQUAL(Vector3f(0.5f, 0.5f, 0.5f), minMax.GetMin());
        CHECK_EQUAL(Vector3f(1.5f, 1.5f, 1.5f), minMax.GetMax());
        const AABB back(minMax);
        CHECK_EQUAL(kUnitBoxAtOne.GetCenter(), back.GetCenter());
        CHECK_EQUAL(kUnitBoxAtOne.GetExtent(), back.GetExtent());
        CHECK_EQUAL(Vector3f(0, 0, 0), AABB::zero.GetCenter());
        CHECK_EQUAL(Vector3f(0, 0, 0), AABB::zero.GetExtent());
    }

    TEST(CalculateVertices_KeepTheirTwoOrders)
    {
        const Vector3f lo(-1, -2, -3), hi(4, 5, 6);
        const Vector3f byBits[8] = {Vector3f(-1, -2, -3), Vector3f(4, -2, -3), Vector3f(-1, 5, -3), Vector3f(4, 5, -3),
                                    Vector3f(-1, -2, 6),  Vector3f(4, -2, 6),  Vector3f(-1, 5, 6),  Vector3f(4, 5, 6)};
        const Vector3f byFaces[8] = {Vector3f(-1, -2, -3), Vector3f(4, -2, -3), Vector3f(4, 5, -3), Vector3f(-1, 5, -3),
                                     Vector3f(-1, -2, 6),  Vector3f(4, -2, 6),  Vector3f(4, 5, 6),  Vector3f(-1, 5, 6)};
        Vector3f corners[8];
        AABB(MinMaxAABB(lo, hi)).CalculateVertices(corners);
        CHECK_ARRAY_EQUAL(byBits, corners, 8);
        MinMaxAABB(lo, hi).CalculateVertices(corners);
        CHECK_ARRAY_EQUAL(byFaces, corners, 8);
    }

    TEST(ClosestPointAndSqrDistance_Agree)
    {
        struct Case
        {
            Vector3f point;
            Vector3f closest;
            float sqrDistance;
        };
        const Case cases[] = {
            {Vector3f(2, 2, 2), Vector3f(1.5f, 1.5f, 1.5f), 0.75f},
            {Vector3f(1, 1, 1), Vector3f(1, 1, 1), 0.0f},
            {Vector3f(1.5f, 1, 0.5f), Vector3f(1.5f, 1, 0.5f), 0.0f},
            {Vector3f(-1, 1.2f, 1), Vector3f(0.5f, 1.2f, 1), 2.25f},
            {Vector3f(1, 1, 4), Vector3f(1, 1, 1.5f), 6.25f},
            {Vector3f(0, 3, 1), Vector3f(0.5f, 1.5f, 1), 2.5f},
        };
        for (const Case& c : cases)
        {
            Vector3f closest(kNaN, kNaN, kNaN);
            float sqrDistance = kNaN;
            CalculateClosestPoint(c.point, kUnitBoxAtOne, closest, sqrDistance);
            CHECK(CompareApproximately(c.closest, closest, 1e-6f));
            CHECK_CLOSE(c.sqrDistance, sqrDistance, 1e-5f);
            CHECK_CLOSE(SqrMagnitude(c.point - closest), sqrDistance, 1e-5f);
            CHECK_CLOSE(c.sqrDistance, CalculateSqrDistance(c.point, kUnitBoxAtOne), 1e-5f);
        }

        // A point inside comes back as it was, not as centre plus offset.
        const AABB box(Vector3f(0.1f, 0.2f, 0.3f), Vector3f(10, 10, 10));
        const Vector3f inside(1.1f, -3.3f, 7.7f);
        Vector3f closest;
        float sqrDistance;
        CalculateClosestPoint(inside, box, closest, sqrDistance);
        CHECK(SameBits(inside, closest));
        CHECK_EQUAL(0.0f, sqrDistance);
        CHECK_EQUAL(0.0f, CalculateSqrDistance(inside, box));

        // The output may be the input point.
        Vector3f point(2, 2, 2);
        CalculateClosestPoint(point, kUnitBoxAtOne, point, sqrDistance);
        CHECK_EQUAL(Vector3f(1.5f, 1.5f, 1.5f), point);
    }

    TEST(TransformAABB_FastAndSlowFormsAgree)
    {
        const AABB box(Vector3f(1, 2, 3), Vector3f(4, 5, 6));
        const float columns[4][4] = {{7, 6, 5, 4}, {3, 2, 1, 0}, {-1, -2, -3, -4}, {-5, -6, -7, -8}};
        const Matrix4x4f m = FromColumns(columns);

        AABB fast, slow;
        TransformAABB(box, m, fast);
        TransformAABBSlow(box, m, slow);
        CHECK(SqrMagnitude(fast.GetCenter() - slow.GetCenter()) <= 1e-10f);
        CHECK(SqrMagnitude(fast.GetExtent() - slow.GetExtent()) <= 1e-10f);
        // The bottom row is ignored: centre (7 + 6 - 3 - 5, ...), extent sum of |products|.
        CHECK_EQUAL(Vector3f(5, -2, -9), fast.GetCenter());
        CHECK_EQUAL(Vector3f(49, 46, 43), fast.GetExtent());

        MinMaxAABB slowMinMax;
        TransformAABBSlow(MinMaxAABB(box), m, slowMinMax);
        CHECK_EQUAL(fast.CalculateMin(), slowMinMax.GetMin());
        CHECK_EQUAL(fast.CalculateMax(), slowMinMax.GetMax());

        // A negative extent still comes out non-negative.
        AABB negative;
        TransformAABB(AABB(Vector3f(0, 0, 0), Vector3f(-1, -2, -3)), Matrix4x4f::identity, negative);
        CHECK_EQUAL(Vector3f(1, 2, 3), negative.GetExtent());
    }

    TEST(TransformAABB_OutputMayBeTheInput)
    {
        const AABB box(Vector3f(1, 2, 3), Vector3f(0.5f, 1, 2));
        const Vector3f position(10, 20, 30);
        const Matrix4x4f m = QuarterTurnYAt(position);
        AABB expected;
        TransformAABB(box, m, expected);

        AABB inPlace = box;
        TransformAABB(inPlace, m, inPlace);
        CHECK_EQUAL(expected.GetCenter(), inPlace.GetCenter());
        CHECK_EQUAL(expected.GetExtent(), inPlace.GetExtent());
        inPlace = box;
        TransformAABBSlow(inPlace, m, inPlace);
        CHECK(CompareApproximately(expected.GetCenter(), inPlace.GetCenter(), 1e-5f));
        CHECK(CompareApproximately(expected.GetExtent(), inPlace.GetExtent(), 1e-5f));
        MinMaxAABB minMax(box);
        TransformAABBSlow(minMax, m, minMax);
        CHECK(CompareApproximately(expected.CalculateMin(), minMax.GetMin(), 1e-5f));
        inPlace = box;
        TransformAABB(inPlace, position, kQuarterTurnY, inPlace);
        CHECK(CompareApproximately(expected.GetCenter(), inPlace.GetCenter(), 1e-5f));
        InverseTransformAABB(inPlace, position, kQuarterTurnY, inPlace);
        CHECK(CompareApproximately(box.GetCenter(), inPlace.GetCenter(), 1e-5f));
    }

    TEST(TransformAABB_ByPositionAndRotation)
    {
        const AABB box(Vector3f(2, 5, 2), Vector3f(1, 2, 3));
        const Vector3f position(10, 20, 30);
        AABB placed;
        TransformAABB(box, position, kQuarterTurnY, placed);
        // A quarter turn about y takes (2, 5, 2) to (2, 5, -2) and swaps the x and z extents.
        CHECK(CompareApproximately(Vector3f(12, 25, 28), placed.GetCenter(), 1e-5f));
        CHECK(CompareApproximately(Vector3f(3, 2, 1), placed.GetExtent(), 1e-5f));

        AABB byMatrix;
        TransformAABB(box, QuarterTurnYAt(position), byMatrix);
        CHECK(CompareApproximately(byMatrix.GetCenter(), placed.GetCenter(), 1e-5f));
        CHECK(CompareApproximately(byMatrix.GetExtent(), placed.GetExtent(), 1e-5f));

        AABB back;
        InverseTransformAABB(placed, position, kQuarterTurnY, back);
        CHECK(CompareApproximately(box.GetCenter(), back.GetCenter(), 1e-5f));
        CHECK(CompareApproximately(box.GetExtent(), back.GetExtent(), 1e-5f));
    }

    TEST(IsContainedInAABB_IncludesTouchingFaces)
    {
        struct Case
        {
            AABB inner;
            bool contained;
        };
        const AABB outer(Vector3f(0, 0, 0), Vector3f(2, 2, 2));
        const Case cases[] = {
            {outer, true},
            {AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), true},
            {AABB(Vector3f(1, 1, 1), Vector3f(1, 1, 1)), true},
            {AABB(Vector3f(1.5f, 0, 0), Vector3f(1, 1, 1)), false},
            {AABB(Vector3f(0, -1.5f, 0), Vector3f(1, 1, 1)), false},
            {AABB(Vector3f(0, 0, 1.5f), Vector3f(1, 1, 1)), false},
            {AABB(Vector3f(0, 0, 0), Vector3f(1, 3, 1)), false},
            {AABB(Vector3f(10, 0, 0), Vector3f(1, 1, 1)), false},
            {AABB(Vector3f(kNaN, 0, 0), Vector3f(1, 1, 1)), true},
            {AABB(Vector3f(0, 0, 0), Vector3f(1, kNaN, 1)), true},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.contained, IsContainedInAABB(c.inner, outer));
        CHECK(!IsContainedInAABB(outer, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))));
    }

    TEST(CalculateAABBFromPositionArray_Cases)
    {
        const AABB none = CalculateAABBFromPositionArray(Matrix4x4f::identity, nullptr, 0);
        CHECK_EQUAL(Vector3f(0, 0, 0), none.GetCenter());
        CHECK_EQUAL(Vector3f::infinityVec, none.GetExtent());
        const Vector3f single(-1, 1, 0);
        const AABB zeroCount = CalculateAABBFromPositionArray(Matrix4x4f::identity, &single, 0);
        CHECK_EQUAL(Vector3f::infinityVec, zeroCount.GetExtent());

        const AABB one = CalculateAABBFromPositionArray(Matrix4x4f::identity, &single, 1);
        CHECK_EQUAL(single, one.CalculateMin());
        CHECK_EQUAL(single, one.CalculateMax());
        CHECK_EQUAL(single, one.GetCenter());

        const Vector3f origin(0, 0, 0);
        const AABB moved = CalculateAABBFromPositionArray(Translation(Vector3f(1, 0, 0)), &origin, 1);
        CHECK_EQUAL(Vector3f(1, 0, 0), moved.GetCenter());
        CHECK_EQUAL(Vector3f(0, 0, 0), moved.GetExtent());

        const Vector3f points[] = {Vector3f(12, 122, 14), Vector3f(-99.7f, -23, 4), Vector3f(9.7f, 0.1f, 6)};
        const AABB three = CalculateAABBFromPositionArray(Matrix4x4f::identity, points, 3);
        CHECK(CompareApproximately(Vector3f(12, 122, 14), three.CalculateMax(), 1e-4f));
        CHECK(CompareApproximately(Vector3f(-99.7f, -23, 4), three.CalculateMin(), 1e-4f));

        // A rotation and translation: the box of the transformed points.
        const Matrix4x4f placed = QuarterTurnYAt(Vector3f(1, 2, 3));
        MinMaxAABB expected;
        for (const Vector3f& p : points)
            expected.Encapsulate(placed.MultiplyPoint3(p));
        const AABB turned = CalculateAABBFromPositionArray(placed, points, 3);
        CHECK(CompareApproximately(expected.GetMin(), turned.CalculateMin(), 1e-4f));
        CHECK(CompareApproximately(expected.GetMax(), turned.CalculateMax(), 1e-4f));
    }

    TEST(Sphere_SetFromPoints)
    {
        Sphere s;
        s.Set(Vector3f(3, 4, 5));
        CHECK_EQUAL(Vector3f(3, 4, 5), s.GetCenter());
        CHECK_EQUAL(0.0f, s.GetRadius());

        s.Set(Vector3f(1, 2, 3), Vector3f(1, 3, 3));
        CHECK(CompareApproximately(Vector3f(1, 2.5f, 3), s.GetCenter(), 1e-4f));
        CHECK_CLOSE(0.5f, s.GetRadius(), 1e-4f);

        // About the origin, not about the points; NaN never becomes the radius.
        const Vector3f points[] = {Vector3f(10, 10, 10), Vector3f(kNaN, 0, 0), Vector3f(0, -20, 0),
                                   Vector3f(11, 11, 0)};
        s.Set(points, 4);
        CHECK_EQUAL(Vector3f(0, 0, 0), s.GetCenter());
        CHECK_EQUAL(20.0f, s.GetRadius());
        s.Set(points, 0);
        CHECK_EQUAL(Vector3f(0, 0, 0), s.GetCenter());
        CHECK_EQUAL(0.0f, s.GetRadius());
    }

    TEST(Sphere_IntersectAndIsInside)
    {
        struct Case
        {
            Sphere other;
            bool intersects;
            bool inside;
        };
        const Sphere s(Vector3f(0, 0, 0), 2.0f);
        const Case cases[] = {
            {Sphere(Vector3f(0, 0, 0), 2.0f), true, false},    // identical
            {Sphere(Vector3f(0.5f, 0, 0), 1.0f), true, true},  // strictly inside
            {Sphere(Vector3f(0, 1, 0), 1.0f), true, true},     // inside, touching from inside
            {Sphere(Vector3f(0, 0, 2.5f), 1.0f), true, false}, // intersecting
            {Sphere(Vector3f(3, 0, 0), 1.0f), false, false},   // touching from outside
            {Sphere(Vector3f(10, 0, 0), 1.0f), false, false},  // apart
            {Sphere(Vector3f(0, 0, 0), 3.0f), true, false},    // holds this one
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.intersects, s.Intersect(c.other));
            CHECK_EQUAL(c.intersects, c.other.Intersect(s));
            CHECK_EQUAL(c.inside, s.IsInside(c.other));
        }
    }

    TEST(Capsule_IsInside)
    {
        struct Case
        {
            Capsule capsule;
            Vector3f point;
            bool inside;
        };
        const Capsule upright(Vector3f(0, 0, 0), Vector3f(0, 4, 0), 1.0f);
        const Capsule collapsed(Vector3f(1, 1, 1), Vector3f(1, 1.001f, 1), 1.0f);
        const Case cases[] = {
            {upright, Vector3f(1, 2, 0), false}, // on the side surface
            {upright, Vector3f(0, 5, 0), false}, // on the top pole
            {upright, Vector3f(0.99f, 2, 0), true},
            {upright, Vector3f(0, -0.9f, 0), true},      // in the bottom half-sphere
            {upright, Vector3f(0.5f, 4.5f, 0.5f), true}, // in the top half-sphere
            {upright, Vector3f(0.8f, 4.8f, 0), false},   // outside the top half-sphere, within its cylinder
            {collapsed, Vector3f(1, 1.9f, 1), true},     // as the sphere about the start
            {collapsed, Vector3f(1, 2.0005f, 1), false},
            {collapsed, Vector3f(1, 1, 0), false},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.inside, c.capsule.IsInside(c.point));
    }

    TEST(Ray_SqrDistToPoint_MeasuresToTheWholeLine)
    {
        const Ray ray(Vector3f(1, 0, 0), Vector3f(2, 0, 0));
        CHECK_EQUAL(0.0f, ray.SqrDistToPoint(Vector3f(-5, 0, 0)));
        CHECK_CLOSE(9.0f, ray.SqrDistToPoint(Vector3f(7, 3, 0)), 1e-5f);
        CHECK_CLOSE(25.0f, ray.SqrDistToPoint(Vector3f(-2, 3, 4)), 1e-5f);
        CHECK(std::isnan(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 0)).SqrDistToPoint(Vector3f(1, 0, 0))));
    }

    TEST(AABB_TransferAndText)
    {
        AABB box(Vector3f(1, 2.5f, -3), Vector3f(0.5f, 4, 6));
        TypeRecordingTransfer transfer;
        box.Transfer(transfer);
        const std::vector<std::string> names = {"m_Center", "m_Extent"};
        const std::vector<std::string> types = {"Vector3f", "Vector3f"};
        CHECK(names == transfer.names);
        CHECK(types == transfer.types);
        CHECK(transfer.addresses.size() == 2 && transfer.addresses[0] == &box.m_Center &&
              transfer.addresses[1] == &box.m_Extent);
        CHECK_EQUAL(std::string("AABB"), std::string(AABB::GetTypeString()));

        std::ostringstream text;
        text << box;
        CHECK_EQUAL(std::string("(1, 2.5, -3 | 0.5, 4, 6)"), text.str());
    }
}

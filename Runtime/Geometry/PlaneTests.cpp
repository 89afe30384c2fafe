#include "Runtime/Testing/Testing.h"

#include <cmath>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Math/Matrix4x4.h"

namespace
{
// The clip-to-world matrix of a camera at the origin looking down -z with a
// 90 degree field of view, square aspect and the given clip distances.
Matrix4x4f PerspectiveClipToWorld(float nearDistance, float farDistance)
{
    Matrix4x4f projection;
    projection.SetZero();
    projection.Get(0, 0) = 1.0f;
    projection.Get(1, 1) = 1.0f;
    projection.Get(2, 2) = -(farDistance + nearDistance) / (farDistance - nearDistance);
    projection.Get(2, 3) = -2.0f * farDistance * nearDistance / (farDistance - nearDistance);
    projection.Get(3, 2) = -1.0f;
    Matrix4x4f clipToWorld;
    InvertMatrix4x4_Full(projection.m_Data, clipToWorld.m_Data);
    return clipToWorld;
}

const Vector3f kSlab[8] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0),
                           Vector3f(-3, -3, 8), Vector3f(3, -3, 8), Vector3f(3, 3, 8), Vector3f(-3, 3, 8)};
} // namespace

UNIT_TEST_SUITE(Planes)
{
    TEST(SetInvalid_ClearsNormalAndDistance)
    {
        Plane p(Vector3f(1, 2, 3), 4.0f);
        p.SetInvalid();
        CHECK_EQUAL(Vector3f(0, 0, 0), p.normal);
        CHECK_EQUAL(0.0f, p.distance);
    }

    TEST(GetSideAndSameSide)
    {
        // The plane y = 2, facing up.
        const Plane p(Vector3f(0, 1, 0), -2.0f);
        struct Case
        {
            Vector3f a, b;
            bool aInFront, same;
        };
        const Case cases[] = {
            {Vector3f(0, 3, 0), Vector3f(5, 100, -5), true, true},
            {Vector3f(0, 1, 0), Vector3f(5, -100, -5), false, true},
            {Vector3f(0, 3, 0), Vector3f(0, 1, 0), true, false},
            {Vector3f(0, 1.9f, 0), Vector3f(0, 2.1f, 0), false, false},
            {Vector3f(7, 2, 7), Vector3f(0, 1, 0), false, true}, // on the plane counts as behind
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.aInFront, p.GetSide(c.a));
            CHECK_EQUAL(c.same, p.SameSide(c.a, c.b));
            CHECK_EQUAL(c.same, p.SameSide(c.b, c.a));
        }
    }

    TEST(NormalizeRobust_HandlesZeroAndTinyNormals)
    {
        Plane zero(Vector3f(0, 0, 0), 1.0f);
        zero.NormalizeRobust();
        CHECK_CLOSE(1.0f, Magnitude(zero.normal), 1e-6f);
        CHECK_EQUAL(0.0f, zero.distance);

        Plane tiny(Vector3f(2.5e-5f, 3.1e-5f, 1.2e-5f), 1.0f);
        tiny.NormalizeRobust();
        CHECK(std::fabs(Dot(tiny.normal, tiny.normal) - 1.0f) <= 1e-5f);

        Plane scaled(Vector3f(2.3e-5f, 2.1e-5f, 3.2e-5f), 1.0f);
        scaled.NormalizeRobust();
        CHECK_CLOSE(22394.295f, scaled.distance, 0.002f);

        Plane plain(Vector3f(0, 0, -4), 8.0f);
        plain.NormalizeRobust();
        CHECK_EQUAL(Vector3f(0, 0, -1), plain.normal);
        CHECK_EQUAL(2.0f, plain.distance);
    }

    TEST(GetFrustumPoints_OfAPerspectiveCamera)
    {
        Vector3f points[8];
        GetFrustumPoints(PerspectiveClipToWorld(1.0f, 10.0f), points);
        const Vector3f expected[8] = {Vector3f(-1, -1, -1),  Vector3f(1, -1, -1),     Vector3f(1, 1, -1),
                                      Vector3f(-1, 1, -1),   Vector3f(-10, -10, -10), Vector3f(10, -10, -10),
                                      Vector3f(10, 10, -10), Vector3f(-10, 10, -10)};
        for (int i = 0; i < 8; ++i)
            CHECK(CompareApproximately(expected[i], points[i], 1e-4f));

        // A w of zero gives the origin in place of a division by zero.
        Matrix4x4f flat = Matrix4x4f::identity;
        flat.Get(3, 3) = 0.0f;
        flat.Get(3, 0) = 1.0f; // w = x: zero for no corner
        GetFrustumPoints(flat, points);
        CHECK_EQUAL(Vector3f(1, 1, 1), points[0]);
        CHECK_EQUAL(Vector3f(1, -1, -1), points[1]);
        Matrix4x4f degenerate = Matrix4x4f::identity;
        degenerate.Get(3, 3) = 1e-8f;
        GetFrustumPoints(degenerate, points);
        for (const Vector3f& p : points)
            CHECK_EQUAL(Vector3f(0, 0, 0), p);
    }

    TEST(GetFrustumPortion_Slices)
    {
        Vector3f slice[8];
        GetFrustumPortion(kSlab, 0.0f, 1.0f, slice);
        CHECK_ARRAY_EQUAL(kSlab, slice, 8);

        GetFrustumPortion(kSlab, 0.25f, 0.25f, slice);
        for (int i = 0; i < 4; ++i)
        {
            CHECK_EQUAL(slice[i], slice[i + 4]);
            CHECK_EQUAL(2.0f, slice[i].z);
        }
        CHECK_EQUAL(Vector3f(-1.5f, -1.5f, 2.0f), slice[0]);

        // Unclamped, and the output may be the input.
        Vector3f inPlace[8];
        for (int i = 0; i < 8; ++i)
            inPlace[i] = kSlab[i];
        GetFrustumPortion(inPlace, -0.5f, 1.5f, inPlace);
        CHECK_EQUAL(Vector3f(0, 0, -4), inPlace[2]);
        CHECK_EQUAL(Vector3f(4, 4, 12), inPlace[6]);
    }
}

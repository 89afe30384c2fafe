#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <vector>

#include "Runtime/Geometry/Frustum.h"
#include "Runtime/Geometry/Sphere.h"

namespace
{
Matrix3x3f AxisAngle(const Vector3f& axis, float angle)
{
    Matrix3x3f m;
    m.SetAxisAngle(axis, angle);
    return m;
}

// Placements of the test frustums: apex positions and rotations.
const Vector3f kPositions[] = {Vector3f(0, 0, 0), Vector3f(10, 25, 33.6f), Vector3f(-13, -42, 512.6f)};
std::vector<Matrix3x3f> Rotations()
{
    return {Matrix3x3f::identity, AxisAngle(Vector3f(1, 0, 0), 0.2f), AxisAngle(Vector3f(0, 1, 0), -0.4f),
            AxisAngle(Vector3f(0, 0, 1), 0.6f)};
}

Vector3f ToWorld(const Frustum& f, const Vector3f& local)
{
    return f.position + f.rotation.MultiplyVector3(local);
}

// Frustums with halfWidth = halfHeight = farDistance, under every placement.
struct SquareFrustums
{
    std::vector<Frustum> all;
    SquareFrustums()
    {
        const float depths[][2] = {{0, 10}, {0, 100}, {5, 10}, {5, 100}, {10, 10}, {10, 100}};
        for (const float(&d)[2] : depths)
            for (const Vector3f& p : kPositions)
                for (const Matrix3x3f& r : Rotations())
                    all.push_back(Frustum(p, r, d[1], d[1], d[0], d[1]));
    }
};

// Turned half a turn about local y: the copy looks back along -z.
const Matrix3x3f kTurned(-1, 0, 0, 0, 1, 0, 0, 0, -1);

struct Pair
{
    Frustum first;
    Frustum second;
};

// The second frustum, a copy of first with scaled half extents, given in
// first's local frame. A turned copy has its far-face centre at the position.
Frustum CopyAt(const Frustum& first, const Vector3f& localPosition, float factor, bool turned)
{
    Frustum copy = first;
    copy.halfWidth *= factor;
    copy.halfHeight *= factor;
    if (turned)
    {
        copy.rotation = first.rotation;
        copy.rotation *= kTurned;
        copy.position = ToWorld(first, localPosition + Vector3f(0, 0, first.farDistance));
    }
    else
    {
        copy.position = ToWorld(first, localPosition);
    }
    return copy;
}
} // namespace

UNIT_TEST_SUITE(Frustum)
{
    TEST(ComputePoints_AppendsCornersInOrder)
    {
        const Frustum f(Vector3f(1, 2, 3), Matrix3x3f::identity, 4, 2, 5, 10);
        dynamic_array<Vector3f> points;
        points.push_back(Vector3f(-7, -7, -7));
        f.ComputePoints(points);
        const Vector3f expected[9] = {Vector3f(-7, -7, -7), Vector3f(-3, 0, 13), Vector3f(-1, 1, 8),
                                      Vector3f(-3, 4, 13),  Vector3f(-1, 3, 8),  Vector3f(5, 0, 13),
                                      Vector3f(3, 1, 8),    Vector3f(5, 4, 13),  Vector3f(3, 3, 8)};
        CHECK_EQUAL(9u, points.size());
        CHECK_ARRAY_EQUAL(expected, points.data(), 9);

        const Frustum pyramid(Vector3f(1, 2, 3), Matrix3x3f::identity, 4, 2, 0, 10);
        dynamic_array<Vector3f> apexLast;
        pyramid.ComputePoints(apexLast);
        const Vector3f pyramidExpected[5] = {Vector3f(-3, 0, 13), Vector3f(-3, 4, 13), Vector3f(5, 0, 13),
                                             Vector3f(5, 4, 13), Vector3f(1, 2, 3)};
        CHECK_EQUAL(5u, apexLast.size());
        CHECK(apexLast.capacity() >= 5);
        CHECK_ARRAY_EQUAL(pyramidExpected, apexLast.data(), 5);
    }

    TEST(GetFrustumEdge_PointsAndDirections)
    {
        const Frustum f(Vector3f(1, 2, 3), Matrix3x3f::identity, 4, 2, 5, 10);
        struct Case
        {
            int edge;
            Vector3f point, direction;
        };
        const Case cases[] = {
            {0, Vector3f(-3, 0, 13), Vector3f(-4, -2, 10)}, {2, Vector3f(5, 4, 13), Vector3f(4, 2, 10)},
            {4, Vector3f(-3, 0, 13), Vector3f(4, 0, 0)},    {5, Vector3f(5, 0, 13), Vector3f(0, 2, 0)},
            {7, Vector3f(-3, 4, 13), Vector3f(0, -2, 0)},   {8, Vector3f(-1, 1, 8), Vector3f(1, 0, 0)},
            {10, Vector3f(3, 3, 8), Vector3f(-1, 0, 0)},    {11, Vector3f(-1, 3, 8), Vector3f(0, -1, 0)},
        };
        for (const Case& c : cases)
        {
            Vector3f point, direction;
            GetFrustumEdge(f, c.edge, point, direction);
            CHECK_EQUAL(c.point, point);
            CHECK_EQUAL(c.direction, direction);
        }
    }

    TEST(SqrDistanceToPoint_OverPlacements)
    {
        const SquareFrustums frustums;
        const float root2 = std::sqrt(2.0f);
        for (const Frustum& f : frustums.all)
        {
            const float n = f.nearDistance, fa = f.farDistance, c = (n + fa) * 0.5f;
            const struct
            {
                Vector3f local;
                float distance;
            } cases[] = {
                {Vector3f(0, 0, 0), n},
                {Vector3f(0, 0, n), 0},
                {Vector3f(0, 0, c), 0},
                {Vector3f(0, 0, fa), 0},
                {Vector3f(0, 0, fa + 5), 5},
                {Vector3f(c, 0, c), 0},
                {Vector3f(-c, 0, c), 0},
                {Vector3f(0, c, c), 0},
                {Vector3f(0, -c, c), 0},
                {Vector3f(c + 1, 0, c - 1), root2},
                {Vector3f(-c - 1, 0, c - 1), root2},
                {Vector3f(0, c + 1, c - 1), root2},
                {Vector3f(0, -c - 1, c - 1), root2},
            };
            for (const auto& k : cases)
                CHECK_CLOSE(k.distance, std::sqrt(f.SqrDistanceToPoint(ToWorld(f, k.local))), 1e-3f);
        }
    }

    TEST(SqrDistanceToPoint_ClosestOnFaces)
    {
        const Frustum f(Vector3f(0, 0, 0), Matrix3x3f::identity, 10, 10, 5, 10);
        struct Case
        {
            Vector3f point;
            float sqrDistance;
        };
        const Case cases[] = {
            {Vector3f(0, 12, 0), 72.0f}, {Vector3f(12, 0, 0), 72.0f},  {Vector3f(0, 12, 3), 40.5f},
            {Vector3f(3, 0, -4), 81.0f}, {Vector3f(-3, 0, -4), 81.0f}, {Vector3f(20, 20, 20), 300.0f},
            {Vector3f(0, 0, 7), 0.0f},   {Vector3f(12, 12, 10), 8.0f}, {Vector3f(5, 5, 0), 25.0f},
            {Vector3f(11, 0, 12), 5.0f},
        };
        for (const Case& c : cases)
            CHECK_CLOSE(c.sqrDistance, f.SqrDistanceToPoint(c.point), 1e-3f);

        // A negative nearDistance is a pyramid that ends in its apex.
        const Frustum negativeNear(Vector3f(0, 0, 0), Matrix3x3f::identity, 10, 10, -4, 10);
        const Frustum pyramid(Vector3f(0, 0, 0), Matrix3x3f::identity, 10, 10, 0, 10);
        CHECK_CLOSE(0.25f, negativeNear.SqrDistanceToPoint(Vector3f(0, 0, -0.5f)), 1e-5f);
        CHECK_CLOSE(11.0f, negativeNear.SqrDistanceToPoint(Vector3f(1, 1, -3)), 1e-4f);
        const Vector3f points[] = {Vector3f(0, 0, -0.5f), Vector3f(1, 1, -3), Vector3f(0, 12, 0),
                                   Vector3f(-2, 0, -1),   Vector3f(3, -4, 5), Vector3f(30, 1, 12)};
        for (const Vector3f& p : points)
            CHECK_CLOSE(pyramid.SqrDistanceToPoint(p), negativeNear.SqrDistanceToPoint(p), 1e-4f);
    }

    TEST(Intersect_Sphere)
    {
        const SquareFrustums frustums;
        const float root2 = std::sqrt(2.0f);
        for (const Frustum& f : frustums.all)
        {
            const float n = f.nearDistance, fa = f.farDistance, c = (n + fa) * 0.5f;
            if (n > 1e-4f)
            {
                CHECK(!f.Intersect(Sphere(f.position, 0.95f * n)));
                CHECK(f.Intersect(Sphere(f.position, 1.05f * n)));
            }
            const Vector3f touching[] = {Vector3f(0, 0, n),  Vector3f(0, 0, c), Vector3f(0, 0, fa), Vector3f(c, 0, c),
                                         Vector3f(-c, 0, c), Vector3f(0, c, c), Vector3f(0, -c, c)};
            for (const Vector3f& p : touching)
                CHECK(f.Intersect(Sphere(ToWorld(f, p), 0.1f)));
            CHECK(!f.Intersect(Sphere(ToWorld(f, Vector3f(0, 0, fa + 5)), 4.75f)));
            CHECK(f.Intersect(Sphere(ToWorld(f, Vector3f(0, 0, fa + 5)), 5.25f)));
            const Vector3f outside[] = {Vector3f(c + 1, 0, c - 1), Vector3f(-c - 1, 0, c - 1),
                                        Vector3f(0, c + 1, c - 1), Vector3f(0, -c - 1, c - 1)};
            for (const Vector3f& p : outside)
            {
                CHECK(!f.Intersect(Sphere(ToWorld(f, p), 0.95f * root2)));
                CHECK(f.Intersect(Sphere(ToWorld(f, p), 1.05f * root2)));
            }
        }
        // Only touching: no intersection.
        const Frustum unit(Vector3f(0, 0, 0), Matrix3x3f::identity, 1, 1, 0, 1);
        CHECK(!unit.Intersect(Sphere(Vector3f(0, 0, 3), 2.0f)));
    }

    TEST(Intersect_FrustumPairs)
    {
        const float depths[][2] = {{0, 10}, {0, 100}, {2, 10}, {2, 100}, {10, 100}};
        const Matrix3x3f placements[] = {Matrix3x3f::identity, AxisAngle(Normalize(Vector3f(1, 2, 3)), 0.7f)};
        const Vector3f offsets[] = {Vector3f(0, 0, 0), Vector3f(-13, 42, 7.5f)};
        for (int placement = 0; placement < 2; ++placement)
        {
            for (const float(&d)[2] : depths)
            {
                const float n = d[0], fa = d[1];
                const Frustum first(offsets[placement], placements[placement], fa, fa, n, fa);
                struct Case
                {
                    Frustum second;
                    bool intersects;
                };
                const float turnedTop = fa - n; // depth of a turned copy's highest point above its far face
                const Case cases[] = {
                    // Wholly in front of the near plane, or beyond the far plane, 0.1 apart.
                    {CopyAt(first, Vector3f(0, 0, n - 0.1f - fa), 1, false), false},
                    {CopyAt(first, Vector3f(0, 0, n - 0.1f - turnedTop), 1, true), false},
                    {CopyAt(first, Vector3f(0, 0, fa + 0.1f - n), 1, false), false},
                    {CopyAt(first, Vector3f(0, 0, fa + 0.1f), 1, true), false},
                    // Sharing the apex.
                    {CopyAt(first, Vector3f(0, 0, 0), 2, false), true},
                    {CopyAt(first, Vector3f(0, 0, 0), 1, false), true},
                    {CopyAt(first, Vector3f(0, 0, 0), 0.5f, false), true},
                    {CopyAt(first, Vector3f(0, 0, 0), 2, true), true},
                    {CopyAt(first, Vector3f(0, 0, 0), 1, true), true},
                    {CopyAt(first, Vector3f(0, 0, 0), 0.5f, true), true},
                    // Moved sideways by twice the far distance.
                    {CopyAt(first, Vector3f(2 * fa, 0, 0), 0.95f, false), false},
                    {CopyAt(first, Vector3f(2 * fa, 0, 0), 1.05f, false), true},
                    {CopyAt(first, Vector3f(0, 2 * fa, 0), 0.95f, false), false},
                    {CopyAt(first, Vector3f(0, 2 * fa, 0), 1.05f, false), true},
                    {CopyAt(first, Vector3f(2 * fa, 2 * fa, 0), 0.95f, false), false},
                    {CopyAt(first, Vector3f(2 * fa, 2 * fa, 0), 1.05f, false), true},
                    // Turned, its far-face centre beside the apex.
                    {CopyAt(first, Vector3f(fa + 0.1f, 0, 0), 1, true), false},
                    {CopyAt(first, Vector3f(fa + 0.1f, 0, 0), 1.1f, true), true},
                    {CopyAt(first, Vector3f(0, -fa - 0.1f, 0), 1, true), false},
                    {CopyAt(first, Vector3f(0, -fa - 0.1f, 0), 1.1f, true), true},
                };
                for (const Case& c : cases)
                {
                    CHECK_EQUAL(c.intersects, first.Intersect(c.second));
                    CHECK_EQUAL(c.intersects, c.second.Intersect(first));
                }
            }
        }
    }

    TEST(Intersect_SeparatedOnlyByAnEdgePair)
    {
        const Frustum a(Vector3f(0, 0, 0), Matrix3x3f::identity, 1, 1, 0, 2);
        Matrix3x3f rotation;
        rotation.SetBasis(Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(-1, 0, 0));
        const Frustum b(Vector3f(2, -2, 2), rotation, 0.8f, 0.8f, 0, 2);
        CHECK(!a.Intersect(b));
        CHECK(!b.Intersect(a));

        // Nudged towards each other they meet.
        Frustum closer = b;
        closer.position = Vector3f(1.5f, -1.5f, 2);
        CHECK(a.Intersect(closer));
        CHECK(closer.Intersect(a));
    }
}

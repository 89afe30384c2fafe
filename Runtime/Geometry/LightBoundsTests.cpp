#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <vector>

#include "Runtime/Geometry/LightBounds.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random/Rand.h"

namespace
{
// World-to-clip of a camera at the origin looking down -z, 90 degree field
// of view, clip distances 1 and 10.
Matrix4x4f Perspective()
{
    Matrix4x4f m;
    m.SetZero();
    m.Get(0, 0) = 1.0f;
    m.Get(1, 1) = 1.0f;
    m.Get(2, 2) = -11.0f / 9.0f;
    m.Get(2, 3) = -20.0f / 9.0f;
    m.Get(3, 2) = -1.0f;
    return m;
}

// The near plane of that camera, facing along the view direction.
const Plane kNearPlane(Vector3f(0, 0, -1), -1.0f);

// A slice of a camera frustum looking along +z: near rectangle of half size 1
// at z = 1, far rectangle of half size 3 at z = 5, in the fixed corner order.
const Vector3f kSlice[8] = {Vector3f(-1, -1, 1), Vector3f(1, -1, 1), Vector3f(1, 1, 1), Vector3f(-1, 1, 1),
                            Vector3f(-3, -3, 5), Vector3f(3, -3, 5), Vector3f(3, 3, 5), Vector3f(-3, 3, 5)};

const Vector3f kLightSquare[4] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(0, 2, 0)};

bool InsideExpanded(const MinMaxAABB& box, const Vector3f& p, float margin)
{
    MinMaxAABB grown = box;
    grown.Expand(margin);
    return grown.IsInside(p);
}
} // namespace

UNIT_TEST_SUITE(LightBounds)
{
    TEST(ClipPolysByPlane_Cases)
    {
        const Plane rightOfOne(Vector3f(1, 0, 0), -1.0f); // x >= 1 in front
        Vector3f out[12];
        Vector3f crossings[8];
        crossings[0] = Vector3f(-9, -9, -9);
        uint8_t crossingCount = 1;
        uint8_t count = 77;

        // Wholly in front (one vertex on the plane): the same vertices from V1 on.
        const Vector3f triangle[3] = {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(1, 1, 0)};
        CHECK(ClipPolysByPlane(3, triangle, rightOfOne, &count, out, &crossingCount, crossings));
        const Vector3f turned[3] = {triangle[1], triangle[2], triangle[0]};
        CHECK_EQUAL(3, count);
        CHECK_ARRAY_EQUAL(turned, out, 3);
        CHECK_EQUAL(1, crossingCount);

        // Straddling: the crossings join the output and the crossing list.
        CHECK(ClipPolysByPlane(4, kLightSquare, rightOfOne, &count, out, &crossingCount, crossings));
        const Vector3f clipped[4] = {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(1, 2, 0)};
        CHECK_EQUAL(4, count);
        CHECK_ARRAY_EQUAL(clipped, out, 4);
        CHECK_EQUAL(3, crossingCount);
        CHECK_EQUAL(Vector3f(-9, -9, -9), crossings[0]);
        CHECK_EQUAL(Vector3f(1, 0, 0), crossings[1]);
        CHECK_EQUAL(Vector3f(1, 2, 0), crossings[2]);

        // Six vertices: marks taken four at a time and one by one agree.
        const Vector3f hexagon[6] = {Vector3f(2, 0, 0),  Vector3f(1, 1.5f, 0),   Vector3f(-1, 1.5f, 0),
                                     Vector3f(-2, 0, 0), Vector3f(-1, -1.5f, 0), Vector3f(1, -1.5f, 0)};
        const Plane aboveHalf(Vector3f(0, 1, 0), 0.5f);
        crossingCount = 0;
        CHECK(ClipPolysByPlane(6, hexagon, aboveHalf, &count, out, &crossingCount, crossings));
        const Vector3f cutHexagon[6] = {
            hexagon[1], hexagon[2], hexagon[3], Vector3f(-5.0f / 3.0f, -0.5f, 0), Vector3f(5.0f / 3.0f, -0.5f, 0),
            hexagon[0]};
        CHECK_EQUAL(6, count);
        for (int i = 0; i < 6; ++i)
            CHECK(CompareApproximately(cutHexagon[i], out[i], 1e-6f));
        CHECK_EQUAL(2, crossingCount);
        crossingCount = 3;

        // Wholly behind, and too few vertices wherever they are.
        const Plane farRight(Vector3f(1, 0, 0), -10.0f);
        count = 77;
        CHECK(!ClipPolysByPlane(4, kLightSquare, farRight, &count, out, &crossingCount, crossings));
        CHECK_EQUAL(0, count);
        count = 77;
        CHECK(!ClipPolysByPlane(2, kLightSquare + 1, rightOfOne, &count, out, &crossingCount, crossings));
        CHECK_EQUAL(0, count);
        CHECK_EQUAL(3, crossingCount);
    }

    TEST(ClipPolysByPlane_CrossingListStopsAtItsCountLimit)
    {
        const Plane rightOfOne(Vector3f(1, 0, 0), -1.0f);
        Vector3f crossings[256];
        crossings[254] = crossings[255] = Vector3f(-9, -9, -9);
        uint8_t crossingCount = 254;
        Vector3f out[8];
        uint8_t count;
        CHECK(ClipPolysByPlane(4, kLightSquare, rightOfOne, &count, out, &crossingCount, crossings));
        CHECK_EQUAL(4, count);
        CHECK_EQUAL(255, crossingCount);
        CHECK_EQUAL(Vector3f(1, 0, 0), crossings[254]);
        CHECK_EQUAL(Vector3f(-9, -9, -9), crossings[255]);
    }

    TEST(ClipPolygonAgainstPlane_Cases)
    {
        const Plane rightOfOne(Vector3f(1, 0, 0), -1.0f);
        Vector3f out[8];
        int8_t sides[4];

        CHECK_EQUAL(4, ClipPolygonAgainstPlane(4, kLightSquare, rightOfOne, sides, out));
        const Vector3f clipped[4] = {Vector3f(1, 0, 0), Vector3f(2, 0, 0), Vector3f(2, 2, 0), Vector3f(1, 2, 0)};
        CHECK_ARRAY_EQUAL(clipped, out, 4);
        const int8_t squareSides[4] = {-1, 1, 1, -1};
        CHECK_ARRAY_EQUAL(squareSides, sides, 4);

        // Nothing more than 0.001 behind: unchanged.
        const Vector3f nearly[3] = {Vector3f(0.9995f, 0, 0), Vector3f(3, 0, 0), Vector3f(3, 1, 0)};
        CHECK_EQUAL(3, ClipPolygonAgainstPlane(3, nearly, rightOfOne, sides, out));
        CHECK_ARRAY_EQUAL(nearly, out, 3);
        const int8_t nearlySides[3] = {0, 1, 1};
        CHECK_ARRAY_EQUAL(nearlySides, sides, 3);

        // Something behind and nothing more than 0.001 in front: empty.
        const Vector3f behind[3] = {Vector3f(0, 0, 0), Vector3f(1.0005f, 0, 0), Vector3f(1, 1, 0)};
        CHECK_EQUAL(0, ClipPolygonAgainstPlane(3, behind, rightOfOne, sides, out));
        CHECK_EQUAL(0, ClipPolygonAgainstPlane(0, behind, rightOfOne, sides, out));
    }

    TEST(CalcHullBounds_ClipsProjectsAndClamps)
    {
        const Matrix4x4f m = Perspective();
        MinMaxAABB bounds;
        CalcHullBounds(nullptr, nullptr, 0, kNearPlane, m, bounds);
        CHECK_EQUAL(Vector3f::infinityVec, bounds.GetMin());
        CHECK_EQUAL(-Vector3f::infinityVec, bounds.GetMax());

        // One quad two units ahead and one wider than the screen.
        const Vector3f quads[8] = {Vector3f(-1, -1, -2),   Vector3f(1, -1, -2),    Vector3f(1, 1, -2),
                                   Vector3f(-1, 1, -2),    Vector3f(-10, -1, -2),  Vector3f(10, -1, -2),
                                   Vector3f(10, 0.5f, -2), Vector3f(-10, 0.5f, -2)};
        const uint8_t counts[2] = {4, 4};
        CalcHullBounds(quads, counts, 1, kNearPlane, m, bounds);
        CHECK(CompareApproximately(Vector3f(-0.5f, -0.5f, 1.0f / 9.0f), bounds.GetMin(), 1e-6f));
        CHECK(CompareApproximately(Vector3f(0.5f, 0.5f, 1.0f / 9.0f), bounds.GetMax(), 1e-6f));
        bounds = MinMaxAABB();
        CalcHullBounds(quads, counts, 2, kNearPlane, m, bounds);
        CHECK(CompareApproximately(Vector3f(-1, -0.5f, 1.0f / 9.0f), bounds.GetMin(), 1e-6f));
        CHECK(CompareApproximately(Vector3f(1, 0.5f, 1.0f / 9.0f), bounds.GetMax(), 1e-6f));

        // A quad reaching behind the camera is cut at the near plane first.
        const Vector3f reaching[4] = {Vector3f(0.5f, -0.5f, 0), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, -4),
                                      Vector3f(0.5f, -0.5f, -4)};
        bounds = MinMaxAABB();
        CalcHullBounds(reaching, counts, 1, kNearPlane, m, bounds);
        CHECK_CLOSE(0.125f, bounds.GetMin().x, 1e-6f);
        CHECK_CLOSE(0.5f, bounds.GetMax().x, 1e-6f);
        CHECK_CLOSE(-0.5f, bounds.GetMin().y, 1e-6f);

        // Past 128 clipped vertices, and past 64 polygons, the rest is left
        // out instead of overrunning the fixed storage.
        const auto addTriangle = [](std::vector<Vector3f>& points, float x)
        {
            const Vector3f at(x * 2, 0, -2);
            points.insert(points.end(), {at, at + Vector3f(0.01f, 0, 0), at + Vector3f(0, 0.01f, 0)});
        };
        std::vector<Vector3f> many;
        std::vector<uint8_t> manyCounts;
        for (int i = 0; i < 32; ++i) // 32 quads: 128 vertices, the last one at x = 0.9
        {
            const Vector3f at(i == 31 ? 1.8f : 0.0f, 0, -2);
            many.insert(many.end(),
                        {at, at + Vector3f(0.01f, 0, 0), at + Vector3f(0.01f, 0.01f, 0), at + Vector3f(0, 0.01f, 0)});
            manyCounts.push_back(4);
        }
        addTriangle(many, 0.0f); // one more, past the capacity
        addTriangle(many, -0.9f);
        manyCounts.insert(manyCounts.end(), {3, 3});
        bounds = MinMaxAABB();
        CalcHullBounds(many.data(), manyCounts.data(), static_cast<uint8_t>(manyCounts.size()), kNearPlane, m, bounds);
        CHECK_CLOSE(0.0f, bounds.GetMin().x, 1e-6f);
        CHECK_CLOSE(0.905f, bounds.GetMax().x, 1e-5f);

        many.clear();
        manyCounts.assign(63, 2); // empty polygons still take their place in the list
        many.resize(126, Vector3f(0, 0, -2));
        addTriangle(many, 0.5f); // the 64th polygon
        addTriangle(many, -0.9f);
        manyCounts.insert(manyCounts.end(), {3, 3});
        bounds = MinMaxAABB();
        CalcHullBounds(many.data(), manyCounts.data(), static_cast<uint8_t>(manyCounts.size()), kNearPlane, m, bounds);
        CHECK_CLOSE(0.5f, bounds.GetMin().x, 1e-6f);
        CHECK_CLOSE(0.505f, bounds.GetMax().x, 1e-5f);

        // The bounds grow from what they held.
        bounds = MinMaxAABB(Vector3f(-0.9f, 0.8f, -1), Vector3f(-0.8f, 0.9f, -1));
        CalcHullBounds(quads, counts, 1, kNearPlane, m, bounds);
        CHECK(CompareApproximately(Vector3f(-0.9f, -0.5f, -1), bounds.GetMin(), 1e-6f));
        CHECK(CompareApproximately(Vector3f(0.5f, 0.9f, 1.0f / 9.0f), bounds.GetMax(), 1e-6f));
    }

    TEST(CalculateFocusedLightHull_InsideOutsideAndCut)
    {
        const Vector3f light = Normalize(Vector3f(1, 2, 3));
        const MinMaxAABB big(Vector3f(-100, -100, -100), Vector3f(100, 100, 100));
        dynamic_array<Vector3f> hull;
        CalculateFocusedLightHull(kSlice, light, big, hull);
        CHECK_EQUAL(48u, hull.size());
        CHECK_EQUAL(288u, hull.capacity());
        // Six cuts turn each quad by two vertices; every vertex is followed by its exit point.
        const Vector3f firstQuads[8] = {kSlice[2], kSlice[3], kSlice[0], kSlice[1],
                                        kSlice[5], kSlice[4], kSlice[7], kSlice[6]};
        for (int i = 0; i < 8; ++i)
            CHECK_EQUAL(firstQuads[i], hull[2 * i]);
        for (size_t i = 0; i < hull.size(); i += 2)
        {
            const Vector3f toExit = hull[i + 1] - hull[i];
            CHECK(CompareApproximately(-light, Normalize(toExit), 1e-5f));
            const Vector3f exit = hull[i + 1];
            const float onFace =
                std::fmin(std::fmin(100 - std::fabs(exit.x), 100 - std::fabs(exit.y)), 100 - std::fabs(exit.z));
            CHECK_CLOSE(0.0f, onFace, 1e-3f);
        }

        // Wholly outside: nothing is appended to what the array holds.
        dynamic_array<Vector3f> untouched;
        untouched.push_back(Vector3f(1, 2, 3));
        const MinMaxAABB away(Vector3f(50, 50, 50), Vector3f(60, 60, 60));
        CalculateFocusedLightHull(kSlice, light, away, untouched);
        CHECK_EQUAL(1u, untouched.size());

        // Cut by the box: every point lies in the box, and the cut face is closed.
        const MinMaxAABB cutting(Vector3f(-100, -100, -100), Vector3f(100, 100, 3));
        dynamic_array<Vector3f> cut;
        CalculateFocusedLightHull(kSlice, Vector3f(0, 0, -1), cutting, cut);
        CHECK(!cut.empty());
        bool reachesCut = false;
        for (const Vector3f& p : cut)
        {
            CHECK(InsideExpanded(cutting, p, 1e-4f));
            reachesCut |= std::fabs(p.z - 3.0f) < 1e-5f && std::fabs(p.x) > 1.9f;
        }
        CHECK(reachesCut);
    }

    TEST(CalculateSphereFrom4Points_RandomAndCoplanar)
    {
        Rand rand(123);
        Vector3f points[4];
        for (Vector3f& p : points)
            for (int axis = 0; axis < 3; ++axis)
                p[axis] = (2.0f * Random01(rand) - 1.0f) * 100.0f;
        Vector3f center;
        float radius;
        CalculateSphereFrom4Points(points, center, radius);
        for (const Vector3f& p : points)
            CHECK_CLOSE(1.0f, Magnitude(p - center) / radius, 0.001f);

        // No sphere runs through coplanar points: the centroid sphere holds them.
        const Vector3f flats[][4] = {
            {Vector3f(0, 0, 5), Vector3f(2, 0, 5), Vector3f(2, 2, 5), Vector3f(0, 2, 5)},
            {Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 2, 2), Vector3f(5, -1, 3)},
            {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 1, 1e-7f)},
        };
        for (const auto& flat : flats)
        {
            CalculateSphereFrom4Points(flat, center, radius);
            CHECK(IsFinite(center) && std::isfinite(radius));
            const Vector3f centroid = (flat[0] + flat[1] + flat[2] + flat[3]) * 0.25f;
            CHECK(CompareApproximately(centroid, center, 1e-5f));
            for (const Vector3f& p : flat)
                CHECK(Magnitude(p - center) <= radius * 1.000001f);
        }
        CalculateSphereFrom4Points(flats[0], center, radius);
        CHECK_CLOSE(std::sqrt(2.0f), radius, 1e-6f);
    }

    TEST(CalculateBoundingSphereFromFrustumPoints_Candidates)
    {
        Vector3f center;
        float radius;
        // The far diagonal holds the near corners.
        CalculateBoundingSphereFromFrustumPoints(kSlice, center, radius);
        CHECK_EQUAL(Vector3f(0, 0, 5), center);
        CHECK_CLOSE(std::sqrt(18.0f), radius, 1e-6f);

        // The near left edge holds the far corners.
        Vector3f wideNear[8];
        for (int i = 0; i < 8; ++i)
            wideNear[i] = kSlice[i];
        wideNear[0] = Vector3f(-5, -5, 0);
        wideNear[3] = Vector3f(-5, 5, 0);
        wideNear[5] = Vector3f(-4, -1, 1);
        wideNear[7] = Vector3f(-5, 1, 1);
        CalculateBoundingSphereFromFrustumPoints(wideNear, center, radius);
        CHECK_EQUAL(Vector3f(-5, 0, 0), center);
        CHECK_EQUAL(5.0f, radius);

        // Neither: the sphere through corners 0, 3, 5 and 7.
        Vector3f box[8];
        for (int i = 0; i < 8; ++i)
            box[i] = Vector3f((i == 1 || i == 2 || i == 5 || i == 6) ? 1.0f : -1.0f,
                              (i == 2 || i == 3 || i == 6 || i == 7) ? 1.0f : -1.0f, i < 4 ? 0.0f : 4.0f);
        CalculateBoundingSphereFromFrustumPoints(box, center, radius);
        for (int i : {0, 3, 5, 7})
            CHECK_CLOSE(radius, Magnitude(box[i] - center), 1e-4f);

        // A flat slice stays finite.
        Vector3f flat[8];
        GetFrustumPortion(box, 0.5f, 0.5f, flat);
        CalculateBoundingSphereFromFrustumPoints(flat, center, radius);
        CHECK(IsFinite(center) && std::isfinite(radius));
        for (int i : {0, 3, 5, 7})
            CHECK(Magnitude(flat[i] - center) <= radius * 1.000001f);
    }

    TEST(SpotLight_BoundsAndMinSphere)
    {
        // Light at (1, 2, 3) turned a quarter about y: local (x, y, z) is world (z, y, -x) + position.
        const float columns[16] = {0, 0, -1, 5, 0, 1, 0, 6, 1, 0, 0, 7, 1, 2, 3, 8};
        const Matrix4x4f lightToWorld(columns);
        SpotLightBounds bounds;
        CalculateSpotLightBounds(4.0f, 2.0f, lightToWorld, bounds);
        const Vector3f expected[5] = {Vector3f(1, 2, 3), Vector3f(5, 0, 5), Vector3f(5, 0, 1), Vector3f(5, 4, 1),
                                      Vector3f(5, 4, 5)};
        CHECK_ARRAY_EQUAL(expected, bounds.points, 5);

        Sphere sphere;
        CalculateSpotLightMinSphere(4.0f, 2.0f, lightToWorld, sphere);
        CHECK_EQUAL(2.5f, sphere.m_Radius);
        CHECK_EQUAL(Vector3f(3.5f, 2, 3), sphere.m_Center);
        // Through the apex and the rim of the cone's base, R = 2 at depth 4.
        CHECK_CLOSE(2.5f, Magnitude(bounds.points[0] - sphere.m_Center), 1e-6f);
        CHECK_CLOSE(2.5f, Magnitude(Vector3f(5, 4, 3) - sphere.m_Center), 1e-6f);
    }
}

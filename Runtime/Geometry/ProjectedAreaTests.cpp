#include "Runtime/Testing/Testing.h"

#include <cmath>

#include "Runtime/Geometry/ProjectedArea.h"

namespace
{
// Corners of the box from lo to hi, bit 0 selecting x, bit 1 y and bit 2 z.
void BoxCorners(const Vector3f& lo, const Vector3f& hi, Vector3f* out)
{
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
}
} // namespace

UNIT_TEST_SUITE(ProjectedArea)
{
    TEST(SignedTriangleArea2D_SignFollowsWinding)
    {
        struct Case
        {
            Vector2f a, b, c;
            float area;
        };
        const Case cases[] = {
            {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), -0.5f},
            {Vector2f(0, 0), Vector2f(0, 1), Vector2f(1, 0), 0.5f},
            {Vector2f(1, 1), Vector2f(3, 1), Vector2f(1, 5), -4.0f},
            {Vector2f(0, 0), Vector2f(1, 1), Vector2f(3, 3), 0.0f},
            {Vector2f(-2, 4), Vector2f(-2, 4), Vector2f(7, 1), 0.0f},
        };
        for (const Case& c : cases)
        {
            CHECK_CLOSE(c.area, SignedTriangleArea2D(c.a, c.b, c.c), 1e-6f);
            // The z of the array form is ignored.
            const Vector3f triangle[3] = {Vector3f(c.a.x, c.a.y, 5), Vector3f(c.b.x, c.b.y, -3),
                                          Vector3f(c.c.x, c.c.y, 100)};
            CHECK_CLOSE(c.area, SignedTriangleArea2D(triangle), 1e-6f);
        }
    }

    TEST(TriangleArea3D_IgnoresVertexOrder)
    {
        const Vector3f p[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        const int orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        for (const int(&o)[3] : orders)
            CHECK_EQUAL(0.5f, TriangleArea3D(p[o[0]], p[o[1]], p[o[2]]));
        CHECK_CLOSE(std::sqrt(3.0f) / 2.0f, TriangleArea3D(Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1)),
                    1e-6f);
    }

    TEST(CalculateProjectedBoxArea2D_SumsTheFaces)
    {
        Vector3f corners[8];
        BoxCorners(Vector3f(0, 0, 0), Vector3f(1, 1, 1), corners);
        CHECK_EQUAL(2.0f, CalculateProjectedBoxArea2D(corners));
        BoxCorners(Vector3f(-1, 2, 0), Vector3f(3, 5, 10), corners);
        CHECK_EQUAL(24.0f, CalculateProjectedBoxArea2D(corners));

        // Turned 45 degrees about z: the top and bottom still count 1 each, the
        // four sides stay edge-on.
        const float h = std::sqrt(0.5f);
        BoxCorners(Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f), corners);
        for (Vector3f& p : corners)
            p = Vector3f((p.x - p.y) * h, (p.x + p.y) * h, p.z);
        CHECK_CLOSE(2.0f, CalculateProjectedBoxArea2D(corners), 1e-5f);
    }

    TEST(RadialForms_ScaleByDistanceFromTheViewer)
    {
        // Every vertex 5 from the viewer: a factor of c / (5a + b).
        const Vector3f triangle[3] = {Vector3f(0, 0, 5), Vector3f(3, 0, 4), Vector3f(0, 3, 4)};
        CHECK_CLOSE(4.5f, CalculateTriangleAreaRadialFrustum2(triangle, 0.0f, 1.0f, 1.0f), 1e-5f);
        CHECK_CLOSE(18.0f, CalculateTriangleAreaRadialFrustum2(triangle, 1.0f, 0.0f, 10.0f), 1e-4f);
        // fov 90, near 1, far 3: a = 2, b = 3, cotangent 1; scale 26 makes the factor 1.
        CHECK_CLOSE(4.5f, CalculateTriangleAreaRadialFrustum(triangle, 90.0f, 1.0f, 3.0f, 26.0f), 1e-5f);
        const Vector3f reversed[3] = {triangle[0], triangle[2], triangle[1]};
        CHECK_CLOSE(4.5f, CalculateTriangleAreaRadialFrustum(reversed, 90.0f, 1.0f, 3.0f, 26.0f), 1e-5f);

        Vector3f corners[8];
        BoxCorners(Vector3f(-1, 2, 3), Vector3f(2, 4, 7), corners);
        CHECK_CLOSE(CalculateProjectedBoxArea2D(corners), CalculateBoxAreaRadialFrustum2(corners, 0.0f, 1.0f, 1.0f),
                    1e-5f);

        // The derived factors give the precomputed form's result.
        const struct
        {
            float fov, nearDistance, farDistance, scale;
        } cameras[] = {{60.0f, 0.3f, 1000.0f, 768.0f}, {90.0f, 1.0f, 50.0f, 1.0f}, {25.0f, 2.0f, 20.0f, 100.0f}};
        for (const auto& cam : cameras)
        {
            const float a = (cam.nearDistance + cam.farDistance) / (cam.farDistance - cam.nearDistance);
            const float b = 2.0f * cam.nearDistance * cam.farDistance / (cam.farDistance - cam.nearDistance);
            const float halfAngle = cam.fov * 0.5f * 3.14159265f / 180.0f;
            const float c = cam.scale * 0.5f / std::tan(halfAngle);
            const float box =
                CalculateBoxAreaRadialFrustum(corners, cam.fov, cam.nearDistance, cam.farDistance, cam.scale);
            CHECK_CLOSE(CalculateBoxAreaRadialFrustum2(corners, a, b, c), box, box * 1e-5f);
            const float tri =
                CalculateTriangleAreaRadialFrustum(triangle, cam.fov, cam.nearDistance, cam.farDistance, cam.scale);
            CHECK_CLOSE(CalculateTriangleAreaRadialFrustum2(triangle, a, b, c), tri, tri * 1e-5f);
        }
    }

    TEST(CalculateTriangleAreaRotationless_WeightsByFacingAndDistance)
    {
        const Vector3f triangle[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
        const Vector3f centroid(1.0f / 3.0f, 1.0f / 3.0f, 0.0f);
        struct Case
        {
            Vector3f viewer;
            float expected;
        };
        // fov 90: sin(45)^2 = 0.5; area 0.5, b = 2, c = 3: 1.5 * cos / distance.
        const Case cases[] = {
            {centroid + Vector3f(0, 0, 2), 0.75f},
            {centroid + Vector3f(0, 0, -2), 0.75f},
            {centroid + Vector3f(2, 0, 0), 0.0f},
            {centroid + Vector3f(std::sqrt(3.0f), 0, 1), 0.375f},
        };
        for (const Case& c : cases)
            CHECK_CLOSE(c.expected, CalculateTriangleAreaRotationless(triangle, 90.0f, 2.0f, 3.0f, c.viewer), 1e-5f);
    }
}

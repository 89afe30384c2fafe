#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Culling.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"

namespace
{
const float kNaN = std::nanf("");

// The six inward planes of the cube [-1, 1]^3.
const Plane kCube[6] = {
    Plane(Vector3f(-1, 0, 0), 1), Plane(Vector3f(1, 0, 0), 1),  Plane(Vector3f(0, -1, 0), 1),
    Plane(Vector3f(0, 1, 0), 1),  Plane(Vector3f(0, 0, -1), 1), Plane(Vector3f(0, 0, 1), 1),
};

struct Random
{
    std::mt19937 engine{7u};
    float Unit() { return float(engine() >> 8) * (1.0f / 16777216.0f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    Vector3f InCube(float half) { return Vector3f(Range(-half, half), Range(-half, half), Range(-half, half)); }
};

// Every box test, scalar and packed, over the same planes.
struct AllForms
{
    bool plainBounds, testPlanes, masked, packed;
};
AllForms RunAllForms(const AABB& box, const Plane* planes, int count)
{
    math::float4 packed[12];
    PrepareOptimizedPlanes(planes, count, packed);
    return {IntersectAABBPlaneBounds(box, planes, count), TestPlanesAABB(planes, count, box),
            IntersectAABBFrustum(box, planes, count >= 32 ? ~0u : (1u << count) - 1u),
            IntersectAABBPlaneBoundsOptimized(box, packed, count)};
}

float PlaneLane(const math::float4& v, int lane)
{
    float lanes[4];
    _mm_storeu_ps(lanes, v.p);
    return lanes[lane];
}

// The straightforward reduction that the single pass must reproduce.
float ReferencePointDistance(const Vector3f& p, const Plane* planes, int count)
{
    std::vector<float> distances;
    for (int i = 0; i < count; ++i)
    {
        const Plane& q = planes[i];
        const float s = ((q.normal.x * p.x + q.normal.y * p.y) + q.normal.z * p.z) + q.distance;
        distances.push_back(s > 0 ? -HUGE_VALF : s);
    }
    float best = -HUGE_VALF;
    for (float d : distances)
        best = std::fmax(best, d);
    return best == -HUGE_VALF ? 0.0f : -best;
}
} // namespace

UNIT_TEST_SUITE(PlaneCulling)
{
    TEST(BoxAgainstOnePlane_RejectsOnlyWhenStrictlyOutside)
    {
        // The plane x = 1, inside towards -x.
        const Plane plane(Vector3f(-1, 0, 0), 1);
        struct Case
        {
            AABB box;
            bool kept;
        };
        const Case cases[] = {
            {AABB(Vector3f(2, 0, 0), Vector3f(1, 1, 1)), true},       // one face on the plane
            {AABB(Vector3f(2.001f, 0, 0), Vector3f(1, 1, 1)), false}, // a little further out
            {AABB(Vector3f(1, 5, 0), Vector3f(0.5f, 1, 1)), true},    // straddling
            {AABB(Vector3f(-3, 0, 0), Vector3f(1, 1, 1)), true},      // inside
            {AABB(Vector3f(kNaN, 0, 0), Vector3f(1, 1, 1)), true},    // NaN keeps
            {AABB(Vector3f(1.5f, 0, 0), Vector3f(0, 0, 0)), false},   // a point outside
        };
        for (const Case& c : cases)
        {
            const AllForms forms = RunAllForms(c.box, &plane, 1);
            CHECK_EQUAL(c.kept, forms.plainBounds);
            CHECK_EQUAL(c.kept, forms.testPlanes);
            CHECK_EQUAL(c.kept, forms.masked);
            CHECK_EQUAL(c.kept, forms.packed);
        }
    }

    TEST(IntersectAABBFrustum_TestsOnlyTheMaskedPlanes)
    {
        // Behind plane 2 (y <= 1) only.
        const AABB box(Vector3f(0, 5, 0), Vector3f(0.5f, 0.5f, 0.5f));
        CHECK(IntersectAABBFrustum(box, kCube, 3));
        CHECK(!IntersectAABBFrustum(box, kCube, 4));
        CHECK(!IntersectAABBFrustum(box, kCube, 63));
        CHECK(!IntersectAABBFrustumFull(box, kCube));
        // Behind every plane at once, yet a mask of 0 keeps it.
        const Plane away[3] = {Plane(Vector3f(1, 0, 0), -10), Plane(Vector3f(0, 1, 0), -10),
                               Plane(Vector3f(0, 0, 1), -10)};
        CHECK(IntersectAABBFrustum(box, away, 0));
        CHECK(!IntersectAABBFrustum(box, away, 1));
        CHECK(IntersectAABBPlaneBounds(box, away, 0));
        CHECK(IntersectAABBPlaneBounds(box, away, -2));
    }

    TEST(TestPlanesAABB_WalksEveryPlane)
    {
        Random random;
        for (int i = 0; i < 200; ++i)
        {
            const AABB box(random.InCube(2.5f), Vector3f(random.Unit(), random.Unit(), random.Unit()));
            CHECK_EQUAL(IntersectAABBFrustumFull(box, kCube), TestPlanesAABB(kCube, 6, box));
        }
        const AABB outside(Vector3f(5, 5, 5), Vector3f(1, 1, 1));
        CHECK(TestPlanesAABB(kCube, 0, outside));
        CHECK(TestPlanesAABB(kCube, -3, outside));

        // Sets larger than a mask can address: the one rejecting plane sits
        // last, beyond bit 31.
        const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        for (int count : {31, 32, 33, 40, 64})
        {
            std::vector<Plane> planes(size_t(count), Plane(Vector3f(0, 1, 0), 10));
            CHECK(TestPlanesAABB(planes.data(), count, box));
            planes.back() = Plane(Vector3f(0, 1, 0), -3);
            CHECK(!TestPlanesAABB(planes.data(), count, box));
            CHECK(!IntersectAABBPlaneBounds(box, planes.data(), count));
        }
    }

    TEST(PrepareOptimizedPlanes_GroupsOfFourRepeatingTheLastPlane)
    {
        Plane planes[12];
        for (int i = 0; i < 12; ++i)
            planes[i] = Plane(Vector3f(float(i), float(i) + 0.25f, float(i) + 0.5f), -float(i));

        const int rounded[][2] = {{0, 0}, {-1, 0}, {1, 4}, {3, 4}, {4, 4}, {5, 8}, {8, 8}, {9, 12}, {12, 12}};
        for (const auto& r : rounded)
        {
            math::float4 packed[12];
            CHECK_EQUAL(r[1], PrepareOptimizedPlanes(planes, r[0], packed));
        }

        math::float4 packed[12];
        for (math::float4& v : packed)
            v = math::float4(kNaN);
        PrepareOptimizedPlanes(planes, 5, packed, 12);
        for (int lane = 0; lane < 4; ++lane)
        {
            CHECK_EQUAL(planes[lane].normal.x, PlaneLane(packed[0], lane));
            CHECK_EQUAL(planes[lane].normal.y, PlaneLane(packed[1], lane));
            CHECK_EQUAL(planes[lane].normal.z, PlaneLane(packed[2], lane));
            CHECK_EQUAL(planes[lane].distance, PlaneLane(packed[3], lane));
            // The second group holds plane 4 in every lane.
            CHECK_EQUAL(planes[4].normal.x, PlaneLane(packed[4], lane));
            CHECK_EQUAL(planes[4].normal.y, PlaneLane(packed[5], lane));
            CHECK_EQUAL(planes[4].normal.z, PlaneLane(packed[6], lane));
            CHECK_EQUAL(planes[4].distance, PlaneLane(packed[7], lane));
            CHECK(std::isnan(PlaneLane(packed[8], lane)));
        }

        // Never beyond the capacity: only whole groups that fit are written.
        for (math::float4& v : packed)
            v = math::float4(kNaN);
        PrepareOptimizedPlanes(planes, 12, packed, 6);
        CHECK_EQUAL(planes[3].distance, PlaneLane(packed[3], 3));
        for (int v = 4; v < 12; ++v)
            CHECK(std::isnan(PlaneLane(packed[v], 0)));
    }

    TEST(PackedBoxTest_MatchesTheScalarTestForEveryCount)
    {
        Random random;
        Plane planes[12];
        for (Plane& p : planes)
        {
            p.normal = random.InCube(1);
            p.distance = random.Range(-0.5f, 2);
        }
        int mismatches = 0;
        for (int count = 1; count <= 12; ++count)
        {
            math::float4 packed[12];
            PrepareOptimizedPlanes(planes, count, packed, 12);
            for (int i = 0; i < 500; ++i)
            {
                const AABB box(random.InCube(4), Vector3f(random.Unit(), random.Unit(), random.Unit()));
                // Boxes within rounding distance of a plane may differ: the
                // two forms sum in different orders.
                bool nearPlane = false;
                for (int p = 0; p < count; ++p)
                {
                    const Plane& q = planes[p];
                    const float s = Dot(q.normal, box.m_Center) + q.distance + Dot(Abs(q.normal), box.m_Extent);
                    nearPlane = nearPlane || std::fabs(s) < 1e-4f;
                }
                if (!nearPlane && IntersectAABBPlaneBounds(box, planes, count) !=
                                      IntersectAABBPlaneBoundsOptimized(box, packed, count))
                    ++mismatches;
            }
        }
        CHECK_EQUAL(0, mismatches);
        math::float4 unused[4];
        CHECK(IntersectAABBPlaneBoundsOptimized(AABB(Vector3f(50, 50, 50), Vector3f(1, 1, 1)), unused, 0));
    }

    TEST(PackedSphereTest_KeepsASphereTouchingFromOutside)
    {
        math::float4 packed[8];
        PrepareOptimizedPlanes(kCube, 6, packed);
        struct Case
        {
            math::float4 sphere;
            bool kept;
        };
        const Case cases[] = {
            {math::float4(0, 0, 0, 0), true},        {math::float4(3, 0, 0, 2), true}, // s = -radius on the plane x = 1
            {math::float4(0, 0, -3.001f, 2), false},                                   // a little further out
            {math::float4(0, 2.5f, 0, 2), true},     {math::float4(0, 0, 0, kNaN), true},
            {math::float4(0, 0, 5, 0), false},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.kept, IntersectSpherePlaneBoundsOptimized(c.sphere, packed, 6));
        CHECK(IntersectSpherePlaneBoundsOptimized(math::float4(0, 0, 5, 0), packed, 0));
    }

    TEST(PointDistanceToFrustum_LeastViolatedPlane)
    {
        Random random;
        for (int i = 0; i < 300; ++i)
        {
            const Vector3f inside = random.InCube(1);
            CHECK_EQUAL(0.0f, PointDistanceToFrustum(Vector4f(inside.x, inside.y, inside.z, 5), kCube, 6));
        }
        // Every grid point of [-1.5, 1.5]^3 outside the cube and on no plane.
        int mismatches = 0;
        for (int i = 0; i < 13 * 13 * 13; ++i)
        {
            const Vector3f p(-1.5f + 0.25f * float(i % 13), -1.5f + 0.25f * float(i / 13 % 13),
                             -1.5f + 0.25f * float(i / 169));
            if (std::fabs(p.x) <= 1 && std::fabs(p.y) <= 1 && std::fabs(p.z) <= 1)
                continue;
            if (std::fabs(p.x) == 1 || std::fabs(p.y) == 1 || std::fabs(p.z) == 1)
                continue;
            const float expected = ReferencePointDistance(p, kCube, 6);
            const float actual = PointDistanceToFrustum(Vector4f(p.x, p.y, p.z, 0), kCube, 6);
            if (std::memcmp(&expected, &actual, sizeof(float)) != 0)
                ++mismatches;
        }
        CHECK_EQUAL(0, mismatches);

        // Behind plane 0 by 0.2 and plane 2 by 0.5: the smaller depth.
        CHECK_CLOSE(0.2f, PointDistanceToFrustum(Vector4f(1.2f, 1.5f, 0, 0), kCube, 6), 1e-6f);
        CHECK_EQUAL(0.0f, PointDistanceToFrustum(Vector4f(9, 9, 9, 0), kCube, 0));
    }

    TEST(RayDistanceToFrustumOriented_WhereTheRayLeaves)
    {
        Random random;
        int misses = 0;
        for (int i = 0; i < 300; ++i)
        {
            // From inside, aimed at a point of the surface.
            const Vector3f origin = random.InCube(0.95f);
            Vector3f target = random.InCube(1);
            const int axis = i % 3;
            target[axis] = (i / 3) % 2 ? 1.0f : -1.0f;
            const Ray ray(origin, Normalize(target - origin));
            int plane = 99;
            const float t = RayDistanceToFrustumOriented(ray, kCube, 6, plane);
            if (!(std::fabs(t - Magnitude(target - origin)) <= 1e-4f) || plane < 0)
                ++misses;

            // From outside, beyond the face opposite the target along one axis.
            Vector3f outside = random.InCube(1);
            outside[axis] = -target[axis] * random.Range(1.05f, 2.0f);
            for (int other = 0; other < 3; ++other)
                if (other != axis)
                    outside[other] = (random.Unit() < 0.5f ? -1 : 1) * random.Range(1.05f, 2.0f);
            const Vector3f onFace(random.Range(-1, 1), random.Range(-1, 1), random.Range(-1, 1));
            Vector3f aim = onFace;
            aim[axis] = target[axis];
            const Ray inbound(outside, Normalize(aim - outside));
            const float u = RayDistanceToFrustumOriented(inbound, kCube, 6, plane);
            const int expectedPlane = 2 * axis + (target[axis] > 0 ? 0 : 1);
            if (!(std::fabs(u - Magnitude(aim - outside)) <= 1e-4f) || plane != expectedPlane)
                ++misses;
        }
        CHECK_EQUAL(0, misses);

        // No plane qualifies: each is headed into or parallel.
        const Plane facing[2] = {Plane(Vector3f(0, 0, 1), 0), Plane(Vector3f(1, 0, 0), 0)};
        int plane = 7;
        CHECK_EQUAL(-1.0f,
                    RayDistanceToFrustumOriented(Ray(Vector3f(0, 0, 0), Vector3f(0, 1e-7f, 1)), facing, 2, plane));
        CHECK_EQUAL(-1, plane);
        plane = 7;
        CHECK_EQUAL(-1.0f, RayDistanceToFrustumOriented(Ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0)), kCube, 0, plane));
        CHECK_EQUAL(-1, plane);

        // Crossed at the same distance: the lower index wins.
        const Plane twice[3] = {Plane(Vector3f(0, 0, 1), 5), Plane(Vector3f(0, 0, -1), 2),
                                Plane(Vector3f(0, 0, -1), 2)};
        CHECK_EQUAL(2.0f, RayDistanceToFrustumOriented(Ray(Vector3f(0, 0, 0), Vector3f(0, 0, 1)), twice, 3, plane));
        CHECK_EQUAL(1, plane);
    }

    TEST(IntersectRayPlaneOriented_FromInsideToOutsideOnly)
    {
        const Plane plane(Vector3f(0, 0, -1), 2); // inside is z <= 2
        struct Case
        {
            Vector3f origin, direction;
            bool hit;
            float t;
        };
        const float untouched = 777;
        const Case cases[] = {
            {Vector3f(0, 0, 0), Vector3f(0, 0, 1), true, 2},
            {Vector3f(0, 0, 2), Vector3f(0, 0, 1), false, 0},          // starts on the plane
            {Vector3f(0, 0, 5), Vector3f(0, 0, 1), false, -3},         // crossed behind the origin
            {Vector3f(0, 0, 5), Vector3f(0, 0, -1), false, untouched}, // heads inside
            {Vector3f(0, 0, 0), Vector3f(1, 0, 1e-6f), false, untouched},
        };
        for (const Case& c : cases)
        {
            float t = untouched;
            CHECK_EQUAL(c.hit, IntersectRayPlaneOriented(Ray(c.origin, c.direction), plane, t));
            CHECK_EQUAL(c.t, t);
        }
    }
}

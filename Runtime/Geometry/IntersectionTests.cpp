#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <random>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/GeometryTestRandom.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Quaternion.h"

namespace
{
const float kUntouched = 12345.0f;

// The box spanning (0, 0, 0) to (10, 20, 40).
const AABB kBox(Vector3f(5, 10, 20), Vector3f(5, 10, 20));

} // namespace

UNIT_TEST_SUITE(Intersection)
{
    TEST(RayAABB_SlabTestInAllThreeForms)
    {
        struct Case
        {
            Vector3f origin, direction;
            bool hit;
            float enter, exit;
        };
        const Case cases[] = {
            {Vector3f(5, 10, 20), Vector3f(0, 0, 1), true, -20, 20},
            {Vector3f(5, 10, 20), Vector3f(0, 0, -1), true, -20, 20},
            {Vector3f(5, 10, 60), Vector3f(0, 0, -1), true, 20, 60},
            {Vector3f(5, 10, 60), Vector3f(0, 0, 1), false, 0, 0},
            // On the box's x and y bounds, just above its top.
            {Vector3f(10, 20, 40.01f), Vector3f(0, 0, 1), false, 0, 0},
            // The same line downwards runs along an edge: it grazes the box.
            {Vector3f(10, 20, 40.01f), Vector3f(0, 0, -1), true, 0.01f, 40.01f},
            {Vector3f(0, 0, 50), Vector3f(0, 0, -1), true, 10, 50},
            // A zero direction component outside the slab empties the interval.
            {Vector3f(-1, 10, 60), Vector3f(0, 0, -1), false, 0, 0},
            // Touching the corner edge at x = 0, y = 0 only.
            {Vector3f(-1, 1, 20), Vector3f(0.70710677f, -0.70710677f, 0), true, 1.4142135f, 1.4142135f},
            {Vector3f(-1, 1.01f, 20), Vector3f(0.70710677f, -0.70710677f, 0), true, 1.4142135f, 1.4283556f},
            {Vector3f(-1, 0.99f, 20), Vector3f(0.70710677f, -0.70710677f, 0), false, 0, 0},
        };
        for (const Case& c : cases)
        {
            const Ray ray(c.origin, c.direction);
            float enter = kUntouched, exit = kUntouched, enterOnly = kUntouched;
            CHECK_EQUAL(c.hit, IntersectRayAABB(ray, kBox));
            CHECK_EQUAL(c.hit, IntersectRayAABB(ray, kBox, enterOnly));
            CHECK_EQUAL(c.hit, IntersectRayAABB(ray, kBox, enter, exit));
            if (c.hit)
            {
                CHECK_CLOSE(c.enter, enter, 1e-5f);
                CHECK_CLOSE(c.exit, exit, 1e-5f);
                CHECK_EQUAL(enter, enterOnly);
            }
            else
            {
                CHECK_EQUAL(kUntouched, enter);
                CHECK_EQUAL(kUntouched, exit);
                CHECK_EQUAL(kUntouched, enterOnly);
            }
        }
    }

    TEST(RaySphere_DistancesAndMisses)
    {
        struct Case
        {
            Vector3f center;
            bool hit;
            float enter, exit;
        };
        // The ray starts at the origin and runs along +x; radius 10.
        const Case cases[] = {
            {Vector3f(-5, 0, 0), true, -15, 5},    {Vector3f(5, 0, 0), true, -5, 15},
            {Vector3f(20, 0, 0), true, 10, 30},    {Vector3f(20, 6, 8), true, 20, 20}, // tangent
            {Vector3f(-20, 0, 0), false, 0, 0},                                        // behind
            {Vector3f(20, 10.5f, 0), false, 0, 0},
        };
        for (const Case& c : cases)
        {
            const Ray ray(Vector3f(0, 0, 0), Vector3f(1, 0, 0));
            const Sphere sphere(c.center, 10);
            float enter = kUntouched, exit = kUntouched;
            CHECK_EQUAL(c.hit, IntersectRaySphere(ray, sphere));
            CHECK_EQUAL(c.hit, IntersectRaySphere(ray, sphere, enter, exit));
            CHECK_CLOSE(c.hit ? c.enter : kUntouched, enter, 1e-5f);
            CHECK_CLOSE(c.hit ? c.exit : kUntouched, exit, 1e-5f);
        }
    }

    TEST(RayTriangle_TwoSidedWithEdgesAndOrigin)
    {
        const Vector3f a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
        struct Case
        {
            Vector3f origin, direction;
            bool hit;
            float t;
        };
        const Case cases[] = {
            {Vector3f(0.5f, 0.5f, 3), Vector3f(0, 0, -1), true, 3},
            {Vector3f(0.5f, 0.5f, -3), Vector3f(0, 0, 2), true, 1.5f},
            {Vector3f(1, 1, 3), Vector3f(0, 0, -1), true, 3},      // on the long edge
            {Vector3f(0, 0, 3), Vector3f(0, 0, -1), true, 3},      // at a corner
            {Vector3f(0.5f, 0.5f, 0), Vector3f(0, 0, 1), true, 0}, // origin on the triangle
            {Vector3f(1.01f, 1, 3), Vector3f(0, 0, -1), false, 0},
            {Vector3f(0.5f, 0.5f, 3), Vector3f(0, 0, 1), false, 0}, // behind
            {Vector3f(-1, 0.5f, 0), Vector3f(1, 0, 0), false, 0},   // edge-on
        };
        for (const Case& k : cases)
        {
            const Ray ray(k.origin, k.direction);
            for (int winding = 0; winding < 2; ++winding)
            {
                const Vector3f& second = winding == 0 ? b : c;
                const Vector3f& third = winding == 0 ? c : b;
                float t = kUntouched;
                CHECK_EQUAL(k.hit, IntersectRayTriangle(ray, a, second, third));
                CHECK_EQUAL(k.hit, IntersectRayTriangle(ray, a, second, third, t));
                CHECK_CLOSE(k.hit ? k.t : kUntouched, t, 1e-6f);
            }
        }
        // A degenerate triangle misses.
        CHECK(!IntersectRayTriangle(Ray(Vector3f(1, 0, 3), Vector3f(0, 0, -1)), a, b, Vector3f(4, 0, 0)));
    }

    TEST(RayPlaneAndSegmentPlane)
    {
        const Plane plane(Vector3f(0, 1, 0), -2); // y = 2
        struct RayCase
        {
            Vector3f origin, direction;
            bool hit;
            float t; // kUntouched when not written
        };
        const RayCase rays[] = {
            {Vector3f(0, 0, 0), Vector3f(0, 1, 0), true, 2},
            {Vector3f(0, 5, 0), Vector3f(0, -0.5f, 0), true, 6},
            {Vector3f(0, 5, 0), Vector3f(0, 1, 0), false, -3},
            {Vector3f(0, 2, 0), Vector3f(0, 1, 0), false, 0},
            {Vector3f(0, 0, 0), Vector3f(1, 1e-6f, 0), false, kUntouched},
            {Vector3f(0, 0, 0), Vector3f(1, 2e-6f, 0), true, 1e6f},
        };
        for (const RayCase& c : rays)
        {
            float t = kUntouched;
            CHECK_EQUAL(c.hit, IntersectRayPlane(Ray(c.origin, c.direction), plane, t));
            CHECK_CLOSE(c.t, t, 1e-6f * std::fabs(c.t));
        }

        struct SegmentCase
        {
            Vector3f start, end;
            bool hit;
            Vector3f point;
        };
        const Vector3f untouched(kUntouched, kUntouched, kUntouched);
        const SegmentCase segments[] = {
            {Vector3f(1, 0, 0), Vector3f(1, 4, 2), true, Vector3f(1, 2, 1)},
            {Vector3f(1, 2, 0), Vector3f(1, 4, 2), true, Vector3f(1, 2, 0)},
            {Vector3f(1, 0, 0), Vector3f(3, 2, 0), true, Vector3f(3, 2, 0)},
            {Vector3f(1, 2.5f, 0), Vector3f(1, 4, 2), false, untouched},
            {Vector3f(1, 0, 0), Vector3f(1, 1.5f, 2), false, untouched},
            {Vector3f(0, 2, 0), Vector3f(5, 2, 0), false, untouched}, // in the plane
        };
        for (const SegmentCase& c : segments)
        {
            Vector3f point = untouched;
            CHECK_EQUAL(c.hit, IntersectSegmentPlane(c.start, c.end, plane, point));
            CHECK(CompareApproximately(c.point, point, 1e-6f));
        }
    }

    TEST(LineSegmentWithLine_CrossingsOnTheSegment)
    {
        // The line x = 1 through (1, 0) and (1, 5).
        const Vector2f p3(1, 0), p4(1, 5);
        const float tolerance = 0.9f * Vector2f::epsilon;
        struct Case
        {
            Vector2f p1, p2;
            bool hit;
            Vector2f point;
        };
        const Vector2f untouched(kUntouched, kUntouched);
        const Case cases[] = {
            {Vector2f(0, 0), Vector2f(2, 2), true, Vector2f(1, 1)},
            {Vector2f(1, 3), Vector2f(4, 0), true, Vector2f(1, 3)},     // through the start
            {Vector2f(0, 0), Vector2f(0, 4), false, untouched},         // parallel
            {Vector2f(1, -2), Vector2f(1, 7), false, untouched},        // on the line
            {Vector2f(1.25f, 0), Vector2f(2.25f, 1), false, untouched}, // a quarter before the start
            {Vector2f(1 + tolerance, 0), Vector2f(2 + tolerance, 1), true, Vector2f(1, -tolerance)},
            {Vector2f(-1, 0), Vector2f(1 - tolerance * 2, 0), true, Vector2f(1, 0)},
            {Vector2f(-1, 0), Vector2f(0.99996f, 0), false, untouched}, // 2e-5 beyond the end
        };
        for (const Case& c : cases)
        {
            Vector2f point = untouched;
            CHECK_EQUAL(c.hit, IntersectLineSegmentWithLine(c.p1, c.p2, p3, p4, point));
            CHECK(CompareApproximately(c.point, point, 1e-5f));
        }
    }

    TEST(SpheresAndCentreExtentBoxes_StrictAndInclusive)
    {
        struct SphereCase
        {
            Sphere a, b;
            bool strict, inclusive;
        };
        const SphereCase spheres[] = {
            {Sphere(Vector3f(0, 0, 0), 1), Sphere(Vector3f(1.5f, 0, 0), 1), true, true},
            {Sphere(Vector3f(0, 0, 0), 1), Sphere(Vector3f(0, 0, 0), 1), true, true},
            {Sphere(Vector3f(0, 0, 0), 1), Sphere(Vector3f(0, 3, 0), 2), false, true}, // touching
            {Sphere(Vector3f(0, 0, 0), 1), Sphere(Vector3f(0, 0, 3.5f), 2), false, false},
        };
        for (const SphereCase& c : spheres)
        {
            CHECK_EQUAL(c.strict, IntersectSphereSphere(c.a, c.b));
            CHECK_EQUAL(c.inclusive, IntersectSphereSphereInclusive(c.a, c.b));
            CHECK_EQUAL(c.strict, IntersectSphereSphere(c.b, c.a));
        }

        struct BoxCase
        {
            AABB a, b;
            bool strict, inclusive;
        };
        const BoxCase boxes[] = {
            {kBox, AABB(Vector3f(9, 19, 39), Vector3f(2, 2, 2)), true, true},
            {kBox, kBox, true, true},
            {kBox, AABB(Vector3f(12, 10, 20), Vector3f(2, 1, 1)), false, true}, // shares the face x = 10
            {kBox, AABB(Vector3f(12, 22, 42), Vector3f(2, 2, 2)), false, true}, // shares a corner
            {kBox, AABB(Vector3f(5, 10, 45), Vector3f(1, 1, 4.9f)), false, false},
            // A negative extent makes the sum of extents negative: nothing.
            {kBox, AABB(Vector3f(5, 10, 20), Vector3f(-6, 1, 1)), false, false},
        };
        for (const BoxCase& c : boxes)
        {
            CHECK_EQUAL(c.strict, IntersectAABBAABB(c.a, c.b));
            CHECK_EQUAL(c.inclusive, IntersectAABBAABBInclusive(c.a, c.b));
            CHECK_EQUAL(c.inclusive, IntersectAABBAABBInclusive(c.b, c.a));
        }
    }

    TEST(MinMaxBoxes_IncludeTouchingAndGiveTheOverlap)
    {
        const MinMaxAABB a(Vector3f(0, 0, 0), Vector3f(10, 20, 40));
        struct Case
        {
            MinMaxAABB b;
            bool hit;
            MinMaxAABB overlap;
        };
        const MinMaxAABB untouched(Vector3f(7, 7, 7), Vector3f(8, 8, 8));
        const Case cases[] = {
            {MinMaxAABB(Vector3f(5, -5, 30), Vector3f(15, 5, 50)), true,
             MinMaxAABB(Vector3f(5, 0, 30), Vector3f(10, 5, 40))},
            {MinMaxAABB(Vector3f(10, 2, 3), Vector3f(12, 4, 5)), true,
             MinMaxAABB(Vector3f(10, 2, 3), Vector3f(10, 4, 5))},
            {MinMaxAABB(Vector3f(10.5f, 2, 3), Vector3f(12, 4, 5)), false, untouched},
            {MinMaxAABB(Vector3f(1, 2, -5), Vector3f(2, 3, -0.1f)), false, untouched},
            {MinMaxAABB(), false, untouched}, // the empty box
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.hit, IntersectAABBAABB(a, c.b));
            CHECK_EQUAL(c.hit, IntersectAABBAABB(c.b, a));
            MinMaxAABB overlap = untouched;
            CHECK_EQUAL(c.hit, IntersectionAABBAABB(a, c.b, overlap));
            CHECK(overlap.m_Min == c.overlap.m_Min && overlap.m_Max == c.overlap.m_Max);
        }
        CHECK(!IntersectAABBAABB(MinMaxAABB(), MinMaxAABB()));

        // The overlap may be written over either input.
        MinMaxAABB inPlace = a;
        CHECK(IntersectionAABBAABB(inPlace, cases[0].b, inPlace));
        CHECK(inPlace.m_Min == cases[0].overlap.m_Min && inPlace.m_Max == cases[0].overlap.m_Max);
        inPlace = cases[0].b;
        CHECK(IntersectionAABBAABB(a, inPlace, inPlace));
        CHECK(inPlace.m_Min == cases[0].overlap.m_Min && inPlace.m_Max == cases[0].overlap.m_Max);
    }

    TEST(AABBSphere_StrictAndInclusive)
    {
        struct Case
        {
            Sphere sphere;
            bool strict, inclusive;
        };
        const Case cases[] = {
            {Sphere(Vector3f(5, 10, 20), 0), false, true}, // zero radius at the centre
            {Sphere(Vector3f(1, 1, 1), 0.5f), true, true},
            {Sphere(Vector3f(12, 10, 20), 2), false, true}, // touches the face x = 10
            {Sphere(Vector3f(13, 24, 40), 5), false, true}, // touches the edge
            {Sphere(Vector3f(13, 24, 40), 5.01f), true, true},
            {Sphere(Vector3f(-3, -4, -12), 13), false, true}, // touches the corner
            {Sphere(Vector3f(-3, -4, -12), 12.9f), false, false},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.strict, IntersectAABBSphere(kBox, c.sphere));
            CHECK_EQUAL(c.inclusive, IntersectAABBSphereInclusive(kBox, c.sphere));
        }
    }

    struct TransformedBoxFixture
    {
        GeometryTestRandom random{20261215u};
        const AABB box{Vector3f(0.5f, -1, 2), Vector3f(1, 2, 0.5f)};

        // Distance from p to the box under m, through the closest point found
        // in the box's own space. Exact when the axes of m are orthogonal.
        static float OrthogonalDistance(const AABB& box, const Matrix4x4f& m, const Vector3f& p)
        {
            Matrix4x4f inverse;
            InvertMatrix4x4_General3D(m.GetPtr(), inverse.GetPtr());
            const Vector3f local = inverse.MultiplyPoint3(p);
            const Vector3f closest = Min(Max(local, box.CalculateMin()), box.CalculateMax());
            return Magnitude(p - m.MultiplyPoint3(closest));
        }

        // The largest distance by which p lies outside the three slabs between
        // opposite faces of the parallelepiped m makes of the box.
        static float SlabDistance(const AABB& box, const Matrix4x4f& m, const Vector3f& p)
        {
            Matrix4x4f inverse;
            InvertMatrix4x4_General3D(m.GetPtr(), inverse.GetPtr());
            const Vector3f local = inverse.MultiplyPoint3(p);
            float largest = 0;
            for (int i = 0; i < 3; ++i)
            {
                // The row's length turns a local coordinate into a world distance.
                const float rowLength = Magnitude(Vector3f(inverse.Get(i, 0), inverse.Get(i, 1), inverse.Get(i, 2)));
                const float outside = std::fabs(local[i] - box.m_Center[i]) - box.m_Extent[i];
                largest = std::fmax(largest, outside / rowLength);
            }
            return largest;
        }

        // Runs spheres on a 7 x 7 x 7 grid around the transformed box, with
        // radii that clear the reference distance by a margin either way.
        int CheckGrid(const Matrix4x4f& m, TransformType type, bool skewed)
        {
            int failures = 0;
            AABB world;
            TransformAABB(box, m, world);
            for (int i = 0; i < 343; ++i)
            {
                const Vector3f cell(float(i % 7) - 3, float(i / 7 % 7) - 3, float(i / 49) - 3);
                const Vector3f p = world.m_Center + Scale(cell, world.m_Extent) * 0.5f;
                const float distance = skewed ? SlabDistance(box, m, p) : OrthogonalDistance(box, m, p);
                const float margin = 1e-3f * (1 + distance);
                if (distance > margin && IntersectTransformedAABBSphere(box, m, type, Sphere(p, distance - margin)))
                    ++failures;
                if (!IntersectTransformedAABBSphere(box, m, type, Sphere(p, distance + margin)))
                    ++failures;
            }
            return failures;
        }

        Matrix4x4f Placement(const Vector3f& scale)
        {
            Matrix4x4f m;
            m.SetTRS(random.InCube(10), random.Rotation(), scale);
            return m;
        }
    };

    TEST_FIXTURE(TransformedBoxFixture, TransformedAABBSphere_AgreesWithTheDistanceToTheBox)
    {
        for (int round = 0; round < 6; ++round)
        {
            const Matrix4x4f rigid = Placement(Vector3f(1, 1, 1));
            CHECK_EQUAL(0, CheckGrid(rigid, kTransformTypeNoScale, false));
            CHECK_EQUAL(0, CheckGrid(rigid, kTransformTypeNonUniformScale, false));

            float uniform = random.Range(-4, 4);
            if (std::fabs(uniform) < 0.25f)
                uniform = 0.25f;
            CHECK_EQUAL(0,
                        CheckGrid(Placement(Vector3f(uniform, uniform, uniform)), kTransformTypeUniformScale, false));

            const Vector3f lengths(random.Range(0.2f, 4), random.Range(0.2f, 4), random.Range(0.2f, 4));
            CHECK_EQUAL(0, CheckGrid(Placement(lengths), kTransformTypeNonUniformScale, false));
            // Mirrored by a negative scale on one axis.
            CHECK_EQUAL(0, CheckGrid(Placement(Vector3f(-lengths.x, lengths.y, lengths.z)),
                                     TransformType(kTransformTypeNonUniformScale | kTransformTypeOddNegativeScale),
                                     false));

            // Skewed axes: a shear after the placement.
            Matrix4x4f shear = Matrix4x4f::identity;
            shear.Get(0, 1) = random.Range(0.2f, 0.8f);
            shear.Get(2, 0) = random.Range(-0.6f, -0.1f);
            Matrix4x4f skewed = Placement(lengths);
            skewed *= shear;
            CHECK_EQUAL(0, CheckGrid(skewed, kTransformTypeNonUniformScale, true));
        }
    }

    TEST(TransformedAABBSphere_DependentAxesKeepEverySphere)
    {
        Matrix4x4f flat = Matrix4x4f::identity;
        flat.SetBasis(Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(2, 1, 0));
        const AABB box(Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        CHECK(IntersectTransformedAABBSphere(box, flat, kTransformTypeNonUniformScale,
                                             Sphere(Vector3f(50, 50, 50), 0.1f)));
        CHECK(
            !IntersectTransformedAABBSphere(box, flat, kTransformTypeNonUniformScale, Sphere(Vector3f(50, 50, 50), 0)));
        // The sphere around the transformed centre is accepted at once.
        CHECK(IntersectTransformedAABBSphere(box, flat, kTransformTypeNonUniformScale,
                                             Sphere(Vector3f(0, 0, 0.5f), 0.6f)));
    }
}

#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <random>

#include "Runtime/Geometry/Capsule.h"
#include "Runtime/Geometry/CapsuleTriangleIntersection.h"
#include "Runtime/Geometry/GeometryTestRandom.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Geometry/TriTriIntersect.h"

namespace
{
// The answer must not depend on the order of the capsules, the order of
// either capsule's ends, or which capsule has which radius: sixteen forms.
int CountWrongOrders(const Capsule& a, const Capsule& b, bool expected)
{
    int wrong = 0;
    for (int form = 0; form < 16; ++form)
    {
        Capsule first = a, second = b;
        if (form & 1)
            std::swap(first.m_Start, first.m_End);
        if (form & 2)
            std::swap(second.m_Start, second.m_End);
        if (form & 4)
            std::swap(first.m_Radius, second.m_Radius);
        const bool result = form & 8 ? IntersectCapsuleCapsule(second, first) : IntersectCapsuleCapsule(first, second);
        if (result != expected)
            ++wrong;
    }
    return wrong;
}

int CountWrongOrders(const Capsule& capsule, const Sphere& sphere, bool expected)
{
    int wrong = 0;
    for (int form = 0; form < 4; ++form)
    {
        Capsule c = capsule;
        Sphere s = sphere;
        if (form & 1)
            std::swap(c.m_Start, c.m_End);
        if (form & 2)
            std::swap(c.m_Radius, s.m_Radius);
        if (IntersectCapsuleSphere(c, s) != expected)
            ++wrong;
    }
    return wrong;
}

float SqrDistanceToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = b - a;
    float t = Dot(p - a, d) / Dot(d, d);
    t = std::fmin(1.0f, std::fmax(0.0f, t));
    return SqrMagnitude(p - (a + d * t));
}

// Distance from p to the triangle: to the plane when p projects inside,
// otherwise to the nearest edge. Worked out in double.
double DistanceToTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f n = Normalize(Cross(b - a, c - a));
    const double height = Dot(p - a, n);
    const Vector3f q = p - n * float(height);
    const bool inside =
        Dot(Cross(b - a, q - a), n) >= 0 && Dot(Cross(c - b, q - b), n) >= 0 && Dot(Cross(a - c, q - c), n) >= 0;
    if (inside)
        return std::fabs(height);
    const double edges = std::fmin(SqrDistanceToSegment(p, a, b),
                                   std::fmin(SqrDistanceToSegment(p, b, c), SqrDistanceToSegment(p, c, a)));
    return std::sqrt(edges);
}
} // namespace

UNIT_TEST_SUITE(CapsuleTriangle)
{
    TEST(SafeClampRatio_NeverDividesOutsideTheRange)
    {
        const float cases[][3] = {{0, 0, 0}, {-1, 2, 0}, {3, 2, 1}, {1, 0, 1}, {1, 4, 0.25f}, {-1, 0, 0}, {2, 2, 1}};
        for (const auto& c : cases)
            CHECK_EQUAL(c[2], SafeClampRatio(c[0], c[1]));
    }

    TEST(CapsuleCapsule_CornerCasesInEveryOrder)
    {
        struct Case
        {
            Vector3f startA, endA, startB, endB;
        };
        // Axes 2 apart; radii 1.1 + 1.2 reach, 1.1 + 0.7 do not.
        const Case cases[] = {
            {Vector3f(-1, 0, 0), Vector3f(-1, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 0, 0)},
            {Vector3f(-1, 0, 0), Vector3f(-1, 0, 0), Vector3f(1, 0, -1), Vector3f(1, 0, 1)},
            {Vector3f(-1, 0, -1), Vector3f(-1, 0, 1), Vector3f(1, 0, -1), Vector3f(1, 0, 1)},
            {Vector3f(-1, 0, -1.2f), Vector3f(-1, 0, 0.7f), Vector3f(1, 0, -1), Vector3f(1, 0, 1)},
            {Vector3f(-1, 1e-5f, -1), Vector3f(-1, 0, 1), Vector3f(1, 0, -1), Vector3f(1, 0, 1)},
            {Vector3f(-1, 1e-5f, -1.2f), Vector3f(-1, 0, 0.7f), Vector3f(1, 0, -1), Vector3f(1, 0, 1)},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(0, CountWrongOrders(Capsule(c.startA, c.endA, 1.1f), Capsule(c.startB, c.endB, 1.2f), true));
            CHECK_EQUAL(0, CountWrongOrders(Capsule(c.startA, c.endA, 1.1f), Capsule(c.startB, c.endB, 0.7f), false));
        }
        // Collinear along z with a gap: 1 for the reaching radii, 2 for the others.
        const Vector3f a1(-1, 0, 1);
        for (float y : {0.0f, 1e-5f})
        {
            const Vector3f start(-1, y, -1);
            CHECK_EQUAL(0, CountWrongOrders(Capsule(start, a1, 1.1f),
                                            Capsule(Vector3f(-1, 0, 2), Vector3f(-1, 0, 3), 1.2f), true));
            CHECK_EQUAL(0, CountWrongOrders(Capsule(start, a1, 1.1f),
                                            Capsule(Vector3f(-1, 0, 3), Vector3f(-1, 0, 4), 0.7f), false));
        }
    }

    TEST(CapsuleCapsule_ShortCrossingAxesFindTheirClosestPoints)
    {
        // Perpendicular axes a few centimetres long, 0.1 apart at their
        // crossing: they touch exactly when the radii reach 0.1, even though
        // the lengths multiply to less than the parallel threshold.
        struct Case
        {
            float halfLength, radii;
            bool expected;
        };
        const Case cases[] = {
            {0.025f, 0.102f, true}, {0.025f, 0.098f, false}, {0.002f, 0.101f, true},
            {0.002f, 0.099f, false}, {5.0f, 0.101f, true},   {5.0f, 0.099f, false},
        };
        for (const Case& c : cases)
        {
            const Capsule a(Vector3f(-c.halfLength, 0, 0), Vector3f(c.halfLength, 0, 0), c.radii * 0.5f);
            const Capsule b(Vector3f(0, 0.1f, -c.halfLength), Vector3f(0, 0.1f, c.halfLength), c.radii * 0.5f);
            CHECK_EQUAL(0, CountWrongOrders(a, b, c.expected));
        }
    }

    TEST(CapsuleCapsule_RandomPairsAroundTheirClosestPoints)
    {
        GeometryTestRandom random(1133u);
        int wrong = 0;
        for (int i = 0; i < 400; ++i)
        {
            const float r1 = random.Range(0.01f, 10), r2 = random.Range(0.01f, 10);
            const Vector3f a0 = random.InCube(50), a1 = random.InCube(50);
            const Vector3f axisA = Normalize(a1 - a0);
            // A point of the first axis: one of its ends, or an inner point.
            const int where = i % 3;
            const Vector3f x = where == 0 ? a0 : where == 1 ? a1 : a0 + (a1 - a0) * random.Range(0.1f, 0.9f);

            // Intersecting: a point of the second axis between r1 and r1 + r2 away.
            {
                const Vector3f y = x + random.Direction() * random.Range(r1, r1 + 0.99f * r2);
                const Vector3f along = random.Direction();
                const Vector3f b0 = y - along * random.Unit();
                wrong += CountWrongOrders(Capsule(a0, a1, r1), Capsule(b0, b0 + along, r2), true);
            }
            // Apart: the joining line leaves the first axis away from it at an
            // end, or perpendicular to it at an inner point, and the second
            // axis is perpendicular to that line.
            {
                Vector3f away;
                if (where == 2)
                    away = random.Perpendicular(axisA);
                else
                {
                    const Vector3f outward = where == 0 ? -axisA : axisA;
                    do
                        away = random.Direction();
                    while (Dot(away, outward) < 0.05f);
                }
                const float gap = random.Range(1.01f * (r1 + r2) + 1e-3f, 2 * (r1 + r2));
                const Vector3f y = x + away * gap;
                const Vector3f along = random.Perpendicular(away);
                const Vector3f b0 = y - along * random.Range(-0.2f, 1.2f);
                wrong += CountWrongOrders(Capsule(a0, a1, r1), Capsule(b0, b0 + along, r2), false);
            }
        }
        CHECK_EQUAL(0, wrong);
    }

    TEST(CapsuleSphere_CornerAndRandomCases)
    {
        const Capsule point(Vector3f(-1, 0, 0), Vector3f(-1, 0, 0), 1.1f);
        CHECK_EQUAL(0, CountWrongOrders(point, Sphere(Vector3f(1, 0, 0), 1.2f), true));
        CHECK_EQUAL(0, CountWrongOrders(point, Sphere(Vector3f(1, 0, 0), 0.7f), false));
        // An axis shorter than the threshold is the sphere about its start.
        const Capsule tiny(Vector3f(0, 0, 0), Vector3f(0.003f, 0, 0), 1);
        CHECK(!IntersectCapsuleSphere(tiny, Sphere(Vector3f(2.002f, 0, 0), 1)));
        CHECK(IntersectCapsuleSphere(tiny, Sphere(Vector3f(2, 0, 0), 1)));

        GeometryTestRandom random(1133u);
        int wrong = 0;
        for (int i = 0; i < 400; ++i)
        {
            const float r1 = random.Range(0.01f, 10), r2 = random.Range(0.01f, 10);
            const Vector3f center = random.InCube(50);
            {
                const Vector3f x = center + random.Direction() * random.Range(r1, r1 + 0.99f * r2);
                const Vector3f along = random.Direction();
                const Vector3f start = x - along * random.Unit();
                wrong += CountWrongOrders(Capsule(start, start + along, r1), Sphere(center, r2), true);
            }
            {
                const Vector3f away = random.Direction();
                const Vector3f x = center + away * random.Range(1.01f * (r1 + r2) + 1e-3f, 2 * (r1 + r2));
                const Vector3f along = random.Perpendicular(away);
                const Vector3f start = x - along * random.Range(-0.2f, 1.2f);
                wrong += CountWrongOrders(Capsule(start, start + along, r1), Sphere(center, r2), false);
            }
        }
        CHECK_EQUAL(0, wrong);
    }

    TEST(SphereTriangle_NamedCases)
    {
        struct Case
        {
            Sphere sphere;
            Vector3f v0, v1, v2;
            bool reaches;
        };
        const Case cases[] = {
            // The centre lies inside the triangle, no corner inside the sphere.
            {Sphere(Vector3f(0.3f, 0.3f, 0), 0.2f), Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), true},
            {Sphere(Vector3f(0.3f, 0.3f, 0), 0.2f), Vector3f(1, 1, 0), Vector3f(1, 2, 0), Vector3f(2, 1, 0), false},
            // One corner inside the sphere, in each rotation of the corners.
            {Sphere(Vector3f(0, 0, 0), 1), Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 2, 0), Vector3f(2, 0.5f, 0), true},
            {Sphere(Vector3f(0, 0, 0), 1), Vector3f(0.5f, 2, 0), Vector3f(2, 0.5f, 0), Vector3f(0.5f, 0.5f, 0), true},
            {Sphere(Vector3f(0, 0, 0), 1), Vector3f(2, 0.5f, 0), Vector3f(0.5f, 2, 0), Vector3f(0.5f, 0.5f, 0), true},
            // Above the middle of the triangle, just reaching and just not.
            {Sphere(Vector3f(0.25f, 0.25f, 1), 1.001f), Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), true},
            {Sphere(Vector3f(0.25f, 0.25f, 1), 0.999f), Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(1, 0, 0), false},
            // Corners on one line: the sphere reaches them through the edges.
            {Sphere(Vector3f(2, 0.5f, 0), 0.6f), Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(8, 0, 0), true},
            {Sphere(Vector3f(2, 0.5f, 0), 0.4f), Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(8, 0, 0), false},
            {Sphere(Vector3f(6, 0, 0.5f), 0.6f), Vector3f(0, 0, 0), Vector3f(8, 0, 0), Vector3f(4, 0, 0), true},
            // All three corners in one point.
            {Sphere(Vector3f(1, 1, 1), 1.7f), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), false},
            {Sphere(Vector3f(1, 1, 1), 1.8f), Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0), true},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.reaches, IntersectSphereTriangle(c.sphere, c.v0, c.v1, c.v2));
    }

    TEST(SphereTriangle_AgreesWithTheDistanceInEveryRegion)
    {
        GeometryTestRandom random(1133u);
        int wrong = 0;
        for (int i = 0; i < 3000; ++i)
        {
            const Vector3f a = random.InCube(5), b = random.InCube(5), c = random.InCube(5);
            if (SqrMagnitude(Cross(b - a, c - a)) < 1e-2f)
                continue;
            const Vector3f p = random.InCube(8);
            const double distance = DistanceToTriangle(p, a, b, c);
            const float margin = 1e-3f * float(1 + distance);
            if (distance > margin && IntersectSphereTriangle(Sphere(p, float(distance) - margin), a, b, c))
                ++wrong;
            if (!IntersectSphereTriangle(Sphere(p, float(distance) + margin), a, b, c))
                ++wrong;
        }
        CHECK_EQUAL(0, wrong);
    }

    TEST(TriTri_SegmentsAndCoplanarity)
    {
        const Vector3f untouched(99, 99, 99);
        struct Case
        {
            Vector3f a[3], b[3];
            bool hit, coplanar;
        };
        const Case cases[] = {
            // Parallel planes 1 apart.
            {{Vector3f(0, 0, 0), Vector3f(1, 1, 0), Vector3f(2, 0, 0)},
             {Vector3f(0, 0, 1), Vector3f(1, 1, 1), Vector3f(2, 0, 1)},
             false,
             false},
            // Coplanar and overlapping.
            {{Vector3f(0, 8, 0), Vector3f(0, 4, 0), Vector3f(5, 4, 0)},
             {Vector3f(0, 5, 0), Vector3f(5, 0, 0), Vector3f(0, 0, 0)},
             true,
             true},
            // Coplanar, apart.
            {{Vector3f(0, 8, 0), Vector3f(0, 6, 0), Vector3f(2, 6, 0)},
             {Vector3f(0, 5, 0), Vector3f(5, 0, 0), Vector3f(0, 0, 0)},
             false,
             true},
            // Coplanar, one inside the other without crossing edges.
            {{Vector3f(1, 1, 0), Vector3f(1, 2, 0), Vector3f(2, 1, 0)},
             {Vector3f(0, 5, 0), Vector3f(5, 0, 0), Vector3f(0, 0, 0)},
             true,
             true},
            // Each crosses the other's plane, but they do not meet.
            {{Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 4, 0)},
             {Vector3f(10, 1, -1), Vector3f(10, 1, 1), Vector3f(12, 1, 0)},
             false,
             false},
        };
        for (const Case& c : cases)
        {
            Vector3f start = untouched, end = untouched;
            bool coplanar = !c.coplanar;
            CHECK_EQUAL(c.hit, IntersectTriTri(c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2], start, end, coplanar));
            CHECK_EQUAL(c.coplanar, coplanar);
            CHECK(start == untouched && end == untouched);
        }

        Vector3f start, end;
        bool coplanar = true;
        CHECK(IntersectTriTri(Vector3f(0, 2, 5), Vector3f(2, 2, 0), Vector3f(0, 2, 0), Vector3f(0, 0, 0),
                              Vector3f(0, 5, 0), Vector3f(0, 5, 3), start, end, coplanar));
        CHECK(!coplanar);
        CHECK(CompareApproximately(Vector3f(0, 2, 0), start, 1e-5f));
        CHECK(CompareApproximately(Vector3f(0, 2, 1.2f), end, 1e-5f));
    }

    TEST(TriTri_CrossingSegmentLiesInBothTriangles)
    {
        // A triangle standing through a flat one: the segment is where they
        // overlap along the line of their planes.
        Vector3f start, end;
        bool coplanar = true;
        CHECK(IntersectTriTri(Vector3f(0, 0, 0), Vector3f(4, 0, 0), Vector3f(0, 4, 0), Vector3f(1, 1, -1),
                              Vector3f(1, 1, 1), Vector3f(6, 1, 0), start, end, coplanar));
        CHECK(!coplanar);
        const Vector3f lo = Min(start, end), hi = Max(start, end);
        CHECK(CompareApproximately(Vector3f(1, 1, 0), lo, 1e-5f));
        CHECK(CompareApproximately(Vector3f(3, 1, 0), hi, 1e-5f));

        // The flag of the raw routine stays unwritten on an early rejection.
        const float a0[3] = {0, 0, 0}, a1[3] = {1, 0, 0}, a2[3] = {0, 1, 0};
        const float b0[3] = {0, 0, 1}, b1[3] = {1, 0, 2}, b2[3] = {0, 1, 3};
        int flag = 42;
        float s[3] = {7, 7, 7}, e[3] = {7, 7, 7};
        CHECK_EQUAL(0, tri_tri_intersect_with_isectline(a0, a1, a2, b0, b1, b2, &flag, s, e));
        CHECK_EQUAL(42, flag);
        CHECK_EQUAL(7.0f, s[0]);
    }
}

#include "Runtime/Geometry/CapsuleTriangleIntersection.h"

#include <algorithm>

#include <cfloat>
#include <cmath>

#include "Runtime/Geometry/Capsule.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Geometry/TriTriIntersect.h"

namespace
{
// Squared distance from p to the segment from a to b.
float SqrDistanceToSegment(const Vector3f& p, const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = b - a;
    const float sqrLength = Dot(d, d);
    const float t = SafeClampRatio(Dot(d, p - a), sqrLength);
    return SqrMagnitude(p - (a * (1.0f - t) + b * t));
}
} // namespace

bool IntersectCapsuleCapsule(const Capsule& capsuleA, const Capsule& capsuleB)
{
    const Vector3f d1 = capsuleA.m_End - capsuleA.m_Start;
    const Vector3f d2 = capsuleB.m_End - capsuleB.m_Start;
    const Vector3f r = capsuleA.m_Start - capsuleB.m_Start;
    const float a = Dot(d1, d1);
    const float e = Dot(d2, d2);
    const float f = Dot(d2, r);
    const float c = Dot(d1, r);
    const float b = Dot(d1, d2);
    const float den = a * e - b * b;

    // s on A's axis, t on B's axis.
    float s, t;
    auto atStartOfB = [&]()
    {
        t = 0.0f;
        s = SafeClampRatio(-c, a);
    };
    auto atEndOfB = [&]()
    {
        t = 1.0f;
        s = SafeClampRatio(b - c, a);
    };
    auto fromStartOfA = [&]()
    {
        if (e > f)
        {
            s = 0.0f;
            t = f / e;
        }
        else
            atEndOfB();
    };

    // The parallel test is absolute for axes whose lengths multiply to 1 or
    // more, and relative (sine squared of the angle above epsilon) for
    // shorter ones: otherwise two crossing axes a few centimetres long would
    // read as parallel and their closest points would be missed.
    if (den > Vector3f::epsilon * std::min(1.0f, a * e))
    {
        const float sN = b * f - c * e;
        if (sN <= 0.0f)
        {
            if (f > 0.0f)
                fromStartOfA();
            else
                atStartOfB();
        }
        else if (sN >= den)
        {
            const float tN = b + f;
            if (tN <= 0.0f)
                atStartOfB();
            else if (e > tN)
            {
                s = 1.0f;
                t = tN / e;
            }
            else
                atEndOfB();
        }
        else
        {
            const float tN = f * a - c * b;
            if (tN <= 0.0f)
                atStartOfB();
            else if (tN >= den)
                atEndOfB();
            else
            {
                s = sN / den;
                t = tN / den;
            }
        }
    }
    else
    {
        // Parallel axes, or one or both reduced to a point.
        if (f > 0.0f)
            fromStartOfA();
        else
            atStartOfB();
    }

    const Vector3f pA = capsuleA.m_Start * (1.0f - s) + capsuleA.m_End * s;
    const Vector3f pB = capsuleB.m_Start * (1.0f - t) + capsuleB.m_End * t;
    const float reach = capsuleA.m_Radius + capsuleB.m_Radius;
    return reach * reach >= SqrMagnitude(pA - pB);
}

bool IntersectCapsuleSphere(const Capsule& capsule, const Sphere& sphere)
{
    const Vector3f d = capsule.m_End - capsule.m_Start;
    const float sqrLength = Dot(d, d);
    float t = 0.0f;
    if (sqrLength >= Vector3f::epsilon)
    {
        t = Dot(d, sphere.m_Center - capsule.m_Start) / sqrLength;
        t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }
    const Vector3f p = capsule.m_Start * (1.0f - t) + capsule.m_End * t;
    const float reach = capsule.m_Radius + sphere.m_Radius;
    return reach * reach >= SqrMagnitude(sphere.m_Center - p);
}

bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2)
{
    const Vector3f& p = sphere.m_Center;
    const float r2 = sphere.m_Radius * sphere.m_Radius;
    // A sphere around a corner settles it without the region search.
    if (SqrMagnitude(v1 - p) <= r2 || SqrMagnitude(v2 - p) <= r2 || SqrMagnitude(v0 - p) <= r2)
        return true;

    // Squared distance to the triangle by the region of the closest point,
    // with the triangle as v0 + s * e0 + t * e1.
    const Vector3f e0 = v1 - v0;
    const Vector3f e1 = v2 - v0;
    const Vector3f dp = v0 - p;
    const float a = Dot(e0, e0);
    const float b = Dot(e0, e1);
    const float c = Dot(e1, e1);
    const float d = Dot(e0, dp);
    const float e = Dot(e1, dp);
    const float f = Dot(dp, dp);
    const float det = std::fabs(a * c - b * b);
    const float s = b * e - c * d;
    const float t = b * d - a * e;
    const float k = a - 2.0f * b + c;
    auto w = [&](float ss, float tt)
    { return ss * (a * ss + b * tt + 2.0f * d) + tt * (b * ss + c * tt + 2.0f * e) + f; };

    // The nearest point on the edge v0-v2 (t along e1) and on the edge v0-v1.
    auto edgeV0V2 = [&]() { return e >= 0.0f ? f : (c <= -e ? c + 2.0f * e + f : f - e * e / c); };
    auto edgeV0V1 = [&]() { return d >= 0.0f ? f : (a <= -d ? a + 2.0f * d + f : f - d * d / a); };

    float q;
    if (s + t <= det)
    {
        if (s < 0.0f)
        {
            if (t < 0.0f && d < 0.0f)
                q = a <= -d ? a + 2.0f * d + f : f - d * d / a;
            else
                q = edgeV0V2();
        }
        else if (t < 0.0f)
            q = edgeV0V1();
        else if (det != 0.0f)
            q = w(s / det, t / det);
        else
        {
            // Corners on one line: the closest point lies on one of the edges.
            q = std::fmin(SqrDistanceToSegment(p, v0, v1),
                          std::fmin(SqrDistanceToSegment(p, v1, v2), SqrDistanceToSegment(p, v2, v0)));
        }
    }
    else if (s < 0.0f)
    {
        // Towards v2.
        const float m0 = b + d;
        const float m1 = c + e;
        if (m1 > m0)
        {
            const double numerator = static_cast<double>(m1) - static_cast<double>(m0);
            if (numerator >= k)
                q = a + 2.0f * d + f;
            else
            {
                const double u = numerator / k;
                q = w(static_cast<float>(u), static_cast<float>(1.0 - u));
            }
        }
        else
            q = m1 <= 0.0f ? c + 2.0f * e + f : (e >= 0.0f ? f : f - e * e / c);
    }
    else if (t >= 0.0f)
    {
        // Edge v1-v2.
        const float n = c + e - b - d;
        if (n <= 0.0f)
            q = c + 2.0f * e + f;
        else if (n >= k)
            q = a + 2.0f * d + f;
        else
            q = w(n / k, 1.0f - n / k);
    }
    else
    {
        // Towards v1.
        const float m0 = b + e;
        const float m1 = a + d;
        if (m1 > m0)
        {
            const double numerator = static_cast<double>(m1) - static_cast<double>(m0);
            if (numerator >= k)
                q = c + 2.0f * e + f;
            else
            {
                const double u = numerator / k;
                q = w(static_cast<float>(1.0 - u), static_cast<float>(u));
            }
        }
        else
            q = m1 <= 0.0f ? a + 2.0f * d + f : (d >= 0.0f ? f : f - d * d / a);
    }
    // The absolute value absorbs a slightly negative q from rounding.
    return r2 >= std::fabs(q);
}

bool IntersectTriTri(const Vector3f& a1, const Vector3f& a2, const Vector3f& a3, const Vector3f& b1, const Vector3f& b2,
                     const Vector3f& b3, Vector3f& outSegmentStart, Vector3f& outSegmentEnd, bool& outCoplanar)
{
    int coplanar = 0;
    const int hit =
        tri_tri_intersect_with_isectline(a1.GetPtr(), a2.GetPtr(), a3.GetPtr(), b1.GetPtr(), b2.GetPtr(), b3.GetPtr(),
                                         &coplanar, outSegmentStart.GetPtr(), outSegmentEnd.GetPtr());
    outCoplanar = coplanar != 0;
    return hit != 0;
}

#pragma once

#include "Runtime/Math/Vector3.h"

class Capsule;
class Sphere;

// Overlap tests that rest on closest points. Touching shapes overlap.

// n / d clamped to [0, 1]: 0 when n <= 0, 1 when n >= d; the division happens
// only in between, so a zero d never gives infinity or NaN.
inline float SafeClampRatio(float numerator, float denominator)
{
    if (numerator <= 0.0f)
        return 0.0f;
    if (numerator >= denominator)
        return 1.0f;
    return numerator / denominator;
}

bool IntersectCapsuleCapsule(const Capsule& a, const Capsule& b);
// A capsule whose squared axis length is below Vector3f::epsilon is the sphere
// about its start.
bool IntersectCapsuleSphere(const Capsule& capsule, const Sphere& sphere);
// Degenerate triangles (corners on one line) count as their edges.
bool IntersectSphereTriangle(const Sphere& sphere, const Vector3f& v0, const Vector3f& v1, const Vector3f& v2);
// The segment's end points are written only when the triangles intersect and
// are not coplanar. outCoplanar is true for triangles in one plane, whether or
// not they overlap; false when one triangle lies wholly on one side of the
// other's plane.
bool IntersectTriTri(const Vector3f& a1, const Vector3f& a2, const Vector3f& a3, const Vector3f& b1, const Vector3f& b2,
                     const Vector3f& b3, Vector3f& outSegmentStart, Vector3f& outSegmentEnd, bool& outCoplanar);

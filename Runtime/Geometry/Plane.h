#pragma once

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;

// The signed distance of a point p is Dot(normal, p) + distance; the front
// side is the one the normal points to. Copied bitwise; the normal need not
// be of unit length.
class Plane
{
public:
    Vector3f normal;
    float distance;

    Plane() = default;
    Plane(const Vector3f& inNormal, float inDistance) : normal(inNormal), distance(inDistance) {}

    void SetInvalid()
    {
        normal = Vector3f(0.0f, 0.0f, 0.0f);
        distance = 0.0f;
    }

    // A point on the plane counts as behind it.
    bool GetSide(const Vector3f& p) const { return Dot(normal, p) + distance > 0.0f; }
    bool SameSide(const Vector3f& a, const Vector3f& b) const { return GetSide(a) == GetSide(b); }

    // Unit normal even for tiny normals; distance is rescaled with it. A
    // normal that counts as zero becomes (0, 1, 0) and distance 0.
    void NormalizeRobust();
};
static_assert(sizeof(Plane) == 16, "Plane is four plain floats: normal, then distance");

// The eight corners of the frustum of a clip-to-world matrix, in the order of
// the clip-space corners (-1,-1,-1), (+1,-1,-1), (+1,+1,-1), (-1,+1,-1), then
// the same on the far side (z = +1). A corner whose w is within 1e-7 of zero
// comes out as (0, 0, 0).
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f* outPoints);

// The slice between two fractions of the way from the near to the far
// rectangle, corner by corner; nothing is clamped. points and
// outPoints may be the same array.
void GetFrustumPortion(const Vector3f* points, float nearFraction, float farFraction, Vector3f* outPoints);

#pragma once

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Sphere;

// An oriented pyramid, or truncated pyramid, from an apex. A local point
// (x, y, z) is the world point position + rotation * (x, y, z); the far
// rectangle lies at z = farDistance with half extents halfWidth and
// halfHeight, the near rectangle is the far one scaled by
// nearDistance / farDistance. A nearDistance <= 0 means there is no near
// rectangle. rotation must be orthonormal and farDistance positive.
class Frustum
{
public:
    Vector3f position;
    Matrix3x3f rotation;
    float halfWidth;
    float halfHeight;
    float nearDistance;
    float farDistance;

    Frustum() = default;
    Frustum(const Vector3f& inPosition, const Matrix3x3f& inRotation, float inHalfWidth, float inHalfHeight,
            float inNearDistance, float inFarDistance)
        : position(inPosition), rotation(inRotation), halfWidth(inHalfWidth), halfHeight(inHalfHeight),
          nearDistance(inNearDistance), farDistance(inFarDistance)
    {
    }

    // Appends the world corners behind what the array holds: Far(-,-),
    // Near(-,-), Far(-,+), Near(-,+), Far(+,-), Near(+,-), Far(+,+),
    // Near(+,+); without a near rectangle the four far corners, then the apex.
    void ComputePoints(dynamic_array<Vector3f>& points) const;

    // True unless a separating plane exists (face planes of either frustum,
    // then planes through an edge of each).
    bool Intersect(const Frustum& other) const;
    // A sphere that only touches the frustum does not intersect it.
    bool Intersect(const Sphere& sphere) const;

    // Squared distance from the point to the solid frustum, 0 inside.
    float SqrDistanceToPoint(const Vector3f& point) const;
};

// Edge 0..3: apex to far corner (the direction has that length); 4..7: sides
// of the far rectangle (half the side's length); 8..11: sides of the near
// rectangle (unit length). Corner k = edge % 4 is (-,-), (+,-), (+,+), (-,+)
// and each side runs from corner k towards corner k + 1.
void GetFrustumEdge(const Frustum& frustum, int edge, Vector3f& outPoint, Vector3f& outDirection);

#pragma once

#include "Runtime/Math/Simd/vec-types.h"
#include "Runtime/Math/Vector4.h"

class AABB;
class Plane;
class Ray;

// Culling against sets of planes. The side a plane's normal points to is the
// inside: p is inside plane i when Dot(normal, p) + distance >= 0. The box
// and sphere tests only reject: false means the shape lies wholly outside at
// least one plane; a shape that straddles or touches a plane, or whose test
// yields NaN, is kept. Empty sets keep everything.

// bit i of planeMask selects plane i, so the mask reaches planes 0 to 31.
bool IntersectAABBFrustum(const AABB& box, const Plane* planes, unsigned planeMask);
// Planes 0 to 5.
bool IntersectAABBFrustumFull(const AABB& box, const Plane* planes);
bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count);
// Planes 0 to count - 1, every one of them also beyond the 32 a mask can reach.
bool TestPlanesAABB(const Plane* planes, int count, const AABB& box);

// The packed plane set: planes in groups of four, each group four vectors of
// the normals' x, y, z and the distances, lane k for plane 4g + k. Lanes past
// the last plane repeat it, which cannot change a rejection. count planes fill
// 4 * ceil(count / 4) vectors; culling keeps them in a buffer of 12 vectors
// (up to 12 planes).
// Returns count rounded up to a multiple of four; 0, writing nothing, for
// count <= 0.
int PrepareOptimizedPlanes(const Plane* planes, int count, math::float4* outPacked);
// Writes whole groups only while they fit in capacity (in vectors).
void PrepareOptimizedPlanes(const Plane* planes, int count, math::float4* outPacked, int capacity);
// count is the number of planes that were packed, not the rounded count.
bool IntersectAABBPlaneBoundsOptimized(const AABB& box, const math::float4* packedPlanes, int count);
// The sphere packed as (center.x, center.y, center.z, radius).
bool IntersectSpherePlaneBoundsOptimized(const math::float4& packedSphere, const math::float4* packedPlanes, int count);

// The depth behind the least-violated plane among those the point (x, y, z;
// w ignored) lies behind; 0 when it is behind none. A bounding sphere whose
// radius exceeds this is kept, which errs on the side of keeping.
float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int count);
// True when the ray crosses the plane from inside to outside at a positive
// distance. The distance is written unless the ray heads inside or runs
// parallel to the plane (within 1e-6).
bool IntersectRayPlaneOriented(const Ray& ray, const Plane& plane, float& outT);
// The distance along the ray at which it leaves the plane set (through a plane
// that it crosses from inside to outside), or -1. outPlaneIndex is always
// written: the plane left through, or -1; equal distances keep the lower index.
float RayDistanceToFrustumOriented(const Ray& ray, const Plane* planes, int count, int& outPlaneIndex);

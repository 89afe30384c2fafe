#pragma once

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

class AABB;
class MinMaxAABB;
class Plane;
class Ray;
class Sphere;

// Pair-wise tests of rays, segments, lines, spheres and boxes. Where a strict
// and an inclusive form exist, shapes that only touch intersect only in the
// form whose name ends in Inclusive. Out-parameters are written only when the
// comment says so; a false result leaves them untouched otherwise.

// Two-sided; edges, corners and a hit at the origin (t = 0) count. A ray in
// the triangle's plane, or a degenerate triangle, misses.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
// On true, outT is the distance along the ray in units of its direction.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT);

// The ray's direction must have unit length. True when the ray's forward part
// meets the sphere; on true the four-argument form writes both distances (the
// entry is negative when the origin is inside).
bool IntersectRaySphere(const Ray& ray, const Sphere& sphere);
bool IntersectRaySphere(const Ray& ray, const Sphere& sphere, float& outEnter, float& outExit);

// Slab test. A ray that grazes an edge or a corner hits; the entry distance is
// negative when the origin lies inside the box.
bool IntersectRayAABB(const Ray& ray, const AABB& box);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outEnter);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outEnter, float& outExit);

// Crossing from either side at a positive distance. The distance is written
// whenever the ray is not parallel to the plane (within 1e-6), also when the
// result is false.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT);
// Both ends count; a segment parallel to the plane (within 1e-6) never crosses.
bool IntersectSegmentPlane(const Vector3f& start, const Vector3f& end, const Plane& plane, Vector3f& outPoint);
// The segment p1-p2 against the unbounded line through p3 and p4, in 2D.
// Crossings within Vector2f::epsilon of the segment's length beyond either end
// count; parallel and collinear segments miss.
bool IntersectLineSegmentWithLine(const Vector2f& p1, const Vector2f& p2, const Vector2f& p3, const Vector2f& p4,
                                  Vector2f& outPoint);

bool IntersectSphereSphere(const Sphere& a, const Sphere& b);
bool IntersectSphereSphereInclusive(const Sphere& a, const Sphere& b);

bool IntersectAABBAABB(const AABB& a, const AABB& b);
bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b);
// Boxes that share a face, an edge or a corner intersect; an empty box
// intersects nothing.
bool IntersectAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b);
// On true, outBox is the overlap (of zero thickness for touching boxes); it may
// be a or b.
bool IntersectionAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& outBox);

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere);
bool IntersectAABBSphereInclusive(const AABB& box, const Sphere& sphere);
// The box in the local space of an affine matrix, the sphere in world space;
// strict. Exact for matrices without non-uniform scale and for orthogonal
// axes; for skewed axes a slab test that may keep spheres just off an edge or
// a corner but never drops one that intersects.
bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& matrix, TransformType type,
                                    const Sphere& sphere);

#pragma once

#include <cstdint>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Matrix4x4f;

// The apex of a spot light (its position), then the four far corners of its
// pyramid at local depth range: (-R, -R), (+R, -R), (+R, +R), (-R, +R) with
// R = range / cotangent of half the spot angle.
struct SpotLightBounds
{
    Vector3f points[5];
};

// Clips one convex polygon by a plane, keeping the part in front of it
// (a vertex on the plane counts as in front). Every point where an edge
// crosses the plane is also appended to the crossing list, which may collect
// the crossings of many polygons; it never grows past 255 points. outVertices
// needs room for twice vertexCount points. Polygons with fewer than three
// vertices come out empty. Returns whether any vertex is left.
bool ClipPolysByPlane(uint8_t vertexCount, const Vector3f* vertices, const Plane& plane, uint8_t* outVertexCount,
                      Vector3f* outVertices, uint8_t* crossingCount, Vector3f* crossingPoints);

// Grows bounds by the convex polygons (a flat vertex array, one count per
// polygon) clipped by the plane and projected by the matrix, then clamps x
// and y into [-1, 1]. The bounds are not reset first. Holds at most 64
// polygons and 128 clipped vertices; polygons beyond that are left out.
void CalcHullBounds(const Vector3f* vertices, const uint8_t* vertexCounts, uint8_t polygonCount, const Plane& plane,
                    const Matrix4x4f& matrix, MinMaxAABB& bounds);

// Appends each vertex of the part of the frustum slice inside the box,
// followed by where a ray from it away from the light leaves the box (when
// it does not miss the box).
void CalculateFocusedLightHull(const Vector3f* frustumCorners, const Vector3f& lightDirection, const MinMaxAABB& box,
                               dynamic_array<Vector3f>& outPoints);

// A sphere around a cascade slice, from its corners 0, 3, 5 and 7.
void CalculateBoundingSphereFromFrustumPoints(const Vector3f* frustumCorners, Vector3f& outCenter, float& outRadius);

// The sphere through four points. Four (nearly) coplanar points have no such
// sphere; they get the sphere about their centroid that holds all four.
void CalculateSphereFrom4Points(const Vector3f* points, Vector3f& outCenter, float& outRadius);

// Only the rotation columns and the translation of the matrix are read.
void CalculateSpotLightBounds(float range, float cotanHalfSpotAngle, const Matrix4x4f& lightToWorld,
                              SpotLightBounds& outBounds);
// The sphere through the apex and the rim of the cone's base, centred on the
// axis.
void CalculateSpotLightMinSphere(float range, float cotanHalfSpotAngle, const Matrix4x4f& lightToWorld,
                                 Sphere& outSphere);

// Clips a polygon by a plane with a tolerance of 0.001, writing each input
// vertex's side (+1 in front, -1 behind, 0 on the plane) to sides. outVertices
// needs room for twice vertexCount points. Returns the output vertex count.
int ClipPolygonAgainstPlane(int vertexCount, const Vector3f* vertices, const Plane& plane, int8_t* sides,
                            Vector3f* outVertices);

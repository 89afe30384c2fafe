#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"

// Areas of triangles and boxes, also after a projection that scales each
// point by a factor of its distance from a viewer at the origin. Angles are in
// degrees. Box corners are indexed so that the four corners of a face share
// one bit of their index (bit 0, 1 or 2) with the same value.

// Positive when a, b, c turn clockwise with y up.
float SignedTriangleArea2D(const Vector2f& a, const Vector2f& b, const Vector2f& c);
// The same from the x and y of three points.
float SignedTriangleArea2D(const Vector3f* triangle);
float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c);

// Sum of the six faces' areas in x and y: twice the outline's area for a box.
float CalculateProjectedBoxArea2D(const Vector3f* corners);

// Each point p becomes (p.x, p.y) * c / (|p| * a + b). The first forms derive
// a, b and c from a perspective camera: a field of view, clip distances and a
// scale.
float CalculateBoxAreaRadialFrustum(const Vector3f* corners, float fov, float nearDistance, float farDistance,
                                    float scale);
float CalculateBoxAreaRadialFrustum2(const Vector3f* corners, float a, float b, float c);
float CalculateTriangleAreaRadialFrustum(const Vector3f* triangle, float fov, float nearDistance, float farDistance,
                                         float scale);
float CalculateTriangleAreaRadialFrustum2(const Vector3f* triangle, float a, float b, float c);

// The triangle's area weighted by how squarely it faces the viewer and by its
// distance from it. Not finite for a degenerate triangle or a viewer at its
// centroid.
float CalculateTriangleAreaRotationless(const Vector3f* triangle, float fov, float b, float c,
                                        const Vector3f& viewerPosition);

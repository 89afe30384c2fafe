#include "Runtime/Geometry/ProjectedArea.h"

#include <cmath>

namespace
{
const int kBoxFaces[6][4] = {{0, 2, 6, 4}, {1, 3, 7, 5}, {0, 1, 5, 4}, {4, 5, 7, 6}, {2, 3, 7, 6}, {0, 1, 3, 2}};

// Twice the signed area of a closed polygon in x and y, positive for
// counter-clockwise order with y up.
float ShoelaceTerm(const Vector2f* p, int count)
{
    float sum = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const Vector2f& a = p[i];
        const Vector2f& b = p[(i + 1) % count];
        sum += (a.y + b.y) * (a.x - b.x);
    }
    return sum;
}

float SumOfFaceAreas(const Vector2f* corners)
{
    float sum = 0.0f;
    for (const int(&face)[4] : kBoxFaces)
    {
        const Vector2f quad[4] = {corners[face[0]], corners[face[1]], corners[face[2]], corners[face[3]]};
        sum += std::fabs(ShoelaceTerm(quad, 4));
    }
    return 0.5f * sum;
}

float HalfAngleRadians(float fov)
{
    const float kPi = 3.14159274f;
    return fov * 0.5f / 360.0f * 2.0f * kPi;
}

// The factors of a perspective camera: the projection's depth terms and the
// cotangent of the half angle (in double precision).
struct RadialFactors
{
    float a, b;
    double cotangent;
};

RadialFactors CameraFactors(float fov, float nearDistance, float farDistance)
{
    RadialFactors f;
    f.a = (nearDistance + farDistance) / (farDistance - nearDistance);
    f.b = (nearDistance + nearDistance) * farDistance / (farDistance - nearDistance);
    const double halfAngle = HalfAngleRadians(fov);
    f.cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    return f;
}

Vector2f ProjectRadial(const Vector3f& p, float a, float b, float c)
{
    const float k = c / (Magnitude(p) * a + b);
    return Vector2f(p.x * k, p.y * k);
}

Vector2f ProjectRadial(const Vector3f& p, const RadialFactors& f, float scale)
{
    const double k = 1.0 / (double(Magnitude(p)) * f.a + f.b) * f.cotangent * scale * 0.5;
    return Vector2f(float(p.x * k), float(p.y * k));
}

float UnsignedArea(const Vector2f* projected)
{
    return std::fabs(SignedTriangleArea2D(projected[0], projected[1], projected[2]));
}
} // namespace

float SignedTriangleArea2D(const Vector2f& a, const Vector2f& b, const Vector2f& c)
{
    return 0.5f * ((b.y + c.y) * (c.x - b.x) + (b.y + a.y) * (b.x - a.x) + (a.y + c.y) * (a.x - c.x));
}

float SignedTriangleArea2D(const Vector3f* triangle)
{
    return SignedTriangleArea2D(Vector2f(triangle[0].x, triangle[0].y), Vector2f(triangle[1].x, triangle[1].y),
                                Vector2f(triangle[2].x, triangle[2].y));
}

float TriangleArea3D(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    return 0.5f * Magnitude(Cross(b - a, c - a));
}

float CalculateProjectedBoxArea2D(const Vector3f* corners)
{
    Vector2f flat[8];
    for (int i = 0; i < 8; ++i)
        flat[i] = Vector2f(corners[i].x, corners[i].y);
    return SumOfFaceAreas(flat);
}

float CalculateBoxAreaRadialFrustum(const Vector3f* corners, float fov, float nearDistance, float farDistance,
                                    float scale)
{
    const RadialFactors f = CameraFactors(fov, nearDistance, farDistance);
    Vector2f projected[8];
    for (int i = 0; i < 8; ++i)
        projected[i] = ProjectRadial(corners[i], f, scale);
    return SumOfFaceAreas(projected);
}

float CalculateBoxAreaRadialFrustum2(const Vector3f* corners, float a, float b, float c)
{
    Vector2f projected[8];
    for (int i = 0; i < 8; ++i)
        projected[i] = ProjectRadial(corners[i], a, b, c);
    return SumOfFaceAreas(projected);
}

float CalculateTriangleAreaRadialFrustum(const Vector3f* triangle, float fov, float nearDistance, float farDistance,
                                         float scale)
{
    const RadialFactors f = CameraFactors(fov, nearDistance, farDistance);
    const Vector2f projected[3] = {ProjectRadial(triangle[0], f, scale), ProjectRadial(triangle[1], f, scale),
                                   ProjectRadial(triangle[2], f, scale)};
    return UnsignedArea(projected);
}

float CalculateTriangleAreaRadialFrustum2(const Vector3f* triangle, float a, float b, float c)
{
    const Vector2f projected[3] = {ProjectRadial(triangle[0], a, b, c), ProjectRadial(triangle[1], a, b, c),
                                   ProjectRadial(triangle[2], a, b, c)};
    return UnsignedArea(projected);
}

float CalculateTriangleAreaRotationless(const Vector3f* triangle, float fov, float b, float c,
                                        const Vector3f& viewerPosition)
{
    const Vector3f cross = Cross(triangle[1] - triangle[0], triangle[2] - triangle[0]);
    const float crossLength = Magnitude(cross);
    const float area = 0.5f * crossLength;
    const Vector3f normal = cross / crossLength;

    const Vector3f centroid = (triangle[0] + triangle[1] + triangle[2]) / 3.0f;
    const Vector3f toViewer = viewerPosition - centroid;
    const float distance = Magnitude(toViewer);
    const float cosAngle = std::fabs(Dot(toViewer / distance, normal));

    const float s = std::sin(HalfAngleRadians(fov));
    return area * s * b * c * s * cosAngle / distance;
}

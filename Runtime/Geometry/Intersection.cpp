#include "Runtime/Geometry/Intersection.h"

#include <cmath>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Geometry/Sphere.h"
#include "Runtime/Logging/Assertions.h"

namespace
{
const float kParallelEpsilon = 1e-6f;

// Smaller and larger of two slab bounds; a NaN in either makes both NaN, so
// the axis does not restrict the interval (0 * inf: a zero direction with the
// origin exactly on a face).
inline void OrderBounds(float a, float b, float& low, float& high)
{
    if (a != a || b != b)
    {
        low = high = a + b;
        return;
    }
    low = a < b ? a : b;
    high = a < b ? b : a;
}

bool RayAABBInterval(const Ray& ray, const AABB& box, float& outEnter, float& outExit)
{
    float tmin = -Vector3f::infinity;
    float tmax = Vector3f::infinity;
    for (int i = 0; i < 3; ++i)
    {
        const float d = box.m_Center[i] - ray.m_Origin[i];
        const float inv = 1.0f / ray.m_Direction[i];
        const float tA = (d + box.m_Extent[i]) * inv;
        const float tB = (d - box.m_Extent[i]) * inv;
        float nearBound, farBound;
        OrderBounds(tA, tB, nearBound, farBound);
        // Written so that a NaN bound keeps the previous value.
        if (nearBound > tmin)
            tmin = nearBound;
        if (farBound < tmax)
            tmax = farBound;
        if (tmin > tmax)
            return false;
        if (tmax < 0.0f)
            return false;
    }
    outEnter = tmin;
    outExit = tmax;
    return true;
}

// Squared distance from a point, given relative to the box centre, to a box
// of the given extent.
inline float SqrDistanceToBox(const Vector3f& p, const Vector3f& extent)
{
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        float excess = 0.0f;
        if (p[i] > extent[i])
            excess = p[i] - extent[i];
        else if (p[i] < -extent[i])
            excess = p[i] + extent[i];
        sum += excess * excess;
    }
    return sum;
}
} // namespace

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& outT)
{
    const Vector3f e1 = b - a;
    const Vector3f e2 = c - a;
    const Vector3f p = Cross(ray.m_Direction, e2);
    const float det = Dot(e1, p);
    if (std::fabs(det) < kParallelEpsilon)
        return false;

    const float inv = 1.0f / det;
    const Vector3f s = ray.m_Origin - a;
    const float u = Dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;

    const Vector3f q = Cross(s, e1);
    const float v = Dot(ray.m_Direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;

    const float t = Dot(e2, q) * inv;
    if (t < 0.0f)
        return false;
    outT = t;
    return true;
}

bool IntersectRaySphere(const Ray& ray, const Sphere& sphere)
{
    Assert(std::fabs(SqrMagnitude(ray.m_Direction) - 1.0f) < 1e-4f);
    const Vector3f l = sphere.m_Center - ray.m_Origin;
    const float b = Dot(ray.m_Direction, l);
    const float c2 = Dot(l, l);
    const float r2 = sphere.m_Radius * sphere.m_Radius;
    if (b < 0.0f && c2 > r2)
        return false;
    const float m2 = c2 - b * b;
    return m2 <= r2;
}

bool IntersectRaySphere(const Ray& ray, const Sphere& sphere, float& outEnter, float& outExit)
{
    Assert(std::fabs(SqrMagnitude(ray.m_Direction) - 1.0f) < 1e-4f);
    const Vector3f l = sphere.m_Center - ray.m_Origin;
    const float b = Dot(ray.m_Direction, l);
    const float c2 = Dot(l, l);
    const float r2 = sphere.m_Radius * sphere.m_Radius;
    if (b < 0.0f && c2 > r2)
        return false;
    const float m2 = c2 - b * b;
    if (m2 > r2)
        return false;
    const float q = std::sqrt(r2 - m2);
    outEnter = b - q;
    outExit = b + q;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box)
{
    float enter, exit;
    return RayAABBInterval(ray, box, enter, exit);
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outEnter)
{
    float enter, exit;
    if (!RayAABBInterval(ray, box, enter, exit))
        return false;
    outEnter = enter;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& outEnter, float& outExit)
{
    return RayAABBInterval(ray, box, outEnter, outExit);
}

bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& outT)
{
    const float v = Dot(plane.normal, ray.m_Direction);
    if (std::fabs(v) <= kParallelEpsilon)
        return false;
    outT = -(Dot(plane.normal, ray.m_Origin) + plane.distance) / v;
    return outT > 0.0f;
}

bool IntersectSegmentPlane(const Vector3f& start, const Vector3f& end, const Plane& plane, Vector3f& outPoint)
{
    const Vector3f delta = end - start;
    const float v = Dot(plane.normal, delta);
    if (std::fabs(v) <= kParallelEpsilon)
        return false;
    const float t = -(Dot(plane.normal, start) + plane.distance) / v;
    if (t < 0.0f || t > 1.0f)
        return false;
    outPoint = start + delta * t;
    return true;
}

bool IntersectLineSegmentWithLine(const Vector2f& p1, const Vector2f& p2, const Vector2f& p3, const Vector2f& p4,
                                  Vector2f& outPoint)
{
    const Vector2f d = p2 - p1;
    const Vector2f e = p4 - p3;
    const float den = d.x * e.y - d.y * e.x;
    if (std::fabs(den) <= kParallelEpsilon)
        return false;
    const float t = ((p3.x - p1.x) * e.y - e.x * (p3.y - p1.y)) / den;
    if (t < -Vector2f::epsilon || t > 1.0f + Vector2f::epsilon)
        return false;
    outPoint = p1 + d * t;
    return true;
}

bool IntersectSphereSphere(const Sphere& a, const Sphere& b)
{
    const float d2 = SqrMagnitude(a.m_Center - b.m_Center);
    const float r = a.m_Radius + b.m_Radius;
    return r * r > d2;
}

bool IntersectSphereSphereInclusive(const Sphere& a, const Sphere& b)
{
    const float d2 = SqrMagnitude(a.m_Center - b.m_Center);
    const float r = a.m_Radius + b.m_Radius;
    return r * r >= d2;
}

bool IntersectAABBAABB(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABBInclusive(const AABB& a, const AABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (!(std::fabs(b.m_Center[i] - a.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i]))
            return false;
    return true;
}

bool IntersectAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b)
{
    for (int i = 0; i < 3; ++i)
        if (a.m_Min[i] > b.m_Max[i] || b.m_Min[i] > a.m_Max[i])
            return false;
    return true;
}

bool IntersectionAABBAABB(const MinMaxAABB& a, const MinMaxAABB& b, MinMaxAABB& outBox)
{
    if (!IntersectAABBAABB(a, b))
        return false;
    // Axis by axis, each axis read before it is written, so outBox may be a or b.
    for (int i = 0; i < 3; ++i)
    {
        const float low = a.m_Min[i] > b.m_Min[i] ? a.m_Min[i] : b.m_Min[i];
        const float high = a.m_Max[i] < b.m_Max[i] ? a.m_Max[i] : b.m_Max[i];
        outBox.m_Min[i] = low;
        outBox.m_Max[i] = high;
    }
    return true;
}

bool IntersectAABBSphere(const AABB& box, const Sphere& sphere)
{
    const float d2 = SqrDistanceToBox(sphere.m_Center - box.m_Center, box.m_Extent);
    return sphere.m_Radius * sphere.m_Radius > d2;
}

bool IntersectAABBSphereInclusive(const AABB& box, const Sphere& sphere)
{
    const float d2 = SqrDistanceToBox(sphere.m_Center - box.m_Center, box.m_Extent);
    return sphere.m_Radius * sphere.m_Radius >= d2;
}

bool IntersectTransformedAABBSphere(const AABB& box, const Matrix4x4f& matrix, TransformType type, const Sphere& sphere)
{
    if ((type & kTransformTypeNonUniformScale) == 0)
    {
        // Rotation and uniform scale: bring the sphere into the box's space.
        const float k = type == kTransformTypeNoScale ? 1.0f : 1.0f / Magnitude(matrix.GetAxisX());
        const Vector3f v = sphere.m_Center - matrix.GetPosition();
        const Vector3f local =
            Vector3f(Dot(matrix.GetAxisX(), v), Dot(matrix.GetAxisY(), v), Dot(matrix.GetAxisZ(), v)) * k * k;
        return IntersectAABBSphere(box, Sphere(local, sphere.m_Radius * k));
    }

    const Vector3f d = sphere.m_Center - matrix.MultiplyPoint3(box.m_Center);
    const float r2 = sphere.m_Radius * sphere.m_Radius;
    if (r2 > SqrMagnitude(d))
        return true;

    const Vector3f columns[3] = {matrix.GetAxisX(), matrix.GetAxisY(), matrix.GetAxisZ()};
    float lengths[3];
    Vector3f axes[3];
    for (int i = 0; i < 3; ++i)
    {
        lengths[i] = Magnitude(columns[i]);
        axes[i] = lengths[i] > 0.0f ? columns[i] / lengths[i] : columns[i];
    }
    float skew = std::fabs(Dot(axes[0], axes[1]));
    skew = std::fmax(skew, std::fabs(Dot(axes[1], axes[2])));
    skew = std::fmax(skew, std::fabs(Dot(axes[0], axes[2])));

    if (skew <= 1e-4f)
    {
        // Orthogonal axes: the exact test against the oriented box.
        float sum = 0.0f;
        for (int i = 0; i < 3; ++i)
        {
            const float g = std::fmax(0.0f, std::fabs(Dot(d, axes[i])) - lengths[i] * box.m_Extent[i]);
            sum += g * g;
        }
        return r2 > sum;
    }

    // Skewed axes: the slabs between opposite faces of the parallelepiped,
    // whose normals are the rows of the inverse basis.
    Matrix4x4f basis;
    basis.SetBasis(axes[0], axes[1], axes[2]);
    Matrix4x4f normals;
    InvertMatrix4x4_General3D(basis.GetPtr(), normals.GetPtr());
    normals.Transpose();
    float largest = 0.0f;
    const Vector3f faceNormals[3] = {NormalizeSafe(normals.GetAxisX()), NormalizeSafe(normals.GetAxisY()),
                                     NormalizeSafe(normals.GetAxisZ())};
    for (int i = 0; i < 3; ++i)
    {
        const Vector3f& f = faceNormals[i];
        const float g = std::fmax(0.0f, std::fabs(Dot(d, f)) - std::fabs(box.m_Extent[i] * Dot(columns[i], f)));
        largest = std::fmax(largest, g);
    }
    return sphere.m_Radius > largest;
}

#include "Runtime/Geometry/Culling.h"

#include <cmath>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"

namespace
{
const float kParallelEpsilon = 1e-6f;

inline float CullSignedDistance(const Plane& plane, const Vector3f& p)
{
    return ((plane.normal.x * p.x + plane.normal.y * p.y) + plane.normal.z * p.z) + plane.distance;
}

// Outside only when s + r < 0: touching from outside, and NaN, keep the box.
inline bool IsOutside(const AABB& box, const Plane& plane)
{
    const float s = CullSignedDistance(plane, box.m_Center);
    const float r = std::fabs(plane.normal.x) * box.m_Extent.x + std::fabs(plane.normal.y) * box.m_Extent.y +
                    std::fabs(plane.normal.z) * box.m_Extent.z;
    return s + r < 0.0f;
}

void PackPlanes(const Plane* planes, int count, math::float4* out)
{
    for (int g = 0; 4 * g < count; ++g)
    {
        float lanes[4][4];
        for (int k = 0; k < 4; ++k)
        {
            const int j = 4 * g + k < count ? 4 * g + k : count - 1;
            lanes[0][k] = planes[j].normal.x;
            lanes[1][k] = planes[j].normal.y;
            lanes[2][k] = planes[j].normal.z;
            lanes[3][k] = planes[j].distance;
        }
        for (int v = 0; v < 4; ++v)
            out[4 * g + v] = math::float4(_mm_loadu_ps(lanes[v]));
    }
}
} // namespace

bool IntersectAABBFrustum(const AABB& box, const Plane* planes, unsigned planeMask)
{
    for (int i = 0; planeMask != 0; ++i, planeMask >>= 1)
        if ((planeMask & 1u) && IsOutside(box, planes[i]))
            return false;
    return true;
}

bool IntersectAABBFrustumFull(const AABB& box, const Plane* planes)
{
    return IntersectAABBPlaneBounds(box, planes, 6);
}

bool IntersectAABBPlaneBounds(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
        if (IsOutside(box, planes[i]))
            return false;
    return true;
}

bool TestPlanesAABB(const Plane* planes, int count, const AABB& box)
{
    if (count <= 0)
        return true;
    // A mask reaches 32 planes; larger sets are walked plane by plane so that
    // none of them is skipped.
    if (count > 32)
        return IntersectAABBPlaneBounds(box, planes, count);
    const unsigned mask = count == 6 ? 63u : count == 32 ? 0xFFFFFFFFu : (1u << count) - 1u;
    return IntersectAABBFrustum(box, planes, mask);
}

int PrepareOptimizedPlanes(const Plane* planes, int count, math::float4* outPacked)
{
    if (count <= 0)
        return 0;
    PackPlanes(planes, count, outPacked);
    return (count + 3) & ~3;
}

void PrepareOptimizedPlanes(const Plane* planes, int count, math::float4* outPacked, int capacity)
{
    // Only whole groups that fit in the destination are written.
    const int fitting = (capacity < 0 ? 0 : capacity / 4) * 4;
    if (count > fitting)
        count = fitting;
    if (count <= 0)
        return;
    PackPlanes(planes, count, outPacked);
}

bool IntersectAABBPlaneBoundsOptimized(const AABB& box, const math::float4* packedPlanes, int count)
{
    const __m128 cx = _mm_set1_ps(box.m_Center.x);
    const __m128 cy = _mm_set1_ps(box.m_Center.y);
    const __m128 cz = _mm_set1_ps(box.m_Center.z);
    const __m128 ex = _mm_set1_ps(box.m_Extent.x);
    const __m128 ey = _mm_set1_ps(box.m_Extent.y);
    const __m128 ez = _mm_set1_ps(box.m_Extent.z);
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
    const __m128 zero = _mm_setzero_ps();
    for (int first = 0; first < count; first += 4, packedPlanes += 4)
    {
        const __m128 x = packedPlanes[0].p;
        const __m128 y = packedPlanes[1].p;
        const __m128 z = packedPlanes[2].p;
        const __m128 d = packedPlanes[3].p;
        const __m128 s = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(cx, x), d), _mm_mul_ps(cy, y)), _mm_mul_ps(cz, z));
        const __m128 r =
            _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_and_ps(x, absMask), ex), _mm_mul_ps(_mm_and_ps(y, absMask), ey)),
                       _mm_mul_ps(_mm_and_ps(z, absMask), ez));
        // Ordered compare: NaN lanes do not reject.
        if (_mm_movemask_ps(_mm_cmplt_ps(_mm_add_ps(r, s), zero)) != 0)
            return false;
    }
    return true;
}

bool IntersectSpherePlaneBoundsOptimized(const math::float4& packedSphere, const math::float4* packedPlanes, int count)
{
    const __m128 sphere = packedSphere.p;
    const __m128 px = _mm_shuffle_ps(sphere, sphere, _MM_SHUFFLE(0, 0, 0, 0));
    const __m128 py = _mm_shuffle_ps(sphere, sphere, _MM_SHUFFLE(1, 1, 1, 1));
    const __m128 pz = _mm_shuffle_ps(sphere, sphere, _MM_SHUFFLE(2, 2, 2, 2));
    const __m128 radius = _mm_shuffle_ps(sphere, sphere, _MM_SHUFFLE(3, 3, 3, 3));
    const __m128 negativeRadius = _mm_xor_ps(radius, _mm_set1_ps(-0.0f));
    for (int first = 0; first < count; first += 4, packedPlanes += 4)
    {
        const __m128 x = packedPlanes[0].p;
        const __m128 y = packedPlanes[1].p;
        const __m128 z = packedPlanes[2].p;
        const __m128 d = packedPlanes[3].p;
        const __m128 s = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, px), d), _mm_mul_ps(y, py)), _mm_mul_ps(z, pz));
        if (_mm_movemask_ps(_mm_cmplt_ps(s, negativeRadius)) != 0)
            return false;
    }
    return true;
}

float PointDistanceToFrustum(const Vector4f& point, const Plane* planes, int count)
{
    const Vector3f p(point.x, point.y, point.z);
    float best = -Vector3f::infinity;
    for (int i = 0; i < count; ++i)
    {
        const float s = CullSignedDistance(planes[i], p);
        if (s < 0.0f && s > best)
            best = s;
    }
    return best > -Vector3f::infinity ? -best : 0.0f;
}

bool IntersectRayPlaneOriented(const Ray& ray, const Plane& plane, float& outT)
{
    const float v = Dot(plane.normal, ray.m_Direction);
    if (v > 0.0f)
        return false;
    if (std::fabs(v) <= kParallelEpsilon)
        return false;
    outT = -(CullSignedDistance(plane, ray.m_Origin)) / v;
    return outT > 0.0f;
}

float RayDistanceToFrustumOriented(const Ray& ray, const Plane* planes, int count, int& outPlaneIndex)
{
    outPlaneIndex = -1;
    float best = Vector3f::infinity;
    for (int i = 0; i < count; ++i)
    {
        const Plane& plane = planes[i];
        const float v = Dot(plane.normal, ray.m_Direction);
        if (v > 0.0f || std::fabs(v) <= kParallelEpsilon)
            continue;
        const float t = -CullSignedDistance(plane, ray.m_Origin) / v;
        if (t > 0.0f && t < best)
        {
            best = t;
            outPlaneIndex = i;
        }
    }
    return outPlaneIndex >= 0 ? best : -1.0f;
}

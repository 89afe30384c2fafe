#include "Runtime/Geometry/AABB.h"

#include <cmath>
#include <emmintrin.h>
#include <ostream>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/vec-types.h"

const AABB AABB::zero(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));

namespace
{
inline __m128 Load(const Vector3f& v)
{
    return _mm_setr_ps(v.x, v.y, v.z, 0.0f);
}

inline Vector3f Store(__m128 v)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return Vector3f(lanes[0], lanes[1], lanes[2]);
}

// Centre through the full affine transform, extent through the absolute
// value of every rotation-scale product: the box around all eight corners.
// The columns are four-wide; their fourth lanes are never used.
void TransformCenterExtent(const Vector3f& center, const Vector3f& extent, __m128 c0, __m128 c1, __m128 c2,
                           __m128 translation, AABB& result)
{
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 c = _mm_mul_ps(c0, _mm_set1_ps(center.x));
    c = _mm_add_ps(c, _mm_mul_ps(c1, _mm_set1_ps(center.y)));
    c = _mm_add_ps(c, _mm_mul_ps(c2, _mm_set1_ps(center.z)));
    c = _mm_add_ps(c, translation);
    __m128 e = _mm_and_ps(absMask, _mm_mul_ps(c0, _mm_set1_ps(extent.x)));
    e = _mm_add_ps(e, _mm_and_ps(absMask, _mm_mul_ps(c1, _mm_set1_ps(extent.y))));
    e = _mm_add_ps(e, _mm_and_ps(absMask, _mm_mul_ps(c2, _mm_set1_ps(extent.z))));
    result.m_Center = Store(c);
    result.m_Extent = Store(e);
}

void TransformCenterExtent(const Vector3f& center, const Vector3f& extent, const Matrix3x3f& m,
                           const Vector3f& translation, AABB& result)
{
    TransformCenterExtent(center, extent, _mm_setr_ps(m[0], m[1], m[2], 0.0f), _mm_setr_ps(m[3], m[4], m[5], 0.0f),
                          _mm_setr_ps(m[6], m[7], m[8], 0.0f), Load(translation), result);
}

inline float SumXYZ(__m128 v)
{
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, v);
    return lanes[0] + lanes[1] + lanes[2];
}

// Corners of a box given by its two corner points, in the order of AABB.
void CornersByBits(const Vector3f& lo, const Vector3f& hi, Vector3f* out)
{
    for (int i = 0; i < 8; ++i)
        out[i] = Vector3f((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
}

MinMaxAABB TransformCorners(const Vector3f& lo, const Vector3f& hi, const Matrix4x4f& matrix)
{
    Vector3f corners[8];
    CornersByBits(lo, hi, corners);
    MinMaxAABB result;
    for (const Vector3f& corner : corners)
        result.Encapsulate(matrix.MultiplyPoint3(corner));
    return result;
}
} // namespace

void AABB::CalculateVertices(Vector3f* outVertices) const
{
    CornersByBits(CalculateMin(), CalculateMax(), outVertices);
}

void MinMaxAABB::CalculateVertices(Vector3f* outVertices) const
{
    const Vector3f lo = m_Min, hi = m_Max;
    outVertices[0] = Vector3f(lo.x, lo.y, lo.z);
    outVertices[1] = Vector3f(hi.x, lo.y, lo.z);
    outVertices[2] = Vector3f(hi.x, hi.y, lo.z);
    outVertices[3] = Vector3f(lo.x, hi.y, lo.z);
    outVertices[4] = Vector3f(lo.x, lo.y, hi.z);
    outVertices[5] = Vector3f(hi.x, lo.y, hi.z);
    outVertices[6] = Vector3f(hi.x, hi.y, hi.z);
    outVertices[7] = Vector3f(lo.x, hi.y, hi.z);
}

void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance)
{
    const Vector3f center = box.m_Center;
    const Vector3f e = box.m_Extent;
    Vector3f d = point - center;
    float s = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        if (d[i] < -e[i])
        {
            const float delta = d[i] + e[i];
            s += delta * delta;
            d[i] = -e[i];
        }
        else if (d[i] > e[i])
        {
            const float delta = d[i] - e[i];
            s += delta * delta;
            d[i] = e[i];
        }
    }
    if (s == 0.0f)
    {
        outPoint = point;
        outSqrDistance = 0.0f;
    }
    else
    {
        outPoint = center + d;
        outSqrDistance = s;
    }
}

float CalculateSqrDistance(const Vector3f& point, const AABB& box)
{
    const __m128 e = Load(box.m_Extent);
    const __m128 minusE = _mm_sub_ps(_mm_setzero_ps(), e);
    const __m128 d = _mm_sub_ps(Load(point), Load(box.m_Center));
    const __m128 below = _mm_and_ps(_mm_cmplt_ps(d, minusE), _mm_add_ps(d, e));
    const __m128 above = _mm_and_ps(_mm_cmpgt_ps(d, e), _mm_sub_ps(d, e));
    return SumXYZ(_mm_mul_ps(below, below)) + SumXYZ(_mm_mul_ps(above, above));
}

void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    // The quaternion is taken as it is; nothing normalises it first.
    Matrix3x3f m;
    QuaternionToMatrix(rotation, m);
    TransformCenterExtent(box.m_Center, box.m_Extent, m, position, result);
}

void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& result)
{
    const float* m = matrix.m_Data;
    TransformCenterExtent(box.m_Center, box.m_Extent, _mm_loadu_ps(m), _mm_loadu_ps(m + 4), _mm_loadu_ps(m + 8),
                          _mm_loadu_ps(m + 12), result);
}

void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& result)
{
    result = AABB(TransformCorners(box.CalculateMin(), box.CalculateMax(), matrix));
}

void TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& result)
{
    result = TransformCorners(box.m_Min, box.m_Max, matrix);
}

void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result)
{
    // The conjugate: the inverse rotation of a unit quaternion.
    Matrix3x3f m;
    QuaternionToMatrix(Quaternionf(-rotation.x, -rotation.y, -rotation.z, rotation.w), m);
    TransformCenterExtent(box.m_Center - position, box.m_Extent, m, Vector3f::zero, result);
}

bool IsContainedInAABB(const AABB& inner, const AABB& outer)
{
    const Vector3f innerMin = inner.CalculateMin(), innerMax = inner.CalculateMax();
    const Vector3f outerMin = outer.CalculateMin(), outerMax = outer.CalculateMax();
    bool contained = true;
    for (int i = 0; i < 3; ++i)
    {
        contained &= !(innerMin[i] < outerMin[i]);
        contained &= !(innerMax[i] > outerMax[i]);
    }
    return contained;
}

AABB CalculateAABBFromPositionArray(const Matrix4x4f& matrix, const Vector3f* positions, unsigned count)
{
    if (positions == nullptr || count == 0)
        return AABB(Vector3f::zero, Vector3f::infinityVec);

    static const math::float4_storage kStartMin(HUGE_VALF, HUGE_VALF, HUGE_VALF, 1.0f);
    static const math::float4_storage kStartMax(-HUGE_VALF, -HUGE_VALF, -HUGE_VALF, 1.0f);
    __m128 lo = _mm_loadu_ps(&kStartMin.x);
    __m128 hi = _mm_loadu_ps(&kStartMax.x);

    if (matrix.IsIdentity(Vector3f::epsilon))
    {
        for (unsigned i = 0; i < count; ++i)
        {
            const __m128 p = math::vload3f(positions[i].GetPtr()).p;
            lo = _mm_min_ps(lo, p);
            hi = _mm_max_ps(hi, p);
        }
    }
    else
    {
        const __m128 c0 = _mm_loadu_ps(matrix.m_Data + 0);
        const __m128 c1 = _mm_loadu_ps(matrix.m_Data + 4);
        const __m128 c2 = _mm_loadu_ps(matrix.m_Data + 8);
        const __m128 c3 = _mm_loadu_ps(matrix.m_Data + 12);
        for (unsigned i = 0; i < count; ++i)
        {
            const Vector3f& v = positions[i];
            __m128 p = _mm_mul_ps(_mm_set1_ps(v.x), c0);
            p = _mm_add_ps(p, _mm_mul_ps(_mm_set1_ps(v.y), c1));
            p = _mm_add_ps(p, _mm_mul_ps(_mm_set1_ps(v.z), c2));
            p = _mm_add_ps(p, c3);
            lo = _mm_min_ps(lo, p);
            hi = _mm_max_ps(hi, p);
        }
    }

    alignas(16) float loLanes[4], hiLanes[4];
    _mm_store_ps(loLanes, lo);
    _mm_store_ps(hiLanes, hi);
    return AABB(MinMaxAABB(Vector3f(loLanes), Vector3f(hiLanes)));
}

std::ostream& operator<<(std::ostream& stream, const AABB& box)
{
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    return stream << "(" << c.x << ", " << c.y << ", " << c.z << " | " << e.x << ", " << e.y << ", " << e.z << ")";
}

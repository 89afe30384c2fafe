#pragma once

#include <iosfwd>

#include "Runtime/Math/Vector3.h"

class Matrix4x4f;
struct Quaternionf;
class MinMaxAABB;

// An axis-aligned box as centre and half size: the form that is stored in
// files and passed around. There is no empty state; a zero extent is a point.
class AABB
{
public:
    Vector3f m_Center;
    Vector3f m_Extent;

    AABB() = default;
    AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}
    inline explicit AABB(const MinMaxAABB& box);

    const Vector3f& GetCenter() const { return m_Center; }
    const Vector3f& GetExtent() const { return m_Extent; }

    Vector3f CalculateMin() const { return m_Center - m_Extent; }
    Vector3f CalculateMax() const { return m_Center + m_Extent; }

    void Encapsulate(const Vector3f& point)
    {
        const Vector3f lo = Min(CalculateMin(), point);
        const Vector3f hi = Max(CalculateMax(), point);
        m_Center = (lo + hi) * 0.5f;
        m_Extent = (hi - lo) * 0.5f;
    }

    void Expand(float amount) { m_Extent += Vector3f(amount, amount, amount); }

    // Faces, edges and corners are inside; a NaN coordinate never puts a
    // point outside.
    bool IsInside(const Vector3f& point) const
    {
        for (int i = 0; i < 3; ++i)
        {
            if (point[i] < m_Center[i] - m_Extent[i])
                return false;
            if (point[i] > m_Center[i] + m_Extent[i])
                return false;
        }
        return true;
    }

    // Corner i takes the maximum on x when bit 0 of i is set, on y for bit 1
    // and on z for bit 2.
    void CalculateVertices(Vector3f* outVertices) const;

    static const char* GetTypeString() { return "AABB"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Center, "m_Center");
        transfer.Transfer(m_Extent, "m_Extent");
    }

    static const AABB zero;
};
static_assert(sizeof(AABB) == 24, "AABB is written to files as six floats: centre, then extent");

// An axis-aligned box as two corners: the form used while bounds are
// accumulated. The default box is invalid (+inf minimum, -inf maximum), which
// encapsulation needs no special case for.
class MinMaxAABB
{
public:
    Vector3f m_Min;
    Vector3f m_Max;

    MinMaxAABB() : m_Min(Vector3f::infinityVec), m_Max(-Vector3f::infinityVec) {}
    MinMaxAABB(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}
    explicit MinMaxAABB(const AABB& box) : m_Min(box.CalculateMin()), m_Max(box.CalculateMax()) {}

    const Vector3f& GetMin() const { return m_Min; }
    const Vector3f& GetMax() const { return m_Max; }

    void Encapsulate(const Vector3f& point)
    {
        m_Min = Min(m_Min, point);
        m_Max = Max(m_Max, point);
    }
    void Encapsulate(const AABB& box)
    {
        m_Min = Min(m_Min, box.CalculateMin());
        m_Max = Max(m_Max, box.CalculateMax());
    }
    void Encapsulate(const MinMaxAABB& box)
    {
        m_Min = Min(m_Min, box.m_Min);
        m_Max = Max(m_Max, box.m_Max);
    }

    void Expand(float amount) { Expand(Vector3f(amount, amount, amount)); }
    void Expand(const Vector3f& amounts)
    {
        m_Min -= amounts;
        m_Max += amounts;
    }

    // Invalid when either corner is still wholly at its starting infinity.
    bool IsValid() const { return !(m_Min == Vector3f::infinityVec || m_Max == -Vector3f::infinityVec); }

    bool IsInside(const Vector3f& point) const
    {
        for (int i = 0; i < 3; ++i)
        {
            if (point[i] < m_Min[i])
                return false;
            if (point[i] > m_Max[i])
                return false;
        }
        return true;
    }

    // The four corners of the bottom face (z minimum), then those of the top
    // face, both walked (-,-), (+,-), (+,+), (-,+).
    void CalculateVertices(Vector3f* outVertices) const;
};
static_assert(sizeof(MinMaxAABB) == 24, "MinMaxAABB is six plain floats");

inline AABB::AABB(const MinMaxAABB& box)
    : m_Center((box.m_Min + box.m_Max) * 0.5f), m_Extent((box.m_Max - box.m_Min) * 0.5f)
{
}

// Both outputs are always written. A point inside or on the box comes back
// unchanged, bit for bit, with a distance of 0.
void CalculateClosestPoint(const Vector3f& point, const AABB& box, Vector3f& outPoint, float& outSqrDistance);
float CalculateSqrDistance(const Vector3f& point, const AABB& box);

// In all transforms the output may be the input box: everything is read first.
// The matrix forms read only the upper three rows (affine, no divide).
void TransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result);
void TransformAABB(const AABB& box, const Matrix4x4f& matrix, AABB& result);
void TransformAABBSlow(const AABB& box, const Matrix4x4f& matrix, AABB& result);
void TransformAABBSlow(const MinMaxAABB& box, const Matrix4x4f& matrix, MinMaxAABB& result);
// Undoes a placement by position and rotation (a unit quaternion).
void InverseTransformAABB(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& result);

// Touching faces count as contained; a comparison with NaN is satisfied.
bool IsContainedInAABB(const AABB& inner, const AABB& outer);

// The box of the transformed points; a null array or a count of 0 gives an
// unbounded box (zero centre, infinite extent), not an empty one.
AABB CalculateAABBFromPositionArray(const Matrix4x4f& matrix, const Vector3f* positions, unsigned count);

std::ostream& operator<<(std::ostream& stream, const AABB& box);

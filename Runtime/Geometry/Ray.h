#pragma once

#include "Runtime/Math/Vector3.h"

class Ray
{
public:
    Vector3f m_Origin;
    Vector3f m_Direction;

    Ray() = default;
    Ray(const Vector3f& origin, const Vector3f& direction) : m_Origin(origin), m_Direction(direction) {}

    const Vector3f& GetOrigin() const { return m_Origin; }
    const Vector3f& GetDirection() const { return m_Direction; }

    // Squared distance to the infinite line through the ray (behind the
    // origin too). Any non-zero direction; a zero direction gives NaN.
    float SqrDistToPoint(const Vector3f& p) const
    {
        const float t = Dot(p - m_Origin, m_Direction) / Dot(m_Direction, m_Direction);
        const Vector3f closest = m_Origin + m_Direction * t;
        return SqrMagnitude(p - closest);
    }
};
static_assert(sizeof(Ray) == 24, "Ray is six plain floats: origin, then direction");

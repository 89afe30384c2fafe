#pragma once

#include "Runtime/Math/Vector3.h"

class Sphere
{
public:
    Vector3f m_Center;
    float m_Radius;

    Sphere() = default;
    Sphere(const Vector3f& center, float radius) : m_Center(center), m_Radius(radius) {}

    const Vector3f& GetCenter() const { return m_Center; }
    float GetRadius() const { return m_Radius; }

    void Set(const Vector3f& p)
    {
        m_Center = p;
        m_Radius = 0.0f;
    }
    void Set(const Vector3f& p0, const Vector3f& p1)
    {
        m_Center = (p0 + p1) * 0.5f;
        m_Radius = Magnitude(p0 - p1) * 0.5f;
    }
    // The smallest sphere about the origin (not about the points) that holds
    // them all; a NaN point never becomes the radius.
    void Set(const Vector3f* points, unsigned count);

    // The other sphere lies within this one; touching from inside counts,
    // an identical sphere does not.
    bool IsInside(const Sphere& other) const
    {
        const float room = m_Radius - other.m_Radius;
        return other.m_Radius < m_Radius && SqrMagnitude(m_Center - other.m_Center) <= room * room;
    }

    // Spheres that only touch from outside do not intersect.
    bool Intersect(const Sphere& other) const
    {
        const float reach = m_Radius + other.m_Radius;
        return SqrMagnitude(m_Center - other.m_Center) < reach * reach;
    }
};
static_assert(sizeof(Sphere) == 16, "Sphere is four plain floats: centre, then radius");

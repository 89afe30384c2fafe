#pragma once

#include "Runtime/Math/Vector3.h"

// Every point within m_Radius of the segment from m_Start to m_End.
class Capsule
{
public:
    Vector3f m_Start;
    Vector3f m_End;
    float m_Radius;

    Capsule() = default;
    Capsule(const Vector3f& start, const Vector3f& end, float radius) : m_Start(start), m_End(end), m_Radius(radius) {}

    // Strictly inside: a point on the surface is outside. An axis whose
    // squared length is below Vector3f::epsilon is taken as the sphere about
    // m_Start.
    bool IsInside(const Vector3f& p) const
    {
        const Vector3f d = m_End - m_Start;
        const float sqrLength = SqrMagnitude(d);
        float t = 0.0f;
        if (sqrLength >= Vector3f::epsilon)
        {
            t = Dot(p - m_Start, d) / sqrLength;
            if (t < 0.0f)
                t = 0.0f;
            else if (t > 1.0f)
                t = 1.0f;
        }
        const Vector3f closest = m_Start * (1.0f - t) + m_End * t;
        return m_Radius * m_Radius > SqrMagnitude(p - closest);
    }
};
static_assert(sizeof(Capsule) == 28, "Capsule is seven plain floats: start, end, radius");

#include "Runtime/Geometry/Sphere.h"

#include <cmath>

void Sphere::Set(const Vector3f* points, unsigned count)
{
    float sqrRadius = 0.0f;
    for (unsigned i = 0; i < count; ++i)
    {
        const float sqrLength = SqrMagnitude(points[i]);
        if (sqrLength > sqrRadius)
            sqrRadius = sqrLength;
    }
    m_Center = Vector3f::zero;
    m_Radius = std::sqrt(sqrRadius);
}

#include "Runtime/Geometry/Plane.h"

#include <cmath>

#include "Runtime/Math/Matrix4x4.h"

void Plane::NormalizeRobust()
{
    float invOriginalLength;
    normal = ::NormalizeRobust(normal, invOriginalLength);
    distance *= invOriginalLength;
}

void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f* outPoints)
{
    static const float kCorners[8][3] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                         {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const float* m = clipToWorld.m_Data;
    for (int i = 0; i < 8; ++i)
    {
        const float x = kCorners[i][0], y = kCorners[i][1], z = kCorners[i][2];
        const float w = m[3] * x + m[7] * y + m[11] * z + m[15];
        if (std::fabs(w) > 1e-7f)
        {
            const float invW = 1.0f / w;
            outPoints[i] = clipToWorld.MultiplyPoint3(Vector3f(x, y, z)) * invW;
        }
        else
        {
            outPoints[i] = Vector3f(0.0f, 0.0f, 0.0f);
        }
    }
}

void GetFrustumPortion(const Vector3f* points, float nearFraction, float farFraction, Vector3f* outPoints)
{
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f nearPoint = points[i], farPoint = points[i + 4];
        outPoints[i] = nearPoint * (1.0f - nearFraction) + farPoint * nearFraction;
        outPoints[i + 4] = nearPoint * (1.0f - farFraction) + farPoint * farFraction;
    }
}

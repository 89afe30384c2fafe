#pragma once
// Helpers the curve sources share; not for use outside them.

#include "Runtime/Math/AnimationCurve.h"

namespace CurveInternal
{
template<class T>
T Zero();
template<>
inline float Zero<float>()
{
    return 0.0f;
}
template<>
inline Vector3f Zero<Vector3f>()
{
    return Vector3f(0.0f, 0.0f, 0.0f);
}
// Not the identity: a quaternion curve without keys evaluates to four zeros.
template<>
inline Quaternionf Zero<Quaternionf>()
{
    return Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
}

// Index of the first key whose time is not less than t (the key count when
// every key is earlier).
template<class T>
int LowerBound(const AnimationCurveTpl<T>& curve, float t)
{
    int first = 0, count = curve.GetKeyCount();
    while (count > 0)
    {
        const int half = count >> 1;
        if (curve.GetKey(first + half).time < t)
        {
            first += half + 1;
            count -= half + 1;
        }
        else
        {
            count = half;
        }
    }
    return first;
}

// The cubic Hermite segment at s in [0, 1], from v0 to v1, with the slopes
// m0 and m1 already scaled by the segment's length.
template<class T>
T Hermite(float s, const T& v0, const T& m0, const T& m1, const T& v1)
{
    const float s2 = s * s;
    const float s3 = s * s2;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = 3.0f * s2 - 2.0f * s3;
    const float h11 = s3 - s2;
    return h01 * v1 + (h11 * m1 + (h10 * m0 + h00 * v0));
}
} // namespace CurveInternal

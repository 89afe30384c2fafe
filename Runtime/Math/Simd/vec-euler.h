#pragma once

// Euler angles: three rotations about the fixed x, y and z axes chained in one
// of six orders. Order ABC rotates about A first, so its quaternion is
// qC * qB * qA. The order numbers are stored in serialized data.

#include "Runtime/Math/Simd/vec-quat.h"
#include "Runtime/Math/Simd/vec-trig.h"

namespace math
{
// Orders come from stored data as numbers: every number is a value of the
// type, and the ones out of range convert as ZXY.
enum RotationOrder : int
{
    kRotationOrderXYZ = 0,
    kRotationOrderXZY = 1,
    kRotationOrderYZX = 2,
    kRotationOrderYXZ = 3,
    kRotationOrderZXY = 4,
    kRotationOrderZYX = 5
};

// The signs of the expanded product qC * qB * qA, per order: L0 for the terms
// led by cos(y/2), L1 for those led by sin(y/2).
inline const float4 kRotationOrderLUT[6][2] = {
    {float4(1.0f, 1.0f, 1.0f, 1.0f), float4(-1.0f, 1.0f, -1.0f, 1.0f)},
    {float4(1.0f, 1.0f, 1.0f, 1.0f), float4(1.0f, 1.0f, -1.0f, -1.0f)},
    {float4(1.0f, -1.0f, 1.0f, 1.0f), float4(-1.0f, 1.0f, 1.0f, 1.0f)},
    {float4(1.0f, 1.0f, 1.0f, 1.0f), float4(-1.0f, 1.0f, 1.0f, -1.0f)},
    {float4(1.0f, -1.0f, 1.0f, 1.0f), float4(1.0f, 1.0f, -1.0f, 1.0f)},
    {float4(1.0f, -1.0f, 1.0f, 1.0f), float4(1.0f, 1.0f, 1.0f, -1.0f)},
};

static_assert(sizeof(kRotationOrderLUT) == 6 * 2 * 16, "two sign rows per order");

// The rotation of the angles (radians) in the given order, as the expanded
// product of the three axis rotations: one sine-cosine pair of the half
// angles and eight products, unit length up to rounding and not normalized.
inline float4 eulerToQuat(const float3& euler, RotationOrder order)
{
    using detail::swz;
    __m128 h = _mm_mul_ps(euler.p, _mm_setr_ps(0.5f, 0.5f, 0.5f, 0.0f));
    __m128 s, c;
    detail::sincos<kPrecisionHigh>(h, s, c);
    __m128 r = _mm_shuffle_ps(s, c, MATH_SHUFFLE(0, 2, 0, 2)); // s.x s.z c.x c.z
    __m128 l = swz<3, 0, 1, 2>(r);                             // c.z s.x s.z c.x
    __m128 p = _mm_mul_ps(l, r);
    __m128 pSwapped = swz<2, 3, 0, 1>(p);
    // An order outside the six values reads as ZXY, like the other Euler
    // conversions, rather than indexing past the table.
    const unsigned index =
        unsigned(order) <= unsigned(kRotationOrderZYX) ? unsigned(order) : unsigned(kRotationOrderZXY);
    const float4* row = kRotationOrderLUT[index];
    __m128 a = _mm_mul_ps(_mm_mul_ps(swz<1, 1, 1, 1>(c), p), row[0].p);
    __m128 b = _mm_mul_ps(pSwapped, _mm_mul_ps(swz<1, 1, 1, 1>(s), row[1].p));
    return float4(_mm_add_ps(b, a));
}
} // namespace math

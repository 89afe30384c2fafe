#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Simd/vec-euler.h"
#include "Runtime/Math/Vector3.h"

namespace math
{
// Lane-wise conversion of a unit quaternion (x, y, z, w) to Euler angles in
// radians in lanes x, y and z; the fourth lane carries nothing. Polynomial
// arc tangent and arc sine, no library call. At gimbal lock the axis applied
// last is zeroed (the scalar form zeroes the one applied first).
float3 quatToEuler(const float4& q, RotationOrder order);
} // namespace math

// An order outside the six values is read as ZXY by all three conversions;
// they never index with it.
inline bool IsValidRotationOrder(int order)
{
    return static_cast<unsigned>(order) <= static_cast<unsigned>(math::kRotationOrderZYX);
}

// The composed rotation of Euler angles in radians; unit length up to
// rounding, not renormalized.
Quaternionf EulerToQuaternion(const Vector3f& euler, math::RotationOrder order);

// Euler angles in radians of a unit quaternion: the outer two in [-pi, pi],
// the middle one in [-pi/2, pi/2]. The middle angle depends on the length of
// q, so callers normalize first.
Vector3f QuaternionToEuler(const Quaternionf& q, math::RotationOrder order);

#pragma once

// A transform's local rotation as Euler angles in degrees under one of the
// six rotation orders. The angles are never stored: reading converts the
// stored quaternion each time, so the angles read back can differ from those
// written while naming the same rotation.

#include "Runtime/Math/EulerRotation.h"
#include "Runtime/Math/Simd/vec-math.h"
#include "Runtime/Transform/TransformAccess.h"

// Degrees to radians and back, the single-precision factors of the
// conversions.
const float kEulerDegreesToRadians = 0.017453292f;
const float kEulerRadiansToDegrees = 57.29578f;

// The rotation of Euler angles in degrees: the half angles' polynomial sine
// and cosine combined with the order's sign rows; unit length up to
// rounding, not normalized. The order must be valid.
math::float4 EulerDegreesToQuaternion(const math::float3& degrees, math::RotationOrder order);
// The Euler angles in degrees of a quaternion, not normalized first; each
// in [-180, 180]. The order must be valid.
math::float3 QuaternionToEulerDegrees(const math::float4& rotation, math::RotationOrder order);

// True for the orders 0 to 5. Otherwise false, after logging the argument
// error "Invalid rotation order <n>: expected 0 (XYZ) to 5 (ZYX)."; the
// script calls turn that into their error return.
bool CheckRotationOrderArgument(int order);

// The slot's local rotation as Euler angles in degrees. An invalid order is
// refused (logged as above) and gives (0, 0, 0).
math::float3 GetLocalEuler(TransformAccessReadOnly access, math::RotationOrder order);

#pragma once

// World values into the space of a hierarchy slot's children, undoing the
// slot's levels and its ancestors' from the root down: per level a position
// becomes (1/s) * (R(q)^T (v - t)), 1/s being 0 where |s| < 1e-9, and a
// rotation mirror_s(conj(q) r). They report nothing and cannot fail; they
// only read the storage and walk without recursion, whatever the depth.

#include "Runtime/Math/Simd/vec-math.h"
#include "Runtime/Transform/TransformAccess.h"

// With a slot's own access: the slot's local point. With the parent's
// access: the slot's local position for a world position.
void InverseTransformPosition(TransformAccessReadOnly access, math::float3& position);
// The rotation part; not renormalized.
void InverseTransformRotation(TransformAccessReadOnly access, math::float4& rotation);
// Directions: per level v = R(q)^T v; every level above the slot negates
// the components whose scale is below 0, and the slot itself too when
// mirror is true. Scale magnitudes never apply.
math::float3 InverseTransformDirection(TransformAccessReadOnly access, const math::float3& direction, bool mirror);

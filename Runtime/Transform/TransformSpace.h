#pragma once

// World values of a hierarchy slot, composed up its parent chain on every
// call (nothing world-space is cached), and the setters' common steps. The
// getters only read the storage and may run on jobs while no writer runs;
// the setters run on the main thread.

#include <cstdint>

#include "Runtime/Math/Simd/vec-matrix.h"
#include "Runtime/Transform/TransformAccess.h"
#include "Runtime/Transform/TransformHierarchy.h"

// The slot's t, then every ancestor's level applied to it, nearest first.
math::float3 CalculateGlobalPosition(TransformAccessReadOnly access);
// The slot's q, then for every ancestor r = q_a * mirror_{s_a}(r); not
// renormalized.
math::float4 CalculateGlobalRotation(TransformAccessReadOnly access);
// Both in one walk up the chain.
void CalculateGlobalPositionAndRotation(TransformAccessReadOnly access, math::float3& position, math::float4& rotation);
// The world rotation-and-scale matrix: R(q) diag(s) of the slot, then of
// every ancestor applied on the left.
math::float3x3 CalculateGlobalRotationScale(TransformAccessReadOnly access);
// R(world rotation)^T times the world rotation-and-scale matrix: the world
// scale, with the shear of a sheared hierarchy.
math::float3x3 CalculateGlobalScaleMatrix(TransformAccessReadOnly access);

// Rotates the slot about a world axis by an angle in radians: the axis is
// normalized (a zero axis gives the identity), the new world rotation is
// that rotation times the current one, stored normalized as a local
// rotation; when it changed the subtree is marked for position and
// rotation and the result is true. The position does not move. Sends no
// message and queues nothing.
bool RotateAround(TransformAccess access, const math::float3& worldAxis, float angle);

namespace TransformInternal
{
// Stores the values as given (no normalization, no comparison) and the
// transform type of the scale; marks and reports nothing.
void InitLocalTRS(TransformAccess access, const math::float3& position, const math::float4& rotation,
                  const math::float3& scale);

// The setters' steps, on one slot. Each stores unconditionally (positions
// and scales with lane 3 at 0, rotations normalized: identity when the
// squared length is at most 1e-30 or NaN) and returns whether a component
// changed under floating-point inequality.
bool StoreLocalPosition(TransformAccess access, const math::float3& position);
bool StoreLocalRotation(TransformAccess access, const math::float4& rotation);
// Also recomputes the transform type when the scale changed.
bool StoreLocalScale(TransformAccess access, const math::float3& scale);

// The storage's interest masks of the three kinds of change.
inline uint32_t PositionChangeMask(const TransformHierarchy& h)
{
    return h.positionChangedMask;
}
inline uint32_t RotationChangeMask(const TransformHierarchy& h)
{
    return h.positionChangedMask | h.rotationChangedMask;
}
inline uint32_t ScaleChangeMask(const TransformHierarchy& h)
{
    return h.positionChangedMask | h.rotationChangedMask | h.scaleChangedMask;
}
} // namespace TransformInternal

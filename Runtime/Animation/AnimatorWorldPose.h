#pragma once

// World poses into and out of a hierarchy slot's local values, for the code
// that writes world-space results back into transforms (reparenting with
// the world placement kept, animation, physics). Main thread for the
// writer; the converter only reads.

#include "Runtime/Math/Simd/vec-matrix.h"
#include "Runtime/Transform/TransformAccess.h"

// A world position and rotation into the space of the slot's children,
// undoing the slot's and its ancestors' levels from the root down: per level
// position = (1/s) * (R(q)^T (position - t)) with 1/s = 0 where |s| < 1e-9,
// and rotation = mirror_s(conj(q) rotation). Reports nothing; cannot fail.
void InverseTransformPositionAndRotation(TransformAccessReadOnly access, math::float3& position,
                                         math::float4& rotation);

// Writes a world pose into the slot as local values: its world position and
// rotation become the given ones, and its local scale the per-axis scale
// that brings its world rotation-and-scale matrix closest to
// R(rotation) * scaleMatrix (on a root exactly the diagonal of scaleMatrix).
// Recomputes the slot's transform type and marks the subtree for what
// changed (position; rotation; scale); sends no legacy message and queues
// nothing.
void SetGlobalMatrixLossy(TransformAccess access, const math::float3& position, const math::float4& rotation,
                          const math::float3x3& scaleMatrix);

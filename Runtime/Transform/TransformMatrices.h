#pragma once

// Points, vectors and directions between a hierarchy slot's local space and
// the world, and its local-to-world and world-to-local matrices, composed
// level by level up the parent chain on every call. They only read the
// storage, keep no state and allocate nothing (chains deeper than the
// inline walk of the inverse point form use one temporary array).

#include "Runtime/Math/Simd/vec-matrix.h"
#include "Runtime/Transform/TransformAccess.h"

class Matrix4x4f;

// The slot's level and then every ancestor's: t + R(q) (s * v).
math::float3 TransformPoint(TransformAccessReadOnly access, const math::float3& point);
// R(q) (s * v) per level, no translation.
math::float3 TransformVector(TransformAccessReadOnly access, const math::float3& vector);
// R(q) v for the slot (its scale ignored, signs too), then per ancestor
// R(q_a) m_a(v), m_a negating the components whose scale is below 0.
math::float3 TransformDirection(TransformAccessReadOnly access, const math::float3& direction);
// Through the parent first, then (1/s) * (R(q)^T v), 1/s = 0 where
// |s| < 1e-9.
math::float3 InverseTransformVector(TransformAccessReadOnly access, const math::float3& vector);

// The local-to-world matrix as rotation-scale block and translation.
math::affineX CalculateGlobalMatrix(TransformAccessReadOnly access);
// The product of the per-level inverses [diag(1/s) R(q)^T | -diag(1/s)
// R(q)^T t], the slot's first: finite for zero scales, never a numerical
// inversion.
math::affineX CalculateGlobalMatrixInverse(TransformAccessReadOnly access);

// The affine transform as a 4x4 matrix with the bottom row (0, 0, 0, 1).
void AffineToMatrix4x4(const math::affineX& x, Matrix4x4f& m);

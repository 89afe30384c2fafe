#include "Runtime/Animation/AnimatorWorldPose.h"

#include "Runtime/AI/InverseTransform.h"
#include "Runtime/Transform/TransformAncestorChain.h"
#include "Runtime/Transform/TransformSpace.h"
#include "Runtime/Transform/TransformSpaceMath.h"

using namespace TransformSpaceMath;

void InverseTransformPositionAndRotation(TransformAccessReadOnly access, math::float3& position, math::float4& rotation)
{
    const TransformHierarchy& h = *access.hierarchy;
    const math::trsX* local = h.localTransforms;
    math::float3 p = position;
    math::float4 r = rotation;
    TransformAncestorChain chain(h, access.index);
    for (int slot : chain)
    {
        p = InverseLevelToPoint(local[slot], p);
        r = MirrorRotation(math::quatMul(math::quatConj(local[slot].q), r), local[slot].s);
    }
    position = p;
    rotation = r;
}

namespace
{
// The inverse of the world rotation-and-scale matrix of a slot: the
// product of the per-level inverses, the slot's first.
math::float3x3 GlobalInverseRotationScale(const TransformHierarchy& h, int slot)
{
    const math::trsX* local = h.localTransforms;
    const int32_t* parents = h.parentIndices;
    math::float3x3 b = LevelInverseRotationScale(local[slot]);
    for (slot = parents[slot]; slot >= 0; slot = parents[slot])
        b = math::mul(b, LevelInverseRotationScale(local[slot]));
    return b;
}

math::float3 Diagonal(const math::float3x3& m)
{
    alignas(16) float c0[4], c1[4], c2[4];
    _mm_store_ps(c0, m.m0.p);
    _mm_store_ps(c1, m.m1.p);
    _mm_store_ps(c2, m.m2.p);
    return math::float3(_mm_setr_ps(c0[0], c1[1], c2[2], 0.0f));
}
} // namespace

void SetGlobalMatrixLossy(TransformAccess access, const math::float3& position, const math::float4& rotation,
                          const math::float3x3& scaleMatrix)
{
    using namespace TransformInternal;
    TransformHierarchy& h = *access.hierarchy;
    math::float3 p = position;
    math::float4 r = rotation;
    math::float3 s;
    if (access.index != 0)
    {
        const int parent = h.parentIndices[access.index];
        InverseTransformPositionAndRotation(TransformAccessReadOnly{access.hierarchy, parent}, p, r);
        // R(q) diag(s) = P^-1 R(world) S with q the new local rotation: the
        // diagonal of R(q)^T P^-1 R(world) S.
        const math::float3x3 worldRS = math::mul(math::quatToMatrix(rotation), scaleMatrix);
        const math::float3x3 localRS = math::mul(GlobalInverseRotationScale(h, parent), worldRS);
        s = Diagonal(math::mul(math::quatToMatrix(math::quatConj(NormalizeRotation(r))), localRS));
    }
    else
    {
        s = Diagonal(scaleMatrix);
    }

    const bool positionChanged = StoreLocalPosition(access, p);
    const bool rotationChanged = StoreLocalRotation(access, r);
    const bool scaleChanged = StoreLocalScale(access, s);
    uint32_t mask = 0;
    if (positionChanged)
        mask |= PositionChangeMask(h);
    if (rotationChanged)
        mask |= RotationChangeMask(h);
    if (scaleChanged)
        mask |= ScaleChangeMask(h);
    if (mask != 0)
        MarkSubtreeChanged(access, mask);
}

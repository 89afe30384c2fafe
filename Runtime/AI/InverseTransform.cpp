#include "Runtime/AI/InverseTransform.h"

#include "Runtime/Transform/TransformAncestorChain.h"
#include "Runtime/Transform/TransformSpaceMath.h"

using namespace TransformSpaceMath;

void InverseTransformPosition(TransformAccessReadOnly access, math::float3& position)
{
    const TransformHierarchy& h = *access.hierarchy;
    const math::trsX* local = h.localTransforms;
    math::float3 p = position;
    TransformAncestorChain chain(h, access.index);
    for (int slot : chain)
        p = InverseLevelToPoint(local[slot], p);
    position = p;
}

void InverseTransformRotation(TransformAccessReadOnly access, math::float4& rotation)
{
    const TransformHierarchy& h = *access.hierarchy;
    const math::trsX* local = h.localTransforms;
    math::float4 r = rotation;
    TransformAncestorChain chain(h, access.index);
    for (int slot : chain)
        r = MirrorRotation(math::quatMul(math::quatConj(local[slot].q), r), local[slot].s);
    rotation = r;
}

math::float3 InverseTransformDirection(TransformAccessReadOnly access, const math::float3& direction, bool mirror)
{
    const TransformHierarchy& h = *access.hierarchy;
    const math::trsX* local = h.localTransforms;
    math::float3 v = direction;
    TransformAncestorChain chain(h, access.index);
    const int* last = chain.end() - 1;
    for (const int* it = chain.begin(); it != last; ++it)
        v = MirrorDirection(math::quatMulVec(math::quatConj(local[*it].q), v), local[*it].s);
    v = math::quatMulVec(math::quatConj(local[*last].q), v);
    if (mirror)
        v = MirrorDirection(v, local[*last].s);
    return v;
}

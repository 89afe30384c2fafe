#include "Runtime/Transform/TransformTypeFlags.h"

#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformHierarchy.h"

namespace TransformInternal
{
TransformType CalculateTransformType(TransformAccess access)
{
    return CalculateTransformTypeFromScale(access.hierarchy->localTransforms[access.index].s);
}

void OnScaleChangedCalculateTransformType(TransformAccess access)
{
    access.hierarchy->transformTypes[access.index] = CalculateTransformType(access);
}
} // namespace TransformInternal

TransformType CalculateHierarchyTransformType(TransformAccessReadOnly access)
{
    const int32_t* parents = access.hierarchy->parentIndices;
    const int32_t* types = access.hierarchy->transformTypes;
    int slot = access.index;
    int a = types[slot];
    for (slot = parents[slot]; slot >= 0; slot = parents[slot])
        a = CombineTransformTypes(a, types[slot]);
    return FinishCombinedTransformType(a);
}

TransformType Transform::GetTransformType() const
{
    return CalculateHierarchyTransformType(GetTransformAccess());
}

#include "Runtime/Transform/TransformEuler.h"

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Simd/vec-euler.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformChangedMessage.h"
#include "Runtime/Transform/TransformSpace.h"
#include "Runtime/Transform/TransformSpaceMath.h"
#include "Runtime/Utilities/Format.h"

math::float4 EulerDegreesToQuaternion(const math::float3& degrees, math::RotationOrder order)
{
    // Scripts' orders are refused by CheckRotationOrderArgument first.
    Assert(IsValidRotationOrder(order));
    // The half angle in turns is degrees * (pi / 180) * 0.5 / (2 pi), the
    // three factors applied in this order by the conversion.
    return math::eulerToQuat(degrees * math::float1(kEulerDegreesToRadians), order);
}

math::float3 QuaternionToEulerDegrees(const math::float4& rotation, math::RotationOrder order)
{
    Assert(IsValidRotationOrder(order));
    return math::quatToEuler(rotation, order) * math::float1(kEulerRadiansToDegrees);
}

bool CheckRotationOrderArgument(int order)
{
    if (IsValidRotationOrder(order))
        return true;
    ErrorString(Format("Invalid rotation order %d: expected 0 (XYZ) to 5 (ZYX).", order));
    return false;
}

math::float3 GetLocalEuler(TransformAccessReadOnly access, math::RotationOrder order)
{
    if (!CheckRotationOrderArgument(order))
        return math::float3(0.0f, 0.0f, 0.0f);
    return QuaternionToEulerDegrees(access.hierarchy->localTransforms[access.index].q, order);
}

Vector3f Transform::GetLocalEulerAngles(math::RotationOrder order) const
{
    return TransformInternal::ToVector3(GetLocalEuler(GetTransformAccess(), order));
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, math::RotationOrder order)
{
    if (!CheckRotationOrderArgument(order))
        return;
    SetLocalRotation(
        TransformInternal::ToQuaternion(EulerDegreesToQuaternion(TransformInternal::ToFloat3(degrees), order)));
}

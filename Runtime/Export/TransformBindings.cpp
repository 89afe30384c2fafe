// KavexEngine.Transform's internal calls: position, rotation and scale in
// world and local space, parenting and sibling order, matrices, point and
// direction conversions, look-at and rotate-around, children, finding by
// path, the changed flag and the hierarchy's capacity. Main thread only;
// each forwards to the Transform operation of the same meaning.

#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformParenting.h"
#include "Runtime/Transform/TransformPaths.h"

namespace
{
Transform& TransformSelf(ScriptingObjectPtr self)
{
    return Bindings::GetSelfOrRaise<Transform>(self);
}

// The option SetParent takes for the script's worldPositionStays.
Transform::SetParentOption ParentOptionFor(bool worldPositionStays)
{
    return worldPositionStays ? Transform::kWorldSpaceStays : Transform::kLocalSpaceStays;
}

// The storage-backed counters need the tree's storage; a transform that has
// none yet gets it first.
Transform& WithHierarchy(Transform& transform)
{
    transform.EnsureTransformHierarchyExists();
    return transform;
}

// Past the end: SetSiblingIndexInternal clamps it to the last place.
const int kLastSiblingIndex = 2147483647;
} // namespace

void Transform_CUSTOM_INTERNAL_get_position(ScriptingObjectPtr self, Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_position");
    *value = TransformSelf(self).GetPosition();
}

void Transform_CUSTOM_INTERNAL_set_position(ScriptingObjectPtr self, const Vector3f& value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_set_position");
    TransformSelf(self).SetPosition(value);
}

void Transform_CUSTOM_INTERNAL_get_localPosition(ScriptingObjectPtr self, Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_localPosition");
    *value = TransformSelf(self).GetLocalPosition();
}

void Transform_CUSTOM_INTERNAL_set_localPosition(ScriptingObjectPtr self, const Vector3f& value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_set_localPosition");
    TransformSelf(self).SetLocalPosition(value);
}

void Transform_CUSTOM_INTERNAL_CALL_GetLocalEulerAngles(ScriptingObjectPtr self, int order, Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_GetLocalEulerAngles");
    *value = TransformSelf(self).GetLocalEulerAngles(static_cast<math::RotationOrder>(order));
}

void Transform_CUSTOM_INTERNAL_CALL_SetLocalEulerAngles(ScriptingObjectPtr self, const Vector3f& euler, int order)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_SetLocalEulerAngles");
    TransformSelf(self).SetLocalEulerAngles(euler, static_cast<math::RotationOrder>(order));
}

void Transform_CUSTOM_INTERNAL_get_rotation(ScriptingObjectPtr self, Quaternionf* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_rotation");
    *value = TransformSelf(self).GetRotation();
}

void Transform_CUSTOM_INTERNAL_set_rotation(ScriptingObjectPtr self, const Quaternionf& value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_set_rotation");
    TransformSelf(self).SetRotation(value);
}

void Transform_CUSTOM_INTERNAL_get_localRotation(ScriptingObjectPtr self, Quaternionf* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_localRotation");
    *value = TransformSelf(self).GetLocalRotation();
}

void Transform_CUSTOM_INTERNAL_set_localRotation(ScriptingObjectPtr self, const Quaternionf& value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_set_localRotation");
    TransformSelf(self).SetLocalRotation(value);
}

void Transform_CUSTOM_INTERNAL_get_localScale(ScriptingObjectPtr self, Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_localScale");
    *value = TransformSelf(self).GetLocalScale();
}

void Transform_CUSTOM_INTERNAL_set_localScale(ScriptingObjectPtr self, const Vector3f& value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_set_localScale");
    TransformSelf(self).SetLocalScale(value);
}

ScriptingObjectPtr Transform_Get_Custom_PropParentInternal(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_parentInternal");
    return Scripting::ScriptingWrapperFor(TransformSelf(self).GetParent());
}

void Transform_Set_Custom_PropParentInternal(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    ThreadAndSerializationSafeCheck("set_parentInternal");
    TransformSelf(self).SetParent(Bindings::GetObjectArgument<Transform>(parent), Transform::kWorldSpaceStays);
}

void Transform_CUSTOM_SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, unsigned char worldPositionStays)
{
    ThreadAndSerializationSafeCheck("SetParent");
    TransformSelf(self).SetParent(Bindings::GetObjectArgument<Transform>(parent),
                                  ParentOptionFor(Bindings::FromScriptBool(worldPositionStays)));
}

void Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_worldToLocalMatrix");
    *value = TransformSelf(self).GetWorldToLocalMatrix();
}

void Transform_CUSTOM_INTERNAL_get_localToWorldMatrix(ScriptingObjectPtr self, Matrix4x4f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_localToWorldMatrix");
    *value = TransformSelf(self).GetLocalToWorldMatrix();
}

void Transform_CUSTOM_INTERNAL_CALL_SetPositionAndRotation(ScriptingObjectPtr self, const Vector3f& position,
                                                           const Quaternionf& rotation)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_SetPositionAndRotation");
    TransformSelf(self).SetPositionAndRotation(position, rotation);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal(ScriptingObjectPtr self, const Vector3f& axis, float angle)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_RotateAroundInternal");
    TransformSelf(self).RotateAround(axis, angle);
}

void Transform_CUSTOM_INTERNAL_CALL_LookAt(ScriptingObjectPtr self, const Vector3f& worldPosition,
                                           const Vector3f& worldUp)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_LookAt");
    const Vector3f forward = worldPosition - TransformSelf(self).GetPosition();
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (!LookRotationToQuaternion(forward, worldUp, &rotation))
    {
        // Refused (for example a direction along worldUp): a direction that
        // is long enough still turns the z axis toward the target.
        const float length = Magnitude(forward);
        if (!(length > Vector3f::epsilon))
            return;
        Matrix3x3f turn;
        turn.SetFromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward / length);
        MatrixToQuaternion(turn, rotation);
    }
    TransformSelf(self).SetRotation(rotation);
}

void Transform_CUSTOM_INTERNAL_CALL_TransformDirection(ScriptingObjectPtr self, const Vector3f& direction,
                                                       Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_TransformDirection");
    *value = TransformSelf(self).TransformDirection(direction);
}

void Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection(ScriptingObjectPtr self, const Vector3f& direction,
                                                              Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_InverseTransformDirection");
    *value = TransformSelf(self).InverseTransformDirection(direction);
}

void Transform_CUSTOM_INTERNAL_CALL_TransformVector(ScriptingObjectPtr self, const Vector3f& vector, Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_TransformVector");
    *value = TransformSelf(self).TransformVector(vector);
}

void Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector(ScriptingObjectPtr self, const Vector3f& vector,
                                                           Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_InverseTransformVector");
    *value = TransformSelf(self).InverseTransformVector(vector);
}

void Transform_CUSTOM_INTERNAL_CALL_TransformPoint(ScriptingObjectPtr self, const Vector3f& position, Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_TransformPoint");
    *value = TransformSelf(self).TransformPoint(position);
}

void Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint(ScriptingObjectPtr self, const Vector3f& position,
                                                          Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_InverseTransformPoint");
    *value = TransformSelf(self).InverseTransformPoint(position);
}

ScriptingObjectPtr Transform_Get_Custom_PropRoot(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_root");
    return Scripting::ScriptingWrapperFor(&TransformSelf(self).GetRoot());
}

int Transform_Get_Custom_PropChildCount(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_childCount");
    return TransformSelf(self).GetChildrenCount();
}

void Transform_CUSTOM_DetachChildren(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("DetachChildren");
    Transform& transform = TransformSelf(self);
    // A refused reparenting (logged by SetParent) leaves the child where it
    // is: stop instead of asking again forever.
    while (transform.GetChildrenCount() > 0)
        if (!transform.GetChild(0).SetParent(nullptr, Transform::kWorldSpaceStays))
            break;
}

void Transform_CUSTOM_SetAsFirstSibling(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("SetAsFirstSibling");
    TransformSelf(self).SetSiblingIndexInternal(0, true);
}

void Transform_CUSTOM_SetAsLastSibling(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("SetAsLastSibling");
    TransformSelf(self).SetSiblingIndexInternal(kLastSiblingIndex, true);
}

void Transform_CUSTOM_SetSiblingIndex(ScriptingObjectPtr self, int index)
{
    ThreadAndSerializationSafeCheck("SetSiblingIndex");
    TransformSelf(self).SetSiblingIndexInternal(index, true);
}

int Transform_CUSTOM_GetSiblingIndex(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("GetSiblingIndex");
    return TransformSelf(self).GetSiblingIndex();
}

ScriptingObjectPtr Transform_CUSTOM_Find(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    ThreadAndSerializationSafeCheck("Find");
    Transform& transform = TransformSelf(self);
    Transform* found;
    {
        const core::string path = ICallString(name).ToUTF8();
        found = FindRelativeTransformWithPath(transform, path.c_str(), false);
    }
    return Scripting::ScriptingWrapperFor(found);
}

void Transform_CUSTOM_INTERNAL_get_lossyScale(ScriptingObjectPtr self, Vector3f* value)
{
    ThreadAndSerializationSafeCheck("INTERNAL_get_lossyScale");
    *value = TransformSelf(self).GetWorldScaleLossy();
}

unsigned char Transform_CUSTOM_IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    ThreadAndSerializationSafeCheck("IsChildOf");
    Transform& transform = TransformSelf(self);
    Transform& ancestor = Bindings::GetSelfOrRaise<Transform>(parent);
    return IsChildOrSameTransform(transform, ancestor) ? 1 : 0;
}

unsigned char Transform_Get_Custom_PropHasChanged(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_hasChanged");
    return TransformSelf(self).GetHasChangedDeprecated() ? 1 : 0;
}

void Transform_Set_Custom_PropHasChanged(ScriptingObjectPtr self, unsigned char value)
{
    ThreadAndSerializationSafeCheck("set_hasChanged");
    TransformSelf(self).SetHasChangedDeprecated(Bindings::FromScriptBool(value));
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAround(ScriptingObjectPtr self, const Vector3f& axis, float angle)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_RotateAround");
    TransformSelf(self).RotateAround(axis, angle);
}

void Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal(ScriptingObjectPtr self, const Vector3f& axis, float angle)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_RotateAroundLocal");
    TransformSelf(self).RotateAroundLocal(axis, angle);
}

ScriptingObjectPtr Transform_CUSTOM_GetChild(ScriptingObjectPtr self, int index)
{
    ThreadAndSerializationSafeCheck("GetChild");
    Transform& transform = TransformSelf(self);
    if (index < 0 || index >= transform.GetChildrenCount())
        Scripting::RaiseMonoException("Transform child out of bounds");
    return Scripting::ScriptingWrapperFor(&transform.GetChild(index));
}

int Transform_CUSTOM_GetChildCount(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("GetChildCount");
    return TransformSelf(self).GetChildrenCount();
}

int Transform_Get_Custom_PropHierarchyCapacity(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_hierarchyCapacity");
    return static_cast<int>(WithHierarchy(TransformSelf(self)).GetHierarchyCapacity());
}

// A capacity below the hierarchy's count becomes the count, with a warning.
void Transform_Set_Custom_PropHierarchyCapacity(ScriptingObjectPtr self, int value)
{
    ThreadAndSerializationSafeCheck("set_hierarchyCapacity");
    TransformSelf(self).SetHierarchyCapacityFromScript(value);
}

int Transform_Get_Custom_PropHierarchyCount(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_hierarchyCount");
    return static_cast<int>(WithHierarchy(TransformSelf(self)).GetHierarchyCount());
}

namespace
{
const char* const s_Transform_IcallNames[] = {
    "KavexEngine.Transform::INTERNAL_get_position",
    "KavexEngine.Transform::INTERNAL_set_position",
    "KavexEngine.Transform::INTERNAL_get_localPosition",
    "KavexEngine.Transform::INTERNAL_set_localPosition",
    "KavexEngine.Transform::INTERNAL_CALL_GetLocalEulerAngles",
    "KavexEngine.Transform::INTERNAL_CALL_SetLocalEulerAngles",
    "KavexEngine.Transform::INTERNAL_get_rotation",
    "KavexEngine.Transform::INTERNAL_set_rotation",
    "KavexEngine.Transform::INTERNAL_get_localRotation",
    "KavexEngine.Transform::INTERNAL_set_localRotation",
    "KavexEngine.Transform::INTERNAL_get_localScale",
    "KavexEngine.Transform::INTERNAL_set_localScale",
    "KavexEngine.Transform::get_parentInternal",
    "KavexEngine.Transform::set_parentInternal",
    "KavexEngine.Transform::SetParent",
    "KavexEngine.Transform::INTERNAL_get_worldToLocalMatrix",
    "KavexEngine.Transform::INTERNAL_get_localToWorldMatrix",
    "KavexEngine.Transform::INTERNAL_CALL_SetPositionAndRotation",
    "KavexEngine.Transform::INTERNAL_CALL_RotateAroundInternal",
    "KavexEngine.Transform::INTERNAL_CALL_LookAt",
    "KavexEngine.Transform::INTERNAL_CALL_TransformDirection",
    "KavexEngine.Transform::INTERNAL_CALL_InverseTransformDirection",
    "KavexEngine.Transform::INTERNAL_CALL_TransformVector",
    "KavexEngine.Transform::INTERNAL_CALL_InverseTransformVector",
    "KavexEngine.Transform::INTERNAL_CALL_TransformPoint",
    "KavexEngine.Transform::INTERNAL_CALL_InverseTransformPoint",
    "KavexEngine.Transform::get_root",
    "KavexEngine.Transform::get_childCount",
    "KavexEngine.Transform::DetachChildren",
    "KavexEngine.Transform::SetAsFirstSibling",
    "KavexEngine.Transform::SetAsLastSibling",
    "KavexEngine.Transform::SetSiblingIndex",
    "KavexEngine.Transform::GetSiblingIndex",
    "KavexEngine.Transform::Find",
    "KavexEngine.Transform::INTERNAL_get_lossyScale",
    "KavexEngine.Transform::IsChildOf",
    "KavexEngine.Transform::get_hasChanged",
    "KavexEngine.Transform::set_hasChanged",
    "KavexEngine.Transform::INTERNAL_CALL_RotateAround",
    "KavexEngine.Transform::INTERNAL_CALL_RotateAroundLocal",
    "KavexEngine.Transform::GetChild",
    "KavexEngine.Transform::GetChildCount",
    "KavexEngine.Transform::get_hierarchyCapacity",
    "KavexEngine.Transform::set_hierarchyCapacity",
    "KavexEngine.Transform::get_hierarchyCount",
    nullptr,
};

struct TransformIcall
{
    ScriptingInternalCallFunction function;
    int parameterCount;
};

template<typename Result, typename... Parameters>
constexpr TransformIcall TransformCall(Result (*function)(Parameters...))
{
    return {reinterpret_cast<ScriptingInternalCallFunction>(function), static_cast<int>(sizeof...(Parameters))};
}

const TransformIcall s_Transform_IcallFuncs[] = {
    TransformCall(&Transform_CUSTOM_INTERNAL_get_position),
    TransformCall(&Transform_CUSTOM_INTERNAL_set_position),
    TransformCall(&Transform_CUSTOM_INTERNAL_get_localPosition),
    TransformCall(&Transform_CUSTOM_INTERNAL_set_localPosition),
    TransformCall(&Transform_CUSTOM_INTERNAL_CALL_GetLocalEulerAngles),
    TransformCall(&Transform_CUSTOM_INTERNAL_CALL_SetLocalEulerAngles),
    TransformCall(&Transform_CUSTOM_INTERNAL_get_rotation),
    TransformCall(&Transform_CUSTOM_INTERNAL_set_rotation),
    TransformCall(&Transform_CUSTOM_INTERNAL_get_localRotation),
    TransformCall(&Transform_CUSTOM_INTERNAL_set_localRotation),
    TransformCall(&Transform_CUSTOM_INTERNAL_get_localScale),
    TransformCall(&Transform_CUSTOM_INTERNAL_set_localScale),
    TransformCall(&Transform_Get_Custom_PropParentInternal),
    TransformCall(&Transform_Set_Custom_PropParentInternal),
    TransformCall(&Transform_CUSTOM_SetParent),
    TransformCall(&Transform_CUSTOM_INTERNAL_get_worldToLocalMatrix),
    TransformCall(&Transform_CUSTOM_INTERNAL_get_localToWorldMatrix),
    TransformCall(&Transform_CUSTOM_INTERNAL_CALL_SetPositionAndRotation),
    TransformCall(&Transform_CUSTOM_INTERNAL_CALL_RotateAroundInternal),
    TransformCall(&Transform_CUSTOM_INTERNAL_CALL_LookAt),
    TransformCall(&Transform_CUSTOM_INTERNAL_CALL_TransformDirection),
    TransformCall(&Transform_CUSTOM_INTERNAL_CALL_InverseTransformDirection),
    TransformCall(&Transform_CUSTOM_INTERNAL_CALL_TransformVector),
    TransformCall(&Transform_CUSTOM_INTERNAL_CALL_InverseTransformVector),
    TransformCall(&Transform_CUSTOM_INTERNAL_CALL_TransformPoint),
    TransformCall(&Transform_CUSTOM_INTERNAL_CALL_InverseTransformPoint),
    TransformCall(&Transform_Get_Custom_PropRoot),
    TransformCall(&Transform_Get_Custom_PropChildCount),
    TransformCall(&Transform_CUSTOM_DetachChildren),
    TransformCall(&Transform_CUSTOM_SetAsFirstSibling),
    TransformCall(&Transform_CUSTOM_SetAsLastSibling),
    TransformCall(&Transform_CUSTOM_SetSiblingIndex),
    TransformCall(&Transform_CUSTOM_GetSiblingIndex),
    TransformCall(&Transform_CUSTOM_Find),
    TransformCall(&Transform_CUSTOM_INTERNAL_get_lossyScale),
    TransformCall(&Transform_CUSTOM_IsChildOf),
    TransformCall(&Transform_Get_Custom_PropHasChanged),
    TransformCall(&Transform_Set_Custom_PropHasChanged),
    TransformCall(&Transform_CUSTOM_INTERNAL_CALL_RotateAround),
    TransformCall(&Transform_CUSTOM_INTERNAL_CALL_RotateAroundLocal),
    TransformCall(&Transform_CUSTOM_GetChild),
    TransformCall(&Transform_CUSTOM_GetChildCount),
    TransformCall(&Transform_Get_Custom_PropHierarchyCapacity),
    TransformCall(&Transform_Set_Custom_PropHierarchyCapacity),
    TransformCall(&Transform_Get_Custom_PropHierarchyCount),
};

constexpr int kTransformIcallCount = 45;
static_assert(sizeof(s_Transform_IcallNames) / sizeof(s_Transform_IcallNames[0]) == kTransformIcallCount + 1,
              "every name has a function, and the names end with a null entry");
static_assert(sizeof(s_Transform_IcallFuncs) / sizeof(s_Transform_IcallFuncs[0]) == kTransformIcallCount,
              "every name has a function");
} // namespace

void ExportTransformBindings()
{
    for (int i = 0; i < kTransformIcallCount; ++i)
        RegisterScriptingInternalCall(s_Transform_IcallNames[i], s_Transform_IcallFuncs[i].function,
                                      s_Transform_IcallFuncs[i].parameterCount);
}

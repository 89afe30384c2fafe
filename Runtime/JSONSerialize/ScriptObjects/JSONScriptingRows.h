#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/JSONSerialize/JSONTypes.h"
#include "Runtime/JSONSerialize/ScriptObjects/ScriptingTransferHandlers.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Utilities/PropertyName.h"

// The rows of the JSON readers' and writers' traits tables, in their order;
// the two tables differ only in their handlers. The RectOffset and GUIStyle
// rows need the immediate-mode GUI's native types, which this player does
// not have yet: RectOffset's row has no handlers (its fields get no
// command) and GUIStyle's row, which exists only with the GUI module, is
// never added.
template<class TransferFunction, class T>
SerializationCommandGroup BlittableRow(ScriptingClassPtr klass, bool fixedBuffer, uint32_t metaFlags = 0)
{
    SerializationCommandGroup row;
    row.klass = klass;
    row.transferFunction = &Transfer_Blittable<TransferFunction, false, T>;
    row.arrayTransferFunction = &Transfer_Blittable<TransferFunction, true, T>;
    row.fixedBufferTransferFunction = fixedBuffer ? &Transfer_Blittable_FixedBufferField<TransferFunction, T> : nullptr;
    row.metaFlags = metaFlags;
    return row;
}

template<class TransferFunction, class T>
SerializationCommandGroup WrapperRow(ScriptingClassPtr klass)
{
    SerializationCommandGroup row;
    row.klass = klass;
    row.transferFunction = &Transfer_SimpleNativeClass<TransferFunction, T, false>;
    row.arrayTransferFunction = &Transfer_SimpleNativeClass<TransferFunction, T, true>;
    return row;
}

template<class TransferFunction>
void FillJSONScriptingTraits(TransferFunctionScriptingTraits& traits)
{
    traits.groups.clear();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    typedef TransferFunction TF;

    traits.groups.push_back(BlittableRow<TF, int>(common.int_32, true));
    traits.groups.push_back(BlittableRow<TF, unsigned char>(common.boolean, true, kByteAsBooleanMetaFlag));
    traits.groups.push_back(BlittableRow<TF, float>(common.single, true));
    {
        SerializationCommandGroup row;
        row.klass = common.string;
        row.transferFunction = &Transfer_String<TF, false>;
        row.arrayTransferFunction = &Transfer_String<TF, true>;
        traits.groups.push_back(row);
    }
    traits.groups.push_back(BlittableRow<TF, Vector3f>(core.vector3, false));
    traits.groups.push_back(BlittableRow<TF, Vector2f>(core.vector2, false));
    traits.groups.push_back(BlittableRow<TF, Quaternionf>(core.quaternion, false));
    traits.groups.push_back(BlittableRow<TF, ColorRGBAf>(core.color, false));
    traits.groups.push_back(BlittableRow<TF, AABB>(core.bounds, false));
    traits.groups.push_back(BlittableRow<TF, unsigned char>(common.byte, true));
    traits.groups.push_back(BlittableRow<TF, short>(common.int_16, true));
    traits.groups.push_back(BlittableRow<TF, long long>(common.int_64, true));
    traits.groups.push_back(BlittableRow<TF, unsigned short>(common.char_, true, kCharMetaFlag));
    traits.groups.push_back(BlittableRow<TF, Vector4f>(core.vector4, false));
    traits.groups.push_back(BlittableRow<TF, Rectf>(core.rect, false));
    traits.groups.push_back(BlittableRow<TF, Matrix4x4f>(core.matrix4x4, false));
    traits.groups.push_back(BlittableRow<TF, ColorRGBA32>(core.color32, false));
    traits.groups.push_back(BlittableRow<TF, BitField>(core.layerMask, false));
    traits.groups.push_back(BlittableRow<TF, PropertyName>(core.propertyName, false));
    traits.groups.push_back(WrapperRow<TF, AnimationCurveTpl<float>>(core.animationCurve));
    traits.groups.push_back(WrapperRow<TF, Gradient>(core.gradient));
    {
        // RectOffset: its native type belongs to the immediate-mode GUI,
        // which is not here yet; the row keeps its place without handlers.
        SerializationCommandGroup row;
        row.klass = core.rectOffset;
        traits.groups.push_back(row);
    }
    traits.groups.push_back(BlittableRow<TF, signed char>(common.sbyte, true));
    traits.groups.push_back(BlittableRow<TF, unsigned short>(common.uint_16, true));
    traits.groups.push_back(BlittableRow<TF, unsigned int>(common.uint_32, true));
    traits.groups.push_back(BlittableRow<TF, unsigned long long>(common.uint_64, true));
    traits.groups.push_back(BlittableRow<TF, double>(common.double_, true));

    traits.invokeMethod = &InvokeMethod<TF>;
    traits.linearCollection = &TransferField_LinearCollection<TF>;

    SerializationCommandGroup engineObjects;
    engineObjects.klass = core.object;
    engineObjects.transferFunction = &Transfer_KavexEngineObject<TF, false>;
    engineObjects.arrayTransferFunction = &Transfer_KavexEngineObject<TF, true>;
    engineObjects.canHoldObjectReferences = true;
    traits.engineObjectGroup = engineObjects;

    SerializationCommandGroup managedObjects;
    managedObjects.transferFunction = &Transfer_ManagedObject<TF, false>;
    managedObjects.arrayTransferFunction = &Transfer_ManagedObject<TF, true>;
    traits.managedObjectGroup = managedObjects;
}

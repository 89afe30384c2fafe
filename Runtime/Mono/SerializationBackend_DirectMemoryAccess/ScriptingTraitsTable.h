#pragma once

#include <type_traits>

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/BitField.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PropertyName.h"

// What the handler families of the transfer kinds share: the table of
// groups every kind fills in the same order, and the small steps their
// handlers have in common. Internal to the serialization backend.

namespace ScriptingTraitsDetail
{
inline void StoreReference(void* address, ScriptingObjectPtr object)
{
    mono_gc_wbarrier_generic_store(address, object);
}

inline void* FieldAddress(const SerializationCommandArguments& arguments, const RuntimeSerializationCommandInfo& info)
{
    return info.instance.FieldAddress(arguments.staticInfo.offset);
}

// Keeps the managed array when it has `count` elements, else puts a new one
// of the element class into the ArrayInfo.
inline void EnsureManagedArray(ArrayInfo& info, ScriptingClassPtr elementClass, int count)
{
    if (info.array != nullptr && info.length == count)
        return;
    info.array = scripting_array_new(elementClass, scripting_class_array_element_size(elementClass), count);
    info.length = count;
}

// The managed object of a stored reference; one whose class does not fit
// the field's is refused: the field gets null and a warning names both.
// Storing it would put an object of the wrong class into a typed field.
inline ScriptingObjectPtr ResolveReference(int instanceID, ScriptingClassPtr klass, uint32_t flags,
                                           const char* fieldName)
{
    if (instanceID == 0)
        return nullptr;
    ScriptingObjectPtr object = TransferPPtrToMonoObject(instanceID, klass, nullptr, flags);
    if (object != nullptr && klass != nullptr &&
        !scripting_class_is_subclass_of(scripting_object_get_class(object), klass))
    {
        WarningString(Format("The serialized reference in field '%s' is to an object of class '%s', which is not a "
                             "'%s'; the field is set to null.",
                             fieldName, scripting_class_get_name(scripting_object_get_class(object)),
                             scripting_class_get_name(klass)));
        return nullptr;
    }
    return object;
}

// Calls a callback command's method on the instance; its exception is
// logged by the invocation and does not stop the transfer.
inline void InvokeCallbackMethod(const SerializationCommandArguments& arguments,
                                 const RuntimeSerializationCommandInfo& info)
{
    if (arguments.method == nullptr || info.instance.object == nullptr)
        return;
    ScriptingInvocation invocation(arguments.method);
    if (info.instance.isObject)
        invocation.object = info.instance.object;
    else
    {
        invocation.targetData = info.instance.MethodTarget();
        invocation.targetIsObject = false;
    }
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

// The element `index` of a managed array of nested objects: a value type in
// place, a class object created (constructor run) when the slot is null.
inline GeneralMonoObject PrepareArrayElement(ScriptingArrayPtr array, ScriptingClassPtr elementClass, int index)
{
    if (scripting_class_is_valuetype(elementClass))
    {
        const int elementSize = scripting_array_element_size(scripting_object_get_class(ToScriptingObject(array)));
        return GeneralMonoObject(false, ToScriptingObject(array), elementClass,
                                 static_cast<int32_t>(kMonoArrayDataOffset) + index * elementSize);
    }
    ScriptingObjectPtr object = *GetScriptingArrayObjectElement(array, index);
    if (object == nullptr)
    {
        object = CreateScriptingObjectLogConstructorException(elementClass);
        SetScriptingArrayObjectElement(array, index, object);
    }
    return GeneralMonoObject(true, object, elementClass, -1);
}

// The object a nested-object command works on when the instance may be
// absent (type-tree generation, remapping): without an instance a struct
// gets a throw-away value and a class none; otherwise a struct is the
// memory inside the instance and a class the field's object, created and
// stored when null.
inline GeneralMonoObject NestedObjectOrPlaceholder(const StaticTransferFieldInfo& s, const GeneralMonoObject& container)
{
    if (container.object == nullptr)
    {
        if (s.isValueType)
            return GeneralMonoObject(true, scripting_object_new(s.fieldClass), s.fieldClass, -1);
        return GeneralMonoObject(true, nullptr, s.fieldClass, -1);
    }
    if (s.isValueType)
    {
        const int32_t offset = container.isObject
                                   ? s.offset
                                   : container.valueOffset + s.offset - static_cast<int32_t>(kMonoObjectHeaderSize);
        return GeneralMonoObject(false, container.object, s.fieldClass, offset);
    }
    return GetOrCreateObjectStoredInField(s, container, true);
}

// Curves and gradients: a managed wrapper holding its native value in its
// first field (m_Ptr), allocated by the wrapper's constructor.
template<class T>
T* WrappedNativeValue(ScriptingObjectPtr wrapper)
{
    return static_cast<T*>(scripting_object_get_wrapped_native(wrapper));
}

// The native value of a wrapper; the default value for none.
template<class T>
T ValueOfWrapper(ScriptingObjectPtr wrapper)
{
    const T* native = WrappedNativeValue<T>(wrapper);
    return native != nullptr ? *native : T();
}

// Copies the value into the wrapper's native value (a wrapper whose
// constructor failed to make one keeps none).
template<class T>
void CopyIntoWrapper(ScriptingObjectPtr wrapper, const T& value)
{
    if (T* native = WrappedNativeValue<T>(wrapper))
        *native = value;
}

// The wrapper in a field or array slot; a null one gets a new wrapper of
// the class (constructor run), stored.
inline ScriptingObjectPtr GetOrCreateWrapperInField(void* address, ScriptingClassPtr klass)
{
    ScriptingObjectPtr wrapper = *static_cast<ScriptingObjectPtr*>(address);
    if (wrapper == nullptr && klass != nullptr)
    {
        wrapper = CreateScriptingObjectLogConstructorException(klass);
        StoreReference(address, wrapper);
    }
    return wrapper;
}
inline ScriptingObjectPtr GetOrCreateWrapperInArray(ScriptingArrayPtr array, int index, ScriptingClassPtr klass)
{
    ScriptingObjectPtr wrapper = *GetScriptingArrayObjectElement(array, index);
    if (wrapper == nullptr && klass != nullptr)
    {
        wrapper = CreateScriptingObjectLogConstructorException(klass);
        SetScriptingArrayObjectElement(array, index, wrapper);
    }
    return wrapper;
}

// Keeps a reference array of `count` elements, else makes a new one.
inline void EnsureManagedReferenceArray(ArrayInfo& info, ScriptingClassPtr elementClass, int count)
{
    if (info.array != nullptr && info.length == count)
        return;
    info.array = scripting_array_new(elementClass, sizeof(void*), count);
    info.length = count;
}

// The array of a collection field (length -1 when the field holds none or
// there is no instance to read it from).
inline ArrayInfo CollectionArrayOf(const LinearCollectionField& collection, const GeneralMonoObject& instance)
{
    return instance.object != nullptr ? collection.GetArray() : ArrayInfo();
}

// Runs a collection command's element handler over `array`.
inline void RunCollectionElements(const SerializationCommandArguments& arguments,
                                  const RuntimeSerializationCommandInfo& info, ArrayInfo& array)
{
    RuntimeSerializationCommandInfo elementInfo = info;
    elementInfo.arrayInfo = &array;
    arguments.staticInfo.elementTransferFunction(arguments, elementInfo);
}

template<class H, class T>
SerializationCommandGroup NativeClassGroup(ScriptingClassPtr klass)
{
    SerializationCommandGroup group;
    group.klass = klass;
    group.transferFunction = &H::template SimpleNativeClass<false, T>;
    group.arrayTransferFunction = &H::template SimpleNativeClass<true, T>;
    return group;
}

template<class H, class T>
SerializationCommandGroup BlittableGroup(ScriptingClassPtr klass, bool fixedBuffer, uint32_t metaFlags = 0)
{
    SerializationCommandGroup group;
    group.klass = klass;
    group.transferFunction = &H::template Blittable<false, T>;
    group.arrayTransferFunction = &H::template Blittable<true, T>;
    // Only numbers can be fixed-buffer elements.
    if constexpr (std::is_arithmetic<T>::value)
        group.fixedBufferTransferFunction = fixedBuffer ? &H::template FixedBuffer<T> : nullptr;
    else
        (void)fixedBuffer;
    group.metaFlags = metaFlags;
    return group;
}

// The 27 groups in their fixed order, filled with the handlers of `H`.
// Rect offsets keep their place without handlers (their fields get no
// command): RectOffset's native type is not in this player. The GUIStyle
// group exists only with the immediate-mode GUI, which is not here.
template<class H>
void FillScriptingTraitsTable(TransferFunctionScriptingTraits& traits)
{
    traits.groups.clear();
    const CommonScriptingClasses& common = GetCommonScriptingClasses();
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    auto placeholder = [](ScriptingClassPtr klass)
    {
        SerializationCommandGroup group;
        group.klass = klass;
        return group;
    };

    traits.groups.push_back(BlittableGroup<H, int>(common.int_32, true));
    traits.groups.push_back(BlittableGroup<H, unsigned char>(common.boolean, true, kBoolMetaFlag));
    traits.groups.push_back(BlittableGroup<H, float>(common.single, true));
    {
        SerializationCommandGroup group;
        group.klass = common.string;
        group.transferFunction = &H::template String<false>;
        group.arrayTransferFunction = &H::template String<true>;
        traits.groups.push_back(group);
    }
    traits.groups.push_back(BlittableGroup<H, Vector3f>(core.vector3, false));
    traits.groups.push_back(BlittableGroup<H, Vector2f>(core.vector2, false));
    traits.groups.push_back(BlittableGroup<H, Quaternionf>(core.quaternion, false));
    traits.groups.push_back(BlittableGroup<H, ColorRGBAf>(core.color, false));
    traits.groups.push_back(BlittableGroup<H, AABB>(core.bounds, false));
    traits.groups.push_back(BlittableGroup<H, unsigned char>(common.byte, true));
    traits.groups.push_back(BlittableGroup<H, short>(common.int_16, true));
    traits.groups.push_back(BlittableGroup<H, long long>(common.int_64, true));
    traits.groups.push_back(BlittableGroup<H, unsigned short>(common.char_, true, kCharMetaFlag));
    traits.groups.push_back(BlittableGroup<H, Vector4f>(core.vector4, false));
    traits.groups.push_back(BlittableGroup<H, Rectf>(core.rect, false));
    traits.groups.push_back(BlittableGroup<H, Matrix4x4f>(core.matrix4x4, false));
    traits.groups.push_back(BlittableGroup<H, ColorRGBA32>(core.color32, false));
    traits.groups.push_back(BlittableGroup<H, BitField>(core.layerMask, false));
    traits.groups.push_back(BlittableGroup<H, PropertyName>(core.propertyName, false));
    traits.groups.push_back(NativeClassGroup<H, AnimationCurveTpl<float>>(core.animationCurve));
    traits.groups.push_back(NativeClassGroup<H, Gradient>(core.gradient));
    traits.groups.push_back(placeholder(core.rectOffset));
    traits.groups.push_back(BlittableGroup<H, signed char>(common.sbyte, true));
    traits.groups.push_back(BlittableGroup<H, unsigned short>(common.uint_16, true));
    traits.groups.push_back(BlittableGroup<H, unsigned int>(common.uint_32, true));
    traits.groups.push_back(BlittableGroup<H, unsigned long long>(common.uint_64, true));
    traits.groups.push_back(BlittableGroup<H, double>(common.double_, true));

    traits.invokeMethod = &H::Callback;
    traits.linearCollection = &H::LinearCollection;

    SerializationCommandGroup managedObjects;
    managedObjects.transferFunction = &H::template ManagedObject<false>;
    managedObjects.arrayTransferFunction = &H::template ManagedObject<true>;
    traits.managedObjectGroup = managedObjects;

    SerializationCommandGroup engineObjects;
    engineObjects.klass = core.object;
    engineObjects.transferFunction = &H::template EngineObject<false>;
    engineObjects.arrayTransferFunction = &H::template EngineObject<true>;
    engineObjects.canHoldObjectReferences = true;
    traits.engineObjectGroup = engineObjects;
}
} // namespace ScriptingTraitsDetail

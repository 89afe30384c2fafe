#pragma once

#include <cstring>

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

// What the command queues ask of a script class's fields, answered from the
// runtime: type codes, the collection kinds (single-dimension arrays and
// System.Collections.Generic.List), fixed-size buffers, the serialization
// attributes and the addresses of fields in managed memory. Addresses follow
// the runtime's layout (MonoTypes.h): a field's offset counts the object
// header, also for a struct's fields.

// Element type codes of ECMA-335.
enum ScriptingTypeCode
{
    kScriptingTypeBoolean = 0x02,
    kScriptingTypeChar = 0x03,
    kScriptingTypeI1 = 0x04,
    kScriptingTypeU1 = 0x05,
    kScriptingTypeI2 = 0x06,
    kScriptingTypeU2 = 0x07,
    kScriptingTypeI4 = 0x08,
    kScriptingTypeU4 = 0x09,
    kScriptingTypeI8 = 0x0a,
    kScriptingTypeU8 = 0x0b,
    kScriptingTypeR4 = 0x0c,
    kScriptingTypeR8 = 0x0d,
    kScriptingTypeString = 0x0e,
    kScriptingTypeValueType = 0x11,
    kScriptingTypeClass = 0x12,
    kScriptingTypeGenericInstance = 0x15,
    kScriptingTypeIntPtr = 0x18,
    kScriptingTypeObject = 0x1c,
    kScriptingTypeSingleDimensionArray = 0x1d
};

// Field attributes (ECMA-335).
enum ScriptingFieldAttributes
{
    kScriptingFieldAccessMask = 0x0007,
    kScriptingFieldPublicAccess = 0x0006,
    kScriptingFieldStatic = 0x0010,
    kScriptingFieldInitOnly = 0x0020,
    kScriptingFieldLiteral = 0x0040,
    kScriptingFieldNotSerialized = 0x0080
};

// Type attributes (ECMA-335).
enum : unsigned
{
    kScriptingTypeAttributeSerializable = 0x2000
};

inline int scripting_class_get_type_code(ScriptingClassPtr klass)
{
    return scripting_type_get_type(scripting_class_get_type(klass));
}

// A single-dimension array class.
inline bool scripting_class_is_array(ScriptingClassPtr klass)
{
    return klass != nullptr && scripting_class_get_type_code(klass) == kScriptingTypeSingleDimensionArray;
}

// An instantiation of System.Collections.Generic.List`1 of corlib.
inline bool scripting_class_is_list(ScriptingClassPtr klass)
{
    return klass != nullptr && scripting_class_is_inflated(klass) &&
           scripting_class_get_image(klass) == scripting_get_corlib() &&
           strcmp(scripting_class_get_name(klass), "List`1") == 0 &&
           strcmp(scripting_class_get_namespace(klass), "System.Collections.Generic") == 0;
}

// The element class of an array class or a List class; null otherwise.
inline ScriptingClassPtr scripting_class_get_element_class(ScriptingClassPtr klass)
{
    if (scripting_class_is_array(klass))
        return mono_class_get_element_class(klass);
    if (scripting_class_is_list(klass))
    {
        ScriptingFieldPtr items = scripting_class_get_field_from_name(klass, "_items");
        return items != nullptr ? mono_class_get_element_class(FieldTypeOf(items)) : nullptr;
    }
    return nullptr;
}

inline bool scripting_class_is_serializable(ScriptingClassPtr klass)
{
    return (scripting_class_get_flags(klass) & kScriptingTypeAttributeSerializable) != 0;
}

// The class of the field's declared type.
inline ScriptingClassPtr scripting_field_get_class(ScriptingFieldPtr field)
{
    return FieldTypeOf(field);
}

// For a fixed-size buffer field ("fixed int data[4]"): the element class;
// null for other fields. The compiler marks such a field with
// System.Runtime.CompilerServices.FixedBufferAttribute and gives it a
// nested struct type whose one field FixedElementField has the element
// type and whose size is the whole buffer.
inline ScriptingClassPtr scripting_field_get_fixed_buffer_element(ScriptingFieldPtr field)
{
    static ScriptingClassPtr fixedBufferAttribute =
        scripting_class_from_name(scripting_get_corlib(), "System.Runtime.CompilerServices", "FixedBufferAttribute");
    ScriptingClassPtr type = FieldTypeOf(field);
    if (type == nullptr || !scripting_class_is_valuetype(type) || fixedBufferAttribute == nullptr ||
        !scripting_field_has_attribute(scripting_field_get_parent(field), field, fixedBufferAttribute))
        return nullptr;
    ScriptingFieldPtr element = scripting_class_get_field_from_name(type, "FixedElementField");
    return element != nullptr ? FieldTypeOf(element) : nullptr;
}

// The address of a field in an object, or in a struct whose data starts at
// `structData`.
inline void* scripting_field_address(ScriptingObjectPtr object, ScriptingFieldPtr field)
{
    return reinterpret_cast<char*>(object) + scripting_field_get_offset(field);
}
inline void* scripting_struct_field_address(void* structData, ScriptingFieldPtr field)
{
    return static_cast<char*>(structData) + scripting_field_get_offset(field) - kMonoObjectHeaderSize;
}

// A managed object wrapping a native value (AnimationCurve, Gradient ...)
// holds the native pointer in its first field; null for a null object.
inline void* scripting_object_get_wrapped_native(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    return *reinterpret_cast<void**>(reinterpret_cast<char*>(object) + kMonoObjectHeaderSize);
}

// The object as an array when its class is an array class; null otherwise.
inline ScriptingArrayPtr scripting_object_as_array(ScriptingObjectPtr object)
{
    if (object == nullptr || mono_class_get_rank(scripting_object_get_class(object)) == 0)
        return nullptr;
    return ToScriptingArray(object);
}

// Elements of arrays of references. Stores go through the collector's
// write barrier.
inline ScriptingObjectPtr* GetScriptingArrayObjectElement(ScriptingArrayPtr array, int index)
{
    return static_cast<ScriptingObjectPtr*>(scripting_array_element_ptr(array, index, sizeof(ScriptingObjectPtr)));
}
inline void SetScriptingArrayObjectElement(ScriptingArrayPtr array, int index, ScriptingObjectPtr object)
{
    mono_gc_wbarrier_generic_store(GetScriptingArrayObjectElement(array, index), object);
}

// The backing array and size of a List object, and their replacement.
inline ScriptingArrayPtr scripting_list_get_items(ScriptingObjectPtr list)
{
    ScriptingFieldPtr items = scripting_class_get_field_from_name(scripting_object_get_class(list), "_items");
    return *static_cast<ScriptingArrayPtr*>(scripting_field_address(list, items));
}
inline int scripting_list_get_size(ScriptingObjectPtr list)
{
    ScriptingFieldPtr size = scripting_class_get_field_from_name(scripting_object_get_class(list), "_size");
    return *static_cast<int32_t*>(scripting_field_address(list, size));
}
inline void scripting_list_set_items(ScriptingObjectPtr list, ScriptingArrayPtr itemsArray, int count)
{
    ScriptingClassPtr klass = scripting_object_get_class(list);
    scripting_field_set_value_object(list, scripting_class_get_field_from_name(klass, "_items"),
                                     ToScriptingObject(itemsArray));
    *static_cast<int32_t*>(scripting_field_address(list, scripting_class_get_field_from_name(klass, "_size"))) = count;
}

// Where the corlib List`1 keeps its item array, its count and its
// modification counter, found by name on the list's class.
struct ScriptingListFields
{
    ScriptingArrayPtr* items;
    int32_t* size;
    int32_t* version;
    ScriptingFieldPtr itemsField;
};

// False when the object's class lacks one of the three fields: it is no
// List`1.
inline bool FindScriptingListFields(ScriptingObjectPtr list, ScriptingListFields& out)
{
    ScriptingClassPtr klass = scripting_object_get_class(list);
    ScriptingFieldPtr items = scripting_class_get_field_from_name(klass, "_items");
    ScriptingFieldPtr size = scripting_class_get_field_from_name(klass, "_size");
    ScriptingFieldPtr version = scripting_class_get_field_from_name(klass, "_version");
    if (items == nullptr || size == nullptr || version == nullptr)
        return false;
    out.items = static_cast<ScriptingArrayPtr*>(scripting_field_address(list, items));
    out.size = static_cast<int32_t*>(scripting_field_address(list, size));
    out.version = static_cast<int32_t*>(scripting_field_address(list, version));
    out.itemsField = items;
    return true;
}

// Makes the list `count` elements long, for the caller to fill from element
// 0 of the returned item array: an array too short for them is replaced by
// a new one of `elementClass`, never written past; the count is set and the
// modification counter goes up, so the list's enumerators see the change.
inline ScriptingArrayPtr ResizeScriptingList(ScriptingObjectPtr list, const ScriptingListFields& fields,
                                             ScriptingClassPtr elementClass, size_t elementSize, int count)
{
    if (*fields.items == nullptr || scripting_array_length_safe(*fields.items) < count)
        scripting_field_set_value_object(list, fields.itemsField,
                                         ToScriptingObject(scripting_array_new(elementClass, elementSize, count)));
    *fields.size = count;
    ++*fields.version;
    return *fields.items;
}

// A new object of the class with its parameterless constructor run; an
// exception it raises is logged and the object is still returned.
inline ScriptingObjectPtr CreateScriptingObjectLogConstructorException(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = scripting_object_new(klass);
    Scripting::RuntimeObjectInitLogException(object);
    return object;
}

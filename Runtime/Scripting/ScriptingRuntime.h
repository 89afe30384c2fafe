#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingClass.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The managed object model as native code sees it: classes with named fields
// at offsets, value types, enums, arrays, strings, generic Lists, methods and
// exceptions.
//
// No scripting runtime is embedded yet. Until one is, this file is that
// runtime's least form: classes are described natively (ScriptingClassBuilder;
// the corlib classes below are built on first use, the engine's script
// classes by their module) and managed memory lives on the engine heap with
// the 64-bit layout the embedded runtime uses:
//   object   header (class, monitor) then fields; a field's offset counts
//            the header, so the first field of a class is at
//            scripting_object_header_size()
//   struct   the fields without the header; its fields' offsets still count
//            the header of its boxed form
//   array    header, bounds, length, then the elements from
//            scripting_array_data_offset()
//   string   header, a 32-bit UTF-16 length, the units (ScriptingString.h)
// Code that addresses managed memory asks these functions for the header size,
// the array data start and the reference size; none of them is a constant
// of its own. Nothing is collected: managed allocations stay until
// Scripting::ReleaseAllManagedObjects (tests call it between cases).
//
// Every function here runs on the main thread.

struct ScriptingField;
typedef ScriptingField* ScriptingFieldPtr;
struct ScriptingMethod;
typedef ScriptingMethod* ScriptingMethodPtr;
struct ScriptingArray;
typedef ScriptingArray* ScriptingArrayPtr;
typedef ScriptingObjectPtr ScriptingExceptionPtr;

// The runtime's type codes of field types.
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

// Field attributes, as the runtime reports them.
enum ScriptingFieldFlags
{
    kScriptingFieldPublic = 1 << 0,
    kScriptingFieldStatic = 1 << 1,
    kScriptingFieldNotSerialized = 1 << 2,  // [NonSerialized]
    kScriptingFieldSerializeField = 1 << 3, // [SerializeField] on a private field
    kScriptingFieldInitOnly = 1 << 4,       // readonly
    kScriptingFieldConst = 1 << 5
};

enum ScriptingClassKind
{
    kScriptingClassReference,
    kScriptingClassValueType,
    kScriptingClassEnum,
    kScriptingClassInterface
};

// A method body of the least runtime. `self` is the object for a method of a
// reference class and the struct's data for a method of a value type (null
// for a static method); arguments are pointers to the argument values. A
// body that throws stores the exception in *exception and returns null.
typedef ScriptingObjectPtr (*ScriptingMethodImpl)(void* self, void** arguments, ScriptingExceptionPtr* exception);

// Called when the least collector releases an object of the class (wrapper
// classes free the native value they own).
typedef void (*ScriptingFinalizer)(ScriptingObjectPtr object);

extern const char* const kScriptingCorlibAssembly; // "mscorlib"

// --- Addressing --------------------------------------------------------------

// Bytes of the object header; the first field of a class lies here.
size_t scripting_object_header_size();
// Offset of element 0 from the start of an array.
size_t scripting_array_data_offset();
// Bytes of an object reference stored in a field or an array element.
size_t scripting_reference_size();

// --- Classes -----------------------------------------------------------------

const char* scripting_class_get_name(ScriptingClassPtr klass);
const char* scripting_class_get_namespace(ScriptingClassPtr klass);
// The assembly that defines the class ("mscorlib" for corlib).
const char* scripting_class_get_assembly_name(ScriptingClassPtr klass);
ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass);
bool scripting_class_is_valuetype(ScriptingClassPtr klass);
bool scripting_class_is_enum(ScriptingClassPtr klass);
bool scripting_class_is_interface(ScriptingClassPtr klass);
bool scripting_class_is_abstract(ScriptingClassPtr klass);
// Carries [Serializable] (value types need it too, to be serialized).
bool scripting_class_is_serializable(ScriptingClassPtr klass);
// The underlying integer class of an enum; null for other classes.
ScriptingClassPtr scripting_class_enum_basetype(ScriptingClassPtr klass);
// The type code a field of this class has.
int scripting_class_get_type_code(ScriptingClassPtr klass);
// True when the class, one of its parents, or an interface they implement is
// `iface`.
bool scripting_class_implements(ScriptingClassPtr klass, ScriptingClassPtr iface);
// Bytes of an instance including the header (a value type: of its boxed
// form).
int scripting_class_instance_size(ScriptingClassPtr klass);
// The bytes that a value of the class takes as an array element or a field:
// a value type's data size, else the reference size.
int scripting_class_array_element_size(ScriptingClassPtr klass);
// The element class of an array class or a List class; null otherwise.
ScriptingClassPtr scripting_class_get_element_class(ScriptingClassPtr klass);
// The single-dimension array class of `element` (made on first use).
ScriptingClassPtr scripting_array_class_get(ScriptingClassPtr element);
bool scripting_class_is_array(ScriptingClassPtr klass);
// System.Collections.Generic.List of `element` (made on first use).
ScriptingClassPtr scripting_class_get_list_class(ScriptingClassPtr element);
bool scripting_class_is_list(ScriptingClassPtr klass);
// The element size of an array class.
int scripting_array_element_size(ScriptingClassPtr arrayClass);

// The class's own fields in declaration order (not the parents').
int scripting_class_get_field_count(ScriptingClassPtr klass);
ScriptingFieldPtr scripting_class_get_field(ScriptingClassPtr klass, int index);
// A field of the class or of a parent, by name; null when there is none.
ScriptingFieldPtr scripting_class_get_field_from_name(ScriptingClassPtr klass, const char* name);

const char* scripting_field_get_name(ScriptingFieldPtr field);
ScriptingClassPtr scripting_field_get_type(ScriptingFieldPtr field);
// The offset in an object, counting the object header.
int scripting_field_get_offset(ScriptingFieldPtr field);
uint32_t scripting_field_get_flags(ScriptingFieldPtr field);
ScriptingClassPtr scripting_field_get_parent(ScriptingFieldPtr field);
// For a fixed-size buffer field ("fixed int data[4]"): the element class;
// null for other fields. The field's type is then the buffer's value type,
// whose data size is the whole buffer.
ScriptingClassPtr scripting_field_get_fixed_buffer_element(ScriptingFieldPtr field);

// A method of the class by name and argument count (-1: any count),
// searching the parents when the class has none; null when none is found.
ScriptingMethodPtr scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int argumentCount);
const char* scripting_method_get_name(ScriptingMethodPtr method);
ScriptingClassPtr scripting_method_get_class(ScriptingMethodPtr method);
int scripting_method_get_argument_count(ScriptingMethodPtr method);

// The class registered under the namespace and name; null when none is.
ScriptingClassPtr scripting_class_from_name(const char* nameSpace, const char* name);
// The same, restricted to one assembly.
ScriptingClassPtr scripting_class_from_name_in_assembly(const char* assembly, const char* nameSpace, const char* name);
// A loaded class by assembly name, namespace and class name; null when there
// is none (an assembly that is not loaded has none).
ScriptingClassPtr scripting_class_from_fullname(const char* assembly, const char* nameSpace, const char* name);

// --- Objects -----------------------------------------------------------------

// A new object of the class with zeroed fields; no constructor runs. Null
// for no class, an interface or an abstract class.
ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass);
// The address of a field: in an object, or in a struct whose data starts at
// `structData` (the offsets of a struct's fields count the boxed header).
void* scripting_field_address(ScriptingObjectPtr object, ScriptingFieldPtr field);
void* scripting_struct_field_address(void* structData, ScriptingFieldPtr field);

// A managed object that wraps a native value (AnimationCurve, Gradient ...)
// holds the native pointer as its first field; null for a null object.
void* scripting_object_get_wrapped_native(ScriptingObjectPtr object);
void scripting_object_set_wrapped_native(ScriptingObjectPtr object, void* native);

namespace Scripting
{
// Runs the default constructor ".ctor" of a new object; an exception it
// throws is logged and not passed on.
void RuntimeObjectInitLogException(ScriptingObjectPtr object);
// scripting_object_new then RuntimeObjectInitLogException; the object is
// returned also when its constructor threw.
ScriptingObjectPtr RuntimeCreateAndInitObjectLogException(ScriptingClassPtr klass);

// The number of live managed allocations (objects, arrays, strings).
size_t GetManagedObjectCount();
// Releases every managed allocation, calling the class finalizers first.
// Nothing may hold a managed pointer afterwards.
void ReleaseAllManagedObjects();
} // namespace Scripting

// --- Arrays ------------------------------------------------------------------

// A new single-dimension array of `count` zeroed elements of `elementSize`
// bytes each (scripting_class_array_element_size of the element class).
ScriptingArrayPtr scripting_array_new(ScriptingClassPtr elementClass, int elementSize, int count);
int scripting_array_length(ScriptingArrayPtr array);
// The address of element `index`.
void* scripting_array_element_ptr(ScriptingArrayPtr array, int index, int elementSize);
ScriptingObjectPtr scripting_array_as_object(ScriptingArrayPtr array);
// The object as an array when its class is an array class; null otherwise.
ScriptingArrayPtr scripting_object_as_array(ScriptingObjectPtr object);

namespace Scripting
{
// The address of element `index` of an array of references (of strings).
ScriptingObjectPtr* GetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index);
ScriptingStringPtr* GetScriptingArrayStringElementImpl(ScriptingArrayPtr array, int index);
void SetScriptingArrayObjectElementImpl(ScriptingArrayPtr array, int index, ScriptingObjectPtr object);
} // namespace Scripting

// --- Lists -------------------------------------------------------------------
// A List object holds its backing array in "_items", its size in "_size";
// its constructor gives it an empty backing array.

ScriptingArrayPtr scripting_list_get_items(ScriptingObjectPtr list);
int scripting_list_get_size(ScriptingObjectPtr list);
void scripting_list_set_items(ScriptingObjectPtr list, ScriptingArrayPtr items, int size);

// --- Strings -----------------------------------------------------------------

// A new managed string (class System.String) from UTF-8 text; null text gives
// the empty string.
ScriptingStringPtr scripting_string_new(const char* text);
ScriptingStringPtr scripting_string_new(const char* text, size_t length);
// The UTF-8 text of a managed string (label kMemString); null gives "".
core::string scripting_cpp_string_for(ScriptingStringPtr string);

// --- Exceptions --------------------------------------------------------------

namespace Scripting
{
// A new exception of `klass` (System.Exception or a class deriving from it)
// carrying `message`.
ScriptingExceptionPtr CreateException(ScriptingClassPtr klass, const char* message);
// "System.ArgumentException" with the message.
ScriptingExceptionPtr CreateArgumentException(const char* message);
// The message an exception carries; "" for null.
core::string GetExceptionMessage(ScriptingExceptionPtr exception);
// Logs "<class name>: <message>" as a script exception; null does nothing.
void LogException(ScriptingExceptionPtr exception, int instanceID = 0);
// The same, with `message` (when not empty) on the line before.
void LogException(ScriptingExceptionPtr exception, int instanceID, const core::string& message);

// The method of `klass` named `name` with any argument count. Not found and
// `searchFilter` lacking kMethodSearchOnlyThisClass: the parents are searched
// in turn. Null for no class.
enum MethodSearchFilter
{
    kMethodSearchInstance = 1,
    kMethodSearchStatic = 2,
    kMethodSearchOnlyThisClass = 8
};
ScriptingMethodPtr GetMethodWithSearchOptions(ScriptingClassPtr klass, const char* name, int searchFilter);

// Calls a method body directly; use ScriptingInvocation, which logs.
ScriptingObjectPtr InvokeMethodImpl(ScriptingMethodPtr method, void* self, void** arguments,
                                    ScriptingExceptionPtr* exception);
} // namespace Scripting

// --- Describing classes ------------------------------------------------------

// Describes one class and registers it. Fields are laid out in the order they
// are added, each at its natural alignment, after the parent's fields.
//
//   ScriptingClassPtr k = ScriptingClassBuilder("Game", "", "Enemy")
//       .Serializable().Field("health", common.int_32).Build();
class ScriptingClassBuilder
{
public:
    ScriptingClassBuilder(const char* assembly, const char* nameSpace, const char* name,
                          ScriptingClassKind kind = kScriptingClassReference);
    ~ScriptingClassBuilder();

    ScriptingClassBuilder& Parent(ScriptingClassPtr parent);
    ScriptingClassBuilder& Serializable(bool serializable = true);
    ScriptingClassBuilder& Abstract();
    ScriptingClassBuilder& Implements(ScriptingClassPtr iface);
    // The underlying integer class of an enum.
    ScriptingClassBuilder& EnumBase(ScriptingClassPtr integerClass);
    ScriptingClassBuilder& Field(const char* name, ScriptingClassPtr type, uint32_t flags = kScriptingFieldPublic);
    // A fixed-size buffer of `count` elements of a primitive class.
    ScriptingClassBuilder& FixedBuffer(const char* name, ScriptingClassPtr element, int count,
                                       uint32_t flags = kScriptingFieldPublic);
    ScriptingClassBuilder& Method(const char* name, ScriptingMethodImpl body, int argumentCount = 0);
    // The default constructor.
    ScriptingClassBuilder& Constructor(ScriptingMethodImpl body) { return Method(".ctor", body, 0); }
    ScriptingClassBuilder& Finalizer(ScriptingFinalizer finalizer);
    // Primitive classes: the type code and data size.
    ScriptingClassBuilder& Primitive(int typeCode, int size);

    // Lays the class out, registers it and returns it; the builder is spent.
    ScriptingClassPtr Build();

private:
    ScriptingClass* m_Class;
};

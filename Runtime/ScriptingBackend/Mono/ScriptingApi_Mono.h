#pragma once

#include <vector>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class ScriptingArguments;

// The backend-neutral scripting functions over the Mono runtime. Almost
// every one is a thin call through the bound entry points (MonoFunctions.h);
// null handles are accepted only where a comment says so. Texts the runtime
// returns (names) belong to it and are not freed. The functions hold no
// state and take no locks: any thread attached to the runtime may call
// them; object creation uses the calling thread's current domain.

// The lists the class enumerations append to (temporary memory).
template<class T>
using ScriptingTempVector = std::vector<T, stl_allocator<T, kMemTempAllocId, 16>>;

// --- Methods -------------------------------------------------------------------

// The handle of a runtime method; the null handle for null. A method whose
// signature cannot be loaded logs the loader's error as a managed exception
// and gives the null handle.
ScriptingMethodPtr scripting_produce_method_from_backend(MonoMethod* method);
inline bool scripting_method_is_instance(ScriptingMethodPtr method)
{
    return method.isInstance;
}
const char* scripting_method_get_name(ScriptingMethodPtr method);
ScriptingClassPtr scripting_method_get_class(ScriptingMethodPtr method);
MonoMethodSignature* scripting_method_signature(ScriptingMethodPtr method);
// Parameters without `this`.
int scripting_method_get_argument_count(ScriptingMethodPtr method);
ScriptingTypePtr scripting_method_get_returntype(ScriptingMethodPtr method);
// The type of parameter `index` (from 0); null for a negative index or one
// past the last parameter.
ScriptingTypePtr scripting_method_get_nth_argumenttype(ScriptingMethodPtr method, int index);
bool scripting_method_has_attribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
// Calls the method; a raised exception is stored in *exception (never
// logged here). `convertArguments` has no effect with this backend.
ScriptingObjectPtr scripting_method_invoke(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                           ScriptingArguments& arguments, ScriptingExceptionPtr* exception,
                                           bool convertArguments);
// The override the object's class uses; the null handle when there is none.
ScriptingMethodPtr scripting_object_get_virtual_method(ScriptingObjectPtr object, ScriptingMethodPtr method);

// --- Classes -------------------------------------------------------------------

ScriptingClassPtr scripting_class_from_name(ScriptingImagePtr image, const char* nameSpace, const char* name);
// A class of a loaded assembly by its file name (see
// MonoManager::GetMonoClassWithAssemblyName); null when there is none.
ScriptingClassPtr scripting_class_from_fullname(const char* assemblyName, const char* nameSpace, const char* className);
// The images scripting_class_from_fullname searches for `assemblyName`, in
// its order (the main engine assembly brings the engine modules after it);
// empty when the assembly is not loaded.
void scripting_class_search_images(const char* assemblyName, std::vector<ScriptingImagePtr>& images);
ScriptingClassPtr scripting_class_get(ScriptingImagePtr image, unsigned token);
ScriptingImagePtr scripting_get_corlib();
const char* scripting_class_get_name(ScriptingClassPtr klass);
const char* scripting_class_get_namespace(ScriptingClassPtr klass);
// The name of the image the class lives in ("mscorlib" for corlib).
const char* scripting_class_get_assemblyname(ScriptingClassPtr klass);
ScriptingImagePtr scripting_class_get_image(ScriptingClassPtr klass);
ScriptingTypePtr scripting_class_get_type(ScriptingClassPtr klass);
// The type attributes (ECMA-335).
unsigned scripting_class_get_flags(ScriptingClassPtr klass);
// The base class; null for the root class.
ScriptingClassPtr scripting_class_get_parent(ScriptingClassPtr klass);
ScriptingClassPtr scripting_class_get_declaring_type(ScriptingClassPtr klass);
ScriptingTypePtr scripting_class_enum_basetype(ScriptingClassPtr klass);
bool scripting_class_is_valuetype(ScriptingClassPtr klass);
bool scripting_class_is_blittable(ScriptingClassPtr klass);
bool scripting_class_is_enum(ScriptingClassPtr klass);
bool scripting_class_is_generic(ScriptingClassPtr klass);
bool scripting_class_is_inflated(ScriptingClassPtr klass);
bool scripting_class_is_abstract(ScriptingClassPtr klass);
bool scripting_class_is_interface(ScriptingClassPtr klass);
// True when `klass` is `parent`, derives from it, or implements the
// interface `parent`.
bool scripting_class_is_subclass_of(ScriptingClassPtr klass, ScriptingClassPtr parent);
// The same, interfaces not counted.
bool scripting_class_has_parent(ScriptingClassPtr klass, ScriptingClassPtr parent);
// Bytes of an instance including the object header.
int scripting_class_instance_size(ScriptingClassPtr klass);
// Bytes one element of this class takes in an array (or a field).
int scripting_class_array_element_size(ScriptingClassPtr klass);
// Append what the class itself declares, in the runtime's order.
void scripting_class_get_methods(ScriptingClassPtr klass, ScriptingTempVector<ScriptingMethodPtr>& methods);
void scripting_class_get_fields(ScriptingClassPtr klass, ScriptingTempVector<ScriptingFieldPtr>& fields);
void scripting_class_get_interfaces(ScriptingClassPtr klass, ScriptingTempVector<ScriptingClassPtr>& interfaces);
void scripting_class_get_nested_types(ScriptingClassPtr klass, ScriptingTempVector<ScriptingClassPtr>& nested);
ScriptingFieldPtr scripting_class_get_field_from_name(ScriptingClassPtr klass, const char* name);
// The method named `name` with `argumentCount` parameters (-1: any),
// declared closest to `klass`; open generic methods never match. With
// kThisClassOnly the base classes are not searched.
ScriptingMethodPtr scripting_class_get_method_from_name(ScriptingClassPtr klass, const char* name, int argumentCount);
ScriptingMethodPtr scripting_class_get_method_from_name_filter(ScriptingClassPtr klass, const char* name,
                                                               int argumentCount,
                                                               ScriptingMethodFiltering::MethodSearchFilter filter);
bool scripting_class_has_attribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
// The System.Type object of the class; null for a null class.
ScriptingSystemTypeObjectPtr scripting_class_get_object(ScriptingClassPtr klass);
ScriptingSystemTypeObjectPtr scripting_class_get_system_type_object(ScriptingClassPtr klass);
// The class a System.Type object describes; null for null.
ScriptingClassPtr scripting_class_from_systemtypeinstance(ScriptingSystemTypeObjectPtr type);
// The size of a struct's data: its instance size minus the object header.
int scripting_type_object_get_blittable_struct_sizeof(ScriptingSystemTypeObjectPtr type);
void scripting_class_set_kavexclassinformation(ScriptingClassPtr klass, const Kavex::Type* type);
const Kavex::Type* scripting_get_kavexclassinformation_from_systemtypeinstance(ScriptingObjectPtr typeObject);
ScriptingClassPtr scripting_array_class_get(ScriptingClassPtr elementClass, unsigned rank);
int scripting_array_element_size(ScriptingClassPtr arrayClass);

// --- Fields and types ------------------------------------------------------------

const char* scripting_field_get_name(ScriptingFieldPtr field);
ScriptingTypePtr scripting_field_get_type(ScriptingFieldPtr field);
ScriptingClassPtr scripting_field_get_parent(ScriptingFieldPtr field);
// The byte offset inside an instance, counting the object header.
int scripting_field_get_offset(ScriptingFieldPtr field);
// The field attributes (ECMA-335).
int scripting_field_get_flags(ScriptingFieldPtr field);
void scripting_field_set_value_object(ScriptingObjectPtr object, ScriptingFieldPtr field, ScriptingObjectPtr value);
bool scripting_field_has_attribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
// The element type code (ECMA-335).
int scripting_type_get_type(ScriptingTypePtr type);
// The runtime's name of the type; free it with mono_kavex_g_free.
char* scripting_type_get_name(ScriptingTypePtr type);
ScriptingClassPtr scripting_class_from_type(ScriptingTypePtr type);
ScriptingClassPtr scripting_type_get_class_or_element_class(ScriptingTypePtr type);

// --- Objects -------------------------------------------------------------------

ScriptingClassPtr scripting_object_get_class(ScriptingObjectPtr object);
int scripting_object_get_size(ScriptingObjectPtr object);
// A new instance in the current domain; no constructor runs.
ScriptingObjectPtr scripting_object_new(ScriptingClassPtr klass);
// A new instance with its parameterless constructor run; returned also when
// the constructor raised (the exception is in *exception).
ScriptingObjectPtr scripting_object_new_and_invoke_default_constructor(ScriptingClassPtr klass,
                                                                       ScriptingExceptionPtr* exception);
void scripting_object_invoke_default_constructor(ScriptingObjectPtr object, ScriptingExceptionPtr* exception);
// Runs the parameterless constructor; exceptions are not caught.
void scripting_object_init(ScriptingObjectPtr object);
ScriptingObjectPtr scripting_value_box(ScriptingClassPtr klass, void* data);
void* scripting_object_unbox(ScriptingObjectPtr object);
inline ScriptingArrayPtr scripting_cast_object_to_array(ScriptingObjectPtr object)
{
    return ToScriptingArray(object);
}
[[noreturn]] void scripting_raise_exception(ScriptingExceptionPtr exception);

// --- Strings -------------------------------------------------------------------

// Managed strings from UTF-8 (malformed sequences become U+FFFD) and from
// NUL-terminated UTF-16.
ScriptingStringPtr scripting_string_new(const char* utf8);
ScriptingStringPtr scripting_string_new(const core::string& utf8);
ScriptingStringPtr scripting_string_new(const uint16_t* utf16);
ScriptingStringPtr scripting_string_new(const char* utf8, unsigned length);
// The first UTF-16 unit and the count of units; the string must not be null.
const uint16_t* scripting_string_chars(ScriptingStringPtr string);
int scripting_string_length(ScriptingStringPtr string);
// UTF-8 text; empty for null.
core::string scripting_cpp_string_for(ScriptingStringPtr string);
core::string scripting_icall_string_to_utf8(MonoString* string);
// 0 for null.
int scripting_icall_string_utf16_code_units(MonoString* string);
// The string must not be null.
uint16_t* scripting_icall_string_get_raw_char_buffer(MonoString* string);
void scripting_icall_string_clear(MonoString** target);

// --- Arrays --------------------------------------------------------------------

// `elementSize` is not used by this backend.
ScriptingArrayPtr scripting_array_new(ScriptingClassPtr elementClass, unsigned long elementSize, unsigned long length);
ScriptingArrayPtr scripting_array_new_2d(ScriptingClassPtr elementClass, unsigned long elementSize,
                                         unsigned long length0, unsigned long length1);
ScriptingArrayPtr scripting_array_new_3d(ScriptingClassPtr elementClass, unsigned long elementSize,
                                         unsigned long length0, unsigned long length1, unsigned long length2);
// Element `index` (no bounds check): the data start (32 bytes into the
// array on 64-bit) + index * elementSize.
void* scripting_array_element_ptr(ScriptingArrayPtr array, int index, unsigned long elementSize);
// The array must not be null.
int scripting_array_length(ScriptingArrayPtr array);
// 0 for null.
int scripting_array_length_safe(ScriptingArrayPtr array);

// --- Runtime services ----------------------------------------------------------

// The calling thread's domain; null on a thread that is not attached.
ScriptingDomainPtr scripting_domain_get();
ScriptingThreadPtr scripting_thread_attach(ScriptingDomainPtr domain);
void scripting_thread_detach(ScriptingThreadPtr thread);
ScriptingThreadPtr scripting_thread_current();
bool scripting_thread_is_attached();
bool scripting_is_debugger_attached();
void scripting_gc_collect(int generation);
void scripting_gc_collect_unsafe(int generation);
int scripting_gc_maxgeneration();
long long scripting_gc_get_used_size();
long long scripting_gc_get_heap_size();
// Registers a native function under "Namespace.Class::Member".
void scripting_add_internal_call(const char* name, const void* function);
void* scripting_liveness_calculation_begin(ScriptingClassPtr filter, int capacity,
                                           void (*report)(MonoObject** objects, int count, void* userData),
                                           void* userData, void (*onWorldStarted)(), void (*onWorldStopped)());
void scripting_liveness_calculation_from_root(ScriptingObjectPtr root, void* state);
void scripting_liveness_calculation_from_statics(void* state);
void scripting_liveness_calculation_end(void* state);

// --- Static-method lookup (raw runtime methods) ------------------------------------

MonoMethod* FindStaticMonoMethod(MonoImage* image, const char* nameSpace, const char* className,
                                 const char* methodName);
MonoMethod* FindStaticMonoMethod(const char* nameSpace, const char* className, const char* methodName);
// Searches the namespaces KavexEngine, KavexEditor, KavexEditorInternal.
MonoMethod* FindStaticMonoMethod(const char* className, const char* methodName);

// --- Stack traces ----------------------------------------------------------------

// What a managed exception says about itself, for the exception logger.
struct StackTraceInfo
{
    core::string message;             // "Class: message"
    core::string processedStackTrace; // the trace after post-processing
    core::string stackTrace;          // the raw trace
    int errorNum = 0;                 // always 0
    core::string file;                // the script file of the first usable frame
    int line = -1;                    // its line; -1 without a location
};

// Describes an exception through the engine's StackTraceUtility (core
// module): its message and raw trace, the post-processed trace
// (PostprocessStacktrace), and the script file and line that trace gives
// (ExceptionToLineAndPath; line -1 without one). When that class is not
// loaded the record gets an empty message, empty traces and line -1; when
// describing raises another exception, one error names that exception's
// class and the record is left untouched.
void scripting_stack_trace_info_for(ScriptingExceptionPtr exception, StackTraceInfo& info);

#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/MonoTypes.h"

// Conversions between engine values and the script runtime's values:
// strings, arrays, boxed primitives, field access bits, constructors run
// with their exception caught, and the file and line of a managed stack
// trace. Every runtime call goes through the bound entry points
// (MonoFunctions.h). The functions run on any thread attached to the
// runtime unless a comment says otherwise. The object layout is in MonoTypes.h.

// Element type codes of ECMA-335, as the runtime reports them.
enum : int
{
    kMonoTypeBoolean = 0x02,
    kMonoTypeI4 = 0x08,
    kMonoTypeString = 0x0e
};

// The access bits of a field's attribute flags (ECMA-335).
enum : int
{
    kMonoFieldAccessMask = 0x0007,
    kMonoFieldPrivate = 0x0001,
    kMonoFieldFamily = 0x0004,
    kMonoFieldPublic = 0x0006
};

// The longest string (in UTF-16 units) that MonoStringToCpp converts on its
// stack without the runtime, when every unit is ASCII.
enum : int
{
    kMonoStringFastConversionLimit = 256
};

// --- Strings -------------------------------------------------------------------

// MonoStringLength and MonoStringChars (MonoTypes.h) read a string in place.

// The UTF-8 text of a managed string (label kMemString); empty for null.
// Short pure-ASCII strings (at most kMonoStringFastConversionLimit units)
// are converted without asking the runtime.
core::string MonoStringToCpp(MonoString* string);
// The text when the object is a string (type code 14); empty for null and
// any other object.
core::string MonoStringToCppChecked(MonoObject* object);

// A managed string in the current domain from UTF-8 text. Text whose first
// byte is NUL gives the runtime's shared empty string, whatever the length.
// MonoStringNewUTF16 takes NUL-terminated UTF-16.
// A malformed UTF-8 sequence becomes U+FFFD in the string (the runtime
// itself refuses such text), so the result is never null for a non-null
// text; a null text gives the shared empty string.
MonoString* MonoStringNew(const core::string& text);
MonoString* MonoStringNew(const char* text);
MonoString* MonoStringNewUTF16(const uint16_t* text);
// The first `length` bytes of `text`, under the same rules.
MonoString* MonoStringNewLength(const char* text, int length);
// Formats with the printf rules into a 5120-byte buffer (longer output is
// cut to 5119 bytes) and returns the text as a managed string.
MonoString* MonoStringFormat(const char* format, ...);

// --- Arrays and objects ------------------------------------------------------------

// The element count; the array must not be null.
inline uintptr_t mono_array_length(MonoArray* array)
{
    return MonoArrayLength(array);
}
// The element count; 0 for null.
inline uintptr_t mono_array_length_safe(MonoArray* array)
{
    return array != nullptr ? mono_array_length(array) : 0;
}
// New two- and three-dimensional arrays of the element class in the current
// domain; lengths in dimension order.
MonoArray* mono_array_new_2d(int size0, int size1, MonoClass* elementClass);
MonoArray* mono_array_new_3d(int size0, int size1, int size2, MonoClass* elementClass);

// The values boxed as System.Boolean, System.Int32 and System.UInt32 in the
// current domain.
MonoObject* CreateBoxedObjectFromPrimitive(bool value);
MonoObject* CreateBoxedObjectFromPrimitive(int value);
MonoObject* CreateBoxedObjectFromPrimitive(unsigned int value);
// The value of a boxed boolean (non-zero byte: true); false for null and any
// other object.
bool MonoObjectToBool(MonoObject* object);
// The value of a boxed System.Int32; -1 for null and any other object.
int MonoObjectToInt(MonoObject* object);

// The runtime method a reflection method object holds (its first field).
MonoMethod* mono_reflection_method_get_method(MonoObject* reflectionMethod);
// The System.Type object of the class in the current domain; null for a
// null class.
MonoObject* mono_class_get_object(MonoClass* klass);
// The class of a type; with the latest scripting runtime the element class
// when that class is an array class.
MonoClass* mono_type_get_class_or_element_class(MonoType* type);
// The class of the field's type.
MonoClass* FieldTypeOf(MonoClassField* field);

inline bool IsMonoFieldPrivate(int flags)
{
    return (flags & kMonoFieldAccessMask) == kMonoFieldPrivate;
}
inline bool IsMonoFieldProtected(int flags)
{
    return (flags & kMonoFieldAccessMask) == kMonoFieldFamily;
}
inline bool IsMonoFieldPublic(int flags)
{
    return (flags & kMonoFieldAccessMask) == kMonoFieldPublic;
}
bool IsMonoFieldPrivate(MonoClassField* field);
bool IsMonoFieldProtected(MonoClassField* field);
bool IsMonoFieldPublic(MonoClassField* field);

// The domain identifier: 0 at start-up, raised by one on every increment.
// Main thread.
int MonoDomainGetUniqueId();
void MonoDomainIncrementUniqueId();

// True when the path is not empty and holds ':'.
bool IsAbsoluteFilePathSafe(const core::string& path);

// --- Constructors --------------------------------------------------------------------

// Runs the parameterless constructor that the object's own class declares
// (parents are not searched). A raised exception lands in *exception; a
// class without such a constructor sets it to null. On a thread that is not
// attached the error "Thread is not attached to scripting runtime" is
// logged and *exception is left as it was. A method whose signature cannot
// be loaded is logged and skipped.
void mono_runtime_object_init_exception(MonoObject* object, MonoException** exception);

// --- Stack traces ----------------------------------------------------------------------

// Finds the next frame location "(at <path>:<line>" of a managed stack trace
// at or after `position`. True with the path (backslashes made '/'), the
// line and `position` at the ':' before the line; no location left sets
// `position` to core::string::npos and gives false.
bool ExtractLineAndPath(const core::string& text, size_t& position, int& line, core::string& path);
// The location to show for an exception's trace: the first location when
// it lies in the project's scripts (result false), else the first later
// location outside any absolute path (result true; the first location stays
// when none qualifies). False with the outputs untouched when the file
// system is not mounted or the trace holds no location.
bool ExceptionToLineAndPath(const core::string& text, int& line, core::string& path);
// Whether a path belongs to the project's scripts: everything when there is
// no current directory, a path below it, or a path without ':'.
bool IsScriptAssetPath(const core::string& path);

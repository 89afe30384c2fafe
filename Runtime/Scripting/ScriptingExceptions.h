#pragma once

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/MonoTypes.h"

// Managed exceptions: the engine reports errors to scripts by raising them,
// and reports the exceptions scripts threw back to it by logging them once
// with their managed stack trace.
//
// Messages are formatted with the printf rules into a 5120-byte stack
// buffer; longer messages are cut to 5119 bytes. The Raise functions
// transfer control to the managed handler of the calling script and never
// return: call them only from an internal call, with nothing on the native
// stack that needs a destructor. Any thread that runs managed code.
namespace Scripting
{
enum : int
{
    kExceptionMessageBufferSize = 5120
};

// New exception objects of class `name` of `nameSpace` in corlib (created,
// not raised).
MonoException* CreateManagedException(const char* nameSpace, const char* name, const char* format, ...);
MonoException* CreateManagedExceptionImpl(const char* nameSpace, const char* name, const char* format,
                                          va_list arguments);
MonoException* CreateArgumentException(const char* format, ...);
MonoException* CreateInvalidOperationException(const char* format, ...);
MonoException* CreateNullReferenceException(const char* format, ...);
MonoException* CreateOutOfRangeException(const char* format, ...);
MonoException* CreateArgumentNullException(const char* parameterName);

[[noreturn]] void RaiseDotNetExceptionImpl(const char* nameSpace, const char* name, const char* format,
                                           va_list arguments);
[[noreturn]] void RaiseManagedException(const char* nameSpace, const char* name, const char* format, ...);
// Class `name` of namespace "System".
[[noreturn]] void RaiseSystemExceptionImpl(const char* name, const char* format, va_list arguments);
[[noreturn]] void RaiseNullException(const char* format, ...);
[[noreturn]] void RaiseArgumentException(const char* format, ...);
[[noreturn]] void RaiseInvalidOperationException(const char* format, ...);
[[noreturn]] void RaiseNotImplementedException(const char* format, ...);
[[noreturn]] void RaiseInvalidCastException(const char* format, ...);
[[noreturn]] void RaiseOutOfRangeException(const char* format, ...);
// System.Security.SecurityException.
[[noreturn]] void RaiseSecurityException(const char* format, ...);
// System.ObjectDisposedException(objectName, message), both texts as given.
[[noreturn]] void RaiseObjectDisposedException(const char* objectName, const char* message);
[[noreturn]] void RaiseArgumentNullException(const char* parameterName);
// A NullReferenceException with an empty message; the object is not named.
[[noreturn]] void RaiseNullExceptionObject(MonoObject* object);
// KavexEngine.KavexException, from the engine assembly.
[[noreturn]] void RaiseMonoException(const char* format, ...);

// Nothing for a non-null value; a NullReferenceException "(null)" for null.
inline void RaiseIfNull(const void* value)
{
    if (value == nullptr)
        RaiseNullException("(null)");
}

// Logs a managed exception once as a script exception entry (flags
// 0x20100): its message (after `prefix` when given), its stack traces, and
// the script file and line of its first usable frame, attached to the
// object `instanceID` (0: none). Never raises.
void LogException(MonoException* exception, int instanceID, const char* prefix);

// Runs the object's parameterless constructor and logs what it raises.
void RuntimeObjectInitLogException(MonoObject* object);

// "Unsupported enum type '<type>' used for field '<field>' in class
// '<declaring class>'".
core::string ErrorMessageForUnsupportedEnumField(MonoClassField* field);
} // namespace Scripting

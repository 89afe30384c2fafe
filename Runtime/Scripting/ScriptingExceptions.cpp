#include "Runtime/Scripting/ScriptingExceptions.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/Format.h"

namespace
{
const char* const kSystemNameSpace = "System";

#define FORMAT_EXCEPTION_MESSAGE(buffer, format)                                                                       \
    char buffer[Scripting::kExceptionMessageBufferSize];                                                               \
    {                                                                                                                  \
        va_list formatArguments;                                                                                       \
        va_start(formatArguments, format);                                                                             \
        vsnprintf(buffer, sizeof(buffer), format, formatArguments);                                                    \
        va_end(formatArguments);                                                                                       \
    }

[[noreturn]] void RaiseAndNeverReturn(MonoException* exception)
{
    mono_raise_exception(exception);
    // The runtime unwinds into the managed handler; reaching this line means
    // it could not, and carrying on would run the caller past its error.
    abort();
}
} // namespace

namespace Scripting
{
MonoException* CreateManagedExceptionImpl(const char* nameSpace, const char* name, const char* format,
                                          va_list arguments)
{
    char buffer[kExceptionMessageBufferSize];
    vsnprintf(buffer, sizeof(buffer), format, arguments);
    return mono_exception_from_name_msg(mono_get_corlib(), nameSpace, name, buffer);
}

MonoException* CreateManagedException(const char* nameSpace, const char* name, const char* format, ...)
{
    FORMAT_EXCEPTION_MESSAGE(buffer, format);
    return mono_exception_from_name_msg(mono_get_corlib(), nameSpace, name, buffer);
}

#define DEFINE_CREATE_SYSTEM_EXCEPTION(function, className)                                                           \
    MonoException* function(const char* format, ...)                                                                   \
    {                                                                                                                  \
        FORMAT_EXCEPTION_MESSAGE(buffer, format);                                                                      \
        return mono_exception_from_name_msg(mono_get_corlib(), kSystemNameSpace, className, buffer);                   \
    }
DEFINE_CREATE_SYSTEM_EXCEPTION(CreateArgumentException, "ArgumentException")
DEFINE_CREATE_SYSTEM_EXCEPTION(CreateInvalidOperationException, "InvalidOperationException")
DEFINE_CREATE_SYSTEM_EXCEPTION(CreateNullReferenceException, "NullReferenceException")
DEFINE_CREATE_SYSTEM_EXCEPTION(CreateOutOfRangeException, "IndexOutOfRangeException")
#undef DEFINE_CREATE_SYSTEM_EXCEPTION

MonoException* CreateArgumentNullException(const char* parameterName)
{
    return mono_get_exception_argument_null(parameterName);
}

void RaiseDotNetExceptionImpl(const char* nameSpace, const char* name, const char* format, va_list arguments)
{
    RaiseAndNeverReturn(CreateManagedExceptionImpl(nameSpace, name, format, arguments));
}

void RaiseManagedException(const char* nameSpace, const char* name, const char* format, ...)
{
    FORMAT_EXCEPTION_MESSAGE(buffer, format);
    RaiseAndNeverReturn(mono_exception_from_name_msg(mono_get_corlib(), nameSpace, name, buffer));
}

void RaiseSystemExceptionImpl(const char* name, const char* format, va_list arguments)
{
    RaiseDotNetExceptionImpl(kSystemNameSpace, name, format, arguments);
}

#define DEFINE_RAISE_EXCEPTION(function, nameSpace, className)                                                        \
    void function(const char* format, ...)                                                                             \
    {                                                                                                                  \
        FORMAT_EXCEPTION_MESSAGE(buffer, format);                                                                      \
        RaiseAndNeverReturn(mono_exception_from_name_msg(mono_get_corlib(), nameSpace, className, buffer));            \
    }
DEFINE_RAISE_EXCEPTION(RaiseNullException, kSystemNameSpace, "NullReferenceException")
DEFINE_RAISE_EXCEPTION(RaiseArgumentException, kSystemNameSpace, "ArgumentException")
DEFINE_RAISE_EXCEPTION(RaiseInvalidOperationException, kSystemNameSpace, "InvalidOperationException")
DEFINE_RAISE_EXCEPTION(RaiseNotImplementedException, kSystemNameSpace, "NotImplementedException")
DEFINE_RAISE_EXCEPTION(RaiseInvalidCastException, kSystemNameSpace, "InvalidCastException")
DEFINE_RAISE_EXCEPTION(RaiseOutOfRangeException, kSystemNameSpace, "IndexOutOfRangeException")
DEFINE_RAISE_EXCEPTION(RaiseSecurityException, "System.Security", "SecurityException")
#undef DEFINE_RAISE_EXCEPTION

void RaiseObjectDisposedException(const char* objectName, const char* message)
{
    RaiseAndNeverReturn(mono_exception_from_name_two_strings(mono_get_corlib(), kSystemNameSpace,
                                                             "ObjectDisposedException", MonoStringNew(objectName),
                                                             MonoStringNew(message)));
}

void RaiseArgumentNullException(const char* parameterName)
{
    RaiseAndNeverReturn(mono_get_exception_argument_null(parameterName));
}

void RaiseNullExceptionObject(MonoObject*)
{
    RaiseAndNeverReturn(mono_exception_from_name_msg(mono_get_corlib(), kSystemNameSpace, "NullReferenceException", ""));
}

void RaiseMonoException(const char* format, ...)
{
    FORMAT_EXCEPTION_MESSAGE(buffer, format);
    MonoClass* klass = scripting_class_from_fullname("KavexEngine.dll", "KavexEngine", "KavexException");
    if (klass == nullptr)
        RaiseAndNeverReturn(mono_exception_from_name_msg(mono_get_corlib(), kSystemNameSpace, "Exception", buffer));
    RaiseAndNeverReturn(
        mono_exception_from_name_msg(mono_class_get_image(klass), "KavexEngine", "KavexException", buffer));
}

void LogException(MonoException* exception, int instanceID, const char* prefix)
{
    StackTraceInfo info;
    scripting_stack_trace_info_for(exception, info);
    core::string condition(kMemString);
    if (prefix != nullptr)
        condition = prefix;
    condition += info.message;

    DebugStringToFileData data;
    data.message = condition.c_str();
    data.strippedStackTrace = info.processedStackTrace.c_str();
    data.stackTrace = info.stackTrace.c_str();
    data.errorNumber = info.errorNum;
    data.file = info.file.c_str();
    data.line = info.line;
    data.flags = static_cast<LogMessageFlags>(kLogFlagScriptingError | kLogFlagScriptingException);
    data.instanceID = instanceID;
    DebugStringToFilePostprocessedStacktrace(data);
}

void RuntimeObjectInitLogException(MonoObject* object)
{
    if (object == nullptr)
        return;
    MonoException* exception = nullptr;
    mono_runtime_object_init_exception(object, &exception);
    if (exception != nullptr)
        LogException(exception, 0, nullptr);
}

core::string ErrorMessageForUnsupportedEnumField(MonoClassField* field)
{
    char* typeName = mono_type_get_name(mono_field_get_type(field));
    core::string message = Format("Unsupported enum type '%s' used for field '%s' in class '%s'", typeName,
                                  mono_field_get_name(field), mono_class_get_name(mono_field_get_parent(field)));
    mono_kavex_g_free(typeName);
    return message;
}
} // namespace Scripting

#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/Format.h"

namespace
{
const char* const kInvocationSourceFile = "Runtime/Scripting/ScriptingInvocation";

void LogInvocationError(const core::string& message, int line, int instanceID)
{
    DebugStringToFile(message, 0, kInvocationSourceFile, line, kLogFlagError, instanceID);
}

// The payload of a boxed value follows the two-pointer object header.
const void* BoxedPayload(ScriptingObjectPtr boxed)
{
    return reinterpret_cast<const char*>(boxed) + kScriptingObjectHeaderSize;
}
} // namespace

ScriptingInvocation::ScriptingInvocation()
{
    SetDefaults();
}

ScriptingInvocation::ScriptingInvocation(ScriptingMethodPtr m)
{
    SetDefaults();
    method = m;
}

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr o, ScriptingMethodPtr m)
{
    SetDefaults();
    method = m;
    object = o;
}

ScriptingInvocation::ScriptingInvocation(void* data, ScriptingMethodPtr m)
{
    SetDefaults();
    method = m;
    targetData = data;
}

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr o, const char* methodName)
{
    SetDefaults();
    method = scripting_class_get_method_from_name(scripting_object_get_class(o), methodName, -1);
    object = o;
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
{
    SetDefaults();
    method = scripting_class_get_method_from_name(klass, methodName, -1);
}

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                                         const char* methodName)
{
    SetDefaults();
    method = Scripting::GetMethod(assemblyName, nameSpace, className, methodName);
}

ScriptingInvocation::ScriptingInvocation(MonoMethod* m)
{
    SetDefaults();
    method = scripting_produce_method_from_backend(m);
}

void ScriptingInvocation::SetDefaults()
{
    method = ScriptingMethodPtr();
    object = nullptr;
    targetData = nullptr;
    logInstanceID = 0;
    profilerClass = nullptr;
    profilerMethod = ScriptingMethodPtr();
    targetIsObject = true;
    logException = true;
}

bool ScriptingInvocation::Check() const
{
    if (method.IsNull())
    {
        LogInvocationError("Failed to call function because it was null", __LINE__, 0);
        return false;
    }
    if (!CheckArgumentsAgainstMethod(method))
        return false;
    MonoMethodSignature* signature = scripting_method_signature(method);
    const bool isInstance = signature != nullptr && mono_signature_is_instance(signature) != 0;
    if (isInstance && object == nullptr)
    {
        LogInvocationError(Format("Failed to call instance function %s because the no object was provided",
                                  scripting_method_get_name(method)),
                           __LINE__, logInstanceID);
        return false;
    }
    if (!isInstance && object != nullptr)
    {
        LogInvocationError(Format("Failed to call static function %s because an object was provided",
                                  scripting_method_get_name(method)),
                           __LINE__, logInstanceID);
        return false;
    }
    return true;
}

ScriptingObjectPtr ScriptingInvocation::InvokeChecked(ScriptingExceptionPtr* exception)
{
    if (!Check())
        return nullptr;
    ScriptingExceptionPtr localException = nullptr;
    return Invoke(exception != nullptr ? exception : &localException, false);
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception, bool convertArguments)
{
    AssertMsg(exception != nullptr, "Invoke needs an exception slot; InvokeChecked and Invoke() supply one");
    *exception = nullptr;
    // The runtime dereferences the method it is handed; a call whose method
    // was never found (an optional engine class, a missing script method)
    // does nothing instead.
    if (method.IsNull())
        return nullptr;
    ScriptingObjectPtr target = object != nullptr ? object : static_cast<ScriptingObjectPtr>(targetData);
    ScriptingObjectPtr result = scripting_method_invoke(method, target, *this, exception, convertArguments);
    if (*exception == nullptr)
        return result;
    if (logException)
        Scripting::LogException(*exception, logInstanceID, nullptr);
    return nullptr;
}

ScriptingObjectPtr ScriptingInvocation::Invoke()
{
    ScriptingExceptionPtr exception = nullptr;
    return Invoke(&exception, false);
}

template<>
bool ScriptingInvocation::Invoke<bool>(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    if (*exception != nullptr || result == nullptr)
        return false;
    return *static_cast<const uint8_t*>(BoxedPayload(result)) != 0;
}

template<>
int ScriptingInvocation::Invoke<int>(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    if (*exception != nullptr || result == nullptr)
        return 0;
    int32_t value = 0;
    memcpy(&value, BoxedPayload(result), sizeof(value));
    return value;
}

namespace Scripting
{
ScriptingMethodPtr GetMethod(const char* assemblyName, const char* nameSpace, const char* className,
                             const char* methodName)
{
    ScriptingClassPtr klass = scripting_class_from_fullname(assemblyName, nameSpace, className);
    return klass != nullptr ? scripting_class_get_method_from_name(klass, methodName, -1) : ScriptingMethodPtr();
}

ScriptingMethodPtr GetMethodWithSearchOptions(ScriptingClassPtr klass, const char* name,
                                              ScriptingMethodFiltering::MethodSearchFilter filter)
{
    for (ScriptingClassPtr current = klass; current != nullptr; current = scripting_class_get_parent(current))
    {
        ScriptingMethodPtr found = scripting_class_get_method_from_name_filter(current, name, -1, filter);
        if (!found.IsNull() || (filter & ScriptingMethodFiltering::kThisClassOnly) != 0)
            return found;
    }
    return ScriptingMethodPtr();
}

ScriptingMethodPtr GetMethodWithSearchOptions(const char* assemblyName, const char* nameSpace, const char* className,
                                              const char* name, ScriptingMethodFiltering::MethodSearchFilter filter)
{
    ScriptingClassPtr klass = scripting_class_from_fullname(assemblyName, nameSpace, className);
    return klass != nullptr ? GetMethodWithSearchOptions(klass, name, filter) : ScriptingMethodPtr();
}

ScriptingMethodPtr GetOverrideMethodOnly(const char* name, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    ScriptingClassPtr current = klass;
    do
    {
        ScriptingMethodPtr found =
            scripting_class_get_method_from_name_filter(current, name, -1, ScriptingMethodFiltering::kThisClassOnly);
        if (!found.IsNull())
            return found;
        current = scripting_class_get_parent(current);
    } while (current != nullptr && current != stopClass);
    return ScriptingMethodPtr();
}

ScriptingClassPtr GetFirstNonGenericParentClass(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    ScriptingClassPtr current = klass;
    while (current != nullptr && current != stopClass &&
           (scripting_class_is_inflated(current) || scripting_class_is_generic(current)))
        current = scripting_class_get_parent(current);
    return current;
}
} // namespace Scripting

namespace
{
ScriptingObjectPtr CallFoundStaticMethod(MonoMethod* method, void** parameters, ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr localException = nullptr;
    ScriptingExceptionPtr* slot = exception != nullptr ? exception : &localException;
    *slot = nullptr;
    if (mono_thread_current() == nullptr)
    {
        DebugStringToFile("Thread is not attached to scripting runtime", 0, "Runtime/Mono/MonoUtility", 404,
                          static_cast<LogMessageFlags>(kLogFlagError | kLogFlagNoStackTrace));
        return nullptr;
    }
    MonoObject* raised = nullptr;
    MonoObject* result = mono_runtime_invoke(method, nullptr, parameters, &raised);
    if (raised == nullptr)
        return result;
    *slot = ToScriptingException(raised);
    Scripting::LogException(*slot, 0, nullptr);
    return nullptr;
}
} // namespace

ScriptingObjectPtr CallStaticMonoMethod(MonoClass* klass, const char* methodName, void** parameters,
                                        ScriptingExceptionPtr* exception)
{
    MonoMethod* method = klass != nullptr ? mono_class_get_method_from_name(klass, methodName, -1) : nullptr;
    if (method == nullptr)
    {
        LogInvocationError(Format("Couldn't call method %s in class %s because it wasn't found.", methodName,
                                  klass != nullptr ? mono_class_get_name(klass) : "(null)"),
                           366, 0);
        return nullptr;
    }
    return CallFoundStaticMethod(method, parameters, exception);
}

ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* methodName, void** parameters,
                                        ScriptingExceptionPtr* exception)
{
    MonoMethod* method = FindStaticMonoMethod(className, methodName);
    if (method == nullptr)
    {
        LogInvocationError(
            Format("Couldn't call method %s because the class %s or method couldn't be found.", methodName, className),
            381, 0);
        return nullptr;
    }
    return CallFoundStaticMethod(method, parameters, exception);
}

ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* nameSpace, const char* methodName,
                                        void** parameters)
{
    MonoMethod* method = FindStaticMonoMethod(nameSpace, className, methodName);
    if (method == nullptr)
    {
        LogInvocationError(
            Format("Couldn't call method %s because the class %s or method couldn't be found.", methodName, className),
            397, 0);
        return nullptr;
    }
    return CallFoundStaticMethod(method, parameters, nullptr);
}

ScriptingObjectPtr CallStaticMonoMethod(const char* className, const char* nameSpace, const char* methodName,
                                        void** parameters, ScriptingExceptionPtr* exception)
{
    MonoMethod* method = FindStaticMonoMethod(nameSpace, className, methodName);
    if (method == nullptr)
    {
        LogInvocationError(
            Format("Couldn't call method %s because the class %s couldn't be found.", methodName, className), 409, 0);
        return nullptr;
    }
    return CallFoundStaticMethod(method, parameters, exception);
}

void Scripting::InvokeWithoutArguments(ScriptingObjectPtr object, ScriptingMethodPtr method, int logInstanceID)
{
    if (method.IsNull())
        return;
    MonoObject* raised = nullptr;
    mono_runtime_invoke(method.method, object, nullptr, &raised);
    if (raised != nullptr)
        Scripting::LogException(reinterpret_cast<ScriptingExceptionPtr>(raised), logInstanceID, nullptr);
}

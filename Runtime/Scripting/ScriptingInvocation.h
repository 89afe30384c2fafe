#pragma once

#include "Runtime/Scripting/ScriptingRuntime.h"

// One call of a managed method without arguments: on an object, on a
// struct's data where it lies, or a static method.
class ScriptingInvocation
{
public:
    explicit ScriptingInvocation(ScriptingMethodPtr method) : m_Method(method), m_Target(nullptr), m_LogException(true)
    {
    }
    ScriptingInvocation(ScriptingObjectPtr object, ScriptingMethodPtr method)
        : m_Method(method), m_Target(object), m_LogException(true)
    {
    }

    void SetObject(ScriptingObjectPtr object) { m_Target = object; }
    // The method belongs to a value type: `data` is the struct's first byte.
    void SetStructData(void* data) { m_Target = data; }
    // Whether Invoke logs an exception (it does by default).
    void SetLogException(bool log) { m_LogException = log; }

    // Clears *exception, calls the method and returns its result. When the
    // method throws, the exception is stored in *exception (when given),
    // logged unless logging was turned off, and the result is null.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception = nullptr);

private:
    ScriptingMethodPtr m_Method;
    void* m_Target;
    bool m_LogException;
};

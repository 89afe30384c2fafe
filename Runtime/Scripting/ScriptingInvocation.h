#pragma once

#include <cstring>

#include "Runtime/Scripting/ScriptingArguments.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

// One call of a managed method: on an object, on a struct's data where it
// lies, or a static method (no object set). The arguments are added in
// order through the ScriptingArguments base. A thrown exception is handed
// back, never raised, and logged unless logging was turned off (every
// constructor turns it on).
class ScriptingInvocation : public ScriptingArguments
{
public:
    explicit ScriptingInvocation(ScriptingMethodPtr method) : m_Method(method), m_Target(nullptr), m_LogException(true)
    {
    }
    ScriptingInvocation(ScriptingObjectPtr object, ScriptingMethodPtr method)
        : m_Method(method), m_Target(object), m_LogException(true)
    {
    }
    // The method named `methodName`, of any parameter count, on the class
    // or its parents; a static call. No such method: Invoke does nothing.
    ScriptingInvocation(ScriptingClassPtr klass, const char* methodName);
    // The same, looked up on the object's class and called on the object.
    ScriptingInvocation(ScriptingObjectPtr object, const char* methodName);

    void SetObject(ScriptingObjectPtr object) { m_Target = object; }
    // The method belongs to a value type: `data` is the struct's first byte.
    void SetStructData(void* data) { m_Target = data; }
    // Whether Invoke logs an exception.
    void SetLogException(bool log) { m_LogException = log; }
    ScriptingMethodPtr GetMethod() const { return m_Method; }

    // Clears *exception, calls the method with the arguments added and
    // returns its result (null without a method). When the method throws,
    // the exception is stored in *exception (when given), logged when the
    // log flag is set, and the result is null. With `checkArguments`, the
    // call is InvokeChecked.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception = nullptr, bool checkArguments = false);
    // The result read as a value of T from the boxed object the method
    // returns; T() when it returns null or throws.
    template<class T>
    T Invoke(ScriptingExceptionPtr* exception = nullptr)
    {
        return UnboxResult<T>(Invoke(exception, false));
    }
    // Calls only when the arguments added match the method's parameter
    // count; null without a call otherwise.
    ScriptingObjectPtr InvokeChecked(ScriptingExceptionPtr* exception = nullptr);

private:
    template<class T>
    static T UnboxResult(ScriptingObjectPtr boxed)
    {
        T value = T();
        if (boxed != nullptr)
            std::memcpy(&value, reinterpret_cast<const char*>(boxed) + scripting_object_header_size(), sizeof(T));
        return value;
    }

    ScriptingMethodPtr m_Method;
    void* m_Target;
    bool m_LogException;
};

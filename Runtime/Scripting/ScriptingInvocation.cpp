#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Runtime/Profiler/Profiler.h"

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr thrown = nullptr;
    if (exception != nullptr)
        *exception = nullptr;
    ScriptingObjectPtr result = Scripting::InvokeMethodImpl(m_Method, m_Target, nullptr, &thrown);
    if (thrown != nullptr)
    {
        if (exception != nullptr)
            *exception = thrown;
        if (m_LogException)
            Scripting::LogException(thrown);
    }
    return result;
}

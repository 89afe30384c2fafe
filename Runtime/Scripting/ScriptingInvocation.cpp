#include "Runtime/Scripting/ScriptingInvocation.h"

#include "Runtime/Logging/LogAssert.h"

void ScriptingArguments::AddValue(ArgumentKind kind, const void* data, size_t size)
{
    // Every value starts 8-byte aligned, which all argument types need.
    const size_t offset = (m_Used + 7u) & ~size_t(7);
    if (m_Count >= kMaxArguments || offset + size > kMaxStorageBytes)
    {
        AssertString("ScriptingArguments: too many arguments for one call");
        return;
    }
    std::memcpy(m_Storage + offset, data, size);
    m_Kinds[m_Count] = static_cast<uint8_t>(kind);
    m_Offsets[m_Count] = static_cast<uint16_t>(offset);
    m_Used = static_cast<uint16_t>(offset + size);
    ++m_Count;
}

void ScriptingArguments::AddString(const char* text)
{
    AddReference(kArgumentString, text != nullptr ? scripting_string_new(text) : nullptr);
}

void ScriptingArguments::AddString(const core::string& text)
{
    AddReference(kArgumentString, scripting_string_new(text.c_str(), text.size()));
}

void ScriptingArguments::GetArgumentPointers(void** out) const
{
    for (int i = 0; i < m_Count; ++i)
    {
        void* value = const_cast<unsigned char*>(m_Storage + m_Offsets[i]);
        switch (GetKind(i))
        {
            case kArgumentString:
            case kArgumentObject:
            case kArgumentArray:
                std::memcpy(&out[i], value, sizeof(void*));
                break;
            default:
                out[i] = value;
                break;
        }
    }
}

ScriptingInvocation::ScriptingInvocation(ScriptingClassPtr klass, const char* methodName)
    : m_Method(klass != nullptr ? scripting_class_get_method_from_name(klass, methodName, -1) : nullptr),
      m_Target(nullptr), m_LogException(true)
{
}

ScriptingInvocation::ScriptingInvocation(ScriptingObjectPtr object, const char* methodName)
    : m_Method(object != nullptr
                   ? scripting_class_get_method_from_name(scripting_object_get_class(object), methodName, -1)
                   : nullptr),
      m_Target(object), m_LogException(true)
{
}

ScriptingObjectPtr ScriptingInvocation::Invoke(ScriptingExceptionPtr* exception, bool checkArguments)
{
    if (checkArguments)
        return InvokeChecked(exception);
    if (exception != nullptr)
        *exception = nullptr;
    if (m_Method == nullptr)
        return nullptr;
    void* arguments[kMaxArguments];
    GetArgumentPointers(arguments);
    ScriptingExceptionPtr thrown = nullptr;
    ScriptingObjectPtr result =
        Scripting::InvokeMethodImpl(m_Method, m_Target, GetCount() > 0 ? arguments : nullptr, &thrown);
    if (thrown != nullptr)
    {
        if (exception != nullptr)
            *exception = thrown;
        if (m_LogException)
            Scripting::LogException(thrown);
    }
    return result;
}

ScriptingObjectPtr ScriptingInvocation::InvokeChecked(ScriptingExceptionPtr* exception)
{
    if (exception != nullptr)
        *exception = nullptr;
    if (m_Method == nullptr || scripting_method_get_argument_count(m_Method) != GetCount())
        return nullptr;
    return Invoke(exception, false);
}

#include "Runtime/Export/UtilityBindings.h"

#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

namespace
{
// Out-references the runtime hands over are never null; a reflection call
// can pass one.
void RaiseIfNoResult(const void* result)
{
    if (result == nullptr)
        Scripting::RaiseArgumentNullException("result");
}
} // namespace

void PropertyNameUtils_CUSTOM_PropertyNameFromString_Injected(ScriptingStringPtr name, PropertyName* result)
{
    ThreadAndSerializationSafeCheck("PropertyNameFromString");
    RaiseIfNoResult(result);
    *result = PropertyNameFromString(ICallString(name));
}

void Hash128_CUSTOM_INTERNAL_CALL_Parse(ScriptingStringPtr hashString, Hash128* result)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_Parse");
    RaiseIfNoResult(result);
    *result = StringToHash128(ICallString(hashString).ToUTF8());
}

ScriptingStringPtr Hash128_CUSTOM_Internal_Hash128ToString(uint32_t u32_0, uint32_t u32_1, uint32_t u32_2,
                                                           uint32_t u32_3)
{
    ThreadAndSerializationSafeCheck("Internal_Hash128ToString");
    return scripting_string_new(Hash128ToString(u32_0, u32_1, u32_2, u32_3).c_str());
}

void KavexLogWriter_CUSTOM_WriteStringToKavexLog(ScriptingStringPtr text)
{
    if (text == nullptr)
        return;
    printf_console("%s", ICallString(text).ToUTF8().c_str());
}

void KavexEventQueueSystem_CUSTOM_INTERNAL_CALL_GetGlobalEventQueue(void** result)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_GetGlobalEventQueue");
    RaiseIfNoResult(result);
    *result = nullptr;
}

void ExportPropertyNameBindingsNew()
{
    RegisterScriptingInternalCall("KavexEngine.PropertyNameUtils::PropertyNameFromString_Injected",
                                  &PropertyNameUtils_CUSTOM_PropertyNameFromString_Injected);
}

void ExportUtilsBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Hash128::INTERNAL_CALL_Parse", &Hash128_CUSTOM_INTERNAL_CALL_Parse);
    RegisterScriptingInternalCall("KavexEngine.Hash128::Internal_Hash128ToString",
                                  &Hash128_CUSTOM_Internal_Hash128ToString);
    RegisterScriptingInternalCall("KavexEngine.KavexLogWriter::WriteStringToKavexLog",
                                  &KavexLogWriter_CUSTOM_WriteStringToKavexLog);
    RegisterScriptingInternalCall("KavexEngine.KavexEventQueueSystem::INTERNAL_CALL_GetGlobalEventQueue",
                                  &KavexEventQueueSystem_CUSTOM_INTERNAL_CALL_GetGlobalEventQueue);
}

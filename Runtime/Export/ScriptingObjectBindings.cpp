#include "Runtime/Export/ScriptingObjectBindings.h"

#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

void ScriptableObject_CUSTOM_Internal_CreateScriptableObject(ScriptingObjectPtr self)
{
    Scripting::CreateEngineScriptableObject(self);
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstance(ScriptingStringPtr className)
{
    ThreadAndSerializationSafeCheck("CreateInstance");
    return Scripting::CreateScriptableObject(scripting_cpp_string_for(className));
}

ScriptingObjectPtr ScriptableObject_CUSTOM_CreateInstanceFromType(ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("CreateInstanceFromType");
    return Scripting::CreateScriptableObjectWithType(type, true);
}

void ExportScriptingObjectBindings()
{
    RegisterScriptingInternalCall("KavexEngine.ScriptableObject::Internal_CreateScriptableObject",
                                  &ScriptableObject_CUSTOM_Internal_CreateScriptableObject);
    RegisterScriptingInternalCall("KavexEngine.ScriptableObject::CreateInstance",
                                  &ScriptableObject_CUSTOM_CreateInstance);
    RegisterScriptingInternalCall("KavexEngine.ScriptableObject::CreateInstanceFromType",
                                  &ScriptableObject_CUSTOM_CreateInstanceFromType);
}

#include "Runtime/Export/JsonUtilityBindings.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/JSONSerialize/ScriptObjects/JSONUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

ScriptingStringPtr JsonUtility_CUSTOM_ToJson(ScriptingObjectPtr object, bool prettyPrint,
                                             ScriptingExceptionPtr* exception)
{
    if (object == nullptr)
        return scripting_string_new("");
    // Engine objects are refused, except the script behaviours and script
    // objects that scripts derive their own classes from.
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    ScriptingClassPtr klass = scripting_object_get_class(object);
    ScriptingClassPtr behaviour =
        scripting_class_from_fullname(kCoreModuleAssembly, "KavexEngine", "MonoBehaviour");
    ScriptingClassPtr scriptable =
        scripting_class_from_fullname(kCoreModuleAssembly, "KavexEngine", "ScriptableObject");
    if (core.object != nullptr && scripting_class_is_subclass_of(klass, core.object) &&
        !scripting_class_is_subclass_of(klass, behaviour) && !scripting_class_is_subclass_of(klass, scriptable))
    {
        *exception = Scripting::CreateArgumentException("JsonUtility.ToJson does not support engine types.");
        return nullptr;
    }
    core::string text;
    JSONUtility::SerializeObject(object, text, prettyPrint, 0);
    return scripting_string_new(text.c_str(), text.length());
}

ScriptingObjectPtr JsonUtility_CUSTOM_FromJson(ScriptingStringPtr json, ScriptingClassPtr klass,
                                               ScriptingExceptionPtr* exception)
{
    // The private copy that the reader parses in place.
    core::string text = scripting_cpp_string_for(json);
    core::string error;
    ScriptingObjectPtr object = JSONUtility::DeserializeObject(text, klass, error, 0);
    if (!error.empty())
        *exception = Scripting::CreateArgumentException("%s", error.c_str());
    return object;
}

void JsonUtility_CUSTOM_FromJsonOverwrite(ScriptingStringPtr json, ScriptingObjectPtr object,
                                          ScriptingExceptionPtr* exception)
{
    core::string text = scripting_cpp_string_for(json);
    core::string error;
    JSONUtility::DeserializeObjectOverwriting(text, object, error, 0);
    if (!error.empty())
        *exception = Scripting::CreateArgumentException("%s", error.c_str());
}

void ExportJsonUtilityBindings()
{
    RegisterScriptingInternalCall("KavexEngine.JsonUtility::ToJson", &JsonUtility_CUSTOM_ToJson);
    RegisterScriptingInternalCall("KavexEngine.JsonUtility::FromJson", &JsonUtility_CUSTOM_FromJson);
    RegisterScriptingInternalCall("KavexEngine.JsonUtility::FromJsonOverwrite", &JsonUtility_CUSTOM_FromJsonOverwrite);
}

extern "C" void RegisterModule_JSONSerialize()
{
    ModuleManager& manager = ModuleManager::Get();
    manager.m_InternalCallCallbacks.Register(&RegisterModuleICalls_JSONSerialize);
    manager.m_InitializeCallbacks.Register(&InitializeModule_JSONSerialize);
    manager.m_CleanupCallbacks.Register(&CleanupModule_JSONSerialize);
}

void RegisterModuleICalls_JSONSerialize()
{
    ExportJsonUtilityBindings();
}

void InitializeModule_JSONSerialize()
{
    // Once however often the module is initialised (the engine's start and
    // a test may both do it), so that one clean-up undoes it.
    if (GlobalCallbacks::Get().addTransferFunctionScriptingTraits.IsRegistered(&CreateJSONTransferFunctionScriptingTraits))
        return;
    GlobalCallbacks::Get().addTransferFunctionScriptingTraits.Register(&CreateJSONTransferFunctionScriptingTraits);
    RegisterSerializationCacheBuilder(&WriteQueueForJSONTransferFunctionsIntoCache);
}

void CleanupModule_JSONSerialize()
{
    GlobalCallbacks::Get().addTransferFunctionScriptingTraits.Unregister(&CreateJSONTransferFunctionScriptingTraits);
    UnregisterSerializationCacheBuilder(&WriteQueueForJSONTransferFunctionsIntoCache);
    JSONUtility::ReleaseScriptCaches();
}

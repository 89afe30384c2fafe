#include "Runtime/Export/JsonUtilityBindings.h"

#include <cstdio>

#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/JSONSerialize/ScriptObjects/JSONUtility.h"
#include "Runtime/Modules/ModuleManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

namespace
{
// Engine objects are refused, except the script behaviours and script
// objects that scripts derive their own classes from.
bool IsEngineTypeJsonRefuses(ScriptingClassPtr klass)
{
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (core.object == nullptr || (klass != core.object && !scripting_class_is_subclass_of(klass, core.object)))
        return false;
    ScriptingClassPtr behaviour = scripting_class_from_fullname(kCoreModuleAssembly, "KavexEngine", "MonoBehaviour");
    ScriptingClassPtr scriptable =
        scripting_class_from_fullname(kCoreModuleAssembly, "KavexEngine", "ScriptableObject");
    return !scripting_class_is_subclass_of(klass, behaviour) && !scripting_class_is_subclass_of(klass, scriptable);
}

// The reader shared by FromJson (no object: a new one of `klass`) and
// FromJsonOverwrite. The reader's error is copied out before the texts are
// released, and only then raised: a raise does not unwind this frame.
ScriptingObjectPtr FromJsonShared(ScriptingStringPtr json, ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    char message[kJsonUtilityErrorBufferSize];
    message[0] = '\0';
    ScriptingObjectPtr result = object;
    {
        // The private copy that the reader parses in place.
        core::string text = scripting_cpp_string_for(json);
        core::string error;
        if (object != nullptr)
            JSONUtility::DeserializeObjectOverwriting(text, object, error, 0);
        else
            result = JSONUtility::DeserializeObject(text, klass, error, 0);
        if (!error.empty())
            snprintf(message, sizeof(message), "%s", error.c_str());
    }
    if (message[0] != '\0')
        Scripting::RaiseArgumentException("%s", message);
    return result;
}
} // namespace

ScriptingStringPtr JsonUtility_CUSTOM_ToJson(ScriptingObjectPtr object, unsigned char prettyPrint)
{
    if (object == nullptr)
        return scripting_string_new("");
    if (IsEngineTypeJsonRefuses(scripting_object_get_class(object)))
        Scripting::RaiseArgumentException("JsonUtility.ToJson does not support engine types.");
    ScriptingStringPtr result = nullptr;
    {
        core::string text;
        JSONUtility::SerializeObject(object, text, prettyPrint != 0, 0);
        result = scripting_string_new(text.c_str(), text.length());
    }
    return result;
}

ScriptingObjectPtr JsonUtility_CUSTOM_FromJson(ScriptingStringPtr json, ScriptingSystemTypeObjectPtr type)
{
    if (json == nullptr || MonoStringLength(json) == 0)
        return nullptr;
    if (type == nullptr)
        Scripting::RaiseArgumentNullException("type");
    ScriptingClassPtr klass = scripting_class_from_systemtypeinstance(type);
    const CoreScriptingClasses& core = GetCoreScriptingClasses();
    if (klass == nullptr || scripting_class_is_abstract(klass) ||
        (core.object != nullptr && (klass == core.object || scripting_class_is_subclass_of(klass, core.object))))
        Scripting::RaiseArgumentException("Cannot deserialize JSON to new instances of type '%s.'",
                                          klass != nullptr ? scripting_class_get_name(klass) : "");
    return FromJsonShared(json, nullptr, klass);
}

void JsonUtility_CUSTOM_FromJsonOverwrite(ScriptingStringPtr json, ScriptingObjectPtr objectToOverwrite)
{
    if (json == nullptr || MonoStringLength(json) == 0)
        return;
    if (objectToOverwrite == nullptr)
        Scripting::RaiseArgumentNullException("objectToOverwrite");
    if (IsEngineTypeJsonRefuses(scripting_object_get_class(objectToOverwrite)))
        Scripting::RaiseArgumentException("Engine types cannot be overwritten from JSON outside of the Editor.");
    FromJsonShared(json, objectToOverwrite, nullptr);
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

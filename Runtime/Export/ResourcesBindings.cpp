#include "Runtime/Export/ResourcesBindings.h"

#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/GameCode/BuiltinResourceManager.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/PreloadManager/ResourceManager.h"
#include "Runtime/PreloadManager/UnloadOperations.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingComponentQueries.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

namespace
{
// The loaded object of an instance ID, loaded now when it is not; null
// when it can be neither found nor loaded.
Object* FindOrLoadResource(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr ? object : ReadObjectFromPersistentManager(instanceID);
}

// What a resource entry offers for the requested class: the object's own
// wrapper when it is of the class, else the game object's first component
// of the class; null when neither.
ScriptingObjectPtr ResourceMatchFor(int instanceID, ScriptingClassPtr requested,
                                    ScriptingSystemTypeObjectPtr requestedType)
{
    if (FindOrLoadResource(instanceID) == nullptr)
        return nullptr;
    if (ResourceManager* resources = GetResourceManager())
        resources->PreloadDependencies(instanceID);
    Object* object = FindOrLoadResource(instanceID);
    if (object == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(object);
    if (wrapper == nullptr)
        return nullptr;
    ScriptingClassPtr klass = scripting_object_get_class(wrapper);
    if (klass == requested || scripting_class_is_subclass_of(klass, requested))
        return wrapper;
    if (GameObject* gameObject = dynamic_pptr_cast<GameObject*>(object))
    {
        ScriptingGetComponentsArgs args;
        args.gameObject = gameObject;
        args.systemTypeInstance = requestedType;
        args.returnFirstOnly = true;
        return ScriptingGetComponentsOfTypeFromGameObject(args);
    }
    return nullptr;
}

bool ResourcePathMatchesFolder(const core::string& entry, const core::string& folder)
{
    const size_t n = folder.size();
    if (n == 0)
        return true;
    if (entry.size() < n)
        return false;
    const char* entryText = entry.c_str();
    const char* folderText = folder.c_str();
    for (size_t i = 0; i < n; ++i)
    {
        char a = entryText[i];
        char b = folderText[i];
        if (a >= 'A' && a <= 'Z')
            a = static_cast<char>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = static_cast<char>(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return entry.size() == n || entryText[n] == '/' || folderText[n - 1] == '/';
}
} // namespace

core::string ConvertSeparatorsToKavexCopy(const core::string& path)
{
    core::string copy;
    copy.reserve(path.size());
    const char* text = path.c_str();
    for (size_t i = 0; i < path.size(); ++i)
        copy.push_back(text[i] == '\\' ? '/' : text[i]);
    return copy;
}

ScriptingArrayPtr Resources_CUSTOM_FindObjectsOfTypeAll(ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("FindObjectsOfTypeAll");
    return Scripting::FindObjectsOfType(type, Scripting::kFindIncludingAssets);
}

ScriptingObjectPtr Resources_CUSTOM_Load(ScriptingStringPtr path, ScriptingSystemTypeObjectPtr systemTypeInstance)
{
    ThreadAndSerializationSafeCheck("Load");
    Scripting::RaiseIfNull(systemTypeInstance);
    ScriptingClassPtr requested = scripting_class_from_systemtypeinstance(systemTypeInstance);
    ResourceManager* resources = GetResourceManager();
    if (resources == nullptr)
        return nullptr;
    std::vector<int> candidates;
    {
        const ResourceManager::range entries =
            resources->GetPathRange(ConvertSeparatorsToKavexCopy(ICallString(path).ToUTF8()));
        for (auto it = entries.first; it != entries.second; ++it)
            candidates.push_back(it->second.GetInstanceID());
    }
    for (int instanceID : candidates)
        if (ScriptingObjectPtr found = ResourceMatchFor(instanceID, requested, systemTypeInstance))
            return found;
    return nullptr;
}

ScriptingObjectPtr Resources_CUSTOM_LoadAsync(ScriptingStringPtr path, ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("LoadAsync");
    LoadResourceOperation* operation =
        LoadResourceOperation::LoadResource(ConvertSeparatorsToKavexCopy(ICallString(path).ToUTF8()));
    ScriptingClassPtr requestClass = scripting_class_from_name(
        scripting_class_get_image(GetCoreScriptingClasses().object), "KavexEngine", "ResourceRequest");
    ScriptingObjectPtr request = Bindings::WrapAsyncOperation(operation, requestClass);
    if (request == nullptr)
        return nullptr;
    // The path as the script gave it and the type follow the operation.
    ScriptingFieldPtr pathField = scripting_class_get_field_from_name(requestClass, "m_Path");
    ScriptingFieldPtr typeField = scripting_class_get_field_from_name(requestClass, "m_Type");
    if (pathField != nullptr)
        scripting_field_set_value_object(request, pathField, reinterpret_cast<ScriptingObjectPtr>(path));
    if (typeField != nullptr)
        scripting_field_set_value_object(request, typeField, reinterpret_cast<ScriptingObjectPtr>(type));
    return request;
}

ScriptingArrayPtr Resources_CUSTOM_LoadAll(ScriptingStringPtr path, ScriptingSystemTypeObjectPtr systemTypeInstance)
{
    ThreadAndSerializationSafeCheck("LoadAll");
    if (path == nullptr)
        Scripting::RaiseArgumentException("Input path is null.");
    Scripting::RaiseIfNull(systemTypeInstance);
    ScriptingClassPtr requested = scripting_class_from_systemtypeinstance(systemTypeInstance);
    std::vector<int> candidates;
    if (ResourceManager* resources = GetResourceManager())
    {
        const core::string folder = ConvertSeparatorsToKavexCopy(ICallString(path).ToUTF8());
        const ResourceManager::range entries = resources->GetAll();
        for (auto it = entries.first; it != entries.second; ++it)
            if (ResourcePathMatchesFolder(it->first, folder))
                candidates.push_back(it->second.GetInstanceID());
    }
    std::vector<ScriptingObjectPtr> found;
    for (int instanceID : candidates)
        if (ScriptingObjectPtr match = ResourceMatchFor(instanceID, requested, systemTypeInstance))
            found.push_back(match);
    ScriptingArrayPtr array =
        scripting_array_new(GetCoreScriptingClasses().object, sizeof(ScriptingObjectPtr), found.size());
    for (size_t i = 0; i < found.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i), found[i]);
    return array;
}

ScriptingObjectPtr Resources_CUSTOM_GetBuiltinResource(ScriptingSystemTypeObjectPtr type, ScriptingStringPtr path)
{
    ThreadAndSerializationSafeCheck("GetBuiltinResource");
    Scripting::RaiseIfNull(type);
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr resource = nullptr;
    {
        resource = GetScriptingBuiltinResource(type, ICallString(path).ToUTF8(), &exception);
    }
    if (exception != nullptr)
        mono_raise_exception(reinterpret_cast<MonoException*>(exception));
    return resource;
}

void Resources_CUSTOM_UnloadAsset(ScriptingObjectPtr assetToUnload)
{
    ThreadAndSerializationSafeCheck("UnloadAsset");
    Scripting::UnloadAssetFromScripting(Bindings::GetObjectArgument<Object>(assetToUnload));
}

ScriptingObjectPtr Resources_CUSTOM_UnloadUnusedAssets()
{
    ThreadAndSerializationSafeCheck("UnloadUnusedAssets");
    return Bindings::WrapAsyncOperation(CreateUnloadUnusedAssetsOperation(true));
}

void RuntimeUndo_CUSTOM_SetTransformParent(ScriptingObjectPtr, ScriptingObjectPtr, ScriptingStringPtr)
{
    ThreadAndSerializationSafeCheck("SetTransformParent");
}

void RuntimeUndo_CUSTOM_RecordObject(ScriptingObjectPtr, ScriptingStringPtr)
{
    ThreadAndSerializationSafeCheck("RecordObject");
}

void RuntimeUndo_CUSTOM_RecordObjects(ScriptingArrayPtr, ScriptingStringPtr)
{
    ThreadAndSerializationSafeCheck("RecordObjects");
}

void ExportResourcesBindings()
{
    RegisterScriptingInternalCall("KavexEngine.Resources::FindObjectsOfTypeAll",
                                  &Resources_CUSTOM_FindObjectsOfTypeAll);
    RegisterScriptingInternalCall("KavexEngine.Resources::Load", &Resources_CUSTOM_Load);
    RegisterScriptingInternalCall("KavexEngine.Resources::LoadAsync", &Resources_CUSTOM_LoadAsync);
    RegisterScriptingInternalCall("KavexEngine.Resources::LoadAll", &Resources_CUSTOM_LoadAll);
    RegisterScriptingInternalCall("KavexEngine.Resources::GetBuiltinResource", &Resources_CUSTOM_GetBuiltinResource);
    RegisterScriptingInternalCall("KavexEngine.Resources::UnloadAsset", &Resources_CUSTOM_UnloadAsset);
    RegisterScriptingInternalCall("KavexEngine.Resources::UnloadUnusedAssets", &Resources_CUSTOM_UnloadUnusedAssets);
}

void ExportRuntimeUndoBindings()
{
    RegisterScriptingInternalCall("KavexEngine.RuntimeUndo::SetTransformParent",
                                  &RuntimeUndo_CUSTOM_SetTransformParent);
    RegisterScriptingInternalCall("KavexEngine.RuntimeUndo::RecordObject", &RuntimeUndo_CUSTOM_RecordObject);
    RegisterScriptingInternalCall("KavexEngine.RuntimeUndo::RecordObjects", &RuntimeUndo_CUSTOM_RecordObjects);
}

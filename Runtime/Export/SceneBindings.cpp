#include "Runtime/Export/SceneBindings.h"

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/ScriptingFieldModel.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/UnloadOperations.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/KavexGUID.h"

namespace
{
// The scene a script handle names; null for 0 and for any handle the scene
// manager does not know.
KavexScene* SceneOfHandle(int handle)
{
    if (handle == 0)
        return nullptr;
    RuntimeSceneManager* scenes = GetSceneManager();
    return scenes != nullptr ? scenes->GetScene(handle) : nullptr;
}

int HandleOfScene(const KavexScene* scene)
{
    return scene != nullptr ? scene->GetHandle() : 0;
}

int BuildSceneCount()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetSceneCount() : 0;
}

ScriptingObjectPtr WrapSceneOperation(AsyncOperation* operation)
{
    return Bindings::WrapAsyncOperation(operation);
}

// A scene argument the unload calls need: raises when the handle names none.
KavexScene& SceneToUnloadOrRaise(int handle)
{
    KavexScene* scene = SceneOfHandle(handle);
    if (scene == nullptr)
        Scripting::RaiseArgumentException("Scene to unload is invalid");
    return *scene;
}
} // namespace

bool Scene_CUSTOM_IsValidInternal(int handle)
{
    ThreadAndSerializationSafeCheck("IsValidInternal");
    return SceneOfHandle(handle) != nullptr;
}

ScriptingStringPtr Scene_CUSTOM_GetPathInternal(int handle)
{
    ThreadAndSerializationSafeCheck("GetPathInternal");
    KavexScene* scene = SceneOfHandle(handle);
    return scene != nullptr ? scripting_string_new(scene->GetPath()) : nullptr;
}

ScriptingStringPtr Scene_CUSTOM_GetNameInternal(int handle)
{
    ThreadAndSerializationSafeCheck("GetNameInternal");
    KavexScene* scene = SceneOfHandle(handle);
    return scene != nullptr ? scripting_string_new(scene->GetName()) : nullptr;
}

void Scene_CUSTOM_SetNameInternal(int handle, ScriptingStringPtr name)
{
    ThreadAndSerializationSafeCheck("SetNameInternal");
    KavexScene* scene = SceneOfHandle(handle);
    if (scene == nullptr)
        return;
    if (!scene->GetPath().empty())
        Scripting::RaiseInvalidOperationException(
            "Setting a name on a saved scene is not allowed (the filename is used as name). Scene: '%s'",
            scene->GetPath().c_str());
    scene->SetName(ICallString(name).ToUTF8());
}

ScriptingStringPtr Scene_CUSTOM_GetGUIDInternal(int handle)
{
    ThreadAndSerializationSafeCheck("GetGUIDInternal");
    KavexScene* scene = SceneOfHandle(handle);
    return scripting_string_new(GUIDToString(scene != nullptr ? scene->GetGUID() : KavexGUID()));
}

bool Scene_CUSTOM_GetIsLoadedInternal(int handle)
{
    ThreadAndSerializationSafeCheck("GetIsLoadedInternal");
    KavexScene* scene = SceneOfHandle(handle);
    return scene != nullptr && scene->IsLoaded();
}

int Scene_CUSTOM_GetLoadingStateInternal(int handle)
{
    ThreadAndSerializationSafeCheck("GetLoadingStateInternal");
    KavexScene* scene = SceneOfHandle(handle);
    return scene != nullptr ? scene->GetLoadingState() : KavexScene::kNotLoaded;
}

bool Scene_CUSTOM_GetIsDirtyInternal(int)
{
    ThreadAndSerializationSafeCheck("GetIsDirtyInternal");
    return false;
}

int Scene_CUSTOM_GetBuildIndexInternal(int handle)
{
    ThreadAndSerializationSafeCheck("GetBuildIndexInternal");
    KavexScene* scene = SceneOfHandle(handle);
    return scene != nullptr ? scene->GetBuildIndex() : -1;
}

int Scene_CUSTOM_GetRootCountInternal(int handle)
{
    ThreadAndSerializationSafeCheck("GetRootCountInternal");
    KavexScene* scene = SceneOfHandle(handle);
    return scene != nullptr ? static_cast<int>(scene->GetRootCount()) : 0;
}

void Scene_CUSTOM_GetRootGameObjectsInternal(int handle, ScriptingObjectPtr list)
{
    ThreadAndSerializationSafeCheck("GetRootGameObjectsInternal");
    Scripting::RaiseIfNull(list);
    KavexScene* scene = SceneOfHandle(handle);
    dynamic_array<GameObject*> roots(kMemTempAlloc);
    if (scene != nullptr)
        for (ListNode<Transform>& link : scene->GetRoots())
            if (GameObject* gameObject = link.GetData()->GetGameObjectPtr())
                roots.push_back(gameObject);

    // Any object other than a List`1 is left alone.
    ScriptingListFields fields;
    if (!FindScriptingListFields(list, fields))
        return;
    const int count = static_cast<int>(roots.size());
    ScriptingArrayPtr items =
        ResizeScriptingList(list, fields, Scripting::ScriptingWrapperClassForNativeType(TypeOf<GameObject>()),
                            sizeof(ScriptingObjectPtr), count);
    for (int i = 0; i < count; ++i)
        Scripting::SetScriptingArrayObjectElementImpl(items, i, Scripting::ScriptingWrapperFor(roots[i]));
}

int SceneManager_Get_Custom_PropSceneCount()
{
    ThreadAndSerializationSafeCheck("get_sceneCount");
    RuntimeSceneManager* scenes = GetSceneManager();
    return scenes != nullptr ? static_cast<int>(scenes->GetSceneCount()) : 0;
}

int SceneManager_Get_Custom_PropSceneCountInBuildSettings()
{
    ThreadAndSerializationSafeCheck("get_sceneCountInBuildSettings");
    return BuildSceneCount();
}

void SceneManager_CUSTOM_INTERNAL_CALL_GetActiveScene(int* scene)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_GetActiveScene");
    RuntimeSceneManager* scenes = GetSceneManager();
    *scene = HandleOfScene(scenes != nullptr ? scenes->GetActiveScene() : nullptr);
}

bool SceneManager_CUSTOM_INTERNAL_CALL_SetActiveScene(int* scene)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_SetActiveScene");
    KavexScene* target = SceneOfHandle(*scene);
    if (target == nullptr)
        Scripting::RaiseArgumentException("SceneManager.SetActiveScene failed; invalid scene");
    if (target->GetLoadingState() == KavexScene::kNotLoaded)
        Scripting::RaiseArgumentException(
            "SceneManager.SetActiveScene failed; scene '%s' is not loaded and therefore cannot be set active",
            target->GetName().c_str());
    return GetSceneManager()->SetActiveScene(*target);
}

void SceneManager_CUSTOM_INTERNAL_CALL_GetSceneByPath(ScriptingStringPtr path, int* scene)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_GetSceneByPath");
    RuntimeSceneManager* scenes = GetSceneManager();
    *scene = HandleOfScene(scenes != nullptr ? scenes->FindSceneByPath(ICallString(path).ToUTF8()) : nullptr);
}

void SceneManager_CUSTOM_INTERNAL_CALL_GetSceneByName(ScriptingStringPtr name, int* scene)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_GetSceneByName");
    RuntimeSceneManager* scenes = GetSceneManager();
    *scene = HandleOfScene(scenes != nullptr ? scenes->FindSceneByName(ICallString(name).ToUTF8()) : nullptr);
}

void SceneManager_CUSTOM_INTERNAL_CALL_GetSceneByBuildIndex(int buildIndex, int* scene)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_GetSceneByBuildIndex");
    if (buildIndex < 0 || buildIndex >= BuildSceneCount())
        Scripting::RaiseArgumentException("GetSceneByBuildIndex: Invalid build index: %d\nTo add a scene to the build "
                                          "settings use the menu File->Build Settings...",
                                          buildIndex);
    *scene = HandleOfScene(GetSceneManager()->FindSceneByBuildIndex(buildIndex));
}

void SceneManager_CUSTOM_INTERNAL_CALL_GetSceneAt(int index, int* scene)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_GetSceneAt");
    RuntimeSceneManager* scenes = GetSceneManager();
    const int count = scenes != nullptr ? static_cast<int>(scenes->GetSceneCount()) : 0;
    if (index < 0 || index >= count)
        Scripting::RaiseOutOfRangeException("Scene index \"%d\" is out of range.", index);
    *scene = scenes->GetSceneAt(index)->GetHandle();
}

ScriptingObjectPtr SceneManager_CUSTOM_LoadSceneAsyncNameIndexInternal(ScriptingStringPtr name, int buildIndex,
                                                                       unsigned char additive,
                                                                       unsigned char mustCompleteNextFrame)
{
    ThreadAndSerializationSafeCheck("LoadSceneAsyncNameIndexInternal");
    const RuntimeSceneManager::LoadingMode mode =
        Bindings::FromScriptBool(additive) ? RuntimeSceneManager::kAdditive : RuntimeSceneManager::kSingle;
    const core::string text = ICallString(name).ToUTF8();
    LoadSceneOperation* operation = GetSceneManager()->LoadSceneAsyncByNameOrBuildIndex(
        text, buildIndex, mode, Bindings::FromScriptBool(mustCompleteNextFrame));
    return WrapSceneOperation(operation);
}

void SceneManager_CUSTOM_INTERNAL_CALL_CreateScene(ScriptingStringPtr name, int* scene)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_CreateScene");
    if (name == nullptr)
        Scripting::RaiseArgumentNullException("The input scene name cannot be null");
    const ICallString text(name);
    if (text.Utf16CodeUnits() == 0)
        Scripting::RaiseArgumentException("The input scene name cannot be empty");
    RuntimeSceneManager& scenes = *GetSceneManager();
    {
        const core::string utf8 = text.ToUTF8();
        if (scenes.FindSceneByName(utf8) == nullptr)
        {
            KavexScene* created = scenes.CreateScene();
            created->SetName(utf8);
            *scene = created->GetHandle();
            return;
        }
    }
    // Raised outside the block that holds the converted name: a raise does
    // not unwind it.
    Scripting::RaiseArgumentException("Scene with name \"%s\" already exists", text.ToUTF8().c_str());
}

bool SceneManager_CUSTOM_INTERNAL_CALL_UnloadSceneInternal(int* scene)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_UnloadSceneInternal");
    KavexScene& target = SceneToUnloadOrRaise(*scene);
    return GetSceneManager()->UnloadScene(&target);
}

ScriptingObjectPtr SceneManager_CUSTOM_INTERNAL_CALL_UnloadSceneAsyncInternal(int* scene)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_UnloadSceneAsyncInternal");
    KavexScene& target = SceneToUnloadOrRaise(*scene);
    return WrapSceneOperation(GetSceneManager()->UnloadSceneAsync(&target));
}

ScriptingObjectPtr SceneManager_CUSTOM_UnloadSceneNameIndexInternal(ScriptingStringPtr name, int buildIndex,
                                                                    unsigned char immediately, unsigned char* success)
{
    ThreadAndSerializationSafeCheck("UnloadSceneNameIndexInternal");
    const bool synchronous = Bindings::FromScriptBool(immediately);
    // Physics callbacks forbid immediate destruction, which a synchronous
    // unload would do.
    if (synchronous && (GetExecutionRestrictions() & kDisableImmediateDestruction) != 0)
        Scripting::RaiseInvalidOperationException(
            "Scene cannot be unloaded synchronous during physics callbacks, use UnloadSceneAsync(...)");
    RuntimeSceneManager& scenes = *GetSceneManager();
    KavexScene* scene = nullptr;
    if (buildIndex != -1)
        scene = scenes.FindSceneByBuildIndex(buildIndex);
    else
    {
        const core::string text = ICallString(name).ToUTF8();
        if (text.find('/') != core::string::npos)
        {
            BuildSettings* settings = GetBuildSettingsPtr();
            scene = scenes.FindSceneByPath(settings != nullptr ? settings->ConvertDisplayScenePathToScenePath(text)
                                                               : BuildSettings::ConvertDisplayScenePathByLayout(text));
        }
        else
            scene = scenes.FindSceneByName(text);
    }
    if (scene == nullptr)
        Scripting::RaiseArgumentException("Scene to unload is invalid");
    if (synchronous)
    {
        *success = scenes.UnloadScene(scene) ? 1 : 0;
        return nullptr;
    }
    *success = 0;
    UnloadSceneOperation* operation = scenes.UnloadSceneAsync(scene);
    if (operation == nullptr)
        return nullptr;
    *success = 1;
    return WrapSceneOperation(operation);
}

void SceneManager_CUSTOM_INTERNAL_CALL_MergeScenes(int* source, int* destination)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_MergeScenes");
    KavexScene* to = SceneOfHandle(*destination);
    if (to == nullptr)
        Scripting::RaiseArgumentException("DestinationScene is invalid");
    if (!to->IsLoaded())
        Scripting::RaiseArgumentException("Destination scene is not loaded");
    KavexScene* from = SceneOfHandle(*source);
    if (from == nullptr)
        Scripting::RaiseArgumentException("Source scene is invalid");
    if (!from->IsLoaded())
        Scripting::RaiseArgumentException("Source scene is not loaded");
    if (from != to)
        GetSceneManager()->MergeScenes(*from, *to);
}

void SceneManager_CUSTOM_INTERNAL_CALL_MoveGameObjectToScene(ScriptingObjectPtr gameObject, int* scene)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_MoveGameObjectToScene");
    KavexScene* destination = SceneOfHandle(*scene);
    if (destination == nullptr)
        Scripting::RaiseArgumentException("Destination scene is not valid");
    if (destination->GetLoadingState() == KavexScene::kNotLoaded)
        Scripting::RaiseArgumentException("Destination scene is not loaded");
    GameObject* moved = Bindings::GetObjectArgument<GameObject>(gameObject);
    if (moved == nullptr)
        Scripting::RaiseNullExceptionObject(gameObject);
    Transform* transform = moved->QueryTransform();
    if (transform == nullptr || transform->GetParent() != nullptr)
        Scripting::RaiseArgumentException("Gameobject is not a root in a scene");
    KavexScene::RemoveRootFromScene(*transform);
    KavexScene::AddRootToScene(*destination, *transform);
}

ScriptingStringPtr SceneUtility_CUSTOM_GetScenePathByBuildIndex(int buildIndex)
{
    ThreadAndSerializationSafeCheck("GetScenePathByBuildIndex");
    SceneBuildInfo info;
    const bool found = GetSceneBuildInfo(core::string(), buildIndex, info);
    return scripting_string_new(found ? info.scenePath : core::string());
}

int SceneUtility_CUSTOM_GetBuildIndexByScenePath(ScriptingStringPtr path)
{
    ThreadAndSerializationSafeCheck("GetBuildIndexByScenePath");
    SceneBuildInfo info;
    const bool found = GetSceneBuildInfo(ICallString(path).ToUTF8(), -1, info);
    return found ? info.buildIndex : -1;
}

void ExportSceneBindings()
{
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.Scene::IsValidInternal", &Scene_CUSTOM_IsValidInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.Scene::GetPathInternal", &Scene_CUSTOM_GetPathInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.Scene::GetNameInternal", &Scene_CUSTOM_GetNameInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.Scene::SetNameInternal", &Scene_CUSTOM_SetNameInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.Scene::GetGUIDInternal", &Scene_CUSTOM_GetGUIDInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.Scene::GetIsLoadedInternal",
                                  &Scene_CUSTOM_GetIsLoadedInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.Scene::GetLoadingStateInternal",
                                  &Scene_CUSTOM_GetLoadingStateInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.Scene::GetIsDirtyInternal",
                                  &Scene_CUSTOM_GetIsDirtyInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.Scene::GetBuildIndexInternal",
                                  &Scene_CUSTOM_GetBuildIndexInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.Scene::GetRootCountInternal",
                                  &Scene_CUSTOM_GetRootCountInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.Scene::GetRootGameObjectsInternal",
                                  &Scene_CUSTOM_GetRootGameObjectsInternal);
}

void ExportSceneManagerBindings()
{
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::get_sceneCount",
                                  &SceneManager_Get_Custom_PropSceneCount);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::get_sceneCountInBuildSettings",
                                  &SceneManager_Get_Custom_PropSceneCountInBuildSettings);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetActiveScene",
                                  &SceneManager_CUSTOM_INTERNAL_CALL_GetActiveScene);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::INTERNAL_CALL_SetActiveScene",
                                  &SceneManager_CUSTOM_INTERNAL_CALL_SetActiveScene);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetSceneByPath",
                                  &SceneManager_CUSTOM_INTERNAL_CALL_GetSceneByPath);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetSceneByName",
                                  &SceneManager_CUSTOM_INTERNAL_CALL_GetSceneByName);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetSceneByBuildIndex",
                                  &SceneManager_CUSTOM_INTERNAL_CALL_GetSceneByBuildIndex);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::INTERNAL_CALL_GetSceneAt",
                                  &SceneManager_CUSTOM_INTERNAL_CALL_GetSceneAt);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal",
                                  &SceneManager_CUSTOM_LoadSceneAsyncNameIndexInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::INTERNAL_CALL_CreateScene",
                                  &SceneManager_CUSTOM_INTERNAL_CALL_CreateScene);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::INTERNAL_CALL_UnloadSceneInternal",
                                  &SceneManager_CUSTOM_INTERNAL_CALL_UnloadSceneInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::INTERNAL_CALL_UnloadSceneAsyncInternal",
                                  &SceneManager_CUSTOM_INTERNAL_CALL_UnloadSceneAsyncInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal",
                                  &SceneManager_CUSTOM_UnloadSceneNameIndexInternal);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::INTERNAL_CALL_MergeScenes",
                                  &SceneManager_CUSTOM_INTERNAL_CALL_MergeScenes);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneManager::INTERNAL_CALL_MoveGameObjectToScene",
                                  &SceneManager_CUSTOM_INTERNAL_CALL_MoveGameObjectToScene);
}

void ExportSceneUtilityBindings()
{
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneUtility::GetScenePathByBuildIndex",
                                  &SceneUtility_CUSTOM_GetScenePathByBuildIndex);
    RegisterScriptingInternalCall("KavexEngine.SceneManagement.SceneUtility::GetBuildIndexByScenePath",
                                  &SceneUtility_CUSTOM_GetBuildIndexByScenePath);
}

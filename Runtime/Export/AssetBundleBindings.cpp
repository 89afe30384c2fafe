// KavexEngine.AssetBundle's internal calls (loading bundles from files and
// memory, loading their assets, listing and unloading) with those of its
// two request classes, and KavexEngine.AssetBundleManifest's.

#include "Runtime/Export/AssetBundleBindings.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromFileAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromMemoryAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleManifest.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/Export/AsyncOperationBindings.h"
#include "Runtime/Export/BindingSupport.h"
#include "Runtime/Export/CoreBindingExporters.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Misc/WorldTeardown.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char kStreamedSceneBundleMessage[] = "This method cannot be used on a streamed scene AssetBundle.";

ScriptingClassPtr AssetBundleScriptClass(const char* name)
{
    return OptionalType("KavexEngine.CoreModule.dll", "KavexEngine", name);
}

// The loaded bundle of a finished load, as a wrapper: found among the live
// objects or read through the persistent manager; null for none.
ScriptingObjectPtr LoadedBundleWrapper(const AssetBundleLoadFromAsyncOperation& operation)
{
    return Scripting::GetScriptingWrapperForInstanceID(operation.GetAssetBundleInstanceID());
}

void RaiseIfStreamedScene(const AssetBundle& bundle)
{
    if (bundle.m_IsStreamedSceneAssetBundle)
        Scripting::RaiseInvalidOperationException("%s", kStreamedSceneBundleMessage);
}

template<class Operation>
Operation& RequestOperationOrRaise(ScriptingObjectPtr self)
{
    AsyncOperation* operation = GetNativeAsyncOperation(self);
    if (operation == nullptr)
        Scripting::RaiseNullException("GetRef");
    return *static_cast<Operation*>(operation);
}
} // namespace

ScriptingArrayPtr CreateScriptingArrayFromKavexObjects(const dynamic_array<Object*>& objects, const Kavex::Type* type)
{
    ScriptingClassPtr klass = Scripting::TypeToScriptingType(type);
    if (klass == nullptr)
        klass = GetCoreScriptingClasses().object;
    ScriptingArrayPtr array = scripting_array_new(klass, sizeof(ScriptingObjectPtr), objects.size());
    for (size_t i = 0; i < objects.size(); ++i)
        Scripting::SetScriptingArrayObjectElementImpl(array, static_cast<int>(i),
                                                      Scripting::ScriptingWrapperFor(objects[i]));
    return array;
}

ScriptingArrayPtr CreateScriptingStringArray(const std::vector<core::string>& texts)
{
    ScriptingArrayPtr array =
        scripting_array_new(GetCommonScriptingClasses().string, sizeof(ScriptingStringPtr), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        Scripting::SetScriptingArrayStringElementImpl(array, static_cast<int>(i), scripting_string_new(texts[i]));
    return array;
}

// --- AssetBundleCreateRequest, AssetBundleRequest ---

ScriptingObjectPtr AssetBundleCreateRequest_Get_Custom_PropAssetBundle(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_assetBundle");
    // Blocks until the load has finished, integrating finished loading work
    // on each pass; the operation is read anew each pass.
    while (!RequestOperationOrRaise<AssetBundleLoadFromAsyncOperation>(self).IsDone())
        GetPreloadManager().UpdatePreloading();
    return LoadedBundleWrapper(RequestOperationOrRaise<AssetBundleLoadFromAsyncOperation>(self));
}

void AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("DisableCompatibilityChecks");
    RequestOperationOrRaise<AssetBundleLoadFromAsyncOperation>(self).m_CheckCompatibility = false;
}

ScriptingObjectPtr AssetBundleRequest_Get_Custom_PropAsset(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_asset");
    return Scripting::ScriptingWrapperFor(
        RequestOperationOrRaise<AssetBundleLoadAssetOperation>(self).GetLoadedAsset());
}

ScriptingArrayPtr AssetBundleRequest_Get_Custom_PropAllAssets(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_allAssets");
    AssetBundleLoadAssetOperation& operation = RequestOperationOrRaise<AssetBundleLoadAssetOperation>(self);
    dynamic_array<Object*> assets(kMemTempAlloc);
    operation.GetAllLoadedAssets(assets);
    return CreateScriptingArrayFromKavexObjects(assets, TypeOf<Object>());
}

// --- AssetBundle, static ---

void AssetBundle_CUSTOM_UnloadAllAssetBundles(unsigned char unloadAllObjects)
{
    ThreadAndSerializationSafeCheck("UnloadAllAssetBundles");
    UnloadAllAssetBundles(Bindings::FromScriptBool(unloadAllObjects));
}

ScriptingArrayPtr AssetBundle_CUSTOM_GetAllLoadedAssetBundles_Internal()
{
    ThreadAndSerializationSafeCheck("GetAllLoadedAssetBundles_Internal");
    AssetBundleManager::BundlesByName bundles;
    GetAllAssetBundles(bundles);
    dynamic_array<Object*> objects(kMemTempAlloc);
    for (const auto& entry : bundles)
        objects.push_back(entry.second);
    return CreateScriptingArrayFromKavexObjects(objects, TypeOf<AssetBundle>());
}

ScriptingObjectPtr AssetBundle_CUSTOM_LoadFromFileAsync(ScriptingStringPtr path, uint32_t crc, uint64_t offset)
{
    ThreadAndSerializationSafeCheck("LoadFromFileAsync");
    ScriptingClassPtr requestClass = AssetBundleScriptClass("AssetBundleCreateRequest");
    AssetBundleLoadFromFileAsyncOperation* operation =
        NewAsyncOperation<AssetBundleLoadFromFileAsyncOperation>(kMemDefault);
    operation->m_ExpectedCrc = crc;
    operation->SetPath(ICallString(path).ToUTF8());
    operation->m_Offset = offset;
    operation->Execute();
    return CreateScriptingAsyncOperation(requestClass, operation);
}

ScriptingObjectPtr AssetBundle_CUSTOM_LoadFromFile(ScriptingStringPtr path, uint32_t crc, uint64_t offset)
{
    ThreadAndSerializationSafeCheck("LoadFromFile");
    AssetBundleLoadFromFileAsyncOperation* operation =
        NewAsyncOperation<AssetBundleLoadFromFileAsyncOperation>(kMemTempAlloc);
    operation->m_ExpectedCrc = crc;
    operation->SetPath(ICallString(path).ToUTF8());
    operation->m_Offset = offset;
    operation->ExecuteSynchronously();
    ScriptingObjectPtr bundle = LoadedBundleWrapper(*operation);
    operation->Release();
    return bundle;
}

ScriptingObjectPtr AssetBundle_CUSTOM_LoadFromMemoryAsync(ScriptingArrayPtr binary, uint32_t crc)
{
    ThreadAndSerializationSafeCheck("LoadFromMemoryAsync");
    if (binary == nullptr)
        return nullptr;
    ScriptingClassPtr requestClass = AssetBundleScriptClass("AssetBundleCreateRequest");
    const int length = scripting_array_length_safe(binary);
    const void* data = length > 0 ? scripting_array_element_ptr(binary, 0, 1) : nullptr;
    AssetBundleLoadFromMemoryAsyncOperation* operation =
        NewAsyncOperation<AssetBundleLoadFromMemoryAsyncOperation>(kMemDefault);
    operation->m_ExpectedCrc = crc;
    operation->Execute(data, static_cast<size_t>(length));
    return CreateScriptingAsyncOperation(requestClass, operation);
}

ScriptingObjectPtr AssetBundle_CUSTOM_LoadFromMemory(ScriptingArrayPtr binary, uint32_t crc)
{
    ThreadAndSerializationSafeCheck("LoadFromMemory");
    if (binary == nullptr)
        return nullptr;
    const int length = scripting_array_length_safe(binary);
    const void* data = length > 0 ? scripting_array_element_ptr(binary, 0, 1) : nullptr;
    AssetBundleLoadFromMemoryAsyncOperation* operation =
        NewAsyncOperation<AssetBundleLoadFromMemoryAsyncOperation>(kMemTempAlloc);
    operation->m_ExpectedCrc = crc;
    operation->ExecuteSynchronously(data, static_cast<size_t>(length));
    ScriptingObjectPtr bundle = LoadedBundleWrapper(*operation);
    operation->Release();
    return bundle;
}

// --- AssetBundle, instance ---

ScriptingObjectPtr AssetBundle_Get_Custom_PropMainAsset(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_mainAsset");
    return Scripting::ScriptingWrapperFor(LoadMainObjectFromAssetBundle(Bindings::GetSelfOrRaise<AssetBundle>(self)));
}

unsigned char AssetBundle_Get_Custom_PropIsStreamedSceneAssetBundle(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("get_isStreamedSceneAssetBundle");
    return Bindings::GetSelfOrRaise<AssetBundle>(self).m_IsStreamedSceneAssetBundle ? 1 : 0;
}

unsigned char AssetBundle_CUSTOM_Contains(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    ThreadAndSerializationSafeCheck("Contains");
    AssetBundle& bundle = Bindings::GetSelfOrRaise<AssetBundle>(self);
    const AssetBundle::range found = bundle.GetPathRange(ToLower(ICallString(name).ToUTF8()));
    return found.first != found.second ? 1 : 0;
}

// Withdrawn members: null after the thread check, whatever the arguments.
ScriptingObjectPtr AssetBundle_CUSTOM_Load(ScriptingObjectPtr, ScriptingStringPtr, ScriptingSystemTypeObjectPtr)
{
    ThreadAndSerializationSafeCheck("Load");
    return nullptr;
}

ScriptingObjectPtr AssetBundle_CUSTOM_LoadAsync(ScriptingObjectPtr, ScriptingStringPtr, ScriptingSystemTypeObjectPtr)
{
    ThreadAndSerializationSafeCheck("LoadAsync");
    return nullptr;
}

ScriptingArrayPtr AssetBundle_CUSTOM_LoadAll(ScriptingObjectPtr, ScriptingSystemTypeObjectPtr)
{
    ThreadAndSerializationSafeCheck("LoadAll");
    return nullptr;
}

ScriptingObjectPtr AssetBundle_CUSTOM_LoadAsset_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                         ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("LoadAsset_Internal");
    AssetBundle& bundle = Bindings::GetSelfOrRaise<AssetBundle>(self);
    RaiseIfStreamedScene(bundle);
    Object* asset = LoadNamedObjectFromAssetBundle(bundle, ICallString(name).ToUTF8(), type);
    return Scripting::ScriptingWrapperFor(asset);
}

ScriptingObjectPtr AssetBundle_CUSTOM_LoadAssetAsync_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                              ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("LoadAssetAsync_Internal");
    AssetBundle& bundle = Bindings::GetSelfOrRaise<AssetBundle>(self);
    RaiseIfStreamedScene(bundle);
    ScriptingClassPtr requestClass = AssetBundleScriptClass("AssetBundleRequest");
    AssetBundleLoadAssetOperation* operation =
        AssetBundleLoadAssetOperation::LoadAsset(bundle, ICallString(name).ToUTF8(), type, false);
    return CreateScriptingAsyncOperation(requestClass, operation);
}

ScriptingArrayPtr AssetBundle_CUSTOM_LoadAssetWithSubAssets_Internal(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                                     ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("LoadAssetWithSubAssets_Internal");
    AssetBundle& bundle = Bindings::GetSelfOrRaise<AssetBundle>(self);
    RaiseIfStreamedScene(bundle);
    dynamic_array<Object*> assets(kMemTempAlloc);
    LoadAssetWithSubAssetFromAssetBundle(bundle, ICallString(name).ToUTF8(), type, assets);
    return CreateScriptingArrayFromKavexObjects(assets, TypeOf<Object>());
}

ScriptingObjectPtr AssetBundle_CUSTOM_LoadAssetWithSubAssetsAsync_Internal(ScriptingObjectPtr self,
                                                                           ScriptingStringPtr name,
                                                                           ScriptingSystemTypeObjectPtr type)
{
    ThreadAndSerializationSafeCheck("LoadAssetWithSubAssetsAsync_Internal");
    AssetBundle& bundle = Bindings::GetSelfOrRaise<AssetBundle>(self);
    RaiseIfStreamedScene(bundle);
    ScriptingClassPtr requestClass = AssetBundleScriptClass("AssetBundleRequest");
    AssetBundleLoadAssetOperation* operation =
        AssetBundleLoadAssetOperation::LoadAsset(bundle, ICallString(name).ToUTF8(), type, true);
    return CreateScriptingAsyncOperation(requestClass, operation);
}

void AssetBundle_CUSTOM_Unload(ScriptingObjectPtr self, unsigned char unloadAllLoadedObjects)
{
    ThreadAndSerializationSafeCheck("Unload");
    UnloadAssetBundle(Bindings::GetSelfOrRaise<AssetBundle>(self), Bindings::FromScriptBool(unloadAllLoadedObjects));
}

ScriptingArrayPtr AssetBundle_CUSTOM_GetAllAssetNames(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("GetAllAssetNames");
    AssetBundle& bundle = Bindings::GetSelfOrRaise<AssetBundle>(self);
    std::vector<core::string> names;
    GetAllAssetNamesFromAssetBundle(bundle, names);
    return CreateScriptingStringArray(names);
}

ScriptingArrayPtr AssetBundle_CUSTOM_GetAllScenePaths(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("GetAllScenePaths");
    AssetBundle& bundle = Bindings::GetSelfOrRaise<AssetBundle>(self);
    std::vector<core::string> paths;
    GetAllScenePathsFromAssetBundle(bundle, paths);
    return CreateScriptingStringArray(paths);
}

void ExportAssetBundleBindings()
{
    RegisterScriptingInternalCall("KavexEngine.AssetBundleCreateRequest::get_assetBundle",
                                  &AssetBundleCreateRequest_Get_Custom_PropAssetBundle);
    RegisterScriptingInternalCall("KavexEngine.AssetBundleCreateRequest::DisableCompatibilityChecks",
                                  &AssetBundleCreateRequest_CUSTOM_DisableCompatibilityChecks);
    RegisterScriptingInternalCall("KavexEngine.AssetBundleRequest::get_asset",
                                  &AssetBundleRequest_Get_Custom_PropAsset);
    RegisterScriptingInternalCall("KavexEngine.AssetBundleRequest::get_allAssets",
                                  &AssetBundleRequest_Get_Custom_PropAllAssets);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::UnloadAllAssetBundles",
                                  &AssetBundle_CUSTOM_UnloadAllAssetBundles);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::GetAllLoadedAssetBundles_Internal",
                                  &AssetBundle_CUSTOM_GetAllLoadedAssetBundles_Internal);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::LoadFromFileAsync", &AssetBundle_CUSTOM_LoadFromFileAsync);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::LoadFromFile", &AssetBundle_CUSTOM_LoadFromFile);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::LoadFromMemoryAsync",
                                  &AssetBundle_CUSTOM_LoadFromMemoryAsync);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::LoadFromMemory", &AssetBundle_CUSTOM_LoadFromMemory);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::get_mainAsset", &AssetBundle_Get_Custom_PropMainAsset);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::get_isStreamedSceneAssetBundle",
                                  &AssetBundle_Get_Custom_PropIsStreamedSceneAssetBundle);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::Contains", &AssetBundle_CUSTOM_Contains);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::Load", &AssetBundle_CUSTOM_Load);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::LoadAsync", &AssetBundle_CUSTOM_LoadAsync);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::LoadAll", &AssetBundle_CUSTOM_LoadAll);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::LoadAsset_Internal",
                                  &AssetBundle_CUSTOM_LoadAsset_Internal);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::LoadAssetAsync_Internal",
                                  &AssetBundle_CUSTOM_LoadAssetAsync_Internal);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::LoadAssetWithSubAssets_Internal",
                                  &AssetBundle_CUSTOM_LoadAssetWithSubAssets_Internal);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::LoadAssetWithSubAssetsAsync_Internal",
                                  &AssetBundle_CUSTOM_LoadAssetWithSubAssetsAsync_Internal);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::Unload", &AssetBundle_CUSTOM_Unload);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::GetAllAssetNames", &AssetBundle_CUSTOM_GetAllAssetNames);
    RegisterScriptingInternalCall("KavexEngine.AssetBundle::GetAllScenePaths", &AssetBundle_CUSTOM_GetAllScenePaths);
}

// --- AssetBundleManifest ---

ScriptingArrayPtr AssetBundleManifest_CUSTOM_GetAllAssetBundles(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("GetAllAssetBundles");
    AssetBundleManifest& manifest = Bindings::GetSelfOrRaise<AssetBundleManifest>(self);
    std::vector<core::string> names;
    manifest.GetAllAssetBundles(names);
    return CreateScriptingStringArray(names);
}

ScriptingArrayPtr AssetBundleManifest_CUSTOM_GetAllAssetBundlesWithVariant(ScriptingObjectPtr self)
{
    ThreadAndSerializationSafeCheck("GetAllAssetBundlesWithVariant");
    AssetBundleManifest& manifest = Bindings::GetSelfOrRaise<AssetBundleManifest>(self);
    std::vector<core::string> names;
    manifest.GetAllAssetBundlesWithVariant(names);
    return CreateScriptingStringArray(names);
}

void AssetBundleManifest_CUSTOM_INTERNAL_CALL_GetAssetBundleHash(ScriptingObjectPtr self, ScriptingStringPtr name,
                                                                 Hash128* result)
{
    ThreadAndSerializationSafeCheck("INTERNAL_CALL_GetAssetBundleHash");
    AssetBundleManifest& manifest = Bindings::GetSelfOrRaise<AssetBundleManifest>(self);
    *result = manifest.GetAssetBundleHash(ICallString(name).ToUTF8());
}

ScriptingArrayPtr AssetBundleManifest_CUSTOM_GetDirectDependencies(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    ThreadAndSerializationSafeCheck("GetDirectDependencies");
    AssetBundleManifest& manifest = Bindings::GetSelfOrRaise<AssetBundleManifest>(self);
    std::vector<core::string> names;
    manifest.CollectDirectDependencies(ICallString(name).ToUTF8(), names);
    return CreateScriptingStringArray(names);
}

ScriptingArrayPtr AssetBundleManifest_CUSTOM_GetAllDependencies(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    ThreadAndSerializationSafeCheck("GetAllDependencies");
    AssetBundleManifest& manifest = Bindings::GetSelfOrRaise<AssetBundleManifest>(self);
    std::vector<core::string> names;
    manifest.CollectAllDependencies(ICallString(name).ToUTF8(), names);
    return CreateScriptingStringArray(names);
}

void ExportAssetBundleManifestBindings()
{
    RegisterScriptingInternalCall("KavexEngine.AssetBundleManifest::GetAllAssetBundles",
                                  &AssetBundleManifest_CUSTOM_GetAllAssetBundles);
    RegisterScriptingInternalCall("KavexEngine.AssetBundleManifest::GetAllAssetBundlesWithVariant",
                                  &AssetBundleManifest_CUSTOM_GetAllAssetBundlesWithVariant);
    RegisterScriptingInternalCall("KavexEngine.AssetBundleManifest::INTERNAL_CALL_GetAssetBundleHash",
                                  &AssetBundleManifest_CUSTOM_INTERNAL_CALL_GetAssetBundleHash);
    RegisterScriptingInternalCall("KavexEngine.AssetBundleManifest::GetDirectDependencies",
                                  &AssetBundleManifest_CUSTOM_GetDirectDependencies);
    RegisterScriptingInternalCall("KavexEngine.AssetBundleManifest::GetAllDependencies",
                                  &AssetBundleManifest_CUSTOM_GetAllDependencies);
}

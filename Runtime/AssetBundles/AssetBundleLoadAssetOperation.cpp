#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"

#include <algorithm>

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The asset's preload slice, cut to what the table holds.
void AppendPreloadSlice(const AssetBundle& bundle, const AssetBundle::AssetInfo& info, dynamic_array<int>& out)
{
    const int64_t tableSize = static_cast<int64_t>(bundle.m_PreloadTable.size());
    const int64_t begin = info.preloadIndex;
    const int64_t end = begin + info.preloadSize;
    for (int64_t i = begin < 0 ? 0 : begin; i < end && i < tableSize; ++i)
        out.push_back(bundle.m_PreloadTable[static_cast<size_t>(i)].GetInstanceID());
}

// The bundle of an instance ID, when it is in memory; never loads it.
AssetBundle* FindBundleInMemory(int instanceID)
{
    Object* object = Object::IDToPointerThreadSafe(instanceID);
    return object != nullptr && object->IsDerivedFrom(TypeOf<AssetBundle>()) ? static_cast<AssetBundle*>(object)
                                                                             : nullptr;
}

// The object of an instance ID: in memory, else read; null for ID 0 and
// for what cannot be read.
Object* ResolveOrRead(int instanceID)
{
    if (instanceID == 0)
        return nullptr;
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    return ReadObjectFromPersistentManager(instanceID);
}

// Reads, in list order, every ID that is not 0 and not in memory.
void LoadMissingObjects(const dynamic_array<int>& ids)
{
    for (int instanceID : ids)
        if (instanceID != 0 && Object::IDToPointer(instanceID) == nullptr)
            ReadObjectFromPersistentManager(instanceID);
}

// The preload list extended across the bundle's dependencies and ordered
// for loading (only the scripts with scriptsOnly), then loaded.
void LoadFullPreloadData(AssetBundle& bundle, const dynamic_array<int>& preload, bool scriptsOnly)
{
    AssetBundleManager* manager = GetAssetBundleManager();
    dynamic_array<int> full(kMemTempAlloc);
    full.assign(preload.begin(), preload.end());
    manager->CollectPreloadDataRecursively(&bundle, bundle.m_Dependencies, full, false);
    manager->SortPreloadObjects(full, scriptsOnly);
    LoadMissingObjects(full);
}

void ProcessAssetBundleEntries(AssetBundle& bundle, AssetBundle::range entries, const AssetBundleRequestedType& type,
                               dynamic_array<Object*>& out, bool stopAtFirst)
{
    dynamic_array<int> preload(kMemTempAlloc);
    dynamic_array<int> loadedPreload(kMemTempAlloc);
    dynamic_array<PPtr<Object>> candidates(kMemTempAlloc);
    AssetBundleLoadAssetOperation::PreparePreloadAssets(bundle, entries, type, stopAtFirst, preload, loadedPreload,
                                                        candidates);

    // Scripts first, so that script objects find their classes.
    LoadFullPreloadData(bundle, preload, true);
    // Every asset of the range, sub-assets included.
    for (AssetBundle::iterator it = entries.first; it != entries.second; ++it)
    {
        const int instanceID = it->second.asset.GetInstanceID();
        if (instanceID != 0 && Object::IDToPointer(instanceID) == nullptr)
            ReadObjectFromPersistentManager(instanceID);
    }
    LoadFullPreloadData(bundle, preload, false);

    for (const PPtr<Object>& candidate : candidates)
    {
        Object* object = ResolveOrRead(candidate.GetInstanceID());
        if (object != nullptr && type.MatchesObject(*object))
            out.push_back(object);
    }
}
} // namespace

AssetBundleRequestedType AssetBundleRequestedType::FromScript(ScriptingSystemTypeObjectPtr type)
{
    AssetBundleRequestedType requested;
    requested.scriptClass = scripting_class_from_systemtypeinstance(type);
    return requested;
}

AssetBundleRequestedType AssetBundleRequestedType::FromNative(const Kavex::Type* type)
{
    AssetBundleRequestedType requested;
    requested.nativeType = type;
    return requested;
}

bool AssetBundleRequestedType::MatchesStoredType(const Kavex::Type* type) const
{
    if (type == nullptr)
        return false;
    if (nativeType != nullptr)
        return type->IsDerivedFrom(nativeType);
    return scripting_class_is_subclass_of(Scripting::TypeToScriptingType(type), scriptClass);
}

bool AssetBundleRequestedType::MatchesObject(Object& object) const
{
    if (nativeType != nullptr)
        return object.IsDerivedFrom(nativeType);
    ScriptingObjectPtr wrapper = Scripting::ScriptingWrapperFor(&object);
    return wrapper != nullptr && scripting_class_is_subclass_of(scripting_object_get_class(wrapper), scriptClass);
}

AssetBundleLoadAssetOperation* AssetBundleLoadAssetOperation::LoadAsset(AssetBundle& bundle, const core::string& name,
                                                                        ScriptingSystemTypeObjectPtr type,
                                                                        bool withSubAssets)
{
    profiler_begin_object(&AssetBundleManager::GetLoadAssetAsyncMarker(), &bundle);
    AssetBundleLoadAssetOperation* operation =
        NewAsyncOperation<AssetBundleLoadAssetOperation>(kMemFile, bundle, name, type, withSubAssets);
    profiler_end(&AssetBundleManager::GetLoadAssetAsyncMarker());
    return operation;
}

AssetBundleLoadAssetOperation* AssetBundleLoadAssetOperation::LoadAsset(AssetBundle& bundle, const core::string& name,
                                                                        const Kavex::Type* type, bool withSubAssets)
{
    profiler_begin_object(&AssetBundleManager::GetLoadAssetAsyncMarker(), &bundle);
    AssetBundleLoadAssetOperation* operation = NewAsyncOperation<AssetBundleLoadAssetOperation>(
        kMemFile, bundle, name, AssetBundleRequestedType::FromNative(type), withSubAssets);
    profiler_end(&AssetBundleManager::GetLoadAssetAsyncMarker());
    return operation;
}

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(MemLabelId label, AssetBundle& bundle,
                                                             const core::string& name,
                                                             ScriptingSystemTypeObjectPtr type, bool withSubAssets)
    : LoadOperation(label), m_AssetBundle(&bundle), m_BundleName(bundle.m_AssetBundleName), m_AssetName(name),
      m_RequestedType(AssetBundleRequestedType::FromScript(type))
{
    Initialize(bundle, withSubAssets);
}

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(MemLabelId label, AssetBundle& bundle,
                                                             const core::string& name,
                                                             const AssetBundleRequestedType& type, bool withSubAssets)
    : LoadOperation(label), m_AssetBundle(&bundle), m_BundleName(bundle.m_AssetBundleName), m_AssetName(name),
      m_RequestedType(type)
{
    Initialize(bundle, withSubAssets);
}

void AssetBundleLoadAssetOperation::Initialize(AssetBundle&, bool withSubAssets)
{
    SetDebugName(core::string("Loading AssetBundle asset: ") + m_AssetName);
    GetAssetBundleManager()->AddAssetBundleLoadAssetOperation(this);

    // The bundle may have been unloaded since the caller found it.
    if (const AssetBundle* bundle = FindBundleInMemory(m_AssetBundle.GetInstanceID()))
    {
        const AssetBundle::range entries = m_AssetName.empty() ? bundle->GetAll() : bundle->GetPathRange(m_AssetName);
        PreparePreloadAssets(*bundle, entries, m_RequestedType, !withSubAssets, m_PreloadIDs, m_LoadedAssetPreloadIDs,
                             m_Assets);
    }
    else
    {
        WarningString(
            Format("AssetBundleRequest won't complete. Asset bundle %s was already unloaded.", m_BundleName.c_str()));
    }

    if (!m_PreloadIDs.empty())
        GetPreloadManager().AddToQueue(this);
    else
        SetNoWorkToDo();
}

AssetBundleLoadAssetOperation::~AssetBundleLoadAssetOperation()
{
    if (AssetBundleManager* manager = GetAssetBundleManager())
        manager->RemoveAssetBundleLoadAssetOperation(this);
}

void AssetBundleLoadAssetOperation::PreparePreloadAssets(const AssetBundle& bundle, AssetBundle::range entries,
                                                         const AssetBundleRequestedType& type, bool stopAtFirst,
                                                         dynamic_array<int>& preload, dynamic_array<int>& loadedPreload,
                                                         dynamic_array<PPtr<Object>>& assets)
{
    const Kavex::Type* scriptObjectType = TypeOf<MonoBehaviour>();
    for (AssetBundle::iterator it = entries.first; it != entries.second; ++it)
    {
        const int instanceID = it->second.asset.GetInstanceID();
        const Kavex::Type* storedType = bundle.GetAssetType(instanceID);
        if (storedType == nullptr || storedType->GetFactory() == nullptr)
            continue;
        // A script object's class is known only once it is loaded: it is a
        // candidate whatever the request, checked when results are taken.
        const bool matches = type.MatchesStoredType(storedType);
        if (!matches && storedType != scriptObjectType)
            continue;
        assets.push_back(it->second.asset);
        AppendPreloadSlice(bundle, it->second,
                           Object::IDToPointerThreadSafe(instanceID) != nullptr ? loadedPreload : preload);
        if (stopAtFirst && matches)
            break;
    }
    std::sort(preload.begin(), preload.end());
    preload.resize_uninitialized(static_cast<size_t>(std::unique(preload.begin(), preload.end()) - preload.begin()));
}

int AssetBundleLoadAssetOperation::PrepareMainAssetPreloadList(AssetBundle& bundle, dynamic_array<int>& preload)
{
    const AssetBundle::AssetInfo& main = bundle.m_MainAsset;
    const int instanceID = main.asset.GetInstanceID();
    if (main.preloadSize == 0 && instanceID == 0)
        return 0;
    if (main.preloadSize > 0)
        AppendPreloadSlice(bundle, main, preload);
    return instanceID;
}

void AssetBundleLoadAssetOperation::Perform()
{
    CollectFullPreloadDataDependencies(m_InstanceIDs);
    LoadOperation::Perform();
}

void AssetBundleLoadAssetOperation::CollectFullPreloadDataDependencies(dynamic_array<int>& out)
{
    ProfilerInformation& marker = AssetBundleManager::GetCollectingDependenciesMarker();
    profiler_begin_object(&marker, FindBundleInMemory(m_AssetBundle.GetInstanceID()));
    AssetBundleManager* manager = GetAssetBundleManager();
    manager->CollectPreloadDataDependencies(m_AssetBundle, m_PreloadIDs, false);
    manager->CollectPreloadDataDependencies(m_AssetBundle, m_LoadedAssetPreloadIDs, false);
    profiler_end(&marker);
    if (&out != &m_PreloadIDs)
        out.assign(m_PreloadIDs.begin(), m_PreloadIDs.end());
}

void AssetBundleLoadAssetOperation::GetLoadedAssets(dynamic_array<Object*>& out, bool firstOnly)
{
    out.clear();
    if (!IsDone())
    {
        ProfilerInformation& marker = AssetBundleManager::GetForcedAssetsLoadingMarker();
        profiler_begin_object(&marker, FindBundleInMemory(m_AssetBundle.GetInstanceID()));
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        profiler_end(&marker);
    }
    for (const PPtr<Object>& candidate : m_Assets)
    {
        Object* object = ResolveOrRead(candidate.GetInstanceID());
        if (object == nullptr || !m_RequestedType.MatchesObject(*object))
            continue;
        out.push_back(object);
        if (firstOnly)
            break;
    }
}

Object* AssetBundleLoadAssetOperation::GetLoadedAsset()
{
    ProfilerInformation& marker = AssetBundleManager::GetAssetMarker();
    profiler_begin_object(&marker, FindBundleInMemory(m_AssetBundle.GetInstanceID()));
    dynamic_array<Object*> results(kMemTempAlloc);
    GetLoadedAssets(results, true);
    profiler_end(&marker);
    return results.empty() ? nullptr : results[0];
}

void AssetBundleLoadAssetOperation::GetAllLoadedAssets(dynamic_array<Object*>& out)
{
    ProfilerInformation& marker = AssetBundleManager::GetAllAssetsMarker();
    profiler_begin_object(&marker, FindBundleInMemory(m_AssetBundle.GetInstanceID()));
    GetLoadedAssets(out, false);
    profiler_end(&marker);
}

Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const core::string& name, ScriptingSystemTypeObjectPtr type)
{
    dynamic_array<Object*> results(kMemTempAlloc);
    ProcessAssetBundleEntries(bundle, bundle.GetPathRange(name), AssetBundleRequestedType::FromScript(type), results,
                              true);
    return results.empty() ? nullptr : results[0];
}

Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const core::string& name, const Kavex::Type* type)
{
    dynamic_array<Object*> results(kMemTempAlloc);
    ProcessAssetBundleEntries(bundle, bundle.GetPathRange(name), AssetBundleRequestedType::FromNative(type), results,
                              true);
    return results.empty() ? nullptr : results[0];
}

void LoadAssetWithSubAssetFromAssetBundle(AssetBundle& bundle, const core::string& name,
                                          ScriptingSystemTypeObjectPtr type, dynamic_array<Object*>& out)
{
    ProcessAssetBundleEntries(bundle, name.empty() ? bundle.GetAll() : bundle.GetPathRange(name),
                              AssetBundleRequestedType::FromScript(type), out, false);
}

void LoadAssetWithSubAssetFromAssetBundle(AssetBundle& bundle, const core::string& name, const Kavex::Type* type,
                                          dynamic_array<Object*>& out)
{
    ProcessAssetBundleEntries(bundle, name.empty() ? bundle.GetAll() : bundle.GetPathRange(name),
                              AssetBundleRequestedType::FromNative(type), out, false);
}

void LoadAssetsFromAssetBundle(AssetBundle& bundle, AssetBundle::range entries, ScriptingSystemTypeObjectPtr type,
                               bool stopAtFirst, dynamic_array<Object*>& out)
{
    ProcessAssetBundleEntries(bundle, entries, AssetBundleRequestedType::FromScript(type), out, stopAtFirst);
}

void LoadAssetsFromAssetBundle(AssetBundle& bundle, AssetBundle::range entries, const Kavex::Type* type,
                               bool stopAtFirst, dynamic_array<Object*>& out)
{
    ProcessAssetBundleEntries(bundle, entries, AssetBundleRequestedType::FromNative(type), out, stopAtFirst);
}

Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle)
{
    const int mainID = bundle.m_MainAsset.asset.GetInstanceID();
    if (mainID != 0)
        if (Object* object = Object::IDToPointer(mainID))
            return object;
    dynamic_array<int> preload(kMemTempAlloc);
    AssetBundleLoadAssetOperation::PrepareMainAssetPreloadList(bundle, preload);
    LoadFullPreloadData(bundle, preload, true);
    LoadFullPreloadData(bundle, preload, false);
    return ResolveOrRead(mainID);
}

void GetAllAssetNamesFromAssetBundle(AssetBundle& bundle, std::vector<core::string>& out)
{
    if (bundle.m_IsStreamedSceneAssetBundle)
        return;
    for (const AssetBundle::AssetMap::value_type& entry : bundle.m_Container)
        if (out.empty() || out.back() != entry.first)
            out.push_back(entry.first);
}

void GetAllScenePathsFromAssetBundle(AssetBundle& bundle, std::vector<core::string>& out)
{
    if (!bundle.m_IsStreamedSceneAssetBundle)
        return;
    for (const AssetBundle::AssetMap::value_type& entry : bundle.m_Container)
        out.push_back(entry.first);
}

bool IsAssetBundleFilename(const core::string& name)
{
    return BeginsWith(name, "BuildPlayer-") || BeginsWith(name, "CustomAssetBundle") || BeginsWith(name, "CAB");
}

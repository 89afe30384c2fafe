#include "Runtime/AssetBundles/AssetBundleManager.h"

#include <algorithm>
#include <set>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

class MonoScript;

namespace
{
RuntimeStatic<AssetBundleManager, false> s_AssetBundleManager(kMemManager, 16, "AssetBundle", "AssetBundleManager", 1);

// Characters no file name holds: the deleted key of the scene maps.
const char kSceneMapDeletedKey[] = "/\\?%*:|\"<>";

// One pending step of the preload search.
struct SearchEntry
{
    int instanceID;
    const AssetBundle* bundle;
    const std::vector<ConstantString>* dependencies;
};

// Marks the IDs visited and stacks those not in memory for a search from
// `bundle` and its dependencies.
void InsertIDsToSearchList(const dynamic_array<int>& ids, const AssetBundle* bundle,
                           const std::vector<ConstantString>& dependencies, std::set<int>& visited,
                           dynamic_array<SearchEntry>& stack)
{
    for (int instanceID : ids)
    {
        if (!visited.insert(instanceID).second)
            continue;
        if (Object::IDToPointerThreadSafe(instanceID) != nullptr)
            continue;
        stack.push_back(SearchEntry{instanceID, bundle, &dependencies});
    }
}

// The scene paths of a scene bundle, in key order with repeats; none for an
// ordinary bundle.
void CollectScenePaths(const AssetBundle& bundle, std::vector<core::string>& paths)
{
    if (!bundle.m_IsStreamedSceneAssetBundle)
        return;
    paths.reserve(bundle.m_Container.size());
    for (const AssetBundle::AssetMap::value_type& entry : bundle.m_Container)
        paths.push_back(entry.first);
}

core::string SceneNameOfPath(const core::string& path)
{
    return DeletePathNameExtension(GetLastPathNameComponent(path));
}

// The path of the first file of the bundle's archive, when the bundle has
// storage whose directory has been read and lists a file.
bool GetFirstArchiveFilePath(const AssetBundle& bundle, core::string& path)
{
    if (bundle.m_Storage == nullptr)
        return false;
    const ArchiveStorageHeader::DirectoryInfo& directory = bundle.m_Storage->GetDirectoryInfo();
    if (directory.nodes.empty())
        return false;
    path = directory.nodes[0].path;
    return true;
}

// The folder under the bundle root that holds the files of an archive
// whose first file is `path`: the path itself for the build pipeline's
// bundle files, the file name without extension for player builds, else
// the root itself.
core::string ArchiveFilePrefix(const core::string& path)
{
    if (BeginsWith(path, "CustomAssetBundle") || BeginsWith(path, "CAB"))
        return path + "/";
    if (BeginsWith(path, "BuildPlayer"))
        return DeletePathNameExtension(GetLastPathNameComponent(path)) + "/";
    return core::string();
}

// Markers of the asset-load operations.
ProfilerInformation s_LoadAssetAsyncMarker("AssetBundle.LoadAssetAsync", kProfilerLoading, 0);
ProfilerInformation s_CollectingDependenciesMarker("AssetBundle.LoadAssetAsync [Collecting dependencies]",
                                                   kProfilerLoading, 0);
ProfilerInformation s_AssetMarker("AssetBundle.asset", kProfilerLoading, 0);
ProfilerInformation s_AllAssetsMarker("AssetBundle.allAssets", kProfilerLoading, 0);
ProfilerInformation s_ForcedAssetsLoadingMarker("AssetBundle.asset/allAssets [Forced assets loading]", kProfilerLoading,
                                                16);
} // namespace

AssetBundleManager* GetAssetBundleManager()
{
    return s_AssetBundleManager.GetPointer();
}

ProfilerInformation& AssetBundleManager::GetLoadAssetAsyncMarker()
{
    return s_LoadAssetAsyncMarker;
}
ProfilerInformation& AssetBundleManager::GetCollectingDependenciesMarker()
{
    return s_CollectingDependenciesMarker;
}
ProfilerInformation& AssetBundleManager::GetAssetMarker()
{
    return s_AssetMarker;
}
ProfilerInformation& AssetBundleManager::GetAllAssetsMarker()
{
    return s_AllAssetsMarker;
}
ProfilerInformation& AssetBundleManager::GetForcedAssetsLoadingMarker()
{
    return s_ForcedAssetsLoadingMarker;
}

AssetBundleManager::AssetBundleManager()
{
    m_LoadAssetOperations.set_empty_key(nullptr);
    m_LoadAssetOperations.set_deleted_key(reinterpret_cast<AssetBundleLoadAssetOperation*>(~uintptr_t(0)));
    m_BundlesByScenePath.set_empty_key(core::string());
    m_BundlesByScenePath.set_deleted_key(core::string(kSceneMapDeletedKey));
    m_BundlesBySceneName.set_empty_key(core::string());
    m_BundlesBySceneName.set_deleted_key(core::string(kSceneMapDeletedKey));
}

AssetBundleManager::~AssetBundleManager() {}

void AssetBundleManager::RegisterAssetBundle(AssetBundle* bundle)
{
    AssertMsg(bundle != nullptr, "registering a null asset bundle");
    if (bundle == nullptr)
        return;
    std::vector<core::string> scenePaths;
    CollectScenePaths(*bundle, scenePaths);

    m_Lock.WriteLock();
    if (!bundle->m_IsStreamedSceneAssetBundle)
        m_BundlesByName[bundle->m_AssetBundleName] = bundle;
    for (const core::string& path : scenePaths)
    {
        // The empty text and the deleted key cannot be stored.
        if (path.empty() || path == kSceneMapDeletedKey)
            continue;
        const std::pair<BundlesByScene::iterator, bool> inserted =
            m_BundlesByScenePath.insert(std::make_pair(path, bundle));
        if (inserted.second)
        {
            const core::string sceneName = SceneNameOfPath(path);
            if (!sceneName.empty() && sceneName != kSceneMapDeletedKey)
                m_BundlesBySceneName.insert(std::make_pair(sceneName, bundle));
        }
        else
        {
            WarningString(Format("Scene '%s' from AssetBundle '%s' is already registered with another AssetBundle "
                                 "'%s'.",
                                 path.c_str(), bundle->GetName(), inserted.first->second->GetName()));
        }
    }
    m_Lock.WriteUnlock();
}

void AssetBundleManager::UnloadAssetBundle(AssetBundle* bundle)
{
    if (bundle == nullptr)
        return;
    std::vector<core::string> scenePaths;
    CollectScenePaths(*bundle, scenePaths);

    m_Lock.WriteLock();
    if (!bundle->m_IsStreamedSceneAssetBundle)
        m_BundlesByName.erase(bundle->m_AssetBundleName);
    for (const core::string& path : scenePaths)
    {
        if (path.empty() || path == kSceneMapDeletedKey)
            continue;
        BundlesByScene::iterator byPath = m_BundlesByScenePath.find(path);
        if (byPath != m_BundlesByScenePath.end() && byPath->second == bundle)
            m_BundlesByScenePath.erase(byPath);
        const core::string sceneName = SceneNameOfPath(path);
        if (sceneName.empty() || sceneName == kSceneMapDeletedKey)
            continue;
        BundlesByScene::iterator byName = m_BundlesBySceneName.find(sceneName);
        if (byName != m_BundlesBySceneName.end() && byName->second == bundle)
            m_BundlesBySceneName.erase(byName);
    }
    m_Lock.WriteUnlock();
}

void AssetBundleManager::GetAllLoadedAssetBundles(BundlesByName& out)
{
    m_Lock.WriteLock();
    out = m_BundlesByName;
    m_Lock.WriteUnlock();
}

void AssetBundleManager::AddAssetBundleLoadAssetOperation(AssetBundleLoadAssetOperation* operation)
{
    if (operation == nullptr)
        return;
    m_Lock.WriteLock();
    m_LoadAssetOperations.insert(std::make_pair(operation, true));
    m_Lock.WriteUnlock();
}

void AssetBundleManager::RemoveAssetBundleLoadAssetOperation(AssetBundleLoadAssetOperation* operation)
{
    if (operation == nullptr)
        return;
    m_Lock.WriteLock();
    m_LoadAssetOperations.erase(operation);
    m_Lock.WriteUnlock();
}

void AssetBundleManager::CollectPreloadObjectsFromAssetBundleLoadAssetOperations(dynamic_array<int>& out)
{
    // A relaxed look first: no operation, no lock.
    if (m_LoadAssetOperations.empty())
        return;
    std::set<int> ids;
    m_Lock.ReadLock();
    for (const OperationSet::value_type& entry : m_LoadAssetOperations)
    {
        AssetBundleLoadAssetOperation& operation = *entry.first;
        if (!operation.IsDone())
            continue;
        ids.insert(operation.GetPreloadIDs().begin(), operation.GetPreloadIDs().end());
        ids.insert(operation.GetLoadedAssetPreloadIDs().begin(), operation.GetLoadedAssetPreloadIDs().end());
    }
    m_Lock.ReadUnlock();
    out.reserve(out.size() + ids.size());
    for (int id : ids)
        out.push_back(id);
}

void AssetBundleManager::CollectPreloadDataDependencies(PPtr<AssetBundle>& bundleReference, dynamic_array<int>& ids,
                                                        bool scriptsOnly)
{
    m_Lock.ReadLock();
    Object* object = Object::IDToPointerThreadSafe(bundleReference.GetInstanceID());
    const AssetBundle* bundle = object != nullptr && object->IsDerivedFrom(TypeOf<AssetBundle>())
                                    ? static_cast<const AssetBundle*>(object)
                                    : nullptr;
    if (bundle == nullptr)
        WarningString("Asset bundle was already unloaded.");
    else
    {
        CollectPreloadDataRecursively(bundle, bundle->m_Dependencies, ids, true);
        SortPreloadObjects(ids, scriptsOnly);
    }
    m_Lock.ReadUnlock();
}

void AssetBundleManager::CollectPreloadDataDependencies(const AssetBundle* bundle,
                                                        const std::vector<ConstantString>& dependencies,
                                                        dynamic_array<int>& ids, bool scriptsOnly, bool lockHeld)
{
    CollectPreloadDataRecursively(bundle, dependencies, ids, lockHeld);
    SortPreloadObjects(ids, scriptsOnly);
}

void AssetBundleManager::CollectPreloadDataRecursively(const AssetBundle* bundle,
                                                       const std::vector<ConstantString>& dependencies,
                                                       dynamic_array<int>& ids, bool lockHeld)
{
    std::set<int> visited;
    dynamic_array<SearchEntry> stack(kMemDynamicArray);
    dynamic_array<int> found(kMemTempAlloc);

    InsertIDsToSearchList(ids, bundle, dependencies, visited, stack);
    while (!stack.empty())
    {
        const SearchEntry entry = stack.back();
        const AssetBundle* owner =
            CollectPreloadData(entry.instanceID, entry.bundle, *entry.dependencies, found, lockHeld);
        stack.resize_uninitialized(stack.size() - 1);
        // The owner's own dependencies are searched after it: a bundle is
        // only ever found under the lock, and lives while the search runs
        // because unregistration waits for it when the lock is held, and
        // otherwise because the owner is registered for the whole load.
        if (owner != nullptr)
            InsertIDsToSearchList(found, owner, owner->m_Dependencies, visited, stack);
        found.resize_uninitialized(0);
    }

    ids.clear();
    ids.reserve(visited.size());
    for (int id : visited)
        ids.push_back(id);
}

const AssetBundle* AssetBundleManager::CollectPreloadData(int instanceID, const AssetBundle* bundle,
                                                          const std::vector<ConstantString>& dependencies,
                                                          dynamic_array<int>& out, bool lockHeld)
{
    if (!lockHeld)
        m_Lock.ReadLock();
    const AssetBundle* owner = nullptr;
    if (bundle != nullptr && bundle->GetPreloadData(instanceID, out))
        owner = bundle;
    else
    {
        for (const ConstantString& name : dependencies)
        {
            BundlesByName::const_iterator registered = m_BundlesByName.find(name);
            if (registered == m_BundlesByName.end())
                continue;
            if (registered->second->GetPreloadData(instanceID, out))
            {
                owner = registered->second;
                break;
            }
        }
    }
    if (!lockHeld)
        m_Lock.ReadUnlock();
    return owner;
}

void AssetBundleManager::PopulatePreloadData(const dynamic_array<int>& ids, dynamic_array<PreloadData>& out,
                                             bool scriptsOnly)
{
    dynamic_array<const Kavex::Type*> types(kMemTempAlloc);
    dynamic_array<SerializedObjectIdentifier> identifiers(kMemTempAlloc);
    GetPersistentManager().GetSerializedTypesAndIdentifiers(ids, types, identifiers);
    const Kavex::Type* scriptType = TypeOf<MonoScript>();
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const Kavex::Type* type = i < types.size() ? types[i] : nullptr;
        const bool isScript = type != nullptr && type == scriptType;
        if (scriptsOnly && !isScript)
            continue;
        PreloadData data;
        data.instanceID = ids[i];
        data.identifier = i < identifiers.size() ? identifiers[i] : SerializedObjectIdentifier();
        data.scriptOrder = isScript ? -1 : 0;
        out.push_back(data);
    }
}

void AssetBundleManager::SortPreloadObjects(dynamic_array<int>& ids, bool scriptsOnly)
{
    if (ids.empty())
        return;
    dynamic_array<PreloadData> records(kMemTempAlloc);
    records.reserve(ids.size());
    PopulatePreloadData(ids, records, scriptsOnly);
    std::sort(records.begin(), records.end(), SortPreloadDataByIdentifier());
    ids.resize_uninitialized(records.size());
    for (size_t i = 0; i < records.size(); ++i)
        ids[i] = records[i].instanceID;
}

void AssetBundleManager::GetAssetBundleAndScenePathBySceneName(const core::string& sceneName, AssetBundle*& bundle,
                                                               core::string& scenePath) const
{
    if (sceneName.find('/') != core::string::npos)
    {
        const bool storedForm = sceneName.size() > 6 && BeginsWithCaseInsensitive(sceneName, "assets/") &&
                                EndsWithCaseInsensitive(sceneName, ".kavex");
        const BuildSettings* settings = GetBuildSettings();
        const core::string key = storedForm            ? sceneName
                                 : settings != nullptr ? settings->ConvertDisplayScenePathToScenePath(sceneName)
                                                       : BuildSettings::ConvertDisplayScenePathByLayout(sceneName);
        if (key.empty() || key == kSceneMapDeletedKey)
            return;
        BundlesByScene::const_iterator found = m_BundlesByScenePath.find(key);
        if (found != m_BundlesByScenePath.end())
        {
            scenePath = found->first;
            bundle = found->second;
        }
        return;
    }

    if (sceneName.empty() || sceneName == kSceneMapDeletedKey)
        return;
    BundlesByScene::const_iterator found = m_BundlesBySceneName.find(sceneName);
    if (found == m_BundlesBySceneName.end())
        return;
    for (const AssetBundle::AssetMap::value_type& entry : found->second->m_Container)
    {
        const core::string name = SceneNameOfPath(entry.first);
        if (name.size() == sceneName.size() && StrICmp(name.c_str(), sceneName.c_str()) == 0)
        {
            scenePath = entry.first;
            break;
        }
    }
    bundle = found->second;
}

bool AssetBundleManager::GetAssetBundleScenePaths(const core::string& sceneName, core::string& scenePath,
                                                  core::string& archivePath) const
{
    m_Lock.ReadLock();
    AssetBundle* bundle = nullptr;
    GetAssetBundleAndScenePathBySceneName(sceneName, bundle, scenePath);
    core::string firstFile;
    const bool found = bundle != nullptr && GetFirstArchiveFilePath(*bundle, firstFile);
    m_Lock.ReadUnlock();
    if (!found)
        return false;
    archivePath = AppendPathName(core::string(AssetBundle::kAssetBundleRootPath) + ArchiveFilePrefix(firstFile),
                                 core::string("BuildPlayer-") + SceneNameOfPath(sceneName));
    return true;
}

#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <sparsehash/dense_hash_map>
#include <vector>

#include "Runtime/BaseClasses/DenseHashMapAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/HashMap.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Threads/ReadWriteLock.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/Utilities/vector_map.h"

class AssetBundle;
class AssetBundleLoadAssetOperation;
class ProfilerInformation;

// Names ordered as strcmp orders them.
struct ConstantStringLess
{
    bool operator()(const ConstantString& a, const ConstantString& b) const { return strcmp(a.c_str(), b.c_str()) < 0; }
};

// A 32-bit hash of a text (its characters, no terminator).
struct StringHash32Function
{
    size_t operator()(const core::string& text) const { return core::xxh32_string_hash()(text); }
};

// A hash of a pointer's address.
struct PointerHashFunction
{
    size_t operator()(const void* pointer) const
    {
        return core::hash<unsigned long long>()(reinterpret_cast<uintptr_t>(pointer));
    }
};

// The registry of loaded asset bundles: ordinary bundles by name, scene
// bundles by scene path and scene name, and the live asset-load
// operations. It also computes the preload data of assets across bundles:
// from an asset's preload slice it follows every object that is itself an
// asset of the same bundle or of a loaded dependency, and orders the result
// for loading.
//
// One reader-writer lock guards everything (writers first). Registration,
// unregistration, the copy of all bundles and the operation set take it
// exclusively; the preload collection (loading thread), the scene queries
// and the query of the operations' objects take it shared. While it is
// held the collection takes the object-creation lock and the persistent
// manager's lock, one at a time; a bundle found under the lock stays valid
// for the step that found it.
class AssetBundleManager
{
public:
    // One object to preload, with what orders it.
    struct PreloadData
    {
        int instanceID;
        // File index -1, identifier 0 for an ID no file holds.
        SerializedObjectIdentifier identifier;
        // -1 for objects stored exactly as MonoScript, else 0.
        int scriptOrder;
    };
    // Scripts first, then by file index, then by identifier in the file.
    struct SortPreloadDataByIdentifier
    {
        bool operator()(const PreloadData& a, const PreloadData& b) const
        {
            if (a.scriptOrder != b.scriptOrder)
                return a.scriptOrder < b.scriptOrder;
            if (a.identifier.serializedFileIndex != b.identifier.serializedFileIndex)
                return a.identifier.serializedFileIndex < b.identifier.serializedFileIndex;
            return a.identifier.localIdentifierInFile < b.identifier.localIdentifierInFile;
        }
    };

    typedef vector_map<ConstantString, AssetBundle*, ConstantStringLess> BundlesByName;

    AssetBundleManager();
    ~AssetBundleManager();
    AssetBundleManager(const AssetBundleManager&) = delete;
    AssetBundleManager& operator=(const AssetBundleManager&) = delete;

    // Lists the bundle (not null): an ordinary bundle under its bundle name
    // (replacing a bundle of that name silently), a scene bundle under each
    // of its scene paths and scene names. A scene path listed already keeps
    // its bundle and is reported; a scene name listed already keeps its
    // bundle silently.
    void RegisterAssetBundle(AssetBundle* bundle);
    // Takes the bundle out of the lists (only the entries that name it, for
    // scenes; the name entry whichever bundle it holds). Null: nothing. The
    // bundle, its objects and its storage are left alone.
    void UnloadAssetBundle(AssetBundle* bundle);
    // Replaces `out` with a copy of the ordinary bundles by name.
    void GetAllLoadedAssetBundles(BundlesByName& out);

    // The set of live asset-load operations (null: nothing, no lock).
    void AddAssetBundleLoadAssetOperation(AssetBundleLoadAssetOperation* operation);
    void RemoveAssetBundleLoadAssetOperation(AssetBundleLoadAssetOperation* operation);
    // Appends (never clears), in ascending order and once each, the IDs of
    // both preload lists of every finished operation; untouched when no
    // operation is registered.
    void CollectPreloadObjectsFromAssetBundleLoadAssetOperations(dynamic_array<int>& out);

    // Loading thread. Extends `ids` to the full preload data of the bundle
    // the reference names (in memory only; never loaded), sorted for
    // loading (only scripts with scriptsOnly). A bundle no longer in memory
    // is reported and leaves `ids` unchanged. Holds the lock shared for the
    // whole run.
    void CollectPreloadDataDependencies(PPtr<AssetBundle>& bundle, dynamic_array<int>& ids, bool scriptsOnly);
    // The same from a bundle (may be null) and a dependency list; lockHeld:
    // the caller holds the lock shared already.
    void CollectPreloadDataDependencies(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies,
                                        dynamic_array<int>& ids, bool scriptsOnly, bool lockHeld);
    // Replaces `ids` with every ID reached from them, ascending: IDs in
    // memory and IDs no searched bundle lists end the walk but are kept.
    void CollectPreloadDataRecursively(const AssetBundle* bundle, const std::vector<ConstantString>& dependencies,
                                       dynamic_array<int>& ids, bool lockHeld);
    // One step: the preload slice of `instanceID` from the bundle, else
    // from the first registered dependency listing it, appended to `out`;
    // returns that bundle, or null (nothing appended).
    const AssetBundle* CollectPreloadData(int instanceID, const AssetBundle* bundle,
                                          const std::vector<ConstantString>& dependencies, dynamic_array<int>& out,
                                          bool lockHeld);
    // Orders `ids` for loading (SortPreloadDataByIdentifier); with
    // scriptsOnly only the scripts stay. No lock.
    void SortPreloadObjects(dynamic_array<int>& ids, bool scriptsOnly);
    // One record per ID in list order (only scripts with scriptsOnly),
    // appended; asks the persistent manager once for the whole list.
    static void PopulatePreloadData(const dynamic_array<int>& ids, dynamic_array<PreloadData>& out, bool scriptsOnly);

    // The scene path of a scene name and the archive path of its bundle's
    // first file, under the lock; false (outputs possibly set) when no
    // bundle with readable storage holds it.
    bool GetAssetBundleScenePaths(const core::string& sceneName, core::string& scenePath,
                                  core::string& archivePath) const;
    // The bundle and stored scene path of a scene name or path; outputs
    // unchanged when nothing is found. The caller holds the lock shared.
    void GetAssetBundleAndScenePathBySceneName(const core::string& sceneName, AssetBundle*& bundle,
                                               core::string& scenePath) const;

    ReadWriteLock& GetLock() const { return m_Lock; }

    // The markers of the asset-load operations (group "Loading").
    static ProfilerInformation& GetLoadAssetAsyncMarker();
    static ProfilerInformation& GetCollectingDependenciesMarker();
    static ProfilerInformation& GetAssetMarker();
    static ProfilerInformation& GetAllAssetsMarker();
    static ProfilerInformation& GetForcedAssetsLoadingMarker();

private:
    typedef google::dense_hash_map<
        AssetBundleLoadAssetOperation*, bool, PointerHashFunction, std::equal_to<AssetBundleLoadAssetOperation*>,
        DenseHashMapAllocator<std::pair<AssetBundleLoadAssetOperation* const, bool>, kMemSTLId>>
        OperationSet;
    typedef google::dense_hash_map<core::string, AssetBundle*, StringHash32Function, std::equal_to<core::string>,
                                   DenseHashMapAllocator<std::pair<const core::string, AssetBundle*>, kMemSTLId>>
        BundlesByScene;

    BundlesByName m_BundlesByName;
    OperationSet m_LoadAssetOperations;
    BundlesByScene m_BundlesByScenePath;
    BundlesByScene m_BundlesBySceneName;
    mutable ReadWriteLock m_Lock;
};

// The process-wide manager; null before the ordered initialisation.
AssetBundleManager* GetAssetBundleManager();

#pragma once

#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The type a load asks for: a script type (through its script class), or
// a native type given directly by native callers. Assets match when their
// class is the type or derives from it.
struct AssetBundleRequestedType
{
    ScriptingClassPtr scriptClass = nullptr;
    const Kavex::Type* nativeType = nullptr;

    static AssetBundleRequestedType FromScript(ScriptingSystemTypeObjectPtr type);
    static AssetBundleRequestedType FromNative(const Kavex::Type* type);

    // Whether an asset stored as `type` is a candidate: of the type or
    // derived (MonoBehaviour assets are admitted by the caller apart).
    bool MatchesStoredType(const Kavex::Type* type) const;
    // Whether a loaded object is a result.
    bool MatchesObject(Object& object) const;
};

// Loads assets of a bundle in the background: the constructor (main
// thread) picks the candidates and their preload slices, the loading
// thread collects the full preload data across the bundle's dependencies
// and reads it, and the results are fetched on the main thread (waiting
// for all queued loads when the operation is not done yet). Candidates all
// in memory complete the operation at once, without the loading thread.
//
// Listed with the bundle manager for its whole life, so that the objects
// of its preload lists stay alive against the unused-asset collection once
// it is done.
class AssetBundleLoadAssetOperation : public LoadOperation
{
public:
    // The operation for `name` (empty: every asset) of the bundle; the
    // caller owns the one reference.
    static AssetBundleLoadAssetOperation* LoadAsset(AssetBundle& bundle, const core::string& name,
                                                    ScriptingSystemTypeObjectPtr type, bool withSubAssets);
    static AssetBundleLoadAssetOperation* LoadAsset(AssetBundle& bundle, const core::string& name,
                                                    const Kavex::Type* type, bool withSubAssets);

    AssetBundleLoadAssetOperation(MemLabelId label, AssetBundle& bundle, const core::string& name,
                                  ScriptingSystemTypeObjectPtr type, bool withSubAssets);
    AssetBundleLoadAssetOperation(MemLabelId label, AssetBundle& bundle, const core::string& name,
                                  const AssetBundleRequestedType& type, bool withSubAssets);

    // Walks the entries in order: every asset of a matching stored type
    // with a factory (and every MonoBehaviour asset) becomes a candidate,
    // its preload slice going to `loadedPreload` when the asset is in
    // memory, else to `preload`; with stopAtFirst the walk ends after the
    // first match. `preload` ends sorted with repeats removed.
    static void PreparePreloadAssets(const AssetBundle& bundle, AssetBundle::range entries,
                                     const AssetBundleRequestedType& type, bool stopAtFirst,
                                     dynamic_array<int>& preload, dynamic_array<int>& loadedPreload,
                                     dynamic_array<PPtr<Object>>& assets);
    // Appends the main asset's slice; returns its instance ID (0 and
    // nothing appended when it has neither ID nor slice).
    static int PrepareMainAssetPreloadList(AssetBundle& bundle, dynamic_array<int>& preload);

    // Loading thread.
    void Perform() override;
    // Both preload lists become their full preload data; the first is
    // copied to `out` (unless `out` is it).
    void CollectFullPreloadDataDependencies(dynamic_array<int>& out);

    // Main thread; wait for completion when needed.
    Object* GetLoadedAsset();
    void GetAllLoadedAssets(dynamic_array<Object*>& out);
    void GetLoadedAssets(dynamic_array<Object*>& out, bool firstOnly);

    // Read by the manager under its lock once the operation is done.
    const dynamic_array<int>& GetPreloadIDs() const { return m_PreloadIDs; }
    const dynamic_array<int>& GetLoadedAssetPreloadIDs() const { return m_LoadedAssetPreloadIDs; }
    const dynamic_array<PPtr<Object>>& GetAssets() const { return m_Assets; }

protected:
    ~AssetBundleLoadAssetOperation() override;

private:
    void Initialize(AssetBundle& bundle, bool withSubAssets);

    PPtr<AssetBundle> m_AssetBundle;
    ConstantString m_BundleName;
    core::string m_AssetName;
    AssetBundleRequestedType m_RequestedType;
    dynamic_array<PPtr<Object>> m_Assets{kMemDynamicArray};
    dynamic_array<int> m_PreloadIDs{kMemThread};
    dynamic_array<int> m_LoadedAssetPreloadIDs{kMemDynamicArray};
};

// Synchronous loading on the calling thread (main thread): scripts of the
// preload data first, then the assets of the range, then the rest of the
// preload data, each in load order; the results are the candidates of the
// requested type, in table order.
Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const core::string& name,
                                       ScriptingSystemTypeObjectPtr type);
Object* LoadNamedObjectFromAssetBundle(AssetBundle& bundle, const core::string& name, const Kavex::Type* type);
// Appends every asset under `name` (empty: the whole table).
void LoadAssetWithSubAssetFromAssetBundle(AssetBundle& bundle, const core::string& name,
                                          ScriptingSystemTypeObjectPtr type, dynamic_array<Object*>& out);
void LoadAssetWithSubAssetFromAssetBundle(AssetBundle& bundle, const core::string& name, const Kavex::Type* type,
                                          dynamic_array<Object*>& out);
void LoadAssetsFromAssetBundle(AssetBundle& bundle, AssetBundle::range entries, ScriptingSystemTypeObjectPtr type,
                               bool stopAtFirst, dynamic_array<Object*>& out);
void LoadAssetsFromAssetBundle(AssetBundle& bundle, AssetBundle::range entries, const Kavex::Type* type,
                               bool stopAtFirst, dynamic_array<Object*>& out);
// The main asset, loaded with its preload data; null when it has ID 0.
Object* LoadMainObjectFromAssetBundle(AssetBundle& bundle);

// The asset paths of an ordinary bundle, each once, in key order (none for
// a scene bundle).
void GetAllAssetNamesFromAssetBundle(AssetBundle& bundle, std::vector<core::string>& out);
// Every key of a scene bundle, repeats included (none otherwise).
void GetAllScenePathsFromAssetBundle(AssetBundle& bundle, std::vector<core::string>& out);
// Whether a file inside an archive is a bundle's serialized file: it begins
// with "BuildPlayer-", "CustomAssetBundle" or "CAB" (case-sensitive).
bool IsAssetBundleFilename(const core::string& name);

#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <sparsehash/dense_hash_map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/DenseHashMapAllocator.h"
#include "Runtime/BaseClasses/InstanceIDToObjectMap.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class ArchiveStorageReader;

// An open-addressing table keyed by instance ID: Jenkins' integer hash, 32
// buckets at first and after every clear, doubling above half full and
// shrinking below a fifth. 0 is the empty key and -1 the deleted key, so
// objects with either ID are never entered.
template<class T>
class InstanceIDHashTable : public google::dense_hash_map<int, T, InstanceIDHashFunctor, std::equal_to<int>,
                                                          DenseHashMapAllocator<std::pair<const int, T>, kMemSTLId>>
{
public:
    enum
    {
        kEmptyKey = 0,
        kDeletedKey = -1
    };
    InstanceIDHashTable()
    {
        this->set_empty_key(kEmptyKey);
        this->set_deleted_key(kDeletedKey);
    }
    // Whether an ID can be a key at all.
    static bool IsStorableKey(int instanceID) { return instanceID != kEmptyKey && instanceID != kDeletedKey; }
};

// The table of contents of an asset bundle: asset paths to assets, and per
// asset the slice of a shared preload table that lists what must be loaded
// with it. Paths are stored lower-case with forward slashes; lookups fold
// A-Z and backslashes the same way (other bytes are compared as they are).
//
// Stored form (class version 3), field by field:
//   "m_Name" string; "m_PreloadTable" vector of PPtr<Object>, aligned;
//   "m_Container" map of (string, AssetInfo); "m_MainAsset" AssetInfo;
//   "m_RuntimeCompatibility" unsigned int; "m_AssetBundleName" string;
//   "m_Dependencies" vector of string, aligned; "m_IsStreamedSceneAssetBundle"
//   bool, aligned; "m_PathFlags" int.
// Version 1 stored the container as (string, PPtr<Object>) pairs and the
// main asset as a bare reference; version 2 lacked the compatibility stamp.
//
// Written only while it is transferred and by its creator before it is
// registered with the manager; read-only (and safe to read from any thread
// that holds the manager's lock) afterwards.
class AssetBundle : public NamedObject
{
    KAVEX_DECLARE_OBJECT(AssetBundle, NamedObject);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    struct AssetInfo
    {
        // First entry of the asset's slice of m_PreloadTable.
        int32_t preloadIndex = 0;
        // Entries of that slice; 0 or less: none.
        int32_t preloadSize = 0;
        PPtr<Object> asset;

        static const char* GetTypeString() { return "AssetInfo"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(preloadIndex, "preloadIndex");
            transfer.Transfer(preloadSize, "preloadSize");
            transfer.Transfer(asset, "asset");
        }
    };

    // Bits of m_PathFlags: which short-name indexes are built.
    enum PathFlags
    {
        kPathFlagsNone = 0,
        // By file name without extension ("wood").
        kIndexByName = 1,
        // By file name with extension ("wood.png").
        kIndexByFileName = 2,
        kDefaultPathFlags = kIndexByName | kIndexByFileName
    };

    enum
    {
        kCurrentVersion = 3
    };

    // Keys ordered byte by byte; equal keys keep their insertion order.
    typedef std::multimap<core::string, AssetInfo> AssetMap;
    typedef AssetMap::const_iterator iterator;
    typedef std::pair<iterator, iterator> range;

    // "archive:/": the root of the paths of files inside mounted bundles.
    static const char* const kAssetBundleRootPath;

    AssetBundle(MemLabelId label, ObjectCreationMode mode);

    // Never followed by the unused-asset collection.
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    void ThreadedCleanup() {}

    // The entries of a whole path or, for a name without a slash, of a short
    // name (by name, else by file name). Empty range when nothing matches.
    range GetPathRange(const core::string& path) const;
    range GetAll() const { return range(m_Container.begin(), m_Container.end()); }

    // The first asset in the range of `path` whose type is `type` or derives
    // from it, loading candidates as needed (those that do not match stay
    // loaded); null when none qualifies.
    Object* GetImpl(const Kavex::Type* type, const core::string& path);
    template<class T>
    T* Get(const core::string& path)
    {
        return static_cast<T*>(GetImpl(TypeOf<T>(), path));
    }

    // Appends the asset's preload slice as instance IDs; false (nothing
    // appended) when the ID is no asset of this bundle.
    bool GetPreloadData(int instanceID, dynamic_array<int>& out) const;
    // The stored type of an asset of this bundle, or null; loads nothing.
    const Kavex::Type* GetAssetType(int instanceID) const;
    // The asset-table entry of an asset (its first in key order), or null.
    const AssetInfo* GetAssetInfo(int instanceID) const;

    // Rebuilds the name indexes and the instance-ID tables from
    // m_Container. Every transfer ends with it; call it after filling the
    // container by hand.
    void BuildLookupAndNameContainerFromPathContainer();

    // Prints "- <key>\n" for every key, in key order.
    void DebugPrintContents() const;

    // Lower-case, backslashes turned into slashes: the form of stored keys.
    static core::string NormalizeAssetPath(const core::string& path);

    // --- Stored fields ---
    // Set to 0 before every read; data without the stamp stay 0 (refused
    // by the bundle's loader). A new bundle holds 1.
    uint32_t m_RuntimeCompatibility;
    AssetInfo m_MainAsset;
    dynamic_array<PPtr<Object>> m_PreloadTable{kMemDynamicArray};
    AssetMap m_Container;
    ConstantString m_AssetBundleName;
    // Bundles searched, in this order, for preload objects that are not
    // assets of this one.
    std::vector<ConstantString> m_Dependencies;
    // The container's keys are scene paths.
    bool m_IsStreamedSceneAssetBundle;
    int32_t m_PathFlags;

    // --- Built from the container, never stored ---
    AssetMap m_ContainerByName;
    AssetMap m_ContainerByFileName;
    // Points into m_Container.
    InstanceIDHashTable<const AssetInfo*> m_AssetInfoByID;
    InstanceIDHashTable<const Kavex::Type*> m_TypeByID;

    // --- Handed over by the bundle's loader ---
    // The archive the bundle came from (not released by the destructor:
    // unloading releases it); null when there is none.
    ArchiveStorageReader* m_Storage;
    // The folder of a converted or cached copy of the archive; empty when
    // the archive is read where it lies.
    core::string m_StoragePath;
    // m_StoragePath belongs to the disk cache.
    bool m_StorageIsCached;

protected:
    ~AssetBundle() override;

private:
    template<class TransferFunction>
    void TransferVersion1(TransferFunction& transfer);
    template<class TransferFunction>
    void TransferContainer(TransferFunction& transfer);
};

template<>
const ConstVariantRef* RegisterAttributes<AssetBundle>(unsigned long& count);

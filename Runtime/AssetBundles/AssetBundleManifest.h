#pragma once

#include <cstdint>
#include <set>
#include <vector>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/vector_map.h"
#include "Runtime/Utilities/vector_set.h"

// The list of a set of asset bundles: per bundle (known by an index shared
// by the three tables) its name, whether it has variants, its version hash
// and the bundles it depends on directly. Read only once loaded.
//
// Stored form, after the NamedObject fields:
//   "AssetBundleNames" map of (int, string);
//   "AssetBundlesWithVariant" set of int;
//   "AssetBundleInfos" map of (int, AssetBundleInfo {"AssetBundleHash"
//   Hash128 (16 single bytes), "AssetBundleDependencies" set of int}).
// Entries are written in index order. Data read back in any other order is
// put in order again, so lookups by binary search always hold.
//
// Every list an operation fills is cleared first and comes back sorted
// byte by byte (unsigned; a prefix before the longer name).
class AssetBundleManifest : public NamedObject
{
    KAVEX_DECLARE_OBJECT(AssetBundleManifest, NamedObject);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    struct AssetBundleInfo
    {
        Hash128 AssetBundleHash;
        // Indices of the bundles this one depends on directly.
        vector_set<int32_t> AssetBundleDependencies;

        static const char* GetTypeString() { return "AssetBundleInfo"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    typedef vector_map<int32_t, ConstantString> NameMap;
    typedef vector_set<int32_t> IndexSet;
    typedef vector_map<int32_t, AssetBundleInfo> InfoMap;

    AssetBundleManifest(MemLabelId label, ObjectCreationMode mode);
    void ThreadedCleanup() {}

    void GetAllAssetBundles(std::vector<core::string>& out) const;
    void GetAllAssetBundlesWithVariant(std::vector<core::string>& out) const;
    // The index of a bundle name (folded to lower case, backslashes to
    // slashes); -1 when unknown.
    int32_t GetAssetBundleIndex(const core::string& name) const;
    // The all-zero hash, with a warning, for an unknown name.
    Hash128 GetAssetBundleHash(const core::string& name) const;
    void CollectDirectDependencies(const core::string& name, std::vector<core::string>& out) const;
    // Every bundle reached through dependencies, each once, never the
    // bundle itself (also when a cycle leads back to it).
    void CollectAllDependencies(const core::string& name, std::vector<core::string>& out) const;
    // Inserts the dependencies of `index` into `visited`, following each
    // newly inserted one; each bundle is visited once, so cycles end.
    void CollectAllDependenciesRecursively(int32_t index, std::set<int32_t>& visited) const;

    NameMap m_AssetBundleNames;
    IndexSet m_AssetBundlesWithVariant;
    InfoMap m_AssetBundleInfos;

protected:
    ~AssetBundleManifest() override {}

private:
    // The name of an index, empty when it has none.
    core::string NameOfIndex(int32_t index) const;
    // Puts the names of the indices into `out`, sorted.
    template<class Indices>
    void NamesOfIndices(const Indices& indices, std::vector<core::string>& out) const;
};

#include "Runtime/AssetBundles/AssetBundleManifest.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/Word.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(AssetBundleManifest, 290, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(AssetBundleManifest);

namespace
{
// A sorted table stored as the plain array of its elements under a node of
// the given container type ("map" or "set"); no order is assumed when it
// is read.
template<class Container, const char* (*kTypeName)()>
struct ManifestTableProxy
{
    Container* elements;

    static const char* GetTypeString() { return kTypeName(); }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(*elements);
    }
};

const char* ManifestMapTypeName()
{
    return "map";
}
const char* ManifestSetTypeName()
{
    return "set";
}

template<class Table, class TransferFunction>
void TransferManifestMap(TransferFunction& transfer, Table& table, const char* name)
{
    ManifestTableProxy<typename Table::container, ManifestMapTypeName> proxy{&table.get_vector()};
    transfer.Transfer(proxy, name);
    // Lookups are binary searches: stored data in another order (an older
    // or foreign writer) is put in order; of repeated indices the first
    // stays.
    if (transfer.IsReading())
        table.sort_clear_duplicates();
}

template<class TransferFunction>
void TransferManifestSet(TransferFunction& transfer, vector_set<int32_t>& set, const char* name)
{
    ManifestTableProxy<vector_set<int32_t>::container, ManifestSetTypeName> proxy{&set.get_vector()};
    transfer.Transfer(proxy, name);
    if (transfer.IsReading())
        set.sort_clear_duplicates();
}

// Byte by byte as unsigned values; a prefix sorts first.
bool ManifestNameLess(const core::string& a, const core::string& b)
{
    const size_t common = std::min(a.size(), b.size());
    const int order = common != 0 ? memcmp(a.c_str(), b.c_str(), common) : 0;
    return order != 0 ? order < 0 : a.size() < b.size();
}
} // namespace

template<class TransferFunction>
void AssetBundleManifest::AssetBundleInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(AssetBundleHash, "AssetBundleHash");
    TransferManifestSet(transfer, AssetBundleDependencies, "AssetBundleDependencies");
}

AssetBundleManifest::AssetBundleManifest(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode)
{
    SetHideFlags(kHideAndDontSave);
}

template<class TransferFunction>
void AssetBundleManifest::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The manifest holds no references.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        TransferManifestMap(transfer, m_AssetBundleNames, "AssetBundleNames");
        TransferManifestSet(transfer, m_AssetBundlesWithVariant, "AssetBundlesWithVariant");
        TransferManifestMap(transfer, m_AssetBundleInfos, "AssetBundleInfos");
    }
}

core::string AssetBundleManifest::NameOfIndex(int32_t index) const
{
    NameMap::const_iterator found = m_AssetBundleNames.find(index);
    return found != m_AssetBundleNames.end() && found->second.c_str() != nullptr ? core::string(found->second.c_str())
                                                                                 : core::string();
}

template<class Indices>
void AssetBundleManifest::NamesOfIndices(const Indices& indices, std::vector<core::string>& out) const
{
    out.clear();
    out.reserve(indices.size());
    for (int32_t index : indices)
        out.push_back(NameOfIndex(index));
    std::sort(out.begin(), out.end(), ManifestNameLess);
}

void AssetBundleManifest::GetAllAssetBundles(std::vector<core::string>& out) const
{
    out.clear();
    out.reserve(m_AssetBundleNames.size());
    for (const NameMap::value_type& entry : m_AssetBundleNames)
        out.push_back(core::string(entry.second.c_str() != nullptr ? entry.second.c_str() : ""));
    std::sort(out.begin(), out.end(), ManifestNameLess);
}

void AssetBundleManifest::GetAllAssetBundlesWithVariant(std::vector<core::string>& out) const
{
    NamesOfIndices(m_AssetBundlesWithVariant, out);
}

int32_t AssetBundleManifest::GetAssetBundleIndex(const core::string& name) const
{
    core::string key = ToLower(name);
    for (core::string::iterator it = key.begin(); it != key.end(); ++it)
        if (*it == '\\')
            *it = '/';
    for (const NameMap::value_type& entry : m_AssetBundleNames)
        if (entry.second.c_str() != nullptr && key == entry.second.c_str())
            return entry.first;
    return -1;
}

Hash128 AssetBundleManifest::GetAssetBundleHash(const core::string& name) const
{
    const int32_t index = GetAssetBundleIndex(name);
    if (index == -1)
    {
        WarningString(Format("AssetBundle with name \"%s\" doesn't exist in the AssetBundleManifest.", name.c_str()));
        return Hash128();
    }
    InfoMap::const_iterator found = m_AssetBundleInfos.find(index);
    return found != m_AssetBundleInfos.end() ? found->second.AssetBundleHash : Hash128();
}

void AssetBundleManifest::CollectDirectDependencies(const core::string& name, std::vector<core::string>& out) const
{
    out.clear();
    const int32_t index = GetAssetBundleIndex(name);
    if (index == -1)
        return;
    InfoMap::const_iterator found = m_AssetBundleInfos.find(index);
    if (found != m_AssetBundleInfos.end())
        NamesOfIndices(found->second.AssetBundleDependencies, out);
}

void AssetBundleManifest::CollectAllDependencies(const core::string& name, std::vector<core::string>& out) const
{
    out.clear();
    const int32_t index = GetAssetBundleIndex(name);
    if (index == -1)
        return;
    std::set<int32_t> reached;
    CollectAllDependenciesRecursively(index, reached);
    reached.erase(index);
    NamesOfIndices(reached, out);
}

void AssetBundleManifest::CollectAllDependenciesRecursively(int32_t index, std::set<int32_t>& visited) const
{
    InfoMap::const_iterator found = m_AssetBundleInfos.find(index);
    if (found == m_AssetBundleInfos.end())
        return;
    for (int32_t dependency : found->second.AssetBundleDependencies)
        if (visited.insert(dependency).second)
            CollectAllDependenciesRecursively(dependency, visited);
}

#include "Runtime/AssetBundles/AssetBundle.h"

#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/PathNameUtility.h"

KAVEX_REGISTER_ATTRIBUTES(AssetBundle, (HasNoReferencesAttribute()));
KAVEX_IMPLEMENT_REGISTER_CLASS(AssetBundle, 142, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(AssetBundle);

const char* const AssetBundle::kAssetBundleRootPath = "archive:/";

namespace
{
// The stored form of a multimap: an array of (key, value) pairs under a
// node of type "map". Reading refills the map in stored order, so equal
// keys keep the order they were stored in.
template<class Value>
struct AssetBundleMapEntries
{
    std::vector<std::pair<core::string, Value>> entries;

    static const char* GetTypeString() { return "map"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(entries);
    }
};
} // namespace

AssetBundle::AssetBundle(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_RuntimeCompatibility(1), m_IsStreamedSceneAssetBundle(false),
      m_PathFlags(kDefaultPathFlags), m_Storage(nullptr), m_StorageIsCached(false)
{
    SetHideFlags(kHideAndDontSave);
}

AssetBundle::~AssetBundle() {}

core::string AssetBundle::NormalizeAssetPath(const core::string& path)
{
    core::string lowered(path);
    for (core::string::iterator it = lowered.begin(); it != lowered.end(); ++it)
    {
        const char c = *it;
        if (c == '\\')
            *it = '/';
        else if (c >= 'A' && c <= 'Z')
            *it = static_cast<char>(c - 'A' + 'a');
    }
    return lowered;
}

AssetBundle::range AssetBundle::GetPathRange(const core::string& path) const
{
    const core::string key = NormalizeAssetPath(path);
    const range whole = m_Container.equal_range(key);
    if (whole.first != whole.second)
        return whole;
    // A path is only ever matched whole.
    if (key.find('/') != core::string::npos)
        return whole;
    const range byName = m_ContainerByName.equal_range(key);
    if (byName.first != byName.second)
        return byName;
    return m_ContainerByFileName.equal_range(key);
}

Object* AssetBundle::GetImpl(const Kavex::Type* type, const core::string& path)
{
    const range found = GetPathRange(path);
    for (iterator it = found.first; it != found.second; ++it)
    {
        const int instanceID = it->second.asset.GetInstanceID();
        if (instanceID == 0)
            continue;
        Object* object = Object::IDToPointer(instanceID);
        if (object == nullptr)
            object = ReadObjectFromPersistentManager(instanceID);
        if (object != nullptr && object->IsDerivedFrom(type))
            return object;
    }
    return nullptr;
}

const AssetBundle::AssetInfo* AssetBundle::GetAssetInfo(int instanceID) const
{
    if (!InstanceIDHashTable<const AssetInfo*>::IsStorableKey(instanceID))
        return nullptr;
    const auto found = m_AssetInfoByID.find(instanceID);
    return found != m_AssetInfoByID.end() ? found->second : nullptr;
}

bool AssetBundle::GetPreloadData(int instanceID, dynamic_array<int>& out) const
{
    const AssetInfo* info = GetAssetInfo(instanceID);
    if (info == nullptr)
        return false;
    // A slice that does not fit the table is cut to what it holds: stored
    // data may be damaged.
    const int64_t tableSize = static_cast<int64_t>(m_PreloadTable.size());
    const int64_t begin = info->preloadIndex;
    const int64_t end = begin + info->preloadSize;
    for (int64_t i = begin < 0 ? 0 : begin; i < end && i < tableSize; ++i)
        out.push_back(m_PreloadTable[static_cast<size_t>(i)].GetInstanceID());
    return true;
}

const Kavex::Type* AssetBundle::GetAssetType(int instanceID) const
{
    if (!InstanceIDHashTable<const Kavex::Type*>::IsStorableKey(instanceID))
        return nullptr;
    const auto found = m_TypeByID.find(instanceID);
    return found != m_TypeByID.end() ? found->second : nullptr;
}

void AssetBundle::BuildLookupAndNameContainerFromPathContainer()
{
    m_ContainerByName.clear();
    m_ContainerByFileName.clear();
    m_AssetInfoByID.clear();
    m_TypeByID.clear();

    dynamic_array<int> instanceIDs(kMemTempAlloc);
    instanceIDs.reserve(m_Container.size());
    for (const AssetMap::value_type& entry : m_Container)
    {
        const int instanceID = entry.second.asset.GetInstanceID();
        instanceIDs.push_back(instanceID);
        if ((m_PathFlags & (kIndexByName | kIndexByFileName)) != 0)
        {
            const core::string fileName = GetLastPathNameComponent(entry.first);
            if ((m_PathFlags & kIndexByName) != 0)
                m_ContainerByName.insert(AssetMap::value_type(DeletePathNameExtension(fileName), entry.second));
            if ((m_PathFlags & kIndexByFileName) != 0)
                m_ContainerByFileName.insert(AssetMap::value_type(fileName, entry.second));
        }
        // The first entry in key order stands for an asset listed twice.
        if (InstanceIDHashTable<const AssetInfo*>::IsStorableKey(instanceID))
            m_AssetInfoByID.insert(std::make_pair(instanceID, &entry.second));
    }

    if (instanceIDs.empty())
        return;
    dynamic_array<const Kavex::Type*> types(kMemTempAlloc);
    GetPersistentManager().GetSerializedTypes(instanceIDs, types);
    for (size_t i = 0; i < instanceIDs.size() && i < types.size(); ++i)
        if (InstanceIDHashTable<const Kavex::Type*>::IsStorableKey(instanceIDs[i]))
            m_TypeByID.insert(std::make_pair(instanceIDs[i], types[i]));
}

void AssetBundle::DebugPrintContents() const
{
    for (const AssetMap::value_type& entry : m_Container)
        printf_console("- %s\n", entry.first.c_str());
}

template<class TransferFunction>
void AssetBundle::TransferContainer(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // Keys hold no references; the values are remapped in place.
        for (AssetMap::iterator it = m_Container.begin(); it != m_Container.end(); ++it)
            transfer.Transfer(it->second, "second");
    }
    else
    {
        AssetBundleMapEntries<AssetInfo> stored;
        if (!transfer.IsReading())
            stored.entries.assign(m_Container.begin(), m_Container.end());
        transfer.Transfer(stored, "m_Container");
        if (transfer.IsReading())
        {
            m_Container.clear();
            for (auto& entry : stored.entries)
                m_Container.insert(m_Container.end(), AssetMap::value_type(std::move(entry.first), entry.second));
        }
    }
}

template<class TransferFunction>
void AssetBundle::TransferVersion1(TransferFunction& transfer)
{
    // (path, reference) pairs and a bare main reference; nothing else was
    // stored, so the other fields keep their values.
    AssetBundleMapEntries<PPtr<Object>> stored;
    transfer.Transfer(stored, "m_Container");
    if (transfer.DidReadLastProperty())
    {
        m_Container.clear();
        for (auto& entry : stored.entries)
        {
            AssetInfo info;
            info.asset = entry.second;
            m_Container.insert(m_Container.end(), AssetMap::value_type(std::move(entry.first), info));
        }
    }
    PPtr<Object> mainAsset = m_MainAsset.asset;
    transfer.Transfer(mainAsset, "m_MainAsset");
    if (transfer.DidReadLastProperty())
    {
        m_MainAsset = AssetInfo();
        m_MainAsset.asset = mainAsset;
    }
}

template<class TransferFunction>
void AssetBundle::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kCurrentVersion);
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsReading())
    {
        m_RuntimeCompatibility = 0;
        m_PathFlags = kDefaultPathFlags;
    }

    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_PreloadTable, "m_PreloadTable");
        TransferContainer(transfer);
        transfer.Transfer(m_MainAsset, "m_MainAsset");
    }
    else
    {
        if constexpr (TransferFunction::IsSafeBinaryRead())
        {
            if (transfer.IsOldVersion(1))
            {
                TransferVersion1(transfer);
                BuildLookupAndNameContainerFromPathContainer();
                return;
            }
        }
        {
            transfer.Transfer(m_PreloadTable, "m_PreloadTable");
            transfer.Align();
            TransferContainer(transfer);
            transfer.Transfer(m_MainAsset, "m_MainAsset");
            transfer.Transfer(m_RuntimeCompatibility, "m_RuntimeCompatibility");
            transfer.Transfer(m_AssetBundleName, "m_AssetBundleName");
            transfer.Align();
            transfer.Transfer(m_Dependencies, "m_Dependencies");
            transfer.Align();
            transfer.Transfer(m_IsStreamedSceneAssetBundle, "m_IsStreamedSceneAssetBundle");
            transfer.Align();
            transfer.Transfer(m_PathFlags, "m_PathFlags");
        }
    }

    BuildLookupAndNameContainerFromPathContainer();
}

#include "Runtime/PreloadManager/ResourceManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/Format.h"

KAVEX_IMPLEMENT_REGISTER_CLASS(ResourceManager, 147, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(ResourceManager);

namespace
{
// The persistent type ID of MonoScript, the one class the first walk of
// PreloadDependencies loads.
const int kResourceMonoScriptTypeID = 115;

// The map as stored: its pairs in key order.
struct StoredResourceContainer
{
    std::vector<std::pair<core::string, PPtr<Object>>> pairs;

    static const char* GetTypeString() { return "map"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(pairs, "Array");
    }
};

bool RecordLess(const ResourceManager::Dependency& a, const ResourceManager::Dependency& b)
{
    return a.m_Object.GetInstanceID() < b.m_Object.GetInstanceID();
}

// A vector read to exactly its stored count holds no spare capacity.
template<class T>
void TrimToCount(std::vector<T>& data)
{
    data.shrink_to_fit();
}
} // namespace

template<class TransferFunction>
void ResourceManager::Dependency::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Object, "m_Object");
    transfer.Transfer(m_Dependencies, "m_Dependencies");
}

ResourceManager::ResourceManager(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

ResourceManager::~ResourceManager() {}

template<class TransferFunction>
void ResourceManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    constexpr bool kReading = TransferFunction::IsReading();

    // The stored pairs start as the map holds them, so that a tolerant read
    // of data without the field leaves the map as it was.
    StoredResourceContainer stored;
    stored.pairs.assign(m_Container.begin(), m_Container.end());
    transfer.Transfer(stored, "m_Container");
    if constexpr (kReading || TransferFunction::IsRemapPPtrTransfer())
    {
        m_Container.clear();
        for (const auto& pair : stored.pairs)
            m_Container.insert(m_Container.end(), Container::value_type(pair.first, pair.second));
    }

    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
    transfer.Align();
    if constexpr (kReading)
    {
        TrimToCount(m_DependentAssets);
        for (Dependency& record : m_DependentAssets)
            TrimToCount(record.m_Dependencies);
        DropRecordsWithoutObject();
        SortDependencies();
    }
}

void ResourceManager::DropRecordsWithoutObject()
{
    const size_t before = m_DependentAssets.size();
    m_DependentAssets.erase(std::remove_if(m_DependentAssets.begin(), m_DependentAssets.end(),
                                           [](const Dependency& record)
                                           { return record.m_Object.GetInstanceID() == 0; }),
                            m_DependentAssets.end());
    const size_t dropped = before - m_DependentAssets.size();
    if (dropped != 0)
        WarningString(Format("The resource map holds %d dependency record(s) whose object reference names no stored "
                             "object; they are ignored.",
                             static_cast<int>(dropped)));
}

void ResourceManager::SortDependencies()
{
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(), RecordLess);
}

core::string ResourceManager::ToLowerPath(const core::string& path)
{
    core::string lower(path);
    for (size_t i = 0; i < lower.size(); ++i)
    {
        const char c = lower.at(i);
        if (c >= 'A' && c <= 'Z')
            lower.at(i) = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

ResourceManager::range ResourceManager::GetPathRange(const core::string& path) const
{
    return m_Container.equal_range(ToLowerPath(path));
}

const ResourceManager::Dependency* ResourceManager::FindRecord(int instanceID) const
{
    Dependency key;
    key.m_Object.SetInstanceID(instanceID);
    Dependencies::const_iterator found =
        std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, RecordLess);
    if (found == m_DependentAssets.end() || found->m_Object.GetInstanceID() != instanceID)
        return nullptr;
    return &*found;
}

// The walks go depth first in list order over an explicit stack: the
// records come from the game's data, and a long chain must not run the
// native stack out.
namespace
{
struct ResourceDependencyFrame
{
    const std::vector<PPtr<Object>>* dependencies;
    size_t next;
};
} // namespace

template<class Enter>
void ResourceManager::WalkDependencies(int instanceID, Enter enter) const
{
    std::vector<ResourceDependencyFrame> stack;
    auto reach = [&](int id, bool asDependency)
    {
        if (const Dependency* record = enter(id, asDependency))
            stack.push_back({&record->m_Dependencies, 0});
    };
    reach(instanceID, false);
    while (!stack.empty())
    {
        ResourceDependencyFrame& frame = stack.back();
        if (frame.next == frame.dependencies->size())
        {
            stack.pop_back();
            continue;
        }
        const int id = (*frame.dependencies)[frame.next++].GetInstanceID();
        if (id != 0)
            reach(id, true);
    }
}

template<bool kScriptsOnly>
void ResourceManager::PreloadWalk(int instanceID, std::unordered_set<int>& visited)
{
    auto enter = [&](int id, bool asDependency) -> const Dependency*
    {
        // A dependency loads as the walk reaches it, also one whose record
        // was entered already; the start does not.
        if (asDependency && Object::IDToPointer(id) == nullptr)
        {
            bool load = true;
            if constexpr (kScriptsOnly)
            {
                const Kavex::Type* type = GetPersistentManager().GetSerializedType(id);
                load = type != nullptr && type->GetPersistentTypeID() == kResourceMonoScriptTypeID;
            }
            if (load)
                ReadObjectFromPersistentManager(id);
        }
        // A record is entered once; an ID without a record is not marked, as
        // another path may name it again.
        if (visited.count(id) != 0)
            return nullptr;
        const Dependency* record = FindRecord(id);
        if (record != nullptr)
            visited.insert(id);
        // The record stays put: loading objects does not touch this manager.
        return record;
    };
    WalkDependencies(instanceID, enter);
}

void ResourceManager::PreloadDependencies(int instanceID)
{
    std::unordered_set<int> visited;
    PreloadWalk<true>(instanceID, visited);
    visited.clear();
    PreloadWalk<false>(instanceID, visited);
}

void ResourceManager::FindDependencies(int instanceID, dynamic_array<int>& out) const
{
    std::unordered_set<int> seen(out.begin(), out.end());
    auto enter = [&](int id, bool) -> const Dependency*
    {
        if (!seen.insert(id).second)
            return nullptr;
        out.push_back(id);
        return FindRecord(id);
    };
    WalkDependencies(instanceID, enter);
}

void ResourceManager::ClearDependencyInfo()
{
    Dependencies().swap(m_DependentAssets);
}

void ResourceManager::AddResource(const core::string& path, int instanceID)
{
    m_Container.insert(Container::value_type(ToLowerPath(path), PPtr<Object>(instanceID)));
}

void ResourceManager::AddDependency(int instanceID, int dependency)
{
    Dependency key;
    key.m_Object.SetInstanceID(instanceID);
    Dependencies::iterator at = std::lower_bound(m_DependentAssets.begin(), m_DependentAssets.end(), key, RecordLess);
    if (at == m_DependentAssets.end() || at->m_Object.GetInstanceID() != instanceID)
        at = m_DependentAssets.insert(at, key);
    at->m_Dependencies.push_back(PPtr<Object>(dependency));
}

void ResourceManager::Clear()
{
    m_Container.clear();
    ClearDependencyInfo();
}

#include "Runtime/BaseClasses/TagManager.h"

#include <type_traits>

#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Utilities/Format.h"

KAVEX_REGISTER_ATTRIBUTES(TagManager, (HasNoReferencesAttribute()));
KAVEX_IMPLEMENT_REGISTER_CLASS(TagManager, 78, kTypeIsSealed);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(TagManager);

namespace
{
const char* const kUnknownSortingLayerName = "<unknown layer>";
const char* const kDefaultSortingLayerName = "Default";

// Pushes the tag manager's own root while its maps change.
struct TagManagerRootScope
{
    explicit TagManagerRootScope(MemLabelId label) : m_Pushed(push_allocation_root(label, false)) {}
    ~TagManagerRootScope()
    {
        if (m_Pushed)
            pop_allocation_root();
    }
    bool m_Pushed;
};
} // namespace

TagManager::TagManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_DefaultLayerIndex(0), m_StringToTag(nullptr), m_TagToString(nullptr),
      m_StringToLayer(nullptr), m_MemoryLabel(nullptr)
{
    void* block = KAVEX_MALLOC(kMemResource, sizeof(MemLabelId));
    MemLabelId root = kMemResource;
    root.rootReference = assign_allocation_root(block, sizeof(MemLabelId), kMemResource, "LayerTagManager", "");
    m_MemoryLabel = new (block) MemLabelId(root);
    RegisterDefaultTagsAndLayerMasks();
}

TagManager::~TagManager()
{
    ThreadedCleanup();
}

void TagManager::Reset()
{
    Super::Reset();
    RegisterDefaultTagsAndLayerMasks();
}

void TagManager::ThreadedCleanup()
{
    delete m_StringToTag;
    delete m_TagToString;
    delete m_StringToLayer;
    m_StringToTag = nullptr;
    m_TagToString = nullptr;
    m_StringToLayer = nullptr;
    for (core::string& layer : m_Layers)
        layer.clear();
    if (m_MemoryLabel != nullptr)
    {
        KAVEX_FREE(kMemResource, m_MemoryLabel);
        m_MemoryLabel = nullptr;
    }
}

void TagManager::EnsureMaps()
{
    if (m_StringToTag != nullptr)
        return;
    TagManagerRootScope root(GetRootLabel());
    m_StringToTag = new StringToNumber();
    m_TagToString = new NumberToString();
    m_StringToLayer = new StringToNumber();
}

void TagManager::RegisterDefaultTagsAndLayerMasks()
{
    EnsureMaps();
    m_StringToTag->clear();
    m_TagToString->clear();
    m_StringToLayer->clear();
    for (core::string& layer : m_Layers)
        layer.clear();
    m_SortingLayers.clear();
    SortingLayerEntry defaultLayer;
    defaultLayer.name = kDefaultSortingLayerName;
    defaultLayer.uniqueID = 0;
    m_SortingLayers.push_back(defaultLayer);
    m_DefaultLayerIndex = 0;

    RegisterTag(0, "Untagged");
    RegisterTag(1, "Respawn");
    RegisterTag(2, "Finish");
    RegisterTag(3, "EditorOnly");
    RegisterTag(5, "MainCamera");
    RegisterTag(7, "GameController");
    RegisterTag(6, "Player");

    RegisterLayer(0, "Default");
    RegisterLayer(1, "TransparentFX");
    RegisterLayer(2, "Ignore Raycast");
    RegisterLayer(4, "Water");
    RegisterLayer(5, "UI");
}

void TagManager::RegisterTag(uint32_t tag, const core::string& name)
{
    EnsureMaps();
    TagManagerRootScope root(GetRootLabel());
    if (!m_StringToTag->insert(std::make_pair(name, tag)).second && !name.empty())
        DebugStringToFile(Format("Default GameObject Tag: %s already registered", name.c_str()), 0, __FILE__, __LINE__,
                          kLogFlagLog, GetInstanceID());
    if (!m_TagToString->insert(std::make_pair(tag, name)).second)
        DebugStringToFile(Format("Default GameObject Tag for name: %s already registered", name.c_str()), 0, __FILE__,
                          __LINE__, kLogFlagLog, GetInstanceID());
}

void TagManager::RegisterLayer(uint32_t layer, const core::string& name)
{
    AssertMsg(layer < kLayerCount, "layer index out of range");
    if (layer >= kLayerCount)
        return;
    EnsureMaps();
    TagManagerRootScope root(GetRootLabel());
    if (!m_StringToLayer->insert(std::make_pair(name, layer)).second && !name.empty())
        DebugStringToFile(Format("Default GameObject BitMask: %s already registered", name.c_str()), 0, __FILE__,
                          __LINE__, kLogFlagLog, GetInstanceID());
    if (!m_Layers[layer].empty())
        DebugStringToFile(Format("Default GameObject BitMask for name: %s already registered", name.c_str()), 0,
                          __FILE__, __LINE__, kLogFlagLog, GetInstanceID());
    else
        m_Layers[layer] = name;
}

int TagManager::StringToTag(const core::string& name) const
{
    if (name.empty() || m_StringToTag == nullptr)
        return -1;
    StringToNumber::const_iterator found = m_StringToTag->find(name);
    return found != m_StringToTag->end() ? static_cast<int>(found->second) : -1;
}

core::string TagManager::TagToString(uint32_t tag) const
{
    if (m_TagToString == nullptr)
        return core::string();
    NumberToString::const_iterator found = m_TagToString->find(tag);
    return found != m_TagToString->end() ? found->second : core::string();
}

int TagManager::StringToLayer(const core::string& name) const
{
    if (m_StringToLayer == nullptr)
        return -1;
    StringToNumber::const_iterator found = m_StringToLayer->find(name);
    return found != m_StringToLayer->end() ? static_cast<int>(found->second) : -1;
}

core::string TagManager::LayerToString(uint32_t layer) const
{
    if (layer >= kLayerCount)
    {
        ErrorString("Layer index out of bounds");
        return core::string();
    }
    return m_Layers[layer];
}

std::map<uint32_t, core::string> TagManager::GetTags() const
{
    std::map<uint32_t, core::string> tags;
    if (m_TagToString != nullptr)
        for (const NumberToString::value_type& entry : *m_TagToString)
            if (!entry.second.empty())
                tags.insert(entry);
    return tags;
}

int TagManager::FindSortingLayerByUniqueID(int id) const
{
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].uniqueID == static_cast<uint32_t>(id))
            return static_cast<int>(i);
    return -1;
}

int TagManager::FindSortingLayerByName(const core::string& name) const
{
    for (size_t i = 0; i < m_SortingLayers.size(); ++i)
        if (m_SortingLayers[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void TagManager::FindDefaultLayerIndex()
{
    const int found = FindSortingLayerByUniqueID(0);
    m_DefaultLayerIndex = found >= 0 ? found : 0;
}

void TagManager::AddDefaultLayerIfNeeded()
{
    if (FindSortingLayerByUniqueID(0) >= 0)
        return;
    SortingLayerEntry defaultLayer;
    defaultLayer.name = kDefaultSortingLayerName;
    defaultLayer.uniqueID = 0;
    m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
    m_DefaultLayerIndex = 0;
}

core::string TagManager::GetSortingLayerName(int index) const
{
    if (index < 0 || index >= GetSortingLayerCount())
        return kUnknownSortingLayerName;
    return m_SortingLayers[index].name;
}

core::string TagManager::GetSortingLayerNameFromUniqueID(int id) const
{
    if (id == 0)
        return kDefaultSortingLayerName;
    const int found = FindSortingLayerByUniqueID(id);
    return found >= 0 ? m_SortingLayers[found].name : core::string(kUnknownSortingLayerName);
}

core::string TagManager::GetSortingLayerNameFromValue(int value) const
{
    return GetSortingLayerName(value + m_DefaultLayerIndex);
}

int TagManager::GetSortingLayerUniqueID(int index) const
{
    AssertMsg(index >= 0 && index < GetSortingLayerCount(), "sorting layer index out of range");
    if (index < 0 || index >= GetSortingLayerCount())
        return 0;
    return static_cast<int>(m_SortingLayers[index].uniqueID);
}

int TagManager::GetSortingLayerUniqueIDFromValue(int value) const
{
    const int index = value + m_DefaultLayerIndex;
    if (index < 0 || index >= GetSortingLayerCount())
        return 0;
    return static_cast<int>(m_SortingLayers[index].uniqueID);
}

int TagManager::GetSortingLayerUniqueIDFromName(const core::string& name) const
{
    if (name.empty())
        return 0;
    const int found = FindSortingLayerByName(name);
    return found >= 0 ? static_cast<int>(m_SortingLayers[found].uniqueID) : 0;
}

int TagManager::GetSortingLayerIndexFromValue(int value) const
{
    const int index = value + m_DefaultLayerIndex;
    return index >= 0 && index < GetSortingLayerCount() ? index : 0;
}

int TagManager::GetSortingLayerValueFromUniqueID(int id) const
{
    if (id == 0)
        return 0;
    const int found = FindSortingLayerByUniqueID(id);
    return found >= 0 ? found - m_DefaultLayerIndex : 0;
}

int TagManager::GetSortingLayerValueFromName(const core::string& name) const
{
    if (name.empty())
        return 0;
    const int found = FindSortingLayerByName(name);
    return found >= 0 ? found - m_DefaultLayerIndex : 0;
}

bool TagManager::IsSortingLayerUniqueIDValid(int id) const
{
    return id == 0 || FindSortingLayerByUniqueID(id) >= 0;
}

// The stored sorting layers while they are transferred. Reading resizes
// the list to exactly the stored count and keeps the elements it had, so an
// element whose stored form lacks a field keeps the value its position held
// (new elements start default-constructed); the general rule of the
// readers, which start every array from default elements, would lose it.
struct StoredSortingLayerList : std::vector<SortingLayerEntry>
{
};
template<>
struct IsSTLStyleArray<StoredSortingLayerList> : std::true_type
{
};
void ResizeTransferredContainer(StoredSortingLayerList& data, size_t count)
{
    data.resize(count);
    data.shrink_to_fit();
}

template<class TransferFunction>
void TagManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        constexpr bool kTolerant = std::is_same<TransferFunction, SafeBinaryRead>::value;
        std::vector<core::string> tags;
        std::vector<core::string> layers;
        StoredSortingLayerList sortingLayers;
        if constexpr (TransferFunction::IsReading())
        {
            // Every read starts from the built-in state, and the stored
            // lists are read over copies of it: a stored sorting layer that
            // lacks a field keeps the value its position held before (a new
            // one: empty name, unique ID 1).
            RegisterDefaultTagsAndLayerMasks();
            layers.assign(m_Layers, m_Layers + kLayerCount);
            sortingLayers.assign(m_SortingLayers.begin(), m_SortingLayers.end());
        }
        else
        {
            const bool skipEmpty = (transfer.GetFlags() & kTransferFromSerializedFile) != 0;
            if (m_TagToString != nullptr)
                for (const NumberToString::value_type& entry : *m_TagToString)
                    if (entry.first >= kFirstUserTag && entry.first <= kLastUserTag &&
                        !(skipEmpty && entry.second.empty()))
                        tags.push_back(entry.second);
            layers.assign(m_Layers, m_Layers + kLayerCount);
            sortingLayers.assign(m_SortingLayers.begin(), m_SortingLayers.end());
        }

        bool tagsPresent = true;
        bool layersPresent = true;
        bool sortingLayersPresent = true;
        transfer.Transfer(tags, "tags");
        if constexpr (kTolerant)
            tagsPresent = transfer.DidReadLastProperty();

        uint32_t storedLayers = ~0u; // the layers the stored data names
        bool oldLayerFields = false;
        if constexpr (kTolerant)
            oldLayerFields = transfer.IsOldVersion(1);
        if (oldLayerFields)
        {
            if constexpr (kTolerant)
            {
                // Version 1 kept each layer in a field of its own; the
                // built-in layers' fields are read and ignored.
                layers.assign(kLayerCount, core::string());
                storedLayers = 0;
                for (int layer = 0; layer < kLayerCount; ++layer)
                {
                    const bool builtin = layer < kFirstUserLayer;
                    core::string name;
                    transfer.Transfer(name, Format(builtin ? "Builtin Layer %d" : "User Layer %d", layer).c_str());
                    if (!builtin && transfer.DidReadLastProperty())
                    {
                        layers[layer] = name;
                        storedLayers |= 1u << layer;
                    }
                }
            }
        }
        else
        {
            transfer.Transfer(layers, "layers");
            if constexpr (kTolerant)
                layersPresent = transfer.DidReadLastProperty();
        }

        transfer.Transfer(sortingLayers, "m_SortingLayers");
        if constexpr (kTolerant)
            sortingLayersPresent = transfer.DidReadLastProperty();

        if constexpr (TransferFunction::IsReading())
        {
            // A broken stream leaves the defaults alone: nothing of it is
            // trusted, not even what was read before the break.
            if (transfer.HasError())
                return;
            if (tagsPresent)
                for (size_t k = 0; k < tags.size(); ++k)
                    RegisterTag(static_cast<uint32_t>(kFirstUserTag + k), tags[k]);
            if (layersPresent)
                for (size_t layer = kFirstUserLayer; layer < layers.size() && layer < kLayerCount; ++layer)
                    if ((storedLayers & (1u << layer)) != 0)
                        RegisterLayer(static_cast<uint32_t>(layer), layers[layer]);
            if (sortingLayersPresent)
                m_SortingLayers.assign(sortingLayers.begin(), sortingLayers.end());
            AddDefaultLayerIfNeeded();
            FindDefaultLayerIndex();
        }
    }
}

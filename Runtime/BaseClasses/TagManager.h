#pragma once

#include <map>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/RegisterAllClasses.h"
#include "Runtime/Core/Containers/String.h"

// One sorting layer: its name and the unique ID that renderers store. A
// layer's value is its position relative to the layer with unique ID 0
// ("Default"): negative before it, positive after it.
struct SortingLayerEntry
{
    core::string name;
    uint32_t uniqueID = 1;
    bool locked = false; // not stored, not used by the tag manager

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
    }
};

// The global manager of three numbering schemes: tag numbers and their
// names (user tags from 20000 up), the names of the 32 layers, and the
// ordered sorting layers. Name comparisons are exact (byte for byte).
// Main thread only; it takes no locks.
//
// Stored form (version 2), in this order:
//   "tags"            vector of strings: user tags 20000 up, in number order
//                     (with transfer flag bit 0 set, empty names are left out)
//   "layers"          vector of 32 strings, the layer names
//   "m_SortingLayers" vector of {"name" string, "uniqueID" unsigned int}
// Reading starts from the defaults, registers stored tags from 20000 and
// stored names of layers 8 to 31 (built-in layers keep their names), then
// makes sure a layer with unique ID 0 exists.
class TagManager : public GlobalGameManager
{
    KAVEX_DECLARE_OBJECT(TagManager, GlobalGameManager);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    enum
    {
        kLayerCount = 32,
        kFirstUserLayer = 8,
        kFirstUserTag = 20000,
        kLastUserTag = 30000
    };

    TagManager(MemLabelId label, ObjectCreationMode mode);

    // Back to the defaults.
    void Reset() override;
    bool ShouldIgnoreInGarbageDependencyTracking() override { return true; }
    // Frees the maps and the allocation root, and empties the layer names.
    void ThreadedCleanup();

    // Clears everything, then tags 0 "Untagged", 1 "Respawn", 2 "Finish",
    // 3 "EditorOnly", 5 "MainCamera", 6 "Player", 7 "GameController",
    // layers 0 "Default", 1 "TransparentFX", 2 "Ignore Raycast", 4 "Water",
    // 5 "UI", and the one sorting layer "Default" (unique ID 0).
    void RegisterDefaultTagsAndLayerMasks();
    // The first registration of a name and of a number wins; a clash is
    // logged (a plain message) and the earlier mapping kept.
    void RegisterTag(uint32_t tag, const core::string& name);
    // layer must be below 32. A named layer keeps its first name.
    void RegisterLayer(uint32_t layer, const core::string& name);

    // -1 for an unknown (or empty) name.
    int StringToTag(const core::string& name) const;
    // Empty for an unknown number.
    core::string TagToString(uint32_t tag) const;
    int StringToLayer(const core::string& name) const;
    // The layer's name, possibly empty; an error and empty from 32 up.
    core::string LayerToString(uint32_t layer) const;
    // Every registered tag with a name.
    std::map<uint32_t, core::string> GetTags() const;

    void FindDefaultLayerIndex();
    void AddDefaultLayerIfNeeded();
    int GetSortingLayerCount() const { return static_cast<int>(m_SortingLayers.size()); }
    // "<unknown layer>" outside the list, here and below.
    core::string GetSortingLayerName(int index) const;
    core::string GetSortingLayerNameFromUniqueID(int id) const;
    core::string GetSortingLayerNameFromValue(int value) const;
    // index must be a valid position (asserted; 0 otherwise).
    int GetSortingLayerUniqueID(int index) const;
    // 0 outside the list.
    int GetSortingLayerUniqueIDFromValue(int value) const;
    int GetSortingLayerUniqueIDFromName(const core::string& name) const;
    int GetSortingLayerIndexFromValue(int value) const;
    int GetSortingLayerValueFromUniqueID(int id) const;
    int GetSortingLayerValueFromName(const core::string& name) const;
    bool IsSortingLayerUniqueIDValid(int id) const;

    const std::vector<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    int GetDefaultLayerIndex() const { return m_DefaultLayerIndex; }

protected:
    ~TagManager() override;

private:
    typedef std::map<core::string, uint32_t> StringToNumber;
    typedef std::map<uint32_t, core::string> NumberToString;

    template<class TransferFunction>
    void TransferStoredLayers(TransferFunction& transfer);
    void EnsureMaps();
    MemLabelId GetRootLabel() const { return m_MemoryLabel != nullptr ? *m_MemoryLabel : kMemResource; }
    // Position of the first sorting layer with that unique ID, or -1.
    int FindSortingLayerByUniqueID(int id) const;
    int FindSortingLayerByName(const core::string& name) const;

    core::string m_Layers[kLayerCount];
    std::vector<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultLayerIndex;
    StringToNumber* m_StringToTag;
    NumberToString* m_TagToString;
    StringToNumber* m_StringToLayer;
    // The allocation root "LayerTagManager" the maps are charged to; its
    // holder block is the root. Null after ThreadedCleanup.
    MemLabelId* m_MemoryLabel;
};

// Defined with the class; declared here so that every registration sees it.
template<>
const ConstVariantRef* RegisterAttributes<TagManager>(unsigned long& count);

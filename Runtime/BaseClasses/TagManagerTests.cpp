#include <cstring>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Format.h"

namespace
{
// The tag manager's stored form, written field by field as the data of a
// file would hold it.
struct StoredTagManager
{
    std::vector<core::string> tags;
    std::vector<core::string> layers;
    std::vector<SortingLayerEntry> sortingLayers;

    static const char* GetTypeString() { return "TagManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(tags, "tags");
        transfer.Transfer(layers, "layers");
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// The older stored form: one field a layer.
struct StoredTagManagerVersion1
{
    std::vector<core::string> tags;
    core::string layers[TagManager::kLayerCount];
    std::vector<SortingLayerEntry> sortingLayers;

    static const char* GetTypeString() { return "TagManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags");
        for (int layer = 0; layer < TagManager::kLayerCount; ++layer)
            transfer.Transfer(layers[layer], Format(layer < 8 ? "Builtin Layer %d" : "User Layer %d", layer).c_str());
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

SortingLayerEntry MakeSortingLayer(const char* name, uint32_t uniqueID)
{
    SortingLayerEntry entry;
    entry.name = name;
    entry.uniqueID = uniqueID;
    return entry;
}

// The layer names a tag manager with the defaults writes.
std::vector<core::string> DefaultTagManagerLayerNames()
{
    std::vector<core::string> layers(TagManager::kLayerCount);
    layers[0] = "Default";
    layers[1] = "TransparentFX";
    layers[2] = "Ignore Raycast";
    layers[4] = "Water";
    layers[5] = "UI";
    return layers;
}

template<class Record>
dynamic_array<uint8_t> WriteStoredTagManager(Record& record)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    StreamedBinaryWrite<false> writer(bytes);
    writer.Transfer(record, "Base");
    writer.CompleteWriting();
    return bytes;
}

dynamic_array<uint8_t> WriteTagManager(TagManager& manager, uint32_t flags = kTransferNone)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    StreamedBinaryWrite<false> writer(bytes, flags);
    manager.VirtualRedirectTransfer(writer);
    writer.CompleteWriting();
    return bytes;
}

bool TagManagerBytesEqual(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
{
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size()) == 0;
}

struct TagManagerFixture : ObjectTestFixture
{
    TagManager* tags = Make<TagManager>();

    void ReadStored(StoredTagManager& stored)
    {
        dynamic_array<uint8_t> bytes = WriteStoredTagManager(stored);
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        tags->VirtualRedirectTransfer(reader);
    }
    StoredTagManager WithSortingLayers(std::vector<SortingLayerEntry> sortingLayers)
    {
        StoredTagManager stored;
        stored.layers = DefaultTagManagerLayerNames();
        stored.sortingLayers = sortingLayers;
        return stored;
    }
};
// A stored sorting layer without its unique ID, as an older or foreign
// writer might leave it.
struct StoredSortingLayerNameOnly
{
    core::string name;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
    }
};

// The current form with the sorting layers' unique IDs left out.
struct StoredTagManagerWithoutUniqueIDs
{
    std::vector<core::string> tags;
    std::vector<core::string> layers;
    std::vector<StoredSortingLayerNameOnly> sortingLayers;

    static const char* GetTypeString() { return "TagManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(tags, "tags");
        transfer.Transfer(layers, "layers");
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// The older form with only some of its fields.
struct StoredTagManagerVersion1Partial
{
    core::string builtin0;
    core::string user8;
    core::string user10;

    static const char* GetTypeString() { return "TagManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(builtin0, "Builtin Layer 0");
        transfer.Transfer(user8, "User Layer 8");
        transfer.Transfer(user10, "User Layer 10");
    }
};

template<class Record>
void ReadTolerantly(TagManager& manager, Record& stored)
{
    TypeTree tree;
    GenerateTypeTreeTransfer generator(tree);
    generator.Transfer(stored, "Base");
    dynamic_array<uint8_t> bytes = WriteStoredTagManager(stored);
    SafeBinaryRead reader(tree, bytes.data(), bytes.size());
    manager.VirtualRedirectTransfer(reader);
}
} // namespace

UNIT_TEST_SUITE(TagManager)
{
    TEST_FIXTURE(TagManagerFixture, Defaults_SevenTagsFiveLayersAndTheDefaultSortingLayer)
    {
        const std::map<uint32_t, core::string> expected = {{0, "Untagged"},      {1, "Respawn"},    {2, "Finish"},
                                                           {3, "EditorOnly"},    {5, "MainCamera"}, {6, "Player"},
                                                           {7, "GameController"}};
        CHECK(expected == tags->GetTags());
        for (const auto& entry : expected)
            CHECK_EQUAL(static_cast<int>(entry.first), tags->StringToTag(entry.second));

        const std::vector<core::string> layers = DefaultTagManagerLayerNames();
        for (uint32_t layer = 0; layer < TagManager::kLayerCount; ++layer)
        {
            CHECK_EQUAL(layers[layer], tags->LayerToString(layer));
            if (!layers[layer].empty())
                CHECK_EQUAL(static_cast<int>(layer), tags->StringToLayer(layers[layer]));
        }
        CHECK_EQUAL(1, tags->GetSortingLayerCount());
        CHECK_EQUAL("Default", tags->GetSortingLayerName(0));
        CHECK_EQUAL(0, tags->GetSortingLayerUniqueID(0));
        CHECK_EQUAL(0, tags->GetDefaultLayerIndex());
    }

    TEST_FIXTURE(TagManagerFixture, UnknownNamesAndNumbers_GiveTheNeutralAnswers)
    {
        CHECK_EQUAL(-1, tags->StringToTag(""));
        CHECK_EQUAL("", tags->TagToString(static_cast<uint32_t>(-1)));
        CHECK_EQUAL("", tags->TagToString(4));
        CHECK_EQUAL(-1, tags->StringToTag("untagged")); // names are case-sensitive
        CHECK_EQUAL(-1, tags->StringToLayer("Nothing"));
        CHECK_EQUAL(-1, tags->StringToLayer(""));
        CHECK_EQUAL("", tags->LayerToString(31));
    }

    TEST_FIXTURE(TagManagerFixture, LayerToString_OutOfRangeIsAnErrorAndEmpty)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Layer index out of bounds");
        CHECK_EQUAL("", tags->LayerToString(TagManager::kLayerCount));
    }

    TEST_FIXTURE(TagManagerFixture, RegisterTag_FirstMappingOfANameAndOfANumberWins)
    {
        // A user tag named like a built-in one: reachable by number only.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog, "Default GameObject Tag: Player already registered");
        tags->RegisterTag(20000, "Player");
        CHECK_EQUAL("Player", tags->TagToString(20000));
        CHECK_EQUAL(6, tags->StringToTag("Player"));

        // A second name for a built-in number: the number keeps its name.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog,
                                     "Default GameObject Tag for name: Other already registered");
        tags->RegisterTag(6, "Other");
        CHECK_EQUAL("Player", tags->TagToString(6));
        CHECK_EQUAL(6, tags->StringToTag("Other"));
    }

    TEST_FIXTURE(TagManagerFixture, Reset_ForgetsWhatWasRegistered)
    {
        tags->RegisterTag(20000, "Enemy");
        tags->RegisterLayer(8, "Enemies");
        tags->Reset();
        CHECK_EQUAL(-1, tags->StringToTag("Enemy"));
        CHECK_EQUAL("", tags->LayerToString(8));
        CHECK_EQUAL(7u, tags->GetTags().size());
    }

    TEST_FIXTURE(TagManagerFixture, StoredTags_AreNumberedFrom20000AndWrittenBackByteForByte)
    {
        StoredTagManager stored = WithSortingLayers({MakeSortingLayer("Default", 0)});
        stored.tags = {"Enemy", "Pickup"};
        ReadStored(stored);
        CHECK_EQUAL("Enemy", tags->TagToString(20000));
        CHECK_EQUAL("Pickup", tags->TagToString(20001));
        CHECK_EQUAL(20001, tags->StringToTag("Pickup"));
        CHECK_EQUAL(9u, tags->GetTags().size());

        const dynamic_array<uint8_t> written = WriteTagManager(*tags);
        CHECK(TagManagerBytesEqual(WriteStoredTagManager(stored), written));
        // Pinned by hand: the count, then each length, its bytes and padding to 4.
        const uint8_t head[] = {2, 0, 0, 0, 5,   0,   0,   0,   'E', 'n', 'e', 'm', 'y', 0, 0, 0,
                                6, 0, 0, 0, 'P', 'i', 'c', 'k', 'u', 'p', 0,   0,   32,  0, 0, 0};
        CHECK(written.size() > sizeof(head) && memcmp(written.data(), head, sizeof(head)) == 0);
    }

    TEST_FIXTURE(TagManagerFixture, WritingForAFile_LeavesOutTagsWithoutAName)
    {
        StoredTagManager stored = WithSortingLayers({MakeSortingLayer("Default", 0)});
        stored.tags = {"A", "", "B"};
        ReadStored(stored);
        CHECK_EQUAL("B", tags->TagToString(20002));

        const uint32_t flagsAndTagCounts[][2] = {{kTransferNone, 3}, {kTransferFromSerializedFile, 2}};
        for (const auto& flagsAndCount : flagsAndTagCounts)
        {
            dynamic_array<uint8_t> written = WriteTagManager(*tags, flagsAndCount[0]);
            StoredTagManager back;
            StreamedBinaryRead<false> reader(written.data(), written.size());
            reader.Transfer(back, "Base");
            CHECK_EQUAL(flagsAndCount[1], back.tags.size());
            CHECK_EQUAL("B", back.tags.back());
        }
    }

    TEST_FIXTURE(TagManagerFixture, StoredLayers_OnlyUserLayersUpTo31AreRegistered)
    {
        StoredTagManager stored = WithSortingLayers({MakeSortingLayer("Default", 0)});
        stored.layers.clear();
        for (int layer = 0; layer < 40; ++layer)
            stored.layers.push_back(Format("Layer%d", layer));
        stored.layers[9] = "Water";
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog,
                                     "Default GameObject BitMask: Water already registered");
        ReadStored(stored);

        CHECK_EQUAL("Water", tags->LayerToString(9));
        CHECK_EQUAL(4, tags->StringToLayer("Water"));
        CHECK_EQUAL("Default", tags->LayerToString(0));
        CHECK_EQUAL("", tags->LayerToString(3));
        CHECK_EQUAL(-1, tags->StringToLayer("Layer3"));
        CHECK_EQUAL(8, tags->StringToLayer("Layer8"));
        CHECK_EQUAL(31, tags->StringToLayer("Layer31"));
        CHECK_EQUAL(-1, tags->StringToLayer("Layer32"));
    }

    TEST_FIXTURE(TagManagerFixture, SortingLayers_ValuesCountFromTheDefaultLayer)
    {
        StoredTagManager stored = WithSortingLayers(
            {MakeSortingLayer("Back", 7), MakeSortingLayer("Default", 0), MakeSortingLayer("Front", 9)});
        ReadStored(stored);
        CHECK_EQUAL(1, tags->GetDefaultLayerIndex());
        CHECK_EQUAL(3, tags->GetSortingLayerCount());
        CHECK_EQUAL(-1, tags->GetSortingLayerValueFromUniqueID(7));
        CHECK_EQUAL(1, tags->GetSortingLayerValueFromUniqueID(9));
        CHECK_EQUAL(0, tags->GetSortingLayerValueFromUniqueID(0));
        CHECK_EQUAL(0, tags->GetSortingLayerValueFromUniqueID(5));
        CHECK_EQUAL(-1, tags->GetSortingLayerValueFromName("Back"));
        CHECK_EQUAL(0, tags->GetSortingLayerValueFromName("front"));
        CHECK_EQUAL(0, tags->GetSortingLayerValueFromName(""));
        CHECK_EQUAL("Front", tags->GetSortingLayerNameFromValue(1));
        CHECK_EQUAL("Back", tags->GetSortingLayerNameFromValue(-1));
        CHECK_EQUAL("<unknown layer>", tags->GetSortingLayerNameFromValue(2));
        CHECK_EQUAL("<unknown layer>", tags->GetSortingLayerNameFromValue(-2));
        CHECK_EQUAL(9, tags->GetSortingLayerUniqueIDFromValue(1));
        CHECK_EQUAL(0, tags->GetSortingLayerUniqueIDFromValue(5));
        CHECK_EQUAL(7, tags->GetSortingLayerUniqueIDFromName("Back"));
        CHECK_EQUAL(0, tags->GetSortingLayerUniqueIDFromName("Nowhere"));
        CHECK_EQUAL(2, tags->GetSortingLayerIndexFromValue(1));
        CHECK_EQUAL(0, tags->GetSortingLayerIndexFromValue(-2));
        CHECK_EQUAL("Default", tags->GetSortingLayerNameFromUniqueID(0));
        CHECK_EQUAL("Front", tags->GetSortingLayerNameFromUniqueID(9));
        CHECK_EQUAL("<unknown layer>", tags->GetSortingLayerNameFromUniqueID(3));
        CHECK_EQUAL("<unknown layer>", tags->GetSortingLayerName(3));
        CHECK_EQUAL("<unknown layer>", tags->GetSortingLayerName(-1));
        CHECK(tags->IsSortingLayerUniqueIDValid(0));
        CHECK(tags->IsSortingLayerUniqueIDValid(7));
        CHECK(!tags->IsSortingLayerUniqueIDValid(3));
    }

    TEST_FIXTURE(TagManagerFixture, SortingLayersWithoutUniqueIDZero_GetADefaultLayerInFront)
    {
        StoredTagManager stored = WithSortingLayers({MakeSortingLayer("Back", 7), MakeSortingLayer("Front", 9)});
        ReadStored(stored);
        CHECK_EQUAL(3, tags->GetSortingLayerCount());
        CHECK_EQUAL("Default", tags->GetSortingLayerName(0));
        CHECK_EQUAL(0, tags->GetSortingLayerUniqueID(0));
        CHECK_EQUAL(0, tags->GetDefaultLayerIndex());
        CHECK_EQUAL(1, tags->GetSortingLayerValueFromName("Back"));
    }

    // A stored count larger than the bytes left must neither allocate it
    // nor leave half-read names behind.
    TEST_FIXTURE(TagManagerFixture, CorruptStream_LeavesTheDefaults)
    {
        StoredTagManager stored = WithSortingLayers({MakeSortingLayer("Back", 7)});
        stored.tags = {"Enemy"};
        dynamic_array<uint8_t> bytes = WriteStoredTagManager(stored);
        // The layer count (after the one tag: 4 + 4 + 8 bytes in) made huge.
        const uint8_t huge[] = {0xf0, 0xff, 0xff, 0x7f};
        memcpy(bytes.data() + 16, huge, sizeof(huge));
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "The file 'MemoryStream' is corrupted! Remove it and launch kavex again!\n[Position out of bounds!]");
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        tags->VirtualRedirectTransfer(reader);
        CHECK(reader.HasError());
        CHECK_EQUAL(-1, tags->StringToTag("Enemy"));
        CHECK_EQUAL(7u, tags->GetTags().size());
        CHECK_EQUAL(1, tags->GetSortingLayerCount());
    }

    TEST_FIXTURE(TagManagerFixture, TypeTree_DescribesTheThreeFieldsOfVersion2)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        tags->VirtualRedirectTransfer(generator);
        const TypeTreeIterator root = tree.Root();
        CHECK_EQUAL("Base", root.Name());
        CHECK_EQUAL("TagManager", root.Type());
        CHECK_EQUAL(2, root.GetNode().m_Version);
        CHECK_EQUAL(3u, size_t(GetTypeChildrenCount(root)));
        const char* const names[] = {"tags", "layers", "m_SortingLayers"};
        for (size_t i = 0; i < size_t(GetTypeChildrenCount(root)) && i < 3; ++i)
            CHECK_EQUAL(names[i], root.Child(i).Name());
    }

    TEST_FIXTURE(TagManagerFixture, TolerantRead_TakesTheCurrentForm)
    {
        TagManager* source = Make<TagManager>();
        source->RegisterTag(20000, "Enemy");
        source->RegisterLayer(12, "Enemies");
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        source->VirtualRedirectTransfer(generator);
        dynamic_array<uint8_t> bytes = WriteTagManager(*source);

        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        tags->VirtualRedirectTransfer(reader);
        CHECK(!reader.HasError());
        CHECK_EQUAL(20000, tags->StringToTag("Enemy"));
        CHECK_EQUAL("Enemies", tags->LayerToString(12));
    }

    TEST_FIXTURE(TagManagerFixture, TolerantRead_TakesUserLayerFieldsOfVersion1)
    {
        StoredTagManagerVersion1 stored;
        stored.tags = {"Enemy"};
        stored.layers[0] = "Renamed";
        stored.layers[8] = "Enemies";
        stored.layers[31] = "Last";
        stored.sortingLayers = {MakeSortingLayer("Default", 0)};
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.Transfer(stored, "Base");
        dynamic_array<uint8_t> bytes = WriteStoredTagManager(stored);

        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        tags->VirtualRedirectTransfer(reader);
        CHECK(!reader.HasError());
        CHECK_EQUAL("Default", tags->LayerToString(0));
        CHECK_EQUAL(-1, tags->StringToLayer("Renamed"));
        CHECK_EQUAL("Enemies", tags->LayerToString(8));
        CHECK_EQUAL(31, tags->StringToLayer("Last"));
        CHECK_EQUAL(20000, tags->StringToTag("Enemy"));
    }
    // Everything a project can set, written, read into a fresh manager
    // through each reader, and written again: the same bytes.
    TEST_FIXTURE(TagManagerFixture, RoundTrip_EveryReaderGivesBackTheSameBytes)
    {
        tags->RegisterTag(20000, "Enemy");
        tags->RegisterTag(20001, "Pickup");
        tags->RegisterTag(20002, "Boss");
        tags->RegisterLayer(8, "Enemies");
        tags->RegisterLayer(31, "Last");
        StoredTagManager sorting = WithSortingLayers(
            {MakeSortingLayer("Back", 7), MakeSortingLayer("Default", 0), MakeSortingLayer("Front", 9)});
        sorting.tags = {"Enemy", "Pickup", "Boss"};
        sorting.layers[8] = "Enemies";
        sorting.layers[31] = "Last";
        ReadStored(sorting);
        const dynamic_array<uint8_t> written = WriteTagManager(*tags);
        CHECK(TagManagerBytesEqual(WriteStoredTagManager(sorting), written));

        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        tags->VirtualRedirectTransfer(generator);
        dynamic_array<uint8_t> swapped(kMemTest);
        StreamedBinaryWrite<true> swappingWriter(swapped);
        swappingWriter.Transfer(sorting, "Base");
        swappingWriter.CompleteWriting();
        CHECK(!TagManagerBytesEqual(swapped, written));

        for (int readerKind = 0; readerKind < 3; ++readerKind)
        {
            TagManager* back = Make<TagManager>();
            if (readerKind == 0)
            {
                StreamedBinaryRead<false> reader(written.data(), written.size());
                back->VirtualRedirectTransfer(reader);
            }
            else if (readerKind == 1)
            {
                StreamedBinaryRead<true> reader(swapped.data(), swapped.size());
                back->VirtualRedirectTransfer(reader);
            }
            else
            {
                SafeBinaryRead reader(tree, written.data(), written.size());
                back->VirtualRedirectTransfer(reader);
            }
            CHECK(TagManagerBytesEqual(written, WriteTagManager(*back)));
            CHECK_EQUAL(20002, back->StringToTag("Boss"));
            CHECK_EQUAL(1, back->GetDefaultLayerIndex());
            CHECK_EQUAL(9, back->GetSortingLayerUniqueIDFromValue(1));
        }
    }

    TEST_FIXTURE(TagManagerFixture, ReadingTwice_GivesTheRegistriesOfOneRead)
    {
        StoredTagManager stored = WithSortingLayers({MakeSortingLayer("Default", 0), MakeSortingLayer("Front", 9)});
        stored.tags = {"Enemy"};
        stored.layers[12] = "Enemies";
        ReadStored(stored);
        const dynamic_array<uint8_t> once = WriteTagManager(*tags);
        ReadStored(stored);
        CHECK(TagManagerBytesEqual(once, WriteTagManager(*tags)));
        CHECK_EQUAL(8u, tags->GetTags().size());
        CHECK_EQUAL(2, tags->GetSortingLayerCount());
    }

    TEST_FIXTURE(TagManagerFixture, StoredLayers_TenNamesRegisterLayersEightAndNineOnly)
    {
        StoredTagManager stored = WithSortingLayers({MakeSortingLayer("Default", 0)});
        stored.layers.resize(10);
        stored.layers[0] = "NotTheDefault";
        stored.layers[8] = "Eight";
        stored.layers[9] = "Nine";
        ReadStored(stored);
        CHECK_EQUAL("Default", tags->LayerToString(0));
        CHECK_EQUAL("Eight", tags->LayerToString(8));
        CHECK_EQUAL("Nine", tags->LayerToString(9));
        for (uint32_t layer = 10; layer < TagManager::kLayerCount; ++layer)
            CHECK_EQUAL("", tags->LayerToString(layer));
    }

    TEST_FIXTURE(TagManagerFixture, TypeTree_VectorsHoldAnArrayOfData_SortingLayersTheirTwoFields)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        tags->VirtualRedirectTransfer(generator);
        const TypeTreeIterator sorting = tree.Root().FindChild("m_SortingLayers");
        CHECK(!sorting.IsNull());
        if (sorting.IsNull())
            return;
        CHECK_EQUAL("vector", sorting.Type());
        const TypeTreeIterator array = sorting.FindChild("Array");
        CHECK(!array.IsNull());
        if (array.IsNull())
            return;
        const TypeTreeIterator element = array.FindChild("data");
        CHECK(!element.IsNull());
        if (element.IsNull())
            return;
        CHECK_EQUAL("SortingLayerEntry", element.Type());
        CHECK_EQUAL(2u, size_t(GetTypeChildrenCount(element)));
        const TypeTreeIterator uniqueID = element.FindChild("uniqueID");
        CHECK(!uniqueID.IsNull() && core::string(uniqueID.Type()) == "unsigned int" &&
              uniqueID.GetNode().m_ByteSize == 4);
        const TypeTreeIterator name = element.FindChild("name");
        CHECK(!name.IsNull() && core::string(name.Type()) == "string");
        for (const char* field : {"tags", "layers"})
        {
            const TypeTreeIterator list = tree.Root().FindChild(field);
            CHECK(!list.IsNull() && core::string(list.Type()) == "vector" && !list.FindChild("Array").IsNull());
        }
    }

    // A stored element without a field keeps what its position held before
    // the read: the default layer at the front, a new element's values
    // (unique ID 1) after it.
    TEST_FIXTURE(TagManagerFixture, TolerantRead_SortingLayerWithoutUniqueID_KeepsThePositionsValue)
    {
        StoredTagManagerWithoutUniqueIDs stored;
        stored.layers = DefaultTagManagerLayerNames();
        stored.sortingLayers.resize(2);
        stored.sortingLayers[0].name = "Renamed";
        stored.sortingLayers[1].name = "Second";
        ReadTolerantly(*tags, stored);
        CHECK_EQUAL(2, tags->GetSortingLayerCount());
        CHECK_EQUAL("Renamed", tags->GetSortingLayerName(0));
        CHECK_EQUAL(0, tags->GetSortingLayerUniqueID(0));
        CHECK_EQUAL(1, tags->GetSortingLayerUniqueID(1));
        CHECK_EQUAL(0, tags->GetDefaultLayerIndex());
    }

    TEST_FIXTURE(TagManagerFixture, TolerantRead_Version1_OnlyStoredUserLayerFieldsCount)
    {
        tags->RegisterTag(20000, "Dropped");
        StoredTagManagerVersion1Partial stored;
        stored.builtin0 = "Renamed";
        stored.user8 = "Eight";
        stored.user10 = "Ten";
        ReadTolerantly(*tags, stored);
        CHECK_EQUAL("Default", tags->LayerToString(0));
        CHECK_EQUAL("Eight", tags->LayerToString(8));
        CHECK_EQUAL("", tags->LayerToString(9));
        CHECK_EQUAL("Ten", tags->LayerToString(10));
        // No stored tags or sorting layers: none but the built-in ones.
        CHECK_EQUAL(-1, tags->StringToTag("Dropped"));
        CHECK_EQUAL(1, tags->GetSortingLayerCount());
        CHECK_EQUAL("Default", tags->GetSortingLayerName(0));
    }
}

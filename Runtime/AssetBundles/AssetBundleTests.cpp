#include "Runtime/AssetBundles/AssetBundle.h"

#include <cstring>
#include <string>

#include "Runtime/AssetBundles/AssetBundleTestFixtures.h"
#include "Runtime/BaseClasses/TypeAttributes.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The bundle "b" with the preload table [0x11], the entry "a/x" -> (0, 1,
// 0x22), the main asset (0, 1, 0x22), stamp 7, name "n", dependency "d",
// scene flag set and path flags 3: every field in stored order with its
// padding.
const uint8_t kBundleStoredLittleEndian[] = {
    0x01, 0x00, 0x00, 0x00, 'b',  0x00, 0x00, 0x00,                         // m_Name
    0x01, 0x00, 0x00, 0x00,                                                 // m_PreloadTable count
    0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //   reference
    0x01, 0x00, 0x00, 0x00,                                                 // m_Container count
    0x03, 0x00, 0x00, 0x00, 'a',  '/',  'x',  0x00,                         //   key
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,                         //   preloadIndex, preloadSize
    0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //   asset
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,                         // m_MainAsset
    0x22, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
    0x07, 0x00, 0x00, 0x00,                                                 // m_RuntimeCompatibility
    0x01, 0x00, 0x00, 0x00, 'n',  0x00, 0x00, 0x00,                         // m_AssetBundleName
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 'd',  0x00, 0x00, 0x00, // m_Dependencies
    0x01, 0x00, 0x00, 0x00,                                                 // scene flag, padding
    0x03, 0x00, 0x00, 0x00,                                                 // m_PathFlags
};

// The same record with every 32-bit value in the other byte order.
dynamic_array<uint8_t> SwappedBundleBytes()
{
    dynamic_array<uint8_t> bytes(kMemTest);
    bytes.assign(kBundleStoredLittleEndian, kBundleStoredLittleEndian + sizeof(kBundleStoredLittleEndian));
    // Offsets of the 32-bit values; the 64-bit path IDs are zero, and the
    // characters and the scene flag are single bytes.
    const size_t words[] = {0, 8, 12, 24, 28, 36, 40, 44, 56, 60, 64, 76, 80, 88, 92, 104};
    for (size_t offset : words)
    {
        std::swap(bytes[offset], bytes[offset + 3]);
        std::swap(bytes[offset + 1], bytes[offset + 2]);
    }
    return bytes;
}

struct AssetBundleObjectFixture : AssetBundleFixture
{
    AssetBundle* MakeStoredExample()
    {
        AssetBundle* bundle = MakeBundle("n");
        bundle->SetName("b");
        bundle->m_PreloadTable.push_back(PPtr<Object>(0x11));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("a/x", Info(0, 1, 0x22)));
        bundle->m_MainAsset = Info(0, 1, 0x22);
        bundle->m_RuntimeCompatibility = 7;
        bundle->m_Dependencies.emplace_back();
        bundle->m_Dependencies.back() = "d";
        bundle->m_IsStreamedSceneAssetBundle = true;
        bundle->BuildLookupAndNameContainerFromPathContainer();
        return bundle;
    }

    // What the example holds after a read; the stamp is checked apart.
    void CheckStoredExample(AssetBundle& bundle)
    {
        CHECK_EQUAL("b", std::string(bundle.GetName()));
        CHECK_EQUAL(1u, bundle.m_PreloadTable.size());
        if (bundle.m_PreloadTable.size() == 1)
            CHECK_EQUAL(0x11, bundle.m_PreloadTable[0].GetInstanceID());
        CHECK_EQUAL("a/x:0:1:34", DescribeRange(bundle.GetAll()));
        CHECK_EQUAL(0x22, bundle.m_MainAsset.asset.GetInstanceID());
        CHECK_EQUAL(1, bundle.m_MainAsset.preloadSize);
        CHECK_EQUAL("n", std::string(bundle.m_AssetBundleName.c_str()));
        CHECK_EQUAL(1u, bundle.m_Dependencies.size());
        CHECK(bundle.m_IsStreamedSceneAssetBundle);
        CHECK_EQUAL(3, bundle.m_PathFlags);
        // The read rebuilt the lookups.
        CHECK_EQUAL("x:0:1:34", DescribeRange(bundle.GetPathRange("X")));
        CHECK(bundle.GetAssetInfo(0x22) != nullptr);
    }
};

// One line per node: depth, name, type, meta flags when they align.
void DescribeTreeShape(TypeTreeIterator node, int depth, int maxDepth, std::string& out)
{
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + node.Name() + " " + node.Type() + "\n";
    if (depth < maxDepth)
        for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
            DescribeTreeShape(child, depth + 1, maxDepth, out);
}

struct OffsetRemapFunctor : GenerateIDFunctor
{
    int GenerateInstanceID(int oldInstanceID, uint32_t) override { return oldInstanceID + 1000; }
};

// The first two stored versions, for the tolerant reader: written with
// the same protocol as the bundle, under a root of the bundle's type.
struct StoredVersion1Bundle
{
    core::string name{"old", kMemString};
    std::vector<std::pair<core::string, PPtr<Object>>> container;
    PPtr<Object> mainAsset{0x33};

    struct Map
    {
        std::vector<std::pair<core::string, PPtr<Object>>>* entries;
        static const char* GetTypeString() { return "map"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.TransferSTLStyleArray(*entries);
        }
    };

    static const char* GetTypeString() { return "AssetBundle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        Map map{&container};
        transfer.Transfer(map, "m_Container");
        transfer.Transfer(mainAsset, "m_MainAsset");
    }
};

// Version 2: the current fields without the stamp, and without path flags
// (the oldest writers of version 2 did not store them).
struct StoredVersion2Bundle
{
    core::string name{"two", kMemString};
    dynamic_array<PPtr<Object>> preloadTable{kMemTest};
    core::string bundleName{"second", kMemString};

    static const char* GetTypeString() { return "AssetBundle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(preloadTable, "m_PreloadTable");
        transfer.Align();
        transfer.Transfer(bundleName, "m_AssetBundleName");
        transfer.Align();
    }
};

template<class Stored>
void StoreWithTree(Stored& stored, TypeTree& tree, dynamic_array<uint8_t>& bytes)
{
    GenerateTypeTreeTransfer generator(tree);
    generator.Transfer(stored, "Base");
    StreamedBinaryWrite<false> writer(bytes);
    stored.Transfer(writer);
    writer.CompleteWriting();
}
} // namespace

UNIT_TEST_SUITE(bundles)
{
    TEST_FIXTURE(AssetBundleObjectFixture, NewBundle_HoldsTheStampPathFlagsHideFlagsAndEmptyTables)
    {
        AssetBundle* bundle = MakeBundle("");
        CHECK_EQUAL(1u, bundle->m_RuntimeCompatibility);
        CHECK_EQUAL(3, bundle->m_PathFlags);
        CHECK_EQUAL(61, static_cast<int>(bundle->GetHideFlags()));
        CHECK(bundle->m_Container.empty() && bundle->m_PreloadTable.empty() && bundle->m_Dependencies.empty());
        CHECK(bundle->m_Storage == nullptr && bundle->m_StoragePath.empty() && !bundle->m_StorageIsCached);
        CHECK(!bundle->m_IsStreamedSceneAssetBundle);
        CHECK_EQUAL(std::string("archive:/"), std::string(AssetBundle::kAssetBundleRootPath));
        const Kavex::Type* type = TypeOf<AssetBundle>();
        CHECK_EQUAL(142, type->GetPersistentTypeID());
        CHECK(type->GetFactory() != nullptr);
        CHECK(type->FindAttribute<HasNoReferencesAttribute>() != nullptr);
    }

    TEST_FIXTURE(AssetBundleObjectFixture, GetPathRange_FoldsCaseAndSlashesAndFallsBackToTheNameIndexes)
    {
        struct Case
        {
            int pathFlags;
            const char* query;
            const char* expected;
        };
        // Entries as "key:preloadIndex:preloadSize:asset"; a short-name
        // match is keyed by the short name, in the order of the full paths.
        const Case cases[] = {
            {3, "assets/textures/wood.png", "assets/textures/wood.png:0:0:10"},
            {3, "Assets/Textures/Wood.PNG", "assets/textures/wood.png:0:0:10"},
            {3, "assets\\textures\\wood.png", "assets/textures/wood.png:0:0:10"},
            {3, "wood", "wood:0:0:12 wood:0:0:14 wood:0:0:10"},
            {3, "WOOD.png", "wood.png:0:0:12 wood.png:0:0:14 wood.png:0:0:10"},
            // A name with a slash matches whole paths only.
            {3, "textures/wood", ""},
            {3, "textures/wood.png", ""},
            // Only A-Z fold: the upper-case form of a non-ASCII key finds nothing.
            {3, "assets/\xC3\x89t\xC3\xA9.txt", ""},
            {3, "assets/\xC3\xA9t\xC3\xA9.txt", "assets/\xC3\xA9t\xC3\xA9.txt:0:0:16"},
            {0, "wood", ""},
            {0, "wood.png", ""},
            {0, "assets/a/wood.png", "assets/a/wood.png:0:0:12"},
            {1, "wood", "wood:0:0:12 wood:0:0:14 wood:0:0:10"},
            {1, "wood.png", ""},
            {2, "wood", ""},
            {2, "wood.png", "wood.png:0:0:12 wood.png:0:0:14 wood.png:0:0:10"},
            // The name index wins over the file-name index.
            {3, "x.y", "x.y:0:0:20"},
            {2, "x.y", "x.y:0:0:18"},
            {3, "missing", ""},
        };
        for (const Case& c : cases)
        {
            AssetBundle* bundle = MakeBundle("lookup");
            bundle->m_PathFlags = c.pathFlags;
            bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/textures/wood.png", Info(0, 0, 10)));
            bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/b/wood.png", Info(0, 0, 14)));
            bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/a/wood.png", Info(0, 0, 12)));
            bundle->m_Container.insert(
                AssetBundle::AssetMap::value_type("assets/\xC3\xA9t\xC3\xA9.txt", Info(0, 0, 16)));
            bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/x.y", Info(0, 0, 18)));
            bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/x.y.z", Info(0, 0, 20)));
            bundle->BuildLookupAndNameContainerFromPathContainer();
            CHECK_EQUAL(c.expected, DescribeRange(bundle->GetPathRange(c.query)));
        }
    }

    TEST_FIXTURE(AssetBundleObjectFixture, Lookups_KeepSubAssetsInInsertionOrderAndResolveAnAssetToItsFirstPath)
    {
        AssetBundle* bundle = MakeBundle("order");
        // An asset and two sub-assets under one path, and the asset listed
        // again under a path that sorts later and one that sorts first.
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/m.fbx", Info(0, 1, 40)));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/m.fbx", Info(1, 1, 42)));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/m.fbx", Info(2, 1, 44)));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/z", Info(3, 0, 40)));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/a", Info(5, 2, 42)));
        bundle->BuildLookupAndNameContainerFromPathContainer();
        CHECK_EQUAL("m:0:1:40 m:1:1:42 m:2:1:44", DescribeRange(bundle->GetPathRange("m")));
        const AssetBundle::AssetInfo* first = bundle->GetAssetInfo(40);
        CHECK(first != nullptr && first->preloadIndex == 0);
        const AssetBundle::AssetInfo* second = bundle->GetAssetInfo(42);
        CHECK(second != nullptr && second->preloadIndex == 5);
        CHECK(bundle->GetAssetInfo(0) == nullptr && bundle->GetAssetInfo(-1) == nullptr);
    }

    TEST_FIXTURE(AssetBundleObjectFixture, GetPreloadData_AppendsTheSliceInTableOrderAndRefusesOtherIDs)
    {
        AssetBundle* bundle = MakeBundle("preload");
        for (int id : {100, 102, 104, 106})
            bundle->m_PreloadTable.push_back(PPtr<Object>(id));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/sliced", Info(1, 2, 50)));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/empty", Info(3, 0, 52)));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/negative", Info(0, -4, 54)));
        // A damaged slice reaching past the table keeps what the table holds.
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/past", Info(3, 9, 56)));
        bundle->BuildLookupAndNameContainerFromPathContainer();

        struct Case
        {
            int instanceID;
            bool found;
            const char* appended;
        };
        const Case cases[] = {
            {50, true, "7 102 104"}, {52, true, "7"}, {54, true, "7"}, {56, true, "7 106"}, {58, false, "7"},
        };
        for (const Case& c : cases)
        {
            dynamic_array<int> out(kMemTest);
            out.push_back(7);
            CHECK_EQUAL(c.found, bundle->GetPreloadData(c.instanceID, out));
            CHECK_EQUAL(c.appended, DescribeIDs(out));
        }
    }

    TEST_FIXTURE(AssetBundleObjectFixture, StreamedWrite_StoresEveryFieldInOrderWithItsPadding)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        MakeStoredExample()->VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        CHECK_EQUAL(sizeof(kBundleStoredLittleEndian), bytes.size());
        CHECK(bytes.size() == sizeof(kBundleStoredLittleEndian) &&
              memcmp(bytes.data(), kBundleStoredLittleEndian, bytes.size()) == 0);
    }

    TEST_FIXTURE(AssetBundleObjectFixture, StreamedRead_TakesBothByteOrdersAndResetsWhatTheDataLacks)
    {
        AssetBundle* native = MakeBundle("");
        StreamedBinaryRead<false> reader(kBundleStoredLittleEndian, sizeof(kBundleStoredLittleEndian));
        native->VirtualRedirectTransfer(reader);
        CheckStoredExample(*native);
        CHECK_EQUAL(7u, native->m_RuntimeCompatibility);

        const dynamic_array<uint8_t> swappedBytes = SwappedBundleBytes();
        AssetBundle* swapped = MakeBundle("");
        StreamedBinaryRead<true> swappedReader(swappedBytes.data(), swappedBytes.size());
        swapped->VirtualRedirectTransfer(swappedReader);
        CheckStoredExample(*swapped);
        CHECK_EQUAL(7u, swapped->m_RuntimeCompatibility);

        // Reading a second time clears what the first read filled.
        StreamedBinaryRead<false> again(kBundleStoredLittleEndian, sizeof(kBundleStoredLittleEndian));
        native->VirtualRedirectTransfer(again);
        CHECK_EQUAL(1u, native->m_Container.size());
        CHECK_EQUAL(1u, native->m_PreloadTable.size());
    }

    TEST_FIXTURE(AssetBundleObjectFixture, TypeTree_NamesTheStoredFieldsInOrderUnderVersion3)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        MakeStoredExample()->VirtualRedirectTransfer(generator);
        std::string shape;
        DescribeTreeShape(tree.Root(), 0, 1, shape);
        CHECK_EQUAL("Base AssetBundle\n"
                    "  m_Name string\n"
                    "  m_PreloadTable vector\n"
                    "  m_Container map\n"
                    "  m_MainAsset AssetInfo\n"
                    "  m_RuntimeCompatibility unsigned int\n"
                    "  m_AssetBundleName string\n"
                    "  m_Dependencies vector\n"
                    "  m_IsStreamedSceneAssetBundle bool\n"
                    "  m_PathFlags int\n",
                    shape);
        CHECK_EQUAL(3, static_cast<int>(tree.Root().GetNode().m_Version));

        // The container's element: a pair of the path and an AssetInfo.
        const TypeTreeIterator container = tree.Root().FindChild("m_Container");
        CHECK(!container.IsNull());
        if (!container.IsNull())
        {
            std::string element;
            DescribeTreeShape(container, 0, 5, element);
            CHECK_EQUAL("m_Container map\n"
                        "  Array Array\n"
                        "    size int\n"
                        "    data pair\n"
                        "      first string\n"
                        "        Array Array\n"
                        "          size int\n"
                        "          data char\n"
                        "      second AssetInfo\n"
                        "        preloadIndex int\n"
                        "        preloadSize int\n"
                        "        asset PPtr<Object>\n"
                        "          m_FileID int\n"
                        "          m_PathID SInt64\n",
                        element);
        }
    }

    TEST_FIXTURE(AssetBundleObjectFixture, TolerantRead_OfTheCurrentTreeReadsEveryField)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        MakeStoredExample()->VirtualRedirectTransfer(generator);
        AssetBundle* back = MakeBundle("");
        SafeBinaryRead reader(tree, kBundleStoredLittleEndian, sizeof(kBundleStoredLittleEndian));
        back->VirtualRedirectTransfer(reader);
        CHECK(!reader.HasError());
        CheckStoredExample(*back);
        CHECK_EQUAL(7u, back->m_RuntimeCompatibility);
    }

    TEST_FIXTURE(AssetBundleObjectFixture, TolerantRead_OfVersion1BuildsEntriesWithoutSlicesAndKeepsTheRest)
    {
        StoredVersion1Bundle stored;
        stored.container.emplace_back(core::string("assets/b.png", kMemString), PPtr<Object>(0x44));
        stored.container.emplace_back(core::string("assets/a.png", kMemString), PPtr<Object>(0x46));
        stored.container.emplace_back(core::string("assets/a.png", kMemString), PPtr<Object>(0x48));
        TypeTree tree;
        dynamic_array<uint8_t> bytes(kMemTest);
        StoreWithTree(stored, tree, bytes);

        AssetBundle* bundle = MakeStoredExample();
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        bundle->VirtualRedirectTransfer(reader);
        CHECK(!reader.HasError());
        CHECK_EQUAL("old", std::string(bundle->GetName()));
        CHECK_EQUAL("assets/a.png:0:0:70 assets/a.png:0:0:72 assets/b.png:0:0:68", DescribeRange(bundle->GetAll()));
        CHECK_EQUAL(0x33, bundle->m_MainAsset.asset.GetInstanceID());
        CHECK_EQUAL(0, bundle->m_MainAsset.preloadIndex);
        CHECK_EQUAL(0, bundle->m_MainAsset.preloadSize);
        CHECK_EQUAL(0u, bundle->m_RuntimeCompatibility);
        CHECK_EQUAL(3, bundle->m_PathFlags);
        // Not stored by version 1: kept.
        CHECK_EQUAL(1u, bundle->m_PreloadTable.size());
        CHECK_EQUAL("n", std::string(bundle->m_AssetBundleName.c_str()));
        CHECK_EQUAL(1u, bundle->m_Dependencies.size());
        CHECK(bundle->m_IsStreamedSceneAssetBundle);
        // The lookups follow the new entries.
        CHECK_EQUAL("b:0:0:68", DescribeRange(bundle->GetPathRange("b")));
        CHECK(bundle->GetAssetInfo(0x22) == nullptr && bundle->GetAssetInfo(0x48) != nullptr);
    }

    TEST_FIXTURE(AssetBundleObjectFixture, TolerantRead_OfVersion2LeavesTheStampZeroAndMissingPathFlagsAtThree)
    {
        StoredVersion2Bundle stored;
        stored.preloadTable.push_back(PPtr<Object>(0x55));
        TypeTree tree;
        dynamic_array<uint8_t> bytes(kMemTest);
        StoreWithTree(stored, tree, bytes);

        AssetBundle* bundle = MakeBundle("");
        bundle->m_PathFlags = 0;
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        bundle->VirtualRedirectTransfer(reader);
        CHECK(!reader.HasError());
        CHECK_EQUAL(0u, bundle->m_RuntimeCompatibility);
        CHECK_EQUAL(3, bundle->m_PathFlags);
        CHECK_EQUAL("second", std::string(bundle->m_AssetBundleName.c_str()));
        CHECK_EQUAL(1u, bundle->m_PreloadTable.size());
    }

    TEST_FIXTURE(AssetBundleObjectFixture, Remap_RewritesEveryReferenceAndTheTablesFollow)
    {
        AssetBundle* bundle = MakeStoredExample();
        OffsetRemapFunctor functor;
        RemapPPtrTransfer remap(kTransferNone, true);
        remap.SetGenerateIDFunctor(&functor);
        bundle->VirtualRedirectTransfer(remap);
        CHECK_EQUAL(0x11 + 1000, bundle->m_PreloadTable[0].GetInstanceID());
        CHECK_EQUAL(0x22 + 1000, bundle->m_MainAsset.asset.GetInstanceID());
        CHECK_EQUAL(0x22 + 1000, bundle->m_Container.begin()->second.asset.GetInstanceID());
        CHECK(bundle->GetAssetInfo(0x22) == nullptr);
        dynamic_array<int> preload(kMemTest);
        CHECK(bundle->GetPreloadData(0x22 + 1000, preload));
        CHECK_EQUAL("1017", DescribeIDs(preload));
    }

    TEST_FIXTURE(AssetBundleObjectFixture, StoredAssets_AnswerTheirTypeWithoutLoadingAndGetLoadsByType)
    {
        const core::string path = Path("typed.assets");
        StoreObjects(path, {1, 2});
        const int first = manager.GetInstanceIDFromPathAndFileID(path, 1);
        const int second = manager.GetInstanceIDFromPathAndFileID(path, 2);
        AssetBundle* bundle = MakeBundle("typed");
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/one", Info(0, 0, first)));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/one", Info(0, 0, second)));
        bundle->m_Container.insert(AssetBundle::AssetMap::value_type("assets/none", Info(0, 0, 0)));
        bundle->BuildLookupAndNameContainerFromPathContainer();

        CHECK(bundle->GetAssetType(first) == TypeOf<PersistentManagerTestObject>());
        CHECK(bundle->GetAssetType(0x7777) == nullptr);
        CHECK(Object::IDToPointer(first) == nullptr);

        // A type nothing under the path has: the candidates were read and stay.
        CHECK(bundle->GetImpl(TypeOf<AssetBundle>(), "one") == nullptr);
        CHECK(Object::IDToPointer(first) != nullptr && Object::IDToPointer(second) != nullptr);
        Object* found = bundle->GetImpl(TypeOf<Object>(), "ASSETS/ONE");
        CHECK(found != nullptr && found->GetInstanceID() == first);
        CHECK(bundle->GetImpl(TypeOf<Object>(), "none") == nullptr);
    }
}

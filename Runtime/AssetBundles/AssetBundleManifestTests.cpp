#include "Runtime/AssetBundles/AssetBundleManifest.h"

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The manifest "m": names 0 "a" and 1 "b", bundle 1 with variants, and
// bundle 0 with the hash bytes 0x10..0x1f depending on bundle 1.
const uint8_t kManifestStoredLittleEndian[] = {
    0x01, 0x00, 0x00, 0x00, 'm',  0x00, 0x00, 0x00,                        // m_Name
    0x02, 0x00, 0x00, 0x00,                                                // AssetBundleNames count
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 'a', 0x00, 0x00, 0x00, //   0 "a"
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 'b', 0x00, 0x00, 0x00, //   1 "b"
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,                        // AssetBundlesWithVariant {1}
    0x01, 0x00, 0x00, 0x00,                                                // AssetBundleInfos count
    0x00, 0x00, 0x00, 0x00,                                                //   index 0
    0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,                        //   hash, never swapped
    0x18, 0x19, 0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f,                        //
    0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,                        //   dependencies {1}
};
// Offsets of the 32-bit values in the record above.
const size_t kManifestWordOffsets[] = {0, 8, 12, 16, 24, 28, 36, 40, 44, 48, 68, 72};

// The same lists stored out of index order (names 2, 0; variants 3, 1;
// infos 5, 1) as a foreign writer might.
const uint8_t kManifestUnsorted[] = {
    0x00, 0x00, 0x00, 0x00,                                                 // m_Name ""
    0x02, 0x00, 0x00, 0x00,                                                 // names
    0x02, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 'c',  0x00, 0x00, 0x00, //   2 "c"
    0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 'a',  0x00, 0x00, 0x00, //   0 "a"
    0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, // variants 3, 1
    0x02, 0x00, 0x00, 0x00,                                                 // infos
    0x05, 0x00, 0x00, 0x00, 0x55, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //   5
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //
    0x01, 0x00, 0x00, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, //   1
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, //   dependencies 2, 0
    0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                         //
};

std::string JoinManifestNames(const std::vector<core::string>& names)
{
    std::string out;
    for (const core::string& name : names)
        out += std::string(out.empty() ? "" : " ") + name.c_str();
    return out;
}

struct ManifestFixture : ObjectTestFixture
{
    AssetBundleManifest* MakeManifest()
    {
        AssetBundleManifest* manifest = Make<AssetBundleManifest>();
        manifest->SetName("m");
        return manifest;
    }

    // Bundle `index` named `name` depending on `dependencies`.
    static void AddBundle(AssetBundleManifest& manifest, int index, const char* name,
                          std::initializer_list<int> dependencies, uint8_t hashByte = 0)
    {
        manifest.m_AssetBundleNames[index] = name;
        AssetBundleManifest::AssetBundleInfo& info = manifest.m_AssetBundleInfos[index];
        info.AssetBundleHash.hashData.bytes[0] = hashByte;
        for (int dependency : dependencies)
            info.AssetBundleDependencies.insert(dependency);
    }

    AssetBundleManifest* MakeStoredExample()
    {
        AssetBundleManifest* manifest = MakeManifest();
        manifest->m_AssetBundleNames[0] = "a";
        manifest->m_AssetBundleNames[1] = "b";
        manifest->m_AssetBundlesWithVariant.insert(1);
        AssetBundleManifest::AssetBundleInfo& info = manifest->m_AssetBundleInfos[0];
        for (int i = 0; i < 16; ++i)
            info.AssetBundleHash.hashData.bytes[i] = static_cast<uint8_t>(0x10 + i);
        info.AssetBundleDependencies.insert(1);
        return manifest;
    }

    void CheckStoredExample(const AssetBundleManifest& manifest)
    {
        CHECK_EQUAL("m", std::string(manifest.GetName()));
        std::vector<core::string> names;
        manifest.GetAllAssetBundles(names);
        CHECK_EQUAL("a b", JoinManifestNames(names));
        manifest.GetAllAssetBundlesWithVariant(names);
        CHECK_EQUAL("b", JoinManifestNames(names));
        const Hash128 hash = manifest.GetAssetBundleHash("a");
        CHECK_EQUAL(0x10, hash.hashData.bytes[0]);
        CHECK_EQUAL(0x1f, hash.hashData.bytes[15]);
        manifest.CollectDirectDependencies("a", names);
        CHECK_EQUAL("b", JoinManifestNames(names));
    }
};

void DescribeManifestTreeShape(TypeTreeIterator node, int depth, std::string& out)
{
    out += std::string(static_cast<size_t>(depth) * 2, ' ') + node.Name() + " " + node.Type() + "\n";
    // The hash's sixteen bytes are summed up by the first.
    for (TypeTreeIterator child = node.Children(); !child.IsNull(); child = child.Next())
    {
        if (strcmp(child.Name(), "bytes[1]") == 0)
            break;
        DescribeManifestTreeShape(child, depth + 1, out);
    }
}
} // namespace

UNIT_TEST_SUITE(bundles)
{
    TEST_FIXTURE(ManifestFixture, Manifest_IsRegisteredAndHiddenAtCreation)
    {
        AssetBundleManifest* manifest = MakeManifest();
        CHECK_EQUAL(61, static_cast<int>(manifest->GetHideFlags()));
        CHECK_EQUAL(290, TypeOf<AssetBundleManifest>()->GetPersistentTypeID());
        CHECK(TypeOf<AssetBundleManifest>()->GetFactory() != nullptr);
    }

    TEST_FIXTURE(ManifestFixture, Manifest_StreamedFormsStoreEveryTableInIndexOrderInBothByteOrders)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        MakeStoredExample()->VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        CHECK_EQUAL(sizeof(kManifestStoredLittleEndian), bytes.size());
        CHECK(bytes.size() == sizeof(kManifestStoredLittleEndian) &&
              memcmp(bytes.data(), kManifestStoredLittleEndian, bytes.size()) == 0);

        AssetBundleManifest* native = Make<AssetBundleManifest>();
        StreamedBinaryRead<false> reader(kManifestStoredLittleEndian, sizeof(kManifestStoredLittleEndian));
        native->VirtualRedirectTransfer(reader);
        CheckStoredExample(*native);

        dynamic_array<uint8_t> swappedBytes(kMemTest);
        swappedBytes.assign(kManifestStoredLittleEndian,
                            kManifestStoredLittleEndian + sizeof(kManifestStoredLittleEndian));
        for (size_t offset : kManifestWordOffsets)
        {
            std::swap(swappedBytes[offset], swappedBytes[offset + 3]);
            std::swap(swappedBytes[offset + 1], swappedBytes[offset + 2]);
        }
        AssetBundleManifest* swapped = Make<AssetBundleManifest>();
        StreamedBinaryRead<true> swappedReader(swappedBytes.data(), swappedBytes.size());
        swapped->VirtualRedirectTransfer(swappedReader);
        CheckStoredExample(*swapped);
    }

    TEST_FIXTURE(ManifestFixture, Manifest_TypeTreeDescribesTheThreeTablesAndTheTolerantReaderReadsThem)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        MakeStoredExample()->VirtualRedirectTransfer(generator);
        std::string shape;
        DescribeManifestTreeShape(tree.Root(), 0, shape);
        CHECK_EQUAL("Base AssetBundleManifest\n"
                    "  m_Name string\n"
                    "    Array Array\n"
                    "      size int\n"
                    "      data char\n"
                    "  AssetBundleNames map\n"
                    "    Array Array\n"
                    "      size int\n"
                    "      data pair\n"
                    "        first int\n"
                    "        second string\n"
                    "          Array Array\n"
                    "            size int\n"
                    "            data char\n"
                    "  AssetBundlesWithVariant set\n"
                    "    Array Array\n"
                    "      size int\n"
                    "      data int\n"
                    "  AssetBundleInfos map\n"
                    "    Array Array\n"
                    "      size int\n"
                    "      data pair\n"
                    "        first int\n"
                    "        second AssetBundleInfo\n"
                    "          AssetBundleHash Hash128\n"
                    "            bytes[0] UInt8\n"
                    "          AssetBundleDependencies set\n"
                    "            Array Array\n"
                    "              size int\n"
                    "              data int\n",
                    shape);

        AssetBundleManifest* back = Make<AssetBundleManifest>();
        SafeBinaryRead reader(tree, kManifestStoredLittleEndian, sizeof(kManifestStoredLittleEndian));
        back->VirtualRedirectTransfer(reader);
        CHECK(!reader.HasError());
        CheckStoredExample(*back);
    }

    TEST_FIXTURE(ManifestFixture, Manifest_TablesStoredOutOfOrderAreSortedSoLookupsHold)
    {
        AssetBundleManifest* streamed = Make<AssetBundleManifest>();
        StreamedBinaryRead<false> reader(kManifestUnsorted, sizeof(kManifestUnsorted));
        streamed->VirtualRedirectTransfer(reader);

        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        MakeStoredExample()->VirtualRedirectTransfer(generator);
        AssetBundleManifest* tolerant = Make<AssetBundleManifest>();
        SafeBinaryRead safeReader(tree, kManifestUnsorted, sizeof(kManifestUnsorted));
        tolerant->VirtualRedirectTransfer(safeReader);

        for (AssetBundleManifest* manifest : {streamed, tolerant})
        {
            CHECK(manifest->m_AssetBundleNames.find(0) != manifest->m_AssetBundleNames.end() &&
                  std::string(manifest->m_AssetBundleNames.find(0)->second.c_str()) == "a");
            CHECK(manifest->m_AssetBundleNames.find(2) != manifest->m_AssetBundleNames.end() &&
                  std::string(manifest->m_AssetBundleNames.find(2)->second.c_str()) == "c");
            CHECK(manifest->m_AssetBundleInfos.find(5) != manifest->m_AssetBundleInfos.end() &&
                  manifest->m_AssetBundleInfos.find(5)->second.AssetBundleHash.hashData.bytes[0] == 0x55);
            CHECK(manifest->m_AssetBundleInfos.find(1) != manifest->m_AssetBundleInfos.end() &&
                  manifest->m_AssetBundleInfos.find(1)->second.AssetBundleHash.hashData.bytes[0] == 0x11);
            CHECK(manifest->m_AssetBundlesWithVariant.find(1) != manifest->m_AssetBundlesWithVariant.end());
            CHECK(manifest->m_AssetBundlesWithVariant.find(3) != manifest->m_AssetBundlesWithVariant.end());
            std::vector<core::string> names;
            manifest->CollectDirectDependencies("c", names);
            CHECK_EQUAL("", JoinManifestNames(names));
            manifest->m_AssetBundleNames[1] = "b";
            manifest->CollectDirectDependencies("b", names);
            CHECK_EQUAL("a c", JoinManifestNames(names));
        }
    }

    TEST_FIXTURE(ManifestFixture, Manifest_NamesFoldCaseAndSlashesAndListsComeBackSortedByteByByte)
    {
        AssetBundleManifest* manifest = MakeManifest();
        // Indices deliberately not in name order.
        AddBundle(*manifest, 0, "zeta", {});
        AddBundle(*manifest, 1, "levels/forest", {}, 0x42);
        AddBundle(*manifest, 2, "ab", {});
        AddBundle(*manifest, 3, "a", {});
        AddBundle(*manifest, 4, "\xC3\xA9t\xC3\xA9", {});
        manifest->m_AssetBundlesWithVariant.insert(0);
        manifest->m_AssetBundlesWithVariant.insert(3);

        std::vector<core::string> names;
        manifest->GetAllAssetBundles(names);
        CHECK_EQUAL("a ab levels/forest zeta \xC3\xA9t\xC3\xA9", JoinManifestNames(names));
        manifest->GetAllAssetBundlesWithVariant(names);
        CHECK_EQUAL("a zeta", JoinManifestNames(names));

        struct Case
        {
            const char* name;
            int index;
        };
        const Case cases[] = {
            {"levels/forest", 1},
            {"Levels\\Forest", 1},
            {"LEVELS/FOREST", 1},
            {"levels/forest ", -1},
            {"\xC3\xA9t\xC3\xA9", 4},
            {"\xC3\x89t\xC3\x89", -1},
            {"", -1},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.index, manifest->GetAssetBundleIndex(c.name));
        CHECK_EQUAL(0x42, manifest->GetAssetBundleHash("Levels\\Forest").hashData.bytes[0]);
    }

    TEST_FIXTURE(ManifestFixture, Manifest_UnknownNamesGiveEmptyListsAndAZeroHashWithOneWarning)
    {
        AssetBundleManifest* manifest = MakeManifest();
        AddBundle(*manifest, 0, "known", {});
        std::vector<core::string> names;
        names.push_back(core::string("stale"));
        manifest->CollectDirectDependencies("missing", names);
        CHECK(names.empty());
        names.push_back(core::string("stale"));
        manifest->CollectAllDependencies("missing", names);
        CHECK(names.empty());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "AssetBundle with name \"Missing\" doesn't exist in the AssetBundleManifest.");
        CHECK(manifest->GetAssetBundleHash("Missing") == Hash128());
    }

    TEST_FIXTURE(ManifestFixture, Manifest_DependenciesFollowDiamondsAndCyclesOnceAndNeverListTheBundleItself)
    {
        AssetBundleManifest* manifest = MakeManifest();
        // a -> {d, b}, b -> {c}, d -> {c}, c -> {a, e}; e has no record;
        // f depends on itself only.
        AddBundle(*manifest, 0, "a", {3, 1});
        AddBundle(*manifest, 1, "b", {2});
        AddBundle(*manifest, 2, "c", {0, 4});
        AddBundle(*manifest, 3, "d", {2});
        manifest->m_AssetBundleNames[4] = "e";
        AddBundle(*manifest, 5, "f", {5});

        struct Case
        {
            const char* name;
            const char* direct;
            const char* all;
        };
        const Case cases[] = {
            {"a", "b d", "b c d e"}, {"b", "c", "a c d e"}, {"e", "", ""}, {"f", "f", ""}, {"C", "a e", "a b d e"},
        };
        for (const Case& c : cases)
        {
            std::vector<core::string> names;
            manifest->CollectDirectDependencies(c.name, names);
            CHECK_EQUAL(c.direct, JoinManifestNames(names));
            manifest->CollectAllDependencies(c.name, names);
            CHECK_EQUAL(c.all, JoinManifestNames(names));
        }
    }
}

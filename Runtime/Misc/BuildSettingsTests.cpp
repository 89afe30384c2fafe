#include "Runtime/Misc/BuildSettings.h"

#include <cstring>
#include <string>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/NativeTestReporter.h"
#include "Runtime/Testing/Testing.h"

namespace
{
int gBuildSettingsRefusals = 0;

void RecordBuildSettingsRefusal()
{
    ++gBuildSettingsRefusals;
}

// Build settings made fresh, with the process exit of the version gate
// replaced by a counter.
struct BuildSettingsFixture : ObjectTestFixture
{
    BuildSettingsFixture() : previous(BuildSettings::SetIncompatibleDataHandler(RecordBuildSettingsRefusal))
    {
        gBuildSettingsRefusals = 0;
    }
    ~BuildSettingsFixture() { BuildSettings::SetIncompatibleDataHandler(previous); }

    BuildSettings* WithScenes(std::initializer_list<const char*> paths)
    {
        BuildSettings* settings = Make<BuildSettings>();
        for (const char* path : paths)
            settings->scenes.push_back(path);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        return settings;
    }

    template<bool kSwap>
    dynamic_array<uint8_t> Write(BuildSettings& settings)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<kSwap> writer(bytes);
        settings.VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        return bytes;
    }

    BuildSettings::IncompatibleDataHandler previous;
};

// "a|b|c" -> the three scene paths.
std::vector<core::string> SplitScenePaths(const char* spec)
{
    std::vector<core::string> paths;
    std::string all(spec), current;
    for (size_t i = 0; i <= all.size(); ++i)
    {
        if (i == all.size() || all[i] == '|')
        {
            paths.push_back(current.c_str());
            current.clear();
        }
        else
            current += all[i];
    }
    return paths;
}

Hash128 BuildSettingsTestHash(uint32_t seed)
{
    return Hash128(seed, seed + 1, seed + 2, seed + 3);
}

// A stored form with fewer fields, as old or foreign data hold it.
struct StoredBuildSettingsWithoutVersion
{
    std::vector<core::string> scenes;
    static const char* GetTypeString() { return "BuildSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(scenes, "scenes");
    }
};

// The node under `father` with that name, or a null iterator.
TypeTreeIterator BuildSettingsChild(TypeTreeIterator father, const char* name)
{
    return father.IsNull() ? TypeTreeIterator() : father.FindChild(name);
}
} // namespace

UNIT_TEST_SUITE(BuildSettings)
{
    TEST_FIXTURE(BuildSettingsFixture, Defaults_SwitchesOnExceptClusterRendering_AndTheOldestVersion)
    {
        BuildSettings* settings = Make<BuildSettings>();
        CHECK(settings->hasShadows && settings->hasSoftShadows && settings->hasLocalLightShadows);
        CHECK(settings->enableDynamicBatching && settings->isDebugBuild && settings->usesOnMouseEvents);
        CHECK(!settings->hasClusterRendering);
        CHECK_EQUAL("1.6.0", settings->m_Version);
        CHECK_EQUAL(0, settings->GetSceneCount());
        CHECK(settings->GetHashOfType(TypeOf<BuildSettings>()) == Hash128());
        CHECK(settings->GetHashOfScript(BuildSettingsTestHash(1)) == Hash128());
        CHECK_EQUAL(141, TypeOf<BuildSettings>()->GetPersistentTypeID());
    }

    // Scene paths, the query, the build index it designates.
    PARAMETRIC_TEST_SOURCE(GetSceneIndex_ResolvesNamesAndPaths, (const char*, const char*, int))
    {
        const char* two = "Assets/Levels/Main.kavex|Assets/Menu.kavex";
        testCase.WithValues(two, "Main", 0);
        testCase.WithValues(two, "main", 0);
        testCase.WithValues(two, "MAIN", 0);
        testCase.WithValues(two, "Menu", 1);
        testCase.WithName("DisplayPath").WithValues(two, "Levels/Main", 0);
        testCase.WithName("StoredPath").WithValues(two, "assets/levels/main.KAVEX", 0);
        testCase.WithName("NameWithExtension").WithValues(two, "Main.kavex", -1);
        testCase.WithName("DisplayPathWithExtension").WithValues(two, "Levels/Main.kavex", -1);
        testCase.WithName("Empty").WithValues(two, "", -1);
        testCase.WithName("PrefixOfAName").WithValues(two, "Mai", -1);
        testCase.WithName("LowestIndexWins").WithValues("Assets/A/Same.kavex|Assets/B/Same.kavex", "same", 0);
        testCase.WithName("StoredPathsBeforeDisplayPaths").WithValues("Assets/Foo/Bar|Foo/Bar", "Foo/Bar", 1);
        testCase.WithName("DisplayPathOutsideAssets").WithValues("Other/Main.kavex", "Other/Main", 0);
    }

    PARAMETRIC_TEST_FIXTURE(BuildSettingsFixture, GetSceneIndex_ResolvesNamesAndPaths,
                            (const char* scenePaths, const char* name, int expected))
    {
        BuildSettings* settings = Make<BuildSettings>();
        settings->scenes = SplitScenePaths(scenePaths);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        CHECK_EQUAL(expected, settings->GetSceneIndex(name));
    }

    // The conversion, its input, its output.
    PARAMETRIC_TEST_SOURCE(ScenePathConversions, (bool, const char*, const char*))
    {
        testCase.WithValues(true, "Main", "Assets/Main.kavex");
        testCase.WithValues(true, "Levels/Main", "Assets/Levels/Main.kavex");
        testCase.WithName("SixCharacters").WithValues(true, "Assets", "Assets/Assets.kavex");
        testCase.WithName("AlreadyStored").WithValues(true, "ASSETS/x.Kavex", "ASSETS/x.Kavex");
        testCase.WithValues(false, "Assets/Levels/Main.kavex", "Levels/Main");
        testCase.WithValues(false, "ASSETS/Main.kavex", "Main");
        testCase.WithValues(false, "Assets.kavex", "Assets");
        testCase.WithValues(false, "Other/Main.kavex", "Other/Main");
    }

    PARAMETRIC_TEST_FIXTURE(BuildSettingsFixture, ScenePathConversions,
                            (bool toStored, const char* input, const char* expected))
    {
        BuildSettings* settings = Make<BuildSettings>();
        const core::string result = toStored ? settings->ConvertDisplayScenePathToScenePath(input)
                                             : BuildSettings::ConvertScenePathToDisplayScenePath(input);
        CHECK_EQUAL(expected, result);
    }

    TEST_FIXTURE(BuildSettingsFixture, SceneFileNamesAndNames_ByIndexAndByName)
    {
        BuildSettings* settings = WithScenes({"Assets/Levels/Main.kavex", "Assets/Menu.kavex", "Assets/End.kavex"});
        CHECK_EQUAL("level0", settings->GetScenePathName(0));
        CHECK_EQUAL("level2", settings->GetScenePathName(2));
        CHECK_EQUAL("", settings->GetScenePathName(3));
        CHECK_EQUAL("", settings->GetScenePathName(-1));
        CHECK_EQUAL("level1", settings->GetScenePathName(core::string("Menu")));
        CHECK_EQUAL("", settings->GetScenePathName(core::string("Nowhere")));
        CHECK_EQUAL("Main", settings->GetSceneName(0));
        CHECK_EQUAL("", settings->GetSceneName(3));

        // Fewer scenes after a second load drop the surplus names.
        settings->scenes.resize(1);
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        CHECK_EQUAL("", settings->GetScenePathName(1));
    }

    TEST_FIXTURE(BuildSettingsFixture, GetSceneIndexChecked_LogsTheMissingLevel)
    {
        BuildSettings* settings = WithScenes({"Assets/Menu.kavex"});
        CHECK_EQUAL(0, settings->GetSceneIndexChecked("Menu"));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Level Nowhere couldn't be found because it has not been added to the build "
                                     "settings.\nTo add a level to the build settings use the menu File->Build "
                                     "Settings...");
        CHECK_EQUAL(-1, settings->GetSceneIndexChecked("Nowhere"));
    }

    // Every field survives the streamed readers in both byte orders and
    // the tolerant reader; class hashes come back in key order whatever the
    // stored order, with unknown IDs as stand-in types and -1 as no type.
    TEST_FIXTURE(BuildSettingsFixture, StreamedAndTolerantReaders_RestoreEveryField)
    {
        BuildSettings* source = WithScenes({"Assets/A.kavex", "Assets/B.kavex"});
        source->preloadedPlugins = {"libfast.so"};
        source->enabledVRDevices = {"None", "Stereo"};
        source->buildTags = {"nightly"};
        source->buildGUID = KavexGUID(1, 2, 3, 0xFFFFFFFFu);
        source->hasShadows = false;
        source->hasLocalLightShadows = false;
        source->isDebugBuild = false;
        source->hasClusterRendering = true;
        source->m_Version = "5.6.1f1";
        const Kavex::Type* unknown = Kavex::Type::GetDeserializationStubForPersistentTypeID(987654);
        // Out of key order on purpose: the readers sort.
        source->runtimeClassHashes.get_vector().push_back({TypeOf<BuildSettings>(), BuildSettingsTestHash(40)});
        source->runtimeClassHashes.get_vector().push_back({TypeOf<GameObject>(), BuildSettingsTestHash(10)});
        source->runtimeClassHashes.get_vector().push_back({unknown, BuildSettingsTestHash(30)});
        source->runtimeClassHashes.get_vector().push_back({nullptr, BuildSettingsTestHash(20)});
        source->scriptHashes[BuildSettingsTestHash(100)] = BuildSettingsTestHash(200);
        source->scriptHashes[BuildSettingsTestHash(50)] = BuildSettingsTestHash(60);
        source->m_GraphicsAPIs.push_back(17);
        source->m_GraphicsAPIs.push_back(-4);

        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        source->VirtualRedirectTransfer(generator);
        const dynamic_array<uint8_t> plain = Write<false>(*source);
        const dynamic_array<uint8_t> swapped = Write<true>(*source);

        for (int reader = 0; reader < 3; ++reader)
        {
            BuildSettings* read = Make<BuildSettings>();
            if (reader == 0)
            {
                StreamedBinaryRead<false> stream(plain.data(), plain.size());
                read->VirtualRedirectTransfer(stream);
                CHECK_EQUAL(0u, stream.GetBytesLeft());
            }
            else if (reader == 1)
            {
                StreamedBinaryRead<true> stream(swapped.data(), swapped.size());
                read->VirtualRedirectTransfer(stream);
                CHECK_EQUAL(0u, stream.GetBytesLeft());
            }
            else
            {
                SafeBinaryRead tolerant(tree, plain.data(), plain.size());
                read->VirtualRedirectTransfer(tolerant);
            }
            read->AwakeFromLoad(kDefaultAwakeFromLoad);
            CHECK_EQUAL(0, gBuildSettingsRefusals);
            CHECK(read->scenes == source->scenes);
            CHECK_EQUAL("level1", read->GetScenePathName(1));
            CHECK(read->preloadedPlugins == source->preloadedPlugins);
            CHECK(read->enabledVRDevices == source->enabledVRDevices);
            CHECK(read->buildTags == source->buildTags);
            CHECK(read->buildGUID == source->buildGUID);
            CHECK(!read->hasShadows && read->hasSoftShadows && !read->hasLocalLightShadows);
            CHECK(read->enableDynamicBatching && !read->isDebugBuild && read->usesOnMouseEvents);
            CHECK(read->hasClusterRendering);
            CHECK_EQUAL("5.6.1f1", read->m_Version);

            const BuildSettings::ClassHashes::container& hashes = read->runtimeClassHashes.get_vector();
            CHECK_EQUAL(4u, hashes.size());
            if (hashes.size() == 4)
            {
                CHECK(hashes[0].first == nullptr);
                CHECK(hashes[1].first == TypeOf<GameObject>());
                CHECK(hashes[2].first == TypeOf<BuildSettings>());
                CHECK(hashes[3].first == unknown);
            }
            CHECK(read->GetHashOfType(TypeOf<BuildSettings>()) == BuildSettingsTestHash(40));
            CHECK(read->GetHashOfType(unknown) == BuildSettingsTestHash(30));
            CHECK(read->GetHashOfType(nullptr) == BuildSettingsTestHash(20));
            CHECK(read->GetHashOfType(TypeOf<Transform>()) == Hash128());
            CHECK(read->GetHashOfScript(BuildSettingsTestHash(50)) == BuildSettingsTestHash(60));
            CHECK(read->GetHashOfScript(BuildSettingsTestHash(51)) == Hash128());
            CHECK_EQUAL(2u, read->m_GraphicsAPIs.size());
            if (read->m_GraphicsAPIs.size() == 2)
                CHECK_EQUAL(-4, read->m_GraphicsAPIs[1]);
        }
    }

    // The 64-bit player stores a type key in 4 bytes, the type ID itself,
    // and describes it so.
    TEST_FIXTURE(BuildSettingsFixture, TypeKey_IsFourBytesInTheStreamAndTheTypeTree)
    {
        BuildSettings* settings = Make<BuildSettings>();
        settings->m_Version = "5.0.0a1";
        const dynamic_array<uint8_t> empty = Write<false>(*settings);
        settings->runtimeClassHashes.get_vector().push_back({TypeOf<BuildSettings>(), BuildSettingsTestHash(7)});
        const dynamic_array<uint8_t> one = Write<false>(*settings);
        CHECK_EQUAL(empty.size() + 4 + 16, one.size());

        // The pair follows the map's count, which follows the strings.
        const size_t pairStart = empty.size() - 4 - 4; // an empty map and an empty list behind it
        int32_t storedID = 0;
        memcpy(&storedID, one.data() + pairStart, 4);
        CHECK_EQUAL(141, storedID);

        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        settings->VirtualRedirectTransfer(generator);
        TypeTreeIterator map = BuildSettingsChild(tree.Root(), "runtimeClassHashes");
        CHECK(!map.IsNull());
        if (map.IsNull())
            return;
        CHECK_EQUAL("map", std::string(map.Type()));
        TypeTreeIterator pair = BuildSettingsChild(BuildSettingsChild(map, "Array"), "data");
        CHECK_EQUAL("pair", std::string(pair.Type()));
        TypeTreeIterator first = BuildSettingsChild(pair, "first");
        CHECK_EQUAL("Type*", std::string(first.Type()));
        CHECK_EQUAL(4, first.GetNode().m_ByteSize);
        CHECK_EQUAL("Hash128", std::string(BuildSettingsChild(pair, "second").Type()));
        CHECK_EQUAL(1, BuildSettingsChild(tree.Root(), "hasClusterRendering").GetNode().m_ByteSize);
        CHECK_EQUAL(2, tree.Root().GetNode().m_Version);
    }

    // The stored version, and whether this player reads the data.
    PARAMETRIC_TEST_SOURCE(VersionGate_RefusesDataOlderThanFive, (const char*, bool))
    {
        testCase.WithValues("1.6.0", false);
        testCase.WithValues("4.7.2f1", false);
        testCase.WithValues("5.0.0a1", true);
        testCase.WithValues("5.0.0b2", true);
        testCase.WithValues("5.6.1p3", true);
        testCase.WithValues("2017.1.0f3", true);
    }

    PARAMETRIC_TEST_FIXTURE(BuildSettingsFixture, VersionGate_RefusesDataOlderThanFive,
                            (const char* version, bool accepted))
    {
        CHECK_EQUAL(accepted, BuildSettings::IsDataVersionSupported(version));
        BuildSettings* source = WithScenes({"Assets/Main.kavex"});
        source->m_Version = version;
        source->m_GraphicsAPIs.push_back(17);
        const dynamic_array<uint8_t> bytes = Write<false>(*source);

        BuildSettings* read = Make<BuildSettings>();
        StreamedBinaryRead<false> stream(bytes.data(), bytes.size());
        read->VirtualRedirectTransfer(stream);
        CHECK_EQUAL(accepted ? 0 : 1, gBuildSettingsRefusals);
        // A refused read stops behind the version: nothing after it is read.
        CHECK_EQUAL(accepted ? 1u : 0u, read->m_GraphicsAPIs.size());
    }

    TEST_FIXTURE(BuildSettingsFixture, VersionGate_TolerantReadWithoutVersionKeepsTheDefaultAndRefuses)
    {
        StoredBuildSettingsWithoutVersion stored;
        stored.scenes.push_back("Assets/Old.kavex");
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.Transfer(stored, "Base");
        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        writer.Transfer(stored, "Base");
        writer.CompleteWriting();

        BuildSettings* read = Make<BuildSettings>();
        SafeBinaryRead tolerant(tree, bytes.data(), bytes.size());
        read->VirtualRedirectTransfer(tolerant);
        CHECK_EQUAL(1, gBuildSettingsRefusals);
        CHECK_EQUAL("1.6.0", read->m_Version);
        CHECK_EQUAL(1u, read->scenes.size());
    }
}

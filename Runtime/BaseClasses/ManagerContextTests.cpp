#include <cstring>

#include "Runtime/AI/NavMeshSettings.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/GraphicsSettings.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/PreloadManager/ResourceManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentManagerTestWriter.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/FileUtilities.h"

// Managers of the tests' own, put into the slots of engine classes that
// this build does not have.
enum
{
    kManagerTestSettingsID = 910331,
    kManagerTestOtherSettingsID = 910332,
    kManagerTestDerivedSettingsID = 910333,
    kManagerTestLevelID = 910334
};

class ManagerTestSettings : public GlobalGameManager
{
    KAVEX_DECLARE_OBJECT(ManagerTestSettings, GlobalGameManager);

public:
    ManagerTestSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}
    void Reset() override { ++resetCount; }
    void AwakeFromLoad(AwakeFromLoadMode mode) override { awakeMode = mode; }
    int resetCount = 0;
    AwakeFromLoadMode awakeMode = kDefaultAwakeFromLoadInvalid;

protected:
    ~ManagerTestSettings() override {}
};

class ManagerTestOtherSettings : public GlobalGameManager
{
    KAVEX_DECLARE_OBJECT(ManagerTestOtherSettings, GlobalGameManager);

public:
    ManagerTestOtherSettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

protected:
    ~ManagerTestOtherSettings() override {}
};

class ManagerTestDerivedSettings : public ManagerTestSettings
{
    KAVEX_DECLARE_OBJECT(ManagerTestDerivedSettings, ManagerTestSettings);

public:
    ManagerTestDerivedSettings(MemLabelId label, ObjectCreationMode mode) : ManagerTestSettings(label, mode) {}

protected:
    ~ManagerTestDerivedSettings() override {}
};

class ManagerTestLevel : public LevelGameManager
{
    KAVEX_DECLARE_OBJECT(ManagerTestLevel, LevelGameManager);

public:
    ManagerTestLevel(MemLabelId label, ObjectCreationMode mode) : LevelGameManager(label, mode) {}

protected:
    ~ManagerTestLevel() override {}
};

KAVEX_IMPLEMENT_REGISTER_CLASS(ManagerTestSettings, kManagerTestSettingsID, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(ManagerTestOtherSettings, kManagerTestOtherSettingsID, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(ManagerTestDerivedSettings, kManagerTestDerivedSettingsID, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(ManagerTestLevel, kManagerTestLevelID, kTypeNoFlags);

namespace
{
const char* const kManagerTestFile = "managercontexttests-globalgamemanagers";
const char* const kManagerTestAssetsFile = "managercontexttests-globalgamemanagers.assets";

// The slots the player loads before graphics start, in their load order.
const int kSettingsSlotsInLoadOrder[] = {0, 1, 10, 6, 11, 18};

// Starts each test from an empty context whose slot classes are those of
// the build, and puts the process's context back afterwards. Managers left
// in the slots are destroyed, and the test files forgotten.
struct ManagerContextFixture : ObjectTestFixture
{
    ManagerContext saved;

    ManagerContextFixture() : saved(GetManagerContext())
    {
        ManagerContext& context = GetManagerContext();
        for (Object*& manager : context.m_Managers)
            manager = nullptr;
        context.InitializeClasses();
    }
    ~ManagerContextFixture()
    {
        ManagerContext& context = GetManagerContext();
        for (int slot = 0; slot < ManagerContext::kManagerCount; ++slot)
            if (Object* manager = context.m_Managers[slot])
                DestroySingleObject(manager);
        StoredTestFiles::Forget(kManagerTestFile);
        StoredTestFiles::Forget(kManagerTestAssetsFile);
        context = saved;
    }

    void UseSlotClass(int slot, const Kavex::Type* type) { GetManagerContext().m_ManagerTypes[slot] = type; }

    // A live manager standing for local file ID `fileID` of `path`.
    template<class T>
    T* MakeInFile(const char* path, int64_t fileID)
    {
        return Make<T>(GetPersistentManager().GetInstanceIDFromPathAndFileID(path, fileID));
    }
};
} // namespace

UNIT_TEST_SUITE(ManagerContext)
{
    TEST_FIXTURE(ManagerContextFixture, InitializeClasses_FindsTheSlotClassesOfTheBuildOnly)
    {
        ManagerContext& context = GetManagerContext();
        context.m_ManagerTypes[ManagerContext::kAudioManager] = TypeOf<ManagerTestSettings>();
        context.InitializeClasses();
        CHECK_EQUAL(TypeOf<TagManager>(), context.m_ManagerTypes[ManagerContext::kTagManager]);
        CHECK_EQUAL(TypeOf<TimeManager>(), context.m_ManagerTypes[ManagerContext::kTimeManager]);
        CHECK_EQUAL(TypeOf<NavMeshSettings>(), context.m_ManagerTypes[ManagerContext::kNavMeshSettings]);
        CHECK_EQUAL(TypeOf<PlayerSettings>(), context.m_ManagerTypes[ManagerContext::kPlayerSettings]);
        // Known only as stripped classes, or not at all.
        CHECK(context.m_ManagerTypes[ManagerContext::kAudioManager] == nullptr);
        CHECK(context.m_ManagerTypes[ManagerContext::kRenderSettings] == nullptr);
        CHECK_EQUAL("PerformanceReportingManager",
                    core::string(ManagerContext::kSlotClassNames[ManagerContext::kPerformanceReportingManager]));
        CHECK_EQUAL(24, static_cast<int>(ManagerContext::kGlobalManagerCount));
        CHECK_EQUAL(28, static_cast<int>(ManagerContext::kManagerCount));
    }

    TEST_FIXTURE(ManagerContextFixture, SetManagerPtr_StoresAManagerOfTheSlotClass)
    {
        TagManager* tags = Make<TagManager>();
        SetManagerPtrInContext(ManagerContext::kTagManager, tags);
        CHECK_EQUAL(tags, GetTagManager());
        CHECK_EQUAL(static_cast<Object*>(tags), GetManagerFromContext(ManagerContext::kTagManager));
        CHECK_EQUAL(static_cast<Object*>(tags), GetGameManagerIfExists(ManagerContext::kTagManager));
        CHECK(IsManagerContextAvailable(ManagerContext::kTagManager));
        SetManagerPtrInContext(ManagerContext::kTagManager, nullptr);
        CHECK(GetTagManager() == nullptr);
        CHECK(!IsManagerContextAvailable(ManagerContext::kTagManager));
    }

    // An object of another class in a slot would be handed out as the
    // slot's class by its accessor.
    PARAMETRIC_TEST_SOURCE(SetManagerPtr_RefusesAnObjectOfAnotherClass, (int, bool))
    {
        testCase.WithName("LevelManagerInTheTagSlot").WithValues(int(ManagerContext::kTagManager), true);
        testCase.WithName("TagManagerInTheSlotOfAnAbsentClass").WithValues(int(ManagerContext::kAudioManager), false);
    }
    PARAMETRIC_TEST(SetManagerPtr_RefusesAnObjectOfAnotherClass, (int slot, bool storeNavigation))
    {
        ManagerContextFixture fixture;
        TagManager* previous = fixture.Make<TagManager>();
        GetManagerContext().m_Managers[slot] = previous;
        Object* wrong = storeNavigation ? static_cast<Object*>(fixture.Make<NavMeshSettings>())
                                        : static_cast<Object*>(fixture.Make<TagManager>());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "is not stored there");
        SetManagerPtrInContext(slot, wrong);
        CHECK(GetManagerFromContext(slot) == nullptr);
    }

    TEST_FIXTURE(ManagerContextFixture, DestroyingAManager_EmptiesEverySlotHoldingIt)
    {
        TagManager* tags = Make<TagManager>();
        TagManager* other = Make<TagManager>();
        ManagerContext& context = GetManagerContext();
        context.m_Managers[ManagerContext::kTagManager] = tags;
        context.m_Managers[ManagerContext::kAudioManager] = tags;
        context.m_Managers[ManagerContext::kTimeManager] = other;
        DestroySingleObject(tags);
        CHECK(context.m_Managers[ManagerContext::kTagManager] == nullptr);
        CHECK(context.m_Managers[ManagerContext::kAudioManager] == nullptr);
        CHECK_EQUAL(static_cast<Object*>(other), context.m_Managers[ManagerContext::kTimeManager]);
    }

    TEST_FIXTURE(ManagerContextFixture, LoadSettings_FillsTheSixSlotsFromLiveAndStoredManagers)
    {
        for (int slot : kSettingsSlotsInLoadOrder)
        {
            UseSlotClass(slot, TypeOf<ManagerTestSettings>());
            MakeInFile<ManagerTestSettings>(kManagerTestFile, slot + 1);
        }
        // The build settings only in the file: read back from it.
        Object* stored =
            Object::IDToPointer(GetPersistentManager().GetInstanceIDFromPathAndFileID(kManagerTestFile, 11));
        const int storedID = stored->GetInstanceID();
        CHECK(StoredTestFiles::WriteObject(*stored));
        UnloadObject(stored);
        CHECK(Object::IDToPointer(storedID) == nullptr);

        CHECK_EQUAL("", PlayerLoadSettingsAndInput(kManagerTestFile));
        for (int slot : kSettingsSlotsInLoadOrder)
        {
            Object* manager = GetManagerFromContext(slot);
            CHECK(manager != nullptr && manager->Is<ManagerTestSettings>());
        }
        Object* reread = GetManagerFromContext(ManagerContext::kBuildSettings);
        CHECK(reread != nullptr && reread->GetInstanceID() == storedID);
        // Only these six are loaded here.
        CHECK(GetManagerFromContext(ManagerContext::kTagManager) == nullptr);
    }

    TEST_FIXTURE(ManagerContextFixture, LoadSettings_StopsAtAManagerOfAnotherClassAndNamesIt)
    {
        for (int slot : kSettingsSlotsInLoadOrder)
        {
            UseSlotClass(slot, TypeOf<ManagerTestSettings>());
            if (slot == ManagerContext::kBuildSettings)
                MakeInFile<ManagerTestOtherSettings>(kManagerTestFile, slot + 1);
            else
                MakeInFile<ManagerTestSettings>(kManagerTestFile, slot + 1);
        }
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "The serialized file 'managercontexttests-globalgamemanagers' is damaged: it holds a "
            "ManagerTestOtherSettings at path ID 11, where its BuildSettings should be.");
        CHECK_EQUAL(
            "Failed to load BuildSettings (internal index #10).\r\nMost likely data file is corrupted, or built "
            "with mismatching\r\neditor and platform support versions.",
            PlayerLoadSettingsAndInput(kManagerTestFile));
        CHECK(GetManagerFromContext(ManagerContext::kPlayerSettings) != nullptr);
        CHECK(GetManagerFromContext(ManagerContext::kInputManager) != nullptr);
        CHECK(GetManagerFromContext(ManagerContext::kBuildSettings) == nullptr);
        // Later slots are not reached.
        CHECK(GetManagerFromContext(ManagerContext::kGraphicsSettings) == nullptr);
    }

    TEST_FIXTURE(ManagerContextFixture, LoadSettings_WithoutTheSlotClassesFailsAtThePlayerSettings)
    {
        // As in this build: none of the six classes exists yet.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "The serialized file 'managercontexttests-globalgamemanagers' cannot be read: it "
                                     "is missing, where the file that holds the PlayerSettings should be.");
        CHECK_EQUAL("Failed to load PlayerSettings (internal index #0).\r\nMost likely data file is corrupted, or "
                    "built with mismatching\r\neditor and platform support versions.",
                    PlayerLoadSettingsAndInput(kManagerTestFile));
    }

    TEST_FIXTURE(ManagerContextFixture, LoadGlobalManagers_LoadsTheSlotsOfTheMaskThenNeedsThePreloadData)
    {
        TagManager* tags = MakeInFile<TagManager>(kManagerTestFile, ManagerContext::kTagManager + 1);
        UseSlotClass(ManagerContext::kTimeManager, TypeOf<ManagerTestSettings>());
        MakeInFile<ManagerTestSettings>(kManagerTestFile, ManagerContext::kTimeManager + 1);

        const unsigned everythingButTime = ~(1u << ManagerContext::kTimeManager);
        // A global manager the file leaves out is no fault; the preload data is.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "The serialized file 'managercontexttests-globalgamemanagers.assets' cannot be "
                                     "read: it is missing, where the file that holds the PreloadData should be.");
        CHECK_EQUAL("PreloadData is missing. It should always be there.",
                    PlayerLoadGlobalManagers(kManagerTestFile, kManagerTestAssetsFile, everythingButTime));
        CHECK_EQUAL(tags, GetTagManager());
        CHECK(GetManagerFromContext(ManagerContext::kTimeManager) == nullptr);
        // Slots whose class is absent are skipped, whatever the mask says.
        CHECK(GetManagerFromContext(ManagerContext::kInputManager) == nullptr);
    }

    TEST_FIXTURE(ManagerContextFixture, LoadGlobalManagers_LoadsThePreloadListThenTheWholeAssetsFile)
    {
        // Stored in the assets file, not live: loading them reads them back.
        auto storeInAssets = [](Object* object)
        {
            const int id = object->GetInstanceID();
            StoredTestFiles::WriteObject(*object);
            UnloadObject(object);
            return id;
        };
        const int listed = storeInAssets(MakeInFile<ObjectTestBase>(kManagerTestAssetsFile, 7));
        const int unlisted = storeInAssets(MakeInFile<ObjectTestBase>(kManagerTestAssetsFile, 8));
        PreloadData* preload = MakeInFile<PreloadData>(kManagerTestAssetsFile, 1);
        preload->m_Assets.push_back(PPtr<Object>());
        preload->m_Assets.back().SetInstanceID(listed);

        CHECK_EQUAL("", PlayerLoadGlobalManagers(kManagerTestFile, kManagerTestAssetsFile, ~0u));
        CHECK(Object::IDToPointer(listed) != nullptr);
        CHECK(Object::IDToPointer(unlisted) != nullptr);
        Track(Object::IDToPointer(listed));
        Track(Object::IDToPointer(unlisted));
    }

    // A manager stored under another path ID than its slot's is not found
    // there: the default made later would hide the damage, so the file is
    // named with where the manager is. A folder in place of the assets file
    // is named as such.
    TEST_FIXTURE(ManagerContextFixture, LoadGlobalManagers_NamesAManagerAtAnotherPathIDAndAFolderForTheAssets)
    {
        UseSlotClass(ManagerContext::kTimeManager, TypeOf<ManagerTestSettings>());
        Object* misplaced = MakeInFile<ManagerTestSettings>(kManagerTestFile, 2147483654LL);
        CHECK(StoredTestFiles::WriteObject(*misplaced));
        UnloadObject(misplaced);
        const core::string assets = StoredTestFiles::Locate(kManagerTestAssetsFile);
        CHECK(CreateDirectoryRecursive(assets));

        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "The serialized file 'managercontexttests-globalgamemanagers' is damaged: it holds its "
            "TimeManager at path ID 2147483654 instead of 8; it was not used.");
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "' cannot be read: it is a directory, where the file that holds the PreloadData should be.");
        CHECK_EQUAL(
            "PreloadData is missing. It should always be there.",
            PlayerLoadGlobalManagers(kManagerTestFile, kManagerTestAssetsFile, 1u << ManagerContext::kTimeManager));
        CHECK(GetManagerFromContext(ManagerContext::kTimeManager) == nullptr);
        CHECK(DeleteFileOrDirectory(assets));
    }

    // The reader refuses a newer file without a line of its own.
    TEST_FIXTURE(ManagerContextFixture, LoadGlobalManagers_NamesANewerAssetsFile)
    {
        CHECK(StoredTestFiles::Store(kManagerTestAssetsFile, TestSerializedFile(18)));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Failed to load 'managercontexttests-globalgamemanagers.assets' because its "
                                     "serialized file version is higher than what this version of Kavex supports.");
        CHECK_EQUAL("PreloadData is missing. It should always be there.",
                    PlayerLoadGlobalManagers(kManagerTestFile, kManagerTestAssetsFile, 0u));
    }

    TEST_FIXTURE(ManagerContextFixture, PreloadData_GivesItsInstanceIDsInListOrder)
    {
        PreloadData* preload = Make<PreloadData>();
        dynamic_array<int> ids(kMemTest);
        ids.push_back(99);
        preload->GetInstanceIDArray(ids);
        CHECK_EQUAL(0u, ids.size());
        CHECK(ids.get_memory_label().identifier == kMemTest.identifier);
        const int expected[] = {-20, 44, 0};
        for (int id : expected)
        {
            preload->m_Assets.push_back(PPtr<Object>());
            preload->m_Assets.back().SetInstanceID(id);
        }
        preload->GetInstanceIDArray(ids);
        CHECK_EQUAL(3u, ids.size());
        for (size_t i = 0; i < ids.size() && i < 3; ++i)
            CHECK_EQUAL(expected[i], ids[i]);
    }

    TEST_FIXTURE(ManagerContextFixture, PreloadData_ReadsBackItsListAndDependencies)
    {
        PreloadData* preload = MakeInFile<PreloadData>(kManagerTestAssetsFile, 1);
        const int id = preload->GetInstanceID();
        preload->SetName("preload");
        const int listed[] = {MakeInFile<ObjectTestBase>(kManagerTestAssetsFile, 2)->GetInstanceID(),
                              MakeInFile<ObjectTestBase>(kManagerTestAssetsFile, 3)->GetInstanceID()};
        for (int listedID : listed)
        {
            preload->m_Assets.push_back(PPtr<Object>());
            preload->m_Assets.back().SetInstanceID(listedID);
        }
        preload->m_Dependencies.emplace_back();
        preload->m_Dependencies.back() = "bundle";
        CHECK(StoredTestFiles::WriteObject(*preload));
        UnloadObject(preload);

        PreloadData* back =
            dynamic_pptr_cast<PreloadData*>(GetPersistentManager().ReadObject(id, kDefaultAwakeFromLoadInvalid));
        Track(back);
        CHECK_NOT_NULL(back);
        if (back == nullptr)
            return;
        CHECK_EQUAL("preload", core::string(back->GetName()));
        dynamic_array<int> ids(kMemTest);
        back->GetInstanceIDArray(ids);
        CHECK(ids.size() == 2 && ids[0] == listed[0] && ids[1] == listed[1]);
        CHECK(back->m_Dependencies.size() == 1 && strcmp(back->m_Dependencies[0].c_str(), "bundle") == 0);
    }

    TEST_FIXTURE(ManagerContextFixture, CreateMissing_MakesResetAwokenNamedManagersForEmptySlotsOnly)
    {
        TagManager* existing = Make<TagManager>();
        UseSlotClass(ManagerContext::kTimeManager, TypeOf<ManagerTestSettings>());
        UseSlotClass(ManagerContext::kInputManager, TypeOf<GlobalGameManager>()); // abstract: skipped
        UseSlotClass(ManagerContext::kAudioManager, TypeOf<TagManager>());
        UseSlotClass(ManagerContext::kPlayerSettings, nullptr); // a class this build lacks
        GetManagerContext().m_Managers[ManagerContext::kAudioManager] = existing;

        CreateMissingGlobalGameManagers();

        CHECK_EQUAL(static_cast<Object*>(existing), GetManagerFromContext(ManagerContext::kAudioManager));
        CHECK(GetManagerFromContext(ManagerContext::kInputManager) == nullptr);
        CHECK(GetManagerFromContext(ManagerContext::kPlayerSettings) == nullptr);
        CHECK(GetManagerFromContext(ManagerContext::kNavMeshSettings) == nullptr); // a level slot

        ManagerTestSettings* made =
            static_cast<ManagerTestSettings*>(GetManagerFromContext(ManagerContext::kTimeManager));
        CHECK(made != nullptr && made->Is<ManagerTestSettings>());
        if (made == nullptr)
            return;
        CHECK(made->GetInstanceID() != 0);
        CHECK_EQUAL(static_cast<Object*>(made), Object::IDToPointer(made->GetInstanceID()));
        CHECK_EQUAL(1, made->resetCount);
        CHECK_EQUAL(kDefaultAwakeFromLoad, made->awakeMode);
        CHECK_EQUAL("ManagerTestSettings", core::string(made->GetName()));
        TagManager* tags = GetTagManager();
        CHECK(tags != nullptr && tags != existing);
    }

    TEST_FIXTURE(ManagerContextFixture, Validate_ReportsSurplusAndMissingClassesInSlotOrderInOneError)
    {
        UseSlotClass(ManagerContext::kTimeManager, TypeOf<ManagerTestOtherSettings>());
        Make<TagManager>();
        Make<TagManager>();
        // Between the two slots named below; present, so not reported.
        Make<GraphicsSettings>();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Multiple managers are loaded of type: TagManager\n"
                                     "No managers are loaded of type: ManagerTestOtherSettings\n");
        ValidateGlobalGameManagers();
    }

    TEST_FIXTURE(ManagerContextFixture, Validate_IsQuietWithOneManagerOfEachClass)
    {
        UseSlotClass(ManagerContext::kTimeManager, TypeOf<ManagerTestSettings>());
        Make<TagManager>();
        Make<DelayedCallManager>();
        Make<BuildSettings>();
        Make<InputManager>();
        Make<QualitySettings>();
        Make<PlayerSettings>();
        Make<ResourceManager>();
        Make<GraphicsSettings>();
        Make<RuntimeInitializeOnLoadManager>();
        // A subclass counts for its base's slot.
        Make<ManagerTestDerivedSettings>();
        ValidateGlobalGameManagers();
        CHECK(GetManagerFromContext(ManagerContext::kTagManager) == nullptr);
    }

    TEST_FIXTURE(ManagerContextFixture, Assign_PutsAGlobalManagerInTheSlotOfExactlyItsClass)
    {
        UseSlotClass(ManagerContext::kTimeManager, TypeOf<ManagerTestSettings>());
        TagManager* first = Make<TagManager>();
        TagManager* second = Make<TagManager>();
        AssignGlobalGameManager(first);
        AssignGlobalGameManager(first);
        CHECK_EQUAL(first, GetTagManager());

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "GlobalGameManager of type 'TagManager' already exists.");
        AssignGlobalGameManager(second);
        CHECK_EQUAL(second, GetTagManager());

        // Neither a subclass of a slot's class, nor a level manager, nor null.
        AssignGlobalGameManager(Make<ManagerTestDerivedSettings>());
        AssignGlobalGameManager(Make<NavMeshSettings>());
        AssignGlobalGameManager(nullptr);
        CHECK(GetManagerFromContext(ManagerContext::kTimeManager) == nullptr);
        CHECK(GetManagerFromContext(ManagerContext::kNavMeshSettings) == nullptr);
    }

    TEST_FIXTURE(ManagerContextFixture, CollectLevelManagers_AppendsInSlotOrderAndAsksWhatGoesIntoABuild)
    {
        UseSlotClass(ManagerContext::kRenderSettings, TypeOf<ManagerTestLevel>());
        ManagerTestLevel* level = Make<ManagerTestLevel>();
        NavMeshSettings* navigation = Make<NavMeshSettings>();
        SetManagerPtrInContext(ManagerContext::kRenderSettings, level);
        SetManagerPtrInContext(ManagerContext::kNavMeshSettings, navigation);
        SetManagerPtrInContext(ManagerContext::kTagManager, Make<TagManager>());

        dynamic_array<int> ids(kMemTest);
        ids.push_back(42);
        CollectLevelGameManagers(ids, false);
        CHECK_EQUAL(3u, ids.size());
        if (ids.size() == 3)
        {
            CHECK_EQUAL(42, ids[0]);
            CHECK_EQUAL(level->GetInstanceID(), ids[1]);
            CHECK_EQUAL(navigation->GetInstanceID(), ids[2]);
        }

        // Navigation settings without navigation data stay out of a build.
        ids.clear();
        CollectLevelGameManagers(ids, true);
        CHECK_EQUAL(1u, ids.size());

        ObjectTestBase* data = Make<ObjectTestBase>();
        navigation->SetNavMeshData(data);
        ids.clear();
        CollectLevelGameManagers(ids, true);
        CHECK_EQUAL(2u, ids.size());

        // Data that no longer exists does not count.
        DestroySingleObject(data);
        ids.clear();
        CollectLevelGameManagers(ids, true);
        CHECK_EQUAL(1u, ids.size());
    }

    TEST_FIXTURE(ManagerContextFixture, ManagerKinds_AreNamedAfterTheirClassAndStoreNothing)
    {
        ManagerTestSettings* settings = Make<ManagerTestSettings>();
        CHECK_EQUAL("ManagerTestSettings", core::string(settings->GetName()));
        settings->SetName("Other");
        CHECK_EQUAL("ManagerTestSettings", core::string(settings->GetName()));
        CHECK_EQUAL("ManagerTestLevel", core::string(Make<ManagerTestLevel>()->GetName()));
        CHECK(settings->ShouldWriteForBuild());
    }

    // A manager kind stores nothing of its own: a concrete manager's
    // stored form starts with its own fields.
    PARAMETRIC_TEST_SOURCE(ManagerKinds_StoreAnEmptyBaseNamedAfterTheKind, (bool, const char*))
    {
        testCase.WithName("Global").WithValues(true, "GlobalGameManager");
        testCase.WithName("Level").WithValues(false, "LevelGameManager");
    }
    PARAMETRIC_TEST(ManagerKinds_StoreAnEmptyBaseNamedAfterTheKind, (bool global, const char* kindName))
    {
        ManagerContextFixture fixture;
        Object* manager = global ? static_cast<Object*>(fixture.Make<ManagerTestSettings>())
                                 : static_cast<Object*>(fixture.Make<ManagerTestLevel>());
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        manager->VirtualRedirectTransfer(generator);
        CHECK_EQUAL("Base", tree.Root().Name());
        CHECK_EQUAL(kindName, tree.Root().Type());
        CHECK_EQUAL(0u, size_t(GetTypeChildrenCount(tree.Root())));

        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        manager->VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        CHECK_EQUAL(0u, bytes.size());

        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        manager->VirtualRedirectTransfer(reader);
        CHECK(!reader.HasError());
    }
}

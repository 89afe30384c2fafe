#include "Runtime/Mono/MonoManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommandQueue.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/NativeTestReporter.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
const char* const kBrokenScriptAssembly = "Assembly-CSharp-Broken.dll";

// A data folder of its own (the current directory while the test runs)
// whose "Managed" folder holds copies of the built engine assemblies, and a
// fresh scripting manager that stands in the manager context for the test.
// The runtime keeps the assemblies it has loaded, so the copies load as the
// same assemblies; what the test breaks is a file of its own folder. At the
// end the run's manager is put back and its classes, maps and traits are
// built again.
// Put back last, after the test's manager is gone: its clean-up removes
// the log preprocessor that the run's manager installed.
struct LogPreprocessorRestore
{
    LogPreprocessor previous = GetLogPreprocessor();
    ~LogPreprocessorRestore() { RegisterLogPreprocessor(previous); }
};

struct ManagedFolderFixture : LogPreprocessorRestore, ObjectTestFixture, TestFixtureWithFileSystemSupport
{
    ManagedFolderFixture()
        : previousManager(GetMonoManagerPtr()), previousDirectory(File::GetCurrentDirectory()),
          builtManaged(AppendPathName(GetFileSystem().GetApplicationFolder(), "Data/Managed"))
    {
        CreateDirectory(AppendPathName(GetTemporaryRoot(), "Managed"));
        for (const char* name : kEngineAssemblyNames)
            CopyIntoManaged(name);
        File::SetCurrentDirectory(GetTemporaryRoot());
        manager = Make<MonoManager>();
        SetManagerPtrInContext(ManagerContext::kMonoManager, manager);
    }

    ~ManagedFolderFixture()
    {
        File::SetCurrentDirectory(previousDirectory);
        SetManagerPtrInContext(ManagerContext::kMonoManager, previousManager);
        previousManager->RebuildCommonMonoClasses();
        previousManager->RebuildNativeTypeToScriptingClass();
        RebuildTransferFunctionScriptingTraitsCache();
    }

    void CopyIntoManaged(const char* name)
    {
        core::string bytes;
        CHECK(ReadStringFromFile(bytes, AppendPathName(builtManaged, name)));
        CHECK(WriteBytesToFile(bytes.c_str(), static_cast<uint32_t>(bytes.size()),
                               AppendPathName(AppendPathName(GetTemporaryRoot(), "Managed"), name)));
    }

    void WriteGarbage(const char* name)
    {
        const char garbage[] = "this is no assembly";
        CHECK(WriteBytesToFile(garbage, sizeof(garbage),
                               AppendPathName(AppendPathName(GetTemporaryRoot(), "Managed"), name)));
    }

    // The engine table, the slot never loaded, then `game`.
    void SetNames(std::initializer_list<const char*> game)
    {
        std::vector<core::string> names(kEngineAssemblyNames, kEngineAssemblyNames + kEngineAssemblyCount);
        names.push_back(core::string());
        for (const char* name : game)
            names.push_back(name);
        dynamic_array<int> types(kMemTempAlloc);
        types.resize_initialized(names.size(), kEngineAssembly);
        manager->SetAssemblyNamesAndTypes(names, types);
    }

    MonoManager* previousManager;
    core::string previousDirectory;
    core::string builtManaged;
    MonoManager* manager = nullptr;
};

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}
} // namespace

UNIT_TEST_SUITE(MonoManager)
{
    TEST_FIXTURE(ManagedFolderFixture, ReloadAssembly_GameAssemblyMissingFromManaged_IsSkippedWithoutError)
    {
        SetNames({"Assembly-CSharp-Missing.dll"});
        Testing::ConsoleCapture console;
        CHECK_EQUAL(MonoManager::kEverythingLoaded, manager->ReloadAssembly(true));
        CHECK(Contains(console.Text(), "Begin MonoManager ReloadAssembly\n"));
        CHECK(Contains(console.Text(), "- Completed reload, in "));
        CHECK(!Contains(console.Text(), "Assembly-CSharp-Missing"));
        CHECK(manager->GetAssembly(kFirstGameAssemblyIndex) == nullptr);
        CHECK_EQUAL("", manager->GetAssemblyName(kFirstGameAssemblyIndex));
        // The engine assemblies and the maps are there.
        CHECK_EQUAL("KavexEngine.CoreModule.dll", manager->GetAssemblyName(1));
        CHECK(manager->GetAssembly(0) != nullptr);
        CHECK(GetCommonScriptingClasses().string != nullptr);
        CHECK(TypeToScriptingClassIncludingBasicTypes(TypeOf<Object>()) == GetCoreScriptingClasses().object);
    }

    TEST_FIXTURE(ManagedFolderFixture, ReloadAssembly_CorruptGameAssembly_ReportsItAndLoadsTheOthers)
    {
        WriteGarbage(kBrokenScriptAssembly);
        CopyIntoManaged("Assembly-CSharp.dll");
        SetNames({kBrokenScriptAssembly, "Assembly-CSharp.dll"});
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog,
                                     "Loading script assembly \"Managed/Assembly-CSharp-Broken.dll\" failed!");
        Testing::ConsoleCapture console;
        CHECK_EQUAL(MonoManager::kFailedLoadingScriptAssemblies, manager->ReloadAssembly(true));
        // Refused by the image check before the runtime sees the bytes.
        CHECK(Contains(console.Text(),
                       "Managed/Assembly-CSharp-Broken.dll' is damaged: its size of 20 bytes is outside "));
        CHECK(!Contains(console.Text(), "Failed loading assembly"));
        CHECK(manager->GetAssembly(kFirstGameAssemblyIndex) == nullptr);
        CHECK_EQUAL("Assembly-CSharp.dll", manager->GetAssemblyName(kFirstGameAssemblyIndex + 1));
        CHECK(Contains(console.Text(), "- Completed reload, in "));
    }

    TEST_FIXTURE(ManagedFolderFixture, ReloadAssembly_CorruptEngineModule_StopsBeforeTheScriptHalf)
    {
        WriteGarbage("KavexEngine.AIModule.dll");
        SetNames({});
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog,
                                     "Loading script assembly \"Managed/KavexEngine.AIModule.dll\" failed!");
        Testing::ConsoleCapture console;
        CHECK_EQUAL(MonoManager::kFailedLoadingEngineOrEditorAssemblies, manager->ReloadAssembly(true));
        // Refused by the image check before the runtime sees the bytes.
        CHECK(
            Contains(console.Text(), "Managed/KavexEngine.AIModule.dll' is damaged: its size of 20 bytes is outside "));
        CHECK(!Contains(console.Text(), "Failed loading assembly"));
        CHECK(!Contains(console.Text(), "- Completed reload"));
        for (int i = 0; i < kFirstGameAssemblyIndex; ++i)
            CHECK(manager->GetAssembly(i) == nullptr);
        CHECK(manager->nativeTypeToScriptingClass.empty());
        CHECK(manager->GetCommonClasses().string == nullptr);
    }

    TEST_FIXTURE(ManagedFolderFixture, ReloadAssembly_Twice_LogsTheErrorAndLoadsEverythingAgain)
    {
        SetNames({});
        CHECK_EQUAL(MonoManager::kEverythingLoaded, manager->ReloadAssembly(true));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Reload Assembly may not be called multiple times in the player");
        Testing::ConsoleCapture console;
        CHECK_EQUAL(MonoManager::kEverythingLoaded, manager->ReloadAssembly(false));
        CHECK(Contains(console.Text(), "Managed/KavexEngine.dll into Kavex Child Domain\n"));
        CHECK(Contains(console.Text(), "Managed/KavexEngine.SpriteMaskModule.dll into Kavex Child Domain\n"));
        CHECK(manager->GetAssembly(kEngineAssemblyCount - 1) != nullptr);
    }

    TEST_FIXTURE(ManagedFolderFixture, LoadAssemblies_WithoutNames_LoadsNothing)
    {
        dynamic_bitset mask(kMemTempAlloc);
        MonoManager::GetSystemAssemblyMask(true, mask);
        Testing::ConsoleCapture console;
        CHECK(!manager->LoadAssemblies(mask));
        CHECK(manager->GetAssemblyImages().empty());
        CHECK_EQUAL("", console.Text());
    }

    TEST_FIXTURE(ManagedFolderFixture, Masks_SetTheEngineBitsAndTheGameAssembliesOnDisk)
    {
        CopyIntoManaged("Assembly-CSharp.dll");
        SetNames({"Assembly-CSharp-Missing.dll", "Assembly-CSharp.dll", "Assembly-CSharp-Folder.dll"});
        CreateDirectory(AppendPathName(AppendPathName(GetTemporaryRoot(), "Managed"), "Assembly-CSharp-Folder.dll"));
        dynamic_bitset mask(kMemTempAlloc);
        manager->GetAvailableDllAssemblyMask(mask);
        CHECK_EQUAL(43u, mask.size());
        CHECK(mask.test(0) && mask.test(kEngineAssemblyCount - 1));
        CHECK(!mask.test(kEngineAssemblyCount));
        CHECK(!mask.test(kFirstGameAssemblyIndex));
        CHECK(mask.test(kFirstGameAssemblyIndex + 1));
        // Not a file, but there: its load names it.
        CHECK(mask.test(kFirstGameAssemblyIndex + 2));

        MonoManager::GetSystemAssemblyMask(false, mask);
        CHECK_EQUAL(40u, mask.size());
        CHECK(!mask.test(0));
    }

    TEST_FIXTURE(ManagedFolderFixture, IsThisFileAnAssemblyThatCouldChange_OnlyTheGameAssemblies)
    {
        SetNames({"Assembly-CSharp.dll"});
        struct Case
        {
            const char* path;
            bool expected;
        } cases[] = {
            {"Managed/Assembly-CSharp.dll", true}, {"Managed\\Assembly-CSharp.dll", true},
            {"Managed/KavexEngine.dll", false},    {"Managed/KavexEngine.CoreModule.dll", false},
            {"Managed/Other.dll", false},
        };
        for (const Case& c : cases)
        {
            core::string path(c.path);
            CHECK_MSG(manager->IsThisFileAnAssemblyThatCouldChange(path) == c.expected, c.path);
        }
        core::string absolute = AppendPathName(GetTemporaryRoot(), "Managed/Assembly-CSharp.dll");
        CHECK(manager->IsThisFileAnAssemblyThatCouldChange(absolute));
    }

    TEST_FIXTURE(ObjectTestFixture, AssemblyTable_IndexQueriesOutsideTheTable)
    {
        MonoManager* manager = Make<MonoManager>();
        std::vector<core::string> names(kEngineAssemblyNames, kEngineAssemblyNames + kEngineAssemblyCount);
        names.push_back("");
        names.push_back("Assembly-CSharp.dll");
        dynamic_array<int> types(kMemTempAlloc);
        types.push_back(kEngineAssembly);
        types.push_back(kScriptAssembly);
        manager->SetAssemblyNamesAndTypes(names, types);
        CHECK_EQUAL(kOtherAssembly, manager->GetAssemblyType(-1));
        CHECK_EQUAL(kOtherAssembly, manager->GetAssemblyType(2));
        CHECK_EQUAL(kScriptAssembly, manager->GetAssemblyType(1));
        CHECK_EQUAL(40, manager->GetAssemblyIndexFromAssemblyName("Assembly-CSharp.dll"));
        CHECK_EQUAL(-1, manager->GetAssemblyIndexFromAssemblyName("assembly-csharp.dll"));
        CHECK_EQUAL("", manager->GetAssemblyName(40)); // named, not loaded
        CHECK_EQUAL("Managed/Assembly-CSharp.dll", manager->GetAssemblyPath(40));
        CHECK(manager->GetAssembly(-1) == nullptr);
        CHECK_EQUAL(-1, manager->GetAssemblyIndexFromImage(reinterpret_cast<MonoImage*>(manager)));
        CHECK_EQUAL("", manager->GetAssemblyIdentifierFromImage(reinterpret_cast<MonoImage*>(manager)));
    }

    TEST(ClassLookups_OfTheRunsManager_FollowTheAssemblyTable)
    {
        const MonoManager& manager = *GetMonoManagerPtr();
        MonoClass* placeholder =
            manager.GetMonoClassWithAssemblyName("ModulePlaceholder", "KavexEngine", "KavexEngine.dll");
        CHECK(placeholder != nullptr);
        // Not in the main engine assembly: found in the first module that has it.
        CHECK_EQUAL(2, manager.GetAssemblyIndexFromImage(mono_class_get_image(placeholder)));
        MonoClass* collision = manager.GetMonoClassWithAssemblyName("Collision", "KavexEngine", "KavexEngine.dll");
        CHECK(collision != nullptr);
        if (collision != nullptr)
            CHECK_EQUAL(3, manager.GetAssemblyIndexFromImage(mono_class_get_image(collision)));
        CHECK(manager.GetMonoClassWithAssemblyName("Collision", "KavexEngine", "KavexEngine.NoSuchModule.dll") ==
              nullptr);
        CHECK(manager.GetMonoClassWithAssemblyName("String", "System", "mscorlib.dll") == mono_get_string_class());
        // An assembly outside the table is found among the loaded ones.
        CHECK(manager.GetMonoClassWithAssemblyName("CallLog", "KavexNativeTests", "Assembly-CSharp-NativeTests") !=
              nullptr);

        CHECK(manager.GetMonoClass("String", "System") == mono_get_string_class());
        CHECK(manager.GetMonoClass("MonoBehaviour", "KavexEngine") == GetCoreScriptingClasses().monoBehaviour);
        CHECK(manager.GetMonoClassCaseInsensitive("monobehaviour", "kavexengine") ==
              GetCoreScriptingClasses().monoBehaviour);
        CHECK(manager.GetMonoClassCaseInsensitive("string", "system") == nullptr); // corlib is not searched
        CHECK(manager.GetBuiltinMonoClass("KavexException") != nullptr);
        CHECK(manager.GetBuiltinMonoClass("NoSuchClass", true) == nullptr);
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "Mono Class NoSuchClass couldn't be found! This might lead to random crashes later on!");
        CHECK(manager.GetBuiltinMonoClass("NoSuchClass") == nullptr);
    }

    TEST_FIXTURE(ObjectTestFixture, SerializedForm_ReadInsertsTheEngineTable_AndOldDataGetsItsKindsRebuilt)
    {
        MonoManager* source = Make<MonoManager>();
        std::vector<core::string> stored;
        stored.push_back("Stands for the engine table");
        stored.push_back("Slot39.dll");
        stored.push_back("Assembly-CSharp.dll");
        stored.push_back("KavexEngine.Extra.dll");
        stored.push_back("Other.dll");
        dynamic_array<int> storedTypes(kMemTempAlloc);
        storedTypes.push_back(7);
        storedTypes.push_back(8);
        source->SetAssemblyNamesAndTypes(stored, storedTypes);

        dynamic_array<uint8_t> bytes(kMemTest);
        StreamedBinaryWrite<false> writer(bytes);
        source->VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        source->VirtualRedirectTransfer(generator);
        CHECK_EQUAL(3, tree.Root().GetNode().m_Version);

        for (int version : {3, 2})
        {
            for (int reader = 0; reader < 2; ++reader)
            {
                if (version == 2 && reader == 0)
                    continue; // only the tolerant reader sees the version
                MonoManager* read = Make<MonoManager>();
                if (reader == 0)
                {
                    StreamedBinaryRead<false> stream(bytes.data(), bytes.size());
                    read->VirtualRedirectTransfer(stream);
                    CHECK_EQUAL(0u, stream.GetBytesLeft());
                }
                else
                {
                    tree.GetNodeMutable(tree.Root()).m_Version = static_cast<int16_t>(version);
                    SafeBinaryRead tolerant(tree, bytes.data(), bytes.size());
                    read->VirtualRedirectTransfer(tolerant);
                }
                const std::vector<core::string>& names = read->GetAssemblyNames();
                CHECK_EQUAL(43u, names.size());
                for (int i = 0; i < kEngineAssemblyCount && i < static_cast<int>(names.size()); ++i)
                    CHECK_EQUAL(kEngineAssemblyNames[i], names[i]);
                if (names.size() == 43u)
                {
                    CHECK_EQUAL("Slot39.dll", names[39]);
                    CHECK_EQUAL("Assembly-CSharp.dll", names[40]);
                }
                const dynamic_array<int>& types = read->GetAssemblyTypes();
                if (version == 3)
                {
                    CHECK_EQUAL(2u, types.size());
                    CHECK_EQUAL(7, read->GetAssemblyType(0));
                    CHECK_EQUAL(kOtherAssembly, read->GetAssemblyType(40));
                }
                else
                {
                    CHECK_EQUAL(43u, types.size());
                    CHECK_EQUAL(kEngineAssembly, read->GetAssemblyType(39));
                    CHECK_EQUAL(kScriptAssembly, read->GetAssemblyType(40));
                    CHECK_EQUAL(kEngineAssembly, read->GetAssemblyType(41));
                    CHECK_EQUAL(kOtherAssembly, read->GetAssemblyType(42));
                }
            }
        }
    }
}

#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Testing/ParametricTest.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// The log of the run.
std::vector<std::string> s_RunOnLoadLog;

bool CaptureRunOnLoadLog(LogType, const char* format, va_list args)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, args);
    s_RunOnLoadLog.push_back(buffer);
    return false;
}

// The calls the scripts recorded since the last look, as letters.
std::string RunOnLoadCalls()
{
    MonoObject* taken = TestScripts::CallStatic("RunOnLoadRecord", "Take", nullptr, 0);
    return MonoStringToCpp(reinterpret_cast<MonoString*>(taken)).c_str();
}

// Method table indices of the fixture's manager.
enum
{
    kMethodEngineE,
    kMethodEngineF,
    kMethodDerivedA,
    kMethodDerivedB, // found on the base class
    kMethodBaseA,
    kMethodThrow,
    kMethodMissingMethod,
    kMethodMissingClass,
    kMethodMissingAssembly,
    kMethodCount
};

// A manager in slot 18 whose tables name the stand-in classes, with the
// log captured; the slot and the handler are restored at the end.
struct RunOnLoadFixture : ObjectTestFixture
{
    RunOnLoadFixture()
        : previousHandler(GetLogEntryHandler()),
          previousManager(GetManagerPtrFromContext(ManagerContext::kRuntimeInitializeOnLoadManager))
    {
        RunOnLoadCalls();
        s_RunOnLoadLog.clear();
        SetLogEntryHandler(CaptureRunOnLoadLog);
        manager = Make<RuntimeInitializeOnLoadManager>();
        // Both "assemblies" are the test scripts' one; the third is not loaded.
        manager->m_AssemblyNames = {"Assembly-CSharp-NativeTests.dll", "Assembly-CSharp-NativeTests.dll",
                                    "NotLoaded.dll"};
        manager->m_NamespaceNames = {"KavexNativeTests.RunOnLoadEngine", "KavexNativeTests.RunOnLoadGame"};
        AddClass(0, 0, "Boot", true);     // 0
        AddClass(1, 1, "Derived", false); // 1
        AddClass(1, 1, "Base", false);    // 2
        AddClass(1, 1, "Thrower", false); // 3
        AddClass(1, 1, "Missing", false); // 4
        AddClass(2, 1, "Base", false);    // 5
        AddMethod(0, "E");
        AddMethod(0, "F");
        AddMethod(1, "A");
        AddMethod(1, "B");
        AddMethod(2, "A");
        AddMethod(3, "Throw");
        AddMethod(2, "NoSuchMethod");
        AddMethod(4, "A");
        AddMethod(5, "A");
        SetManagerPtrInContext(ManagerContext::kRuntimeInitializeOnLoadManager, manager);
    }
    ~RunOnLoadFixture()
    {
        SetManagerPtrInContext(ManagerContext::kRuntimeInitializeOnLoadManager, previousManager);
        SetLogEntryHandler(previousHandler);
    }

    void AddClass(int assembly, int nameSpace, const char* name, bool engine)
    {
        RuntimeInitializeOnLoadManager::ClassInfo info;
        info.m_AssemblyNameIndex = assembly;
        info.m_NamespaceIndex = nameSpace;
        info.m_ClassName = name;
        info.m_IsKavexClass = engine;
        manager->m_ClassInfos.push_back(info);
    }
    void AddMethod(int classIndex, const char* name)
    {
        RuntimeInitializeOnLoadManager::ClassMethodInfo method;
        method.m_ClassIndex = classIndex;
        method.m_MethodName = name;
        method.m_OrderNumber = static_cast<int32_t>(manager->m_ClassMethodInfos.size());
        manager->m_ClassMethodInfos.push_back(method);
    }
    int Warnings() const
    {
        int count = 0;
        for (const std::string& line : s_RunOnLoadLog)
            count += line.find("outside the stored tables") != std::string::npos ? 1 : 0;
        return count;
    }

    LogEntryHandler previousHandler;
    Object* previousManager;
    RuntimeInitializeOnLoadManager* manager = nullptr;
};
} // namespace

UNIT_TEST_SUITE(RuntimeInitializeOnLoadManager)
{
    TEST_FIXTURE(RunOnLoadFixture, Stages_RunTheEngineListThenTheGames_EachInItsOrder)
    {
        manager->m_BeforeKavexMethodExecutionOrders = {kMethodEngineF, kMethodEngineE};
        manager->m_BeforeMethodExecutionOrders = {kMethodBaseA, kMethodDerivedA, kMethodBaseA};
        manager->m_AfterKavexMethodExecutionOrders = {kMethodEngineE};
        manager->m_AfterMethodExecutionOrders = {kMethodDerivedB};

        manager->ExecuteInitializeOnLoad(kBeforeSceneLoad);
        CHECK_EQUAL("FEaAa", RunOnLoadCalls());
        RunOnLoadCalls();
        manager->ExecuteInitializeOnLoad(kAfterSceneLoad);
        CHECK_EQUAL("Eb", RunOnLoadCalls());
        // Any value but the before-stage is the after-stage.
        RunOnLoadCalls();
        manager->ExecuteInitializeOnLoad(static_cast<RuntimeInitializeLoadType>(7));
        CHECK_EQUAL("Eb", RunOnLoadCalls());
        CHECK(s_RunOnLoadLog.empty());
    }

    TEST_FIXTURE(RunOnLoadFixture, MissingClassesAndMethods_AreSkippedSilently_AndAnExceptionIsLogged)
    {
        manager->m_BeforeMethodExecutionOrders = {kMethodMissingAssembly, kMethodMissingClass, kMethodMissingMethod,
                                                  kMethodThrow, kMethodBaseA};
        manager->ExecuteInitializeOnLoad(kBeforeSceneLoad);
        CHECK_EQUAL("!a", RunOnLoadCalls());
        CHECK_EQUAL(1u, s_RunOnLoadLog.size());
        CHECK(!s_RunOnLoadLog.empty() && s_RunOnLoadLog[0].find("thrown while starting") != std::string::npos);
    }

    TEST_FIXTURE(RunOnLoadFixture, EmptyLists_RunNothingAndLogNothing)
    {
        manager->ExecuteInitializeOnLoad(kBeforeSceneLoad);
        manager->ExecuteInitializeOnLoad(kAfterSceneLoad);
        CHECK_EQUAL("", RunOnLoadCalls());
        CHECK(s_RunOnLoadLog.empty());
    }

    TEST_FIXTURE(RunOnLoadFixture, StoredIndicesOutsideTheirTables_AreDroppedWithOneWarningPerList)
    {
        // Past the method table on both sides, then a method whose class,
        // and classes whose assembly and namespace, lie outside theirs.
        AddMethod(99, "A");             // kMethodCount: class index past the classes
        AddMethod(-1, "A");             // kMethodCount + 1
        AddClass(3, 1, "Base", false);  // assembly past the names
        AddMethod(6, "A");              // kMethodCount + 2
        AddClass(1, -2, "Base", false); // namespace before the names
        AddMethod(7, "A");              // kMethodCount + 3
        manager->m_BeforeKavexMethodExecutionOrders = {kMethodEngineE, kMethodCount + 4, -1, kMethodEngineF};
        manager->m_BeforeMethodExecutionOrders = {kMethodCount,     kMethodCount + 1, kMethodBaseA,
                                                  kMethodCount + 2, kMethodCount + 3, 1 << 30};
        manager->ExecuteInitializeOnLoad(kBeforeSceneLoad);
        CHECK_EQUAL("EFa", RunOnLoadCalls());
        CHECK_EQUAL(2, Warnings());
        CHECK_EQUAL(2u, s_RunOnLoadLog.size());
        CHECK(s_RunOnLoadLog.size() == 2 && s_RunOnLoadLog[0].find("2 run-on-load") != std::string::npos &&
              s_RunOnLoadLog[1].find("5 run-on-load") != std::string::npos);
    }

    PARAMETRIC_TEST_SOURCE(BeforeAwakeHook_RunsTheBeforeListsOnlyForFirstSceneLoads, (int, const char*))
    {
        testCase.WithName("Single").WithValues(0, "");
        testCase.WithName("Additive").WithValues(1, "");
        testCase.WithName("FirstScene").WithValues(2, "Ea");
        testCase.WithName("Unknown3").WithValues(3, "");
        testCase.WithName("FirstSceneWithoutAwake").WithValues(4, "Ea");
    }
    PARAMETRIC_TEST_FIXTURE(RunOnLoadFixture, BeforeAwakeHook_RunsTheBeforeListsOnlyForFirstSceneLoads,
                            (int mode, const char* calls))
    {
        manager->m_BeforeKavexMethodExecutionOrders = {kMethodEngineE};
        manager->m_BeforeMethodExecutionOrders = {kMethodBaseA};
        manager->m_AfterMethodExecutionOrders = {kMethodDerivedA};
        CHECK(GlobalCallbacks::Get().sceneLoadedBeforeAwake.IsRegistered(RuntimeInitializeOnSceneLoadedBeforeAwake));
        AwakeFromLoadQueue queue(kMemTempAlloc);
        GlobalCallbacks::Get().sceneLoadedBeforeAwake.Invoke(1, queue, mode);
        CHECK_EQUAL(calls, RunOnLoadCalls());
    }

    TEST_FIXTURE(RunOnLoadFixture, CleanupClass_RemovesOnlyItsOwnEntry_AndInitializeClassRestoresIt)
    {
        CallbackArray3<int, AwakeFromLoadQueue&, int32_t>& list = GlobalCallbacks::Get().sceneLoadedBeforeAwake;
        const uint32_t registered = list.GetNumRegistered();
        RuntimeInitializeOnLoadManager::CleanupClass();
        CHECK_EQUAL(registered - 1, list.GetNumRegistered());
        CHECK(!list.IsRegistered(RuntimeInitializeOnSceneLoadedBeforeAwake));
        RuntimeInitializeOnLoadManager::InitializeClass();
        CHECK_EQUAL(registered, list.GetNumRegistered());
    }

    TEST_FIXTURE(RunOnLoadFixture, StoredForm_RoundTrips_WithEveryVectorTrimmedToItsCount)
    {
        manager->m_ClassInfos[1].m_NumOfMethods = 2;
        manager->m_ClassInfos[1].m_MethodIndex = 2;
        manager->m_BeforeKavexMethodExecutionOrders = {0, 1};
        manager->m_AfterKavexMethodExecutionOrders = {1};
        manager->m_BeforeMethodExecutionOrders = {2, 3, 4};
        manager->m_AfterMethodExecutionOrders = {5};
        dynamic_array<unsigned char> bytes(kMemTest);
        WriteObjectToVector(*manager, bytes);

        RuntimeInitializeOnLoadManager* read = Make<RuntimeInitializeOnLoadManager>();
        read->m_AssemblyNames.reserve(40);
        read->m_BeforeMethodExecutionOrders.assign(20, 9);
        ReadObjectFromVector(*read, bytes);
        CHECK(read->m_AssemblyNames == manager->m_AssemblyNames);
        CHECK_EQUAL(read->m_AssemblyNames.size(), read->m_AssemblyNames.capacity());
        CHECK(read->m_NamespaceNames == manager->m_NamespaceNames);
        CHECK_EQUAL(manager->m_ClassInfos.size(), read->m_ClassInfos.size());
        for (size_t i = 0; i < read->m_ClassInfos.size() && i < manager->m_ClassInfos.size(); ++i)
        {
            const RuntimeInitializeOnLoadManager::ClassInfo& a = read->m_ClassInfos[i];
            const RuntimeInitializeOnLoadManager::ClassInfo& b = manager->m_ClassInfos[i];
            CHECK(a.m_AssemblyNameIndex == b.m_AssemblyNameIndex && a.m_NamespaceIndex == b.m_NamespaceIndex &&
                  a.m_ClassName == b.m_ClassName && a.m_NumOfMethods == b.m_NumOfMethods &&
                  a.m_MethodIndex == b.m_MethodIndex && a.m_IsKavexClass == b.m_IsKavexClass);
        }
        CHECK_EQUAL(manager->m_ClassMethodInfos.size(), read->m_ClassMethodInfos.size());
        for (size_t i = 0; i < read->m_ClassMethodInfos.size() && i < manager->m_ClassMethodInfos.size(); ++i)
            CHECK(read->m_ClassMethodInfos[i].m_MethodName == manager->m_ClassMethodInfos[i].m_MethodName &&
                  read->m_ClassMethodInfos[i].m_OrderNumber == manager->m_ClassMethodInfos[i].m_OrderNumber &&
                  read->m_ClassMethodInfos[i].m_ClassIndex == manager->m_ClassMethodInfos[i].m_ClassIndex);
        CHECK(read->m_BeforeKavexMethodExecutionOrders == manager->m_BeforeKavexMethodExecutionOrders);
        CHECK(read->m_AfterKavexMethodExecutionOrders == manager->m_AfterKavexMethodExecutionOrders);
        CHECK(read->m_BeforeMethodExecutionOrders == manager->m_BeforeMethodExecutionOrders);
        CHECK_EQUAL(3u, read->m_BeforeMethodExecutionOrders.capacity());
        CHECK(read->m_AfterMethodExecutionOrders == manager->m_AfterMethodExecutionOrders);
    }

    TEST_FIXTURE(RunOnLoadFixture, StoredForm_EveryItemStartsOnAMultipleOfFour)
    {
        // One name, one class, one method, one index: the bytes after the
        // base part, as the format lays them out.
        RuntimeInitializeOnLoadManager* small = Make<RuntimeInitializeOnLoadManager>();
        dynamic_array<unsigned char> empty(kMemTest);
        WriteObjectToVector(*small, empty);
        small->m_AssemblyNames = {"G.dll"};
        small->m_NamespaceNames = {""};
        RuntimeInitializeOnLoadManager::ClassInfo info;
        info.m_ClassName = "C";
        info.m_NumOfMethods = 1;
        info.m_IsKavexClass = true;
        small->m_ClassInfos = {info};
        RuntimeInitializeOnLoadManager::ClassMethodInfo method;
        method.m_MethodName = "Run";
        method.m_OrderNumber = -3;
        small->m_ClassMethodInfos = {method};
        small->m_AfterMethodExecutionOrders = {0};
        dynamic_array<unsigned char> bytes(kMemTest);
        WriteObjectToVector(*small, bytes);

        const size_t base = empty.size() - 8 * 4; // eight empty counts
        const int32_t expected[] = {
            1,
            5,
            'G' | '.' << 8 | 'd' << 16 | 'l' << 24,
            'l', // assembly names
            1,
            0, // one empty namespace
            1,
            0,
            0,
            1,
            'C',
            1,
            0,
            1, // the class, its bool padded
            1,
            0,
            3,
            'R' | 'u' << 8 | 'n' << 16,
            -3, // the method
            0,
            0,
            0,
            1,
            0, // the index lists
        };
        CHECK_EQUAL(base + sizeof(expected), bytes.size());
        if (base + sizeof(expected) == bytes.size())
            CHECK(memcmp(bytes.data() + base, expected, sizeof(expected)) == 0);
    }
}

#include "Runtime/Export/PlayerPrefsBindings.h"

#include <string>
#include <vector>

#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/PlayerPrefs.h"

namespace
{
std::vector<std::string> s_DeleteAllSteps;

void RecordDeleteAll(bool after)
{
    s_DeleteAllSteps.push_back(after ? "after" : "before");
}

void RecordDeleteAllWithData(const void* userData, bool after)
{
    s_DeleteAllSteps.push_back(std::string(static_cast<const char*>(userData)) + (after ? " after" : " before"));
}

// An empty preferences store in the test's own folder, with two delete-all
// listeners (one with user data), and a boot configuration.
struct PlayerPrefsBindingsFixture : TestFixtureWithFileSystemSupport
{
    PlayerPrefsBindingsFixture() : bootConfig(kMemTempAlloc)
    {
        PlayerPrefs::ResetStore(GetTemporaryRoot() + "/prefs");
        s_DeleteAllSteps.clear();
        PlayerPrefs::GetDeleteAllCallbacks().Register(&RecordDeleteAll);
        PlayerPrefs::GetDeleteAllCallbacks().Register(nullptr, &RecordDeleteAllWithData, "data");
    }
    ~PlayerPrefsBindingsFixture()
    {
        PlayerPrefs::GetDeleteAllCallbacks().Unregister(&RecordDeleteAll);
        PlayerPrefs::GetDeleteAllCallbacks().Unregister(&RecordDeleteAllWithData, "data");
        PlayerPrefs::ResetStore(GetTemporaryRoot() + "/unused/prefs");
    }

    static std::string RunTable(const char* method, void** arguments, int count)
    {
        MonoObject* exception = nullptr;
        MonoObject* result = TestScripts::CallStatic("PlayerPrefsBindingCases", method, arguments, count, &exception);
        if (exception != nullptr)
            return "the table raised";
        return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str() : "no result";
    }

    BootConfig::Data bootConfig;
};
} // namespace

INTEGRATION_TEST_SUITE(PlayerPrefsBindings)
{
    TEST_FIXTURE(PlayerPrefsBindingsFixture, ScriptTable_EveryCallAnswersAsExpected)
    {
        void* address = &bootConfig;
        void* arguments[] = {&address};
        CHECK_EQUAL("", RunTable("Run", arguments, 1));

        // The demo's preference reached the store, and was saved before
        // DeleteAll removed it.
        CHECK(!PlayerPrefs::HasKey("demo"));
        // Every listener twice, all before then all after.
        const std::vector<std::string> steps = {"before", "data before", "after", "data after"};
        CHECK(steps == s_DeleteAllSteps);

        // Keys match ignoring case; a null value makes the key without a
        // value; a null key changes nothing.
        CHECK_EQUAL(2u, bootConfig.GetValueCount("MODE"));
        CHECK_EQUAL(std::string("fast"), std::string(bootConfig.GetValue("mode", 0)));
        CHECK_EQUAL(0u, bootConfig.GetValueCount("empty"));
        CHECK_EQUAL(2u, bootConfig.GetKeyCount());
    }

    // The demo writes 42 and reads it back in the same run.
    TEST_FIXTURE(PlayerPrefsBindingsFixture, DemoPreference_ReadsBackWhatItWrote)
    {
        CHECK(PlayerPrefs_CUSTOM_TrySetInt(scripting_string_new("demo"), 42));
        CHECK_EQUAL(42, PlayerPrefs_CUSTOM_GetInt(scripting_string_new("demo"), 0));
        PlayerPrefs_CUSTOM_Save();
        PlayerPrefs::ResetStore(GetTemporaryRoot() + "/prefs");
        CHECK_EQUAL(42, PlayerPrefs::GetInt("demo"));
    }

    TEST_FIXTURE(PlayerPrefsBindingsFixture, OffTheMainThread_EveryCallIsRefusedAndLogged)
    {
        ForEachScriptingInternalCall(
            [](const char* name, ScriptingInternalCallFunction, void*)
            {
                const std::string call(name);
                if (call.rfind("KavexEngine.PlayerPrefs::", 0) != 0 &&
                    call.rfind("KavexEngine.BootConfigData::", 0) != 0 &&
                    call.rfind("KavexEngine.Rendering.SplashScreen::", 0) != 0)
                    return;
                ExpectFailureTriggeredByTest(
                    Testing::kExpectFailureError,
                    (call.substr(call.find("::") + 2) + " can only be called from the main thread.").c_str());
            },
            nullptr);
        TestScripts::GetMethod("PlayerPrefsBindingCases", "RunOffTheMainThread", 0);
        const uint32_t previous = g_ThreadAndSerializationSafeCheckBitField;
        g_ThreadAndSerializationSafeCheckBitField = 0;
        const std::string failures = RunTable("RunOffTheMainThread", nullptr, 0);
        g_ThreadAndSerializationSafeCheckBitField = previous;
        CHECK_EQUAL("", failures);
        CHECK(s_DeleteAllSteps.empty());
    }
}

#include "Runtime/Export/DebugBindings.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/GameCode/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct LoggedEntry
{
    std::string message;
    std::string file;
    int line;
    uint32_t flags;
    int instanceID;
};

std::vector<LoggedEntry> s_Entries;

void RecordEntry(const DebugStringToFileData& data, LogType, bool)
{
    s_Entries.push_back({data.message, data.file != nullptr ? data.file : "", data.line,
                         static_cast<uint32_t>(data.flags), data.instanceID});
}

// Records every log entry for one test; a context object with a managed
// wrapper for the scripts to pass.
struct ScriptLogFixture : ObjectTestFixture
{
    ScriptLogFixture()
    {
        s_Entries.clear();
        GlobalCallbacks::Get().logMessage.Register(RecordEntry);
        context = Make<TextAsset>();
        wrapper = Scripting::ScriptingWrapperFor(context);
    }
    ~ScriptLogFixture() { GlobalCallbacks::Get().logMessage.Unregister(RecordEntry); }

    void Call(const char* method, const char* text, bool withContext)
    {
        std::vector<void*> arguments;
        if (text != nullptr)
            arguments.push_back(MonoStringNew(text));
        if (withContext)
            arguments.push_back(wrapper);
        MonoObject* exception = nullptr;
        TestScripts::CallStatic("DebugLogProbe", method, arguments.data(), int(arguments.size()), &exception);
        CHECK(exception == nullptr);
    }

    TextAsset* context = nullptr;
    MonoObject* wrapper = nullptr;
};
// A developer console that counts what the scripts ask of it, installed in
// the GUI module's slot for one test; the slot is put back.
struct FakeDeveloperConsole : IIMGUI
{
    bool visible = false;
    int clears = 0;
    void ClearDeveloperConsole() override { ++clears; }
    void SetDeveloperConsoleVisible(bool value) override { visible = value; }
    bool IsDeveloperConsoleVisible() const override { return visible; }
};

struct DeveloperConsoleFixture
{
    FakeDeveloperConsole console;
    IIMGUI* previous = GetIIMGUI();
    DeveloperConsoleFixture() { SetIIMGUI(&console); }
    ~DeveloperConsoleFixture() { SetIIMGUI(previous); }
};

std::string DebugScriptText(MonoObject* result)
{
    return MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str();
}

bool DebugScriptBool(MonoObject* result)
{
    return result != nullptr && *static_cast<unsigned char*>(mono_object_unbox(result)) != 0;
}
} // namespace

INTEGRATION_TEST_SUITE(DebugBindings)
{
    TEST(LogTypeToScriptLogFlags_MapsEachLevel_AndOthersToAssert)
    {
        const struct
        {
            int level;
            uint32_t flags;
        } cases[] = {{0, 0x4100}, {1, 0x204000}, {2, 0x4200}, {3, 0x4400}, {4, 0x24000}, {5, 0x204000}, {-1, 0x204000}};
        for (const auto& c : cases)
            CHECK_EQUAL(c.flags, static_cast<uint32_t>(LogTypeToScriptLogFlags(c.level)));
    }

    TEST(Export_RegistersBothLogCalls)
    {
        ExportDebugBindings();
        CHECK(FindScriptingInternalCallFunction("KavexEngine.DebugLogHandler::Internal_Log") != nullptr);
        CHECK(FindScriptingInternalCallFunction("KavexEngine.DebugLogHandler::Internal_LogException") != nullptr);
    }

    TEST_FIXTURE(ScriptLogFixture, ScriptLog_OnMainThread_CarriesTextFlagsOriginAndContext)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog, "hello from a script");
        Call("Log", "hello from a script", true);
        CHECK_EQUAL(1u, s_Entries.size());
        if (s_Entries.size() != 1)
            return;
        CHECK_EQUAL("hello from a script", s_Entries[0].message);
        CHECK_EQUAL(0x4400u, s_Entries[0].flags);
        CHECK_EQUAL("artifacts/generated/common/runtime/DebugBindings.gen", s_Entries[0].file);
        CHECK_EQUAL(51, s_Entries[0].line);
        CHECK_EQUAL(context->GetInstanceID(), s_Entries[0].instanceID);
    }

    TEST_FIXTURE(ScriptLogFixture, ScriptWarningAndError_AreLoggedWithTheirKinds)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "a script warning");
        Call("Warning", "a script warning", false);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "a script error");
        Call("Error", "a script error", true);
        CHECK_EQUAL(2u, s_Entries.size());
        if (s_Entries.size() != 2)
            return;
        CHECK_EQUAL(0x4200u, s_Entries[0].flags);
        CHECK_EQUAL(0, s_Entries[0].instanceID);
        CHECK_EQUAL(0x4100u, s_Entries[1].flags);
        CHECK_EQUAL(context->GetInstanceID(), s_Entries[1].instanceID);
    }

    // Native objects are resolved on the main thread only.
    TEST_FIXTURE(ScriptLogFixture, ScriptLog_FromAnotherThread_GoesWithoutContext)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog, "from a script thread");
        Call("LogFromOtherThread", "from a script thread", true);
        CHECK_EQUAL(1u, s_Entries.size());
        if (s_Entries.size() == 1)
        {
            CHECK_EQUAL("from a script thread", s_Entries[0].message);
            CHECK_EQUAL(0, s_Entries[0].instanceID);
        }
    }

    TEST_FIXTURE(ScriptLogFixture, NullMessage_LogsTheEmptyText)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog, "");
        DebugLogHandler_CUSTOM_Internal_Log(3, nullptr, nullptr);
        CHECK_EQUAL(1u, s_Entries.size());
        if (s_Entries.size() == 1)
            CHECK_EQUAL("", s_Entries[0].message);
    }

    TEST_FIXTURE(ScriptLogFixture, ScriptException_IsLoggedOnceAsAnExceptionOfItsContext)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "InvalidOperationException: probe exception");
        Call("CaughtException", nullptr, true);
        CHECK_EQUAL(1u, s_Entries.size());
        if (s_Entries.size() != 1)
            return;
        CHECK(s_Entries[0].message.find("InvalidOperationException: probe exception") != std::string::npos);
        CHECK((s_Entries[0].flags & kLogFlagScriptingException) != 0);
        CHECK_EQUAL(context->GetInstanceID(), s_Entries[0].instanceID);
    }

    // The C# table: the editor's calls change nothing, the console calls
    // reach the GUI module's console (a byte of 2 is true).
    TEST_FIXTURE(DeveloperConsoleFixture, ScriptTable_ConsoleCallsReachTheGuiModule_EditorCallsDoNothing)
    {
        CHECK_EQUAL("", DebugScriptText(TestScripts::CallStatic("DebugCalls", "Run", nullptr, 0)));
        CHECK(console.visible);
        CHECK_EQUAL(1, console.clears);
    }

    TEST(WithoutTheGuiModule_TheConsoleIsHiddenAndCallsDoNothing)
    {
        IIMGUI* const previous = GetIIMGUI();
        SetIIMGUI(nullptr);
        Debug_Set_Custom_PropDeveloperConsoleVisible(1);
        Debug_CUSTOM_ClearDeveloperConsole();
        CHECK(!DebugScriptBool(TestScripts::CallStatic("DebugCalls", "ConsoleVisible", nullptr, 0)));
        SetIIMGUI(previous);
    }

    // The flag of the build settings in the context; false without them.
    TEST_FIXTURE(ObjectTestFixture, IsDebugBuild_IsTheBuildSettingsFlag)
    {
        Object* const previous = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
        BuildSettings* settings = Make<BuildSettings>();
        SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
        for (bool flag : {true, false})
        {
            settings->isDebugBuild = flag;
            CHECK_EQUAL(flag, DebugScriptBool(TestScripts::CallStatic("DebugCalls", "IsDebugBuild", nullptr, 0)));
        }
        settings->isDebugBuild = true;
        SetManagerPtrInContext(ManagerContext::kBuildSettings, nullptr);
        CHECK(!DebugScriptBool(TestScripts::CallStatic("DebugCalls", "IsDebugBuild", nullptr, 0)));
        SetManagerPtrInContext(ManagerContext::kBuildSettings, previous);
    }

    TEST(WorkerThreadCall_IsRefusedWithTheMemberName)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Break can only be called from the main thread.");
        const std::string outcome = DebugScriptText(TestScripts::CallStatic("DebugCalls", "WorkerCall", nullptr, 0));
        CHECK_EQUAL(0u, outcome.find("KavexEngine.KavexException|Break can only be called from the main thread."));
    }

    TEST(Export_RegistersTheTwelveCalls)
    {
        ExportDebugBindings();
        const char* const names[] = {"KavexEngine.Debug::INTERNAL_CALL_DrawLine", "KavexEngine.Debug::OpenConsoleFile",
                                     "KavexEngine.Debug::SetDiagnosticSwitch"};
        for (const char* name : names)
            CHECK_MSG(FindScriptingInternalCallFunction(name) != nullptr, name);
        CHECK_EQUAL(5, GetScriptingInternalCallParameterCount("KavexEngine.Debug::INTERNAL_CALL_DrawLine"));
        CHECK_EQUAL(3, GetScriptingInternalCallParameterCount("KavexEngine.Debug::SetDiagnosticSwitch"));
    }
}

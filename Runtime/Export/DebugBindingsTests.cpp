#include "Runtime/Export/DebugBindings.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Logging/LogAssert.h"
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
}

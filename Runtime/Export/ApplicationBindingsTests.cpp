#include "Runtime/Export/ApplicationBindings.h"

#include <string>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/GameCode/AsyncOperation.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Build settings of two scenes in place of the player's own.
struct ApplicationBindingsFixture : ObjectTestFixture
{
    ApplicationBindingsFixture()
    {
        savedBuildSettings = GetManagerPtrFromContext(ManagerContext::kBuildSettings);
        BuildSettings* settings = Make<BuildSettings>();
        settings->scenes.push_back("Assets/Main.kavex");
        settings->scenes.push_back("Assets/Levels/Second.kavex");
        settings->AwakeFromLoad(kDefaultAwakeFromLoad);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, settings);
    }
    ~ApplicationBindingsFixture()
    {
        GlobalCallbacks::Get().logMessage.Unregister(&LogCallbackImplementation);
        SetManagerPtrInContext(ManagerContext::kBuildSettings, savedBuildSettings);
    }

    static std::string RunTable(const char* method)
    {
        MonoObject* exception = nullptr;
        MonoObject* result = TestScripts::CallStatic("ApplicationBindingCases", method, nullptr, 0, &exception);
        if (exception != nullptr)
            return "the table raised";
        return result != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(result)).c_str() : "no result";
    }

    Object* savedBuildSettings = nullptr;
};

void ExpectApplicationRefusal(const char* name, ScriptingInternalCallFunction, void*)
{
    const std::string call(name);
    const bool ours =
        call.rfind("KavexEngine.Application::", 0) == 0 || call.rfind("KavexEngine.WeakListenerBindings::", 0) == 0;
    const std::string member = call.substr(call.find("::") + 2);
    if (!ours || member == "get_platform" || member == "get_webSecurityEnabled" || member == "get_webSecurityHostUrl")
        return;
    ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                 (member + " can only be called from the main thread.").c_str());
}
} // namespace

INTEGRATION_TEST_SUITE(ApplicationBindings)
{
    TEST_FIXTURE(ApplicationBindingsFixture, ScriptTable_EveryCallAnswersAsExpected)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog, "hook probe");
        CHECK_EQUAL("", RunTable("Run"));
        // Both handlers went through one registration; removing the hook
        // once leaves none.
        CHECK(GlobalCallbacks::Get().logMessage.IsRegistered(&LogCallbackImplementation));
        Application_CUSTOM_SetLogCallbackDefined(1);
        Application_CUSTOM_SetLogCallbackDefined(1);
        Application_CUSTOM_SetLogCallbackDefined(0);
        CHECK(!GlobalCallbacks::Get().logMessage.IsRegistered(&LogCallbackImplementation));
    }

    // A script boolean is one byte, and any value but 0 is true.
    TEST_FIXTURE(ApplicationBindingsFixture, BooleanByteTwo_IsTrue)
    {
        Application_CUSTOM_SetLogCallbackDefined(2);
        CHECK(GlobalCallbacks::Get().logMessage.IsRegistered(&LogCallbackImplementation));
        Application_CUSTOM_SetLogCallbackDefined(0);
        CHECK(!GlobalCallbacks::Get().logMessage.IsRegistered(&LogCallbackImplementation));
    }

    TEST_FIXTURE(ApplicationBindingsFixture, RequestUserAuthorization_IsDoneAtOnceWithNoProgress)
    {
        auto request =
            FindScriptingInternalCall<ScriptingObjectPtr(int)>("KavexEngine.Application::RequestUserAuthorization");
        CHECK(request != nullptr);
        if (request == nullptr)
            return;
        ScriptingObjectPtr wrapper = request(1);
        CHECK(wrapper != nullptr);
        AsyncOperation* operation =
            *reinterpret_cast<AsyncOperation**>(reinterpret_cast<char*>(wrapper) + kScriptingObjectHeaderSize);
        CHECK(operation != nullptr);
        if (operation == nullptr)
            return;
        CHECK(operation->IsDone());
        CHECK_EQUAL(0.0f, operation->GetProgress());
        CHECK_EQUAL(1, operation->GetRefCount());
        CHECK(operation->GetAllowSceneActivation());
        operation->Release();
    }

    TEST_FIXTURE(ApplicationBindingsFixture, OffTheMainThread_AllButTheThreeConstantsAreRefused)
    {
        ForEachScriptingInternalCall(&ExpectApplicationRefusal, nullptr);
        TestScripts::GetMethod("ApplicationBindingCases", "RunOffTheMainThread", 0);
        const uint32_t previous = g_ThreadAndSerializationSafeCheckBitField;
        g_ThreadAndSerializationSafeCheckBitField = 0;
        const std::string failures = RunTable("RunOffTheMainThread");
        g_ThreadAndSerializationSafeCheckBitField = previous;
        CHECK_EQUAL("", failures);
    }
}

#include "Runtime/Export/JsonUtilityBindings.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/JSONSerialize/ScriptObjects/JSONUtility.h"
#include "Runtime/JSONSerialize/ScriptObjects/ScriptObjectJSONTestClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(JsonUtilityBindings)
{
    TEST_FIXTURE(ScriptObjectJSONFixture, Bindings_RaiseArgumentExceptions_WithTheErrorText)
    {
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr made =
            JsonUtility_CUSTOM_FromJson(scripting_string_new("{\"i\":4}"), classes.sample, &exception);
        CHECK(exception == nullptr);
        CHECK_EQUAL(4, ScriptField<int>(made, "i"));

        ScriptingStringPtr script = scripting_string_new("[1]");
        CHECK(JsonUtility_CUSTOM_FromJson(script, classes.sample, &exception) == nullptr);
        CHECK_EQUAL("JSON must represent an object type.", TestScripts::ExceptionMessage(exception));
        // The script's own string is never parsed in place.
        CHECK_EQUAL("[1]", scripting_cpp_string_for(script));

        exception = nullptr;
        JsonUtility_CUSTOM_FromJsonOverwrite(scripting_string_new("{\"i\":9}"), made, &exception);
        CHECK(exception == nullptr);
        CHECK_EQUAL(9, ScriptField<int>(made, "i"));

        ScriptingStringPtr json = JsonUtility_CUSTOM_ToJson(made, false, &exception);
        CHECK(scripting_cpp_string_for(json).find("\"i\":9,") != core::string::npos);
        CHECK_EQUAL("", scripting_cpp_string_for(JsonUtility_CUSTOM_ToJson(nullptr, false, &exception)));

        ScriptingObjectPtr engineObject = scripting_object_new(classes.derivedEngineObject);
        exception = nullptr;
        CHECK(JsonUtility_CUSTOM_ToJson(engineObject, false, &exception) == nullptr);
        CHECK_EQUAL("JsonUtility.ToJson does not support engine types.", TestScripts::ExceptionMessage(exception));

        // Script behaviours are engine objects that scripts write classes of.
        ScriptingObjectPtr mover = scripting_object_new(classes.mover);
        ScriptField<int>(mover, "speed") = 3;
        exception = nullptr;
        CHECK_EQUAL("{\"speed\":3}", scripting_cpp_string_for(JsonUtility_CUSTOM_ToJson(mover, false, &exception)));
        CHECK(exception == nullptr);
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Module_CreatesTheTraitsOnEveryAssemblyLoad_UntilCleanedUp)
    {
        RegisterModuleICalls_JSONSerialize();
        const char* calls[] = {"KavexEngine.JsonUtility::ToJson", "KavexEngine.JsonUtility::FromJson",
                               "KavexEngine.JsonUtility::FromJsonOverwrite"};
        for (const char* call : calls)
            CHECK_MSG(FindScriptingInternalCallFunction(call) != nullptr, call);

        InitializeModule_JSONSerialize();
        {
            DomainReloadingData data;
            dynamic_bitset nothing(kMemTempAlloc);
            GetMonoManagerPtr()->EndReloadAssembly(data, nothing);
        }
        CHECK(GetScriptingTraitsForTransferType(kTransferTypeJSONRead) != nullptr);
        CHECK(GetScriptingTraitsForTransferType(kTransferTypeJSONWrite) != nullptr);
        CHECK_EQUAL(27u, GetScriptingTraitsForTransferType(kTransferTypeJSONRead)->groups.size());
        CleanupModule_JSONSerialize();
        {
            DomainReloadingData data;
            dynamic_bitset nothing(kMemTempAlloc);
            GetMonoManagerPtr()->EndReloadAssembly(data, nothing);
        }
        CHECK(GetScriptingTraitsForTransferType(kTransferTypeJSONRead) == nullptr);
        CHECK(GetScriptingTraitsForTransferType(kTransferTypeJSONWrite) == nullptr);
        // Without tables nothing is written.
        CHECK_EQUAL("{}", ToJson(NewSample()));
    }
}

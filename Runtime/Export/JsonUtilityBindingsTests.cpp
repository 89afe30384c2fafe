#include "Runtime/Export/JsonUtilityBindings.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"

#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/JSONSerialize/ScriptObjects/JSONUtility.h"
#include "Runtime/JSONSerialize/ScriptObjects/ScriptObjectJSONTestClasses.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/ThreadAndSerializationSafeCheck.h"
#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(JsonUtilityBindings)
{
    // Through the registered calls, as scripts make them: failures raise
    // into the script, and FromJson takes a System.Type.
    TEST_FIXTURE(ScriptObjectJSONFixture, Bindings_AnswerAndRaiseAsTheScriptTableExpects)
    {
        ScriptingObjectPtr mover = scripting_object_new(classes.mover);
        ScriptField<int>(mover, "speed") = 3;
        void* arguments[] = {mover, scripting_object_new(classes.derivedEngineObject)};
        MonoObject* exception = nullptr;
        MonoObject* result = TestScripts::CallStatic("JsonUtilityBindingCases", "Run", arguments, 2, &exception);
        CHECK(exception == nullptr);
        CHECK(result != nullptr);
        if (result != nullptr)
            CHECK_EQUAL("", MonoStringToCpp(reinterpret_cast<MonoString*>(result)));
    }

    TEST_FIXTURE(ScriptObjectJSONFixture, Bindings_AreThreadSafe_WithoutTheMainThreadCheck)
    {
        TestScripts::GetMethod("JsonUtilityBindingCases", "RunWithoutMainThreadPermission", 0);
        const uint32_t previous = g_ThreadAndSerializationSafeCheckBitField;
        g_ThreadAndSerializationSafeCheckBitField = 0;
        MonoObject* exception = nullptr;
        MonoObject* result = TestScripts::CallStatic("JsonUtilityBindingCases", "RunWithoutMainThreadPermission",
                                                     nullptr, 0, &exception);
        g_ThreadAndSerializationSafeCheckBitField = previous;
        CHECK(exception == nullptr);
        CHECK(result != nullptr);
        if (result != nullptr)
            CHECK_EQUAL("", MonoStringToCpp(reinterpret_cast<MonoString*>(result)));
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

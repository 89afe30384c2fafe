#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
core::string GradientCase(const char* method)
{
    MonoObject* answer = TestScripts::CallStatic("GradientCases", method, nullptr, 0);
    return answer != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(answer)) : core::string("(null)");
}
} // namespace

INTEGRATION_TEST_SUITE(GradientBindings)
{
    TEST(Registration_TheTenCalls)
    {
        CHECK_EQUAL(1, GetScriptingInternalCallParameterCount("KavexEngine.Gradient::Init"));
        CHECK_EQUAL(3, GetScriptingInternalCallParameterCount("KavexEngine.Gradient::INTERNAL_CALL_Evaluate"));
        CHECK_EQUAL(3, GetScriptingInternalCallParameterCount("KavexEngine.Gradient::SetKeys"));
        CHECK_EQUAL(2, GetScriptingInternalCallParameterCount("KavexEngine.Gradient::set_mode"));
    }

    TEST(ScriptKeys_HaveTheEnginesSizes)
    {
        CHECK_EQUAL(core::string("20 8"), GradientCase("KeySizes"));
        CHECK_EQUAL(20, int(sizeof(Gradient::ColorKey)));
        CHECK_EQUAL(8, int(sizeof(Gradient::AlphaKey)));
    }

    // Keys, modes, evaluation and its clamping, on the main thread and on a
    // worker (no main-thread check); refused key arrays logged and left
    // without effect; a released gradient's every call shape.
    TEST(ScriptTable_EveryCaseAgrees)
    {
        // Each refusal logs once: two tables of nine colour keys, one of nine
        // alpha keys, two null colour arrays and two null alpha arrays.
        const char* const refusals[] = {
            "Max number of color keys is 8 (given 9)", "Max number of color keys is 8 (given 9)",
            "Max number of alpha keys is 8 (given 9)", "SetKeys: Invalid input ColorKey array",
            "SetKeys: Invalid input ColorKey array",   "SetKeys: Invalid input AlphaKey array",
            "SetKeys: Invalid input AlphaKey array",
        };
        for (const char* refusal : refusals)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, refusal);
        CHECK_EQUAL("", GradientCase("Run"));
    }
}

#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
core::string SmallUtilityCase(const char* className)
{
    MonoObject* answer = TestScripts::CallStatic(className, "Run", nullptr, 0);
    return answer != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(answer)) : core::string("(null)");
}

const char kSmallUtilityMainThreadOnly[] = " can only be called from the main thread.";

// A tag manager with the default layers (4 is "Water") stands in for the
// player's while the test runs.
struct DefaultLayersFixture : GameObjectFixture
{
    DefaultLayersFixture() : previous(GetManagerFromContext(ManagerContext::kTagManager))
    {
        TagManager& tags = NewComponent<TagManager>();
        tags.RegisterDefaultTagsAndLayerMasks();
        SetManagerPtrInContext(ManagerContext::kTagManager, &tags);
    }
    ~DefaultLayersFixture() { SetManagerPtrInContext(ManagerContext::kTagManager, previous); }

    Object* previous;
};
} // namespace

// ColorUtility, LayerMask and LineUtility: three small static groups, each
// with its script table.
INTEGRATION_TEST_SUITE(LineUtilityBindings)
{
    TEST(Registration_TheSevenCalls)
    {
        CHECK_EQUAL(2, GetScriptingInternalCallParameterCount("KavexEngine.ColorUtility::DoTryParseHtmlColor"));
        CHECK_EQUAL(1, GetScriptingInternalCallParameterCount("KavexEngine.LayerMask::LayerToName"));
        CHECK_EQUAL(1, GetScriptingInternalCallParameterCount("KavexEngine.LayerMask::NameToLayer"));
        const char* lineCalls[] = {"GeneratePointsToKeep3D", "GeneratePointsToKeep2D", "GenerateSimplifiedPoints3D",
                                   "GenerateSimplifiedPoints2D"};
        for (const char* call : lineCalls)
            CHECK_EQUAL(
                3, GetScriptingInternalCallParameterCount((core::string("KavexEngine.LineUtility::") + call).c_str()));
    }

    // The accepted forms and names, the refused ones (white written all the
    // same), null text, and a worker's refusal.
    TEST(ColorUtilityTable_EveryCaseAgrees)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     (core::string("DoTryParseHtmlColor") + kSmallUtilityMainThreadOnly).c_str());
        CHECK_EQUAL("", SmallUtilityCase("ColorUtilityCases"));
    }

    // Default layers by number and name, out-of-range numbers logged (32 and
    // -1), case-sensitive names, null, and a worker's refusal.
    TEST_FIXTURE(DefaultLayersFixture, LayerMaskTable_EveryCaseAgrees)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Layer index out of bounds");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Layer index out of bounds");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     (core::string("NameToLayer") + kSmallUtilityMainThreadOnly).c_str());
        CHECK_EQUAL("", SmallUtilityCase("LayerMaskCases"));
    }

    // All four calls; the result list's array kept or replaced and its
    // version advanced; null lists of every call; a worker's refusal.
    TEST(LineUtilityTable_EveryCaseAgrees)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     (core::string("GeneratePointsToKeep3D") + kSmallUtilityMainThreadOnly).c_str());
        CHECK_EQUAL("", SmallUtilityCase("LineUtilityCases"));
    }
}

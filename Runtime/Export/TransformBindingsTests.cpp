#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const char kMainThreadOnlyTail[] =
    " can only be called from the main thread.\nConstructors and field initializers will be executed from the "
    "loading thread when loading a scene.\nDon't use this function in the constructor or field initializers, instead "
    "move initialization code to the Awake or Start function.";

core::string TransformCase(const char* method)
{
    MonoObject* answer = TestScripts::CallStatic("TransformBindingCases", method, nullptr, 0);
    return answer != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(answer)) : core::string("(null)");
}
} // namespace

INTEGRATION_TEST_SUITE(TransformBindings)
{
    TEST(Registration_FollowsTheGroupsTable)
    {
        CHECK_EQUAL(2, GetScriptingInternalCallParameterCount("KavexEngine.Transform::INTERNAL_get_position"));
        CHECK_EQUAL(3, GetScriptingInternalCallParameterCount("KavexEngine.Transform::INTERNAL_CALL_LookAt"));
        CHECK_EQUAL(1, GetScriptingInternalCallParameterCount("KavexEngine.Transform::get_hierarchyCount"));
    }

    // Every case of the script table: values in both spaces, rotations and
    // look-at (its refused directions too), parenting with either option,
    // children and siblings, the hierarchy's capacity, a destroyed self and
    // a worker thread.
    TEST(ScriptTable_EveryCaseAgrees)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "Changing desired transform hierarchy capacity (1) to the current transform "
                                     "count (6)");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     (core::string("get_childCount") + kMainThreadOnlyTail).c_str());
        CHECK_EQUAL("", TransformCase("Run"));
    }

    // The demo's path: a Crate placed in world space under Player reads its
    // position back; a worker thread's read is refused into the script and
    // logged.
    TEST(Demo_CrateUnderPlayer_AndAWorkersPositionRead)
    {
        CHECK_EQUAL("spawned Crate at (1.0, 2.0, 3.0) under Player", TransformCase("SpawnCrateUnderPlayer"));
        const core::string refusal = core::string("INTERNAL_get_position") + kMainThreadOnlyTail;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, refusal.c_str());
        CHECK_EQUAL(refusal, TransformCase("PositionFromAWorker"));
    }
}

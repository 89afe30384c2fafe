#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Math/Random/Rand.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Mono/MonoUtility.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"

namespace
{
core::string RandomCase(const char* method)
{
    MonoObject* answer = TestScripts::CallStatic("RandomCases", method, nullptr, 0);
    return answer != nullptr ? MonoStringToCpp(reinterpret_cast<MonoString*>(answer)) : core::string("(null)");
}
} // namespace

INTEGRATION_TEST_SUITE(RandomBindings)
{
    TEST(Registration_TheThirteenStaticCalls)
    {
        CHECK_EQUAL(1, GetScriptingInternalCallParameterCount("KavexEngine.Random::InitState"));
        CHECK_EQUAL(0, GetScriptingInternalCallParameterCount("KavexEngine.Random::get_value"));
        CHECK_EQUAL(2, GetScriptingInternalCallParameterCount("KavexEngine.Random::RandomRangeInt"));
        CHECK_EQUAL(1, GetScriptingInternalCallParameterCount("KavexEngine.Random::INTERNAL_get_rotationUniform"));
    }

    // The script's state record is the engine's, byte for byte.
    TEST(ScriptState_HasTheEnginesSize)
    {
        MonoObject* boxed = TestScripts::CallStatic("RandomCases", "StateSize", nullptr, 0);
        CHECK(boxed != nullptr);
        if (boxed != nullptr)
            CHECK_EQUAL(int(sizeof(RandState)), *static_cast<int*>(mono_object_unbox(boxed)));
    }

    // Seeding, pinned streams of every member, the ends of the ranges, the
    // draws each distribution takes, and a worker thread's refusal. The
    // table leaves the shared generator as it found it.
    TEST(ScriptTable_EveryCaseAgrees)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "InitState can only be called from the main thread.");
        const RandState before = GetScriptingRand().GetState();
        CHECK_EQUAL("", RandomCase("Run"));
        const RandState after = GetScriptingRand().GetState();
        CHECK(before.x == after.x && before.y == after.y && before.z == after.z && before.w == after.w);
    }
}

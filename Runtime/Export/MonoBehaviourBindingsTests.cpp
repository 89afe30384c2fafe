#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DelayedCallManagerTestScope.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoBehaviourInvoke.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// An active InvokeTarget behaviour, and its own delayed-call manager.
struct InvokeBindingFixture : DelayedCallManagerTestScope, GameObjectFixture
{
    InvokeBindingFixture() : behaviour(NewComponent<MonoBehaviour>())
    {
        TestScripts::GetImage();
        GameObject& gameObject = NewGameObjectWithTransform("InvokeTarget", false);
        gameObject.AddComponentInternal(&behaviour);
        behaviour.SetClass(TestScripts::GetClass("InvokeTarget"));
        gameObject.Activate();
    }
    ~InvokeBindingFixture() { manager->ClearAll(); }

    // What the script's InvokeRepeating("Tick", 1, rate) answered.
    core::string TryInvokeRepeating(float rate)
    {
        void* arguments[] = {behaviour.GetInstance(), &rate};
        MonoObject* answer = TestScripts::CallStatic("InvokeTarget", "TryInvokeRepeating", arguments, 2);
        return answer != nullptr ? scripting_cpp_string_for(reinterpret_cast<ScriptingStringPtr>(answer))
                                 : core::string("(null)");
    }

    bool IsTickInvoking()
    {
        ICallString name(scripting_string_new("Tick"));
        return IsInvoking(behaviour, name);
    }

    MonoBehaviour& behaviour;
};
} // namespace

UNIT_TEST_SUITE(MonoBehaviourInvokeBindings)
{
    // The rate is checked in single precision against 1e-5: the edge itself
    // and everything below it, NaN included, is refused into the script.
    TEST_FIXTURE(InvokeBindingFixture, InvokeRepeating_RefusesRatesUpToTheMinimum_AndSchedulesNothing)
    {
        struct Case
        {
            float rate;
            bool accepted;
        };
        const Case cases[] = {
            {-1.0f, false},      {0.00001f, false}, {0.000005f, false}, {__builtin_nanf(""), false},
            {0.0000101f, true},  {0.0f, true},      {0.5f, true},
        };
        for (const Case& c : cases)
        {
            manager->ClearAll();
            const core::string answer = TryInvokeRepeating(c.rate);
            CHECK_EQUAL(c.accepted ? "scheduled" : "Invoke repeat rate has to be larger than 0.00001F)", answer);
            CHECK_EQUAL(c.accepted, IsTickInvoking());
        }
    }
}

INTEGRATION_TEST_SUITE(ComponentAndBehaviourBindings)
{
    // Every case of the script table: a component's game object, transform
    // and siblings (lists shorter and longer than the answer), the enabled
    // and running states (a bool byte of 2 too), delayed invocation,
    // coroutines (arguments tested before the self object), the constructor
    // off the main thread, a destroyed self and a worker thread.
    TEST_FIXTURE(DelayedCallManagerTestScope, ScriptTable_EveryCaseAgrees)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Coroutine couldn't be started because the the game object 'Holder' is inactive!");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "get_enabled can only be called from the main thread.");
        MonoObject* answer = TestScripts::CallStatic("ComponentBindingCases", "Run", nullptr, 0);
        CHECK_EQUAL("", answer != nullptr ? scripting_cpp_string_for(reinterpret_cast<ScriptingStringPtr>(answer))
                                          : core::string("(null)"));
        manager->ClearAll();
    }
}

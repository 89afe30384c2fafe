#include "Runtime/Mono/MonoBehaviourInvoke.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GameCode/DelayedCallManagerTestScope.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Scripting/ScriptingString.h"
#include "Runtime/ScriptingBackend/Mono/ScriptingApi_Mono.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A delayed-call manager and clock of the test's own, and InvokeTarget
// behaviours on active game objects.
struct InvokeFixture : DelayedCallManagerTestScope, ManualDelayedCallClockScope, GameObjectFixture
{
    InvokeFixture()
    {
        TestScripts::GetImage();
        TestScripts::ClearCallLog();
    }

    ~InvokeFixture() { manager->ClearAll(); }

    MonoBehaviour& Attach()
    {
        GameObject& gameObject = NewGameObjectWithTransform("InvokeTarget", false);
        MonoBehaviour& behaviour = NewComponent<MonoBehaviour>();
        gameObject.AddComponentInternal(&behaviour);
        behaviour.SetClass(TestScripts::GetClass("InvokeTarget"));
        gameObject.Activate();
        TestScripts::ClearCallLog();
        return behaviour;
    }

    static ICallString Name(const char* name) { return ICallString(scripting_string_new(name)); }

    void Invoke(MonoBehaviour& behaviour, const char* name, float time, float rate = 0.0f)
    {
        ICallString string = Name(name);
        InvokeDelayed(behaviour, string, time, rate);
    }

    bool Invoking(MonoBehaviour& behaviour, const char* name)
    {
        ICallString string = Name(name);
        return IsInvoking(behaviour, string);
    }

    // Moves the clock and runs one frame pass; the log of it.
    std::string RunAt(double time)
    {
        clock.time = time;
        TestScripts::ClearCallLog();
        manager->Update(DelayedCallManager::kDelayedCallFrame);
        return TestScripts::CallLogText().c_str();
    }
};
} // namespace

UNIT_TEST_SUITE(MonoBehaviourInvoke)
{
    TEST_FIXTURE(InvokeFixture, Invoke_FiresOnceAfterTheDelay_ThenIsNotInvoking)
    {
        MonoBehaviour& behaviour = Attach();
        Invoke(behaviour, "Ping", 1.0f);
        CHECK(IsInvoking(behaviour) && Invoking(behaviour, "Ping"));
        CHECK_EQUAL("", RunAt(0.5));
        CHECK_EQUAL("InvokeTarget.Ping", RunAt(1.0));
        CHECK_EQUAL("", RunAt(5.0));
        CHECK(!IsInvoking(behaviour));
    }

    TEST_FIXTURE(InvokeFixture, InvokeRepeating_RepeatsAtItsRate_UntilCancelled)
    {
        MonoBehaviour& behaviour = Attach();
        Invoke(behaviour, "Tick", 1.0f, 0.5f);
        CHECK_EQUAL("InvokeTarget.Tick", RunAt(1.0));
        CHECK_EQUAL("", RunAt(1.25));
        CHECK_EQUAL("InvokeTarget.Tick", RunAt(1.5));
        CHECK_EQUAL("InvokeTarget.Tick", RunAt(2.0));
        CHECK(Invoking(behaviour, "Tick"));
        CancelInvoke(behaviour);
        CHECK(!IsInvoking(behaviour));
        CHECK_EQUAL("", RunAt(10.0));
    }

    TEST_FIXTURE(InvokeFixture, CancelByName_IsExactAndCaseSensitive_AllLeavesOtherBehaviours)
    {
        MonoBehaviour& behaviour = Attach();
        MonoBehaviour& other = Attach();
        Invoke(behaviour, "Ping", 1.0f);
        Invoke(behaviour, "Tick", 1.0f);
        Invoke(other, "Ping", 1.0f);
        {
            ICallString wrongCase = Name("ping");
            CancelInvoke(behaviour, wrongCase);
        }
        CHECK(Invoking(behaviour, "Ping"));
        {
            ICallString ping = Name("Ping");
            CancelInvoke(behaviour, ping);
        }
        CHECK(!Invoking(behaviour, "Ping") && Invoking(behaviour, "Tick") && Invoking(other, "Ping"));
        CancelInvoke(behaviour);
        CHECK(!IsInvoking(behaviour) && IsInvoking(other));
        CHECK_EQUAL("InvokeTarget.Ping", RunAt(1.0));
    }

    TEST_FIXTURE(InvokeFixture, DisabledBehaviour_StillGetsItsCall_ParameterMethodsNever)
    {
        MonoBehaviour& behaviour = Attach();
        behaviour.SetEnabled(false);
        TestScripts::ClearCallLog();
        Invoke(behaviour, "Ping", 0.0f);
        Invoke(behaviour, "WithArgument", 0.0f);
        Invoke(behaviour, "Missing", 0.0f);
        CHECK_EQUAL("InvokeTarget.Ping", RunAt(0.0));
    }

    TEST_FIXTURE(InvokeFixture, DestroyedBehaviour_ItsRequestsAreDropped)
    {
        MonoBehaviour& behaviour = Attach();
        Invoke(behaviour, "Tick", 1.0f, 1.0f);
        DestroyObjectHighLevel(&behaviour.GetGameObject(), true);
        CHECK_EQUAL("", RunAt(3.0));
    }
}

#include "Runtime/Mono/ExecutionOrderManager.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoTestAssembly.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Script behaviours of the test scripts, each on an active game object of
// its own, with the call log emptied.
struct ExecutionOrderFixture : GameObjectFixture
{
    ExecutionOrderFixture()
    {
        TestScripts::GetImage();
        TestScripts::ClearCallLog();
    }

    MonoBehaviour& Attach(const char* className)
    {
        GameObject& gameObject = NewGameObjectWithTransform(className, false);
        MonoBehaviour& behaviour = NewComponent<MonoBehaviour>();
        gameObject.AddComponentInternal(&behaviour);
        behaviour.SetClass(TestScripts::GetClass(className));
        gameObject.Activate();
        return behaviour;
    }
};
} // namespace

UNIT_TEST_SUITE(ExecutionOrderManager)
{
    TEST_FIXTURE(ExecutionOrderFixture, ScriptOrder_ComesFromTheAttribute_UpdatesRunInOrderThenCreation)
    {
        MonoBehaviour& firstDefault = Attach("DefaultOrderUpdater");
        MonoBehaviour& early = Attach("NegativeOrderUpdater");
        MonoBehaviour& secondDefault = Attach("DefaultOrderUpdater");
        const ExecutionOrderManager& manager = *GetExecutionOrderManager();
        CHECK_EQUAL(-50, manager.GetScriptExecutionOrder(early.GetInstanceID()));
        CHECK_EQUAL(0, manager.GetScriptExecutionOrder(firstDefault.GetInstanceID()));
        CHECK(
            ExecutionOrderManager::SortBehaviourByExecutionOrder(early.GetInstanceID(), firstDefault.GetInstanceID()));
        CHECK(!ExecutionOrderManager::SortBehaviourByExecutionOrder(firstDefault.GetInstanceID(),
                                                                    secondDefault.GetInstanceID()));
        CHECK(!ExecutionOrderManager::SortBehaviourByExecutionOrder(secondDefault.GetInstanceID(),
                                                                    firstDefault.GetInstanceID()));

        TestScripts::ClearCallLog();
        GetBehaviourManager().Update();
        CHECK_EQUAL("NegativeOrderUpdater.Update; DefaultOrderUpdater.Update; DefaultOrderUpdater.Update",
                    TestScripts::CallLogText());
        (void)secondDefault;
    }

    TEST_FIXTURE(ExecutionOrderFixture, ReverseInstanceID_EqualOrdersPutTheGreaterIDFirst_OrderWinsOtherwise)
    {
        MonoBehaviour& a = Attach("DefaultOrderUpdater");
        MonoBehaviour& b = Attach("DefaultOrderUpdater");
        MonoBehaviour& early = Attach("NegativeOrderUpdater");
        const int lower = std::min(a.GetInstanceID(), b.GetInstanceID());
        const int higher = std::max(a.GetInstanceID(), b.GetInstanceID());
        CHECK(ExecutionOrderManager::SortBehaviourByExecutionOrderAndReverseInstanceID(higher, lower));
        CHECK(!ExecutionOrderManager::SortBehaviourByExecutionOrderAndReverseInstanceID(lower, higher));
        // Signed comparison of IDs with no objects behind them (order 0).
        CHECK(ExecutionOrderManager::SortBehaviourByExecutionOrderAndReverseInstanceID(6, -4));
        CHECK(!ExecutionOrderManager::SortBehaviourByExecutionOrderAndReverseInstanceID(-4, 6));
        for (int other : {lower, higher})
        {
            CHECK(
                ExecutionOrderManager::SortBehaviourByExecutionOrderAndReverseInstanceID(early.GetInstanceID(), other));
            CHECK(!ExecutionOrderManager::SortBehaviourByExecutionOrderAndReverseInstanceID(other,
                                                                                            early.GetInstanceID()));
        }
    }

    TEST_FIXTURE(ExecutionOrderFixture, TypeDefaults_AndUnresolvableIDs)
    {
        ExecutionOrderManager& manager = *GetExecutionOrderManager();
        const Kavex::Type* type = TypeOf<GameObjectTestBehaviour>();
        CHECK_EQUAL(0, manager.GetDefaultExecutionOrderFor(type));
        CHECK_EQUAL(static_cast<int>(ExecutionOrderManager::kNoCustomAwakeQueue),
                    manager.GetCustomAwakeFromLoadQueueFor(type));

        manager.SetDefaultExecutionOrderFor(type, 15, -100);
        CHECK_EQUAL(15, manager.GetCustomAwakeFromLoadQueueFor(type));
        CHECK_EQUAL(-100, manager.GetDefaultExecutionOrderFor(type));
        // A native component answers its type's default; an unknown ID 0 in
        // the one-argument lookup and the given type's default otherwise.
        const int missing = -999998;
        CHECK_EQUAL(0, manager.GetScriptExecutionOrder(missing));
        CHECK_EQUAL(0, manager.GetScriptExecutionOrder(0));
        CHECK_EQUAL(-100, manager.GetScriptExecutionOrder(missing, type));
        CHECK_EQUAL(-100, manager.GetScriptExecutionOrder(0, type));
        manager.SetDefaultExecutionOrderFor(type, ExecutionOrderManager::kNoCustomAwakeQueue, 0);

        // A script behaviour answers its script's order whatever type is given.
        MonoBehaviour& early = Attach("NegativeOrderUpdater");
        CHECK_EQUAL(-50, manager.GetScriptExecutionOrder(early.GetInstanceID(), type));
    }
}

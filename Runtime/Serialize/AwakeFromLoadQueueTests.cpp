#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Mono/ExecutionOrderManager.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/PreloadData.h"
#include "Runtime/Testing/Testing.h"

// Objects that write what they are told into one log, "label:event", with
// the execution restrictions in force at awake time. Each class is placed in
// a chosen queue by the fixture, so one test sees several queues.
class AwakeQueueTestObject : public EditorExtension
{
    KAVEX_DECLARE_OBJECT(AwakeQueueTestObject, EditorExtension);

public:
    AwakeQueueTestObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}

    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        lastMode = mode;
        restrictionsAtAwake = GetExecutionRestrictions();
        Log().push_back(std::string(label) + ":awake");
    }
    void CheckConsistency() override { Log().push_back(std::string(label) + ":check"); }

    const char* label = "?";
    AwakeFromLoadMode lastMode = kDefaultAwakeFromLoadInvalid;
    ExecutionRestrictions restrictionsAtAwake = kNoRestriction;

protected:
    ~AwakeQueueTestObject() override {}
};

#define AWAKE_QUEUE_TEST_KIND(Name)                                                            \
    class Name : public AwakeQueueTestObject                                                   \
    {                                                                                          \
        KAVEX_DECLARE_OBJECT(Name, AwakeQueueTestObject);                                      \
                                                                                               \
    public:                                                                                    \
        Name(MemLabelId label, ObjectCreationMode mode) : AwakeQueueTestObject(label, mode) {} \
                                                                                               \
    protected:                                                                                 \
        ~Name() override {}                                                                    \
    };
AWAKE_QUEUE_TEST_KIND(AwakeQueueTestManager)
AWAKE_QUEUE_TEST_KIND(AwakeQueueTestGameObject)
AWAKE_QUEUE_TEST_KIND(AwakeQueueTestTransform)
AWAKE_QUEUE_TEST_KIND(AwakeQueueTestScript)
#undef AWAKE_QUEUE_TEST_KIND

KAVEX_IMPLEMENT_REGISTER_CLASS(AwakeQueueTestObject, 992101, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(AwakeQueueTestManager, 992102, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(AwakeQueueTestGameObject, 992103, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(AwakeQueueTestTransform, 992104, kTypeNoFlags);
KAVEX_IMPLEMENT_REGISTER_CLASS(AwakeQueueTestScript, 992105, kTypeNoFlags);

namespace
{
typedef const Kavex::Type* AwakeFromLoadQueue::Kinds::*KindSlot;

// The kind slots by name, so that a case prints which slot it set.
KindSlot KindSlotNamed(const std::string& name)
{
    typedef AwakeFromLoadQueue::Kinds K;
    static const std::pair<const char*, KindSlot> slots[] = {{"transform", &K::transform},
                                                             {"monoBehaviour", &K::monoBehaviour},
                                                             {"gameObject", &K::gameObject},
                                                             {"terrainData", &K::terrainData},
                                                             {"animator", &K::animator},
                                                             {"rigidbody", &K::rigidbody},
                                                             {"rigidbody2D", &K::rigidbody2D},
                                                             {"compositeCollider2D", &K::compositeCollider2D},
                                                             {"collider2D", &K::collider2D},
                                                             {"canvas", &K::canvas},
                                                             {"sortingGroup", &K::sortingGroup},
                                                             {"component", &K::component},
                                                             {"gameManager", &K::gameManager},
                                                             {"material", &K::material},
                                                             {"shader", &K::shader},
                                                             {"texture", &K::texture}};
    for (const std::pair<const char*, KindSlot>& slot : slots)
        if (name == slot.first)
            return slot.second;
    return nullptr;
}

// Script orders of the test behaviours, by instance ID.
std::vector<std::pair<int, int>>& AwakeQueueTestScriptOrders()
{
    static std::vector<std::pair<int, int>> orders;
    return orders;
}

bool AwakeQueueTestScriptOrder(int instanceID, const Kavex::Type*, int& order)
{
    for (const std::pair<int, int>& entry : AwakeQueueTestScriptOrders())
    {
        if (entry.first == instanceID)
        {
            order = entry.second;
            return true;
        }
    }
    return false;
}

// Places the test kinds in the queues their names say (through the custom
// queues of the execution-order table), clears the log, and undoes all of
// it afterwards.
struct AwakeQueueFixture : ObjectTestFixture
{
    AwakeQueueFixture()
    {
        AwakeQueueTestObject::Log().clear();
        AwakeQueueTestScriptOrders().clear();
        GetExecutionOrderManager()->SetDefaultExecutionOrderFor(TypeOf<AwakeQueueTestManager>(),
                                                                AwakeFromLoadQueue::kManagersQueue, 0);
        GetExecutionOrderManager()->SetDefaultExecutionOrderFor(TypeOf<AwakeQueueTestGameObject>(),
                                                                AwakeFromLoadQueue::kGameObjectQueue, 0);
        GetExecutionOrderManager()->SetDefaultExecutionOrderFor(TypeOf<AwakeQueueTestTransform>(),
                                                                AwakeFromLoadQueue::kTransformQueue, 0);
        GetExecutionOrderManager()->SetDefaultExecutionOrderFor(TypeOf<AwakeQueueTestScript>(),
                                                                AwakeFromLoadQueue::kMonoBehaviourQueue, 0);
        previousResolver = ExecutionOrderManager::SetScriptOrderResolver(AwakeQueueTestScriptOrder);
    }
    ~AwakeQueueFixture()
    {
        ExecutionOrderManager::SetScriptOrderResolver(previousResolver);
        GetExecutionOrderManager()->SetDefaultExecutionOrderFor(TypeOf<AwakeQueueTestManager>(),
                                                                ExecutionOrderManager::kNoCustomAwakeQueue, 0);
        GetExecutionOrderManager()->SetDefaultExecutionOrderFor(TypeOf<AwakeQueueTestGameObject>(),
                                                                ExecutionOrderManager::kNoCustomAwakeQueue, 0);
        GetExecutionOrderManager()->SetDefaultExecutionOrderFor(TypeOf<AwakeQueueTestTransform>(),
                                                                ExecutionOrderManager::kNoCustomAwakeQueue, 0);
        GetExecutionOrderManager()->SetDefaultExecutionOrderFor(TypeOf<AwakeQueueTestScript>(),
                                                                ExecutionOrderManager::kNoCustomAwakeQueue, 0);
        AwakeFromLoadQueue::SetKindsForTesting(nullptr);
    }

    template<class T>
    T* MakeLabelled(const char* label, AwakeFromLoadQueue& queue)
    {
        T* object = Make<T>();
        object->label = label;
        queue.Add(*object);
        return object;
    }

    static std::string Joined()
    {
        std::string joined;
        for (const std::string& entry : AwakeQueueTestObject::Log())
            joined += (joined.empty() ? "" : " ") + entry;
        return joined;
    }

    ExecutionOrderManager::ScriptOrderResolver previousResolver = nullptr;
};
} // namespace

UNIT_TEST_SUITE(AwakeFromLoadQueue)
{
    // The engine's own classes: the kinds this build has.
    PARAMETRIC_TEST_SOURCE(DetermineQueueIndex_EngineClass_GoesToItsKindsQueue, (const char*, int))
    {
        testCase.WithValues("GameObject", static_cast<int>(AwakeFromLoadQueue::kGameObjectQueue));
        testCase.WithValues("Transform", static_cast<int>(AwakeFromLoadQueue::kTransformQueue));
        testCase.WithValues("RectTransform", static_cast<int>(AwakeFromLoadQueue::kTransformQueue));
        testCase.WithValues("TagManager", static_cast<int>(AwakeFromLoadQueue::kManagersQueue));
        testCase.WithValues("PreloadData", static_cast<int>(AwakeFromLoadQueue::kAssetQueue));
        testCase.WithValues("GameObjectTestBehaviour", static_cast<int>(AwakeFromLoadQueue::kComponentQueue));
        testCase.WithValues("GameObjectTestComponent", static_cast<int>(AwakeFromLoadQueue::kComponentQueue));
        testCase.WithValues("ObjectTestNamed", static_cast<int>(AwakeFromLoadQueue::kAssetQueue));
    }
    PARAMETRIC_TEST(DetermineQueueIndex_EngineClass_GoesToItsKindsQueue, (const char* className, int expected))
    {
        const Kavex::Type* type = Kavex::Type::FindTypeByName(className);
        CHECK_NOT_NULL(type);
        if (type != nullptr)
            CHECK_EQUAL(expected, AwakeFromLoadQueue::DetermineQueueIndex(type));
    }

    // The kinds this build does not have yet, stood in by test classes: one
    // slot of the kind table names the stand-in, then a class is asked for.
    // "Is" slots take the stand-in alone, "derives from" slots its subclasses
    // too; the component rule comes after every component kind and before
    // the assets.
    PARAMETRIC_TEST_SOURCE(DetermineQueueIndex_StandInKind_FollowsTheSelectionOrder,
                           (const char*, const char*, const char*, int))
    {
        typedef AwakeFromLoadQueue Q;
        const char* const component = "GameObjectTestComponent";
        const char* const derivedComponent = "GameObjectTestDerivedComponent";
        testCase.WithValues("monoBehaviour", component, component, (int)Q::kMonoBehaviourQueue);
        testCase.WithValues("monoBehaviour", component, derivedComponent, (int)Q::kComponentQueue);
        testCase.WithValues("terrainData", "ObjectTestNamed", "ObjectTestNamed", (int)Q::kTerrainQueue);
        testCase.WithValues("animator", component, component, (int)Q::kAnimatorQueue);
        testCase.WithValues("animator", component, derivedComponent, (int)Q::kComponentQueue);
        testCase.WithValues("rigidbody", component, component, (int)Q::kRigidbodyQueue);
        testCase.WithValues("rigidbody2D", component, component, (int)Q::kRigidbodyQueue);
        testCase.WithValues("compositeCollider2D", component, component, (int)Q::kCompositeCollider2DQueue);
        testCase.WithValues("collider2D", component, component, (int)Q::kCollider2DQueue);
        testCase.WithValues("collider2D", component, derivedComponent, (int)Q::kCollider2DQueue);
        testCase.WithValues("canvas", component, component, (int)Q::kCanvasQueue);
        testCase.WithValues("canvas", component, derivedComponent, (int)Q::kComponentQueue);
        testCase.WithValues("sortingGroup", component, component, (int)Q::kSortingGroupQueue);
        testCase.WithValues("sortingGroup", component, derivedComponent, (int)Q::kComponentQueue);
        testCase.WithValues("material", "ObjectTestBase", "ObjectTestBase", (int)Q::kMaterialQueue);
        testCase.WithValues("material", "ObjectTestBase", "ObjectTestDerived", (int)Q::kAssetQueue);
        testCase.WithValues("shader", "ObjectTestBase", "ObjectTestBase", (int)Q::kShaderQueue);
        testCase.WithValues("texture", "ObjectTestBase", "ObjectTestBase", (int)Q::kTextureQueue);
        testCase.WithValues("texture", "ObjectTestBase", "ObjectTestDerived", (int)Q::kTextureQueue);
        testCase.WithValues("texture", "ObjectTestBase", "ObjectTestSibling", (int)Q::kAssetQueue);
        // A stand-in kind that is also a component is caught by the
        // component rule before the asset kinds are looked at.
        testCase.WithValues("texture", component, component, (int)Q::kComponentQueue);
        // A transform stays a transform whatever exact kind it is also.
        testCase.WithValues("gameObject", "Transform", "Transform", (int)Q::kTransformQueue);
    }
    PARAMETRIC_TEST(DetermineQueueIndex_StandInKind_FollowsTheSelectionOrder,
                    (const char* slotName, const char* standIn, const char* asked, int expected))
    {
        const KindSlot slot = KindSlotNamed(slotName);
        CHECK(slot != nullptr);
        if (slot == nullptr)
            return;
        AwakeFromLoadQueue::Kinds kinds = AwakeFromLoadQueue::GetKinds();
        kinds.*slot = Kavex::Type::FindTypeByName(standIn);
        AwakeFromLoadQueue::SetKindsForTesting(&kinds);
        const Kavex::Type* askedType = Kavex::Type::FindTypeByName(asked);
        CHECK_NOT_NULL(kinds.*slot);
        CHECK_NOT_NULL(askedType);
        if (askedType != nullptr)
            CHECK_EQUAL(expected, AwakeFromLoadQueue::DetermineQueueIndex(askedType));
        AwakeFromLoadQueue::SetKindsForTesting(nullptr);
    }

    TEST_FIXTURE(AwakeQueueFixture, DetermineQueueIndex_CustomQueueOfTheExactType_WinsOverItsKind)
    {
        const Kavex::Type* transform = TypeOf<Transform>();
        GetExecutionOrderManager()->SetDefaultExecutionOrderFor(transform, AwakeFromLoadQueue::kMonoBehaviourQueue,
                                                                -100);
        CHECK_EQUAL((int)AwakeFromLoadQueue::kMonoBehaviourQueue, AwakeFromLoadQueue::DetermineQueueIndex(transform));
        CHECK_EQUAL((int)AwakeFromLoadQueue::kTransformQueue,
                    AwakeFromLoadQueue::DetermineQueueIndex(TypeOf<UI::RectTransform>()));
        GetExecutionOrderManager()->SetDefaultExecutionOrderFor(transform, ExecutionOrderManager::kNoCustomAwakeQueue,
                                                                0);
        CHECK_EQUAL((int)AwakeFromLoadQueue::kTransformQueue, AwakeFromLoadQueue::DetermineQueueIndex(transform));
    }

    TEST_FIXTURE(AwakeQueueFixture, PersistentManagerAwakeFromLoad_WakesQueueByQueueEachByAscendingInstanceID)
    {
        AwakeFromLoadQueue queue(kMemTempAlloc);
        // Added against every order the pass must restore.
        AwakeQueueTestScript* script = MakeLabelled<AwakeQueueTestScript>("script", queue);
        AwakeQueueTestObject* assetB = MakeLabelled<AwakeQueueTestObject>("assetB", queue);
        AwakeQueueTestObject* assetA = MakeLabelled<AwakeQueueTestObject>("assetA", queue);
        AwakeQueueTestTransform* transform = MakeLabelled<AwakeQueueTestTransform>("transform", queue);
        AwakeQueueTestGameObject* gameObject = MakeLabelled<AwakeQueueTestGameObject>("gameObject", queue);
        AwakeQueueTestManager* manager = MakeLabelled<AwakeQueueTestManager>("manager", queue);
        if (assetA->GetInstanceID() > assetB->GetInstanceID())
            std::swap(assetA->label, assetB->label);

        queue.PersistentManagerAwakeFromLoad();

        CHECK_EQUAL("manager:awake gameObject:awake transform:awake assetA:awake assetB:awake script:awake", Joined());
        CHECK_EQUAL(kDidLoadFromDisk, script->lastMode);
        // SendMessage is restricted while the game objects wake, and only then.
        CHECK_EQUAL(kDisableSendMessage, gameObject->restrictionsAtAwake);
        CHECK_EQUAL(kNoRestriction, manager->restrictionsAtAwake);
        CHECK_EQUAL(kNoRestriction, transform->restrictionsAtAwake);
        CHECK_EQUAL(kNoRestriction, GetExecutionRestrictions());
        // Waking removes nothing.
        CHECK_EQUAL(6u, queue.GetItemCount());
    }

    TEST_FIXTURE(AwakeQueueFixture, Awake_ItemWithoutLiveObject_IsSkipped)
    {
        AwakeFromLoadQueue queue(kMemTempAlloc);
        MakeLabelled<AwakeQueueTestObject>("kept", queue);
        AwakeQueueTestObject* destroyed = MakeLabelled<AwakeQueueTestObject>("destroyed", queue);
        DestroySingleObject(destroyed);
        queue.GetQueue(AwakeFromLoadQueue::kAssetQueue).push_back(AwakeFromLoadQueue::Item{nullptr, 0, nullptr});

        queue.PersistentManagerAwakeFromLoad();
        CHECK_EQUAL("kept:awake", Joined());
        AwakeQueueTestObject::Log().clear();
        queue.AwakeFromLoad(kActivateAwakeFromLoad, true);
        CHECK_EQUAL("kept:check kept:awake", Joined());
    }

    TEST_FIXTURE(AwakeQueueFixture, AwakeFromLoad_KeepsOrderOfAddingAndSortsScriptsByExecutionOrderThenHigherIDFirst)
    {
        AwakeFromLoadQueue queue(kMemTempAlloc);
        AwakeQueueTestScript* late = MakeLabelled<AwakeQueueTestScript>("late", queue);
        AwakeQueueTestScript* tieA = MakeLabelled<AwakeQueueTestScript>("tieA", queue);
        AwakeQueueTestScript* early = MakeLabelled<AwakeQueueTestScript>("early", queue);
        AwakeQueueTestScript* tieB = MakeLabelled<AwakeQueueTestScript>("tieB", queue);
        MakeLabelled<AwakeQueueTestObject>("asset2", queue);
        MakeLabelled<AwakeQueueTestObject>("asset1", queue);
        AwakeQueueTestScriptOrders() = {{late->GetInstanceID(), 5},
                                        {tieA->GetInstanceID(), 0},
                                        {early->GetInstanceID(), -100},
                                        {tieB->GetInstanceID(), 0}};
        const bool tieAFirst = tieA->GetInstanceID() > tieB->GetInstanceID();

        queue.AwakeFromLoad(kActivateAwakeFromLoad, false);

        CHECK_EQUAL(std::string("asset2:awake asset1:awake early:awake ") +
                        (tieAFirst ? "tieA:awake tieB:awake" : "tieB:awake tieA:awake") + " late:awake",
                    Joined());
        CHECK_EQUAL(kActivateAwakeFromLoad, late->lastMode);
    }

    TEST_FIXTURE(AwakeQueueFixture,
                 AwakeFromLoad_CheckingConsistency_ChecksGameObjectsAndTransformsFirstThenEachQueueBeforeItWakes)
    {
        AwakeFromLoadQueue queue(kMemTempAlloc);
        MakeLabelled<AwakeQueueTestScript>("script", queue);
        MakeLabelled<AwakeQueueTestObject>("asset", queue);
        MakeLabelled<AwakeQueueTestTransform>("transform", queue);
        MakeLabelled<AwakeQueueTestGameObject>("gameObject", queue);
        MakeLabelled<AwakeQueueTestManager>("manager", queue);

        queue.AwakeFromLoad(kActivateAwakeFromLoad, true);

        CHECK_EQUAL("gameObject:check transform:check manager:check manager:awake gameObject:awake transform:awake "
                    "asset:check asset:awake script:check script:awake",
                    Joined());
    }

    TEST_FIXTURE(AwakeQueueFixture, EmptyQueue_WakesNothingAndAsksNoOrder)
    {
        AwakeFromLoadQueue queue(kMemTempAlloc);
        AwakeQueueTestObject* asset = MakeLabelled<AwakeQueueTestObject>("asset", queue);
        // A resolver that must not be asked: the script queue is empty.
        ExecutionOrderManager::SetScriptOrderResolver(
            [](int, const Kavex::Type*, int&) -> bool
            {
                AwakeQueueTestObject::Log().push_back("asked");
                return false;
            });
        queue.AwakeFromLoad(kDefaultAwakeFromLoad, true);
        CHECK_EQUAL("asset:check asset:awake", Joined());
        CHECK_EQUAL(kDefaultAwakeFromLoad, asset->lastMode);
    }

    TEST_FIXTURE(AwakeQueueFixture, Reserve_GrowsEveryQueueButTheManagers)
    {
        AwakeFromLoadQueue queue(kMemTempAlloc);
        queue.Reserve(40);
        CHECK_EQUAL(0u, queue.GetQueue(AwakeFromLoadQueue::kManagersQueue).capacity());
        for (int q = 1; q < AwakeFromLoadQueue::kMaxQueues; ++q)
            CHECK(queue.GetQueue(q).capacity() >= 40);

        // Borrowed storage is copied into storage of the queue's own.
        AwakeFromLoadQueue::Item borrowed[2] = {{nullptr, 2, nullptr}, {nullptr, 4, nullptr}};
        dynamic_array<AwakeFromLoadQueue::Item>& assets = queue.GetQueue(AwakeFromLoadQueue::kAssetQueue);
        assets.assign_external(borrowed, borrowed + 2);
        queue.Reserve(8);
        CHECK(assets.owns_data());
        CHECK(assets.data() != borrowed);
        CHECK_EQUAL(2u, assets.size());
        CHECK_EQUAL(4, assets[1].instanceID);
    }

    TEST_FIXTURE(AwakeQueueFixture, AddAll_QueuesLikeAddOneByOneAfterWhatWasThere)
    {
        AwakeFromLoadQueue one(kMemTempAlloc), all(kMemTempAlloc);
        AwakeQueueTestScript* earlier = Make<AwakeQueueTestScript>();
        one.Add(*earlier);
        all.Add(*earlier);
        Object* objects[] = {Make<AwakeQueueTestTransform>(),  Make<AwakeQueueTestScript>(),
                             Make<AwakeQueueTestGameObject>(), Make<AwakeQueueTestObject>(),
                             Make<AwakeQueueTestTransform>(),  Make<AwakeQueueTestManager>(),
                             Make<AwakeQueueTestScript>()};
        const size_t count = sizeof(objects) / sizeof(objects[0]);
        for (Object* object : objects)
            one.Add(*object);
        all.AddAll(objects, count);
        all.AddAll(objects, 0);
        CHECK_EQUAL(count + 1, all.GetItemCount());
        for (int q = 0; q < AwakeFromLoadQueue::kMaxQueues; ++q)
        {
            const dynamic_array<AwakeFromLoadQueue::Item>& expected = one.GetQueue(q);
            const dynamic_array<AwakeFromLoadQueue::Item>& actual = all.GetQueue(q);
            CHECK_EQUAL(expected.size(), actual.size());
            for (size_t i = 0; i < expected.size() && i < actual.size(); ++i)
            {
                CHECK(expected[i].object == actual[i].object);
                CHECK_EQUAL(expected[i].instanceID, actual[i].instanceID);
                CHECK(expected[i].type == actual[i].type);
            }
        }
        CHECK_EQUAL(3u, all.GetQueue(AwakeFromLoadQueue::kMonoBehaviourQueue).size());
        CHECK_EQUAL(2u, all.GetQueue(AwakeFromLoadQueue::kTransformQueue).size());
    }

    TEST_FIXTURE(AwakeQueueFixture, IsInQueueExtractAndClear_SeeWhatWasAdded)
    {
        AwakeFromLoadQueue queue(kMemTempAlloc);
        AwakeQueueTestScript* script = MakeLabelled<AwakeQueueTestScript>("script", queue);
        AwakeQueueTestManager* manager = MakeLabelled<AwakeQueueTestManager>("manager", queue);
        AwakeQueueTestObject* asset = MakeLabelled<AwakeQueueTestObject>("asset", queue);
        AwakeQueueTestObject* other = Make<AwakeQueueTestObject>();
        queue.Add(*asset); // no duplicate test: queued twice

        CHECK(queue.IsInQueue(*script));
        CHECK(queue.IsInQueue(*asset));
        CHECK(!queue.IsInQueue(*other));
        dynamic_array<int> ids(kMemTempAlloc);
        ids.push_back(7);
        queue.ExtractAllObjects(ids);
        const int expected[] = {7, manager->GetInstanceID(), asset->GetInstanceID(), asset->GetInstanceID(),
                                script->GetInstanceID()};
        CHECK_ARRAY_EQUAL(expected, ids.data(), 5);
        CHECK_EQUAL(5u, ids.size());

        queue.ClearQueue(AwakeFromLoadQueue::kAssetQueue);
        CHECK_EQUAL(0u, queue.GetQueue(AwakeFromLoadQueue::kAssetQueue).capacity());
        CHECK_EQUAL(2u, queue.GetItemCount());
        queue.Clear();
        CHECK(queue.IsEmpty());
    }

    TEST_FIXTURE(AwakeQueueFixture, RegisterObjectInstanceIDs_MakesObjectsMadeOffTheMainThreadFindable)
    {
        // As the loading thread makes them: an ID of a file's range, not registered.
        const int kFileObjectID = 0x3ffffff0;
        AwakeQueueTestObject* unregistered =
            Object::Produce<AwakeQueueTestObject>(kFileObjectID, kMemBaseObject, kObjectCreationNonMainThread);
        CHECK_NOT_NULL(unregistered);
        if (unregistered == nullptr)
            return;
        const int id = unregistered->GetInstanceID();
        CHECK(Object::IDToPointer(id) == nullptr);
        AwakeFromLoadQueue queue(kMemTempAlloc);
        queue.Add(*unregistered);
        queue.RegisterObjectInstanceIDs();
        Track(unregistered);
        CHECK(Object::IDToPointer(id) == unregistered);
    }
}

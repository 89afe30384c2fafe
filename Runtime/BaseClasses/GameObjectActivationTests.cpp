#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Testing/Testing.h"

namespace
{
typedef std::vector<std::string> ActivationEvents;

// Only the events of one kind ("deactivate", "awake8", ...), in order.
ActivationEvents EventsEndingWith(const ActivationEvents& events, const std::string& suffix)
{
    ActivationEvents result;
    for (const std::string& event : events)
        if (event.size() >= suffix.size() && event.compare(event.size() - suffix.size(), suffix.size(), suffix) == 0)
            result.push_back(event);
    return result;
}

size_t ListLength(GameObjectManager::GameObjectList& list)
{
    return list.size();
}

bool IsListed(GameObjectManager::GameObjectList& list, GameObject& gameObject)
{
    for (GameObjectManager::GameObjectList::iterator it = list.begin(); it != list.end(); ++it)
        if (it->GetData() == &gameObject)
            return true;
    return false;
}

// A game object with a recording component, its transform parented under
// parent's when given.
struct ActivationHierarchyFixture : GameObjectFixture
{
    GameObject& Make(const char* name, GameObject* parent = nullptr, bool active = true)
    {
        GameObject& gameObject = NewGameObjectWithTransform(name, active);
        AddNew<GameObjectTestComponent>(gameObject, name);
        if (parent != nullptr)
            CHECK(gameObject.GetTransform().SetParent(&parent->GetTransform()));
        return gameObject;
    }

    // Links child under parent directly, as damaged data may, without any
    // of SetParent's checks.
    static void LinkRaw(GameObject& child, GameObject& parent)
    {
        child.GetTransform().SetParentInternal(&parent.GetTransform());
        parent.GetTransform().GetChildrenInternal().push_back(&child.GetTransform());
    }
    static void UnlinkRaw(GameObject& child, GameObject& parent)
    {
        Transform::TransformComList& children = parent.GetTransform().GetChildrenInternal();
        children.erase(parent.GetTransform().Find(&child.GetTransform()));
        child.GetTransform().SetParentInternal(nullptr);
    }
};

void ReenterFromDeactivate(GameObjectTestComponent& component)
{
    component.GetGameObject().ActivateAwakeRecursively(kNormalDeactivate);
}
} // namespace

UNIT_TEST_SUITE(GameObjectActivation)
{
    TEST_FIXTURE(GameObjectFixture, Activate_MakesANewGameObjectAndItsComponentsActive)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go", false);
        GameObjectTestComponent& component = AddNew<GameObjectTestComponent>(gameObject, "c");
        CHECK(!gameObject.IsActive());
        CHECK(!component.IsActive());
        events.clear();
        gameObject.Activate();
        CHECK(gameObject.IsActive());
        CHECK(gameObject.IsSelfActive());
        CHECK(component.IsActive());
        CHECK(events == ActivationEvents({"c:awake8"}));
        // Already active: nothing happens.
        events.clear();
        gameObject.Activate();
        CHECK(events.empty());
    }

    TEST_FIXTURE(ActivationHierarchyFixture, ReparentingTwoRoots_ChildFollowsTheNewParentsState)
    {
        GameObject& go1 = Make("go1");
        GameObject& go2 = Make("go2");
        go1.Deactivate(kNormalDeactivate);
        CHECK(!go1.IsActive());
        CHECK(go2.IsActive());

        events.clear();
        CHECK(go2.GetTransform().SetParent(&go1.GetTransform()));
        CHECK(!go2.IsActive());
        CHECK(go2.IsSelfActive());
        CHECK(EventsEndingWith(events, "deactivate0") == ActivationEvents({"go2:deactivate0"}));
        CHECK(EventsEndingWith(events, "OnTransformParentChanged") ==
              ActivationEvents({"go2:OnTransformParentChanged"}));

        CHECK(go2.GetTransform().SetParent(nullptr));
        CHECK(go2.IsActive());
    }

    TEST_FIXTURE(ActivationHierarchyFixture, ReparentingASubtree_TheWholeSubtreeFollows)
    {
        GameObject& go1 = Make("go1");
        GameObject& go2 = Make("go2");
        GameObject& go3 = Make("go3", &go2);
        go1.Deactivate(kNormalDeactivate);
        CHECK(go2.IsActive());
        CHECK(go3.IsActive());

        go2.GetTransform().SetParent(&go1.GetTransform());
        CHECK(!go2.IsActive());
        CHECK(!go3.IsActive());
        go2.GetTransform().SetParent(nullptr);
        CHECK(go2.IsActive());
        CHECK(go3.IsActive());
    }

    TEST_FIXTURE(ActivationHierarchyFixture, ChildOfAnInactiveParent_ActivatesAndDeactivatesOnlyItsFlag)
    {
        GameObject& parent = Make("parent", nullptr, false);
        GameObject& child = Make("child", &parent);
        CHECK(!child.IsActive());
        events.clear();
        child.Deactivate(kNormalDeactivate);
        CHECK(!child.IsSelfActive());
        CHECK(events.empty());
        parent.Activate();
        CHECK(!child.IsActive());
        child.Activate();
        CHECK(child.IsActive());
    }

    TEST_FIXTURE(ActivationHierarchyFixture, Deactivate_TellsDescendantsFirst_ChildrenInOrder_ThenTheParent)
    {
        GameObject& parent = Make("parent");
        GameObject& a = Make("A", &parent);
        Make("A1", &a);
        Make("B", &parent);
        events.clear();
        parent.Deactivate(kNormalDeactivate);
        CHECK(EventsEndingWith(events, "deactivate0") ==
              ActivationEvents({"A1:deactivate0", "A:deactivate0", "B:deactivate0", "parent:deactivate0"}));
        CHECK(!a.IsActive());
    }

    TEST_FIXTURE(ActivationHierarchyFixture, Activate_WakesEveryComponentOfTheHierarchyAfterTheWalk)
    {
        GameObject& parent = Make("parent", nullptr, false);
        GameObject& a = Make("A", &parent);
        GameObjectTestComponent& second = AddNew<GameObjectTestComponent>(a, "A.second");
        events.clear();
        parent.Activate();
        const ActivationEvents woken = EventsEndingWith(events, "awake8");
        CHECK_EQUAL(3u, woken.size());
        CHECK(second.IsActive());
        // Woken only once all the states are set: nobody saw an inactive parent.
        CHECK(a.IsActive());
    }

    TEST_FIXTURE(ActivationHierarchyFixture, DeactivateForDestruction_PassesTheOperationToEveryComponent)
    {
        GameObject& parent = Make("parent");
        Make("child", &parent);
        events.clear();
        parent.Deactivate(kWillDestroyGameObjectDeactivate);
        CHECK(EventsEndingWith(events, "deactivate2") ==
              ActivationEvents({"child:deactivate2", "parent:deactivate2"}));
    }

    TEST_FIXTURE(ActivationHierarchyFixture, APassStartedFromAComponentDuringAPass_IsRefusedWithAnError)
    {
        GameObject& gameObject = Make("go");
        static_cast<GameObjectTestComponent&>(gameObject.GetComponentAtIndex(1)).onDeactivate = ReenterFromDeactivate;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "GameObject is already being activated or deactivated.");
        gameObject.Deactivate(kNormalDeactivate);
        CHECK(!gameObject.IsActive());
        CHECK_EQUAL(0, gameObject.GetActivationStateInternal());
    }

    TEST_FIXTURE(ActivationHierarchyFixture, AGameObjectBeingDestroyed_CannotBeActivated)
    {
        GameObject& gameObject = Make("go", nullptr, false);
        gameObject.WillDestroyGameObject();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "GameObjects can not be made active when they are being destroyed.");
        gameObject.Activate();
        CHECK(!gameObject.IsActive());
        CHECK(!gameObject.IsSelfActive());
    }

    TEST_FIXTURE(ActivationHierarchyFixture, ReparentingDuringAPass_IsRefused)
    {
        GameObject& parent = Make("parent");
        GameObject& other = Make("other");
        struct Reparent
        {
            static GameObject*& Target()
            {
                static GameObject* target = nullptr;
                return target;
            }
            static void Run(GameObjectTestComponent& component)
            {
                CHECK(!component.GetGameObject().GetTransform().SetParent(&Target()->GetTransform()));
            }
        };
        Reparent::Target() = &other;
        static_cast<GameObjectTestComponent&>(parent.GetComponentAtIndex(1)).onDeactivate = Reparent::Run;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Cannot change GameObject hierarchy while activating or deactivating the parent.");
        parent.Deactivate(kNormalDeactivate);
        CHECK(parent.GetTransform().GetParent() == nullptr);
    }

    TEST_FIXTURE(ActivationHierarchyFixture, SetParent_UnderItselfOrADescendant_IsRefused)
    {
        GameObject& root = Make("root");
        GameObject& child = Make("child", &root);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "cannot become a child of itself");
        CHECK(!root.GetTransform().SetParent(&child.GetTransform()));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "cannot become a child of itself");
        CHECK(!root.GetTransform().SetParent(&root.GetTransform()));
        CHECK(root.GetTransform().GetParent() == nullptr);
        CHECK_EQUAL(&root.GetTransform(), child.GetTransform().GetParent());
    }

    TEST_FIXTURE(ActivationHierarchyFixture, ALoopInTheHierarchy_EndsEveryWalk)
    {
        // a -> b -> a, as damaged data could link them.
        GameObject& a = Make("a");
        GameObject& b = Make("b");
        LinkRaw(b, a);
        LinkRaw(a, b);
        // The pass recomputes a, then b, meets a again and stops there.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "GameObject is already being activated or deactivated.");
        a.ActivateAwakeRecursively(kNormalDeactivate);
        CHECK(a.IsActive() == a.IsActiveIgnoreImplicitPrefab());
        b.SetCullSceneMask(1);
        CHECK_EQUAL(1u, a.GetStoredCullSceneMask());
        b.MarkActiveRecursively(false);
        CHECK(!a.IsSelfActive());
        CHECK(!b.IsSelfActive());
        Transform& root = a.GetTransform().GetRoot();
        CHECK(&root == &a.GetTransform() || &root == &b.GetTransform());
        UnlinkRaw(a, b);
        UnlinkRaw(b, a);
    }

    TEST_FIXTURE(ActivationHierarchyFixture, AVeryDeepHierarchy_IsWalkedWithoutRecursion)
    {
        // Deep enough that a recursive walk would run out of stack.
        const int kDepth = 100000;
        GameObject& root = Make("root", nullptr, false);
        GameObject* parent = &root;
        for (int i = 0; i < kDepth; ++i)
        {
            GameObject& child = NewGameObjectWithTransform("deep", false);
            child.MarkActiveRecursively(true);
            LinkRaw(child, *parent);
            parent = &child;
        }
        GameObject& deepest = *parent;
        CHECK(!deepest.IsActive());
        root.Activate();
        CHECK(deepest.IsActive());
        root.SetCullSceneMask(4);
        CHECK_EQUAL(4u, deepest.GetStoredCullSceneMask());
        root.Deactivate(kNormalDeactivate);
        CHECK(!deepest.IsActive());
    }

    TEST_FIXTURE(ActivationHierarchyFixture, IsActive_OfAPersistentGameObject_IsFalse)
    {
        GameObject& gameObject = Make("go");
        gameObject.SetIsPersistent(true);
        gameObject.ActivateAwakeRecursively();
        CHECK(!gameObject.IsActive());
        CHECK(gameObject.IsActiveIgnoreImplicitPrefab());
        gameObject.SetIsPersistent(false);
    }

    TEST_FIXTURE(ActivationHierarchyFixture, SetActiveRecursively_MarksTheWholeHierarchyAndRunsOnePass)
    {
        GameObject& parent = Make("parent", nullptr, false);
        GameObject& child = Make("child", &parent, false);
        parent.SetActiveRecursivelyDeprecated(true);
        CHECK(child.IsSelfActive());
        CHECK(child.IsActive());
        CHECK(parent.IsActive());
    }

    PARAMETRIC_TEST_SOURCE(SetLayer_AcceptsExactlyZeroToThirtyOne_AndAnnouncesEveryAcceptedCall, (int, bool))
    {
        testCase.WithValues(0, true);
        testCase.WithValues(31, true);
        testCase.WithValues(32, false);
        testCase.WithValues(-1, false);
        testCase.WithValues(1 << 30, false);
    }

    PARAMETRIC_TEST_FIXTURE(ActivationHierarchyFixture, SetLayer_AcceptsExactlyZeroToThirtyOne_AndAnnouncesEveryAcceptedCall,
                            (int layer, bool accepted))
    {
        GameObject& gameObject = Make("go");
        gameObject.SetLayer(7);
        events.clear();
        if (!accepted)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                         "A game object can only be in one layer. The layer needs to be in the range [0...31]");
        gameObject.SetLayer(layer);
        CHECK_EQUAL(accepted ? layer : 7, gameObject.GetLayer());
        CHECK_EQUAL(accepted ? 1u : 0u, EventsEndingWith(events, "OnLayersChanged").size());
    }

    TEST_FIXTURE(ActivationHierarchyFixture, SetLayer_ToTheSameLayer_StillAnnouncesIt)
    {
        GameObject& gameObject = Make("go");
        events.clear();
        gameObject.SetLayer(0);
        CHECK(events == ActivationEvents({"go:OnLayersChanged"}));
    }

    TEST_FIXTURE(ActivationHierarchyFixture, ActiveGameObjects_AreListedByTag_InactiveOnesNowhere)
    {
        GameObjectManager& manager = GetGameObjectManager();
        const size_t tagged = ListLength(manager.m_TaggedNodes);
        const size_t untagged = ListLength(manager.m_ActiveNodes);

        GameObject& gameObject = Make("go");
        CHECK(IsListed(manager.m_ActiveNodes, gameObject));
        events.clear();
        gameObject.SetTag(5);
        CHECK(IsListed(manager.m_TaggedNodes, gameObject));
        CHECK(!IsListed(manager.m_ActiveNodes, gameObject));
        CHECK(events == ActivationEvents({"go:OnLayersChanged"}));

        gameObject.Deactivate(kNormalDeactivate);
        CHECK(!IsListed(manager.m_TaggedNodes, gameObject));
        gameObject.SetTag(0x10000 + 3); // the low 16 bits
        CHECK_EQUAL(3u, gameObject.GetTag());
        CHECK(!IsListed(manager.m_TaggedNodes, gameObject));
        CHECK(!IsListed(manager.m_ActiveNodes, gameObject));
        gameObject.Activate();
        CHECK(IsListed(manager.m_TaggedNodes, gameObject));

        DestroyObjectHighLevel(&gameObject);
        CHECK_EQUAL(tagged, ListLength(manager.m_TaggedNodes));
        CHECK_EQUAL(untagged, ListLength(manager.m_ActiveNodes));
    }

    TEST_FIXTURE(ActivationHierarchyFixture, SetHideFlags_ReachesTheComponents_TheObjectOnlyFormDoesNot)
    {
        GameObject& gameObject = Make("go");
        AddNew<GameObjectTestPlainComponent>(gameObject);
        gameObject.SetHideFlags(static_cast<Object::HideFlags>(2));
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            CHECK_EQUAL(2, static_cast<int>(gameObject.GetComponentAtIndex(i).GetHideFlags()));
        gameObject.SetHideFlags(static_cast<Object::HideFlags>(1));
        gameObject.SetHideFlagsObjectOnly(static_cast<Object::HideFlags>(2));
        CHECK_EQUAL(2, static_cast<int>(gameObject.GetHideFlags()));
        CHECK_EQUAL(1, static_cast<int>(gameObject.GetComponentAtIndex(0).GetHideFlags()));
    }

    TEST_FIXTURE(ActivationHierarchyFixture, SetName_CallsTheRegisteredCallbackEachTime)
    {
        struct Seen
        {
            static int& Count()
            {
                static int count = 0;
                return count;
            }
            static void Callback(GameObject*) { ++Count(); }
        };
        GameObject& gameObject = Make("go");
        Seen::Count() = 0;
        GameObject::RegisterSetGONameCallback(Seen::Callback);
        gameObject.SetName("Test");
        gameObject.SetName("Test");
        CHECK_EQUAL(2, Seen::Count());
        CHECK_EQUAL("Test", gameObject.GetComponentAtIndex(1).GetName());
    }

    TEST_FIXTURE(ActivationHierarchyFixture, CullSceneMask_IsStoredTopDown_AnnouncedBottomUp)
    {
        GameObject& parent = Make("parent");
        GameObject& a = Make("A", &parent);
        GameObject& a1 = Make("A1", &a);
        GameObject& b = Make("B", &parent);
        CHECK_EQUAL(~0ull, parent.GetCullSceneMask()); // in no scene
        events.clear();
        parent.SetCullSceneMask(0x5);
        CHECK_EQUAL(0x5u, a1.GetStoredCullSceneMask());
        CHECK_EQUAL(0x5u, b.GetStoredCullSceneMask());
        CHECK(EventsEndingWith(events, "OnCullSceneChanged") ==
              ActivationEvents({"A1:OnCullSceneChanged", "A:OnCullSceneChanged", "B:OnCullSceneChanged",
                                "parent:OnCullSceneChanged"}));
    }

    TEST_FIXTURE(ActivationHierarchyFixture, CopyProperties_CopiesLayerTagFlagAndName_AndForgetsTheTargetsCachedState)
    {
        GameObject& source = Make("source");
        source.SetLayer(9);
        source.SetTag(4);
        GameObject& target = Make("target", nullptr, false);
        CHECK(!target.IsActive());
        source.CopyProperties(target);
        CHECK_EQUAL(9, target.GetLayer());
        CHECK_EQUAL(4u, target.GetTag());
        CHECK_EQUAL("source", target.GetName());
        CHECK_EQUAL(static_cast<int>(GameObject::kActiveNotComputed), static_cast<int>(target.GetActiveCacheInternal()));
        CHECK(target.IsActive());
        target.Deactivate(kNormalDeactivate);
    }

    TEST_FIXTURE(ActivationHierarchyFixture, Reset_RestoresLayerTagAndMask_KeepingFlagNameAndComponents)
    {
        GameObject& gameObject = Make("go");
        gameObject.SetLayer(3);
        gameObject.SetTag(2);
        gameObject.Reset();
        CHECK_EQUAL(0, gameObject.GetLayer());
        CHECK_EQUAL(0u, gameObject.GetTag());
        CHECK_EQUAL(GameObject::kDefaultCullSceneMask, gameObject.GetStoredCullSceneMask());
        CHECK(gameObject.IsSelfActive());
        CHECK_EQUAL("go", gameObject.GetName());
        CHECK_EQUAL(2, gameObject.GetComponentCount());
        gameObject.SetTag(0);
    }
}

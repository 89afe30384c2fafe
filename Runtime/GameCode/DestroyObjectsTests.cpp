#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/ComponentRulesTestClasses.h"
#include "Runtime/Misc/BatchDeleteObjects.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/TransformHierarchyValidation.h"

#ifndef CHECK_TREE_STORAGE_VALID
// Every invariant of the storage of the transform's tree, with what fails.
#define CHECK_TREE_STORAGE_VALID(transform)                                                  \
    do                                                                                       \
    {                                                                                        \
        core::string storageErrors;                                                          \
        const bool storageValid = ValidateTransformHierarchyOf((transform), &storageErrors); \
        CHECK_MSG(storageValid, storageErrors.c_str());                                      \
    } while (0)
#endif

namespace
{
enum
{
    kDestroyTestComponentID = 992002
};
} // namespace

// A test component that can act while it hears it will be destroyed.
class DestroyTestComponent : public GameObjectTestComponent
{
    KAVEX_DECLARE_OBJECT(DestroyTestComponent, GameObjectTestComponent);

public:
    DestroyTestComponent(MemLabelId label, ObjectCreationMode mode) : GameObjectTestComponent(label, mode) {}

    void WillDestroyComponent() override
    {
        GameObjectTestComponent::WillDestroyComponent();
        if (onWillDestroy != nullptr)
            onWillDestroy(*this);
    }

    void (*onWillDestroy)(DestroyTestComponent& component) = nullptr;

protected:
    ~DestroyTestComponent() override {}
};

KAVEX_IMPLEMENT_REGISTER_CLASS(DestroyTestComponent, kDestroyTestComponentID, kTypeNoFlags);

namespace
{
typedef std::vector<std::string> DestroyEvents;

// What a hook destroys: set by a test before it triggers the hook.
Object* gDestroyTarget = nullptr;
void DestroyTargetFromHook(GameObjectTestComponent&)
{
    DestroyObjectHighLevel(gDestroyTarget);
}
void DestroyTargetFromWillDestroy(DestroyTestComponent&)
{
    DestroyObjectHighLevel(gDestroyTarget);
}
void DestroyTargetHierarchyFromHook(GameObjectTestComponent&)
{
    DestroyGameObjectHierarchy(*static_cast<GameObject*>(gDestroyTarget));
}

struct DestroyedRecord
{
    static std::vector<std::string>& GameObjectNames()
    {
        static std::vector<std::string> names;
        return names;
    }
    static std::vector<int>& InstanceIDs()
    {
        static std::vector<int> ids;
        return ids;
    }
    static void RecordGameObject(GameObject* gameObject) { GameObjectNames().push_back(gameObject->GetName()); }
    static void RecordInstanceID(int instanceID) { InstanceIDs().push_back(instanceID); }
};

void CountCommit(unsigned objectCount);
std::vector<unsigned>& DestroyCommits()
{
    static std::vector<unsigned> commits;
    return commits;
}
void CountCommit(unsigned objectCount)
{
    DestroyCommits().push_back(objectCount);
}

struct DestroyFixture : GameObjectFixture
{
    DestroyFixture()
    {
        gDestroyTarget = nullptr;
        DestroyedRecord::GameObjectNames().clear();
        DestroyedRecord::InstanceIDs().clear();
        DestroyCommits().clear();
    }
    ~DestroyFixture()
    {
        Object::RegisterDestroyedCallback(nullptr);
        SetBatchDeleteCommitObserverForTesting(nullptr);
    }

    // A child game object with a transform under parent.
    GameObject& NewChild(GameObject& parent, const char* name)
    {
        GameObject& child = NewGameObjectWithTransform(name);
        CHECK(child.GetTransform().SetParent(&parent.GetTransform()));
        return child;
    }
    bool Alive(int instanceID) const { return Object::IDToPointer(instanceID) != nullptr; }
};
} // namespace

UNIT_TEST_SUITE(DestroyObjects)
{
    TEST_FIXTURE(DestroyFixture, DestroyObjectHighLevel_TakesTheWholeHierarchy_TellingItFirst)
    {
        GameObject& root = NewGameObjectWithTransform("root");
        AddNew<GameObjectTestComponent>(root, "root");
        GameObject& child = NewChild(root, "child");
        AddNew<GameObjectTestComponent>(child, "child");
        const int rootID = root.GetInstanceID();
        const int childID = child.GetInstanceID();
        const int childTransformID = child.GetTransform().GetInstanceID();
        GameObject::RegisterDestroyedCallback(DestroyedRecord::RecordGameObject);
        events.clear();

        // A subtree destroyed under a surviving parent gives its slots back.
        GameObject& survivor = NewGameObjectWithTransform("survivor");
        CHECK(root.GetTransform().SetParent(&survivor.GetTransform()));
        NewChild(survivor, "sibling");
        survivor.GetTransform().EnsureTransformHierarchyExists();
        events.clear();

        DestroyObjectHighLevel(&root);
        CHECK(!Alive(rootID));
        CHECK(!Alive(childID));
        CHECK_EQUAL(1, survivor.GetTransform().GetChildrenCount());
        CHECK_TREE_STORAGE_VALID(survivor.GetTransform());
        CHECK(!Alive(childTransformID));
        CHECK(events ==
              DestroyEvents({"child:deactivate2", "root:deactivate2", "root:willDestroy", "child:willDestroy"}));
        CHECK(DestroyedRecord::GameObjectNames() == std::vector<std::string>({"root", "child"}));
    }

    TEST_FIXTURE(DestroyFixture, DestroyObjectHighLevel_OfAComponent_RemovesItFromItsGameObject)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        GameObjectTestComponent& listener = AddNew<GameObjectTestComponent>(gameObject, "listener");
        GameObjectTestComponent& doomed = AddNew<GameObjectTestComponent>(gameObject, "doomed");
        const int doomedID = doomed.GetInstanceID();
        events.clear();
        DestroyObjectHighLevel(&doomed);
        CHECK(!Alive(doomedID));
        CHECK_EQUAL(2, gameObject.GetComponentCount());
        CHECK(events ==
              DestroyEvents({"doomed:deactivate1", "doomed:willDestroy", "listener:OnDidRemoveComponent(doomed)"}));
        CHECK_EQUAL(1, gameObject.GetComponentIndex(&listener));

        // Without a game object: told, then destroyed; an inactive game
        // object's component is not deactivated.
        GameObjectTestComponent& loose = NewComponent<GameObjectTestComponent>("loose");
        GameObject& inactive = NewGameObjectWithTransform("inactive", false);
        GameObjectTestComponent& sleeping = AddNew<GameObjectTestComponent>(inactive, "sleeping");
        const int looseID = loose.GetInstanceID();
        events.clear();
        DestroyObjectHighLevel(&loose);
        DestroyObjectHighLevel(&sleeping);
        CHECK(!Alive(looseID));
        CHECK_EQUAL(1, inactive.GetComponentCount());
        CHECK(events == DestroyEvents({"loose:willDestroy", "sleeping:willDestroy"}));
    }

    TEST_FIXTURE(DestroyFixture, DestroyObjectHighLevel_OfAComponentThatDestroysItselfWhenTold_DestroysItOnce)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        DestroyTestComponent& doomed = AddNew<DestroyTestComponent>(gameObject, "doomed");
        const int doomedID = doomed.GetInstanceID();
        gDestroyTarget = &doomed;
        // Told first through its deactivation, then through its will-destroy
        // notification; each destroys it from inside and the outer call
        // stops.
        doomed.onDeactivate = [](GameObjectTestComponent& self)
        {
            self.onDeactivate = nullptr;
            DestroyObjectHighLevel(&self);
        };
        events.clear();
        DestroyObjectHighLevel(&doomed);
        CHECK(!Alive(doomedID));
        CHECK_EQUAL(1, gameObject.GetComponentCount());

        DestroyTestComponent& second = AddNew<DestroyTestComponent>(gameObject, "second");
        const int secondID = second.GetInstanceID();
        second.onWillDestroy = [](DestroyTestComponent& self)
        {
            self.onWillDestroy = nullptr;
            DestroyObjectHighLevel(&self);
        };
        DestroyObjectHighLevel(&second);
        CHECK(!Alive(secondID));
    }

    TEST_FIXTURE(DestroyFixture, DestroyObjectHighLevel_IsRefusedWhileRestricted)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        Kavex::Component& transform = gameObject.GetComponentAtIndex(0);
        SetExecutionRestrictions(kDisableImmediateDestruction);
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "Destroying GameObjects immediately is not permitted during physics trigger/contact");
        DestroyObjectHighLevel(&gameObject);
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "Destroying components immediately is not permitted during physics trigger/contact");
        DestroyObjectHighLevel(&transform);
        SetExecutionRestrictions(kNoRestriction);
        CHECK_EQUAL(1, gameObject.GetComponentCount());
        CHECK(gameObject.IsActive());

        // Protection by hide flags is the script-facing calls' check.
        gameObject.SetHideFlagsObjectOnly(Object::kDontAllowDestruction);
        CHECK(CheckAllowDestruction(nullptr));
        CHECK(CheckAllowDestruction(&transform));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Destroying object \"go\" is not allowed at this time.");
        CHECK(!CheckAllowDestruction(&gameObject));
        gameObject.SetHideFlagsObjectOnly(Object::kHideFlagsNone);
    }

    // Each case builds a parent with two children a and b, each with a
    // test component, arranges for a destroy call from inside an engine
    // callback, triggers it and expects the refusal message. A refusal
    // during an activation pass leaves everything as it was; one during a
    // destruction leaves the outer destruction to finish.
    TEST_FIXTURE(DestroyFixture, DestroyObjectHighLevel_FromInsideActivationOrDestruction_IsRefused)
    {
        enum Trigger
        {
            kDeactivateParent,
            kDeactivateChildA,
            kDestroyParent
        };
        enum Target
        {
            kParent,
            kChildA,
            kChildB,
            kComponentOfA,
            kComponentOfB,
            kTransformOfA
        };
        struct Case
        {
            const char* name;
            Trigger trigger;
            const char* actor;  // "a" or "b": whose component acts
            bool onWillDestroy; // else from its deactivation
            Target target;
            const char* message;
        };
        const Case cases[] = {
            {"its own game object, deactivating", kDeactivateChildA, "a", false, kChildA,
             "Cannot destroy GameObject while it is being activated or deactivated."},
            {"a sibling component, deactivating", kDeactivateChildA, "a", false, kComponentOfA,
             "Cannot destroy Component while GameObject is being activated or deactivated."},
            {"a child done while the parent deactivates the rest", kDeactivateParent, "b", false, kChildA,
             "Cannot destroy GameObject while it's parent is being activated or deactivated."},
            {"the parent while a child deactivates", kDeactivateParent, "a", false, kParent,
             "Cannot destroy GameObject while it is being activated or deactivated."},
            // The hierarchy is told parent first, then a, then b.
            {"a game object being destroyed", kDestroyParent, "b", true, kChildA,
             "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or "
             "OnDestroy."},
            {"the root being destroyed", kDestroyParent, "b", true, kParent, "Destroying object multiple times."},
            {"a component whose game object is being destroyed", kDestroyParent, "b", true, kComponentOfA,
             "Destroying object multiple times."},
            {"a transform, being destroyed", kDestroyParent, "b", true, kTransformOfA,
             "Destroying object multiple times."},
            // Not refused: b is not told yet and goes at once; the outer
            // destruction passes over it.
            {"a member not told yet", kDestroyParent, "a", true, kChildB, nullptr},
        };
        for (const Case& c : cases)
        {
            GameObject& parent = NewGameObjectWithTransform("parent");
            GameObject& a = NewChild(parent, "a");
            GameObject& b = NewChild(parent, "b");
            DestroyTestComponent& componentOfA = AddNew<DestroyTestComponent>(a, "a");
            DestroyTestComponent& componentOfB = AddNew<DestroyTestComponent>(b, "b");
            DestroyTestComponent& actor = std::string(c.actor) == "a" ? componentOfA : componentOfB;
            Object* targets[] = {&parent, &a, &b, &componentOfA, &componentOfB, &a.GetTransform()};
            gDestroyTarget = targets[c.target];
            const int targetID = gDestroyTarget->GetInstanceID();
            if (c.onWillDestroy)
                actor.onWillDestroy = DestroyTargetFromWillDestroy;
            else
                actor.onDeactivate = DestroyTargetFromHook;

            if (c.message != nullptr)
                ExpectFailureTriggeredByTest(Testing::kExpectFailureError, c.message);
            switch (c.trigger)
            {
                case kDeactivateParent:
                    parent.Deactivate(kNormalDeactivate);
                    break;
                case kDeactivateChildA:
                    a.Deactivate(kNormalDeactivate);
                    break;
                case kDestroyParent:
                    DestroyObjectHighLevel(&parent);
                    break;
            }
            if (c.trigger != kDestroyParent)
            {
                CHECK_MSG(Alive(targetID), c.name);
                CHECK_MSG(parent.GetTransform().GetChildrenCount() == 2, c.name);
                CHECK_MSG(a.GetComponentCount() == 2, c.name);
                CHECK_MSG(b.GetComponentCount() == 2, c.name);
                actor.onDeactivate = nullptr;
                DestroyGameObjectHierarchy(parent);
            }
            CHECK_MSG(!Alive(targetID), c.name);
        }
    }

    TEST_FIXTURE(DestroyFixture, DestroyObjectHighLevel_OfATransform_IsRefused_ItsGameObjectGoesWhole)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        Transform& transform = gameObject.GetTransform();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Transform");
        DestroyObjectHighLevel(&transform);
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "Can't destroy Transform component of 'go'. If you want to destroy the game object, "
            "please call 'Destroy' on the game object instead. Destroying the Transform "
            "component is not allowed.");
        DestroyObjectHighLevel(&transform, true);
        CHECK(&gameObject.GetTransform() == &transform);

        const int id = gameObject.GetInstanceID();
        DestroyObjectHighLevel(&gameObject);
        CHECK(!Alive(id));
    }

    TEST_FIXTURE(RulesFixture, DestroyObjectHighLevel_OfAComponentOthersDependOn_IsRefusedUnlessForced)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        AddComponent(gameObject, TypeOf<RulesHingeJoint>(), nullptr, nullptr);
        Kavex::Component& body = *gameObject.QueryComponentByType(TypeOf<RulesBody>());
        const int bodyID = body.GetInstanceID();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Can't remove RulesBody because RulesHingeJoint depends on it");
        DestroyObjectHighLevel(&body);
        CHECK(Object::IDToPointer(bodyID) == &body);
        CHECK_EQUAL("Transform RulesBody RulesHingeJoint", ComponentNames(gameObject));
        DestroyObjectHighLevel(&body, true);
        CHECK(Object::IDToPointer(bodyID) == nullptr);
        CHECK_EQUAL("Transform RulesHingeJoint", ComponentNames(gameObject));
    }

    TEST_FIXTURE(DestroyFixture, DestroyObjectHighLevel_OfABehaviourAlreadyTold_IsRefused)
    {
        MonoBehaviour& behaviour = NewComponent<MonoBehaviour>();
        const int id = behaviour.GetInstanceID();
        behaviour.WillDestroyComponent();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Destroying object multiple times.");
        DestroyObjectHighLevel(&behaviour);
        CHECK(Alive(id));
    }

    // A descendant in the middle of an activation pass refuses the whole
    // destruction: nothing of the hierarchy is destroyed, so nothing that
    // survives points into freed parents.
    TEST_FIXTURE(DestroyFixture, DestroyingAnAncestor_WhileADescendantDeactivates_RefusesTheWholeHierarchy)
    {
        GameObject& root = NewGameObjectWithTransform("root");
        GameObject& middle = NewChild(root, "middle");
        GameObject& leaf = NewChild(middle, "leaf");
        GameObjectTestComponent& listener = AddNew<GameObjectTestComponent>(leaf, "leaf");
        const int ids[] = {root.GetInstanceID(),
                           middle.GetInstanceID(),
                           leaf.GetInstanceID(),
                           root.GetTransform().GetInstanceID(),
                           middle.GetTransform().GetInstanceID(),
                           leaf.GetTransform().GetInstanceID(),
                           listener.GetInstanceID()};
        gDestroyTarget = &root;
        void (*hooks[])(GameObjectTestComponent&) = {DestroyTargetFromHook, DestroyTargetHierarchyFromHook};
        for (auto hook : hooks)
        {
            listener.onDeactivate = hook;
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                         "Cannot destroy GameObject while it is being activated or deactivated.");
            middle.Deactivate(kNormalDeactivate);
            for (int id : ids)
                CHECK(Alive(id));
            CHECK(!root.IsDestroying());
            CHECK(!middle.IsDestroying());
            CHECK(&middle.GetTransform().GetParent()->GetGameObject() == &root);
            CHECK(&leaf.GetTransform().GetParent()->GetGameObject() == &middle);
            listener.onDeactivate = nullptr;
            middle.Activate();
        }
        DestroyObjectHighLevel(&root);
        for (int id : ids)
            CHECK(!Alive(id));
    }

    TEST_FIXTURE(DestroyFixture, DestroyGameObjectHierarchy_HandsChildrenBeforeParents_ComponentsBeforeTheirGameObject)
    {
        // root(X) -> a(X) -> aa ; root -> b
        GameObject& root = NewGameObjectWithTransform("root");
        AddNew<GameObjectTestPlainComponent>(root);
        GameObject& a = NewChild(root, "a");
        AddNew<GameObjectTestPlainComponent>(a);
        GameObject& aa = NewChild(a, "aa");
        GameObject& b = NewChild(root, "b");
        auto idsOf = [](GameObject& gameObject)
        {
            std::vector<int> ids;
            for (int i = 0; i < gameObject.GetComponentCount(); ++i)
                ids.push_back(gameObject.GetComponentPtrAtIndex(i)->GetInstanceID());
            ids.push_back(gameObject.GetInstanceID());
            return ids;
        };
        std::vector<int> expected;
        for (GameObject* member : {&aa, &a, &b, &root})
            for (int id : idsOf(*member))
                expected.push_back(id);

        Object::RegisterDestroyedCallback(DestroyedRecord::RecordInstanceID);
        SetBatchDeleteCommitObserverForTesting(CountCommit);
        DestroyGameObjectHierarchy(root);
        CHECK(DestroyedRecord::InstanceIDs() == expected);
        CHECK(DestroyCommits() == std::vector<unsigned>({10}));
    }

    TEST_FIXTURE(DestroyFixture, DestroyGameObjectHierarchy_OfMoreThanABatch_HandsFullBatchesToTheWorker_AndFreesAll)
    {
        // 100 game objects of three objects each (game object, transform,
        // one component): 300 objects, a chain of 50 and a fan of 49.
        WaitForBatchDeleteObjects();
        const int allocationsBefore = GetMemoryManager().GetAllocCount(kMemBaseObject);
        GameObject& root = NewGameObjectWithTransform("root");
        std::vector<GameObject*> members = {&root};
        GameObject* tip = &root;
        for (int i = 0; i < 99; ++i)
        {
            GameObject& next = NewChild(i < 50 ? *tip : root, "member");
            if (i < 50)
                tip = &next;
            members.push_back(&next);
        }
        for (GameObject* member : members)
            AddNew<GameObjectTestPlainComponent>(*member);
        SetBatchDeleteCommitObserverForTesting(CountCommit);
        const int rootID = root.GetInstanceID();
        Object::RegisterDestroyedCallback(DestroyedRecord::RecordInstanceID);
        DestroyGameObjectHierarchy(root);
        CHECK(DestroyCommits() == std::vector<unsigned>({256, 44}));
        CHECK_EQUAL(300u, DestroyedRecord::InstanceIDs().size());
        CHECK(!Alive(rootID));
        WaitForBatchDeleteObjects();
        CHECK_EQUAL(allocationsBefore, GetMemoryManager().GetAllocCount(kMemBaseObject));
    }

    TEST_FIXTURE(DestroyFixture, DestroyGameObjectHierarchy_OfADeepChain_WalksWithoutRecursion)
    {
        const int kDepth = 3000;
        GameObject& root = NewGameObjectWithTransform("root", false);
        GameObject* tip = &root;
        for (int i = 0; i < kDepth; ++i)
        {
            GameObject& next = NewGameObjectWithTransform("link", false);
            CHECK(next.GetTransform().SetParent(&tip->GetTransform()));
            tip = &next;
        }
        const int tipID = tip->GetInstanceID();
        DestroyGameObjectHierarchy(root);
        CHECK(!Alive(tipID));
    }

    TEST_FIXTURE(DestroyFixture, DestroyTransformComponentAndChildHierarchy_TakesTheChildren_KeepsTheTransform)
    {
        GameObject& top = NewGameObjectWithTransform("top");
        GameObject& middle = NewChild(top, "middle");
        GameObject& a = NewChild(middle, "a");
        GameObject& b = NewChild(middle, "b");
        AddNew<GameObjectTestComponent>(b, "b");
        NewChild(a, "aa");
        const int aID = a.GetInstanceID();
        const int bID = b.GetInstanceID();
        events.clear();
        DestroyTransformComponentAndChildHierarchy(middle.GetTransform());
        CHECK(!Alive(aID));
        CHECK(!Alive(bID));
        CHECK_EQUAL(0, middle.GetTransform().GetChildrenCount());
        CHECK_TREE_STORAGE_VALID(middle.GetTransform());
        CHECK_TREE_STORAGE_VALID(top.GetTransform());
        CHECK(middle.GetTransform().GetParent() == nullptr);
        CHECK_EQUAL(0, top.GetTransform().GetChildrenCount());
        CHECK(events == DestroyEvents({"b:deactivate2", "b:willDestroy"}));

        // Without children only the detaching.
        CHECK(middle.GetTransform().SetParent(&top.GetTransform()));
        DestroyTransformComponentAndChildHierarchy(middle.GetTransform());
        CHECK(middle.GetTransform().GetParent() == nullptr);
        CHECK_EQUAL(1, middle.GetComponentCount());
    }

    TEST_FIXTURE(DestroyFixture, UnloadGameObjectHierarchy_DeletesAtOnce_WithoutTellingAnything)
    {
        GameObject& root = NewGameObjectWithTransform("root");
        AddNew<GameObjectTestComponent>(root, "root");
        GameObject& child = NewChild(root, "child");
        AddNew<GameObjectTestComponent>(child, "child");
        GameObject& single = NewGameObjectWithTransform("single");
        AddNew<GameObjectTestComponent>(single, "single");
        const std::vector<int> rootIDs = {root.GetComponentPtrAtIndex(0)->GetInstanceID(),
                                          root.GetComponentPtrAtIndex(1)->GetInstanceID(), root.GetInstanceID()};
        std::vector<int> expected = {child.GetComponentPtrAtIndex(0)->GetInstanceID(),
                                     child.GetComponentPtrAtIndex(1)->GetInstanceID(), child.GetInstanceID()};
        expected.insert(expected.end(), rootIDs.begin(), rootIDs.end());
        const int singleID = single.GetInstanceID();
        events.clear();
        Object::RegisterDestroyedCallback(DestroyedRecord::RecordInstanceID);
        UnloadGameObjectHierarchy(root);
        CHECK(DestroyedRecord::InstanceIDs() == expected);
        UnloadGameObjectAndComponents(single);
        CHECK(!Alive(singleID));
        CHECK(events.empty());
    }
}

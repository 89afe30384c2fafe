#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Testing/Testing.h"

namespace
{
typedef std::vector<std::string> UtilityEvents;

struct DestroyedGameObjects
{
    static std::vector<std::string>& Names()
    {
        static std::vector<std::string> names;
        return names;
    }
    static void Record(GameObject* gameObject) { Names().push_back(gameObject->GetName()); }
};
} // namespace

UNIT_TEST_SUITE(GameObjectUtility)
{
    TEST_FIXTURE(GameObjectFixture, CreateGameObject_IsActive_WithATransformFirst_ThenTheNamedComponents)
    {
        GameObject& gameObject = CreateGameObject("made", "GameObjectTestPlainComponent", "GameObjectTestComponent", nullptr);
        Track(gameObject);
        CHECK(gameObject.IsActive());
        CHECK_EQUAL("made", gameObject.GetName());
        CHECK_EQUAL(3, gameObject.GetComponentCount());
        CHECK(gameObject.GetComponentAtIndex(0).GetType() == TypeOf<Transform>());
        CHECK(gameObject.GetComponentAtIndex(1).GetType() == TypeOf<GameObjectTestPlainComponent>());
        CHECK(gameObject.GetComponentAtIndex(2).GetType() == TypeOf<GameObjectTestComponent>());

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Can't add component 'NoSuchClass'");
        AddComponents(gameObject, "NoSuchClass", nullptr);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Can't add component 'GameObject'");
        AddComponents(gameObject, "GameObject", nullptr);
        CHECK_EQUAL(3, gameObject.GetComponentCount());
    }

    TEST_FIXTURE(GameObjectFixture, AddComponentUnchecked_AnnouncesTheNewComponent_ThenWakesItAsCreated)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        AddNew<GameObjectTestComponent>(gameObject, "listener");
        events.clear();
        Kavex::Component* added = AddComponentUnchecked(gameObject, TypeOf<GameObjectTestPlainComponent>());
        CHECK(added != nullptr);
        CHECK_EQUAL(2, gameObject.GetComponentIndex(added));
        CHECK(events == UtilityEvents({"listener:OnDidAddComponent(GameObjectTestPlainComponent)"}));
        // Abstract types produce nothing.
        CHECK(AddComponentUnchecked(gameObject, TypeOf<Behaviour>()) == nullptr);
        CHECK_EQUAL(3, gameObject.GetComponentCount());
    }

    TEST_FIXTURE(GameObjectFixture, DestroyObjectHighLevel_TakesTheWholeHierarchy_TellingItFirst)
    {
        GameObject& root = NewGameObjectWithTransform("root");
        AddNew<GameObjectTestComponent>(root, "root");
        GameObject& child = NewGameObjectWithTransform("child");
        AddNew<GameObjectTestComponent>(child, "child");
        CHECK(child.GetTransform().SetParent(&root.GetTransform()));
        const int rootID = root.GetInstanceID();
        const int childID = child.GetInstanceID();
        const int childTransformID = child.GetTransform().GetInstanceID();
        DestroyedGameObjects::Names().clear();
        GameObject::RegisterDestroyedCallback(DestroyedGameObjects::Record);
        events.clear();

        DestroyObjectHighLevel(&root);
        CHECK(Object::IDToPointer(rootID) == nullptr);
        CHECK(Object::IDToPointer(childID) == nullptr);
        CHECK(Object::IDToPointer(childTransformID) == nullptr);
        CHECK(events == UtilityEvents({"child:deactivate2", "root:deactivate2", "root:willDestroy", "child:willDestroy"}));
        CHECK(DestroyedGameObjects::Names() == std::vector<std::string>({"root", "child"}));
    }

    TEST_FIXTURE(GameObjectFixture, DestroyObjectHighLevel_OfAComponent_RemovesItFromItsGameObject)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        GameObjectTestComponent& listener = AddNew<GameObjectTestComponent>(gameObject, "listener");
        GameObjectTestComponent& doomed = AddNew<GameObjectTestComponent>(gameObject, "doomed");
        const int doomedID = doomed.GetInstanceID();
        events.clear();
        DestroyObjectHighLevel(&doomed);
        CHECK(Object::IDToPointer(doomedID) == nullptr);
        CHECK_EQUAL(2, gameObject.GetComponentCount());
        CHECK(events == UtilityEvents({"doomed:deactivate0", "listener:OnDidRemoveComponent(doomed)"}));
        CHECK_EQUAL(1, gameObject.GetComponentIndex(&listener));
    }

    TEST_FIXTURE(GameObjectFixture, DestroyObjectHighLevel_IsRefusedWhileRestricted_AndForProtectedObjects)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        Kavex::Component& transform = gameObject.GetComponentAtIndex(0);
        SetExecutionRestrictions(kDisableImmediateDestruction);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Destroying GameObjects immediately is not permitted during physics trigger/contact");
        DestroyObjectHighLevel(&gameObject);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Destroying components immediately is not permitted during physics trigger/contact");
        DestroyObjectHighLevel(&transform);
        SetExecutionRestrictions(kNoRestriction);
        CHECK_EQUAL(1, gameObject.GetComponentCount());

        gameObject.SetHideFlagsObjectOnly(Object::kDontAllowDestruction);
        CHECK(CheckAllowDestruction(nullptr));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Destroying object \"go\" is not allowed at this time.");
        CHECK(!CheckAllowDestruction(&gameObject));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "is not allowed at this time.");
        DestroyObjectHighLevel(&gameObject);
        CHECK(gameObject.IsActive());
        gameObject.SetHideFlagsObjectOnly(Object::kHideFlagsNone);
    }
}

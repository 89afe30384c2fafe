#include <algorithm>

#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentManagerTestWriter.h"
#include "Runtime/Testing/Testing.h"

namespace
{
typedef std::vector<std::string> Events;

// The events of one label, in order.
Events GameObjectEventsOf(const Events& events, const std::string& label)
{
    Events result;
    for (const std::string& event : events)
        if (event.compare(0, label.size() + 1, label + ":") == 0)
            result.push_back(event);
    return result;
}

bool HasGameObjectEvent(const Events& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}
} // namespace

UNIT_TEST_SUITE(GameObject)
{
    TEST_FIXTURE(GameObjectFixture, CollectorRoots_GameObjectMarksItsComponentsInOrder_AComponentItsGameObject)
    {
        GameObject& gameObject = NewGameObject();
        GameObjectTestComponent& first = AddNew<GameObjectTestComponent>(gameObject);
        GameObjectTestPlainComponent& second = AddNew<GameObjectTestPlainComponent>(gameObject);
        GameObjectTestComponent& loose = NewComponent<GameObjectTestComponent>();

        GarbageCollectorThreadState fromGameObject;
        gameObject.MarkGameObjectAndComponentDependencies(fromGameObject);
        CHECK_EQUAL(2u, fromGameObject.roots.size());
        if (fromGameObject.roots.size() == 2)
        {
            CHECK_EQUAL(first.GetInstanceID(), fromGameObject.roots[0]);
            CHECK_EQUAL(second.GetInstanceID(), fromGameObject.roots[1]);
        }

        GarbageCollectorThreadState fromComponents;
        second.MarkGameObjectAndComponentDependencies(fromComponents);
        loose.MarkGameObjectAndComponentDependencies(fromComponents); // unattached: marks nothing
        CHECK_EQUAL(1u, fromComponents.roots.size());
        if (fromComponents.roots.size() == 1)
            CHECK_EQUAL(gameObject.GetInstanceID(), fromComponents.roots[0]);
    }

    TEST_FIXTURE(GameObjectFixture, NewGameObject_HasNoComponentsNoMaskNoHideFlags_AndIsInactive)
    {
        GameObject& gameObject = NewGameObject();
        CHECK_EQUAL(0, gameObject.GetComponentCount());
        CHECK_EQUAL(0u, gameObject.GetSupportedMessages());
        CHECK_EQUAL(0, static_cast<int>(gameObject.GetHideFlags()));
        CHECK(!gameObject.IsActive());
        CHECK_EQUAL(0, gameObject.GetLayer());
        CHECK_EQUAL(0u, gameObject.GetTag());
        CHECK_EQUAL(GameObject::kDefaultCullSceneMask, gameObject.GetStoredCullSceneMask());
    }

    TEST_FIXTURE(GameObjectFixture, AddThenRemove_KeepsCountAndBackReferenceInStep)
    {
        GameObject& gameObject = NewGameObject();
        GameObjectTestComponent& component = AddNew<GameObjectTestComponent>(gameObject);
        CHECK_EQUAL(1, gameObject.GetComponentCount());
        CHECK_EQUAL(&gameObject, component.GetGameObjectPtr());
        CHECK_EQUAL(static_cast<int32_t>(component.GetRuntimeTypeIndex()),
                    gameObject.GetComponentContainer()[0].typeIndex);

        gameObject.RemoveComponentAtIndex(0);
        CHECK_EQUAL(0, gameObject.GetComponentCount());
        CHECK(component.GetGameObjectPtr() == nullptr);

        GameObject::AddComponentInternal(gameObject, component);
        GameObject::RemoveComponentFromGameObjectInternal(component);
        CHECK_EQUAL(0, gameObject.GetComponentCount());
        CHECK(component.GetGameObjectPtr() == nullptr);
        // Not listed any more: nothing changes.
        GameObject::RemoveComponentFromGameObjectInternal(component);
        CHECK_EQUAL(0, gameObject.GetComponentCount());
    }

    TEST_FIXTURE(GameObjectFixture, AddComponentInternal_WakesWithTheActivationModeOnlyOnAnActiveGameObject)
    {
        GameObject& inactive = NewGameObjectWithTransform("inactive", false);
        GameObject& active = NewGameObjectWithTransform("active", true);
        inactive.SetHideFlags(static_cast<Object::HideFlags>(Object::kHideInInspector));
        AddNew<GameObjectTestComponent>(inactive, "a");
        GameObjectTestComponent& b = AddNew<GameObjectTestComponent>(active, "b");
        CHECK(HasGameObjectEvent(events, "a:awake0"));
        CHECK(HasGameObjectEvent(events, "b:awake8"));
        CHECK(b.IsActive());
        CHECK_EQUAL(static_cast<int>(Object::kHideInInspector),
                    static_cast<int>(inactive.GetComponentAtIndex(1).GetHideFlags()));
    }

    TEST_FIXTURE(GameObjectFixture, AddComponentInternal_Static_OnlyAppendsAndAttaches)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go", true);
        GameObjectTestComponent& component = NewComponent<GameObjectTestComponent>("c");
        component.supportedMessages = 1u << 3;
        GameObject::AddComponentInternal(gameObject, component);
        CHECK_EQUAL(&gameObject, component.GetGameObjectPtr());
        CHECK_EQUAL(0u, gameObject.GetSupportedMessages());
        CHECK(GameObjectEventsOf(events, "c").empty());
    }

    TEST_FIXTURE(GameObjectFixture, AwakeFromLoad_DropsEntriesThatDidNotLoadOrNameAnotherGameObject_WithOneWarning)
    {
        // As a damaged file leaves it: an entry that resolved to nothing, one
        // whose component names another game object, one listed twice.
        GameObject& gameObject = NewGameObjectWithTransform("go", false);
        GameObject& other = NewGameObjectWithTransform("other", false);
        GameObjectTestComponent& kept = NewComponent<GameObjectTestComponent>("kept");
        GameObjectTestComponent& foreign = NewComponent<GameObjectTestComponent>("foreign");
        const int sound = gameObject.GetComponentCount();
        GameObject::AddComponentInternal(gameObject, kept);
        GameObject::AddComponentInternal(gameObject, foreign);
        GameObject::AddComponentInternal(other, foreign);
        GameObject::AddComponentInternal(gameObject, kept);
        gameObject.GetComponentContainerInternal().push_back(GameObject::ComponentPair::FromComponent(nullptr));
        CHECK_EQUAL(sound + 4, gameObject.GetComponentCount());

        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "The GameObject 'go' lists 3 components that were not loaded, are not "
                                     "components or name another GameObject; they were dropped.");
        gameObject.AwakeFromLoad(kDidLoadFromDisk);
        CHECK_EQUAL(sound + 1, gameObject.GetComponentCount());
        CHECK_EQUAL(&kept, &gameObject.GetComponentAtIndex(sound));
        // The other game object lists the component that names it.
        const int otherCount = other.GetComponentCount();
        other.AwakeFromLoad(kDidLoadFromDisk);
        CHECK_EQUAL(otherCount, other.GetComponentCount());
    }

    TEST_FIXTURE(GameObjectFixture, AwakeFromLoad_OfAComponentItsGameObjectDoesNotList_DropsTheLinkWithOneWarning)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go", false);
        GameObjectTestComponent& component = NewComponent<GameObjectTestComponent>("c");
        component.SetGameObjectInternal(&gameObject);

        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "of 'go' names a GameObject that does not list it; the link was dropped.");
        component.AwakeFromLoad(kDidLoadFromDisk);
        CHECK(component.GetGameObjectPtr() == nullptr);
        CHECK_EQUAL(1, gameObject.GetComponentCount());
    }

    TEST_FIXTURE(GameObjectFixture, AddFirstTransform_GoesToTheFrontAndKeepsTheOrderOfTheRest)
    {
        GameObject& gameObject = NewGameObject();
        GameObjectTestComponent& a = AddNew<GameObjectTestComponent>(gameObject);
        GameObjectTestPlainComponent& b = AddNew<GameObjectTestPlainComponent>(gameObject);
        Transform& transform = NewComponent<Transform>();
        gameObject.AddFirstTransformComponentInternal(&transform);
        CHECK_EQUAL(0, gameObject.GetComponentIndex(&transform));
        CHECK_EQUAL(1, gameObject.GetComponentIndex(&a));
        CHECK_EQUAL(2, gameObject.GetComponentIndex(&b));
        CHECK_EQUAL(&gameObject, transform.GetGameObjectPtr());
    }

    TEST_FIXTURE(GameObjectFixture, Queries_MatchTheTypeOrDerived_InListOrder_TouchingNoComponent)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        GameObjectTestPlainComponent& plain = AddNew<GameObjectTestPlainComponent>(gameObject);
        GameObjectTestDerivedComponent& derived = AddNew<GameObjectTestDerivedComponent>(gameObject);
        GameObjectTestComponent& base = AddNew<GameObjectTestComponent>(gameObject);

        CHECK_EQUAL(&gameObject.GetComponentAtIndex(0), gameObject.QueryComponent<Transform>());
        CHECK_EQUAL(&plain, gameObject.QueryComponent<GameObjectTestPlainComponent>());
        // A base type finds the first derived component in list order ...
        CHECK_EQUAL(static_cast<GameObjectTestComponent*>(&derived),
                    gameObject.QueryComponent<GameObjectTestComponent>());
        // ... the exact query only the component of that very type.
        CHECK_EQUAL(static_cast<Kavex::Component*>(&base),
                    gameObject.QueryComponentByExactType(TypeOf<GameObjectTestComponent>()));
        CHECK(gameObject.QueryComponent<Behaviour>() == nullptr);
        CHECK(gameObject.QueryComponent<UI::RectTransform>() == nullptr);
    }

    TEST_FIXTURE(GameObjectFixture, QueryByExactType_OfABaseWithOnlyDerivedComponents_IsNull)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        AddNew<GameObjectTestDerivedComponent>(gameObject);
        CHECK(gameObject.QueryComponentByExactType(TypeOf<GameObjectTestComponent>()) == nullptr);
        CHECK(gameObject.QueryComponentByExactType(TypeOf<Kavex::Component>()) == nullptr);
    }

    TEST_FIXTURE(GameObjectFixture, Query_FindsTheOneMatchBehindSixteenOthers)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        for (int i = 0; i < 16; ++i)
            AddNew<GameObjectTestPlainComponent>(gameObject);
        GameObjectTestDerivedComponent& last = AddNew<GameObjectTestDerivedComponent>(gameObject);
        CHECK_EQUAL(static_cast<GameObjectTestComponent*>(&last), gameObject.QueryComponent<GameObjectTestComponent>());
        CHECK_EQUAL(17, gameObject.GetComponentIndex(&last));
    }

    TEST_FIXTURE(GameObjectFixture, GetComponentIndex_OfAComponentElsewhereOrNull_IsMinusOne)
    {
        GameObject& one = NewGameObjectWithTransform("one");
        GameObject& other = NewGameObjectWithTransform("other");
        CHECK_EQUAL(-1, one.GetComponentIndex(&other.GetComponentAtIndex(0)));
        CHECK_EQUAL(-1, NewGameObject().GetComponentIndex(nullptr));
    }

    TEST_FIXTURE(GameObjectFixture, SwapComponents_ExchangesEntries_AndReRegistersEnabledBehavioursOnly)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        GameObjectTestBehaviour& enabled = AddNew<GameObjectTestBehaviour>(gameObject, "enabled");
        GameObjectTestBehaviour& disabled = AddNew<GameObjectTestBehaviour>(gameObject, "disabled");
        disabled.SetEnabled(false);
        Transform& transform = gameObject.GetTransform();
        events.clear();

        gameObject.SwapComponents(0, 1);
        CHECK_EQUAL(1, gameObject.GetComponentIndex(&transform));
        CHECK_EQUAL(0, gameObject.GetComponentIndex(&enabled));
        CHECK(GameObjectEventsOf(events, "enabled") == Events({"enabled:remove", "enabled:add"}));

        gameObject.SwapComponents(0, 2);
        CHECK_EQUAL(0, gameObject.GetComponentIndex(&disabled));
        CHECK_EQUAL(2, gameObject.GetComponentIndex(&enabled));
        CHECK(GameObjectEventsOf(events, "disabled").empty());
        CHECK(enabled.IsAddedToManager());
        CHECK(!disabled.IsAddedToManager());
        // The pair's type index moved with its component.
        CHECK_EQUAL(static_cast<int32_t>(disabled.GetRuntimeTypeIndex()),
                    gameObject.GetComponentContainer()[0].typeIndex);
    }

    TEST_FIXTURE(GameObjectFixture, SupportedMessages_AreTheUnionOfTheComponents_ActiveOrNot)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go", false);
        GameObjectTestComponent& a = NewComponent<GameObjectTestComponent>("a");
        GameObjectTestComponent& b = NewComponent<GameObjectTestComponent>("b");
        a.supportedMessages = (1u << 0) | (1u << 2);
        b.supportedMessages = (1u << 2) | (1u << 9);
        gameObject.AddComponentInternal(&a);
        CHECK_EQUAL(a.supportedMessages, gameObject.GetSupportedMessages());
        CHECK_EQUAL(a.supportedMessages, a.lastMaskTold);
        gameObject.AddComponentInternal(&b);
        const uint32_t both = a.supportedMessages | b.supportedMessages;
        CHECK_EQUAL(both, gameObject.GetSupportedMessages());
        CHECK_EQUAL(both, a.lastMaskTold);
        CHECK_EQUAL(both, b.lastMaskTold);

        gameObject.Activate();
        CHECK_EQUAL(both, gameObject.GetSupportedMessages());

        // A bit another component still supplies stays.
        gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(&a));
        CHECK_EQUAL(b.supportedMessages, gameObject.GetSupportedMessages());
        gameObject.RemoveComponentAtIndex(gameObject.GetComponentIndex(&b));
        CHECK_EQUAL(0u, gameObject.GetSupportedMessages());
    }

    TEST_FIXTURE(GameObjectFixture, SupportedMessagesDidChange_IsToldOnlyWhenTheMaskChanges)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        GameObjectTestComponent& a = NewComponent<GameObjectTestComponent>("a");
        a.supportedMessages = 1u << 4;
        gameObject.AddComponentInternal(&a);
        const int told = a.maskChangeCount;
        AddNew<GameObjectTestPlainComponent>(gameObject);
        gameObject.SetSupportedMessagesDirty();
        CHECK_EQUAL(told, a.maskChangeCount);
    }

    TEST_FIXTURE(GameObjectFixture, WillDestroyGameObject_TellsEveryComponent_AndFreezesTheMaskAtZero)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        GameObjectTestComponent& a = AddNew<GameObjectTestComponent>(gameObject, "a");
        AddNew<GameObjectTestComponent>(gameObject, "b");
        a.supportedMessages = 1u << 1;
        gameObject.SetSupportedMessagesDirty();
        events.clear();

        gameObject.WillDestroyGameObject();
        CHECK(events == Events({"a:willDestroy", "b:willDestroy"}));
        CHECK(gameObject.IsDestroying());
        gameObject.SetSupportedMessagesDirty();
        CHECK_EQUAL(0u, gameObject.GetSupportedMessages());
        // Recalculating on request ignores the state.
        CHECK_EQUAL(a.supportedMessages, gameObject.GetSupportedMessagesRecalculate());
        gameObject.InvalidateSupportedMessages();
        CHECK_EQUAL(0u, gameObject.GetSupportedMessages());
    }

    TEST_FIXTURE(GameObjectFixture, SendMessageAny_ReachesHandlingComponentsInListOrder)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        AddNew<GameObjectTestComponent>(gameObject, "a");
        AddNew<GameObjectTestPlainComponent>(gameObject);
        AddNew<GameObjectTestDerivedComponent>(gameObject, "derived");
        events.clear();
        MessageData data;
        gameObject.SendMessageAny(kLayerChanged, data);
        CHECK(events == Events({"a:OnLayersChanged", "derived:OnLayersChanged"}));
        CHECK(gameObject.WillHandleMessage(kLayerChanged));
        CHECK(!gameObject.WillHandleMessage(kTransformChanged));

        GameObject& empty = NewGameObject();
        events.clear();
        empty.SendMessageAny(kLayerChanged, data);
        CHECK(events.empty());
        CHECK(!empty.WillHandleMessage(kLayerChanged));
    }

    TEST_FIXTURE(GameObjectFixture, SendMessageAny_WhileSendingIsRestricted_WarnsAndStillDelivers)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        AddNew<GameObjectTestComponent>(gameObject, "a");
        events.clear();
        SetExecutionRestrictions(kDisableSendMessage);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning,
                                     "SendMessage cannot be called during Awake, CheckConsistency, or OnValidate");
        MessageData data;
        gameObject.SendMessageAny(kLayerChanged, data);
        SetExecutionRestrictions(kNoRestriction);
        CHECK(events == Events({"a:OnLayersChanged"}));
    }

    TEST_FIXTURE(GameObjectFixture, SendMessageAny_ACallbackRemovingItsOwnEntry_SkipsTheOneMovingIn)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        GameObjectTestComponent& a = AddNew<GameObjectTestComponent>(gameObject, "a");
        AddNew<GameObjectTestComponent>(gameObject, "b");
        AddNew<GameObjectTestComponent>(gameObject, "c");
        a.removeAtIndexOnLayerChange = 1; // itself
        events.clear();
        MessageData data;
        gameObject.SendMessageAny(kLayerChanged, data);
        // The length and the storage are read afresh at every step: b moved
        // into the index already visited and is skipped, c is still reached.
        CHECK(events == Events({"a:OnLayersChanged", "b:OnDidRemoveComponent(a)", "c:OnDidRemoveComponent(a)",
                                "c:OnLayersChanged"}));
        CHECK_EQUAL(3, gameObject.GetComponentCount());
    }

    TEST_FIXTURE(GameObjectFixture, RemoveComponentAtIndex_TellsTheRemainingComponentsNotTheRemovedOne)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        AddNew<GameObjectTestComponent>(gameObject, "a");
        AddNew<GameObjectTestComponent>(gameObject, "removed");
        AddNew<GameObjectTestDerivedComponent>(gameObject, "c");
        events.clear();
        gameObject.RemoveComponentAtIndex(2);
        CHECK(events == Events({"a:OnDidRemoveComponent(removed)", "c:OnDidRemoveComponent(removed)"}));
    }

    TEST_FIXTURE(GameObjectFixture,
                 SetComponentAtIndexInternal_TakesTheReferencedComponent_AnotherKindGivesAnEmptyEntry)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        AddNew<GameObjectTestPlainComponent>(gameObject);
        GameObjectTestComponent& replacement = NewComponent<GameObjectTestComponent>();
        gameObject.SetComponentAtIndexInternal(PPtr<Kavex::Component>(&replacement), 1);
        CHECK_EQUAL(static_cast<Kavex::Component*>(&replacement), gameObject.GetComponentPtrAtIndex(1));
        CHECK_EQUAL(static_cast<int32_t>(replacement.GetRuntimeTypeIndex()),
                    gameObject.GetComponentContainer()[1].typeIndex);
        // The entry alone changes: no back reference.
        CHECK(replacement.GetGameObjectPtr() == nullptr);

        GameObject& notAComponent = NewGameObject();
        gameObject.SetComponentAtIndexInternal(PPtr<Kavex::Component>(notAComponent.GetInstanceID()), 1);
        CHECK(gameObject.GetComponentPtrAtIndex(1) == nullptr);
        CHECK_EQUAL(-1, gameObject.GetComponentContainer()[1].typeIndex);
        gameObject.SetComponentAtIndexInternal(PPtr<Kavex::Component>(), 1);
        CHECK(gameObject.GetComponentPtrAtIndex(1) == nullptr);
        gameObject.GetComponentContainerInternal().erase(gameObject.GetComponentContainerInternal().begin() + 1);
    }

    TEST_FIXTURE(GameObjectFixture, SetComponentAtIndexInternal_LoadsAComponentThatOnlyItsFileHolds)
    {
        const core::string path("GameObjectTests/stored");
        PersistentManager& manager = GetPersistentManager();
        const int storedID = manager.GetInstanceIDFromPathAndFileID(path, 1);
        Object* stored =
            Object::Produce(TypeOf<GameObjectTestPlainComponent>(), storedID, kMemBaseObject, kObjectCreationDefault);
        stored->Reset();
        CHECK(StoredTestFiles::WriteObject(*stored));
        UnloadObject(stored);
        CHECK(Object::IDToPointer(storedID) == nullptr);

        GameObject& gameObject = NewGameObjectWithTransform("go");
        AddNew<GameObjectTestPlainComponent>(gameObject);
        const int reads = manager.GetReadCount();
        gameObject.SetComponentAtIndexInternal(PPtr<Kavex::Component>(storedID), 1);
        CHECK_EQUAL(reads + 1, manager.GetReadCount());
        Kavex::Component* loaded = gameObject.GetComponentPtrAtIndex(1);
        CHECK(loaded != nullptr && loaded->GetInstanceID() == storedID);
        CHECK_EQUAL(static_cast<int32_t>(TypeOf<GameObjectTestPlainComponent>()->GetRuntimeTypeIndex()),
                    gameObject.GetComponentContainer()[1].typeIndex);
        gameObject.GetComponentContainerInternal().erase(gameObject.GetComponentContainerInternal().begin() + 1);
        DestroySingleObject(loaded);
        StoredTestFiles::Forget(path);
    }

    TEST(ComponentPair_HasItsNaturalSize_AndNullIsTheEmptyPair)
    {
        CHECK_EQUAL(2 * sizeof(void*), sizeof(GameObject::ComponentPair));
        GameObject::ComponentPair pair = GameObject::ComponentPair::FromComponent(nullptr);
        CHECK_EQUAL(-1, pair.typeIndex);
        CHECK(pair.component == nullptr);
    }
}

UNIT_TEST_SUITE(Component)
{
    TEST_FIXTURE(GameObjectFixture, Unattached_HasNoGameObject_IsInactive_AndIsNamedAfterItsClass)
    {
        GameObjectTestComponent& component = NewComponent<GameObjectTestComponent>();
        CHECK(component.GetGameObjectPtr() == nullptr);
        CHECK(!component.IsActive());
        CHECK_EQUAL("GameObjectTestComponent", component.GetName());
        component.SetName("ignored");
        CHECK_EQUAL("GameObjectTestComponent", component.GetName());
        MessageData data;
        component.SendMessageAny(kLayerChanged, data);
        CHECK(events.empty());
    }

    TEST_FIXTURE(GameObjectFixture, Attached_SharesTheGameObjectsName_EitherWay)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        GameObjectTestComponent& a = AddNew<GameObjectTestComponent>(gameObject);
        gameObject.SetName("Test");
        CHECK_EQUAL("Test", a.GetName());
        CHECK_EQUAL("Test", gameObject.GetComponentAtIndex(0).GetName());
        a.SetName("Renamed");
        CHECK_EQUAL("Renamed", gameObject.GetName());
    }

    TEST_FIXTURE(GameObjectFixture, SendMessageAny_ReachesEveryComponentOfItsGameObject_ItselfIncluded)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        GameObjectTestComponent& a = AddNew<GameObjectTestComponent>(gameObject, "a");
        AddNew<GameObjectTestComponent>(gameObject, "b");
        events.clear();
        MessageData data;
        a.SendMessageAny(kLayerChanged, data);
        CHECK(events == Events({"a:OnLayersChanged", "b:OnLayersChanged"}));
    }

    TEST_FIXTURE(GameObjectFixture, CheckConsistency_ReattachesAComponentItsGameObjectDoesNotList)
    {
        GameObject& gameObject = NewGameObject();
        GameObjectTestComponent& component = AddNew<GameObjectTestComponent>(gameObject);
        GameObject::RemoveComponentFromGameObjectInternal(component);
        GameObject::AddComponentInternal(gameObject, component);
        gameObject.GetComponentContainerInternal().clear(); // back reference only

        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "CheckConsistency: GameObject does not reference component GameObjectTestComponent. Fixing.");
        component.CheckConsistency();
        CHECK_EQUAL(1, gameObject.GetComponentCount());
        CHECK_EQUAL(0, gameObject.GetComponentIndex(&component));
        // Listed now: a second check changes nothing.
        component.CheckConsistency();
        CHECK_EQUAL(1, gameObject.GetComponentCount());
    }

    TEST_FIXTURE(GameObjectFixture, SetEnabled_OnAComponentWithoutTheFlag_WarnsAndStaysEnabled)
    {
        GameObjectTestPlainComponent& component = NewComponent<GameObjectTestPlainComponent>();
        CHECK(!component.HasEnabled());
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureWarning,
            "Component of class 'GameObjectTestPlainComponent' does not support SetEnabled calls.");
        component.SetEnabled(false);
        CHECK(component.GetEnabled());
    }

    TEST_FIXTURE(GameObjectFixture, Behaviour_IsAddedExactlyWhileEnabledOnAnActiveGameObject)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go", false);
        GameObjectTestBehaviour& behaviour = AddNew<GameObjectTestBehaviour>(gameObject, "b");
        CHECK(behaviour.HasEnabled());
        CHECK(!behaviour.IsAddedToManager());
        gameObject.Activate();
        CHECK(behaviour.IsAddedToManager());
        behaviour.SetEnabled(false);
        behaviour.SetEnabled(false);
        gameObject.Deactivate(kNormalDeactivate);
        behaviour.SetEnabled(true);
        CHECK(!behaviour.IsAddedToManager());
        gameObject.Activate();
        CHECK(events == Events({"b:add", "b:remove", "b:add"}));
    }
}

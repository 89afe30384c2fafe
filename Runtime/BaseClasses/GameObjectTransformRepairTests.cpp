#include <cmath>

#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/GameObjectTransformRepair.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const char* const kMergedText = "GameObject has multiple Transform components! Merged into single one.";

// Game objects whose component lists a test damages on purpose.
struct TransformRepairFixture : GameObjectFixture
{
    // A game object with the given transforms appended, in order, bypassing
    // the rule of one transform.
    template<class First, class... Rest>
    GameObject& WithTransforms(bool active, dynamic_array<int>& ids)
    {
        GameObject& gameObject = NewGameObject("go");
        AppendTransforms<First, Rest...>(gameObject, ids);
        if (active)
            gameObject.Activate();
        return gameObject;
    }

    template<class First, class... Rest>
    void AppendTransforms(GameObject& gameObject, dynamic_array<int>& ids)
    {
        First& transform = AddNew<First>(gameObject);
        ids.push_back(transform.GetInstanceID());
        if constexpr (sizeof...(Rest) > 0)
            AppendTransforms<Rest...>(gameObject, ids);
    }

    static int TransformCount(const GameObject& gameObject)
    {
        int count = 0;
        for (int i = 0; i < gameObject.GetComponentCount(); ++i)
            if (gameObject.GetComponentPtrAtIndex(i)->Is<Transform>())
                ++count;
        return count;
    }
};

bool NearlyEqualLocalValue(float a, float b)
{
    return std::fabs(a - b) < 1e-5f;
}
} // namespace

UNIT_TEST_SUITE(TransformRepair)
{
    TEST_FIXTURE(TransformRepairFixture, ThreePlainTransforms_MergeIntoTheFirstAdded_AtIndexZero)
    {
        dynamic_array<int> ids(kMemTest);
        GameObject& gameObject = WithTransforms<Transform, Transform, Transform>(true, ids);
        AddNew<GameObjectTestComponent>(gameObject, "c");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kMergedText);
        gameObject.CheckConsistency();
        CHECK_EQUAL(1, TransformCount(gameObject));
        CHECK_EQUAL(ids[0], gameObject.GetComponentAtIndex(0).GetInstanceID());
        CHECK(Object::IDToPointer(ids[1]) == nullptr);
        CHECK(Object::IDToPointer(ids[2]) == nullptr);
        CHECK_EQUAL(2, gameObject.GetComponentCount());
        CHECK(gameObject.IsActive());
    }

    TEST_FIXTURE(TransformRepairFixture, RectTransformsAfterPlainOnes_TheFirstRectTransformSurvives)
    {
        dynamic_array<int> ids(kMemTest);
        GameObject& gameObject =
            WithTransforms<Transform, Transform, Transform, UI::RectTransform, UI::RectTransform, UI::RectTransform>(
                true, ids);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kMergedText);
        gameObject.CheckConsistency();
        CHECK_EQUAL(1, gameObject.GetComponentCount());
        CHECK_EQUAL(ids[3], gameObject.GetComponentAtIndex(0).GetInstanceID());
    }

    TEST_FIXTURE(TransformRepairFixture, ARectTransformBeforeAPlainOne_TakesItsPlaceParentAndLocalValues)
    {
        GameObject& other = NewGameObjectWithTransform("other");
        dynamic_array<int> ids(kMemTest);
        GameObject& gameObject = WithTransforms<UI::RectTransform, Transform>(true, ids);
        Transform& plain = *Object::IDToPointer<Transform>(ids[1]);
        plain.SetParentInternal(&other.GetTransform());
        other.GetTransform().GetChildrenInternal().push_back(&plain);
        plain.SetLocalPositionWithoutNotification(Vector3f(10, 20, 30));
        plain.SetLocalRotationWithoutNotification(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));
        plain.SetLocalScaleWithoutNotification(Vector3f(2, 3, 4));

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kMergedText);
        gameObject.CheckConsistency();
        CHECK_EQUAL(1, gameObject.GetComponentCount());
        UI::RectTransform* rect = dynamic_pptr_cast<UI::RectTransform*>(gameObject.GetComponentPtrAtIndex(0));
        CHECK(rect != nullptr);
        CHECK_EQUAL(&other.GetTransform(), rect->GetParent());
        CHECK_EQUAL(1, other.GetTransform().GetChildrenCount());
        CHECK_EQUAL(static_cast<Transform*>(rect), &other.GetTransform().GetChild(0));
        const Vector3f position = rect->GetLocalPosition();
        const Quaternionf rotation = rect->GetLocalRotation();
        const Vector3f scale = rect->GetLocalScale();
        CHECK(NearlyEqualLocalValue(position.x, 10) && NearlyEqualLocalValue(position.y, 20) &&
              NearlyEqualLocalValue(position.z, 30));
        CHECK(NearlyEqualLocalValue(rotation.x, 0.5f) && NearlyEqualLocalValue(rotation.y, 0.5f) &&
              NearlyEqualLocalValue(rotation.z, 0.5f) && NearlyEqualLocalValue(rotation.w, 0.5f));
        CHECK(NearlyEqualLocalValue(scale.x, 2) && NearlyEqualLocalValue(scale.y, 3) &&
              NearlyEqualLocalValue(scale.z, 4));
        CHECK(NearlyEqualLocalValue(rect->GetAnchoredPosition().x, 10) &&
              NearlyEqualLocalValue(rect->GetAnchoredPosition().y, 20));
    }

    TEST_FIXTURE(TransformRepairFixture, WhenAnyOtherTypeWins_ALaterPlainTransformReplacesAKeptRectTransform)
    {
        dynamic_array<int> ids(kMemTest);
        GameObject& gameObject = WithTransforms<UI::RectTransform, Transform, UI::RectTransform>(true, ids);
        CHECK(!gameObject.EnsureUniqueTransform(true, false));
        CHECK_EQUAL(1, gameObject.GetComponentCount());
        // After the first change of type every further transform merges into
        // the kept one.
        CHECK_EQUAL(ids[1], gameObject.GetComponentAtIndex(0).GetInstanceID());
        CHECK(gameObject.EnsureUniqueTransform(true, false));
    }

    TEST_FIXTURE(TransformRepairFixture, AMerge_LeavesTheRootActiveStateAsItWas)
    {
        for (int active = 0; active < 2; ++active)
        {
            dynamic_array<int> ids(kMemTest);
            GameObject& gameObject = WithTransforms<Transform, Transform>(active != 0, ids);
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kMergedText);
            gameObject.CheckConsistency();
            CHECK_EQUAL(active != 0, gameObject.IsActive());
            CHECK_EQUAL(active != 0, gameObject.IsSelfActive());
        }
    }

    TEST_FIXTURE(TransformRepairFixture, MergedChildren_MoveToTheSurvivor_InOrder)
    {
        dynamic_array<int> ids(kMemTest);
        GameObject& gameObject = WithTransforms<Transform, Transform>(true, ids);
        Transform& kept = *Object::IDToPointer<Transform>(ids[0]);
        Transform& merged = *Object::IDToPointer<Transform>(ids[1]);
        GameObject& a = NewGameObjectWithTransform("a");
        GameObject& b = NewGameObjectWithTransform("b");
        GameObject& c = NewGameObjectWithTransform("c");
        CHECK(a.GetTransform().SetParent(&kept));
        for (GameObject* child : {&b, &c})
        {
            child->GetTransform().SetParentInternal(&merged);
            merged.GetChildrenInternal().push_back(&child->GetTransform());
        }
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, kMergedText);
        gameObject.CheckConsistency();
        CHECK_EQUAL(3, kept.GetChildrenCount());
        CHECK_EQUAL(&a.GetTransform(), &kept.GetChild(0));
        CHECK_EQUAL(&b.GetTransform(), &kept.GetChild(1));
        CHECK_EQUAL(&c.GetTransform(), &kept.GetChild(2));
        CHECK_EQUAL(&kept, c.GetTransform().GetParent());
        // The hierarchy storage was rebuilt over the survivor's subtree.
        const TransformAccess access = kept.GetTransformAccess();
        CHECK(access.hierarchy != nullptr);
        CHECK_EQUAL(4u, access.hierarchy->deepChildCount[0]);
        CHECK_EQUAL(&kept, access.hierarchy->transformPointers[access.index]);
    }

    TEST_FIXTURE(TransformRepairFixture, MergeIntoTheSourcesOwnParentOrChild_LeavesNoLoop)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        Transform& parent = gameObject.GetTransform();
        Transform& child = NewComponent<Transform>();
        CHECK(child.SetParent(&parent));
        MergeTransformComponents(child, parent, false);
        CHECK(parent.GetParent() == nullptr);
        CHECK_EQUAL(0, parent.GetChildrenCount());
        CHECK(child.GetParent() == nullptr);

        CHECK(child.SetParent(&parent));
        MergeTransformComponents(parent, child, false);
        CHECK(child.GetParent() == nullptr);
        CHECK_EQUAL(0, child.GetChildrenCount());
        CHECK_EQUAL(&child, &child.GetRoot());
    }

    TEST_FIXTURE(TransformRepairFixture, AGameObjectWithoutTransform_GetsExactlyOne_WithOneError)
    {
        GameObject& gameObject = NewGameObject();
        AddNew<GameObjectTestComponent>(gameObject, "c");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Transform component could not be found on game object. Adding one!");
        gameObject.CheckConsistency();
        CHECK_EQUAL(2, gameObject.GetComponentCount());
        CHECK(gameObject.GetComponentAtIndex(0).GetType() == TypeOf<Transform>());
        CHECK_EQUAL(&gameObject, gameObject.GetComponentAtIndex(0).GetGameObjectPtr());
    }

    TEST_FIXTURE(TransformRepairFixture, APersistentGameObject_KeepsItsTransforms_AndIsReportedEachTime)
    {
        dynamic_array<int> ids(kMemTest);
        GameObject& gameObject = WithTransforms<Transform, Transform>(false, ids);
        gameObject.SetIsPersistent(true);
        for (int i = 0; i < 2; ++i)
        {
            ExpectFailureTriggeredByTest(
                Testing::kExpectFailureError,
                "Prefab has multiple Transform components! Removing them automatically would not be safe.");
            gameObject.CheckConsistency();
            CHECK_EQUAL(2, gameObject.GetComponentCount());
        }
        CHECK(gameObject.EnsureUniqueTransform(false, true) == false);
        CHECK_EQUAL(1, gameObject.GetComponentCount());
        gameObject.SetIsPersistent(false);
    }

    TEST_FIXTURE(TransformRepairFixture, TheSameComponentListedTwice_IsReportedOnceAndListedOnce)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        GameObjectTestComponent& component = AddNew<GameObjectTestComponent>(gameObject);
        GameObject::AddComponentInternal(gameObject, component);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Object GameObject (named 'go') has multiple entries of the same "
                                     "GameObjectTestComponent component. Removing it!");
        gameObject.CheckConsistency();
        CHECK_EQUAL(2, gameObject.GetComponentCount());
        CHECK_EQUAL(1, gameObject.GetComponentIndex(&component));
    }

    TEST_FIXTURE(TransformRepairFixture, EmptyEntriesAndWrongTypeIndices_AreCleanedUp)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        GameObjectTestComponent& component = AddNew<GameObjectTestComponent>(gameObject);
        GameObject::Container& list = gameObject.GetComponentContainerInternal();
        list.push_back(GameObject::ComponentPair::FromComponent(nullptr));
        list[1].typeIndex = 0; // says Object
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Component could not be loaded when loading game object. Cleaning up!");
        gameObject.CheckConsistency();
        CHECK_EQUAL(2, gameObject.GetComponentCount());
        CHECK_EQUAL(static_cast<int32_t>(component.GetRuntimeTypeIndex()), list[1].typeIndex);
    }

    TEST_FIXTURE(TransformRepairFixture, BackReferences_NullIsFixed_AnotherGameObjectsIsRemoved)
    {
        GameObject& gameObject = NewGameObjectWithTransform("go");
        GameObject& elsewhere = NewGameObjectWithTransform("elsewhere");
        GameObjectTestComponent& orphan = AddNew<GameObjectTestComponent>(gameObject);
        GameObjectTestPlainComponent& foreign = AddNew<GameObjectTestPlainComponent>(elsewhere);
        GameObject::RemoveComponentFromGameObjectInternal(orphan);
        gameObject.GetComponentContainerInternal().push_back(GameObject::ComponentPair::FromComponent(&orphan));
        gameObject.GetComponentContainerInternal().push_back(GameObject::ComponentPair::FromComponent(&foreign));

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Component (GameObjectTestComponent) has a broken GameObject reference. Fixing!");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Failed to load component (GameObjectTestPlainComponent)! Removing it!");
        gameObject.CheckConsistency();
        CHECK_EQUAL(2, gameObject.GetComponentCount());
        CHECK_EQUAL(&gameObject, orphan.GetGameObjectPtr());
        CHECK_EQUAL(-1, gameObject.GetComponentIndex(&foreign));
        CHECK_EQUAL(&elsewhere, foreign.GetGameObjectPtr());
        CHECK_EQUAL(static_cast<int>(Object::kHideAndDontSave), static_cast<int>(foreign.GetHideFlags()));
    }

    TEST_FIXTURE(TransformRepairFixture, AddingARectTransform_ReplacesThePlainOneInItsHierarchy)
    {
        GameObject& parent = NewGameObjectWithTransform("parent");
        GameObject& sibling = NewGameObjectWithTransform("sibling");
        GameObject& gameObject = NewGameObjectWithTransform("go");
        GameObject& child = NewGameObjectWithTransform("child");
        CHECK(gameObject.GetTransform().SetParent(&parent.GetTransform()));
        CHECK(sibling.GetTransform().SetParent(&parent.GetTransform()));
        CHECK(child.GetTransform().SetParent(&gameObject.GetTransform()));
        const int oldID = gameObject.GetTransform().GetInstanceID();
        gameObject.GetTransform().SetLocalPositionWithoutNotification(Vector3f(3, 4, 5));
        gameObject.GetTransform().EnsureTransformHierarchyExists();

        Kavex::Component* added = AddComponentUnchecked(gameObject, TypeOf<UI::RectTransform>());
        UI::RectTransform* rect = dynamic_pptr_cast<UI::RectTransform*>(added);
        CHECK(rect != nullptr);
        CHECK(Object::IDToPointer(oldID) == nullptr);
        CHECK_EQUAL(1, gameObject.GetComponentCount());
        CHECK_EQUAL(static_cast<Transform*>(rect), &gameObject.GetTransform());
        // Same place among the parent's children, same children.
        CHECK_EQUAL(static_cast<Transform*>(rect), &parent.GetTransform().GetChild(0));
        CHECK_EQUAL(&parent.GetTransform(), rect->GetParent());
        CHECK_EQUAL(&child.GetTransform(), &rect->GetChild(0));
        CHECK_EQUAL(static_cast<Transform*>(rect), child.GetTransform().GetParent());
        CHECK(gameObject.IsActive());
        CHECK(NearlyEqualLocalValue(rect->GetLocalPosition().z, 5));
        CHECK(NearlyEqualLocalValue(rect->GetAnchoredPosition().x, 3) &&
              NearlyEqualLocalValue(rect->GetAnchoredPosition().y, 4));
        const TransformAccess access = rect->GetTransformAccess();
        CHECK(access.hierarchy != nullptr);
        if (access.hierarchy != nullptr)
            CHECK_EQUAL(static_cast<Transform*>(rect), access.hierarchy->transformPointers[access.index]);
    }
}

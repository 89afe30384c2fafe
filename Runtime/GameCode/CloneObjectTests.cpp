#include "Runtime/GameCode/CloneObject.h"

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ComponentTransfer.h"
#include "Runtime/BaseClasses/GameObjectTestClasses.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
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
    kCloneTestComponentID = 992003,
    kCloneTestUnproducibleID = 992004
};
} // namespace

// A component with a value and two references, stored like any field.
class CloneTestComponent : public GameObjectTestComponent
{
    KAVEX_DECLARE_OBJECT(CloneTestComponent, GameObjectTestComponent);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    CloneTestComponent(MemLabelId label, ObjectCreationMode mode) : GameObjectTestComponent(label, mode) {}

    void WillDestroyComponent() override
    {
        GameObjectTestComponent::WillDestroyComponent();
        if (onWillDestroy != nullptr)
            onWillDestroy(*this);
    }

    int value = 0;
    PPtr<Object> first;
    PPtr<Object> second;
    void (*onWillDestroy)(CloneTestComponent& component) = nullptr;

protected:
    ~CloneTestComponent() override {}
};

// Registered as abstract, so the registry produces none, yet made directly
// by the tests: it stands for a class the build has no factory for.
class CloneTestUnproducible : public Kavex::Component
{
    KAVEX_DECLARE_OBJECT(CloneTestUnproducible, Kavex::Component);

public:
    CloneTestUnproducible(MemLabelId label, ObjectCreationMode mode) : Kavex::Component(label, mode) {}

protected:
    ~CloneTestUnproducible() override {}
};

KAVEX_IMPLEMENT_REGISTER_CLASS(CloneTestComponent, kCloneTestComponentID, kTypeNoFlags);
KAVEX_IMPLEMENT_OBJECT_SERIALIZE(CloneTestComponent);
KAVEX_IMPLEMENT_REGISTER_CLASS(CloneTestUnproducible, kCloneTestUnproducibleID, kTypeIsAbstract);

template<class TransferFunction>
void CloneTestComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(value, "value");
    transfer.Transfer(first, "first");
    transfer.Transfer(second, "second");
}

namespace
{
typedef std::vector<std::string> CloneEvents;

// Set by a test before the hook that uses it runs.
Object* gInstantiateOriginal = nullptr;
Object* gInstantiateResult = nullptr;

bool NearlyEqualPositions(const Vector3f& a, const Vector3f& b)
{
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

struct CloneFixture : GameObjectFixture
{
    GameObject& NewChild(GameObject& parent, const char* name)
    {
        GameObject& child = NewGameObjectWithTransform(name);
        CHECK(child.GetTransform().SetParent(&parent.GetTransform()));
        return child;
    }
    CloneTestComponent& AddCloneTest(GameObject& gameObject, const char* label, int value)
    {
        CloneTestComponent& component = AddNew<CloneTestComponent>(gameObject, label);
        component.value = value;
        return component;
    }
    // Keeps a clone's whole hierarchy for destruction at the end.
    Object* Keep(Object* clone)
    {
        if (clone != nullptr)
            Track(*clone);
        if (Kavex::Component* component = dynamic_pptr_cast<Kavex::Component*>(clone))
            if (component->GetGameObjectPtr() != nullptr)
                Track(*component->GetGameObjectPtr());
        return clone;
    }
};

} // namespace

UNIT_TEST_SUITE(CloneObject)
{
    TEST_FIXTURE(CloneFixture, CloneObject_OfAHierarchy_RemapsInternalReferences_KeepsExternalOnes)
    {
        GameObject& outside = NewGameObjectWithTransform("outside");
        GameObject& root = NewGameObjectWithTransform("root");
        GameObject& child = NewChild(root, "child");
        GameObject& grandchild = NewChild(child, "grandchild");
        NewChild(root, "second child");
        CloneTestComponent& rootComponent = AddCloneTest(root, "rootComponent", 7);
        CloneTestComponent& childComponent = AddCloneTest(child, "childComponent", 8);
        rootComponent.first = &childComponent;           // inside the island
        rootComponent.second = &outside;                 // outside it
        childComponent.first = &grandchild;              // inside
        childComponent.second = &outside.GetTransform(); // outside
        root.GetTransform().SetLocalPositionWithoutNotification(Vector3f(1, 2, 3));
        child.GetTransform().SetLocalScaleWithoutNotification(Vector3f(2, 2, 2));
        events.clear();

        GameObject* clone = dynamic_pptr_cast<GameObject*>(Keep(CloneObject(root)));
        CHECK(clone != nullptr && clone != &root);
        CHECK_EQUAL("root(Clone)", clone->GetName());
        Transform& cloneRoot = clone->GetTransform();
        CHECK(cloneRoot.GetParent() == nullptr);
        CHECK_EQUAL(2, cloneRoot.GetChildrenCount());
        GameObject& cloneChild = cloneRoot.GetChild(0).GetGameObject();
        CHECK_EQUAL("child", cloneChild.GetName());
        CHECK(&cloneChild != &child);
        CHECK_EQUAL("second child", cloneRoot.GetChild(1).GetGameObject().GetName());
        GameObject& cloneGrandchild = cloneChild.GetTransform().GetChild(0).GetGameObject();
        CHECK(Vector3f(1, 2, 3) == cloneRoot.GetLocalPosition());
        CHECK(Vector3f(2, 2, 2) == cloneChild.GetTransform().GetLocalScale());
        CHECK_TREE_STORAGE_VALID(cloneRoot);
        CHECK_TREE_STORAGE_VALID(root.GetTransform());

        CloneTestComponent* cloneRootComponent = clone->QueryComponent<CloneTestComponent>();
        CloneTestComponent* cloneChildComponent = cloneChild.QueryComponent<CloneTestComponent>();
        CHECK(cloneRootComponent != nullptr && cloneRootComponent != &rootComponent);
        CHECK(cloneChildComponent != nullptr && cloneChildComponent != &childComponent);
        CHECK_EQUAL(7, cloneRootComponent->value);
        CHECK_EQUAL(8, cloneChildComponent->value);
        CHECK(cloneRootComponent->first.GetInstanceID() == cloneChildComponent->GetInstanceID());
        CHECK(cloneRootComponent->second.GetInstanceID() == outside.GetInstanceID());
        CHECK(cloneChildComponent->first.GetInstanceID() == cloneGrandchild.GetInstanceID());
        CHECK(cloneChildComponent->second.GetInstanceID() == outside.GetTransform().GetInstanceID());
        CHECK(&cloneRootComponent->GetGameObject() == clone);
        // The originals are untouched.
        CHECK(rootComponent.first.GetInstanceID() == childComponent.GetInstanceID());
        CHECK_EQUAL("root", root.GetName());
        // Every clone is woken as created from code.
        // (labels are not stored, so the copies carry the default one)
        CHECK(events == CloneEvents({"?:awake4", "?:awake4"}));
        CHECK(clone->IsActive());
    }

    TEST_FIXTURE(CloneFixture, CloneObject_OfAComponent_AnswersTheCopyOfThatComponentOnACopiedHierarchy)
    {
        GameObject& root = NewGameObjectWithTransform("New GameObject");
        GameObject& child = NewChild(root, "child");
        CloneTestComponent& component = AddCloneTest(child, "component", 3);

        // Table: the component itself, the transform, the game object
        // holding only a transform.
        CloneTestComponent* copy = dynamic_pptr_cast<CloneTestComponent*>(Keep(CloneObject(component)));
        CHECK(copy != nullptr && copy != &component);
        CHECK_EQUAL(3, copy->value);
        // The island is the component's game object and what lies below it;
        // the copy has no parent.
        CHECK_EQUAL("child(Clone)", copy->GetGameObject().GetName());
        CHECK(copy->GetGameObject().GetTransform().GetParent() == nullptr);

        Transform* transformCopy = dynamic_pptr_cast<Transform*>(Keep(CloneObject(root.GetTransform())));
        CHECK(transformCopy != nullptr && transformCopy != &root.GetTransform());
        CHECK_EQUAL("New GameObject(Clone)", transformCopy->GetGameObject().GetName());

        GameObject& bare = NewGameObjectWithTransform("bare");
        GameObject* bareCopy = dynamic_pptr_cast<GameObject*>(Keep(CloneObject(bare)));
        CHECK(bareCopy != nullptr);
        CHECK_EQUAL(1, bareCopy->GetComponentCount());
        CHECK_EQUAL("bare(Clone)", bareCopy->GetName());
    }

    TEST_FIXTURE(CloneFixture, CloneObject_OfAnObjectWithoutGameObject_CopiesItAlone)
    {
        ObjectTestBase* original = Object::Produce<ObjectTestBase>();
        original->Reset();
        original->value = 41;
        Track(*original);
        ObjectTestBase* copy = dynamic_pptr_cast<ObjectTestBase*>(Keep(CloneObject(*original)));
        CHECK(copy != nullptr && copy != original);
        CHECK_EQUAL(41, copy->value);
        CHECK_EQUAL(kInstantiateOrCreateFromCodeAwakeFromLoad, copy->lastAwakeMode);

        ObjectTestNamed* named = Object::Produce<ObjectTestNamed>();
        named->SetName("asset");
        Track(*named);
        Object* namedCopy = Keep(CloneObject(*named));
        CHECK(namedCopy != nullptr);
        CHECK_EQUAL("asset(Clone)", namedCopy->GetName());
    }

    TEST_FIXTURE(CloneFixture, CloneObject_WhenAMemberCannotBeProduced_UndoesTheCloneAndAnswersNull)
    {
        GameObject& root = NewGameObjectWithTransform("root");
        GameObject& child = NewChild(root, "child");
        AddCloneTest(root, "root", 1);
        // Made directly: the registry itself produces none of this type.
        CloneTestUnproducible* stripped =
            BaseObjectInternal::NewObject<CloneTestUnproducible>(kMemBaseObject, kObjectCreationDefault);
        Object::AllocateAndAssignInstanceID(stripped);
        Track(*stripped);
        child.AddComponentInternal(stripped);
        const size_t objectsBefore = Object::GetLoadedObjectCount();
        events.clear();

        TempRemapTable remap;
        CHECK(CloneObjectImpl(root, nullptr, remap) == nullptr);
        CHECK(remap.empty());
        CHECK(CloneObject(root) == nullptr);
        CHECK(CloneObject(*stripped) == nullptr);
        CHECK_EQUAL(objectsBefore, Object::GetLoadedObjectCount());
        CHECK(events.empty());
        CHECK_EQUAL(1, root.GetTransform().GetChildrenCount());
        CHECK_TREE_STORAGE_VALID(root.GetTransform());
    }

    TEST_FIXTURE(CloneFixture, CloneObjectImpl_UnderAParent_ThreadsTheCopyIntoTheParentsStorage)
    {
        // The parent's storage has room for 20 and a free slot between its
        // children: one of its two children moved away before the clone.
        GameObject& parent = NewGameObjectWithTransform("parent");
        parent.GetTransform().SetHierarchyCapacity(20);
        GameObject& first = NewChild(parent, "first");
        GameObject& leaving = NewChild(parent, "leaving");
        NewChild(first, "first child");
        GameObject& elsewhere = NewGameObjectWithTransform("elsewhere");
        CHECK(leaving.GetTransform().SetParent(&elsewhere.GetTransform()));

        GameObject& original = NewGameObjectWithTransform("original");
        NewChild(original, "a");
        NewChild(NewChild(original, "b"), "bb");
        for (Transform* parentTransform : {&parent.GetTransform(), &first.GetTransform()})
        {
            TempRemapTable remap;
            Object* clone = CloneObjectImpl(original, parentTransform, remap);
            AwakeAndActivateClonedObjects(&clone, remap);
            Keep(clone);
            CHECK(clone != nullptr);
            Transform& cloneTransform = static_cast<GameObject*>(clone)->GetTransform();
            CHECK(cloneTransform.GetParent() == parentTransform);
            CHECK(&parentTransform->GetChild(parentTransform->GetChildrenCount() - 1) == &cloneTransform);
            CHECK(cloneTransform.GetTransformAccess().hierarchy ==
                  parent.GetTransform().GetTransformAccess().hierarchy);
            CHECK_TREE_STORAGE_VALID(parent.GetTransform());
            CHECK_EQUAL(8u, remap.size()); // four game objects with a transform each
        }
        CHECK_EQUAL(2, parent.GetTransform().GetChildrenCount());
        CHECK_EQUAL(2, first.GetTransform().GetChildrenCount());
        CHECK_TREE_STORAGE_VALID(original.GetTransform());
    }

    TEST_FIXTURE(CloneFixture, CloneAndInstantiate_UnderAParent_PlaceTheCopyInTheWorld)
    {
        GameObject& parent = NewGameObjectWithTransform("parent");
        parent.GetTransform().SetPosition(Vector3f(10, 10, 10));
        GameObject& original = NewGameObjectWithTransform("original");
        original.GetTransform().SetPosition(Vector3f(10, 10, 10));
        original.GetTransform().SetLocalScale(Vector3f(2, 2, 2));
        NewChild(original, "child").GetTransform().SetLocalPosition(Vector3f(1, 0, 0));

        struct Case
        {
            bool worldPositionStays;
            Vector3f expected;
        };
        const Case cases[] = {{true, Vector3f(10, 10, 10)}, {false, Vector3f(20, 20, 20)}};
        for (const Case& c : cases)
        {
            events.clear();
            GameObject* clone = dynamic_pptr_cast<GameObject*>(
                Keep(CloneObject(original, parent.GetTransform(), c.worldPositionStays)));
            CHECK(clone != nullptr);
            Transform& transform = clone->GetTransform();
            CHECK(transform.GetParent() == &parent.GetTransform());
            CHECK(NearlyEqualPositions(c.expected, transform.GetPosition()));
            CHECK(NearlyEqualPositions(Vector3f(2, 2, 2), transform.GetWorldScaleLossy()));
            // The child keeps its place relative to the copied root.
            CHECK(NearlyEqualPositions(c.expected + Vector3f(2, 0, 0), transform.GetChild(0).GetPosition()));
            CHECK_TREE_STORAGE_VALID(parent.GetTransform());
        }

        GameObject* placed = dynamic_pptr_cast<GameObject*>(
            Keep(InstantiateObject(original, parent.GetTransform(), Vector3f(10, 10, 10), Quaternionf::identity())));
        CHECK(placed != nullptr);
        CHECK(placed->GetTransform().GetParent() == &parent.GetTransform());
        CHECK(NearlyEqualPositions(Vector3f(10, 10, 10), placed->GetTransform().GetPosition()));
        CHECK_EQUAL("original(Clone)", placed->GetName());

        GameObject* loose = dynamic_pptr_cast<GameObject*>(
            Keep(InstantiateObject(original, Vector3f(-1, 2, -3), Quaternionf::identity())));
        CHECK(loose != nullptr);
        CHECK(loose->GetTransform().GetParent() == nullptr);
        CHECK(NearlyEqualPositions(Vector3f(-1, 2, -3), loose->GetTransform().GetPosition()));
        CHECK_EQUAL(3, parent.GetTransform().GetChildrenCount());

        // An object without transform is cloned alone, wherever asked.
        ObjectTestNamed* asset = Object::Produce<ObjectTestNamed>();
        Track(*asset);
        Object* assetCopy = Keep(CloneObject(*asset, parent.GetTransform(), true));
        CHECK(assetCopy != nullptr && assetCopy->Is<ObjectTestNamed>());
        CHECK_EQUAL(3, parent.GetTransform().GetChildrenCount());
    }

    TEST_FIXTURE(CloneFixture, CloneObject_OfARectTransform_KeepsItsRectangleInTheWorld)
    {
        GameObject& parent = NewGameObjectWithTransform("canvas");
        CHECK(AddComponentUnchecked(parent, TypeOf<UI::RectTransform>()) != nullptr);
        UI::RectTransform& parentRect = static_cast<UI::RectTransform&>(parent.GetTransform());
        parentRect.SetSizeDelta(Vector2f(200, 100));
        parentRect.SetPosition(Vector3f(50, 0, 0));
        GameObject& original = NewGameObjectWithTransform("panel");
        CHECK(AddComponentUnchecked(original, TypeOf<UI::RectTransform>()) != nullptr);
        UI::RectTransform& rect = static_cast<UI::RectTransform&>(original.GetTransform());
        // Stretched: its size depends on the parent's rectangle.
        rect.SetAnchorMin(Vector2f(0, 0));
        rect.SetAnchorMax(Vector2f(1, 1));
        rect.SetSizeDelta(Vector2f(30, 40));
        rect.SetPosition(Vector3f(5, 6, 0));
        Vector3f position;
        Vector2f size;
        rect.GetWorldSpace(position, size);

        GameObject* clone = dynamic_pptr_cast<GameObject*>(Keep(CloneObject(original, parentRect, true)));
        CHECK(clone != nullptr);
        UI::RectTransform* cloneRect = dynamic_pptr_cast<UI::RectTransform*>(&clone->GetTransform());
        CHECK(cloneRect != nullptr);
        Vector3f clonePosition;
        Vector2f cloneSize;
        cloneRect->GetWorldSpace(clonePosition, cloneSize);
        CHECK(NearlyEqualPositions(position, clonePosition));
        CHECK(std::fabs(size.x - cloneSize.x) < 1e-4f && std::fabs(size.y - cloneSize.y) < 1e-4f);
        CHECK_TREE_STORAGE_VALID(parentRect);
    }

    TEST_FIXTURE(CloneFixture, InstantiateObject_UnderAParentBeingDestroyed_CreatesTheCopyWithoutParent)
    {
        GameObject& original = NewGameObjectWithTransform("original");
        GameObject& parent = NewGameObjectWithTransform("parent");
        CloneTestComponent& hook = AddCloneTest(parent, "hook", 0);
        gInstantiateOriginal = &original;
        gInstantiateResult = nullptr;
        hook.onWillDestroy = [](CloneTestComponent& self)
        {
            gInstantiateResult = InstantiateObject(*gInstantiateOriginal, self.GetGameObject().GetTransform(),
                                                   Vector3f(1, 1, 1), Quaternionf::identity());
        };
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            "Cannot instantiate objects with a parent which is being destroyed. New object will "
            "be created without a parent.");
        DestroyObjectHighLevel(&parent);
        GameObject* clone = dynamic_pptr_cast<GameObject*>(Keep(gInstantiateResult));
        CHECK(clone != nullptr);
        CHECK(clone->GetTransform().GetParent() == nullptr);
        CHECK(NearlyEqualPositions(Vector3f(1, 1, 1), clone->GetTransform().GetPosition()));
    }

    TEST_FIXTURE(CloneFixture, CloneObject_CarriesNoInterestOfRegisteredChangeSystems)
    {
        TransformChangeDispatch& dispatch = *TransformChangeDispatch::gTransformChangeDispatch;
        TransformChangeSystemHandle system = dispatch.RegisterSystem(TransformChangeDispatch::kInterestedInPosition);
        CHECK(system.IsValid());
        GameObject& original = NewGameObjectWithTransform("original");
        GameObject& child = NewChild(original, "child");
        original.GetTransform().EnsureTransformHierarchyExists();
        for (GameObject* member : {&original, &child})
            dispatch.SetSystemInterested(member->GetTransform().GetTransformAccess(), system, true);
        original.GetTransform().SetPosition(Vector3f(3, 0, 0));
        dispatch.CheckAndClearChanged(system);

        GameObject* clone = dynamic_pptr_cast<GameObject*>(Keep(CloneObject(original)));
        CHECK(clone != nullptr);
        Transform& cloneRoot = clone->GetTransform();
        for (Transform* t : {&cloneRoot, &cloneRoot.GetChild(0)})
            CHECK(!TransformChangeDispatch::GetSystemInterested(t->GetTransformAccess(), system));
        cloneRoot.SetPosition(Vector3f(5, 0, 0));
        CHECK(!dispatch.CheckAndClearChanged(system));
        // The original still reports.
        original.GetTransform().SetPosition(Vector3f(4, 0, 0));
        CHECK(dispatch.CheckAndClearChanged(system));
        dispatch.UnregisterSystem(system);
        Transform::RemoveDeregisteredChangeSystemsFromAllTransforms();
    }

    TEST_FIXTURE(CloneFixture, RemapFunctorTempRemapTable_MapsMembersAndPassesOthersThrough)
    {
        TempRemapTable remap;
        remap.push_back_unsorted(-40, -100);
        remap.push_back_unsorted(12, -102);
        remap.push_back_unsorted(-20, -104);
        remap.sort();
        RemapFunctorTempRemapTable functor(remap);
        const int cases[][2] = {{-40, -100}, {12, -102}, {-20, -104}, {0, 0}, {-30, -30}, {14, 14}};
        for (const auto& c : cases)
            CHECK_EQUAL(c[1], functor.GenerateInstanceID(c[0], 0));
    }
}

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformTestFixtures.h"

namespace
{
typedef TransformChangeDispatch Dispatch;
const Dispatch::InterestType kTRS =
    Dispatch::kInterestedInPosition | Dispatch::kInterestedInRotation | Dispatch::kInterestedInScale;

// Systems registered with the engine's change dispatch for one test, and
// the harvest of their changes as sorted names; the systems and their bits
// are gone again afterwards.
struct ChangeDispatchFixture : TransformTreeFixture
{
    ~ChangeDispatchFixture()
    {
        for (TransformChangeSystemHandle& handle : m_Registered)
            Engine().UnregisterSystem(handle);
        Transform::RemoveDeregisteredChangeSystemsFromAllTransforms();
    }

    static Dispatch& Engine() { return *Dispatch::gTransformChangeDispatch; }

    TransformChangeSystemHandle Register(Dispatch::InterestType interest)
    {
        m_Registered.push_back(Engine().RegisterSystem(interest));
        return m_Registered.back();
    }

    // The transforms the system sees changed, by name, sorted; clears them.
    static std::string Collect(TransformChangeSystemHandle handle)
    {
        dynamic_array<TransformAccessReadOnly> changed(kMemTest);
        Engine().GetAndClearChangedTransforms(handle, changed);
        std::vector<std::string> names;
        for (const TransformAccessReadOnly& access : changed)
            names.push_back(NameAt(*access.hierarchy, access.index));
        std::sort(names.begin(), names.end());
        std::string joined;
        for (const std::string& name : names)
            joined += (joined.empty() ? "" : " ") + name;
        return joined;
    }

    static bool IsListed(const Transform& t) { return t.GetTransformAccess().hierarchy->changeDispatchIndex >= 0; }

    std::vector<TransformChangeSystemHandle> m_Registered;
};
} // namespace

UNIT_TEST_SUITE(TransformChangeDispatch)
{
    TEST(RegisterSystem_TakesTheLowestFreeBitUpTo32)
    {
        Dispatch dispatch;
        std::vector<TransformChangeSystemHandle> handles;
        for (int i = 0; i < 32; ++i)
        {
            handles.push_back(dispatch.RegisterSystem(kTRS));
            CHECK_EQUAL(i, handles.back().index);
        }
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Only up to 32 systems are supported in TransformChangeDispatch");
        const TransformChangeSystemHandle refused = dispatch.RegisterSystem(kTRS);
        CHECK_EQUAL(static_cast<int>(TransformChangeSystemHandle::kInvalidIndex), refused.index);
        CHECK_EQUAL(0xffffffffu, dispatch.GetRegisteredSystems());

        // A freed bit is reused before any higher one.
        dispatch.UnregisterSystem(handles[7]);
        dispatch.UnregisterSystem(handles[3]);
        CHECK_EQUAL(3, dispatch.RegisterSystem(kTRS).index);
        CHECK_EQUAL(7, dispatch.RegisterSystem(kTRS).index);
    }

    TEST(InterestMasks_HoldEachSystemUnderTheKindsItRegisteredFor)
    {
        Dispatch dispatch;
        TransformChangeSystemHandle first = dispatch.RegisterSystem(kTRS);
        CHECK_EQUAL(first.GetMask(), dispatch.GetChangeMaskForInterest(kTRS));
        const TransformChangeSystemHandle second = dispatch.RegisterSystem(kTRS);
        const TransformChangeSystemHandle renderer = dispatch.RegisterSystem(Dispatch::kInterestedInRendererUpdate);
        const TransformChangeSystemHandle scale = dispatch.RegisterSystem(Dispatch::kInterestedInScale);
        struct Case
        {
            Dispatch::InterestType interest;
            uint32_t expected;
        };
        const Case cases[] = {
            {kTRS, first.GetMask() | second.GetMask() | scale.GetMask()},
            {Dispatch::kInterestedInPosition, first.GetMask() | second.GetMask()},
            {Dispatch::kInterestedInScale, first.GetMask() | second.GetMask() | scale.GetMask()},
            {Dispatch::kInterestedInRendererUpdate, renderer.GetMask()},
            {static_cast<Dispatch::InterestType>(0), 0u},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.expected, dispatch.GetChangeMaskForInterest(c.interest));

        // Unregistering removes the bit from every mask and resets the
        // handle; a second call changes nothing.
        dispatch.UnregisterSystem(first);
        CHECK_EQUAL(static_cast<int>(TransformChangeSystemHandle::kInvalidIndex), first.index);
        CHECK_EQUAL(second.GetMask(), dispatch.GetChangeMaskForInterest(Dispatch::kInterestedInPosition));
        const uint32_t registered = dispatch.GetRegisteredSystems();
        dispatch.UnregisterSystem(first);
        CHECK_EQUAL(registered, dispatch.GetRegisteredSystems());
    }

    TEST_FIXTURE(ChangeDispatchFixture, Changes_AreReportedForTheInterestedTransformsOfTheMovedSubtree)
    {
        const TransformChangeSystemHandle system = Register(kTRS);
        Transform& root = NewTransform("root");
        Transform& child1 = NewTransform("child1");
        Transform& child11 = NewTransform("child11");
        Transform& child2 = NewTransform("child2");
        Transform& child21 = NewTransform("child21");
        for (Transform* t : {&child1, &child11, &child2, &child21})
            t->SetIsDispatchInterested(system, true);
        CHECK(child11.SetParent(&child1));
        CHECK(child21.SetParent(&child2));
        CHECK(child1.SetParent(&root));
        CHECK(child2.SetParent(&root));
        CHECK_EQUAL(std::string("child1 child11 child2 child21"), Collect(system));

        child11.SetPosition(Vector3f(1, 2, 3));
        CHECK_EQUAL(std::string("child11"), Collect(system));
        child11.SetPosition(Vector3f(1, 2, 3));
        CHECK_EQUAL(std::string(""), Collect(system));
        child1.SetPosition(Vector3f(4, 5, 6));
        CHECK_EQUAL(std::string("child1 child11"), Collect(system));
        root.SetPosition(Vector3f(7, 8, 9));
        CHECK_EQUAL(std::string("child1 child11 child2 child21"), Collect(system));

        // A move inside one tree reports the moved transform alone.
        CHECK(child2.SetParent(&child1));
        CHECK(child2.SetParent(&root));
        CHECK_EQUAL(std::string("child2 child21"), Collect(system));
        CHECK_VALID_TREE(child21);
    }

    TEST_FIXTURE(ChangeDispatchFixture, Interest_NeitherReportsEarlierChangesNorKeepsAPendingOneWhenCleared)
    {
        const TransformChangeSystemHandle system = Register(kTRS);
        Transform& parent = NewTransform("parent");
        Transform& child = NewTransform("child");
        CHECK(child.SetParent(&parent));
        parent.SetPosition(Vector3f(1, 0, 0));
        parent.SetIsDispatchInterested(system, true);
        child.SetIsDispatchInterested(system, true);
        CHECK(Dispatch::GetSystemInterested(child.GetTransformAccess(), system));
        CHECK_EQUAL(std::string(""), Collect(system));

        parent.SetPosition(Vector3f(2, 0, 0));
        child.SetIsDispatchInterested(system, false);
        CHECK(!Dispatch::GetSystemInterested(child.GetTransformAccess(), system));
        CHECK_EQUAL(std::string("parent"), Collect(system));
    }

    TEST_FIXTURE(ChangeDispatchFixture, PendingChanges_TravelWithTheTransformAndSurviveACapacityChange)
    {
        const TransformChangeSystemHandle system = Register(kTRS);
        Transform& parent = NewTransform("parent");
        Transform& child = NewTransform("child");
        parent.SetIsDispatchInterested(system, true);
        child.SetIsDispatchInterested(system, true);
        CHECK(child.SetParent(&parent));
        CHECK_EQUAL(std::string("child"), Collect(system));
        parent.SetPosition(Vector3f(1, 0, 0));
        CHECK_EQUAL(std::string("child parent"), Collect(system));
        parent.SetPosition(Vector3f(2, 0, 0));
        CHECK(child.SetParent(nullptr));
        CHECK_EQUAL(std::string("child parent"), Collect(system));

        CHECK(child.SetParent(&parent));
        Collect(system);
        parent.SetPosition(Vector3f(3, 0, 0));
        parent.SetHierarchyCapacity(97);
        CHECK(IsListed(parent));
        CHECK_EQUAL(std::string("child parent"), Collect(system));
    }

    TEST_FIXTURE(ChangeDispatchFixture, EachSystem_SeesOnlyTheKindsItRegisteredFor)
    {
        const TransformChangeSystemHandle trs = Register(kTRS);
        const TransformChangeSystemHandle scale = Register(Dispatch::kInterestedInScale);
        Transform& root = NewTransform("root");
        Transform& childTR = NewTransform("childTR");
        Transform& childS = NewTransform("childS");
        Transform& childBoth = NewTransform("childBoth");
        for (Transform* t : {&childTR, &childS, &childBoth})
            CHECK(t->SetParent(&root));
        childTR.SetIsDispatchInterested(trs, true);
        childS.SetIsDispatchInterested(scale, true);
        childBoth.SetIsDispatchInterested(trs, true);
        childBoth.SetIsDispatchInterested(scale, true);
        CHECK_EQUAL(std::string(""), Collect(trs));
        CHECK_EQUAL(std::string(""), Collect(scale));

        struct Step
        {
            Vector3f position;
            Vector3f scale;
            const char* trsSees;
            const char* scaleSees;
        };
        const Step steps[] = {
            {Vector3f(1, 0, 0), Vector3f(1, 1, 1), "childBoth childTR", ""},
            {Vector3f(1, 0, 0), Vector3f(1, 2, 3), "childBoth childTR", "childBoth childS"},
            {Vector3f(4, 5, 6), Vector3f(2, 3, 4), "childBoth childTR", "childBoth childS"},
        };
        for (const Step& step : steps)
        {
            root.SetPosition(step.position);
            root.SetLocalScale(step.scale);
            CHECK_EQUAL(std::string(step.trsSees), Collect(trs));
            CHECK_EQUAL(std::string(step.scaleSees), Collect(scale));
        }
    }

    TEST_FIXTURE(ChangeDispatchFixture, HasChanged_IsSetByEveryMarkAndNeverListsAStorage)
    {
        Transform& parent = NewTransform("parent");
        Transform& child = NewTransform("child");
        CHECK(child.SetParent(&parent));
        CHECK(child.GetHasChangedDeprecated());
        child.SetHasChangedDeprecated(false);
        parent.SetHasChangedDeprecated(false);
        CHECK(!child.GetHasChangedDeprecated());

        // The legacy bit alone does not list the storage.
        Collect(Register(kTRS));
        CHECK(!IsListed(parent));
        parent.SetHasChangedDeprecated(true);
        Engine().QueueTransformChangeIfHasChanged(*parent.GetTransformAccess().hierarchy);
        CHECK(!IsListed(parent));

        parent.SetPosition(Vector3f(0, 1, 0));
        CHECK(child.GetHasChangedDeprecated());
        child.SetHasChangedDeprecated(false);
        child.SetLocalPosition(Vector3f(0, 0, 2));
        CHECK(child.GetHasChangedDeprecated());
    }

    TEST_FIXTURE(ChangeDispatchFixture, RemovingAListedStorage_MovesTheLastOneIntoItsPlace)
    {
        const TransformChangeSystemHandle system = Register(kTRS);
        Collect(system);
        std::vector<Transform*> roots;
        for (const char* name : {"r0", "r1", "r2"})
        {
            Transform& t = NewTransform(name);
            t.SetIsDispatchInterested(system, true);
            t.SetPosition(Vector3f(1, 1, 1));
            roots.push_back(&t);
        }
        const size_t listed = Engine().GetListedHierarchyCount();
        TransformHierarchy& middle = *roots[1]->GetTransformAccess().hierarchy;
        const int32_t position = middle.changeDispatchIndex;
        DestroyGameObjectHierarchy(roots[1]->GetGameObject());
        CHECK_EQUAL(listed - 1, Engine().GetListedHierarchyCount());
        CHECK(Engine().GetListedHierarchy(position) == roots[2]->GetTransformAccess().hierarchy);
        core::string errors;
        CHECK_MSG(ValidateTransformChangeDispatchList(Engine(), &errors), errors.c_str());
        CHECK_EQUAL(std::string("r0 r2"), Collect(system));
    }

    TEST_FIXTURE(ChangeDispatchFixture, AwakeningWithMode0_ReportsTheSubtreeWithTheSerializedValues)
    {
        const TransformChangeSystemHandle system = Register(kTRS);
        Transform& parent = NewTransform("parent");
        Transform& child = NewTransform("child");
        CHECK(child.SetParent(&parent));
        parent.SetIsDispatchInterested(system, true);
        child.SetIsDispatchInterested(system, true);
        // The slot moves on while the serialized field keeps the old value.
        parent.SetLocalPosition(Vector3f(5, 0, 0));
        Collect(system);
        parent.SetHasChangedDeprecated(false);
        child.SetHasChangedDeprecated(false);

        parent.AwakeFromLoad(kDefaultAwakeFromLoad);
        CHECK_EQUAL(0.0f, parent.GetLocalPosition().x);
        CHECK_EQUAL(std::string("child parent"), Collect(system));
        CHECK(child.GetHasChangedDeprecated());
    }

    TEST_FIXTURE(ChangeDispatchFixture, UnregisteredSystems_LoseTheirBitsInEveryTransformWhenCleanedUp)
    {
        TransformChangeSystemHandle gone = Register(kTRS);
        const TransformChangeSystemHandle stays = Register(kTRS);
        Transform& t = NewTransform("t");
        t.SetIsDispatchInterested(gone, true);
        t.SetIsDispatchInterested(stays, true);
        t.SetPosition(Vector3f(1, 2, 3));
        const uint32_t goneBit = gone.GetMask();
        Engine().UnregisterSystem(gone);
        Transform::RemoveDeregisteredChangeSystemsFromAllTransforms();
        const TransformHierarchy& h = *t.GetTransformAccess().hierarchy;
        CHECK_EQUAL(0u, h.systemInterested[0] & goneBit);
        CHECK_EQUAL(0u, h.systemChanged[0] & goneBit);
        CHECK_EQUAL(0u, h.combinedSystemChanged & goneBit);
        CHECK(t.GetHasChangedDeprecated());
        CHECK_EQUAL(std::string("t"), Collect(stays));
        CHECK(!IsListed(t));
    }
}

#include <string>
#include <vector>

#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformTestFixtures.h"

namespace
{
typedef TransformHierarchyChangeDispatch HierarchyDispatch;

void IgnoreHierarchyChange(const TransformAccessReadOnly*, unsigned) {}

// parent {child1 {child11} child2 {child21}}, every transform interested in
// the four systems.
struct HierarchyTree
{
    explicit HierarchyTree(HierarchyChangeSystemsFixture& f)
        : parent(f.NewTransform("parent")), child1(f.NewTransform("child1")), child11(f.NewTransform("child11")),
          child2(f.NewTransform("child2")), child21(f.NewTransform("child21"))
    {
        TransformTreeFixture::LinkRaw(child1, parent);
        TransformTreeFixture::LinkRaw(child11, child1);
        TransformTreeFixture::LinkRaw(child2, parent);
        TransformTreeFixture::LinkRaw(child21, child2);
        parent.RebuildTransformHierarchy();
        for (Transform* t : {&parent, &child1, &child11, &child2, &child21})
            f.InterestAll(*t);
        HierarchyChangeRecorder::Calls().clear();
    }
    Transform &parent, &child1, &child11, &child2, &child21;
};

std::string Joined()
{
    std::string joined = HierarchyChangeRecorder::Joined();
    HierarchyChangeRecorder::Calls().clear();
    return joined;
}
} // namespace

UNIT_TEST_SUITE(TransformHierarchyChangeDispatch)
{
    TEST(Registration_TakesTheLowestFreeSlotUpTo31)
    {
        HierarchyDispatch dispatch;
        CHECK(!dispatch.IsRegisteredSystem(TransformHierarchyChangeSystemHandle()));
        CHECK(!dispatch.IsRegisteredSystem(TransformHierarchyChangeSystemHandle(0)));
        std::vector<TransformHierarchyChangeSystemHandle> handles;
        for (int i = 0; i < 31; ++i)
        {
            handles.push_back(
                dispatch.RegisterSystem(HierarchyDispatch::kInterestedInChildHierarchy, IgnoreHierarchyChange));
            CHECK_EQUAL(i, handles.back().index);
            CHECK(dispatch.IsRegisteredSystem(handles.back()));
        }
        CHECK_EQUAL(0x7fffffffu, dispatch.GetRegisteredSystemMask());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "TransformHierarchyChangeDispatch only supports up to 31 systems");
        const TransformHierarchyChangeSystemHandle refused =
            dispatch.RegisterSystem(HierarchyDispatch::kInterestedInChildHierarchy, IgnoreHierarchyChange);
        CHECK_EQUAL(static_cast<int>(TransformHierarchyChangeSystemHandle::kInvalidIndex), refused.index);
        CHECK(!dispatch.IsRegisteredSystem(TransformHierarchyChangeSystemHandle(31)));

        // Unregistering resets the handle; a copy taken before is no longer
        // registered; the slot is the next one given out; a second call
        // does nothing.
        const TransformHierarchyChangeSystemHandle copy = handles[4];
        dispatch.UnregisterSystem(handles[4]);
        CHECK_EQUAL(static_cast<int>(TransformHierarchyChangeSystemHandle::kInvalidIndex), handles[4].index);
        CHECK(!dispatch.IsRegisteredSystem(copy));
        dispatch.UnregisterSystem(handles[4]);
        CHECK_EQUAL(0x7fffffefu, dispatch.GetRegisteredSystemMask());
        CHECK_EQUAL(4,
                    dispatch.RegisterSystem(HierarchyDispatch::kInterestedInDestruction, IgnoreHierarchyChange).index);
    }

    TEST_FIXTURE(HierarchyChangeSystemsFixture, Interest_IsOneBitPerSystemAndTransform)
    {
        Transform& t = NewTransform("t");
        CHECK(!HierarchyDispatch::GetSystemInterested(t.GetTransformAccess(), child));
        t.SetIsHierarchyDispatchInterested(child, true);
        CHECK(HierarchyDispatch::GetSystemInterested(t.GetTransformAccess(), child));
        CHECK(!HierarchyDispatch::GetSystemInterested(t.GetTransformAccess(), parent));
        t.SetIsHierarchyDispatchInterested(child, false);
        CHECK(!HierarchyDispatch::GetSystemInterested(t.GetTransformAccess(), child));
    }

    TEST_FIXTURE(HierarchyChangeSystemsFixture, Dispatch_ReportsTheInterestedTransformsOfTheWalkOncePerMatchingSystem)
    {
        HierarchyTree tree(*this);
        TransformHierarchyChangeDispatch& dispatch = *gTransformHierarchyChangeDispatch;
        tree.parent.SetIsHierarchyDispatchInterested(access, false);
        tree.child2.SetIsHierarchyDispatchInterested(access, false);
        tree.parent.SetIsHierarchyDispatchInterested(child, false);
        tree.child1.SetIsHierarchyDispatchInterested(child, false);
        struct Case
        {
            Transform* from;
            bool down;
            HierarchyDispatch::InterestType kinds;
            const char* expected;
        };
        const Case cases[] = {
            {&tree.parent, true, HierarchyDispatch::kInterestedInTransformAccess, "access: child1 child11 child21"},
            {&tree.child1, true, HierarchyDispatch::kInterestedInTransformAccess, "access: child1 child11"},
            {&tree.child21, true, HierarchyDispatch::kInterestedInDestruction, "destruction: child21"},
            {&tree.child11, false, HierarchyDispatch::kInterestedInChildHierarchy, "child: child11"},
            {&tree.child21, false, HierarchyDispatch::kInterestedInParentHierarchy, "parent: child21 child2 parent"},
            // Several kinds: every matching system once, in slot order.
            {&tree.child1, true,
             HierarchyDispatch::kInterestedInParentHierarchy | HierarchyDispatch::kInterestedInTransformAccess,
             "access: child1 child11 | parent: child1 child11"},
            // No interested transform on the walk, or no matching system.
            {&tree.child2, true, HierarchyDispatch::kInterestedInTransformAccess, "access: child21"},
            {&tree.child1, false, HierarchyDispatch::kInterestedInChildHierarchy, ""},
            {&tree.parent, true, static_cast<HierarchyDispatch::InterestType>(16), ""},
        };
        for (const Case& c : cases)
        {
            if (c.down)
                dispatch.DispatchSelfAndAllChildren(c.from->GetTransformAccess(), c.kinds);
            else
                dispatch.DispatchSelfAndParents(c.from->GetTransformAccess(), c.kinds);
            CHECK_EQUAL(std::string(c.expected), Joined());
        }
    }

    TEST_FIXTURE(HierarchyChangeSystemsFixture, ALargeSubtree_IsReportedWhole_FromAHeapBuffer)
    {
        // Past the records kept on the stack.
        const int kCount = HierarchyDispatch::kMaxStackRecords + 60;
        Transform& root = NewTransform("root");
        for (int i = 0; i < kCount; ++i)
            LinkRaw(NewTransform("leaf"), root);
        root.RebuildTransformHierarchy();
        TransformHierarchy& h = *root.GetTransformAccess().hierarchy;
        for (int i = 1; i <= kCount; ++i)
            HierarchyDispatch::SetSystemInterested(TransformAccess{&h, i}, access, true);
        gTransformHierarchyChangeDispatch->DispatchSelfAndAllChildren(root.GetTransformAccess(),
                                                                      HierarchyDispatch::kInterestedInTransformAccess);
        CHECK_EQUAL(1u, HierarchyChangeRecorder::Calls().size());
        std::string expected = "access:";
        for (int i = 0; i < kCount; ++i)
            expected += " leaf";
        CHECK_EQUAL(expected, Joined());
    }

    TEST_FIXTURE(HierarchyChangeSystemsFixture, HierarchyOperations_ReportWhatChangedForEachKind)
    {
        struct Case
        {
            const char* name;
            void (*operation)(HierarchyTree& tree, TransformTreeFixture& f);
            const char* expected;
        };
        const Case cases[] = {
            {"a root with a child put under another root",
             [](HierarchyTree& t, TransformTreeFixture&)
             {
                 CHECK(t.child1.SetParent(nullptr));
                 Joined();
                 CHECK(t.child1.SetParent(&t.parent));
             },
             "access: child1 child11 | parent: child1 child11 | child: parent"},
            {"a subtree made a root",
             [](HierarchyTree& t, TransformTreeFixture&) { CHECK(t.child1.SetParent(nullptr)); },
             "access: child1 child11 | parent: child1 child11 | child: parent"},
            {"a move inside one tree",
             [](HierarchyTree& t, TransformTreeFixture&) { CHECK(t.child11.SetParent(&t.child2)); },
             "parent: child11 | child: child1 parent | child: child2 parent"},
            {"destruction of a leaf",
             [](HierarchyTree& t, TransformTreeFixture&) { DestroyGameObjectHierarchy(t.child21.GetGameObject()); },
             "destruction: child21 | child: child2 parent"},
            {"a capacity change",
             [](HierarchyTree& t, TransformTreeFixture&)
             {
                 t.child2.SetHierarchyCapacity(t.parent.GetHierarchyCapacity());
                 t.child2.SetHierarchyCapacity(t.parent.GetHierarchyCapacity() + 1);
             },
             "access: parent child1 child11 child2 child21"},
            {"a rebuild", [](HierarchyTree& t, TransformTreeFixture&) { t.child11.RebuildTransformHierarchy(); },
             "access: parent child1 child11 child2 child21"},
        };
        for (const Case& c : cases)
        {
            HierarchyTree tree(*this);
            c.operation(tree, *this);
            CHECK_EQUAL(std::string(c.expected), Joined());
            CHECK_VALID_TREE(tree.parent);
        }
    }

    TEST_FIXTURE(HierarchyChangeSystemsFixture, SiblingOrderChange_ReportsTheParentChainToChildSystems)
    {
        HierarchyTree tree(*this);
        Transform& child12 = NewTransform("child12");
        CHECK(child12.SetParent(&tree.child1));
        InterestAll(child12);
        Joined();
        child12.SetSiblingIndexInternal(0, true);
        CHECK_EQUAL(std::string("child: child1 parent"), Joined());
        CHECK_VALID_TREE(child12);
    }
}

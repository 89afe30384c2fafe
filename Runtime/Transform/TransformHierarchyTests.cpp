#include <climits>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformTestFixtures.h"

namespace
{
// A bare storage with no transforms; only its links are used.
struct BareStorage
{
    explicit BareStorage(uint32_t capacity) : h(TransformInternal::CreateTransformHierarchy(capacity, kMemTest)) {}
    ~BareStorage() { TransformInternal::DestroyTransformHierarchy(h); }
    TransformHierarchy* h;
};

// The slots of a list, following nextIndices from `first`, checking that
// prevIndices agrees on the way; empty and a failed check on a broken list.
std::vector<int32_t> WalkList(const TransformHierarchy& h, int32_t first)
{
    std::vector<int32_t> slots;
    int32_t prev = -1;
    for (int32_t i = first; i != -1; prev = i, i = h.nextIndices[i])
    {
        if (i < 0 || static_cast<uint32_t>(i) >= h.capacity || slots.size() > h.capacity || h.prevIndices[i] != prev)
        {
            CHECK_MSG(false, "a list is broken");
            return {};
        }
        slots.push_back(i);
    }
    return slots;
}

// A parent with two children, the first with two children and the second
// with one: root {a {a1 a2} b {b1}}.
struct SmallTree
{
    explicit SmallTree(TransformTreeFixture& f)
        : root(f.NewTransform("root")), a(f.NewTransform("a")), a1(f.NewTransform("a1")), a2(f.NewTransform("a2")),
          b(f.NewTransform("b")), b1(f.NewTransform("b1"))
    {
        TransformTreeFixture::LinkRaw(a, root);
        TransformTreeFixture::LinkRaw(a1, a);
        TransformTreeFixture::LinkRaw(a2, a);
        TransformTreeFixture::LinkRaw(b, root);
        TransformTreeFixture::LinkRaw(b1, b);
        root.RebuildTransformHierarchy();
    }
    Transform &root, &a, &a1, &a2, &b, &b1;
};
} // namespace

UNIT_TEST_SUITE(TransformHierarchy)
{
    TEST(CreateTransformHierarchy_LaysOutEveryArrayInOrderWithoutOverlap)
    {
        const uint32_t capacities[] = {1, 31, 32, 33, 1000};
        for (uint32_t capacity : capacities)
        {
            BareStorage storage(capacity);
            const TransformHierarchy& h = *storage.h;
            struct Array
            {
                const void* start;
                size_t bytes;
                size_t align;
            };
            const Array arrays[] = {
                {&h, sizeof(TransformHierarchy), 16},
                {h.localTransforms, capacity * sizeof(math::trsX), 16},
                {h.parentIndices, capacity * 4u, 4},
                {h.deepChildCount, capacity * 4u, 4},
                {h.legacyMessageReceivers, (capacity + 31) / 32 * 4u, 4},
                {h.transformPointers, capacity * sizeof(Transform*), alignof(Transform*)},
                {h.transformHandles, capacity * 4u, 4},
                {h.pendingLegacyChanges, capacity * 1u, 1},
                {h.transformTypes, capacity * 4u, 4},
                {h.systemChanged, capacity * 4u, 4},
                {h.systemInterested, capacity * 4u, 4},
                {h.hierarchySystemInterested, capacity * 4u, 4},
                {h.nextIndices, capacity * 4u, 4},
                {h.prevIndices, capacity * 4u, 4},
            };
            for (size_t i = 0; i < sizeof(arrays) / sizeof(arrays[0]); ++i)
            {
                const uintptr_t start = reinterpret_cast<uintptr_t>(arrays[i].start);
                CHECK_EQUAL(0u, start % arrays[i].align);
                if (i > 0)
                    CHECK(reinterpret_cast<uintptr_t>(arrays[i - 1].start) + arrays[i - 1].bytes <= start);
            }
            // Every slot free, in index order; unlisted, nothing changed.
            const std::vector<int32_t> free = WalkList(h, h.firstFreeIndex);
            CHECK_EQUAL(capacity, static_cast<uint32_t>(free.size()));
            for (uint32_t i = 0; i < free.size(); ++i)
                CHECK_EQUAL(static_cast<int32_t>(i), free[i]);
            CHECK_EQUAL(-1, h.changeDispatchIndex);
            CHECK_EQUAL(0u, h.combinedSystemChanged);
        }
    }

    TEST(RunOperations_InAnyOrder_KeepTheThreadAndTheFreeListAsAShadowModelSays)
    {
        // Random runs are taken off the free list and linked after random
        // used slots, or cut out of the thread (never from slot 0) and given
        // back; after each step both lists are compared with a shadow.
        const uint32_t kCapacity = 64;
        BareStorage storage(kCapacity);
        TransformHierarchy& h = *storage.h;
        TransformInternal::AllocateTransformThreadPrefix(h, 1);
        std::vector<int32_t> thread = {0};
        std::vector<int32_t> freeList;
        for (uint32_t i = 1; i < kCapacity; ++i)
            freeList.push_back(static_cast<int32_t>(i));

        std::mt19937 random(1234);
        for (int step = 0; step < 2000; ++step)
        {
            const bool take = freeList.size() > 0 && (thread.size() == 1 || random() % 2 == 0);
            if (take)
            {
                const size_t n = 1 + random() % std::min<size_t>(freeList.size(), 5);
                const int32_t first = freeList[0];
                const int32_t last = freeList[n - 1];
                const size_t afterPosition = random() % thread.size();
                TransformInternal::AllocateTransformThread(h, first, last);
                TransformInternal::InsertTransformThreadAfter(h, thread[afterPosition], first, last);
                thread.insert(thread.begin() + afterPosition + 1, freeList.begin(), freeList.begin() + n);
                freeList.erase(freeList.begin(), freeList.begin() + n);
            }
            else
            {
                const size_t start = 1 + random() % (thread.size() - 1);
                const size_t n = 1 + random() % std::min<size_t>(thread.size() - start, 5);
                const int32_t first = thread[start];
                const int32_t last = thread[start + n - 1];
                TransformInternal::DetachTransformThread(h, first, last);
                TransformInternal::FreeTransformThread(h, first, last);
                freeList.insert(freeList.begin(), thread.begin() + start, thread.begin() + start + n);
                thread.erase(thread.begin() + start, thread.begin() + start + n);
            }
            if (WalkList(h, 0) != thread || WalkList(h, h.firstFreeIndex) != freeList)
            {
                CHECK_MSG(false, "the lists differ from the shadow model");
                break;
            }
        }
    }

    TEST(UpdateDeepChildCountUpwards_ChangesTheSlotAndEveryAncestorOnly)
    {
        BareStorage storage(4);
        TransformHierarchy& h = *storage.h;
        // 0 <- 1 <- 2, and 3 beside 1 under 0.
        const int32_t parents[] = {-1, 0, 1, 0};
        const uint32_t counts[] = {4, 2, 1, 1};
        for (int i = 0; i < 4; ++i)
        {
            h.parentIndices[i] = parents[i];
            h.deepChildCount[i] = counts[i];
        }
        TransformInternal::UpdateDeepChildCountUpwards(h, 2, 3);
        const uint32_t expected[] = {7, 5, 4, 1};
        CHECK_ARRAY_EQUAL(expected, h.deepChildCount, 4);
        TransformInternal::UpdateDeepChildCountUpwards(h, -1, 3);
        CHECK_ARRAY_EQUAL(expected, h.deepChildCount, 4);
    }

    TEST_FIXTURE(TransformTreeFixture, Rebuild_PlacesTheTreeInDepthFirstOrderInAStorageOfExactlyItsSize)
    {
        SmallTree tree(*this);
        const TransformHierarchy& h = *tree.root.GetTransformAccess().hierarchy;
        CHECK_EQUAL(std::string("root a a1 a2 b b1"), ThreadNames(h));
        for (int i = 0; i < 6; ++i)
            CHECK_EQUAL(i, h.transformPointers[i]->GetTransformHierarchyIndex());
        CHECK_EQUAL(6u, tree.b1.GetHierarchyCapacity());
        CHECK_EQUAL(6u, tree.b1.GetHierarchyCount());
        const uint32_t counts[] = {6, 3, 1, 1, 2, 1};
        CHECK_ARRAY_EQUAL(counts, h.deepChildCount, 6);
        CHECK_EQUAL(-1, h.firstFreeIndex);
        CHECK_VALID_TREE(tree.a2);
    }

    TEST_FIXTURE(TransformTreeFixture, Rebuild_OfTreesLinkedByHand_CarriesSlotValuesAndFreesEveryOldStorage)
    {
        // Each transform starts in a storage of its own; linking by hand and
        // rebuilding takes the slot values (not the stale fields), the
        // handle and the interests along, and frees the old storages (the
        // sanitizer build catches a leak or a later read).
        Transform& root = NewTransform("root");
        Transform& child = NewTransform("child");
        Transform& grandchild = NewTransform("grandchild");
        TransformAccess access = child.GetTransformAccess();
        access.hierarchy->localTransforms[access.index].t = math::float3(1, 2, 3);
        const int32_t handle = TransformInternal::AllocateTransformHandle(access);
        LinkRaw(grandchild, child);
        child.RebuildTransformHierarchy(); // child's tree first: a storage that is not slot 0 later
        Link(child, root);
        CHECK_VALID_TREE(grandchild);
        CHECK_EQUAL(3u, root.GetHierarchyCount());
        CHECK_EQUAL(3.0f, child.GetLocalPosition().z);
        CHECK_EQUAL(handle, TransformInternal::GetTransformHandle(child.GetTransformAccess()));
        CHECK(child.GetHasChangedDeprecated());
        core::string errors;
        CHECK_MSG(ValidateTransformChangeDispatchList(*TransformChangeDispatch::gTransformChangeDispatch, &errors),
                  errors.c_str());
    }

    TEST_FIXTURE(TransformTreeFixture, Rebuild_AfterASubtreeWasMovedByHand_RebuildsTheTreeItLeft)
    {
        // b leaves root's tree for other's by hand; rebuilding other's tree
        // must leave root's tree in a valid storage of its own too.
        SmallTree tree(*this);
        Transform& other = NewTransform("other");
        tree.root.GetChildrenInternal().erase(tree.root.Find(&tree.b));
        Link(tree.b, other);
        CHECK_VALID_TREE(other);
        CHECK_VALID_TREE(tree.root);
        CHECK_EQUAL(std::string("other b b1"), ThreadNames(*other.GetTransformAccess().hierarchy));
        CHECK_EQUAL(std::string("root a a1 a2"), ThreadNames(*tree.root.GetTransformAccess().hierarchy));
    }

    TEST_FIXTURE(TransformTreeFixture, RandomHandEdits_EachFollowedByARebuild_LeaveEveryTreeValid)
    {
        // A subtree is moved by hand (out of one child list into another, or
        // to the top) and only its new tree is rebuilt; the tree it left
        // must be rebuilt along, and every tree must hold all invariants.
        const int kCount = 40;
        std::vector<Transform*> transforms;
        for (int i = 0; i < kCount; ++i)
            transforms.push_back(&NewTransform("t"));
        std::mt19937 random(99);
        for (int step = 0; step < 300; ++step)
        {
            Transform& moved = *transforms[random() % kCount];
            Transform* target = random() % 4 == 0 ? nullptr : transforms[random() % kCount];
            if (target == &moved || (target != nullptr && moved.IsAncestorOf(*target)) || target == moved.GetParent())
                continue;
            if (Transform* father = moved.GetParent())
                father->GetChildrenInternal().erase(father->Find(&moved));
            moved.SetParentInternal(nullptr);
            if (target != nullptr)
            {
                // Anywhere among the target's children.
                Transform::TransformComList& children = target->GetChildrenInternal();
                children.insert(children.begin() + random() % (children.size() + 1), &moved);
                moved.SetParentInternal(target);
            }
            moved.RebuildTransformHierarchy();
            for (Transform* t : transforms)
            {
                core::string errors;
                if (!ValidateTransformHierarchyOf(*t, &errors))
                {
                    CHECK_MSG(false, errors.c_str());
                    return;
                }
            }
        }
    }

    TEST_FIXTURE(TransformTreeFixture, Rebuild_OfAChildListedTwice_PlacesItOnce)
    {
        SmallTree tree(*this);
        tree.root.GetChildrenInternal().push_back(&tree.a);
        tree.root.RebuildTransformHierarchy();
        CHECK_EQUAL(6u, tree.root.GetHierarchyCount());
        const TransformHierarchy& h = *tree.root.GetTransformAccess().hierarchy;
        CHECK_EQUAL(std::string("root a a1 a2 b b1"), ThreadNames(h));
        CHECK_EQUAL(-1, h.parentIndices[0]);
        tree.root.GetChildrenInternal().resize_uninitialized(2);
        CHECK_VALID_TREE(tree.root);
    }

    TEST_FIXTURE(TransformTreeFixture, DeepChain_IsBuiltCountedAndValidatedWithoutRecursion)
    {
        // Deep enough that a walk recursing once per level would overflow
        // the stack.
        const int kDepth = 60000;
        Transform& root = NewTransform("root");
        Transform* parent = &root;
        for (int i = 0; i < kDepth; ++i)
        {
            Transform& child = NewTransform("deep");
            LinkRaw(child, *parent);
            parent = &child;
        }
        root.RebuildTransformHierarchy();
        CHECK_EQUAL(static_cast<uint32_t>(kDepth + 1), parent->GetHierarchyCount());
        CHECK_EQUAL(static_cast<uint32_t>(kDepth + 1), root.CountNodesDeep());
        CHECK_EQUAL(kDepth, parent->GetTransformHierarchyIndex());
        CHECK_VALID_TREE(*parent);
        root.SetHierarchyCapacity(kDepth + 10);
        CHECK_VALID_TREE(*parent);
        // At once from the top: the chain's clean-up walks nothing per level.
        DestroyGameObjectHierarchy(root.GetGameObject());
    }

    TEST_FIXTURE(TransformTreeFixture, ParentLoops_AreBrokenAndLoggedBeforeAStorageIsBuilt)
    {
        // A transform that is its own parent, and loops of two and three.
        for (int length = 1; length <= 3; ++length)
        {
            std::vector<Transform*> loop;
            for (int i = 0; i < length; ++i)
                loop.push_back(&NewTransform("loop"));
            Transform& below = NewTransform("below");
            LinkRaw(below, *loop[0]);
            for (int i = 0; i < length; ++i)
                LinkRaw(*loop[i], *loop[(i + 1) % length]);
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                         length == 1 ? "Transform is its own parent"
                                                     : "Transform parent chain loops back on itself");
            below.RebuildTransformHierarchy();
            CHECK_VALID_TREE(below);
            CHECK_EQUAL(static_cast<uint32_t>(length + 1), below.GetHierarchyCount());
            // No loop is left on any of them.
            for (Transform* t : loop)
                CHECK(&t->GetRoot() == &below.GetRoot() && below.GetRoot().GetParent() == nullptr);
        }
    }

    TEST_FIXTURE(TransformTreeFixture, TransformHandles_AreKeptByTheirSlotAndReusedLastFreedFirst)
    {
        Transform& first = NewTransform("first");
        Transform& second = NewTransform("second");
        CHECK_EQUAL(-1, TransformInternal::GetTransformHandle(first.GetTransformAccess()));
        const int32_t handle = TransformInternal::AllocateTransformHandle(first.GetTransformAccess());
        CHECK(handle >= 0);
        CHECK_EQUAL(handle, TransformInternal::AllocateTransformHandle(first.GetTransformAccess()));
        const int32_t other = TransformInternal::AllocateTransformHandle(second.GetTransformAccess());
        CHECK(other != handle);

        // Carried through rebuilds, capacity changes and reparenting.
        Link(second, first);
        first.SetHierarchyCapacity(9);
        CHECK_EQUAL(handle, TransformInternal::GetTransformHandle(first.GetTransformAccess()));
        CHECK_EQUAL(other, TransformInternal::GetTransformHandle(second.GetTransformAccess()));
        CHECK(second.SetParent(nullptr));
        CHECK_EQUAL(other, TransformInternal::GetTransformHandle(second.GetTransformAccess()));
        CHECK(first.SetParent(&second));
        CHECK_EQUAL(handle, TransformInternal::GetTransformHandle(first.GetTransformAccess()));

        // A destroyed transform's handle goes to the next transform asking;
        // two asking after that get two different handles.
        Transform& third = NewTransform("third");
        const int32_t thirdHandle = TransformInternal::AllocateTransformHandle(third.GetTransformAccess());
        DestroyGameObjectHierarchy(third.GetGameObject());
        Transform& fourth = NewTransform("fourth");
        Transform& fifth = NewTransform("fifth");
        CHECK_EQUAL(thirdHandle, TransformInternal::AllocateTransformHandle(fourth.GetTransformAccess()));
        const int32_t fifthHandle = TransformInternal::AllocateTransformHandle(fifth.GetTransformAccess());
        CHECK(fifthHandle != thirdHandle && fifthHandle != handle && fifthHandle != other);
        CHECK_VALID_TREE(first);
    }

    TEST_FIXTURE(HierarchyChangeSystemsFixture, SetHierarchyCapacity_MovesTheTreeOnlyWhenTheCapacityChanges)
    {
        SmallTree tree(*this);
        tree.a1.SetIsHierarchyDispatchInterested(access, true);
        tree.b.SetIsHierarchyDispatchInterested(access, true);
        const TransformHierarchy* before = tree.root.GetTransformAccess().hierarchy;
        tree.b.SetHierarchyCapacity(6);
        CHECK(before == tree.root.GetTransformAccess().hierarchy);
        CHECK(HierarchyChangeRecorder::Calls().empty());

        // Called on any transform of the tree, it moves the whole tree.
        tree.b1.SetHierarchyCapacity(7);
        CHECK_EQUAL(7u, tree.root.GetHierarchyCapacity());
        CHECK_EQUAL(6u, tree.root.GetHierarchyCount());
        CHECK_EQUAL(std::string("access: a1 b"), HierarchyChangeRecorder::Joined());
        CHECK_VALID_TREE(tree.a2);
        CHECK_EQUAL(std::string("root a a1 a2 b b1"), ThreadNames(*tree.root.GetTransformAccess().hierarchy));
    }

    TEST_FIXTURE(HierarchyChangeSystemsFixture, Rebuild_ReportsEveryInterestedTransformsNewAccess)
    {
        SmallTree tree(*this);
        tree.root.SetIsHierarchyDispatchInterested(access, true);
        tree.a2.SetIsHierarchyDispatchInterested(access, true);
        tree.a2.SetIsHierarchyDispatchInterested(parent, true);
        tree.b1.RebuildTransformHierarchy();
        CHECK_EQUAL(std::string("access: root a2"), HierarchyChangeRecorder::Joined());
    }

    TEST_FIXTURE(TransformTreeFixture, CapacityFromScript_IsHeldBetweenTheCountAndTheLargestStorage)
    {
        struct Case
        {
            int requested;
            uint32_t expected;
            const char* warning;
        };
        const Case cases[] = {
            {6, 6, nullptr},
            {40, 40, nullptr},
            {5, 6, "Changing desired transform hierarchy capacity (5) to the current transform count (6)"},
            {-1, 6, "Changing desired transform hierarchy capacity (-1) to the current transform count (6)"},
            {INT_MAX, kMaxTransformHierarchyCapacity, "to the largest supported capacity"},
        };
        SmallTree tree(*this);
        for (const Case& c : cases)
        {
            if (c.warning != nullptr)
                ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, c.warning);
            tree.a.SetHierarchyCapacityFromScript(c.requested);
            CHECK_EQUAL(c.expected, tree.root.GetHierarchyCapacity());
            CHECK_EQUAL(6u, tree.root.GetHierarchyCount());
        }
        tree.root.SetHierarchyCapacity(6);
        CHECK_VALID_TREE(tree.b1);
    }

    TEST_FIXTURE(TransformTreeFixture, DestroyingASubtree_GivesItsSlotsBackToTheSurvivingTree)
    {
        SmallTree tree(*this);
        DestroyGameObjectHierarchy(tree.a.GetGameObject());
        CHECK_EQUAL(3u, tree.root.GetHierarchyCount());
        CHECK_EQUAL(6u, tree.root.GetHierarchyCapacity());
        CHECK_VALID_TREE(tree.b1);
        CHECK_EQUAL(std::string("root b b1"), ThreadNames(*tree.root.GetTransformAccess().hierarchy));
    }

    TEST_FIXTURE(TransformTreeFixture, Validation_FindsEachKindOfDamage)
    {
        // Each case damages one thing in a valid storage, is validated, and
        // is undone again.
        SmallTree tree(*this);
        TransformHierarchy& h = *tree.root.GetTransformAccess().hierarchy;
        Transform& stranger = NewTransform("stranger");
        struct Case
        {
            const char* name;
            std::function<void()> damage;
            std::function<void()> undo;
        };
        const Case cases[] = {
            {"prev link", [&] { h.prevIndices[2] = 4; }, [&] { h.prevIndices[2] = 1; }},
            {"thread loop", [&] { h.nextIndices[3] = 1; }, [&] { h.nextIndices[3] = 4; }},
            {"parent index", [&] { h.parentIndices[4] = 1; }, [&] { h.parentIndices[4] = 0; }},
            {"deep count", [&] { h.deepChildCount[1] = 2; }, [&] { h.deepChildCount[1] = 3; }},
            {"root count", [&] { h.deepChildCount[0] = 5; }, [&] { h.deepChildCount[0] = 6; }},
            {"owner", [&] { h.transformPointers[5] = &stranger; }, [&] { h.transformPointers[5] = &tree.b1; }},
            {"child order", [&] { std::swap(tree.a.GetChildrenInternal()[0], tree.a.GetChildrenInternal()[1]); },
             [&] { std::swap(tree.a.GetChildrenInternal()[0], tree.a.GetChildrenInternal()[1]); }},
            {"type", [&] { h.transformTypes[3] = 1; }, [&] { h.transformTypes[3] = 0; }},
            {"fourth lane", [&] { h.localTransforms[2].s.p = _mm_setr_ps(1, 1, 1, 1); },
             [&] { h.localTransforms[2].s = math::float3(1, 1, 1); }},
            {"handle twice",
             [&] {
                 h.transformHandles[1] = h.transformHandles[2] =
                     TransformInternal::AllocateTransformHandle(TransformAccess{&h, 1});
             },
             [&] { h.transformHandles[2] = -1; }},
            {"changed without interest", [&] { h.systemChanged[4] |= 1u << 30; },
             [&] { h.systemChanged[4] &= ~(1u << 30); }},
            {"listed index", [&] { h.changeDispatchIndex = 5; }, [&] { h.changeDispatchIndex = -1; }},
        };
        CHECK_VALID_TREE(tree.root);
        for (const Case& c : cases)
        {
            c.damage();
            CHECK_MSG(!ValidateTransformHierarchy(h), c.name);
            c.undo();
            core::string errors;
            CHECK_MSG(ValidateTransformHierarchy(h, &errors), errors.c_str());
        }
    }
}

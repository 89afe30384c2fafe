#include "Runtime/Testing/Testing.h"

#include <random>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/SceneManager/KavexScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformEuler.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyValidation.h"
#include "Runtime/Transform/TransformMathTestFixture.h"
#include "Runtime/Transform/TransformParenting.h"

namespace
{
// The full validation of the root's storage against the links, its faults
// printed when there are any.
bool TreeAgreesWithItsStorage(Transform& root)
{
    core::string error;
    if (root.GetParent() == nullptr && ValidateTransformHierarchyOf(root, &error))
        return true;
    printf("  %s\n", error.c_str());
    return false;
}

std::string ChildNames(Transform& parent)
{
    std::string names;
    for (int i = 0; i < parent.GetChildrenCount(); i++)
        names += parent.GetChild(i).GetGameObject().GetName();
    return names;
}

// The names of the transforms after the slot of parent along the thread,
// as many as its subtree holds.
std::string ThreadNames(Transform& parent)
{
    const TransformAccess a = parent.GetTransformAccess();
    const TransformHierarchy& h = *a.hierarchy;
    std::string names;
    int32_t slot = h.nextIndices[a.index];
    for (uint32_t n = h.deepChildCount[a.index] - 1; n != 0; n--, slot = h.nextIndices[slot])
        names += h.transformPointers[slot]->GetGameObject().GetName();
    return names;
}

// A parent "p" with children "0" to "3", each added with SetParent.
class SiblingFixture : public TransformMathFixture
{
public:
    SiblingFixture() : parent(NewTransform("p"))
    {
        const char* names[] = {"0", "1", "2", "3"};
        for (const char* name : names)
            children.push_back(&NewChild(parent, name));
    }
    Transform& parent;
    std::vector<Transform*> children;
};

struct SiblingIndexCase
{
    int mover;
    int index;
    const char* order;
};

const SiblingIndexCase kSiblingIndexCases[] = {
    {0, 2, "1203"},  {3, 0, "3012"}, {1, 0x7fffffff, "0231"}, {2, 2, "0123"},
    {1, -1, "0231"}, {3, 3, "0123"}, {0, 0, "0123"},
};

struct MoveAfterCase
{
    int mover;
    int after; // -1: no sibling, -2: the parent itself, -3: the mover itself
    const char* order;
};

const MoveAfterCase kMoveAfterCases[] = {
    {0, 2, "1203"}, {2, 0, "0213"},  {3, 1, "0132"},  {1, 3, "0231"},  {1, 2, "0213"},
    {1, 0, "0123"}, {2, -3, "0123"}, {2, -2, "0123"}, {3, -1, "3012"},
};

// Records which transforms each hierarchy kind was reported for.
struct HierarchyReports
{
    static std::vector<std::string>& Of(int kind)
    {
        static std::vector<std::string> reports[4];
        return reports[kind];
    }
    template<int Kind>
    static void Record(const TransformAccessReadOnly* transforms, unsigned count)
    {
        for (unsigned i = 0; i < count; i++)
            Of(Kind).push_back(
                transforms[i].hierarchy->transformPointers[transforms[i].index]->GetGameObject().GetName());
    }
    static std::string Joined(int kind)
    {
        std::string s;
        for (const std::string& name : Of(kind))
            s += name;
        return s;
    }
    static void Clear()
    {
        for (int k = 0; k < 4; k++)
            Of(k).clear();
    }
};

// Systems for access, child and parent hierarchy changes, interested in
// every transform made through Track.
class HierarchyDispatchFixture : public TransformMathFixture
{
public:
    HierarchyDispatchFixture()
    {
        access = gTransformHierarchyChangeDispatch->RegisterSystem(
            TransformHierarchyChangeDispatch::kInterestedInTransformAccess, &HierarchyReports::Record<0>);
        child = gTransformHierarchyChangeDispatch->RegisterSystem(
            TransformHierarchyChangeDispatch::kInterestedInChildHierarchy, &HierarchyReports::Record<1>);
        parent = gTransformHierarchyChangeDispatch->RegisterSystem(
            TransformHierarchyChangeDispatch::kInterestedInParentHierarchy, &HierarchyReports::Record<2>);
        HierarchyReports::Clear();
    }
    ~HierarchyDispatchFixture()
    {
        gTransformHierarchyChangeDispatch->UnregisterSystem(access);
        gTransformHierarchyChangeDispatch->UnregisterSystem(child);
        gTransformHierarchyChangeDispatch->UnregisterSystem(parent);
        HierarchyReports::Clear();
    }
    Transform& Interested(Transform& t)
    {
        for (const TransformHierarchyChangeSystemHandle& h : {access, child, parent})
            t.SetIsHierarchyDispatchInterested(h, true);
        return t;
    }
    TransformHierarchyChangeSystemHandle access, child, parent;
};
} // namespace

UNIT_TEST_SUITE(TransformParenting)
{
    TEST_FIXTURE(SiblingFixture, SetSiblingIndexInternal_MovesInTheChildListAndTheThread)
    {
        for (const SiblingIndexCase& c : kSiblingIndexCases)
        {
            // Back to 0123 first.
            for (int i = 0; i < 4; i++)
                children[i]->SetSiblingIndexInternal(i, true);
            children[c.mover]->SetSiblingIndexInternal(c.index, true);
            CHECK_EQUAL(std::string(c.order), ChildNames(parent));
            CHECK_EQUAL(std::string(c.order), ThreadNames(parent));
            CHECK_EQUAL(5u, parent.GetTransformAccess().hierarchy->deepChildCount[0]);
            CHECK(TreeAgreesWithItsStorage(parent));
        }
    }

    TEST_FIXTURE(SiblingFixture, MoveAfterSiblingInternal_PutsTheTransformRightAfterTheSibling)
    {
        for (const MoveAfterCase& c : kMoveAfterCases)
        {
            for (int i = 0; i < 4; i++)
                children[i]->SetSiblingIndexInternal(i, true);
            const Transform* sibling = c.after >= 0
                                           ? children[c.after]
                                           : (c.after == -1 ? nullptr : (c.after == -2 ? &parent : children[c.mover]));
            children[c.mover]->MoveAfterSiblingInternal(sibling, true);
            CHECK_EQUAL(std::string(c.order), ChildNames(parent));
            CHECK_EQUAL(std::string(c.order), ThreadNames(parent));
            CHECK(TreeAgreesWithItsStorage(parent));
        }
    }

    TEST_FIXTURE(SiblingFixture, SiblingQueries_FollowTheChildList)
    {
        children[1]->SetSiblingIndexInternal(0, true);
        CHECK_EQUAL(0, children[1]->GetSiblingIndex());
        CHECK_EQUAL(1, children[0]->GetSiblingIndex());
        CHECK(children[1]->FindPreviousSibling() == nullptr);
        CHECK_EQUAL(children[1], children[0]->FindPreviousSibling());
        CHECK_EQUAL(0, parent.GetSiblingIndex());
        CHECK(parent.FindPreviousSibling() == nullptr);
        Transform& grandchild = NewChild(*children[3], "g");
        CHECK_EQUAL(grandchild.GetTransformAccess().index, parent.FindLastChildIndex());
        CHECK_EQUAL(children[2]->GetTransformAccess().index, children[2]->FindLastChildIndex());
        // A root is not reordered.
        parent.SetSiblingIndexInternal(3, true);
        CHECK(TreeAgreesWithItsStorage(parent));
    }

    TEST_FIXTURE(TransformMathFixture, NewChildAfterAReorder_GoesLastInTheListAndTheThread)
    {
        Transform& p = NewTransform("p");
        NewChild(p, "0");
        Transform& c1 = NewChild(p, "1");
        c1.SetSiblingIndexInternal(0, true);
        NewChild(p, "n");
        CHECK_EQUAL(std::string("10n"), ChildNames(p));
        CHECK_EQUAL(std::string("10n"), ThreadNames(p));
        CHECK(TreeAgreesWithItsStorage(p));
    }

    TEST_FIXTURE(TransformMathFixture, SetParent_Refusals_ChangeNothing)
    {
        Transform& root = NewTransform("root");
        CHECK(root.SetParent(nullptr));
        Transform& child = NewChild(root, "child");
        Transform& grandchild = NewChild(child, "grandchild");

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "cannot become a child of itself");
        CHECK(!root.SetParent(&grandchild));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "cannot become a child of itself");
        CHECK(!child.SetParent(&child));
        CHECK(root.GetParent() == nullptr);
        CHECK(TreeAgreesWithItsStorage(root));

        Transform& other = NewTransform("other");
        other.GetGameObject().WillDestroyGameObject();
        CHECK(!child.SetParent(&other));
        CHECK(!other.SetParent(&root));
        CHECK_EQUAL(&root, child.GetParent());
        CHECK(other.GetParent() == nullptr);
        CHECK(TreeAgreesWithItsStorage(root));
    }

    TEST_FIXTURE(TransformMathFixture, Reparenting_KeepsHandlesPendingChangesAndWorldPlacement)
    {
        TransformChangeDispatch& dispatch = *TransformChangeDispatch::gTransformChangeDispatch;
        TransformChangeSystemHandle system = dispatch.RegisterSystem(TransformChangeDispatch::kInterestedInScale);

        Transform& a = NewTransform("a");
        Transform& b = NewTransform("b");
        a.SetLocalPosition(Vector3f(1, 2, 3));
        a.SetLocalEulerAngles(Vector3f(20, 40, 60), math::kRotationOrderZXY);
        a.SetLocalScale(Vector3f(2, 2, 2));
        b.SetLocalPosition(Vector3f(-4, 0, 1));
        b.SetLocalEulerAngles(Vector3f(-30, 10, 5), math::kRotationOrderZXY);
        b.SetLocalScale(Vector3f(0.5f, 0.5f, 0.5f));
        Transform& m = NewChild(a, "m");
        Transform& leaf = NewChild(m, "leaf");
        m.SetLocalPosition(Vector3f(0, 1, 0));
        leaf.SetLocalPosition(Vector3f(0, 0, 1));
        const int32_t handle = TransformInternal::AllocateTransformHandle(m.GetTransformAccess());

        // Within a storage, to another storage, out to a root, and a root
        // with its tree into another storage.
        struct Move
        {
            Transform* mover;
            Transform* target;
        };
        Transform& s = NewChild(a, "s");
        const Move moves[] = {{&m, &s}, {&m, &b}, {&m, nullptr}, {&m, &a}, {&a, &b}, {&a, nullptr}};
        for (const Move& move : moves)
        {
            Transform& t = *move.mover;
            dispatch.SetSystemInterested(leaf.GetTransformAccess(), system, true);
            const Vector3f position = leaf.GetPosition();
            const Quaternionf rotation = leaf.GetRotation();
            const Vector3f scale = leaf.GetWorldScaleLossy();
            const Vector3f local = leaf.GetLocalPosition();
            CHECK(t.SetParent(move.target, Transform::kWorldSpaceStays));
            CHECK_EQUAL(handle, TransformInternal::GetTransformHandle(m.GetTransformAccess()));
            CHECK(TransformChangeDispatch::GetSystemInterested(leaf.GetTransformAccess(), system));
            const TransformAccess la = leaf.GetTransformAccess();
            CHECK((la.hierarchy->systemChanged[la.index] & system.GetMask()) != 0);
            CHECK_NEAR_VECTOR(position, leaf.GetPosition(), 1e-4f);
            CHECK_NEAR_ROTATION(rotation, leaf.GetRotation(), 1e-5f);
            CHECK_NEAR_VECTOR(scale, leaf.GetWorldScaleLossy(), 1e-5f);
            CHECK(SameBits(local, leaf.GetLocalPosition()));
            CHECK(TreeAgreesWithItsStorage(t.GetRoot()));
        }
        dispatch.UnregisterSystem(system);
        Transform::RemoveDeregisteredChangeSystemsFromAllTransforms();
    }

    TEST_FIXTURE(TransformMathFixture, LocalSpaceStays_KeepsTheLocalValues)
    {
        Transform& a = NewTransform("a");
        a.SetLocalPosition(Vector3f(5, 0, 0));
        a.SetLocalScale(Vector3f(2, 3, 4));
        Transform& t = NewTransform("t");
        t.SetLocalPosition(Vector3f(1, 1, 1));
        t.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
        t.SetLocalScale(Vector3f(1, 2, 1));
        const Vector3f p = t.GetLocalPosition(), s = t.GetLocalScale();
        const Quaternionf q = t.GetLocalRotation();
        CHECK(t.SetParent(&a, Transform::kLocalSpaceStays));
        CHECK(SameBits(p, t.GetLocalPosition()));
        CHECK(SameBits(s, t.GetLocalScale()));
        CHECK_NEAR_ROTATION(q, t.GetLocalRotation(), 0.0f);
        CHECK_NEAR_VECTOR(Vector3f(7, 3, 4), t.GetPosition(), 1e-5f);
    }

    TEST_FIXTURE(HierarchyDispatchFixture, Reparenting_ReportsTheMovedSubtreeAndBothParentChains)
    {
        Transform& r = Interested(NewTransform("r"));
        Transform& a = Interested(NewChild(r, "a"));
        Transform& b = Interested(NewChild(r, "b"));
        Transform& c = Interested(NewChild(a, "c"));
        Transform& d = Interested(NewChild(c, "d"));
        Transform& o = Interested(NewTransform("o"));

        HierarchyReports::Clear();
        CHECK(c.SetParent(&b));
        CHECK_EQUAL(std::string(""), HierarchyReports::Joined(0));
        CHECK_EQUAL(std::string("arbr"), HierarchyReports::Joined(1));
        CHECK_EQUAL(std::string("cd"), HierarchyReports::Joined(2));

        HierarchyReports::Clear();
        CHECK(c.SetParent(&o));
        // o's storage grew into a new block: its access changed too.
        CHECK_EQUAL(std::string("ocd"), HierarchyReports::Joined(0));
        CHECK_EQUAL(std::string("bro"), HierarchyReports::Joined(1));
        CHECK_EQUAL(std::string("cd"), HierarchyReports::Joined(2));

        HierarchyReports::Clear();
        CHECK(c.SetParent(nullptr));
        CHECK_EQUAL(std::string("cd"), HierarchyReports::Joined(0));
        CHECK_EQUAL(std::string("o"), HierarchyReports::Joined(1));

        HierarchyReports::Clear();
        CHECK(c.SetParent(&a));
        CHECK_EQUAL(&c, d.GetParent());
        CHECK_EQUAL(std::string("cd"), HierarchyReports::Joined(0));
        CHECK_EQUAL(std::string("ar"), HierarchyReports::Joined(1));
        CHECK(TreeAgreesWithItsStorage(r));
        CHECK(TreeAgreesWithItsStorage(o));

        HierarchyReports::Clear();
        c.SetSiblingIndexInternal(0, true);
        a.SetSiblingIndexInternal(1, true);
        CHECK_EQUAL(std::string("r"), HierarchyReports::Joined(1));
        CHECK_EQUAL(std::string(""), HierarchyReports::Joined(2));
    }

    TEST_FIXTURE(TransformMathFixture, RemoveFromParent_ReleasingSlots_GivesThemBack)
    {
        Transform& r = NewTransform("r");
        Transform& a = NewChild(r, "a");
        NewChild(a, "x");
        Transform& b = NewChild(r, "b");
        TransformHierarchy& h = *r.GetTransformAccess().hierarchy;
        a.RemoveFromParent(Transform::kReleaseHierarchySlots);
        CHECK_EQUAL(std::string("b"), ChildNames(r));
        CHECK_EQUAL(2u, h.deepChildCount[0]);
        CHECK_EQUAL(std::string("b"), ThreadNames(r));
        CHECK_EQUAL(&b, &r.GetChild(0));
        // a and x are left for destruction; without a storage their clean-up
        // touches none.
        a.SetParentInternal(nullptr);
        a.SetTransformAccessInternal(TransformAccess::Null());
        a.GetChild(0).SetTransformAccessInternal(TransformAccess::Null());
        CHECK(TreeAgreesWithItsStorage(r));
    }

    TEST_FIXTURE(TransformMathFixture, RandomSequences_KeepTheLinksAndTheStoragesInAgreement)
    {
        for (uint32_t seed = 1; seed <= 4; seed++)
        {
            std::mt19937 random(seed);
            std::vector<Transform*> all;
            for (int i = 0; i < 24; i++)
            {
                Transform& t = NewTransform("t");
                t.SetLocalPosition(Vector3f(static_cast<float>(i), 1.0f, -2.0f));
                t.SetLocalEulerAngles(Vector3f(i * 7.0f, i * 13.0f, i * 3.0f), math::kRotationOrderZXY);
                // Uniform scales near 1 keep the world free of shear and the
                // chains' sizes moderate, so the kept positions can be held
                // to a tight tolerance.
                const float scale = 0.96f + (i % 5) * 0.02f;
                t.SetLocalScale(Vector3f(scale, scale, scale));
                all.push_back(&t);
            }
            for (int step = 0; step < 300; step++)
            {
                Transform& t = *all[random() % all.size()];
                const int action = static_cast<int>(random() % 4);
                if (action < 3)
                {
                    Transform* target = random() % 5 == 0 ? nullptr : all[random() % all.size()];
                    const bool refused = target != nullptr && IsChildOrSameTransform(target, &t);
                    const Vector3f before = t.GetPosition();
                    const bool world = action != 2;
                    if (refused)
                        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "cannot become a child of itself");
                    CHECK_EQUAL(!refused,
                                t.SetParent(target, world ? Transform::kWorldSpaceStays : Transform::kLocalSpaceStays));
                    if (world && !refused)
                    {
                        const Vector3f after = t.GetPosition();
                        const float size = std::max(
                            1.0f, std::max(std::fabs(before.x), std::max(std::fabs(before.y), std::fabs(before.z))));
                        CHECK_NEAR_VECTOR(before, after, 1e-4f * size);
                        if (!NearVector(before, after, 1e-4f * size))
                            printf("  step %d: (%g %g %g) became (%g %g %g)\n", step, before.x, before.y, before.z,
                                   after.x, after.y, after.z);
                    }
                }
                else
                {
                    t.SetSiblingIndexInternal(static_cast<int>(random() % 6) - 1, true);
                }
                for (Transform* each : all)
                    if (each->GetParent() == nullptr)
                        CHECK(TreeAgreesWithItsStorage(*each));
            }
        }
    }

    TEST_FIXTURE(TransformMathFixture, DeepChain_MovesBetweenStoragesWithoutRecursion)
    {
        Transform& root = NewTransform("root");
        Transform* t = &root;
        std::vector<Transform*> chain;
        for (int i = 0; i < 2500; i++)
        {
            t = &NewChild(*t);
            chain.push_back(t);
        }
        Transform& other = NewTransform("other");
        CHECK(root.SetParent(&other));
        CHECK(chain[1000]->SetParent(nullptr));
        CHECK(chain[1000]->SetParent(chain[10]));
        CHECK(TreeAgreesWithItsStorage(other));
        CHECK_EQUAL(2502u, other.GetHierarchyCount());
    }

    TEST_FIXTURE(TransformMathFixture, InstantiateTransformSubhierarchy_WiresClonesLikeTheirSources)
    {
        // r(a(b), c), with a moved after c so that slot and child orders differ.
        Transform& r = NewTransform("r");
        Transform& a = NewChild(r, "a");
        NewChild(a, "b");
        Transform& c = NewChild(r, "c");
        a.SetSiblingIndexInternal(1, false);
        const TransformHierarchy& src = *r.GetTransformAccess().hierarchy;
        const uint32_t n = src.deepChildCount[0];

        TransformHierarchy* dst = TransformInternal::CreateTransformHierarchy(n, kMemTest);
        TransformInternal::CopyTransformSubhierarchy(src, 0, *dst, 0, true);
        std::vector<Transform*> sourceBySlot(n);
        std::vector<int> slotMap(src.capacity, -1);
        std::vector<Transform*> clones;
        int32_t s = 0;
        for (uint32_t d = 0; d < n; d++, s = src.nextIndices[s])
        {
            sourceBySlot[d] = src.transformPointers[s];
            slotMap[s] = static_cast<int>(d);
            Transform& clone = NewGameObjectWithTransform("clone").GetTransform();
            clones.push_back(&clone);
            dst->transformPointers[d] = &clone;
        }
        for (uint32_t d = 0; d < n; d++)
        {
            Transform* father = sourceBySlot[d]->GetParent();
            dst->parentIndices[d] = father == nullptr ? -1 : slotMap[father->GetTransformAccess().index];
        }
        Transform::InstantiateTransformSubhierarchyInternal(*dst, sourceBySlot.data(), slotMap.data(), 0);

        for (uint32_t d = 0; d < n; d++)
        {
            Transform& clone = *clones[d];
            const Transform& source = *sourceBySlot[d];
            CHECK(clone.GetTransformAccess() == TransformAccess({dst, static_cast<int32_t>(d)}));
            CHECK_EQUAL(source.GetChildrenCount(), clone.GetChildrenCount());
            for (int i = 0; i < source.GetChildrenCount(); i++)
                CHECK_EQUAL(clones[slotMap[source.GetChild(i).GetTransformAccess().index]], &clone.GetChild(i));
        }
        CHECK(clones[0]->GetParent() == nullptr);
        CHECK_EQUAL(std::string("ca"), ChildNames(r));
        CHECK(TreeAgreesWithItsStorage(*clones[0]));
        (void)c;

        // The clones leave the storage before the fixture destroys them.
        for (Transform* clone : clones)
        {
            clone->SetTransformAccessInternal(TransformAccess::Null());
            clone->SetParentInternal(nullptr);
            clone->GetChildrenInternal().clear();
        }
        TransformInternal::DestroyTransformHierarchy(dst);
    }

    TEST_FIXTURE(TransformMathFixture, RectTransform_KeepsItsWorldRectangleWhenReparentedWithWorldSpaceStays)
    {
        auto makeRect = [this](const char* name) -> UI::RectTransform&
        {
            GameObject& gameObject = NewGameObject(name);
            UI::RectTransform& rect = AddNew<UI::RectTransform>(gameObject);
            gameObject.Activate();
            rect.EnsureTransformHierarchyExists();
            return rect;
        };
        UI::RectTransform& first = makeRect("first");
        first.SetSizeDelta(Vector2f(400, 200));
        UI::RectTransform& second = makeRect("second");
        second.SetSizeDelta(Vector2f(100, 50));
        second.SetPosition(Vector3f(30, -20, 5));
        UI::RectTransform& rect = makeRect("rect");
        CHECK(rect.SetParent(&first, Transform::kLocalSpaceStays));
        rect.SetAnchorMin(Vector2f(0, 0));
        rect.SetAnchorMax(Vector2f(1, 1));
        rect.SetSizeDelta(Vector2f(-20, -10));
        Vector3f position, after;
        Vector2f size, afterSize;
        rect.GetWorldSpace(position, size);
        CHECK(rect.SetParent(&second, Transform::kWorldSpaceStays));
        rect.GetWorldSpace(after, afterSize);
        CHECK_NEAR_VECTOR(position, after, 1e-3f);
        CHECK_CLOSE(size.x, afterSize.x, 1e-3f);
        CHECK_CLOSE(size.y, afterSize.y, 1e-3f);
        CHECK(TreeAgreesWithItsStorage(second));
    }

    TEST_FIXTURE(TransformMathFixture, SceneRoots_FollowTheRootStateOfReparenting)
    {
        RuntimeSceneManager& scenes = *GetSceneManager();
        KavexScene* scene = scenes.CreateScene();
        Transform& root = NewTransform("root");
        Transform& other = NewTransform("other");
        KavexScene::AddRootToScene(*scene, root);
        Transform& child = NewChild(root);
        Transform& grandchild = NewChild(child, "grandchild");
        CHECK_EQUAL(1u, static_cast<unsigned>(scene->GetRootCount()));

        // A child that loses its parent joins its former root's scene.
        CHECK(grandchild.SetParent(nullptr));
        CHECK_EQUAL(2u, static_cast<unsigned>(scene->GetRootCount()));
        CHECK_EQUAL(scene, grandchild.GetRootScene());
        // A root that gets a parent leaves it.
        CHECK(root.SetParent(&other));
        CHECK_EQUAL(1u, static_cast<unsigned>(scene->GetRootCount()));
        CHECK(root.GetRootScene() == nullptr);

        KavexScene::RemoveRootFromScene(grandchild);
        scene->UnloadLevelGameManagers();
        scenes.RemoveAndDeleteScene(scene);
    }
}

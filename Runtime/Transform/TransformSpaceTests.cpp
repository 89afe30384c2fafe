#include "Runtime/Testing/Testing.h"

#include <functional>
#include <random>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformEuler.h"
#include "Runtime/Transform/TransformMathTestFixture.h"
#include "Runtime/Transform/TransformSpace.h"

namespace
{
// Three systems of the engine's dispatch, one per kind of change, so that
// a transform's changed bits tell which kinds a setter raised.
class TransformSpaceFixture : public TransformMathFixture
{
public:
    TransformSpaceFixture()
    {
        TransformChangeDispatch& d = *TransformChangeDispatch::gTransformChangeDispatch;
        position = d.RegisterSystem(TransformChangeDispatch::kInterestedInPosition);
        rotation = d.RegisterSystem(TransformChangeDispatch::kInterestedInRotation);
        scale = d.RegisterSystem(TransformChangeDispatch::kInterestedInScale);
    }
    ~TransformSpaceFixture()
    {
        TransformChangeDispatch& d = *TransformChangeDispatch::gTransformChangeDispatch;
        d.UnregisterSystem(position);
        d.UnregisterSystem(rotation);
        d.UnregisterSystem(scale);
        Transform::RemoveDeregisteredChangeSystemsFromAllTransforms();
    }

    void Watch(Transform& t)
    {
        TransformChangeDispatch& d = *TransformChangeDispatch::gTransformChangeDispatch;
        d.SetSystemInterested(t.GetTransformAccess(), position, true);
        d.SetSystemInterested(t.GetTransformAccess(), rotation, true);
        d.SetSystemInterested(t.GetTransformAccess(), scale, true);
    }

    // Forgets every change, pending legacy bit and listing of the storage.
    static void Settle(Transform& t)
    {
        TransformAccess a = t.GetTransformAccess();
        TransformHierarchy& h = *a.hierarchy;
        for (uint32_t i = 0; i < h.deepChildCount[0]; i++)
        {
            h.systemChanged[i] = 0;
            h.pendingLegacyChanges[i] = 0;
        }
        h.combinedSystemChanged = 0;
        TransformChangeDispatch::gTransformChangeDispatch->RemoveTransformHierarchy(h);
    }

    // "P", "R", "S" for the kinds raised on the transform, in that order.
    std::string Raised(const Transform& t) const
    {
        const TransformAccessReadOnly a = t.GetTransformAccess();
        const uint32_t bits = a.hierarchy->systemChanged[a.index];
        std::string s;
        if (bits & (1u << position.index))
            s += "P";
        if (bits & (1u << rotation.index))
            s += "R";
        if (bits & (1u << scale.index))
            s += "S";
        return s;
    }

    static int Pending(const Transform& t)
    {
        const TransformAccessReadOnly a = t.GetTransformAccess();
        return a.hierarchy->pendingLegacyChanges[a.index];
    }
    static bool Listed(const Transform& t) { return t.GetTransformAccess().hierarchy->changeDispatchIndex >= 0; }

    TransformChangeSystemHandle position, rotation, scale;
};

struct SetterCase
{
    const char* name;
    std::function<void(Transform&)> set;
    const char* raisedOnSelf;  // kinds raised on the transform
    const char* raisedOnChild; // and on its child
    int pending;               // legacy bits left on the transform unsent
    bool listed;               // the storage queued for dispatch
};

const Quaternionf kTurn(0.0f, 0.38268343f, 0.0f, 0.92387953f); // 45 degrees about y

const SetterCase kSetterCases[] = {
    {"SetLocalPosition", [](Transform& t) { t.SetLocalPosition(Vector3f(1, 2, 3)); }, "P", "P", 0, true},
    {"SetPosition", [](Transform& t) { t.SetPosition(Vector3f(1, 2, 3)); }, "P", "P", 0, true},
    {"SetPositionWithLocalOffset",
     [](Transform& t) { t.SetPositionWithLocalOffset(Vector3f(1, 2, 3), Vector3f(1, 0, 0)); }, "P", "P", 0, true},
    {"SetLocalRotation", [](Transform& t) { t.SetLocalRotation(kTurn); }, "PR", "PR", 0, true},
    {"SetRotation", [](Transform& t) { t.SetRotation(kTurn); }, "PR", "PR", 0, true},
    {"SetLocalEulerAngles", [](Transform& t) { t.SetLocalEulerAngles(Vector3f(0, 45, 0), math::kRotationOrderZXY); },
     "PR", "PR", 0, true},
    {"RotateAroundLocal", [](Transform& t) { t.RotateAroundLocal(Vector3f(0, 1, 0), 0.5f); }, "PR", "PR", 0, true},
    {"RotateAround", [](Transform& t) { t.RotateAround(Vector3f(0, 1, 0), 0.5f); }, "PR", "PR", 0, true},
    {"SetLocalScale", [](Transform& t) { t.SetLocalScale(Vector3f(1, 2, 3)); }, "PRS", "PRS", 0, true},
    {"SetLocalTRS position",
     [](Transform& t) { t.SetLocalTRS(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)); }, "P", "P", 0,
     true},
    {"SetLocalTRS rotation", [](Transform& t) { t.SetLocalTRS(Vector3f(0, 0, 0), kTurn, Vector3f(1, 1, 1)); }, "PR",
     "PR", 0, true},
    {"SetLocalTRS scale",
     [](Transform& t) { t.SetLocalTRS(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(2, 2, 2)); }, "PRS", "PRS",
     0, true},
    {"SetLocalTRS unchanged",
     [](Transform& t) { t.SetLocalTRS(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1)); }, "", "", 0,
     false},
    {"SetPositionAndRotation position",
     [](Transform& t) { t.SetPositionAndRotation(Vector3f(1, 2, 3), Quaternionf(0, 0, 0, 1)); }, "P", "P", 0, true},
    {"SetPositionAndRotation both", [](Transform& t) { t.SetPositionAndRotation(Vector3f(1, 2, 3), kTurn); }, "PR",
     "PR", 0, true},
    {"SetLocalPositionWithoutNotification",
     [](Transform& t) { t.SetLocalPositionWithoutNotification(TransformSpaceMathScale(Vector3f(1, 2, 3))); }, "P", "P",
     1, false},
    {"SetLocalRotationWithoutNotification",
     [](Transform& t) { t.SetLocalRotationWithoutNotification(TransformInternal::ToFloat4(kTurn)); }, "PR", "PR", 2,
     false},
    {"SetLocalScaleWithoutNotification",
     [](Transform& t) { t.SetLocalScaleWithoutNotification(TransformSpaceMathScale(Vector3f(1, 2, 3))); }, "PRS", "PRS",
     8, false},
    {"SetPositionWithoutNotification", [](Transform& t) { t.SetPositionWithoutNotification(Vector3f(1, 2, 3)); }, "P",
     "P", 0, false},
    {"SetRotationWithoutNotification", [](Transform& t) { t.SetRotationWithoutNotification(kTurn); }, "PR", "PR", 0,
     false},
    {"SetPositionAndRotationWithoutNotification",
     [](Transform& t) { t.SetPositionAndRotationWithoutNotification(Vector3f(1, 2, 3), kTurn); }, "PR", "PR", 0, false},
    {"MakeEditorValuesLookNice position",
     [](Transform& t)
     {
         t.SetLocalPositionWithoutNotification(TransformSpaceMathScale(Vector3f(0.999995f, 0, 0)));
         TransformSpaceFixture::Settle(t);
         t.MakeEditorValuesLookNice();
     },
     "P", "P", 0, false},
    {"MakeEditorValuesLookNice scale",
     [](Transform& t)
     {
         t.SetLocalScaleWithoutNotification(TransformSpaceMathScale(Vector3f(2.000004f, 1, 1)));
         TransformSpaceFixture::Settle(t);
         t.MakeEditorValuesLookNice();
     },
     "PRS", "PRS", 0, false},
};
} // namespace

UNIT_TEST_SUITE(TransformSpace)
{
    TEST_FIXTURE(TransformSpaceFixture, Setters_RaiseTheirKindsOnTheSubtree_LeaveTheirLegacyBitsAndQueueAsTheyShould)
    {
        for (const SetterCase& c : kSetterCases)
        {
            Transform& parent = NewTransform("parent");
            Transform& t = NewChild(parent, "t");
            Transform& child = NewChild(t, "child");
            Watch(parent);
            Watch(t);
            Watch(child);
            Settle(t);
            c.set(t);
            CHECK_EQUAL(std::string(c.raisedOnSelf), Raised(t));
            CHECK_EQUAL(std::string(c.raisedOnChild), Raised(child));
            CHECK_EQUAL(std::string(""), Raised(parent));
            CHECK_EQUAL(c.pending, Pending(t));
            CHECK_EQUAL(c.listed, Listed(t));
            if (Raised(t) != c.raisedOnSelf || Pending(t) != c.pending || Listed(t) != c.listed)
                printf("  in case %s\n", c.name);

            // The same value again changes nothing.
            Settle(t);
            c.set(t);
            if (std::string(c.name).find("LookNice") == std::string::npos &&
                std::string(c.name).find("Rotate") == std::string::npos)
            {
                CHECK_EQUAL(std::string(""), Raised(t));
                CHECK(!Listed(t));
            }
        }
    }

    TEST_FIXTURE(TransformSpaceFixture, StoredValues_AreComparedExactly)
    {
        Transform& t = NewTransform();
        Watch(t);

        Settle(t);
        t.SetLocalPosition(Vector3f(-0.0f, 0.0f, 0.0f));
        CHECK(SameBits(Vector3f(-0.0f, 0.0f, 0.0f), t.GetLocalPosition()));
        CHECK_EQUAL(std::string(""), Raised(t));

        for (int i = 0; i < 2; i++)
        {
            Settle(t);
            t.SetLocalScale(Vector3f(NAN, 1, 1));
            CHECK_EQUAL(std::string("PRS"), Raised(t));
            Settle(t);
            t.SetLocalPosition(Vector3f(1, NAN, 1));
            CHECK_EQUAL(std::string("P"), Raised(t));
        }

        const Quaternionf degenerate[] = {Quaternionf(0, 0, 0, 0), Quaternionf(NAN, 0, 0, 1), Quaternionf(0, 0, 0, 2)};
        t.SetLocalRotation(kTurn);
        for (const Quaternionf& q : degenerate)
        {
            t.SetLocalRotation(q);
            CHECK(SameBits(Vector3f(0, 0, 0),
                           Vector3f(t.GetLocalRotation().x, t.GetLocalRotation().y, t.GetLocalRotation().z)));
            CHECK_EQUAL(1.0f, t.GetLocalRotation().w);
        }
        Settle(t);
        t.SetLocalRotation(Quaternionf(0, 0, 0, 2));
        CHECK_EQUAL(std::string(""), Raised(t));
    }

    TEST_FIXTURE(TransformMathFixture, WorldPosition_OfAChildOfAFlattenedParent_IsScaled)
    {
        Transform& parent = NewTransform("parent");
        parent.SetLocalScale(Vector3f(1, 1, 0.1f));
        Transform& child = NewChild(parent);
        child.SetLocalPosition(Vector3f(0, 0, 10));
        CHECK_NEAR_VECTOR(Vector3f(0, 0, 1), child.GetPosition(), 1e-5f);
    }

    TEST_FIXTURE(TransformMathFixture, LossyScale_UnderARotatedScaledParent_IsKeptExactlyWhenDetached)
    {
        Transform& parent = NewTransform("parent");
        parent.SetLocalEulerAngles(Vector3f(45, 45, 0), math::kRotationOrderZXY);
        parent.SetLocalScale(Vector3f(1, 2, 1));
        Transform& child = NewChild(parent);
        child.SetLocalEulerAngles(Vector3f(0, 0, 45), math::kRotationOrderZXY);
        child.SetLocalScale(Vector3f(1, -2, 1));
        const Vector3f lossy = child.GetWorldScaleLossy();
        CHECK_NEAR_VECTOR(Vector3f(1.5f, -3, 1), lossy, 1e-5f);

        const Vector3f position = child.GetPosition();
        const Quaternionf rotation = child.GetRotation();
        CHECK(child.SetParent(nullptr, Transform::kWorldSpaceStays));
        CHECK(SameBits(lossy, child.GetLocalScale()));
        CHECK_NEAR_VECTOR(position, child.GetPosition(), 1e-5f);
        CHECK_NEAR_ROTATION(rotation, child.GetRotation(), 1e-5f);
    }

    TEST_FIXTURE(TransformMathFixture, SetPosition_OnARoot_StoresTheValue_UnderAZeroScaleTheComponentIsZero)
    {
        Transform& root = NewTransform();
        root.SetPosition(Vector3f(0.1f, -3.7f, 1e-20f));
        CHECK(SameBits(Vector3f(0.1f, -3.7f, 1e-20f), root.GetLocalPosition()));

        root.SetLocalScale(Vector3f(2, 0, 3));
        root.SetLocalRotation(kTurn);
        Transform& child = NewChild(root);
        child.SetPosition(Vector3f(5, 6, 7));
        CHECK_EQUAL(0.0f, child.GetLocalPosition().y);
        CHECK(std::isfinite(child.GetLocalPosition().x) && std::isfinite(child.GetLocalPosition().z));
    }

    TEST_FIXTURE(TransformMathFixture, WorldSetters_UnderMirroringChains_ReadBackWhatWasSet)
    {
        std::mt19937 random(4242);
        std::uniform_real_distribution<float> u(-1.0f, 1.0f);
        for (int run = 0; run < 20; run++)
        {
            Transform* t = &NewTransform();
            for (int depth = 0; depth < 5; depth++)
            {
                t->SetLocalPosition(Vector3f(u(random) * 3, u(random) * 3, u(random) * 3));
                t->SetLocalEulerAngles(Vector3f(u(random) * 180, u(random) * 180, u(random) * 180),
                                       math::kRotationOrderZXY);
                // Uniform magnitudes keep the world free of shear; the signs mirror.
                const float m = 0.5f + u(random) * 0.25f;
                t->SetLocalScale(Vector3f(u(random) < 0 ? -m : m, u(random) < 0 ? -m : m, u(random) < 0 ? -m : m));
                t = &NewChild(*t);
            }
            const Vector3f p(u(random) * 5, u(random) * 5, u(random) * 5);
            Quaternionf q = NormalizeSafe(Quaternionf(u(random), u(random), u(random), u(random)));
            t->SetPositionAndRotation(p, q);
            Vector3f readP;
            Quaternionf readQ;
            t->GetPositionAndRotation(readP, readQ);
            CHECK_NEAR_VECTOR(p, readP, 1e-4f);
            CHECK_NEAR_ROTATION(q, readQ, 1e-4f);
            CHECK_NEAR_VECTOR(p, t->GetPosition(), 1e-4f);
            CHECK_NEAR_ROTATION(q, t->GetRotation(), 1e-4f);

            const Vector3f before = t->GetPosition();
            t->RotateAround(Vector3f(u(random), u(random), u(random)), 1.0f);
            CHECK_NEAR_VECTOR(before, t->GetPosition(), 1e-4f);
        }
    }

    TEST_FIXTURE(TransformSpaceFixture, RotateAroundLocal_IgnoresAShortAxis_RotateAroundAZeroAxisIsTheIdentity)
    {
        Transform& t = NewTransform();
        Watch(t);
        t.SetLocalRotation(kTurn);
        Settle(t);
        t.RotateAroundLocal(Vector3f(0.001f, 0.001f, 0.002f), 1.0f); // |axis|^2 = 6e-6
        t.RotateAroundLocal(Vector3f(NAN, 0, 0), 1.0f);
        CHECK_EQUAL(std::string(""), Raised(t));
        t.RotateAround(Vector3f(0, 0, 0), 1.0f);
        CHECK_NEAR_ROTATION(kTurn, t.GetLocalRotation(), 1e-6f);

        t.SetLocalRotation(Quaternionf(0, 0, 0, 1));
        t.RotateAroundLocal(Vector3f(0, 2, 0), 3.14159265f / 4);
        CHECK_NEAR_ROTATION(kTurn, t.GetLocalRotation(), 1e-6f);
    }

    TEST_FIXTURE(TransformMathFixture, PositionWithLocalOffset_PutsTheOffsetPointOnTheTarget)
    {
        Transform& parent = NewTransform("parent");
        parent.SetLocalEulerAngles(Vector3f(10, 70, -30), math::kRotationOrderZXY);
        parent.SetLocalScale(Vector3f(2, 1, -1));
        Transform& t = NewChild(parent);
        t.SetLocalEulerAngles(Vector3f(0, 30, 0), math::kRotationOrderZXY);
        t.SetLocalScale(Vector3f(0.5f, 3, 1));
        const Vector3f target(4, -2, 9), offset(1, 2, -3);
        t.SetPositionWithLocalOffset(target, offset);
        CHECK_NEAR_VECTOR(target, t.TransformPoint(offset), 1e-4f);
    }

    TEST_FIXTURE(TransformMathFixture, MakeEditorValuesLookNice_SnapsNearIntegers)
    {
        struct Case
        {
            float in, out;
        };
        const Case cases[] = {{0.999995f, 1.0f},
                              {2.000004f, 2.0f},
                              {-3.4f, -3.4f},
                              {1e-8f, 0.0f},
                              {-1e-8f, 0.0f},
                              {-0.000004f, -0.0f},
                              {16777216.0f, 16777216.0f},
                              {-33554432.0f, -33554432.0f},
                              {-4.999995f, -5.0f},
                              {7.5f, 7.5f}};
        Transform& t = NewTransform();
        for (const Case& c : cases)
        {
            t.SetLocalPosition(Vector3f(c.in, 0, 0));
            t.SetLocalScale(Vector3f(1, c.in, 1));
            t.MakeEditorValuesLookNice();
            CHECK(SameBits(c.out, t.GetLocalPosition().x));
            CHECK(SameBits(c.out, t.GetLocalScale().y));
            if (!SameBits(c.out, t.GetLocalPosition().x))
                printf("  %g gave %g\n", c.in, t.GetLocalPosition().x);
        }
    }

    TEST_FIXTURE(TransformMathFixture, DeepChain_WorldGettersAndSetters_WalkWithoutRecursion)
    {
        // Built through the child lists and one rebuild: 3000 levels.
        Transform& root = NewTransform("root");
        Transform* t = &root;
        for (int i = 0; i < 3000; i++)
            t = &NewChild(*t);
        t->SetPosition(Vector3f(1, 2, 3));
        CHECK_NEAR_VECTOR(Vector3f(1, 2, 3), t->GetPosition(), 1e-4f);
        CHECK_NEAR_VECTOR(Vector3f(0, 0, 0), t->InverseTransformPoint(Vector3f(1, 2, 3)), 1e-4f);
        t->SetRotation(kTurn);
        CHECK_NEAR_ROTATION(kTurn, t->GetRotation(), 1e-4f);
    }
}

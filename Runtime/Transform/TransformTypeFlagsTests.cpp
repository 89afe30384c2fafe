#include "Runtime/Testing/Testing.h"

#include "Runtime/Transform/TransformMathTestFixture.h"
#include "Runtime/Transform/TransformTypeFlags.h"

namespace
{
struct ScaleTypeCase
{
    Vector3f scale;
    int type;
};

const ScaleTypeCase kScaleTypeCases[] = {
    {Vector3f(1.0f, 1.0f, 1.0f), 0},
    {Vector3f(0.999999f, 1.000001f, 0.999999f), 0},
    {Vector3f(2.999999f, 3.0f, 3.000001f), 1},
    {Vector3f(0.0f, 0.0f, 0.0f), 1},
    {Vector3f(0.999999f, 3.0f, 2.000001f), 2},
    {Vector3f(0.0f, 0.0f, 1.0f), 2},
    {Vector3f(-2.999999f, 3.0f, -3.000001f), 2},
    {Vector3f(-0.999999f, -1.000001f, -0.999999f), 6},
    // The sign bit decides mirroring: one -0.0 mirrors, two cancel.
    {Vector3f(-0.0f, 0.0f, 0.0f), 6},
    {Vector3f(-0.0f, -0.0f, 0.0f), 1},
    // Uniform, but only two components further than the tolerance from 1:
    // a uniform scale needs all three off 1.
    {Vector3f(1.00015f, 1.00008f, 1.00015f), 0},
    // The spread is tested between every pair, z against x too.
    {Vector3f(1.00009f, 1.0f, 0.99992f), 2},
    // Comparisons with NaN are false: never non-uniform, never scaled.
    {Vector3f(NAN, NAN, NAN), 0},
};

struct ChainTypeCase
{
    Vector3f parent, child, grandchild;
    int parentType, childType, grandchildType;
};

const ChainTypeCase kChainTypeCases[] = {
    {Vector3f(1, 1, 1), Vector3f(1, 1, 1), Vector3f(1, 1, 1), 0, 0, 0},
    {Vector3f(2, 2, 2), Vector3f(4, 4, 4), Vector3f(1, 1, 1), 1, 1, 1},
    {Vector3f(2, 6, 2), Vector3f(4, 4, 9), Vector3f(1, 1, 1), 2, 2, 2},
    // Mirrors cancel in pairs; the non-uniform bit stays.
    {Vector3f(-2, -2, -2), Vector3f(-4, -4, -4), Vector3f(-4, -4, -4), 6, 2, 6},
    // A uniform child under a non-uniform parent never reports 3.
    {Vector3f(1, 2, 3), Vector3f(2, 2, 2), Vector3f(1, 1, 1), 2, 2, 2},
    {Vector3f(1, 2, 3), Vector3f(1, 1, 1), Vector3f(5, 5, 5), 2, 2, 2},
};
} // namespace

UNIT_TEST_SUITE(TransformTypeFlags)
{
    TEST_FIXTURE(TransformMathFixture, GetTransformType_OfASingleTransform_ClassifiesItsScale)
    {
        for (const ScaleTypeCase& c : kScaleTypeCases)
        {
            Transform& t = NewTransform();
            t.SetLocalScale(c.scale);
            CHECK_EQUAL(c.type, static_cast<int>(t.GetTransformType()));
            CHECK_EQUAL(c.type, static_cast<int>(CalculateTransformTypeFromScale(TransformSpaceMathScale(c.scale))));
        }
    }

    TEST_FIXTURE(TransformMathFixture, GetTransformType_OfAChain_CombinesTheAncestorsFlags)
    {
        for (const ChainTypeCase& c : kChainTypeCases)
        {
            Transform& parent = NewTransform("parent");
            Transform& child = NewChild(parent);
            Transform& grandchild = NewChild(child, "grandchild");
            parent.SetLocalScale(c.parent);
            child.SetLocalScale(c.child);
            grandchild.SetLocalScale(c.grandchild);
            CHECK_EQUAL(c.parentType, static_cast<int>(parent.GetTransformType()));
            CHECK_EQUAL(c.childType, static_cast<int>(child.GetTransformType()));
            CHECK_EQUAL(c.grandchildType,
                        static_cast<int>(CalculateHierarchyTransformType(grandchild.GetTransformAccess())));
        }
    }

    TEST_FIXTURE(TransformMathFixture, SlotFlags_FollowEveryWriteOfTheScale)
    {
        Transform& t = NewTransform();
        const TransformAccess a = t.GetTransformAccess();
        t.SetLocalScale(Vector3f(2, 3, 4));
        CHECK_EQUAL(2, a.hierarchy->transformTypes[a.index]);
        t.SetLocalTRS(Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(-1, 1, 1));
        CHECK_EQUAL(6, a.hierarchy->transformTypes[a.index]);
        t.SetLocalScaleWithoutNotification(TransformSpaceMathScale(Vector3f(3, 3, 3)));
        CHECK_EQUAL(1, a.hierarchy->transformTypes[a.index]);

        // A writer outside the setters asks for the recomputation itself.
        a.hierarchy->localTransforms[a.index].s = TransformSpaceMathScale(Vector3f(1, 1, 1));
        CHECK_EQUAL(0, static_cast<int>(TransformInternal::CalculateTransformType(a)));
        CHECK_EQUAL(1, a.hierarchy->transformTypes[a.index]);
        TransformInternal::OnScaleChangedCalculateTransformType(a);
        CHECK_EQUAL(0, a.hierarchy->transformTypes[a.index]);
    }
}

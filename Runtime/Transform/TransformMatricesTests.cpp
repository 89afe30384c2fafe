#include "Runtime/Testing/Testing.h"

#include <random>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Transform/TransformEuler.h"
#include "Runtime/Transform/TransformMathTestFixture.h"
#include "Runtime/Transform/TransformMatrices.h"

namespace
{
bool NearMatrix(const Matrix4x4f& a, const Matrix4x4f& b, float epsilon)
{
    for (int i = 0; i < 16; i++)
        if (!(std::fabs(a[i] - b[i]) <= epsilon))
            return false;
    return true;
}

bool BottomRowIsAffine(const Matrix4x4f& m)
{
    return m.Get(3, 0) == 0.0f && m.Get(3, 1) == 0.0f && m.Get(3, 2) == 0.0f && m.Get(3, 3) == 1.0f;
}

// A parent of scale (5, -6, 7) with a child turned 90 degrees about y and
// scaled (-2, 3, 4), both at the origin.
class MirroredPairFixture : public TransformMathFixture
{
public:
    MirroredPairFixture() : parent(NewTransform("parent")), child(NewChild(parent))
    {
        parent.SetLocalScale(Vector3f(5, -6, 7));
        child.SetLocalEulerAngles(Vector3f(0, 90, 0), math::kRotationOrderZXY);
        child.SetLocalScale(Vector3f(-2, 3, 4));
    }
    Transform& parent;
    Transform& child;
};

// A chain of five levels with random placements, mirrors included.
Transform& RandomChain(TransformMathFixture& fixture, std::mt19937& random)
{
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    Transform* t = &fixture.NewTransform();
    for (int depth = 0; depth < 5; depth++)
    {
        if (depth > 0)
            t = &fixture.NewChild(*t);
        t->SetLocalPosition(Vector3f(u(random) * 4, u(random) * 4, u(random) * 4));
        t->SetLocalEulerAngles(Vector3f(u(random) * 180, u(random) * 180, u(random) * 180), math::kRotationOrderZXY);
        t->SetLocalScale(
            Vector3f(u(random) < 0 ? -1.5f : 0.75f, 1.0f + u(random) * 0.5f, u(random) < 0 ? -0.8f : 1.2f));
    }
    return *t;
}
} // namespace

UNIT_TEST_SUITE(TransformMatrices)
{
    TEST_FIXTURE(MirroredPairFixture, Directions_IgnoreScaleMagnitudes_OnlyTheAncestorsMirror)
    {
        CHECK_NEAR_VECTOR(Vector3f(3, -2, -1), child.TransformDirection(Vector3f(1, 2, 3)), 1e-6f);
        CHECK_NEAR_VECTOR(Vector3f(-3, -2, 1), child.InverseTransformDirection(Vector3f(1, 2, 3)), 1e-6f);
        CHECK_NEAR_VECTOR(Vector3f(1, 2, 3),
                          child.InverseTransformDirection(child.TransformDirection(Vector3f(1, 2, 3))), 1e-5f);
    }

    TEST_FIXTURE(MirroredPairFixture, VectorsAndPoints_ApplyEveryScale)
    {
        CHECK_NEAR_VECTOR(Vector3f(60, -36, 14), child.TransformVector(Vector3f(1, 2, 3)), 1e-4f);
        CHECK_NEAR_VECTOR(Vector3f(60, -36, 14), child.TransformPoint(Vector3f(1, 2, 3)), 1e-4f);
        CHECK_NEAR_VECTOR(Vector3f(1, 2, 3), child.InverseTransformVector(Vector3f(60, -36, 14)), 1e-5f);
        CHECK_NEAR_VECTOR(Vector3f(1, 2, 3), child.InverseTransformPoint(Vector3f(60, -36, 14)), 1e-5f);
    }

    TEST_FIXTURE(TransformMathFixture, ZeroScale_InvertsToZero_NeverToAnInfinity)
    {
        Transform& parent = NewTransform("parent");
        parent.SetLocalScale(Vector3f(1, 0, 2));
        Transform& t = NewChild(parent);
        t.SetLocalScale(Vector3f(0, 1, 1));
        t.SetLocalPosition(Vector3f(1, 1, 1));
        for (const Vector3f& p : {Vector3f(3, 4, 5), Vector3f(-7, 0, 1e6f)})
        {
            const Vector3f local = t.InverseTransformPoint(p);
            CHECK(SameBits(0.0f, std::fabs(local.x)));
            CHECK(std::isfinite(local.y) && std::isfinite(local.z));
            const Vector3f v = t.InverseTransformVector(p);
            CHECK(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
        }
        const Matrix4x4f w2l = t.GetWorldToLocalMatrix();
        for (int i = 0; i < 16; i++)
            CHECK(std::isfinite(w2l[i]));
        CHECK(BottomRowIsAffine(w2l));
    }

    TEST_FIXTURE(TransformMathFixture, RootMatrix_IsItsOwnPlacement_AndTheInverseUndoesIt)
    {
        Transform& root = NewTransform();
        root.SetLocalPosition(Vector3f(1, -2, 3));
        root.SetLocalEulerAngles(Vector3f(30, 60, -45), math::kRotationOrderZXY);
        root.SetLocalScale(Vector3f(2, -3, 0.5f));
        Matrix4x4f expected;
        expected.SetTRS(root.GetLocalPosition(), root.GetLocalRotation(), root.GetLocalScale());
        CHECK(NearMatrix(expected, root.GetLocalToWorldMatrix(), 1e-6f));
        Matrix4x4f product = root.GetWorldToLocalMatrix();
        product *= root.GetLocalToWorldMatrix();
        Matrix4x4f identity;
        identity.SetIdentity();
        CHECK(NearMatrix(identity, product, 1e-5f));
    }

    TEST_FIXTURE(TransformMathFixture, Chains_MatricesAgreeWithThePointTransforms_AndRoundTrip)
    {
        std::mt19937 random(99);
        for (int run = 0; run < 20; run++)
        {
            Transform& t = RandomChain(*this, random);
            const Vector3f p(0.5f, -1.5f, 2.0f);
            const Matrix4x4f l2w = t.GetLocalToWorldMatrix();
            Matrix4x4f written;
            t.GetLocalToWorldMatrix(written);
            CHECK(NearMatrix(l2w, written, 0.0f));
            CHECK(BottomRowIsAffine(l2w));
            const Vector3f world = t.TransformPoint(p);
            CHECK_NEAR_VECTOR(world, l2w.MultiplyPoint3(p), 1e-3f);
            CHECK_NEAR_VECTOR(world - t.GetPosition(), t.TransformVector(p), 1e-3f);
            CHECK_NEAR_VECTOR(p, t.InverseTransformPoint(world), 1e-4f);
            CHECK_NEAR_VECTOR(p, t.GetWorldToLocalMatrix().MultiplyPoint3(world), 1e-3f);
            CHECK_NEAR_VECTOR(p, t.InverseTransformVector(t.TransformVector(p)), 1e-4f);
            CHECK_NEAR_VECTOR(p, t.InverseTransformDirection(t.TransformDirection(p)), 1e-5f);

            const Matrix4x4f noScale = t.GetLocalToWorldMatrixNoScale();
            CHECK_NEAR_VECTOR(t.GetPosition(), noScale.GetPosition(), 1e-5f);
            Matrix4x4f rigid;
            rigid.SetTR(t.GetPosition(), t.GetRotation());
            CHECK(NearMatrix(rigid, noScale, 0.0f));
            CHECK_NEAR_VECTOR(p, t.GetWorldToLocalMatrixNoScale().MultiplyPoint3(noScale.MultiplyPoint3(p)), 1e-4f);
        }
    }
}

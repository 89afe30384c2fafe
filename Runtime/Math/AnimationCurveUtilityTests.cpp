#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <vector>

#include "Runtime/Math/AnimationCurveUtility.h"
#include "Runtime/Math/CurveTestUtility.h"
#include "Runtime/Math/CurveUtility.h"

namespace
{
using namespace CurveTestUtility;

FloatCurve Ramp()
{
    return MakeCurve({Key(0, 0, 1, 1), Key(1, 1, 1, 1), Key(2, 2, 1, 1)});
}

bool KeysAre(const FloatCurve& curve, const std::vector<float>& times, const std::vector<float>& values)
{
    if (curve.GetKeyCount() != static_cast<int>(times.size()))
        return false;
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        if (std::fabs(curve.GetKey(i).time - times[i]) > 1e-6f || std::fabs(curve.GetKey(i).value - values[i]) > 1e-6f)
            return false;
    return true;
}
} // namespace

UNIT_TEST_SUITE(CurveClipping)
{
    TEST(Clip_CutsShiftsAndSnaps)
    {
        struct Case
        {
            float start, end;
            std::vector<float> times, values;
        };
        const Case cases[] = {
            {0.5f, 1.5f, {0, 0.5f, 1}, {0.5f, 1, 1.5f}},         // in-between keys at both cuts
            {0.9995f, 2.0f, {1 - 0.9995f, 2 - 0.9995f}, {1, 2}}, // start snaps to the key at 1
            {-1.0f, 0.5f, {1, 1.5f}, {0, 0.5f}},                 // clamped to 0, shifted by 1
            {1.5f, 10.0f, {0, 0.5f}, {1.5f, 2}},
            {0.0f, 2.0f, {0, 1, 2}, {0, 1, 2}},
            {0.2f, 0.7f, {0, 0.5f}, {0.2f, 0.7f}}, // inside one segment
        };
        for (const Case& c : cases)
        {
            FloatCurve dst;
            dst.SetPreInfinity(kWrapModeLoop);
            dst.SetRotationOrder(math::kRotationOrderXYZ);
            CHECK(ClipAnimationCurve(Ramp(), dst, c.start, c.end));
            CHECK(KeysAre(dst, c.times, c.values));
            CHECK_EQUAL(kWrapModeLoop, dst.GetPreInfinity());
            CHECK_EQUAL(math::kRotationOrderXYZ, dst.GetRotationOrder());
        }
    }

    TEST(Clip_RefusesEmptyCurvesAndShortWindows)
    {
        FloatCurve dst = MakeCurve({Key(5, 5)});
        CHECK(!ClipAnimationCurve(Ramp(), dst, 1.0f, 1.0005f));
        CHECK(!ClipAnimationCurve(FloatCurve(), dst, 0.0f, 1.0f));
        CHECK(!ClipAnimationCurve(Ramp(), dst, 3.0f, 4.0f)); // both ends clamp to 2
        FloatCurve open;
        open.AddKeyBackFast(Key(0, 0));
        open.AddKeyBackFast(Key(kInf, 1));
        CHECK(!ClipAnimationCurve(open, dst, 0.0f, 1.0f));
        CHECK(KeysAre(dst, {5}, {5}));
    }

    // The clipped curve is the source over the window, moved to start at 0.
    TEST(Clip_KeepsTheShape_AlsoInPlace)
    {
        const FloatCurve src =
            MakeCurve({Key(0, 0, 0, 3), Key(0.7f, 2, -1, -1), Key(1.3f, -1, 2, 2), Key(2, 0.5f, 0, 0), Key(3, 1)});
        FloatCurve dst;
        CHECK(ClipAnimationCurve(src, dst, 0.4f, 2.6f));
        for (int i = 0; i <= 22; ++i)
        {
            const float t = i * 0.1f;
            CHECK_CLOSE(src.EvaluateClamp(t + 0.4f), dst.EvaluateClamp(t), 1e-4f);
        }
        FloatCurve self = src;
        CHECK(ClipAnimationCurve(self, self, 0.4f, 2.6f));
        CHECK_EQUAL(dst.GetKeyCount(), self.GetKeyCount());
        CHECK_CLOSE(dst.Evaluate(1.0f), self.Evaluate(1.0f), 1e-6f);

        AnimationCurveTpl<Vector3f> vectors, vectorsClipped;
        vectors.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        vectors.AddKey(KeyframeTpl<Vector3f>(2.0f, Vector3f(2, 4, 6)));
        RecalculateSplineSlope(vectors);
        CHECK(ClipAnimationCurve(vectors, vectorsClipped, 1.0f, 2.0f));
        CHECK(CompareApproximately(Vector3f(1, 2, 3), vectorsClipped.GetKey(0).value, 1e-6f));
        CHECK_EQUAL(1.0f, vectorsClipped.GetKey(1).time);
    }

    TEST(LoopingFrame_ClosesTheCurveSmoothly)
    {
        FloatCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 0)});
        AddLoopingFrame(curve, 3.0f);
        CHECK(KeysAre(curve, {0, 1, 2, 3}, {0, 1, 0, 0}));
        CHECK_CLOSE(0.5f, curve.GetKey(0).outSlope, 1e-6f);
        CHECK_EQUAL(curve.GetKey(0).outSlope, curve.GetKey(0).inSlope);
        CHECK_CLOSE(0.5f, curve.GetKey(3).inSlope, 1e-6f);
        CHECK_EQUAL(curve.GetKey(3).outSlope, curve.GetKey(3).inSlope);

        // At the time of an existing key: nothing added, ends re-smoothed.
        FloatCurve taken = MakeCurve({Key(0, 0, 5, 5), Key(1, 1), Key(2, 0, 5, 5)});
        AddLoopingFrame(taken, 2.0f);
        CHECK_EQUAL(3, taken.GetKeyCount());
        CHECK_CLOSE(0.0f, taken.GetKey(0).outSlope, 1e-6f);
        CHECK_CLOSE(0.0f, taken.GetKey(2).inSlope, 1e-6f);

        FloatCurve empty;
        AddLoopingFrame(empty, 1.0f);
        CHECK_EQUAL(0, empty.GetKeyCount());

        AnimationCurveTpl<Quaternionf> rotations;
        rotations.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)));
        rotations.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0, 1, 0, 0)));
        AddLoopingFrame(rotations, 2.0f);
        CHECK_EQUAL(3, rotations.GetKeyCount());
        CHECK(rotations.GetKey(2).value == Quaternionf(0, 0, 0, 1));
    }

    TEST(Combine_IntoAnEmptyCurve_ThenAddsKeysOnItsSegments)
    {
        AnimationCurveTpl<Vector3f> dst;
        dst.SetPostInfinity(kWrapModeLoop);
        FloatCurve y = MakeCurve({Key(0, 1, 2, 3), Key(2, 4, 5, 6)});
        y.SetRotationOrder(math::kRotationOrderYZX);
        y.SetPreInfinity(kWrapModePingPong);
        CombineCurve(y, 1, dst, Vector3f(5, 5, 5));
        CHECK_EQUAL(2, dst.GetKeyCount());
        CHECK(dst.GetKey(0).value == Vector3f(5, 1, 5));
        CHECK(dst.GetKey(0).inSlope == Vector3f(0, 2, 0));
        CHECK(dst.GetKey(1).outSlope == Vector3f(0, 6, 0));
        CHECK_EQUAL(math::kRotationOrderYZX, dst.GetRotationOrder());
        // Only component 0 brings its wrap modes.
        CHECK_EQUAL(kWrapModeLoop, dst.GetPostInfinity());

        const FloatCurve x = MakeCurve({Key(1, 9, 4, 4)});
        CombineCurve(x, 0, dst, Vector3f(5, 5, 5));
        CHECK_EQUAL(3, dst.GetKeyCount());
        CHECK_EQUAL(1.0f, dst.GetKey(1).time);
        CHECK_CLOSE(InterpolateKeyframe(y.GetKey(0), y.GetKey(1), 1.0f), dst.GetKey(1).value.y, 1e-6f);
        CHECK_EQUAL(5.0f, dst.GetKey(1).value.z);
        for (int i = 0; i < 3; ++i)
        {
            CHECK_EQUAL(9.0f, dst.GetKey(i).value.x);
            CHECK_EQUAL(0.0f, dst.GetKey(i).inSlope.x);
            CHECK_EQUAL(0.0f, dst.GetKey(i).outSlope.x);
        }
        CHECK_EQUAL(kWrapModeClampForever, dst.GetPostInfinity());

        // A component the value type does not have changes nothing.
        CombineCurve(x, 3, dst, Vector3f(0, 0, 0));
        CombineCurve(x, -1, dst, Vector3f(0, 0, 0));
        CHECK_EQUAL(3, dst.GetKeyCount());
        CHECK_EQUAL(9.0f, dst.GetKey(2).value.x);
    }

    TEST(Combine_EmptySource_ZeroesTheComponent_NearTimesShareAKey)
    {
        AnimationCurveTpl<Vector3f> dst;
        CombineCurve(MakeCurve({Key(0, 1), Key(1, 2)}), 2, dst, Vector3f(7, 7, 7));
        // Within 2e-6 of an existing key: no extra key.
        CombineCurve(MakeCurve({Key(1e-6f, 3), Key(1, 4)}), 1, dst, Vector3f(7, 7, 7));
        CHECK_EQUAL(2, dst.GetKeyCount());
        CHECK_EQUAL(3.0f, dst.GetKey(0).value.y);
        CombineCurve(FloatCurve(), 2, dst, Vector3f(7, 7, 7));
        CHECK_EQUAL(0.0f, dst.GetKey(0).value.z);
        CHECK_EQUAL(0.0f, dst.GetKey(1).value.z);
    }

    TEST(ExpandAndCombine_RoundTripAQuaternionCurve)
    {
        AnimationCurveTpl<Quaternionf> src;
        for (int i = 0; i < 3; ++i)
        {
            KeyframeTpl<Quaternionf> key(static_cast<float>(i), Normalize(Quaternionf(0.1f * i, 0.5f, -0.2f * i, 1)));
            key.inSlope = Quaternionf(0.1f, 0.2f, 0.3f, 0.4f * i);
            key.outSlope = Quaternionf(-0.1f, 0.2f * i, 0.3f, 0.4f);
            src.AddKey(key);
        }
        src.m_PreInfinity = 9; // stored out of range: copies sanitize it to clamp
        src.SetPostInfinity(kWrapModePingPong);
        src.SetRotationOrder(math::kRotationOrderYXZ);

        FloatCurve x, y, z, w;
        FloatCurve* parts[4] = {&x, &y, &z, &w};
        ExpandQuaternionCurve(src, parts);
        for (FloatCurve* part : parts)
        {
            CHECK_EQUAL(3, part->GetKeyCount());
            CHECK_EQUAL(2, part->m_PreInfinity);
            CHECK_EQUAL(kWrapModePingPong, part->GetPostInfinity());
            CHECK_EQUAL(math::kRotationOrderYXZ, part->GetRotationOrder());
            for (int i = 0; i < 3; ++i)
                CHECK_EQUAL(static_cast<float>(i), part->GetKey(i).time);
        }
        CHECK_EQUAL(src.GetKey(2).outSlope.y, y.GetKey(2).outSlope);

        AnimationCurveTpl<Quaternionf> back;
        for (int c = 0; c < 4; ++c)
            CombineCurve(*parts[c], c, back, Quaternionf(0, 0, 0, 1));
        CHECK_EQUAL(3, back.GetKeyCount());
        for (int i = 0; i < 3; ++i)
        {
            CHECK(back.GetKey(i).value == src.GetKey(i).value);
            CHECK(back.GetKey(i).inSlope == src.GetKey(i).inSlope);
            CHECK(back.GetKey(i).outSlope == src.GetKey(i).outSlope);
        }

        AnimationCurveTpl<Vector3f> vectors;
        vectors.AddKey(KeyframeTpl<Vector3f>(0.5f, Vector3f(1, 2, 3)));
        FloatCurve vx;
        FloatCurve* some[3] = {&vx, nullptr, nullptr};
        ExpandVector3Curve(vectors, some);
        CHECK_EQUAL(1, vx.GetKeyCount());
        CHECK_EQUAL(1.0f, vx.GetKey(0).value);
    }
}

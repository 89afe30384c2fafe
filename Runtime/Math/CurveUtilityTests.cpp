#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <vector>

#include "Runtime/Math/CurveTestUtility.h"
#include "Runtime/Math/CurveUtility.h"

namespace
{
using namespace CurveTestUtility;

std::vector<float> Times(const FloatCurve& curve)
{
    std::vector<float> times;
    for (const FloatKey& key : curve.GetKeys())
        times.push_back(key.time);
    return times;
}

bool SameKey(const FloatKey& expected, const FloatKey& actual, float epsilon = 1e-6f)
{
    return std::fabs(expected.time - actual.time) <= epsilon && std::fabs(expected.value - actual.value) <= epsilon &&
           std::fabs(expected.inSlope - actual.inSlope) <= epsilon &&
           std::fabs(expected.outSlope - actual.outSlope) <= epsilon;
}
} // namespace

UNIT_TEST_SUITE(CurveSlopes)
{
    // Key index, bias, expected slope on the peak (0, 0), (1, 1), (2, 0).
    PARAMETRIC_TEST_SOURCE(SmoothSlope_OfAPeak, (int, float, float))
    {
        testCase.WithValues(1, 0.0f, 0.0f);
        testCase.WithValues(1, 1.0f, 1.0f);
        testCase.WithValues(1, -1.0f, -1.0f);
        testCase.WithValues(1, 0.5f, 0.5f);
        testCase.WithValues(0, 0.0f, 1.0f);
        testCase.WithValues(0, 1.0f, 1.0f);
        testCase.WithValues(2, 0.0f, -1.0f);
    }
    PARAMETRIC_TEST(SmoothSlope_OfAPeak, (int key, float bias, float expected))
    {
        FloatCurve curve = MakeCurve({Key(0, 0, 9, 9), Key(1, 1, 9, 9), Key(2, 0, 9, 9)});
        curve.Evaluate(0.5f);
        RecalculateSplineSlope(curve, key, bias);
        CHECK_CLOSE(expected, curve.GetKey(key).inSlope, 1e-6f);
        CHECK_CLOSE(expected, curve.GetKey(key).outSlope, 1e-6f);
        CHECK_EQUAL(kInf, curve.m_Cache.time);
    }

    TEST(SmoothSlope_GuardsNearEqualTimes_PerComponent_AndIgnoresBadIndices)
    {
        // An inner key 1e-6 after its neighbour takes only the other side.
        FloatCurve close = MakeCurve({Key(0, 0), Key(1e-6f, 5), Key(1, 7)});
        RecalculateSplineSlope(close, 1, 0.0f);
        CHECK_CLOSE(1.0f, close.GetKey(1).outSlope, 1e-4f);

        AnimationCurveTpl<Vector3f> vectors;
        vectors.AddKey(KeyframeTpl<Vector3f>(0.0f, Vector3f(0, 0, 0)));
        vectors.AddKey(KeyframeTpl<Vector3f>(1.0f, Vector3f(1, 2, -1)));
        vectors.AddKey(KeyframeTpl<Vector3f>(2.0f, Vector3f(0, 0, 0)));
        RecalculateSplineSlopeT(vectors, 1, 1.0f);
        CHECK(vectors.GetKey(1).outSlope == Vector3f(1, 2, -1));
        RecalculateSplineSlope(vectors);
        CHECK(vectors.GetKey(0).inSlope == Vector3f(1, 2, -1));
        CHECK(vectors.GetKey(1).inSlope == Vector3f(0, 0, 0));

        FloatCurve single = MakeCurve({Key(0, 1, 3, 3)});
        RecalculateSplineSlope(single, 0, 0.0f);
        CHECK_EQUAL(3.0f, single.GetKey(0).inSlope);
        FloatCurve pair = MakeCurve({Key(0, 0, 3, 3), Key(1, 1, 3, 3)});
        for (int bad : {-1, 2, 100})
        {
            RecalculateSplineSlope(pair, bad, 0.0f);
            RecalculateAutoKey(pair, bad, 0.0f);
            RecalculateSplineSlopeLinear(pair, bad);
            RecalculateSplineSlopeLoop(pair, bad, 0.0f);
        }
        CHECK(SameKey(Key(0, 0, 3, 3), pair.GetKey(0)));
        CHECK(SameKey(Key(1, 1, 3, 3), pair.GetKey(1)));
    }

    // Keys, key index, bias, expected automatic slope.
    TEST(AutoSlope_FlatAtExtremesAndEnds)
    {
        struct Case
        {
            float v0, v1, v2;
            int key;
            float bias;
            float expected;
        };
        const Case cases[] = {
            {0, 1, 0, 1, 0.0f, 0.0f}, // a peak
            {0, 1, 2, 1, 0.0f, 1.0f}, // a straight line
            {0, 1, 4, 1, 0.0f, 1.0f}, // steps 1 and 3: twice the smaller share of the average 2
            {0, 0, 4, 1, 0.0f, 0.0f}, // a flat side stays flat
            {0, 1, 2, 0, 0.0f, 0.0f}, // the first key
            {0, 1, 2, 2, 0.0f, 0.0f}, // the last key
            {4, 2, 0, 1, 0.0f, -2.0f},
            {0, 1, 4, 1, 1.0f, 2.0f},
        };
        for (const Case& c : cases)
        {
            FloatCurve curve = MakeCurve({Key(0, c.v0, 9, 9), Key(1, c.v1, 9, 9), Key(2, c.v2, 9, 9)});
            RecalculateAutoKey(curve, c.key, c.bias);
            CHECK_CLOSE(c.expected, curve.GetKey(c.key).inSlope, 1e-6f);
            CHECK_CLOSE(c.expected, curve.GetKey(c.key).outSlope, 1e-6f);
        }
    }

    TEST(LinearSlopes_SetBothEndsOfEverySegment)
    {
        FloatCurve curve = MakeCurve({Key(0, 0, 7, 7), Key(1, 2, 7, 7), Key(3, 0, 7, 7)});
        RecalculateSplineSlopeLinear(curve);
        CHECK(SameKey(Key(0, 0, 7, 2), curve.GetKey(0)));
        CHECK(SameKey(Key(1, 2, 2, -1), curve.GetKey(1)));
        CHECK(SameKey(Key(3, 0, -1, 7), curve.GetKey(2)));

        FloatCurve one = MakeCurve({Key(0, 0, 7, 7), Key(1, 2, 7, 7), Key(3, 0, 7, 7)});
        RecalculateSplineSlopeLinear(one, 1);
        CHECK(SameKey(Key(0, 0, 7, 7), one.GetKey(0)));
        CHECK(SameKey(Key(1, 2, 7, -1), one.GetKey(1)));
    }

    // The last key repeats the first a period (3) later: the first and last
    // keys must leave and arrive with one slope, so the loop has no kink.
    TEST(LoopSlopes_MatchAcrossTheSeam)
    {
        FloatCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 0), Key(3, 0)});
        RecalculateSplineSlopeLoop(curve, 0, 0.0f);
        RecalculateSplineSlopeLoop(curve, 3, 0.0f);
        CHECK_CLOSE(0.5f, curve.GetKey(0).outSlope, 1e-6f);
        CHECK_CLOSE(0.5f, curve.GetKey(3).inSlope, 1e-6f);
        // An inner key is smoothed as usual.
        RecalculateSplineSlopeLoop(curve, 1, 0.0f);
        CHECK_CLOSE(0.0f, curve.GetKey(1).outSlope, 1e-6f);

        // A symmetric wave has flat ends.
        FloatCurve wave = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 0)});
        RecalculateSplineSlopeLoop(wave, 0, 0.0f);
        RecalculateSplineSlopeLoop(wave, 2, 0.0f);
        CHECK_CLOSE(0.0f, wave.GetKey(0).outSlope, 1e-6f);
        CHECK_CLOSE(0.0f, wave.GetKey(2).inSlope, 1e-6f);

        AnimationCurveTpl<Quaternionf> rotations;
        rotations.AddKey(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0, 0, 0, 1)));
        rotations.AddKey(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(0, 1, 0, 0)));
        rotations.AddKey(KeyframeTpl<Quaternionf>(2.0f, Quaternionf(0, 0, 0, 1)));
        RecalculateSplineSlopeLoop(rotations, 2, 0.0f);
        CHECK(rotations.GetKey(2).inSlope == Quaternionf(0, 0, 0, 0));
    }

    TEST(AddKeySmoothTangents_SmoothsTheKeyAndItsNeighbours)
    {
        FloatCurve curve = MakeCurve({Key(0, 0), Key(2, 2)});
        CHECK_EQUAL(1, AddKeySmoothTangents(curve, 1.0f, 1.0f));
        for (int i = 0; i < 3; ++i)
            CHECK(SameKey(Key(static_cast<float>(i), static_cast<float>(i), 1, 1), curve.GetKey(i)));
        CHECK_EQUAL(-1, AddKeySmoothTangents(curve, 1.0f, 5.0f));
        CHECK_EQUAL(3, curve.GetKeyCount());
        CHECK_EQUAL(1.0f, curve.GetKey(1).value);

        FloatCurve empty;
        CHECK_EQUAL(0, AddKeySmoothTangents(empty, 4.0f, 2.0f));
        CHECK(SameKey(Key(4, 2), empty.GetKey(0)));
    }

    TEST(MoveCurveKey_NeverLosesTheKey)
    {
        struct Case
        {
            float to;
            int expectedIndex;
            std::vector<float> expectedTimes;
        };
        const Case cases[] = {
            {1.0f, 0, {0, 1, 2}},      // onto a key: keeps its old time
            {1.000005f, 0, {0, 1, 2}}, // within 1e-5 of a key
            {2.0f, 0, {0, 1, 2}},      // onto the last key
            {0.5f, 0, {0.5f, 1, 2}},
            {1.5f, 1, {1, 1.5f, 2}},
            {3.0f, 2, {1, 2, 3}},
            {-1.0f, 0, {-1, 1, 2}},
        };
        for (const Case& c : cases)
        {
            FloatCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 2)});
            const int index = MoveCurveKey(curve, 0, Key(c.to, 5.0f));
            CHECK_EQUAL(c.expectedIndex, index);
            CHECK(c.expectedTimes == Times(curve));
            CHECK_EQUAL(5.0f, curve.GetKey(index).value);
        }

        // Keys of equal times (assigned from outside) can leave the key
        // nowhere to go: the curve stays as it was.
        FloatCurve twins = MakeCurve({Key(1, 10), Key(1, 20)});
        CHECK_EQUAL(-1, MoveCurveKey(twins, 0, Key(1, 5)));
        CHECK_EQUAL(2, twins.GetKeyCount());
        CHECK_EQUAL(10.0f, twins.GetKey(0).value);
        CHECK_EQUAL(20.0f, twins.GetKey(1).value);
        CHECK_EQUAL(-1, MoveCurveKey(twins, 2, Key(3, 5)));
    }

    TEST(UpdateCurveKey_InPlaceOrResorted_NeverLost)
    {
        FloatCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 2)});
        UpdateCurveKey(curve, 1, Key(1.5f, 7, 1, 1));
        CHECK(SameKey(Key(1.5f, 7, 1, 1), curve.GetKey(1)));
        UpdateCurveKey(curve, 0, Key(3.0f, 9));
        CHECK(std::vector<float>({1.5f, 2, 3}) == Times(curve));
        CHECK_EQUAL(9.0f, curve.GetKey(2).value);
        // Onto another key's time: the old time stays.
        UpdateCurveKey(curve, 2, Key(2.0f, 4));
        CHECK(std::vector<float>({1.5f, 2, 3}) == Times(curve));
        CHECK_EQUAL(4.0f, curve.GetKey(2).value);
        UpdateCurveKey(curve, 7, Key(2.0f, 4));
        CHECK_EQUAL(3, curve.GetKeyCount());
    }

    TEST(InbetweenKey_OnTheSegment)
    {
        const FloatKey a = Key(0, 0), b = Key(1, 1);
        CHECK(SameKey(Key(0.5f, 0.5f, 1.5f, 1.5f), CalculateInbetweenKey(a, b, 0.5f)));
        CHECK(SameKey(Key(2, 1), CalculateInbetweenKey(a, b, 2.0f)));
        CHECK(SameKey(Key(-1, 0), CalculateInbetweenKey(a, b, -1.0f)));
        CHECK(SameKey(Key(4, 3, 0, 0), CalculateInbetweenKey(Key(0, 3), Key(1, 3), 4.0f)));

        // Value and slope agree with the curve through both keys.
        const FloatKey c = Key(1, 2, 0, -3), d = Key(3, -1, 4, 0);
        const FloatCurve curve = MakeCurve({c, d});
        for (float t : {1.0f, 1.3f, 2.0f, 2.9f, 3.0f})
        {
            const FloatKey k = CalculateInbetweenKey(c, d, t);
            CHECK_CLOSE(curve.EvaluateClamp(t), k.value, 1e-5f);
            CHECK_CLOSE(InterpolateKeyframe(c, d, t), k.value, 1e-5f);
            const float derivative = (curve.EvaluateClamp(t + 1e-3f) - curve.EvaluateClamp(t - 1e-3f)) / 2e-3f;
            if (t > 1.0f && t < 3.0f)
                CHECK_CLOSE(derivative, k.outSlope, 1e-2f);
        }
    }

    TEST(InbetweenKey_SpecialSegments)
    {
        // Equal values and a flat left key, but the right key's in-slope
        // bends the segment: it is not constant.
        const FloatKey flat = Key(0, 1), bent = Key(1, 1, 6, 0);
        const FloatKey k = CalculateInbetweenKey(flat, bent, 0.5f);
        CHECK_CLOSE(InterpolateKeyframe(flat, bent, 0.5f), k.value, 1e-6f);
        CHECK(k.value != 1.0f);

        // Stepped: the left value with +infinity slopes.
        const FloatKey stepped = CalculateInbetweenKey(Key(0, 1, 0, kInf), Key(1, 2), 0.5f);
        CHECK_EQUAL(1.0f, stepped.value);
        CHECK_EQUAL(kInf, stepped.inSlope);
        CHECK_EQUAL(kInf, stepped.outSlope);
        // Keys too close for a slope.
        const FloatKey steep = CalculateInbetweenKey(Key(0, 0), Key(1e-7f, 1), 5e-8f);
        CHECK_EQUAL(5729578.0f, steep.outSlope);
        // Keys at one time: no NaN.
        const FloatKey same = CalculateInbetweenKey(Key(1, 2, 0, 1), Key(1, 3), 1.0f);
        CHECK_EQUAL(2.0f, same.value);
        CHECK(!std::isnan(same.outSlope));

        // Vectors step per component, quaternions as a whole.
        KeyframeTpl<Vector3f> va(0.0f, Vector3f(0, 0, 0)), vb(1.0f, Vector3f(1, 1, 1));
        va.outSlope = Vector3f(0, kInf, 0);
        const KeyframeTpl<Vector3f> vk = CalculateInbetweenKey(va, vb, 0.5f);
        CHECK(vk.value == Vector3f(0.5f, 0, 0.5f));
        CHECK(vk.inSlope == Vector3f(1.5f, kInf, 1.5f));
        KeyframeTpl<Quaternionf> qa(0.0f, Quaternionf(0, 0, 0, 1)), qb(1.0f, Quaternionf(1, 1, 1, 0));
        qb.inSlope = Quaternionf(kInf, 0, 0, 0);
        const KeyframeTpl<Quaternionf> qk = CalculateInbetweenKey(qa, qb, 0.5f);
        CHECK(qk.value == Quaternionf(0, 0, 0, 1));
        CHECK_EQUAL(kInf, qk.outSlope.x);
        CHECK_EQUAL(1.5f, qk.outSlope.y);
    }

    TEST(InterpolateKeyframe_IsTheUncachedHermite)
    {
        const FloatKey c = Key(1, 2, 0, -3), d = Key(3, -1, 4, 0);
        const FloatCurve curve = MakeCurve({c, d});
        for (float t : {1.0f, 1.25f, 2.5f, 3.0f})
        {
            float expected;
            curve.EvaluateWithoutCache(t, expected);
            CHECK_EQUAL(expected, InterpolateKeyframe(c, d, t));
        }
        // Unclamped beyond the keys, and no step rule.
        CHECK(InterpolateKeyframe(c, d, 4.0f) != -1.0f);
        CHECK(InterpolateKeyframe(Key(0, 1, 0, kInf), Key(1, 2), 0.5f) != 1.0f);
        CHECK_EQUAL(2.0f, InterpolateKeyframe(Key(1, 2, 5, 5), Key(1, 3), 1.0f));
    }

    TEST(HermiteBasis_AtHalf)
    {
        double h00, h10, h11, h01;
        HermiteCooficients(0.5, h00, h10, h11, h01);
        CHECK_EQUAL(0.5, h00);
        CHECK_EQUAL(0.125, h10);
        CHECK_EQUAL(-0.125, h11);
        CHECK_EQUAL(0.5, h01);
    }

    TEST(FitTangents_RecoversTheSlopesThroughTwoValues)
    {
        FloatKey k0 = Key(0, 0), k1 = Key(1, 1);
        FitTangents(k0, k1, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f / 3.0f, 2.0f / 3.0f);
        CHECK_CLOSE(1.0f, k0.outSlope, 1e-5f);
        CHECK_CLOSE(1.0f, k1.inSlope, 1e-5f);

        // Sampled from a known segment over two time units, then refitted.
        const FloatKey a = Key(2, 1, 0, 2), b = Key(4, -1, -3, 0);
        FloatKey fa = Key(2, 1, 0, 0), fb = Key(4, -1, 0, 0);
        FitTangents(fa, fb, 0.25f, 0.75f, InterpolateKeyframe(a, b, 2.5f), InterpolateKeyframe(a, b, 3.5f));
        CHECK_CLOSE(2.0f, fa.outSlope, 1e-4f);
        CHECK_CLOSE(-3.0f, fb.inSlope, 1e-4f);

        KeyframeTpl<Vector3f> v0(0.0f, Vector3f(0, 0, 0)), v1(1.0f, Vector3f(1, 2, 3));
        FitTangents(v0, v1, 1.0f / 3.0f, 2.0f / 3.0f, Vector3f(1, 2, 3) / 3.0f, Vector3f(2, 4, 6) / 3.0f);
        CHECK(CompareApproximately(Vector3f(1, 2, 3), v0.outSlope, 1e-4f));

        FloatKey z0 = Key(1, 0, 5, 5), z1 = Key(1, 1, 5, 5);
        FitTangents(z0, z1, 0.25f, 0.75f, 0.5f, 0.5f);
        CHECK_EQUAL(0.0f, z0.outSlope);
        CHECK_EQUAL(0.0f, z1.inSlope);
        CHECK_EQUAL(5.0f, z0.inSlope);
    }
}

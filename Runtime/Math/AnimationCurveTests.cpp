#include "Runtime/Testing/Testing.h"

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/CurveTestUtility.h"

namespace
{
using namespace CurveTestUtility;

float WithoutCache(const FloatCurve& curve, float t)
{
    float out = -12345.0f;
    curve.EvaluateWithoutCache(t, out);
    return out;
}

// Hands a curve's reader stored fields, as a serialized stream would.
struct CurveReadStandIn
{
    std::vector<FloatKey> keys;
    int preInfinity = 2;
    int postInfinity = 2;
    int rotationOrder = 4;

    bool IsReading() const { return true; }
    void SetVersion(int) {}
    void Align() {}
    void Transfer(dynamic_array<FloatKey, 4>& array, const char*)
    {
        array.assign(keys.data(), keys.data() + keys.size());
    }
    void Transfer(int& value, const char* name)
    {
        const std::string field(name);
        value = field == "m_PreInfinity" ? preInfinity : (field == "m_PostInfinity" ? postInfinity : rotationOrder);
    }
};

// Records the names and versions a writer hands over, keys included.
struct CurveRecordingTransfer
{
    std::vector<std::string> names;
    std::vector<int> versions;

    bool IsReading() const { return false; }
    void SetVersion(int version) { versions.push_back(version); }
    void Align() { names.push_back("<align>"); }
    void Transfer(float&, const char* name) { names.push_back(name); }
    void Transfer(int&, const char* name) { names.push_back(name); }
    void Transfer(dynamic_array<FloatKey, 4>& array, const char* name)
    {
        names.push_back(name);
        for (FloatKey& key : array)
            key.Transfer(*this);
    }
};
} // namespace

UNIT_TEST_SUITE(AnimationCurve)
{
    TEST(NewCurve_IsEmptyClampedZXY_AndEvaluatesToZero)
    {
        FloatCurve curve;
        CHECK_EQUAL(0, curve.GetKeyCount());
        CHECK_EQUAL(kMemDynamicArray.identifier, curve.GetKeys().get_memory_label().identifier);
        CHECK_EQUAL(kWrapModeClampForever, curve.GetPreInfinity());
        CHECK_EQUAL(kWrapModeClampForever, curve.GetPostInfinity());
        CHECK_EQUAL(2, curve.m_PreInfinity);
        CHECK_EQUAL(math::kRotationOrderZXY, curve.GetRotationOrder());
        CHECK(curve.GetRange() == std::make_pair(kInf, -kInf));
        CHECK_EQUAL(0.0f, curve.Evaluate(1.0f));
        CHECK_EQUAL(0.0f, curve.EvaluateClamp(1.0f));
        CHECK_EQUAL(0.0f, WithoutCache(curve, 1.0f));
        CHECK_EQUAL(-1, curve.FindIndex(0.0f));
        CHECK_EQUAL(1.5f, curve.WrapTime(1.5f));

        // Four zeros, not the identity.
        AnimationCurveTpl<Quaternionf> rotations;
        CHECK(rotations.Evaluate(0.5f) == Quaternionf(0.0f, 0.0f, 0.0f, 0.0f));
        CHECK(rotations.EvaluateClamp(0.5f) == Quaternionf(0.0f, 0.0f, 0.0f, 0.0f));
    }

    TEST(OneKey_GivesItsValueEverywhere_WhateverTheWrapModes)
    {
        const WrapMode modes[] = {kWrapModeDefault, kWrapModeClamp, kWrapModeLoop, kWrapModePingPong};
        for (WrapMode pre : modes)
            for (WrapMode post : modes)
            {
                const FloatCurve curve = MakeCurve({Key(1.0f, 3.5f, 2.0f, 2.0f)}, pre, post);
                for (float t : {-100.0f, 0.0f, 1.0f, 1.5f, 100.0f})
                {
                    CHECK_EQUAL(3.5f, curve.Evaluate(t));
                    CHECK_EQUAL(3.5f, curve.EvaluateClamp(t));
                    CHECK_EQUAL(3.5f, WithoutCache(curve, t));
                }
            }
    }

    TEST(FlatSlopes_GiveTheHermitePolynomial)
    {
        const FloatCurve curve = MakeCurve({Key(0, 0), Key(1, 1)});
        CHECK_EQUAL(0.5f, curve.Evaluate(0.5f));
        CHECK_EQUAL(-2.0f, curve.m_Cache.coeff[0]);
        CHECK_EQUAL(3.0f, curve.m_Cache.coeff[1]);
        CHECK_EQUAL(0.0f, curve.m_Cache.coeff[2]);
        CHECK_EQUAL(0.0f, curve.m_Cache.coeff[3]);
        CHECK_EQUAL(0.0f, curve.m_Cache.time);
        CHECK_EQUAL(1.0f, curve.m_Cache.timeEnd);
        CHECK_CLOSE(0.15625f, curve.Evaluate(0.25f), 1e-7f);
        CHECK_CLOSE(0.15625f, WithoutCache(curve, 0.25f), 1e-7f);
    }

    // Mode, time, value of Evaluate, value of EvaluateWithoutCache (they
    // differ only at the last key of a repeating curve, where Evaluate
    // wraps to the first key).
    PARAMETRIC_TEST_SOURCE(StraightLine_WrapModes, (WrapMode, float, float, float))
    {
        testCase.WithValues(kWrapModeLoop, 1.25f, 0.25f, 0.25f);
        testCase.WithValues(kWrapModeLoop, 1.0f, 0.0f, 1.0f);
        testCase.WithValues(kWrapModeLoop, 2.0f, 0.0f, 0.0f);
        testCase.WithValues(kWrapModeLoop, -0.75f, 0.25f, 0.25f);
        testCase.WithValues(kWrapModeLoop, 7.5f, 0.5f, 0.5f);
        testCase.WithValues(kWrapModePingPong, 1.25f, 0.75f, 0.75f);
        testCase.WithValues(kWrapModePingPong, -0.25f, 0.25f, 0.25f);
        testCase.WithValues(kWrapModePingPong, 2.25f, 0.25f, 0.25f);
        testCase.WithValues(kWrapModePingPong, 1.0f, 1.0f, 1.0f);
        testCase.WithValues(kWrapModeClamp, 5.0f, 1.0f, 1.0f);
        testCase.WithValues(kWrapModeClamp, -5.0f, 0.0f, 0.0f);
        testCase.WithValues(kWrapModeClamp, 1.0f, 1.0f, 1.0f);
        testCase.WithValues(kWrapModeDefault, 1.25f, 0.25f, 0.25f);
    }
    PARAMETRIC_TEST(StraightLine_WrapModes, (WrapMode mode, float t, float expected, float expectedUncached))
    {
        const FloatCurve curve = MakeCurve({Key(0, 0, 1, 1), Key(1, 1, 1, 1)}, mode, mode);
        CHECK_CLOSE(expected, curve.Evaluate(t), 1e-6f);
        // Again from the cache the first call filled.
        CHECK_CLOSE(expected, curve.Evaluate(t), 1e-6f);
        CHECK_CLOSE(expectedUncached, WithoutCache(curve, t), 1e-6f);
    }

    // Cached evaluation must agree with the uncached one along any sampling
    // path: forwards, backwards, across repetitions and with jumps.
    TEST(CachedAndUncached_AgreeAlongSamplingPaths)
    {
        const WrapMode modes[] = {kWrapModeClamp, kWrapModeLoop, kWrapModePingPong};
        for (WrapMode pre : modes)
            for (WrapMode post : modes)
            {
                const FloatCurve curve = MakeCurve(
                    {Key(-1.0f, 2.0f, 0.5f, -1.0f), Key(0.0f, 0.0f, 3.0f, 3.0f), Key(0.5f, 1.0f, 0, 0),
                     Key(2.0f, -1.0f, 1.0f, -2.0f), Key(2.25f, 4.0f), Key(3.0f, 1.0f, -1.0f, -1.0f)},
                    pre, post);
                FloatCurve::Cache own;
                for (int i = -80; i <= 160; ++i)
                {
                    const float t = i * 0.0625f;
                    // At exactly the last key a repeating curve is at its
                    // seam: the cached path wraps it to the first key, the
                    // uncached one keeps the last (both checked elsewhere).
                    if (t != 3.0f)
                        CHECK_CLOSE(WithoutCache(curve, t), curve.Evaluate(t), 2e-4f);
                    if (-t != 3.0f)
                        CHECK_CLOSE(WithoutCache(curve, -t), curve.Evaluate(-t, &own), 2e-4f);
                }
                for (float t : {2.3f, -7.1f, 0.25f, 11.0f, 0.26f, 1.9f, -0.999f})
                    CHECK_CLOSE(WithoutCache(curve, t), curve.Evaluate(t), 2e-4f);
            }
    }

    TEST(CallerCache_IsUpdatedInPlace_AndBadHintsAreIgnored)
    {
        const FloatCurve curve = MakeCurve({Key(0, 0, 1, 1), Key(1, 1, 1, 1), Key(2, 2, 1, 1)});
        FloatCurve::Cache cache;
        CHECK_CLOSE(1.5f, curve.Evaluate(1.5f, &cache), 1e-6f);
        CHECK_EQUAL(1, cache.index);
        CHECK_EQUAL(1.0f, cache.time);
        // The curve's own caches stay new.
        CHECK_EQUAL(kInf, curve.m_Cache.time);
        CHECK_EQUAL(kInf, curve.m_ClampCache.time);

        for (int hint : {-1, -7, 3, 1000})
        {
            FloatCurve::Cache stale;
            stale.index = hint;
            CHECK_CLOSE(0.25f, curve.Evaluate(0.25f, &stale), 1e-6f);
            CHECK_EQUAL(0, stale.index);
            int lhs = -5, rhs = -5;
            curve.FindIndexForSampling(stale, 2.0f, lhs, rhs);
            CHECK_EQUAL(2, lhs);
            CHECK_EQUAL(2, rhs);
        }
    }

    TEST(ClampCases_FillTheCache)
    {
        const FloatCurve curve = MakeCurve({Key(0, 3), Key(1, 5)});
        CHECK_EQUAL(5.0f, curve.Evaluate(4.0f));
        CHECK_EQUAL(1.0f, curve.m_Cache.time);
        CHECK_EQUAL(kInf, curve.m_Cache.timeEnd);
        CHECK_EQUAL(3.0f, curve.EvaluateClamp(-2.0f));
        CHECK_EQUAL(-1002.0f, curve.m_ClampCache.time);
        CHECK_EQUAL(0.0f, curve.m_ClampCache.timeEnd);
        CHECK_EQUAL(3.0f, curve.EvaluateClamp(-500.0f));
    }

    TEST(SteppedKeys_HoldTheLeftValue_OnlyForPlusInfinity)
    {
        const FloatCurve stepped = MakeCurve({Key(0, 1, 0, kInf), Key(1, 2)});
        CHECK_EQUAL(1.0f, stepped.Evaluate(0.999f));
        CHECK_EQUAL(1.0f, stepped.EvaluateClamp(0.5f));
        CHECK_EQUAL(1.0f, WithoutCache(stepped, 0.5f));
        CHECK_EQUAL(2.0f, stepped.Evaluate(1.0f));
        const FloatCurve steppedRight = MakeCurve({Key(0, 1), Key(1, 2, kInf, 0)});
        CHECK_EQUAL(1.0f, steppedRight.Evaluate(0.5f));
        const FloatCurve minusInfinity = MakeCurve({Key(0, 1, 0, -kInf), Key(1, 2)});
        CHECK(minusInfinity.Evaluate(0.5f) != 1.0f);

        // Vectors step per component.
        AnimationCurveTpl<Vector3f> vectors;
        KeyframeTpl<Vector3f> a(0.0f, Vector3f(1, 1, 1)), b(1.0f, Vector3f(3, 3, 3));
        a.outSlope = Vector3f(kInf, 0, 0);
        vectors.AddKey(a);
        vectors.AddKey(b);
        const Vector3f v = vectors.Evaluate(0.5f);
        CHECK_EQUAL(1.0f, v.x);
        CHECK_EQUAL(2.0f, v.y);
        Vector3f u;
        vectors.EvaluateWithoutCache(0.5f, u);
        CHECK(u == v);

        // Quaternions step as a whole.
        AnimationCurveTpl<Quaternionf> rotations;
        KeyframeTpl<Quaternionf> p(0.0f, Quaternionf(0, 0, 0, 1)), q(1.0f, Quaternionf(1, 0, 0, 0));
        q.inSlope = Quaternionf(0, 0, kInf, 0);
        rotations.AddKey(p);
        rotations.AddKey(q);
        CHECK(rotations.Evaluate(0.5f) == Quaternionf(0, 0, 0, 1));
        Quaternionf r;
        rotations.EvaluateWithoutCache(0.5f, r);
        CHECK(r == Quaternionf(0, 0, 0, 1));
    }

    TEST(AddKey_KeepsOrder_AndRejectsTakenTimes)
    {
        FloatCurve curve;
        CHECK_EQUAL(0, curve.AddKey(Key(2, 20)));
        CHECK_EQUAL(0, curve.AddKey(Key(0, 0)));
        CHECK_EQUAL(2, curve.AddKey(Key(3, 30)));
        CHECK_EQUAL(1, curve.AddKey(Key(1, 10)));
        CHECK_EQUAL(-1, curve.AddKey(Key(1, 99)));
        CHECK_EQUAL(-1, curve.AddKey(Key(std::nanf(""), 99)));
        CHECK_EQUAL(4, curve.GetKeyCount());
        for (int i = 0; i < 4; ++i)
        {
            CHECK_EQUAL(static_cast<float>(i), curve.GetKey(i).time);
            CHECK_EQUAL(10.0f * i, curve.GetKey(i).value);
        }
        // A key of the curve itself, whose storage the insertion moves.
        curve.AddKey(Key(4, 40));
        FloatKey copy = curve.GetKey(4);
        copy.time = 5.0f;
        CHECK_EQUAL(5, curve.AddKey(copy));
        CHECK_EQUAL(40.0f, curve.GetKey(5).value);
        CHECK_EQUAL(-1, curve.AddKey(curve.GetKey(2)));

        FloatCurve empty;
        CHECK_EQUAL(0, empty.AddKey(Key(std::nanf(""), 1)));
    }

    TEST(EditingInvalidatesTheCaches)
    {
        FloatCurve curve = MakeCurve({Key(0, 0), Key(1, 1)});
        CHECK_EQUAL(0.5f, curve.Evaluate(0.5f));
        CHECK_EQUAL(0.5f, curve.EvaluateClamp(0.5f));
        curve.AddKey(Key(0.5f, 7));
        CHECK_EQUAL(7.0f, curve.Evaluate(0.5f));
        CHECK_EQUAL(7.0f, curve.EvaluateClamp(0.5f));
        curve.RemoveKeys(curve.GetKeys().begin() + 1, curve.GetKeys().begin() + 2);
        CHECK_EQUAL(0.5f, curve.Evaluate(0.5f));
        ScaleCurveValue(curve, 2.0f);
        CHECK_EQUAL(1.0f, curve.Evaluate(0.5f));
        OffsetCurveTime(curve, 1.0f);
        CHECK_EQUAL(1.0f, curve.Evaluate(1.5f));
        CHECK_EQUAL(0.0f, curve.Evaluate(0.5f));
        curve.SetPreInfinity(kWrapModeLoop);
        CHECK_EQUAL(kInf, curve.m_Cache.time);
    }

    TEST(FindIndex_TimesAtKeys)
    {
        const FloatCurve curve = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 0), Key(3, 1), Key(4, 0)});
        CHECK_EQUAL(-1, curve.FindIndex(0.0f));
        CHECK_EQUAL(-1, curve.FindIndex(4.0f));
        CHECK_EQUAL(-1, curve.FindIndex(-1.0f));
        CHECK_EQUAL(0, curve.FindIndex(1.0f));
        CHECK_EQUAL(2, curve.FindIndex(3.0f));
        CHECK_EQUAL(1, curve.FindIndex(1.5f));
        CHECK_EQUAL(3, curve.FindIndex(3.99f));
        FloatCurve::Cache hint;
        hint.index = 0;
        CHECK_EQUAL(2, curve.FindIndex(hint, 2.5f));
        CHECK_EQUAL(0, curve.FindIndex(hint, -10.0f));
        CHECK_EQUAL(3, curve.FindIndex(hint, 10.0f));
        hint.index = 4;
        CHECK_EQUAL(3, curve.FindIndex(hint, 3.5f));
    }

    TEST(StripInvalidKeys_DropsNonFiniteTimesAndValues_KeepsSteppedSlopes)
    {
        const FloatKey keys[] = {Key(0, 1),          Key(1, std::nanf("")), Key(kInf, 1),
                                 Key(2, 2, kInf, kInf), Key(3, -kInf),         Key(std::nanf(""), 0)};
        FloatCurve curve;
        curve.Assign(keys, keys + 6);
        CHECK_EQUAL(2, curve.GetKeyCount());
        CHECK_EQUAL(0.0f, curve.GetKey(0).time);
        CHECK_EQUAL(2.0f, curve.GetKey(1).time);
        CHECK_EQUAL(kInf, curve.GetKey(1).outSlope);

        // Assigning a range of the curve's own keys.
        FloatCurve self = MakeCurve({Key(0, 0), Key(1, 1), Key(2, 2)});
        self.Assign(self.GetKeys().begin() + 1, self.GetKeys().end());
        CHECK_EQUAL(2, self.GetKeyCount());
        CHECK_EQUAL(1.0f, self.GetKey(0).value);
        CHECK_EQUAL(2.0f, self.GetKey(1).value);
    }

    PARAMETRIC_TEST_SOURCE(WrapMode_ReadsBack, (int, int))
    {
        testCase.WithValues(kWrapModeDefault, kWrapModeDefault);
        testCase.WithValues(kWrapModeClamp, kWrapModeClampForever);
        testCase.WithValues(kWrapModeLoop, kWrapModeLoop);
        testCase.WithValues(3, kWrapModeClampForever);
        testCase.WithValues(kWrapModePingPong, kWrapModePingPong);
        testCase.WithValues(kWrapModeClampForever, kWrapModeClampForever);
        testCase.WithValues(16, kWrapModeClampForever);
        testCase.WithValues(-3, kWrapModeClampForever);
    }
    PARAMETRIC_TEST(WrapMode_ReadsBack, (int mode, int expected))
    {
        FloatCurve curve;
        curve.SetPreInfinity(static_cast<WrapMode>(mode));
        curve.SetPostInfinity(static_cast<WrapMode>(mode));
        CHECK_EQUAL(expected, curve.GetPreInfinity());
        CHECK_EQUAL(expected, curve.GetPostInfinity());
    }

    TEST(StoredWrapModesAboveThree_ReadAsClampForever_AndEvaluateLikeRepeat)
    {
        FloatCurve curve = MakeCurve({Key(0, 0, 1, 1), Key(1, 1, 1, 1)});
        curve.m_PostInfinity = 7;
        curve.InvalidateCache();
        CHECK_EQUAL(kWrapModeClampForever, curve.GetPostInfinity());
        CHECK_CLOSE(0.25f, curve.Evaluate(1.25f), 1e-6f);
    }

    TEST(ScaleCurveTime_StretchesTheCurve)
    {
        FloatCurve curve = MakeCurve({Key(0, 0, 0, 2), Key(1, 1, 4, 4), Key(3, 0, -1, 0)});
        float before[9];
        for (int i = 0; i < 9; ++i)
            before[i] = curve.Evaluate(i * 0.375f);
        ScaleCurveTime(curve, 2.0f);
        CHECK_EQUAL(2.0f, curve.GetKey(1).time);
        CHECK_EQUAL(2.0f, curve.GetKey(1).inSlope);
        CHECK_EQUAL(2.0f, curve.GetKey(1).outSlope);
        for (int i = 0; i < 9; ++i)
            CHECK_CLOSE(before[i], curve.Evaluate(i * 0.75f), 1e-5f);

        OffsetCurveValue(curve, 1.0f);
        CHECK_EQUAL(2.0f, curve.GetKey(1).value);
        CHECK_EQUAL(2.0f, curve.GetKey(1).inSlope);
    }

    // Keys that all share one time (assigned from outside; AddKey never makes
    // them) have no length to wrap over: every mode holds the end values
    // instead of dividing by zero.
    TEST(AllKeysAtOneTime_EvaluateAsConstants)
    {
        const WrapMode modes[] = {kWrapModeDefault, kWrapModeClamp, kWrapModeLoop, kWrapModePingPong};
        for (WrapMode mode : modes)
        {
            const FloatCurve curve = MakeCurve({Key(1, 2), Key(1, 5), Key(1, 7)}, mode, mode);
            for (int pass = 0; pass < 2; ++pass)
            {
                CHECK_EQUAL(2.0f, curve.Evaluate(0.0f));
                CHECK_EQUAL(7.0f, curve.Evaluate(1.0f));
                CHECK_EQUAL(7.0f, curve.Evaluate(3.0f));
                CHECK_EQUAL(2.0f, curve.EvaluateClamp(0.0f));
                CHECK_EQUAL(7.0f, curve.EvaluateClamp(1.0f));
                CHECK_EQUAL(7.0f, curve.EvaluateClamp(3.0f));
                CHECK_EQUAL(2.0f, WithoutCache(curve, 0.0f));
                CHECK_EQUAL(7.0f, WithoutCache(curve, 1.0f));
                CHECK_EQUAL(7.0f, WithoutCache(curve, 3.0f));
                CHECK_EQUAL(1.0f, curve.WrapTime(3.0f));
            }
        }
    }

    TEST(NonFiniteEndTimes_EvaluateToZero)
    {
        AnimationCurveTpl<Vector3f> curve;
        curve.AddKeyBackFast(KeyframeTpl<Vector3f>(0.0f, Vector3f(1, 2, 3)));
        curve.AddKeyBackFast(KeyframeTpl<Vector3f>(kInf, Vector3f(1, 2, 3)));
        CHECK(curve.Evaluate(0.5f) == Vector3f(0, 0, 0));
        CHECK_EQUAL(kInf, curve.m_Cache.time);
    }

    TEST(Read_SortsStripsAndValidates_WithWarnings)
    {
        FloatCurve curve = MakeCurve({Key(0, 100), Key(1, 100)});
        CHECK_EQUAL(100.0f, curve.Evaluate(0.5f));

        CurveReadStandIn stream;
        stream.keys = {Key(2, 2), Key(0, 0), Key(1, std::nanf("")), Key(1, 1)};
        stream.preInfinity = 1;
        stream.postInfinity = 0;
        stream.rotationOrder = 9;
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "keys out of time order");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "unknown rotation order 9");
        curve.Transfer(stream);

        CHECK_EQUAL(3, curve.GetKeyCount());
        for (int i = 0; i < 3; ++i)
            CHECK_EQUAL(static_cast<float>(i), curve.GetKey(i).value);
        CHECK_EQUAL(math::kRotationOrderZXY, curve.GetRotationOrder());
        CHECK_EQUAL(kWrapModeLoop, curve.GetPreInfinity());
        CHECK_EQUAL(kWrapModePingPong, curve.GetPostInfinity());
        // The caches of the old keys are gone.
        CHECK_EQUAL(0.5f, curve.Evaluate(0.5f));
    }

    TEST(Read_OfSoundData_IsQuiet)
    {
        FloatCurve curve;
        CurveReadStandIn stream;
        stream.keys = {Key(0, 0), Key(1, 1)};
        stream.rotationOrder = 5;
        curve.Transfer(stream);
        CHECK_EQUAL(2, curve.GetKeyCount());
        CHECK_EQUAL(math::kRotationOrderZYX, curve.GetRotationOrder());
    }

    TEST(Write_FieldNamesAndVersions)
    {
        FloatCurve curve = MakeCurve({Key(0, 0)});
        CurveRecordingTransfer recorder;
        curve.Transfer(recorder);
        const std::vector<std::string> expected = {"m_Curve",       "time",           "value",          "inSlope",
                                                   "outSlope",      "<align>",        "m_PreInfinity",  "m_PostInfinity",
                                                   "m_RotationOrder"};
        CHECK(expected == recorder.names);
        CHECK(std::vector<int>({2, 2}) == recorder.versions);
    }
}

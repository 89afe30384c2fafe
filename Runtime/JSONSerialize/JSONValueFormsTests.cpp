#include "Runtime/Geometry/AABB.h"
#include "Runtime/JSONSerialize/JSONRead.h"
#include "Runtime/JSONSerialize/JSONWrite.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Testing/Testing.h"

namespace
{
template<class T>
core::string WriteValue(T value)
{
    JSONWrite writer;
    writer.Transfer(value, "v");
    core::string text;
    writer.OutputToString(text);
    return text;
}

template<class T>
T ReadValue(const char* text, T before)
{
    JSONRead reader(text);
    reader.Transfer(before, "v");
    return before;
}

template<class T>
T RoundTrip(T value, T before)
{
    const core::string text = WriteValue(value);
    return ReadValue(text.c_str(), before);
}

KeyframeTpl<float> MakeKey(float time, float value, float inSlope, float outSlope)
{
    KeyframeTpl<float> key;
    key.time = time;
    key.value = value;
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

Matrix4x4f Translation(const Vector3f& t)
{
    Matrix4x4f matrix = Matrix4x4f::identity;
    matrix.SetTranslate(t);
    return matrix;
}

bool SameKey(const KeyframeTpl<float>& a, const KeyframeTpl<float>& b)
{
    return a.time == b.time && a.value == b.value && a.inSlope == b.inSlope && a.outSlope == b.outSlope;
}
} // namespace

UNIT_TEST_SUITE(JSONValueForms)
{
    TEST(Composites_WriteTheirMembersInOrder)
    {
        struct Case
        {
            core::string text;
            const char* expected;
        };
        const Case cases[] = {
            {WriteValue(Vector2f(1, 2)), "{\"v\":{\"x\":1.0,\"y\":2.0}}"},
            {WriteValue(Vector3f(1, 2, 3)), "{\"v\":{\"x\":1.0,\"y\":2.0,\"z\":3.0}}"},
            {WriteValue(Vector4f(1, 2, 3, 4)), "{\"v\":{\"x\":1.0,\"y\":2.0,\"z\":3.0,\"w\":4.0}}"},
            {WriteValue(Quaternionf(0, 0, 0, 1)), "{\"v\":{\"x\":0.0,\"y\":0.0,\"z\":0.0,\"w\":1.0}}"},
            {WriteValue(ColorRGBAf(1, 0.5f, 0, 1)), "{\"v\":{\"r\":1.0,\"g\":0.5,\"b\":0.0,\"a\":1.0}}"},
            {WriteValue(ColorRGBA32(255, 0, 16, 1)), "{\"v\":{\"r\":255,\"g\":0,\"b\":16,\"a\":1}}"},
            {WriteValue(Rectf(1, 2, 3, 4)),
             "{\"v\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.0}}"},
            {WriteValue(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6))),
             "{\"v\":{\"m_Center\":{\"x\":1.0,\"y\":2.0,\"z\":3.0},\"m_Extent\":{\"x\":4.0,\"y\":5.0,\"z\":6.0}}}"},
            {WriteValue(Translation(Vector3f(1, 2, 3))),
             "{\"v\":{\"e00\":1.0,\"e01\":0.0,\"e02\":0.0,\"e03\":1.0,\"e10\":0.0,\"e11\":1.0,\"e12\":0.0,"
             "\"e13\":2.0,\"e20\":0.0,\"e21\":0.0,\"e22\":1.0,\"e23\":3.0,\"e30\":0.0,\"e31\":0.0,\"e32\":0.0,"
             "\"e33\":1.0}}"},
            {WriteValue(PropertyName{77}), "{\"v\":{\"id\":77}}"},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.expected, c.text);
    }

    TEST(Composites_RoundTrip_AndPartialObjectsChangeOnlyTheirMembers)
    {
        CHECK(RoundTrip(Vector3f(1, 2, 3), Vector3f(0, 0, 0)) == Vector3f(1, 2, 3));
        CHECK(RoundTrip(Quaternionf(0.5f, 0.5f, 0.5f, 0.5f), Quaternionf(0, 0, 0, 1)) ==
              Quaternionf(0.5f, 0.5f, 0.5f, 0.5f));
        CHECK(RoundTrip(ColorRGBA32(1, 2, 3, 4), ColorRGBA32(0, 0, 0, 0)) == ColorRGBA32(1, 2, 3, 4));
        CHECK(RoundTrip(Rectf(1, 2, 3, 4), Rectf()) == Rectf(1, 2, 3, 4));
        const AABB box = RoundTrip(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)), AABB(Vector3f::zero, Vector3f::zero));
        CHECK(box.GetCenter() == Vector3f(1, 2, 3) && box.GetExtent() == Vector3f(4, 5, 6));
        Matrix4x4f translation = Matrix4x4f::identity;
        translation.SetTranslate(Vector3f(1, 2, 3));
        const Matrix4x4f matrix = RoundTrip(translation, Matrix4x4f::identity);
        for (int i = 0; i < 16; ++i)
            CHECK_EQUAL(translation.m_Data[i], matrix.m_Data[i]);
        CHECK_EQUAL(77, RoundTrip(PropertyName{77}, PropertyName{1}).id);

        CHECK(ReadValue("{\"v\":{\"y\":9}}", Vector3f(1, 2, 3)) == Vector3f(1, 9, 3));
        // A composite met as a number or a string keeps every member.
        CHECK(ReadValue("{\"v\":5}", Vector3f(1, 2, 3)) == Vector3f(1, 2, 3));
        CHECK(ReadValue("{\"v\":\"text\"}", ColorRGBAf(1, 2, 3, 4)) == ColorRGBAf(1, 2, 3, 4));
    }

    TEST(AnimationCurve_WritesVersionedKeys_AndReadsEveryArrayShape)
    {
        AnimationCurveTpl<float> curve;
        curve.AddKey(MakeKey(0, 1, 2, 3));
        curve.AddKey(MakeKey(1, 4, 5, 6));
        CHECK_EQUAL("{\"v\":{\"serializedVersion\":\"2\",\"m_Curve\":["
                    "{\"serializedVersion\":\"2\",\"time\":0.0,\"value\":1.0,\"inSlope\":2.0,\"outSlope\":3.0},"
                    "{\"serializedVersion\":\"2\",\"time\":1.0,\"value\":4.0,\"inSlope\":5.0,\"outSlope\":6.0}],"
                    "\"m_PreInfinity\":2,\"m_PostInfinity\":2,\"m_RotationOrder\":4}}",
                    WriteValue(curve));
        const AnimationCurveTpl<float> back = RoundTrip(curve, AnimationCurveTpl<float>());
        CHECK_EQUAL(2, back.GetKeyCount());
        CHECK(SameKey(back.GetKey(1), MakeKey(1, 4, 5, 6)));

        AnimationCurveTpl<float> one;
        one.AddKey(MakeKey(0, 1, 2, 3));
        // Keys kept where an element lacks a member; new keys start at 0.
        const AnimationCurveTpl<float> three =
            ReadValue("{\"v\":{\"m_Curve\":[{\"value\":5},{\"time\":1},{\"time\":2,\"value\":3}]}}", one);
        CHECK_EQUAL(3, three.GetKeyCount());
        CHECK(SameKey(three.GetKey(0), MakeKey(0, 5, 2, 3)));
        CHECK(SameKey(three.GetKey(1), MakeKey(1, 0, 0, 0)));
        CHECK(SameKey(three.GetKey(2), MakeKey(2, 3, 0, 0)));

        CHECK_EQUAL(0, ReadValue("{\"v\":{\"m_Curve\":null}}", curve).GetKeyCount());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unexpected node type.");
        CHECK_EQUAL(2, ReadValue("{\"v\":{\"m_Curve\":{}}}", curve).GetKeyCount());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unexpected node type.");
        CHECK_EQUAL(2, ReadValue("{\"v\":{\"m_Curve\":3}}", curve).GetKeyCount());
    }

    TEST(Gradient_OldDataTakesByteKeys_AndKeyCountsAreRepaired)
    {
        Gradient gradient;
        const Gradient back = RoundTrip(gradient, Gradient());
        CHECK_EQUAL(2, back.GetNumColorKeys());
        CHECK_EQUAL(0u, WriteValue(gradient).find("{\"v\":{\"serializedVersion\":\"2\",\"key0\":{\"r\":1.0,"));

        // Without a version the keys are bytes.
        const Gradient old =
            ReadValue("{\"v\":{\"key0\":{\"r\":255,\"g\":0,\"b\":0,\"a\":255},\"m_NumColorKeys\":2}}", Gradient());
        CHECK(old.GetKey(0) == ColorRGBAf(1, 0, 0, 1));

        // One key becomes two equal keys over the whole range.
        const Gradient single = ReadValue("{\"v\":{\"serializedVersion\":\"2\",\"key0\":{\"r\":0.5,\"g\":0.25,\"b\":0,"
                                          "\"a\":1},\"m_NumColorKeys\":1,\"ctime0\":300,\"m_NumAlphaKeys\":0}}",
                                          Gradient());
        CHECK_EQUAL(2, single.GetNumColorKeys());
        CHECK_EQUAL(2, single.GetNumAlphaKeys());
        CHECK(single.GetKey(1).r == 0.5f && single.GetKey(1).g == 0.25f);
        CHECK_EQUAL(0, single.GetColorTime(0));
        CHECK_EQUAL(65535, single.GetColorTime(1));

        // More than eight keys are cut to eight.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "more than 8");
        const Gradient many = ReadValue("{\"v\":{\"serializedVersion\":\"2\",\"m_NumColorKeys\":200}}", Gradient());
        CHECK_EQUAL(8, many.GetNumColorKeys());
    }
}

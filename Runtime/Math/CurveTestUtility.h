#pragma once
// Keys and curves built in one line, for the curve tests.

#include <initializer_list>

#include "Runtime/Math/AnimationCurve.h"

namespace CurveTestUtility
{
const float kInf = Vector3f::infinity;

typedef AnimationCurveTpl<float> FloatCurve;
typedef KeyframeTpl<float> FloatKey;
typedef AnimationCurveTpl<Quaternionf> QuatCurve;
typedef KeyframeTpl<Quaternionf> QuatKey;

template<class T>
KeyframeTpl<T> MakeKey(float time, const T& value, const T& inSlope, const T& outSlope)
{
    KeyframeTpl<T> key(time, value);
    key.inSlope = inSlope;
    key.outSlope = outSlope;
    return key;
}

inline FloatKey Key(float time, float value, float inSlope = 0.0f, float outSlope = 0.0f)
{
    return MakeKey(time, value, inSlope, outSlope);
}

inline QuatKey QKey(float time, const Quaternionf& value, const Quaternionf& inSlope = Quaternionf(0, 0, 0, 0),
                    const Quaternionf& outSlope = Quaternionf(0, 0, 0, 0))
{
    return MakeKey(time, value, inSlope, outSlope);
}

template<class T>
AnimationCurveTpl<T> MakeCurveOf(std::initializer_list<KeyframeTpl<T>> keys, WrapMode pre = kWrapModeClamp,
                                 WrapMode post = kWrapModeClamp)
{
    AnimationCurveTpl<T> curve;
    curve.Assign(keys.begin(), keys.end());
    curve.SetPreInfinity(pre);
    curve.SetPostInfinity(post);
    return curve;
}

inline FloatCurve MakeCurve(std::initializer_list<FloatKey> keys, WrapMode pre = kWrapModeClamp,
                            WrapMode post = kWrapModeClamp)
{
    return MakeCurveOf(keys, pre, post);
}

inline QuatCurve MakeQuatCurve(std::initializer_list<QuatKey> keys)
{
    return MakeCurveOf(keys);
}
} // namespace CurveTestUtility

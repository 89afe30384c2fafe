#pragma once

#include "Runtime/Math/AnimationCurve.h"

// Tools that edit the keys of a curve in place: slopes (smooth, automatic,
// linear, looping), adding, moving and replacing keys, in-between keys on a
// segment and single-segment Hermite evaluation and fitting. Keys are kept
// in ascending time order; vector and quaternion keys are handled per
// component.

// Smooth slopes of one key: the bias weighs the slope towards the previous
// key (+1) or the next one (-1). Fewer than two keys, or an index outside
// the keys, change nothing.
template<class T>
void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int key, float bias);
void RecalculateSplineSlope(AnimationCurveTpl<float>& curve, int key, float bias);
// Every key in index order, bias 0.
void RecalculateSplineSlope(AnimationCurveTpl<float>& curve);
void RecalculateSplineSlope(AnimationCurveTpl<Vector3f>& curve);

// Like the smooth slopes, but flat at the ends and at local extremes.
void RecalculateAutoKeyT(AnimationCurveTpl<float>& curve, int key, float bias);
void RecalculateAutoKey(AnimationCurveTpl<float>& curve, int key, float bias);

// The slope of each straight segment on both of its ends.
void RecalculateSplineSlopeLinear(AnimationCurveTpl<float>& curve);
void RecalculateSplineSlopeLinear(AnimationCurveTpl<float>& curve, int key);

// Smooth slopes of a key of a curve whose last key repeats the first one a
// period later: the first key's previous neighbour is the one before the
// last, a period earlier; the last key's next one is the second, a period
// later.
template<class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int key, float bias);

// Adds a key with smooth slopes and smooths its neighbours; the index, or -1
// when a key already has that time.
int AddKeySmoothTangents(AnimationCurveTpl<float>& curve, float time, float value);

// Replaces a key, moving it to its place when its time changed. A new time
// that another key already has keeps the old time.
void UpdateCurveKey(AnimationCurveTpl<float>& curve, int key, const KeyframeTpl<float>& value);

// Moves a key to a new time and content; a time on (or within 1e-5 of) a
// remaining key keeps the old time. Returns the new index; -1 (with the
// curve unchanged) when the key cannot be put back.
int MoveCurveKey(AnimationCurveTpl<float>& curve, int key, KeyframeTpl<float> value);

// A key at time on the segment lhs -> rhs, with the segment's value and
// slope there; beyond the segment the end value with flat slopes.
template<class T>
KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time);

// The segment's Hermite value at time, unclamped and without the step rule.
template<class T>
T InterpolateKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time);

void HermiteCooficients(double s, double& h00, double& h10, double& h11, double& h01);

// Chooses key0's out-slope and key1's in-slope so that the segment passes
// through y1 at parameter s1 and y2 at s2 (distinct, inside the segment).
template<class T>
void FitTangents(KeyframeTpl<T>& key0, KeyframeTpl<T>& key1, float s1, float s2, const T& y1, const T& y2);

// Per-component access for code written over float, vectors and quaternions.
namespace TToArray
{
template<class T>
int CoordinateCount();
template<>
inline int CoordinateCount<float>()
{
    return 1;
}
template<>
inline int CoordinateCount<Vector3f>()
{
    return 3;
}
template<>
inline int CoordinateCount<Quaternionf>()
{
    return 4;
}

inline float& Index(float& value, int)
{
    return value;
}
inline float Index(const float& value, int)
{
    return value;
}
inline float& Index(Vector3f& value, int i)
{
    return value[i];
}
inline float Index(const Vector3f& value, int i)
{
    return value[i];
}
inline float& Index(Quaternionf& value, int i)
{
    return value[i];
}
inline float Index(const Quaternionf& value, int i)
{
    return value[i];
}
} // namespace TToArray

#pragma once

#include "Runtime/Math/AnimationCurve.h"

// Tools that make new curves out of existing ones: a time window cut out of
// a curve, a curve closed into a loop, vector and quaternion curves split
// into one float curve per component and float curves merged back into one
// component.

// dst becomes src's keys between start and end (clamped to src's keys),
// with in-between keys at the cuts unless a key lies within 0.001, shifted so
// that start (as passed) becomes time 0. False, with dst untouched, for a
// curve without usable keys or a window of 0.001 or less; false also when
// nothing usable was left in dst. dst's wrap modes and rotation order stay.
template<class T>
bool ClipAnimationCurve(const AnimationCurveTpl<T>& src, AnimationCurveTpl<T>& dst, float start, float end);

// Adds a copy of the first key at time (unless a key has that time) and
// gives the first and last key looping slopes.
template<class T>
void AddLoopingFrame(AnimationCurveTpl<T>& curve, float time);

// Merges src into component (0 = x, 1 = y, 2 = z, 3 = w) of dst: dst gets a
// key at every src time, and component's value and slopes follow src at
// every dst key. Components without a curve yet take defaultValue. A
// component outside the value type changes nothing.
template<class T>
void CombineCurve(const AnimationCurveTpl<float>& src, int component, AnimationCurveTpl<T>& dst,
                  const T& defaultValue);

// Fills three (x, y, z) or four (x, y, z, w) float curves, one per
// component; missing (null) curves are skipped.
void ExpandVector3Curve(AnimationCurveTpl<Vector3f>& src, AnimationCurveTpl<float>** dst);
void ExpandQuaternionCurve(AnimationCurveTpl<Quaternionf>& src, AnimationCurveTpl<float>** dst);

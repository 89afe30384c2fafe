#pragma once

#include "Runtime/Math/AnimationCurve.h"

// Rotation curves as quaternion curves (one curve of quaternions, or four
// float curves x, y, z, w) and as three float curves of Euler angles in
// degrees: keeping neighbouring quaternion keys in one hemisphere, and
// converting between the two forms, slopes included.

// Aligns four float curves (x, y, z, w) key by key, starting from the last
// key, then recomputes their smooth slopes. Missing curves, differing key
// counts or no keys change nothing.
void EnsureQuaternionContinuity(AnimationCurveTpl<float>** curves);
// Aligns the keys, negating values and slopes together.
void EnsureQuaternionContinuityPreserveSlope(AnimationCurveTpl<Quaternionf>& curve);
// Aligns the values, then recomputes every key's smooth slopes.
void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveTpl<Quaternionf>& curve);
// Aligns the last key with the one before it and gives it looping slopes.
void EnsureQuaternionContinuityLoopFrame(AnimationCurveTpl<Quaternionf>& curve);

// Fills three Euler curves (x, y, z, degrees) key by key from a quaternion
// curve in its rotation order. A key without a neighbour on a side (a
// single key) or at the same time as it gets slope 0 on that side.
void QuaternionCurveToEulerCurve(AnimationCurveTpl<Quaternionf>& curve, AnimationCurveTpl<float>** euler);
// Fills a quaternion curve from three Euler curves (degrees) in x's order.
void EulerToQuaternionCurve(const AnimationCurveTpl<float>& x, const AnimationCurveTpl<float>& y,
                            const AnimationCurveTpl<float>& z, AnimationCurveTpl<Quaternionf>& curve);
// The rotation of three Euler curves (degrees) at a time, in x's order.
Quaternionf EvaluateQuaternionFromEulerCurves(const AnimationCurveTpl<float>& x, const AnimationCurveTpl<float>& y,
                                              const AnimationCurveTpl<float>& z, float time);

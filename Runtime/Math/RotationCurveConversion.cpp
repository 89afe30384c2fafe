#include "Runtime/Math/RotationCurveConversion.h"

#include <cmath>

#include "Runtime/Math/CurveUtility.h"
#include "Runtime/Math/EulerRotation.h"

namespace
{
// One unit in the last place from the nearest floats of pi/180 and 180/pi;
// the conversions use exactly these.
const float kDegToRad = 0.017453294f;
const float kRadToDeg = 57.2957764f;

float ContinuityDot(const Quaternionf& a, const Quaternionf& b)
{
    return a.w * b.w + (a.z * b.z + (a.y * b.y + a.x * b.x));
}

bool HasUsableRange(const AnimationCurveTpl<Quaternionf>& curve)
{
    const int n = curve.GetKeyCount();
    return n != 0 && IsFinite(curve.GetKey(0).time) && IsFinite(curve.GetKey(n - 1).time);
}

// Walks the keys from the last key's value as the first reference; a key
// whose dot product with the reference is negative is negated (with its
// slopes when asked) and becomes the next reference.
void AlignHemispheres(AnimationCurveTpl<Quaternionf>& curve, bool withSlopes)
{
    const int n = curve.GetKeyCount();
    Quaternionf reference = curve.GetKey(n - 1).value;
    for (int i = 0; i < n; ++i)
    {
        KeyframeTpl<Quaternionf>& key = curve.GetKey(i);
        if (ContinuityDot(reference, key.value) < 0.0f)
        {
            key.value = -key.value;
            if (withSlopes)
            {
                key.inSlope = -key.inSlope;
                key.outSlope = -key.outSlope;
            }
        }
        reference = key.value;
    }
    curve.InvalidateCache();
}

// angle moved by whole turns to within half a turn of reference.
float NearestTurn(float angle, float reference)
{
    const float u = angle - reference + 180.0f;
    return u - std::floor(u / 360.0f) * 360.0f + reference - 180.0f;
}

Vector3f EulerDegrees(const Quaternionf& q, math::RotationOrder order)
{
    return QuaternionToEuler(NormalizeSafe(q), order) * kRadToDeg;
}
} // namespace

void EnsureQuaternionContinuity(AnimationCurveTpl<float>** curves)
{
    for (int c = 0; c < 4; ++c)
        if (curves[c] == nullptr)
            return;
    const int n = curves[0]->GetKeyCount();
    if (n == 0)
        return;
    for (int c = 1; c < 4; ++c)
        if (curves[c]->GetKeyCount() != n)
            return;

    Quaternionf reference(curves[0]->GetKey(n - 1).value, curves[1]->GetKey(n - 1).value,
                          curves[2]->GetKey(n - 1).value, curves[3]->GetKey(n - 1).value);
    for (int i = 0; i < n; ++i)
    {
        Quaternionf q(curves[0]->GetKey(i).value, curves[1]->GetKey(i).value, curves[2]->GetKey(i).value,
                      curves[3]->GetKey(i).value);
        if (ContinuityDot(reference, q) < 0.0f)
        {
            q = -q;
            for (int c = 0; c < 4; ++c)
                curves[c]->GetKey(i).value = q[c];
        }
        reference = q;
    }
    for (int c = 0; c < 4; ++c)
        RecalculateSplineSlope(*curves[c]);
}

void EnsureQuaternionContinuityPreserveSlope(AnimationCurveTpl<Quaternionf>& curve)
{
    if (!HasUsableRange(curve))
        return;
    AlignHemispheres(curve, true);
}

void EnsureQuaternionContinuityAndRecalculateSlope(AnimationCurveTpl<Quaternionf>& curve)
{
    if (!HasUsableRange(curve))
        return;
    AlignHemispheres(curve, false);
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        RecalculateSplineSlopeT(curve, i, 0.0f);
}

void EnsureQuaternionContinuityLoopFrame(AnimationCurveTpl<Quaternionf>& curve)
{
    const int n = curve.GetKeyCount();
    if (n < 2)
        return;
    KeyframeTpl<Quaternionf>& last = curve.GetKey(n - 1);
    if (ContinuityDot(curve.GetKey(n - 2).value, last.value) < 0.0f)
        last.value = -last.value;
    RecalculateSplineSlopeLoop(curve, n - 1, 0.0f);
}

void QuaternionCurveToEulerCurve(AnimationCurveTpl<Quaternionf>& curve, AnimationCurveTpl<float>** euler)
{
    const int n = curve.GetKeyCount();
    const math::RotationOrder order = curve.GetRotationOrder();
    for (int j = 0; j < 3; ++j)
        if (euler[j] != nullptr)
            euler[j]->ResizeUninitialized(n);

    for (int i = 0; i < n; ++i)
    {
        const KeyframeTpl<Quaternionf>& key = curve.GetKey(i);
        const float t = key.time;
        // A side without a neighbour borrows the other side's step; a single
        // key has neither and stays flat.
        float dtIn = 0.0f, dtOut = 0.0f;
        if (n > 1)
        {
            dtIn = i > 0 ? t - curve.GetKey(i - 1).time : curve.GetKey(i + 1).time - t;
            dtOut = i < n - 1 ? curve.GetKey(i + 1).time - t : t - curve.GetKey(i - 1).time;
        }
        const Quaternionf a = key.value + dtIn * key.inSlope / 3.0f;
        const Quaternionf c = key.value + dtOut * key.outSlope / 3.0f;
        const Vector3f e = EulerDegrees(key.value, order);
        const Vector3f ea = EulerDegrees(a, order);
        const Vector3f ec = EulerDegrees(c, order);
        for (int j = 0; j < 3; ++j)
        {
            if (euler[j] == nullptr)
                continue;
            const float v = e[j];
            KeyframeTpl<float>& out = euler[j]->GetKey(i);
            out.time = t;
            out.value = v;
            // Keys at one time have no step to take a slope over: flat, not
            // infinite or NaN.
            out.inSlope = dtIn != 0.0f ? (NearestTurn(ea[j], v) - v) * 3.0f / dtIn : 0.0f;
            out.outSlope = dtOut != 0.0f ? (NearestTurn(ec[j], v) - v) * 3.0f / dtOut : 0.0f;
        }
    }
    for (int j = 0; j < 3; ++j)
    {
        if (euler[j] == nullptr)
            continue;
        euler[j]->SetPreInfinity(curve.GetPreInfinity());
        euler[j]->SetPostInfinity(curve.GetPostInfinity());
        euler[j]->InvalidateCache();
    }
}

Quaternionf EvaluateQuaternionFromEulerCurves(const AnimationCurveTpl<float>& x, const AnimationCurveTpl<float>& y,
                                              const AnimationCurveTpl<float>& z, float time)
{
    const Vector3f degrees(x.Evaluate(time), y.Evaluate(time), z.Evaluate(time));
    return EulerToQuaternion(degrees * kDegToRad, x.GetRotationOrder());
}

void EulerToQuaternionCurve(const AnimationCurveTpl<float>& x, const AnimationCurveTpl<float>& y,
                            const AnimationCurveTpl<float>& z, AnimationCurveTpl<Quaternionf>& curve)
{
    const AnimationCurveTpl<float>* axes[3] = {&x, &y, &z};
    for (const AnimationCurveTpl<float>* axis : axes)
        for (const KeyframeTpl<float>& key : axis->GetKeys())
            curve.AddKey(KeyframeTpl<Quaternionf>(key.time, Quaternionf(0.0f, 0.0f, 0.0f, 0.0f)));

    const int n = curve.GetKeyCount();
    for (int i = 0; i < n; ++i)
        curve.GetKey(i).value = EvaluateQuaternionFromEulerCurves(x, y, z, curve.GetKey(i).time);

    for (int j = 0; j + 1 < n; ++j)
    {
        KeyframeTpl<Quaternionf>& left = curve.GetKey(j);
        KeyframeTpl<Quaternionf>& right = curve.GetKey(j + 1);
        const float d = left.time, e = right.time;
        const float t1 = e * 0.001f + d * 0.999f;
        const float t2 = d * 0.001f + e * 0.999f;
        left.outSlope = (EvaluateQuaternionFromEulerCurves(x, y, z, t1) - left.value) * 1000.0f / (e - d);
        right.inSlope = (right.value - EvaluateQuaternionFromEulerCurves(x, y, z, t2)) * 1000.0f / (e - d);
    }
    curve.SetPreInfinity(x.GetPreInfinity());
    curve.SetPostInfinity(x.GetPostInfinity());
    curve.InvalidateCache();
    EnsureQuaternionContinuityPreserveSlope(curve);
}

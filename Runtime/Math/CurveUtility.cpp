#include "Runtime/Math/CurveUtility.h"

#include <cmath>

#include "Runtime/Math/CurveInternal.h"

namespace
{
const float kSlopeTimeEpsilon = 1e-5f;

using CurveInternal::LowerBound;
using CurveInternal::Zero;

template<class T>
T Splat(float v)
{
    T out;
    for (int i = 0; i < TToArray::CoordinateCount<T>(); ++i)
        TToArray::Index(out, i) = v;
    return out;
}

template<class T>
bool AllZero(const T& v)
{
    for (int i = 0; i < TToArray::CoordinateCount<T>(); ++i)
        if (TToArray::Index(v, i) != 0.0f)
            return false;
    return true;
}

// dv / dt, or zero when the keys are (nearly) at one time.
template<class T>
T GuardedSlope(const T& dv, float dt)
{
    return std::fabs(dt) > kSlopeTimeEpsilon ? dv / dt : Zero<T>();
}
float GuardedSlope(float dv, float dt)
{
    return std::fabs(dt) > kSlopeTimeEpsilon ? dv / dt : 0.0f;
}

template<class T>
T WeightedSlope(const T& previous, const T& next, float bias)
{
    return (1.0f - bias) * 0.5f * next + (1.0f + bias) * 0.5f * previous;
}

template<class T>
void SetBothSlopes(AnimationCurveTpl<T>& curve, int key, const T& slope)
{
    curve.GetKey(key).inSlope = slope;
    curve.GetKey(key).outSlope = slope;
    curve.InvalidateCache();
}

bool IsStepped(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs)
{
    return lhs.outSlope >= Vector3f::infinity || rhs.inSlope >= Vector3f::infinity;
}

void ApplySteppedRule(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float& value, float& slope)
{
    if (IsStepped(lhs, rhs))
    {
        slope = Vector3f::infinity;
        value = lhs.value;
    }
}
void ApplySteppedRule(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f& value,
                      Vector3f& slope)
{
    HandleSteppedTangent(lhs, rhs, slope);
    HandleSteppedCurve(lhs, rhs, value);
}
void ApplySteppedRule(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs, Quaternionf& value,
                      Quaternionf& slope)
{
    HandleSteppedTangent(lhs, rhs, slope);
    HandleSteppedCurve(lhs, rhs, value);
}
} // namespace

template<class T>
void RecalculateSplineSlopeT(AnimationCurveTpl<T>& curve, int i, float bias)
{
    const int n = curve.GetKeyCount();
    if (n < 2 || i < 0 || i >= n)
        return;
    T slope;
    if (i == 0)
    {
        const KeyframeTpl<T>& k0 = curve.GetKey(0);
        const KeyframeTpl<T>& k1 = curve.GetKey(1);
        slope = (k1.value - k0.value) / (k1.time - k0.time);
    }
    else if (i == n - 1)
    {
        const KeyframeTpl<T>& prev = curve.GetKey(i - 1);
        const KeyframeTpl<T>& key = curve.GetKey(i);
        slope = (key.value - prev.value) / (key.time - prev.time);
    }
    else
    {
        const KeyframeTpl<T>& prev = curve.GetKey(i - 1);
        const KeyframeTpl<T>& key = curve.GetKey(i);
        const KeyframeTpl<T>& next = curve.GetKey(i + 1);
        const T slopePrev = GuardedSlope(key.value - prev.value, key.time - prev.time);
        const T slopeNext = GuardedSlope(next.value - key.value, next.time - key.time);
        slope = WeightedSlope(slopePrev, slopeNext, bias);
    }
    SetBothSlopes(curve, i, slope);
}

void RecalculateSplineSlope(AnimationCurveTpl<float>& curve, int key, float bias)
{
    RecalculateSplineSlopeT(curve, key, bias);
}

void RecalculateSplineSlope(AnimationCurveTpl<float>& curve)
{
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        RecalculateSplineSlopeT(curve, i, 0.0f);
}

void RecalculateSplineSlope(AnimationCurveTpl<Vector3f>& curve)
{
    for (int i = 0; i < curve.GetKeyCount(); ++i)
        RecalculateSplineSlopeT(curve, i, 0.0f);
}

void RecalculateAutoKeyT(AnimationCurveTpl<float>& curve, int i, float bias)
{
    const int n = curve.GetKeyCount();
    if (n < 2 || i < 0 || i >= n)
        return;
    if (i == 0 || i == n - 1)
    {
        SetBothSlopes(curve, i, 0.0f);
        return;
    }
    const KeyframeTpl<float>& prev = curve.GetKey(i - 1);
    const KeyframeTpl<float>& key = curve.GetKey(i);
    const KeyframeTpl<float>& next = curve.GetKey(i + 1);
    const float dtPrev = key.time - prev.time, dvPrev = key.value - prev.value;
    const float dtNext = next.time - key.time, dvNext = next.value - key.value;
    const float sp = GuardedSlope(dvPrev, dtPrev);
    const float sn = GuardedSlope(dvNext, dtNext);
    const float dvSum = dvPrev + dvNext;
    const float average = GuardedSlope(dvSum, dtPrev + dtNext);

    float slope = 0.0f;
    if ((sp > 0.0f && sn > 0.0f) || (sp < 0.0f && sn < 0.0f))
    {
        const float a = (1.0f + bias) * 0.5f * dvSum;
        const float b = (1.0f - bias) * 0.5f * dvSum;
        float f;
        if (std::fabs(dvPrev) >= std::fabs(a))
            f = std::fabs(b) > kSlopeTimeEpsilon ? 1.0f - (dvPrev - a) / b : 1.0f;
        else if (std::fabs(b) > std::fabs(dvPrev))
            f = std::fabs(b) > kSlopeTimeEpsilon ? dvPrev / b : 0.0f;
        else
            f = 1.0f;
        slope = average * f;
    }
    SetBothSlopes(curve, i, slope);
}

void RecalculateAutoKey(AnimationCurveTpl<float>& curve, int key, float bias)
{
    RecalculateAutoKeyT(curve, key, bias);
}

void RecalculateSplineSlopeLinear(AnimationCurveTpl<float>& curve)
{
    if (curve.GetKeyCount() < 2)
        return;
    for (int i = 0; i + 1 < curve.GetKeyCount(); ++i)
        RecalculateSplineSlopeLinear(curve, i);
}

void RecalculateSplineSlopeLinear(AnimationCurveTpl<float>& curve, int i)
{
    if (i < 0 || i + 1 >= curve.GetKeyCount())
        return;
    KeyframeTpl<float>& key = curve.GetKey(i);
    KeyframeTpl<float>& next = curve.GetKey(i + 1);
    const float slope = (key.value - next.value) / (key.time - next.time);
    key.outSlope = slope;
    next.inSlope = slope;
    curve.InvalidateCache();
}

template<class T>
void RecalculateSplineSlopeLoop(AnimationCurveTpl<T>& curve, int i, float bias)
{
    const int n = curve.GetKeyCount();
    if (n < 2 || i < 0 || i >= n)
        return;
    const KeyframeTpl<T>& key = curve.GetKey(i);
    const KeyframeTpl<T>& next = curve.GetKey(i == n - 1 ? 1 : i + 1);
    const KeyframeTpl<T>& prev = curve.GetKey(i == 0 ? n - 2 : i - 1);
    // A neighbour across the wrap lies one period away: taking its time as
    // it stands would give a negative time step and flip the sign of that
    // side's slope, leaving a kink at the seam the loop is meant to hide.
    const float period = curve.GetKey(n - 1).time - curve.GetKey(0).time;
    const float nextTime = i == n - 1 ? next.time + period : next.time;
    const float prevTime = i == 0 ? prev.time - period : prev.time;
    const T slopeNext = GuardedSlope(next.value - key.value, nextTime - key.time);
    const T slopePrev = GuardedSlope(key.value - prev.value, key.time - prevTime);
    SetBothSlopes(curve, i, WeightedSlope(slopePrev, slopeNext, bias));
}

int AddKeySmoothTangents(AnimationCurveTpl<float>& curve, float time, float value)
{
    const int i = curve.AddKey(KeyframeTpl<float>(time, value));
    if (i == -1)
        return -1;
    if (i > 0)
        RecalculateSplineSlopeT(curve, i - 1, 0.0f);
    RecalculateSplineSlopeT(curve, i, 0.0f);
    if (i + 1 < curve.GetKeyCount())
        RecalculateSplineSlopeT(curve, i + 1, 0.0f);
    return i;
}

void UpdateCurveKey(AnimationCurveTpl<float>& curve, int i, const KeyframeTpl<float>& inKey)
{
    const int n = curve.GetKeyCount();
    if (i < 0 || i >= n)
        return;
    // The key may be one of the curve's own.
    KeyframeTpl<float> key = inKey;
    if (i > 0 && i < n - 1 && curve.GetKey(i - 1).time < key.time && key.time < curve.GetKey(i + 1).time)
    {
        curve.GetKey(i) = key;
        curve.InvalidateCache();
        return;
    }
    const float oldTime = curve.GetKey(i).time;
    curve.RemoveKeys(curve.GetKeys().begin() + i, curve.GetKeys().begin() + i + 1);
    if (curve.AddKey(key) == -1)
    {
        // Another key has that time: keep the old one rather than lose the key.
        key.time = oldTime;
        curve.AddKey(key);
    }
}

int MoveCurveKey(AnimationCurveTpl<float>& curve, int i, KeyframeTpl<float> key)
{
    const int n = curve.GetKeyCount();
    if (i < 0 || i >= n)
        return -1;
    const KeyframeTpl<float> original = curve.GetKey(i);
    curve.InvalidateCache();
    curve.RemoveKeys(curve.GetKeys().begin() + i, curve.GetKeys().begin() + i + 1);
    const int m = n - 1;
    const float t = key.time;
    if (m >= 1 && curve.GetKey(0).time <= t && t <= curve.GetKey(m - 1).time)
    {
        const int lb = LowerBound(curve, t);
        int j = lb - 1 < m - 2 ? lb - 1 : m - 2;
        j = j < 0 ? 0 : j;
        const auto near = [&](int index) { return std::fabs(t - curve.GetKey(index).time) < kSlopeTimeEpsilon; };
        if ((j >= 1 && near(j - 1)) || near(j) || (j + 1 < m && near(j + 1)) || near(m - 1))
            key.time = original.time;
    }
    const int index = curve.AddKey(key);
    if (index == -1)
    {
        // Only a curve that already holds keys of equal times gets here: put
        // the key back where it was instead of losing it.
        curve.GetKeys().insert(curve.GetKeys().begin() + i, original);
        curve.InvalidateCache();
    }
    return index;
}

template<class T>
KeyframeTpl<T> CalculateInbetweenKey(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time)
{
    // A constant segment. The right key's in-slope is tested too: with it
    // non-zero the segment is not constant.
    if (lhs.value == rhs.value && AllZero(lhs.outSlope) && AllZero(lhs.inSlope) && AllZero(rhs.inSlope))
    {
        KeyframeTpl<T> key = lhs;
        key.time = time;
        return key;
    }
    const float dt = rhs.time - lhs.time;
    float s = (time - lhs.time) / dt;
    // Both keys and the time at one instant (0 / 0): the left end, with the
    // near-vertical slope below, rather than a NaN key.
    if (std::isnan(s) && dt == 0.0f)
        s = 0.0f;
    if (s < -0.00001f)
        return KeyframeTpl<T>(time, lhs.value);
    if (s > 1.00001f)
        return KeyframeTpl<T>(time, rhs.value);

    const T m0 = dt * lhs.outSlope;
    const T m1 = dt * rhs.inSlope;
    const T& p0 = lhs.value;
    const T& p1 = rhs.value;
    const float s2 = s * s;
    T slope;
    if (dt > 1.7453293e-7f)
        slope = ((3.0f * s2 - 4.0f * s + 1.0f) * m0 + (6.0f * s2 - 6.0f * s) * p0 + (3.0f * s2 - 2.0f * s) * m1 +
                 (6.0f * s - 6.0f * s2) * p1) /
                dt;
    else
        slope = Splat<T>(5729578.0f);
    T value = CurveInternal::Hermite(s, p0, m0, m1, p1);
    ApplySteppedRule(lhs, rhs, value, slope);

    KeyframeTpl<T> key(time, value);
    key.inSlope = slope;
    key.outSlope = slope;
    return key;
}

template<class T>
T InterpolateKeyframe(const KeyframeTpl<T>& lhs, const KeyframeTpl<T>& rhs, float time)
{
    const float dt = rhs.time - lhs.time;
    float s = 0.0f;
    T m0 = Zero<T>(), m1 = Zero<T>();
    if (dt != 0.0f)
    {
        s = (time - lhs.time) / dt;
        m0 = lhs.outSlope * dt;
        m1 = dt * rhs.inSlope;
    }
    return CurveInternal::Hermite(s, lhs.value, m0, m1, rhs.value);
}

void HermiteCooficients(double s, double& h00, double& h10, double& h11, double& h01)
{
    const double s2 = s * s;
    const double s3 = s2 * s;
    h00 = 2.0 * s3 - 3.0 * s2 + 1.0;
    h10 = s3 - 2.0 * s2 + s;
    h11 = s3 - s2;
    h01 = 3.0 * s2 - 2.0 * s3;
}

template<class T>
void FitTangents(KeyframeTpl<T>& key0, KeyframeTpl<T>& key1, float s1, float s2, const T& y1, const T& y2)
{
    const float dt = key1.time - key0.time;
    if (std::fabs(dt) < 1.1920929e-7f)
    {
        key0.outSlope = Zero<T>();
        key1.inSlope = Zero<T>();
        return;
    }
    double a00, a10, a11, a01, b00, b10, b11, b01;
    HermiteCooficients(s1, a00, a10, a11, a01);
    HermiteCooficients(s2, b00, b10, b11, b01);
    for (int c = 0; c < TToArray::CoordinateCount<T>(); ++c)
    {
        const double p0 = TToArray::Index(key0.value, c);
        const double p1 = TToArray::Index(key1.value, c);
        const double r1 = TToArray::Index(y1, c) - a00 * p0 - a01 * p1;
        const double r2 = TToArray::Index(y2, c) - b00 * p0 - b01 * p1;
        const double m0 = (r1 / a11 - r2 / b11) / (a10 / a11 - b10 / b11);
        const double m1 = (r1 - a10 * m0) / a11;
        TToArray::Index(key0.outSlope, c) = static_cast<float>(m0 / dt);
        TToArray::Index(key1.inSlope, c) = static_cast<float>(m1 / dt);
    }
}

#define INSTANTIATE_CURVE_TOOLS(T)                                                                              \
    template void RecalculateSplineSlopeT<T>(AnimationCurveTpl<T>&, int, float);                                \
    template void RecalculateSplineSlopeLoop<T>(AnimationCurveTpl<T>&, int, float);                             \
    template KeyframeTpl<T> CalculateInbetweenKey<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);      \
    template T InterpolateKeyframe<T>(const KeyframeTpl<T>&, const KeyframeTpl<T>&, float);                     \
    template void FitTangents<T>(KeyframeTpl<T>&, KeyframeTpl<T>&, float, float, const T&, const T&);

INSTANTIATE_CURVE_TOOLS(float)
INSTANTIATE_CURVE_TOOLS(Vector3f)
INSTANTIATE_CURVE_TOOLS(Quaternionf)

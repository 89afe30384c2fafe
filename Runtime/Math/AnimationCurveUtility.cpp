#include "Runtime/Math/AnimationCurveUtility.h"

#include <cmath>

#include "Runtime/Math/CurveInternal.h"
#include "Runtime/Math/CurveUtility.h"

namespace
{
const float kClipEpsilon = 0.001f;
const float kCombineTimeEpsilon = 2e-6f;

template<class T>
bool HasUsableRange(const AnimationCurveTpl<T>& curve)
{
    const int n = curve.GetKeyCount();
    return n != 0 && IsFinite(curve.GetKey(0).time) && IsFinite(curve.GetKey(n - 1).time);
}

template<class From, class To>
void CopyWrapModes(const AnimationCurveTpl<From>& from, AnimationCurveTpl<To>& to)
{
    to.SetPreInfinity(from.GetPreInfinity());
    to.SetPostInfinity(from.GetPostInfinity());
}

// The key nearest to t; a tie goes to the earlier key.
template<class T>
int NearestKey(const AnimationCurveTpl<T>& curve, float t)
{
    const int n = curve.GetKeyCount();
    const int first = CurveInternal::LowerBound(curve, t);
    if (first == n)
        return n - 1;
    const int before = first - 1 > 0 ? first - 1 : 0;
    return std::fabs(curve.GetKey(before).time - t) > std::fabs(curve.GetKey(first).time - t) ? first : before;
}

float Clamp(float t, float low, float high)
{
    return t < low ? low : (t > high ? high : t);
}

bool Near(float a, float b)
{
    return std::fabs(a - b) <= kCombineTimeEpsilon;
}

template<class T>
void SetComponent(KeyframeTpl<T>& key, int component, float value, float inSlope, float outSlope)
{
    TToArray::Index(key.value, component) = value;
    TToArray::Index(key.inSlope, component) = inSlope;
    TToArray::Index(key.outSlope, component) = outSlope;
}

template<class T>
void ExpandCurve(AnimationCurveTpl<T>& src, AnimationCurveTpl<float>** dst)
{
    const int n = src.GetKeyCount();
    for (int c = 0; c < TToArray::CoordinateCount<T>(); ++c)
    {
        AnimationCurveTpl<float>* curve = dst[c];
        if (curve == nullptr)
            continue;
        curve->ResizeUninitialized(n);
        for (int i = 0; i < n; ++i)
        {
            const KeyframeTpl<T>& from = src.GetKey(i);
            KeyframeTpl<float>& to = curve->GetKey(i);
            to.time = from.time;
            to.value = TToArray::Index(from.value, c);
            to.inSlope = TToArray::Index(from.inSlope, c);
            to.outSlope = TToArray::Index(from.outSlope, c);
        }
        CopyWrapModes(src, *curve);
        curve->m_RotationOrder = src.m_RotationOrder;
        curve->InvalidateCache();
    }
}
} // namespace

template<class T>
bool ClipAnimationCurve(const AnimationCurveTpl<T>& src, AnimationCurveTpl<T>& dst, float start, float end)
{
    if (!HasUsableRange(src))
        return false;
    const int n = src.GetKeyCount();
    const float b = src.GetKey(0).time;
    const float e = src.GetKey(n - 1).time;
    const float clampedStart = Clamp(start, b, e);
    const float clampedEnd = Clamp(end, b, e);
    int si = NearestKey(src, clampedStart);
    const int ei = NearestKey(src, clampedEnd);
    if (std::fabs(clampedStart - clampedEnd) <= kClipEpsilon)
        return false;

    // Built apart from dst, which may be src itself.
    dynamic_array<KeyframeTpl<T>, 4> keys(kMemTempAlloc);
    const KeyframeTpl<T>* source = src.GetKeys().begin();

    KeyframeTpl<T> startKey;
    const int startSegment = src.FindIndex(clampedStart);
    if (std::fabs(clampedStart - source[si].time) <= kClipEpsilon || startSegment < 0)
    {
        startKey = source[si];
        ++si;
    }
    else
    {
        startKey = CalculateInbetweenKey(source[startSegment], source[startSegment + 1], clampedStart);
        if (clampedStart > source[si].time)
            ++si;
    }

    KeyframeTpl<T> endKey;
    int d;
    const int endSegment = src.FindIndex(clampedEnd);
    if (std::fabs(clampedEnd - source[ei].time) <= kClipEpsilon || endSegment < 0)
    {
        endKey = source[ei];
        d = ei;
    }
    else
    {
        endKey = CalculateInbetweenKey(source[endSegment], source[endSegment + 1], clampedEnd);
        d = clampedEnd > source[ei].time ? ei + 1 : ei;
    }

    keys.push_back(startKey);
    for (int i = si; i < d; ++i)
        keys.push_back(source[i]);
    keys.push_back(endKey);
    for (KeyframeTpl<T>& key : keys)
        key.time -= start;

    dst.Assign(keys.begin(), keys.end());
    return HasUsableRange(dst);
}

template<class T>
void AddLoopingFrame(AnimationCurveTpl<T>& curve, float time)
{
    if (!HasUsableRange(curve))
        return;
    KeyframeTpl<T> key = curve.GetKey(0);
    key.time = time;
    key.inSlope = key.outSlope;
    curve.AddKey(key);
    RecalculateSplineSlopeLoop(curve, 0, 0.0f);
    RecalculateSplineSlopeLoop(curve, curve.GetKeyCount() - 1, 0.0f);
}

template<class T>
void CombineCurve(const AnimationCurveTpl<float>& src, int component, AnimationCurveTpl<T>& dst,
                  const T& defaultValue)
{
    if (component < 0 || component >= TToArray::CoordinateCount<T>())
        return;
    if (component == 0)
        CopyWrapModes(src, dst);

    const int srcCount = src.GetKeyCount();
    if (dst.GetKeyCount() == 0)
    {
        dst.ResizeUninitialized(srcCount);
        for (int i = 0; i < srcCount; ++i)
        {
            const KeyframeTpl<float>& from = src.GetKey(i);
            KeyframeTpl<T> key(from.time, defaultValue);
            SetComponent(key, component, from.value, from.inSlope, from.outSlope);
            dst.GetKey(i) = key;
        }
        dst.m_RotationOrder = src.m_RotationOrder;
        dst.InvalidateCache();
        return;
    }

    // A key in dst at every src time, on dst's own segments.
    typename AnimationCurveTpl<T>::Cache hint;
    hint.index = 0;
    for (int i = 0; i < srcCount; ++i)
    {
        const float t = src.GetKey(i).time;
        if (dst.GetKeyCount() >= 2 && HasUsableRange(dst))
        {
            const int f = dst.FindIndex(hint, t);
            hint.index = f;
            if (!Near(t, dst.GetKey(f).time) && !Near(t, dst.GetKey(f + 1).time))
            {
                dst.AddKey(CalculateInbetweenKey(dst.GetKey(f), dst.GetKey(f + 1), t));
                dst.InvalidateCache();
                hint.index = 0;
            }
        }
        else
        {
            KeyframeTpl<T> key = dst.GetKey(0);
            key.time = t;
            dst.AddKey(key);
            hint.index = 0;
        }
    }

    // Then the component follows src at every dst key.
    AnimationCurveTpl<float>::Cache srcHint;
    srcHint.index = 0;
    const bool srcHasSegments = srcCount >= 2 && HasUsableRange(src);
    for (int i = 0; i < dst.GetKeyCount(); ++i)
    {
        KeyframeTpl<T>& key = dst.GetKey(i);
        const float t = key.time;
        if (srcHasSegments)
        {
            const int g = src.FindIndex(srcHint, t);
            srcHint.index = g;
            const KeyframeTpl<float>& left = src.GetKey(g);
            const KeyframeTpl<float>& right = src.GetKey(g + 1);
            if (Near(t, left.time))
                SetComponent(key, component, left.value, left.inSlope, left.outSlope);
            else if (Near(t, right.time))
                SetComponent(key, component, right.value, right.inSlope, right.outSlope);
            else
            {
                const KeyframeTpl<float> between = CalculateInbetweenKey(left, right, t);
                SetComponent(key, component, between.value, between.inSlope, between.outSlope);
            }
        }
        else if (srcCount == 1)
        {
            SetComponent(key, component, src.GetKey(0).value, 0.0f, 0.0f);
        }
        else
        {
            SetComponent(key, component, 0.0f, 0.0f, 0.0f);
        }
    }
    dst.InvalidateCache();
}

void ExpandVector3Curve(AnimationCurveTpl<Vector3f>& src, AnimationCurveTpl<float>** dst)
{
    ExpandCurve(src, dst);
}

void ExpandQuaternionCurve(AnimationCurveTpl<Quaternionf>& src, AnimationCurveTpl<float>** dst)
{
    ExpandCurve(src, dst);
}

template bool ClipAnimationCurve<float>(const AnimationCurveTpl<float>&, AnimationCurveTpl<float>&, float, float);
template bool ClipAnimationCurve<Vector3f>(const AnimationCurveTpl<Vector3f>&, AnimationCurveTpl<Vector3f>&, float,
                                           float);
template bool ClipAnimationCurve<Quaternionf>(const AnimationCurveTpl<Quaternionf>&, AnimationCurveTpl<Quaternionf>&,
                                              float, float);
template void AddLoopingFrame<float>(AnimationCurveTpl<float>&, float);
template void AddLoopingFrame<Vector3f>(AnimationCurveTpl<Vector3f>&, float);
template void AddLoopingFrame<Quaternionf>(AnimationCurveTpl<Quaternionf>&, float);
template void CombineCurve<Vector3f>(const AnimationCurveTpl<float>&, int, AnimationCurveTpl<Vector3f>&,
                                     const Vector3f&);
template void CombineCurve<Quaternionf>(const AnimationCurveTpl<float>&, int, AnimationCurveTpl<Quaternionf>&,
                                        const Quaternionf&);

#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/CurveInternal.h"
#include "Runtime/Utilities/Format.h"

namespace
{
const float kInfinity = Vector3f::infinity;

using CurveInternal::Zero;

bool IsFiniteValue(float v)
{
    return IsFinite(v);
}
bool IsFiniteValue(const Vector3f& v)
{
    return IsFinite(v.x) && IsFinite(v.y) && IsFinite(v.z);
}
bool IsFiniteValue(const Quaternionf& q)
{
    return IsFinite(q.x) && IsFinite(q.y) && IsFinite(q.z) && IsFinite(q.w);
}

// Only +infinity marks a step; -infinity and NaN are ordinary slopes.
bool IsStep(float slope)
{
    return slope >= kInfinity;
}
bool IsQuaternionStepped(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs)
{
    for (int i = 0; i < 4; ++i)
        if (IsStep(lhs.outSlope[i]) || IsStep(rhs.inSlope[i]))
            return true;
    return false;
}

template<class T>
void SetConstantCache(typename AnimationCurveTpl<T>::Cache& cache, float time, float timeEnd, const T& value)
{
    cache.time = time;
    cache.timeEnd = timeEnd;
    cache.coeff[0] = cache.coeff[1] = cache.coeff[2] = Zero<T>();
    cache.coeff[3] = value;
}

// Keys of NaN time sort last, so the order is strict and weak whatever the
// keys hold.
template<class Key>
bool TimeLess(const Key& a, const Key& b)
{
    if (std::isnan(a.time))
        return false;
    return std::isnan(b.time) || a.time < b.time;
}
} // namespace

InternalWrapMode ToInternalInfinity(WrapMode mode)
{
    switch (static_cast<int>(mode))
    {
        case 0: return kInternalWrapModeDefault;
        case 1: return kInternalWrapModeClamp;
        case 2: return kInternalWrapModeRepeat;
        case 3: return kInternalWrapModeClamp;
        case 4: return kInternalWrapModePingPong;
        default: return kInternalWrapModeClamp;
    }
}

WrapMode FromInternalInfinity(InternalWrapMode mode)
{
    switch (static_cast<int>(mode))
    {
        case 0: return kWrapModePingPong;
        case 1: return kWrapModeLoop;
        case 2: return kWrapModeClampForever;
        case 3: return kWrapModeDefault;
        default: return kWrapModeClampForever;
    }
}

template<class T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
    : time(inTime), value(inValue), inSlope(Zero<T>()), outSlope(Zero<T>())
{
}

template<class T>
AnimationCurveTpl<T>::Cache::Cache() : index(0), time(kInfinity), timeEnd(0.0f)
{
    for (T& c : coeff)
        c = Zero<T>();
}

template<class T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_PreInfinity(kInternalWrapModeClamp), m_PostInfinity(kInternalWrapModeClamp),
      m_RotationOrder(math::kRotationOrderZXY)
{
}

template<class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    m_Cache.Invalidate();
    m_ClampCache.Invalidate();
}

template<class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const
{
    const Keyframe& l = m_Curve[lhs];
    const Keyframe& r = m_Curve[rhs];
    cache.index = lhs;
    cache.time = l.time + timeOffset;
    cache.timeEnd = timeOffset + r.time;

    float dx = r.time - l.time;
    dx = dx < 0.0001f ? 0.0001f : dx;
    const T dy = r.value - l.value;
    const T m0 = l.outSlope;
    const T m1 = r.inSlope;
    const T a = m0 * dx;
    const T c = m1 * dx;
    const float q = 1.0f / (dx * dx);
    cache.coeff[0] = ((a + c) - dy - dy) * q / dx;
    cache.coeff[1] = ((dy + dy) + dy - a - a - c) * q;
    cache.coeff[2] = m0;
    cache.coeff[3] = l.value;
    SetupStepped(cache.coeff, l, r);
}

template<class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const
{
    const int n = GetKeyCount();
    const int h = cache.index;
    int found = -2;
    if (h >= 0 && h < n)
    {
        const float keyTime = m_Curve[h].time;
        if (t > keyTime)
        {
            for (int i = h + 1; i <= h + 3 && i < n; ++i)
            {
                if (m_Curve[i].time > t)
                {
                    found = i - 1;
                    break;
                }
            }
        }
        else if (t == keyTime)
        {
            found = h;
        }
        else if (t < keyTime)
        {
            if (h >= 1 && t >= m_Curve[h - 1].time)
                found = h - 1;
            else if (h >= 2 && t >= m_Curve[h - 2].time)
                found = h - 2;
        }
    }
    if (found == -2)
    {
        // First key whose time is greater than t.
        int first = 0, count = n;
        while (count > 0)
        {
            const int half = count >> 1;
            if (!(t < m_Curve[first + half].time))
            {
                first += half + 1;
                count -= half + 1;
            }
            else
            {
                count = half;
            }
        }
        found = first - 1;
    }
    // Callers pass times inside the keys; a time before the first key still
    // selects the first segment rather than an index outside the array.
    lhs = found < 0 ? 0 : found;
    rhs = lhs + 1 < n ? lhs + 1 : n - 1;
}

template<class T>
T AnimationCurveTpl<T>::EvaluateMiss(float t, Cache& cache) const
{
    const int n = GetKeyCount();
    if (n == 0)
        return Zero<T>();
    const float b = m_Curve[0].time;
    const float e = m_Curve[n - 1].time;
    if (!IsFinite(b) || !IsFinite(e))
        return Zero<T>();

    // Keys that all share one time leave no period to repeat or mirror:
    // every mode holds the end values, as clamp does.
    const bool hasLength = e > b;
    if (!(t >= e) && !(t < b))
    {
        int lhs, rhs;
        FindIndexForSampling(cache, t, lhs, rhs);
        CalculateCacheData(cache, lhs, rhs, 0.0f);
        return EvaluateCachePolynomial<T>(cache, t);
    }
    const int mode = t >= e ? m_PostInfinity : m_PreInfinity;
    if (mode == kInternalWrapModeClamp || !hasLength)
    {
        if (t >= e)
        {
            SetConstantCache<T>(cache, e, kInfinity, m_Curve[n - 1].value);
            return m_Curve[n - 1].value;
        }
        SetConstantCache<T>(cache, t - 1000.0f, b, m_Curve[0].value);
        return m_Curve[0].value;
    }
    if (mode == kInternalWrapModeRepeat)
    {
        const float length = e - b;
        float w = (t - b) - length * std::floor((t - b) / length) + b;
        w = w < b ? b : (w > e ? e : w);
        int lhs, rhs;
        FindIndexForSampling(cache, w, lhs, rhs);
        CalculateCacheData(cache, lhs, rhs, t - w);
        return EvaluateCachePolynomial<T>(cache, t);
    }
    T out;
    EvaluateWithoutCache(t, out);
    return out;
}

template<class T>
T AnimationCurveTpl<T>::EvaluateClamp(float t, Cache* inCache) const
{
    const int n = GetKeyCount();
    if (n == 1)
        return m_Curve[0].value;
    if (n == 0)
        return Zero<T>();
    Cache& cache = inCache != nullptr ? *inCache : m_ClampCache;
    if (cache.time <= t && t < cache.timeEnd)
        return EvaluateCachePolynomial<T>(cache, t);
    const float b = m_Curve[0].time;
    const float e = m_Curve[n - 1].time;
    if (t > e || (t >= e && !(e > b)))
    {
        SetConstantCache<T>(cache, e, kInfinity, m_Curve[n - 1].value);
        return m_Curve[n - 1].value;
    }
    if (t < b)
    {
        SetConstantCache<T>(cache, t - 1000.0f, b, m_Curve[0].value);
        return m_Curve[0].value;
    }
    int lhs, rhs;
    FindIndexForSampling(cache, t, lhs, rhs);
    CalculateCacheData(cache, lhs, rhs, 0.0f);
    return EvaluateCachePolynomial<T>(cache, t);
}

template<class T>
float AnimationCurveTpl<T>::WrapTime(float t) const
{
    const int n = GetKeyCount();
    if (n == 0)
        return t;
    const float b = m_Curve[0].time;
    const float e = m_Curve[n - 1].time;
    int mode;
    if (t < b)
        mode = m_PreInfinity;
    else if (t > e)
        mode = m_PostInfinity;
    else
        return t;

    const float length = e - b;
    if (mode == kInternalWrapModeClamp || !(length > 0.0f))
        return t < b ? b : e;
    const float a = t - b;
    if (mode == kInternalWrapModePingPong)
    {
        const float twice = 2.0f * length;
        const float x = a - twice * std::floor(a / twice) - length;
        return length - std::fabs(x) + b;
    }
    return a - length * std::floor(a / length) + b;
}

template<class T>
void AnimationCurveTpl<T>::EvaluateWithoutCache(float t, T& out) const
{
    const int n = GetKeyCount();
    if (n == 0)
    {
        out = Zero<T>();
        return;
    }
    if (n == 1)
    {
        out = m_Curve[0].value;
        return;
    }
    const float b = m_Curve[0].time;
    const float e = m_Curve[n - 1].time;
    if (!(e > b) && IsFinite(b))
    {
        // All keys at one time: the end values, as clamp gives them.
        out = t < b ? m_Curve[0].value : m_Curve[n - 1].value;
        return;
    }
    float w = WrapTime(t);
    w = w < b ? b : (w > e ? e : w);
    int lhs, rhs;
    FindIndexForSampling(m_Cache, w, lhs, rhs);
    const Keyframe& l = m_Curve[lhs];
    const Keyframe& r = m_Curve[rhs];

    const float dx = r.time - l.time;
    float s;
    T m0, m1;
    if (dx != 0.0f)
    {
        s = (w - l.time) / dx;
        m0 = l.outSlope * dx;
        m1 = dx * r.inSlope;
    }
    else
    {
        s = 0.0f;
        m0 = Zero<T>();
        m1 = Zero<T>();
    }
    out = CurveInternal::Hermite(s, l.value, m0, m1, r.value);
    HandleSteppedCurve(l, r, out);
}

template<class T>
int AnimationCurveTpl<T>::FindIndex(float t) const
{
    const int n = GetKeyCount();
    if (n == 0 || t <= m_Curve[0].time || t >= m_Curve[n - 1].time)
        return -1;
    return SegmentFromLowerBound(t);
}

template<class T>
int AnimationCurveTpl<T>::SegmentFromLowerBound(float t) const
{
    const int n = GetKeyCount();
    const int first = CurveInternal::LowerBound(*this, t);
    const int index = std::min(n - 2, first - 1);
    return index < 0 ? 0 : index;
}

template<class T>
int AnimationCurveTpl<T>::FindIndex(const Cache& cache, float t) const
{
    const int n = GetKeyCount();
    const int h = cache.index;
    if (h >= 0 && h < n)
    {
        if (t > m_Curve[h].time)
        {
            if (h + 3 < n)
            {
                if (t < m_Curve[h + 1].time)
                    return h;
                if (t < m_Curve[h + 2].time)
                    return h + 1;
                if (t < m_Curve[h + 3].time)
                    return h + 2;
            }
        }
        else if (h >= 3)
        {
            if (t > m_Curve[h - 1].time)
                return h - 1;
            if (t > m_Curve[h - 2].time)
                return h - 2;
            if (t > m_Curve[h - 3].time)
                return h - 3;
        }
    }
    return SegmentFromLowerBound(t);
}

template<class T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& inKey)
{
    // The key may lie in this curve's own storage, which the insertion moves.
    const Keyframe key = inKey;
    InvalidateCache();
    int first = 0, count = GetKeyCount();
    while (count > 0)
    {
        const int half = count >> 1;
        if (key.time > m_Curve[first + half].time)
        {
            first += half + 1;
            count -= half + 1;
        }
        else
        {
            count = half;
        }
    }
    if (first < GetKeyCount() && !(m_Curve[first].time > key.time))
        return -1;
    m_Curve.insert(m_Curve.begin() + first, key);
    return first;
}

template<class T>
void AnimationCurveTpl<T>::RemoveKeys(Keyframe* first, Keyframe* last)
{
    InvalidateCache();
    m_Curve.erase(first, last);
}

template<class T>
void AnimationCurveTpl<T>::Assign(const Keyframe* first, const Keyframe* last)
{
    if (first < m_Curve.end() && last > m_Curve.begin())
    {
        // A range of this curve's own keys: copy it out before the storage
        // is overwritten.
        KeyframeContainer copy;
        copy.assign(first, last);
        m_Curve.assign(copy.begin(), copy.end());
    }
    else
    {
        m_Curve.assign(first, last);
    }
    StripInvalidKeys();
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::StripInvalidKeys()
{
    size_t kept = 0;
    for (size_t i = 0; i < m_Curve.size(); ++i)
    {
        const Keyframe& key = m_Curve[i];
        if (!IsFinite(key.time) || !IsFiniteValue(key.value))
            continue;
        if (kept != i)
            m_Curve[kept] = key;
        ++kept;
    }
    m_Curve.resize_uninitialized(kept);
}

template<class T>
void AnimationCurveTpl<T>::Sort()
{
    std::stable_sort(m_Curve.begin(), m_Curve.end(), TimeLess<Keyframe>);
    InvalidateCache();
}

template<class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve[0].time, m_Curve[m_Curve.size() - 1].time);
}

template<class T>
void AnimationCurveTpl<T>::SetPreInfinity(WrapMode mode)
{
    m_PreInfinity = ToInternalInfinity(mode);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::SetPostInfinity(WrapMode mode)
{
    m_PostInfinity = ToInternalInfinity(mode);
    InvalidateCache();
}

template<class T>
void AnimationCurveTpl<T>::ValidateAfterRead()
{
    // Evaluation and every editing tool rely on finite, ascending key times.
    StripInvalidKeys();
    if (!std::is_sorted(m_Curve.begin(), m_Curve.end(), TimeLess<Keyframe>))
    {
        WarningString("An animation curve was read with its keys out of time order; they have been sorted.");
        Sort();
    }
    if (!IsValidRotationOrder(m_RotationOrder))
    {
        WarningString(Format("An animation curve was read with the unknown rotation order %d; ZXY is used instead.",
                             m_RotationOrder));
        m_RotationOrder = math::kRotationOrderZXY;
    }
    InvalidateCache();
}

template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;

void ScaleCurveValue(AnimationCurveTpl<float>& curve, float scale)
{
    for (KeyframeTpl<float>& key : curve.GetKeys())
    {
        key.value *= scale;
        key.inSlope *= scale;
        key.outSlope *= scale;
    }
    curve.InvalidateCache();
}

void OffsetCurveValue(AnimationCurveTpl<float>& curve, float offset)
{
    for (KeyframeTpl<float>& key : curve.GetKeys())
        key.value += offset;
    curve.InvalidateCache();
}

void ScaleCurveTime(AnimationCurveTpl<float>& curve, float scale)
{
    for (KeyframeTpl<float>& key : curve.GetKeys())
    {
        key.time *= scale;
        key.inSlope /= scale;
        key.outSlope /= scale;
    }
    curve.InvalidateCache();
}

void OffsetCurveTime(AnimationCurveTpl<float>& curve, float offset)
{
    for (KeyframeTpl<float>& key : curve.GetKeys())
        key.time += offset;
    curve.InvalidateCache();
}

void SetupStepped(float* coeff, const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs)
{
    if (IsStep(lhs.outSlope) || IsStep(rhs.inSlope))
    {
        coeff[0] = coeff[1] = coeff[2] = 0.0f;
        coeff[3] = lhs.value;
    }
}

void SetupStepped(Vector3f* coeff, const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs)
{
    for (int i = 0; i < 3; ++i)
    {
        if (IsStep(lhs.outSlope[i]) || IsStep(rhs.inSlope[i]))
        {
            coeff[0][i] = coeff[1][i] = coeff[2][i] = 0.0f;
            coeff[3][i] = lhs.value[i];
        }
    }
}

void SetupStepped(Quaternionf* coeff, const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs)
{
    if (IsQuaternionStepped(lhs, rhs))
    {
        coeff[0] = coeff[1] = coeff[2] = Quaternionf(0.0f, 0.0f, 0.0f, 0.0f);
        coeff[3] = lhs.value;
    }
}

void HandleSteppedCurve(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float& value)
{
    if (IsStep(lhs.outSlope) || IsStep(rhs.inSlope))
        value = lhs.value;
}

void HandleSteppedCurve(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f& value)
{
    for (int i = 0; i < 3; ++i)
        if (IsStep(lhs.outSlope[i]) || IsStep(rhs.inSlope[i]))
            value[i] = lhs.value[i];
}

void HandleSteppedCurve(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs, Quaternionf& value)
{
    if (IsQuaternionStepped(lhs, rhs))
        value = lhs.value;
}

void HandleSteppedTangent(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float& tangent)
{
    if (IsStep(lhs.outSlope) || IsStep(rhs.inSlope))
        tangent = kInfinity;
}

void HandleSteppedTangent(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f& tangent)
{
    for (int i = 0; i < 3; ++i)
        if (IsStep(lhs.outSlope[i]) || IsStep(rhs.inSlope[i]))
            tangent[i] = kInfinity;
}

void HandleSteppedTangent(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs,
                          Quaternionf& tangent)
{
    for (int i = 0; i < 4; ++i)
        if (IsStep(lhs.outSlope[i]) || IsStep(rhs.inSlope[i]))
            tangent[i] = kInfinity;
}

#pragma once

#include <utility>

#include "Runtime/Math/EulerRotation.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The public wrap modes that callers and scripts use. Scripts pass any
// number, so every number is a value of the type.
enum WrapMode : int
{
    kWrapModeDefault = 0,
    kWrapModeClamp = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8
};

// The wrap modes as a curve stores and serializes them. A stored number
// is read whole, so every number is a value of the type.
enum InternalWrapMode : int
{
    kInternalWrapModePingPong = 0,
    kInternalWrapModeRepeat = 1,
    kInternalWrapModeClamp = 2,
    kInternalWrapModeDefault = 3
};

InternalWrapMode ToInternalInfinity(WrapMode mode);
WrapMode FromInternalInfinity(InternalWrapMode mode);

// One key: the value at a time and the slopes with which the curve arrives
// and leaves. A slope component of +infinity marks a step. Written to files
// field by field, so the layout is fixed.
template<class T>
struct KeyframeTpl
{
    float time;
    T value;
    T inSlope;
    T outSlope;

    KeyframeTpl() = default;
    KeyframeTpl(float inTime, const T& inValue);

    static const char* GetTypeString() { return "Keyframe"; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
    }
};
static_assert(sizeof(KeyframeTpl<float>) == 16, "a float key is four floats in files");
static_assert(sizeof(KeyframeTpl<Vector3f>) == 40, "a vector key is ten floats in files");
static_assert(sizeof(KeyframeTpl<Quaternionf>) == 52, "a quaternion key is thirteen floats in files");

// A keyframed curve: keys sorted by ascending, distinct time, cubic Hermite
// segments between them and wrap modes before and after. Evaluation writes
// a cache holding the polynomial of the segment last used; threads that
// evaluate one curve together pass caches of their own.
template<class T>
class AnimationCurveTpl
{
public:
    typedef KeyframeTpl<T> Keyframe;
    typedef dynamic_array<Keyframe, 4> KeyframeContainer;
    typedef T value_type;

    // The polynomial ((coeff[0] u + coeff[1]) u + coeff[2]) u + coeff[3] in
    // u = t - time, valid for time <= t < timeEnd. index is the left key of
    // the segment and the hint of the next search.
    struct Cache
    {
        int index;
        float time;
        float timeEnd;
        T coeff[4];

        Cache();
        void Invalidate()
        {
            time = Vector3f::infinity;
            index = 0;
        }
    };

    AnimationCurveTpl();

    static const char* GetTypeString() { return "AnimationCurve"; }

    T Evaluate(float t, Cache* cache = nullptr) const;
    T EvaluateClamp(float t, Cache* cache = nullptr) const;
    void EvaluateWithoutCache(float t, T& out) const;

    // t unchanged for a curve without keys.
    float WrapTime(float t) const;
    void FindIndexForSampling(const Cache& cache, float t, int& lhs, int& rhs) const;
    void CalculateCacheData(Cache& cache, int lhs, int rhs, float timeOffset) const;
    int FindIndex(float t) const;
    int FindIndex(const Cache& cache, float t) const;

    // Inserts in time order; the index, or -1 when a key has that time.
    int AddKey(const Keyframe& key);
    // Appends without any check and leaves the caches alone, for keys that
    // arrive in time order.
    void AddKeyBackFast(const Keyframe& key) { m_Curve.push_back(key); }
    void RemoveKeys(Keyframe* first, Keyframe* last);
    // Copies the keys as given (no sorting), then strips invalid ones.
    void Assign(const Keyframe* first, const Keyframe* last);
    void Assign(const Keyframe& key) { Assign(&key, &key + 1); }
    // Removes keys whose time or value is infinite or NaN.
    void StripInvalidKeys();
    // Keys with equal times keep their order.
    void Sort();

    // (first key time, last key time); (+infinity, -infinity) when empty.
    std::pair<float, float> GetRange() const;

    void SetPreInfinity(WrapMode mode);
    void SetPostInfinity(WrapMode mode);
    WrapMode GetPreInfinity() const { return FromInternalInfinity(static_cast<InternalWrapMode>(m_PreInfinity)); }
    WrapMode GetPostInfinity() const { return FromInternalInfinity(static_cast<InternalWrapMode>(m_PostInfinity)); }

    math::RotationOrder GetRotationOrder() const { return static_cast<math::RotationOrder>(m_RotationOrder); }
    void SetRotationOrder(math::RotationOrder order) { m_RotationOrder = order; }

    void InvalidateCache();

    int GetKeyCount() const { return static_cast<int>(m_Curve.size()); }
    Keyframe& GetKey(int index) { return m_Curve[index]; }
    const Keyframe& GetKey(int index) const { return m_Curve[index]; }
    KeyframeContainer& GetKeys() { return m_Curve; }
    const KeyframeContainer& GetKeys() const { return m_Curve; }
    void ResizeUninitialized(int size) { m_Curve.resize_uninitialized(static_cast<size_t>(size)); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Align();
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
        transfer.Transfer(m_RotationOrder, "m_RotationOrder");
        if (transfer.IsReading())
            ValidateAfterRead();
    }

    // Public so that hand-written readers can apply the same checks:
    // sorts out-of-order keys, strips invalid ones, resets an unknown
    // rotation order to ZXY (both with a warning) and invalidates the caches.
    void ValidateAfterRead();

    mutable Cache m_Cache;
    mutable Cache m_ClampCache;
    KeyframeContainer m_Curve;
    int m_PreInfinity;
    int m_PostInfinity;
    int m_RotationOrder;

private:
    T EvaluateMiss(float t, Cache& cache) const;
    // max(0, min(n - 2, lb - 1)) with lb the first key not before t.
    int SegmentFromLowerBound(float t) const;
};

template<class T>
inline T EvaluateCachePolynomial(const typename AnimationCurveTpl<T>::Cache& cache, float t)
{
    const float u = t - cache.time;
    return ((cache.coeff[0] * u + cache.coeff[1]) * u + cache.coeff[2]) * u + cache.coeff[3];
}

template<class T>
inline T AnimationCurveTpl<T>::Evaluate(float t, Cache* cache) const
{
    if (m_Curve.size() == 1)
        return m_Curve[0].value;
    Cache& c = cache != nullptr ? *cache : m_Cache;
    if (c.time <= t && t < c.timeEnd)
        return EvaluateCachePolynomial<T>(c, t);
    return EvaluateMiss(t, c);
}

void ScaleCurveValue(AnimationCurveTpl<float>& curve, float scale);
void OffsetCurveValue(AnimationCurveTpl<float>& curve, float offset);
void ScaleCurveTime(AnimationCurveTpl<float>& curve, float scale);
void OffsetCurveTime(AnimationCurveTpl<float>& curve, float offset);

// The stepped rule for one segment lhs -> rhs: a +infinity out-slope of lhs
// or in-slope of rhs holds lhs's value over the segment (per component for
// vectors, the whole value for quaternions).
void SetupStepped(float* coeff, const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs);
void SetupStepped(Vector3f* coeff, const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs);
void SetupStepped(Quaternionf* coeff, const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs);
void HandleSteppedCurve(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float& value);
void HandleSteppedCurve(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f& value);
void HandleSteppedCurve(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs, Quaternionf& value);
void HandleSteppedTangent(const KeyframeTpl<float>& lhs, const KeyframeTpl<float>& rhs, float& tangent);
void HandleSteppedTangent(const KeyframeTpl<Vector3f>& lhs, const KeyframeTpl<Vector3f>& rhs, Vector3f& tangent);
void HandleSteppedTangent(const KeyframeTpl<Quaternionf>& lhs, const KeyframeTpl<Quaternionf>& rhs,
                          Quaternionf& tangent);

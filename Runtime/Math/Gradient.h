#pragma once

#include <cstdint>

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Simd/vec-pix.h"

// How neighbouring keys are joined. Stored as a 32-bit int and settable to
// any value; evaluation treats every non-zero value as fixed.
enum GradientMode : int32_t
{
    kGradientModeBlend = 0, // linear interpolation between neighbouring keys
    kGradientModeFixed = 1, // each key's value holds up to and including its time
};

// A gradient sampled into 8-bit colours for evaluating very many values per
// frame: integer blending with one multiply per channel.
struct OptimizedGradient
{
    enum
    {
        kMaxSamples = 16
    };

    ColorRGBA32 m_Colors[kMaxSamples];  // the gradient's colour at each sample time
    float m_Times[kMaxSamples];         // ascending; the last one in use is 1, the tail up to a multiple of four too
    float m_InvTimeDeltas[kMaxSamples]; // entry i >= 1: 1 / (m_Times[i] - m_Times[i - 1])
    uint32_t m_KeyCount;                // samples in use

    // Four colours at the four times t (expected in [0, 1]).
    template<GradientMode kMode>
    math::pix4 Evaluate(const math::float4& t) const;
};

// A fixed-size colour ramp over [0, 1]: up to eight colour keys and,
// independently, up to eight alpha keys. Colour key i keeps its r, g, b in
// m_Keys[i], alpha key i its alpha in m_Keys[i].a. Times are 16-bit fixed
// point (time * 65535), kept sorted by the setters.
class Gradient
{
public:
    enum
    {
        kMaxKeys = 8
    };

    struct ColorKey
    {
        ColorRGBAf color; // its alpha is ignored
        float time;
        ColorKey() = default;
        ColorKey(const ColorRGBAf& c, float t) : color(c), time(t) {}
    };
    struct AlphaKey
    {
        float alpha;
        float time;
        AlphaKey() = default;
        AlphaKey(float a, float t) : alpha(a), time(t) {}
    };

    // Opaque white: two white keys of each kind at 0 and 1, blend mode.
    Gradient();

    void SetKeys(const ColorKey* colorKeys, unsigned colorCount, const AlphaKey* alphaKeys, unsigned alphaCount);
    // Keeps the first eight keys, stores them sorted by time; fewer than two
    // become a constant gradient of key 0 (of the colour already in slot 0
    // when none is given).
    void SetColorKeys(const ColorKey* keys, unsigned count);
    void SetAlphaKeys(const AlphaKey* keys, unsigned count);

    void SwapColorKeys(int i, int j);
    void SwapAlphaKeys(int i, int j);

    // A key set with fewer than two keys becomes key 0 held over [0, 1].
    void ValidateColorKeys();
    void ValidateAlphaKeys();

    // Two equal keys of each kind at 0 and 1: the gradient is c everywhere.
    void SetConstantColor(const ColorRGBAf& c);

    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    void SetNumColorKeys(int count) { m_NumColorKeys = static_cast<uint8_t>(count); }
    void SetNumAlphaKeys(int count) { m_NumAlphaKeys = static_cast<uint8_t>(count); }
    ColorRGBAf& GetKey(int index) { return m_Keys[index]; }
    const ColorRGBAf& GetKey(int index) const { return m_Keys[index]; }
    uint16_t& GetColorTime(int index) { return m_ColorTimes[index]; }
    uint16_t GetColorTime(int index) const { return m_ColorTimes[index]; }
    uint16_t& GetAlphaTime(int index) { return m_AlphaTimes[index]; }
    uint16_t GetAlphaTime(int index) const { return m_AlphaTimes[index]; }
    GradientMode GetMode() const { return m_Mode; }
    void SetMode(GradientMode mode) { m_Mode = mode; }

    // Four colours (lanes of r, g, b, a) at the four times t.
    template<GradientMode kMode>
    math::floatNx4 EvaluateHDR(const math::float4& t) const;

    // The colour at time t in the gradient's mode, as bytes.
    ColorRGBA32 Evaluate(float t) const;

    void InitializeOptimized(OptimizedGradient& out) const;

    // The fixed-point form of a time: clamped to [0, 1], NaN read as 0.
    static uint16_t TimeToFixed(float time);

    static const char* GetTypeString() { return "Gradient"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Bounds key counts read from data: more than eight keys are cut to
    // eight with a warning (nothing beyond the eighth slot exists), fewer
    // than two are repaired to two.
    void ValidateKeyCountsAfterRead();

private:
    ColorRGBAf m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
    GradientMode m_Mode;
};
static_assert(sizeof(Gradient) == 168, "Gradient is eight float colours, sixteen 16-bit times, two counts and a mode");
static_assert(sizeof(OptimizedGradient) == 196, "OptimizedGradient holds sixteen samples and a count");

template<class TransferFunction>
void Gradient::Transfer(TransferFunction& transfer)
{
    static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                          "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                          "atime4", "atime5", "atime6", "atime7"};

    transfer.SetVersion(2);
    if (transfer.IsReading() && transfer.IsVersionSmallerOrEqual(1))
    {
        // Older data keeps the keys as 8-bit colours.
        for (int i = 0; i < kMaxKeys; ++i)
        {
            ColorRGBA32 key(m_Keys[i]);
            transfer.Transfer(key, kKeyNames[i]);
            m_Keys[i] = ColorRGBAf(key);
        }
    }
    else
    {
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_Keys[i], kKeyNames[i]);
    }
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
    int32_t mode = m_Mode;
    transfer.Transfer(mode, "m_Mode");
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
    transfer.Align();
    if (transfer.IsReading())
    {
        m_Mode = static_cast<GradientMode>(mode);
        ValidateKeyCountsAfterRead();
    }
}

namespace gradient_detail
{
inline __m128i Broadcast(const ColorRGBA32& c)
{
    return _mm_set1_epi32(int(c.GetUInt32()));
}
inline __m128i SelectInt(__m128i a, __m128i b, __m128 mask)
{
    const __m128i m = _mm_castps_si128(mask);
    return _mm_or_si128(_mm_andnot_si128(m, a), _mm_and_si128(m, b));
}
inline math::pix4 OpaqueWhite()
{
    return math::pix4(_mm_set1_epi32(-1));
}
} // namespace gradient_detail

template<>
inline math::pix4 OptimizedGradient::Evaluate<kGradientModeBlend>(const math::float4& t) const
{
    const int count = int(m_KeyCount);
    if (count < 2)
        return gradient_detail::OpaqueWhite();
    int i = 1;
    while (i < count && _mm_movemask_ps(_mm_cmple_ps(t.p, _mm_set1_ps(m_Times[i]))) == 0)
        ++i;
    if (i == count)
        return gradient_detail::OpaqueWhite();

    __m128i result = _mm_setzero_si128();
    __m128 pending = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (; i < count; ++i)
    {
        const __m128 from = _mm_sub_ps(t.p, _mm_set1_ps(m_Times[i - 1]));
        const __m128 clamped = _mm_min_ps(_mm_max_ps(from, _mm_setzero_ps()), _mm_set1_ps(1.0f));
        __m128i w =
            math::detail::cvtt(_mm_mul_ps(_mm_mul_ps(clamped, _mm_set1_ps(m_InvTimeDeltas[i])), _mm_set1_ps(255.0f)));
        // Beyond the last sample the product passes 255, which would spill
        // into the neighbouring channels of the packed weight.
        w = math::detail::imin(math::detail::imax(w, _mm_setzero_si128()), _mm_set1_epi32(255));
        const math::pix4 c = math::lerp(math::pix4(gradient_detail::Broadcast(m_Colors[i - 1])),
                                        math::pix4(gradient_detail::Broadcast(m_Colors[i])), math::int4(w));
        result = gradient_detail::SelectInt(result, c.p, pending);
        pending = _mm_andnot_ps(_mm_cmplt_ps(t.p, _mm_set1_ps(m_Times[i])), pending);
        if (_mm_movemask_ps(pending) == 0)
            break;
    }
    return math::pix4(result);
}

template<>
inline math::pix4 OptimizedGradient::Evaluate<kGradientModeFixed>(const math::float4& t) const
{
    const int count = int(m_KeyCount);
    int j = 0;
    while (j < count && _mm_movemask_ps(_mm_cmple_ps(t.p, _mm_set1_ps(m_Times[j]))) == 0)
        ++j;
    if (j == count)
        return gradient_detail::OpaqueWhite();

    __m128i result = _mm_setzero_si128();
    __m128 pending = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (; j < count && _mm_movemask_ps(pending) != 0; ++j)
    {
        const __m128 settle = _mm_and_ps(pending, _mm_cmplt_ps(t.p, _mm_set1_ps(m_Times[j])));
        result = gradient_detail::SelectInt(result, gradient_detail::Broadcast(m_Colors[j]), settle);
        pending = _mm_andnot_ps(settle, pending);
    }
    // At or beyond the last time: the last sample.
    return math::pix4(gradient_detail::SelectInt(result, gradient_detail::Broadcast(m_Colors[count - 1]), pending));
}

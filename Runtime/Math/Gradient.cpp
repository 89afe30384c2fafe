#include "Runtime/Math/Gradient.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"

namespace
{
const float kInvFixedTimeScale = 1.5259022e-05f; // 0x37800080, the float nearest 1 / 65535

// Adjacent-exchange sort of the first count keys by their 16-bit times:
// equal times keep their order. swapKeys exchanges keys j and j + 1.
template<class SwapKeys>
void SortByTime(const uint16_t* times, int count, SwapKeys swapKeys)
{
    int j = 0;
    while (j + 1 < count)
    {
        if (times[j + 1] < times[j])
        {
            swapKeys(j, j + 1);
            if (j > 0)
                --j;
        }
        else
        {
            ++j;
        }
    }
}

inline int KeyCountForEvaluation(uint8_t stored)
{
    return stored > int(Gradient::kMaxKeys) ? int(Gradient::kMaxKeys) : int(stored);
}

inline __m128 Select(__m128 a, __m128 b, __m128 mask)
{
    return _mm_or_ps(_mm_andnot_ps(mask, a), _mm_and_ps(mask, b));
}

// Evaluates one key set (colour: channels 0 to 2, alpha: channel 3) at the
// times s, given in key units, into out. Each lane settles at its own
// segment; a lane that finds no key at or after it (only a NaN, which the
// clamp already maps to the first time) takes the last one.
template<bool kFixed>
void EvaluateKeySet(const ColorRGBAf* keys, const uint16_t* times, int n, int firstChannel, int lastChannel, __m128 s,
                    __m128* out)
{
    // MAXPS returns its second operand for a NaN lane: a NaN time reads as the first key's time.
    const __m128 c = _mm_min_ps(_mm_max_ps(s, _mm_set1_ps(float(times[0]))), _mm_set1_ps(float(times[n - 1])));

    int j = kFixed ? 0 : 1;
    while (j < n - 1 && _mm_movemask_ps(_mm_cmple_ps(c, _mm_set1_ps(float(times[j])))) == 0)
        ++j;

    __m128 pending = _mm_castsi128_ps(_mm_set1_epi32(-1));
    for (;; ++j)
    {
        const __m128 tj = _mm_set1_ps(float(times[j]));
        const __m128 settle = j == n - 1 ? pending : _mm_and_ps(pending, _mm_cmple_ps(c, tj));
        if (_mm_movemask_ps(settle) != 0)
        {
            if (kFixed)
            {
                for (int ch = firstChannel; ch < lastChannel; ++ch)
                    out[ch] = Select(out[ch], _mm_set1_ps(keys[j].GetPtr()[ch]), settle);
            }
            else
            {
                const __m128 t0 = _mm_set1_ps(float(times[j - 1]));
                const __m128 span = _mm_max_ps(_mm_sub_ps(tj, t0), _mm_set1_ps(1e-6f));
                // Times read from data need not be sorted: the weight stays in [0, 1].
                __m128 f = _mm_min_ps(_mm_div_ps(_mm_sub_ps(c, t0), span), _mm_set1_ps(1.0f));
                f = _mm_max_ps(f, _mm_setzero_ps());
                for (int ch = firstChannel; ch < lastChannel; ++ch)
                {
                    const __m128 k0 = _mm_set1_ps(keys[j - 1].GetPtr()[ch]);
                    const __m128 k1 = _mm_set1_ps(keys[j].GetPtr()[ch]);
                    const __m128 v = _mm_add_ps(k0, _mm_mul_ps(_mm_sub_ps(k1, k0), f));
                    out[ch] = Select(out[ch], v, settle);
                }
            }
            pending = _mm_andnot_ps(settle, pending);
        }
        if (j == n - 1 || _mm_movemask_ps(pending) == 0)
            break;
    }
}
} // namespace

Gradient::Gradient()
{
    for (int i = 0; i < kMaxKeys; ++i)
    {
        m_Keys[i] = i < 2 ? ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f) : ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f);
        m_ColorTimes[i] = 0;
        m_AlphaTimes[i] = 0;
    }
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
    m_Mode = kGradientModeBlend;
}

uint16_t Gradient::TimeToFixed(float time)
{
    // The comparison form of the clamp lets a NaN through; it is read as 0.
    if (!(time > 0.0f))
        return 0;
    return static_cast<uint16_t>(clamp01(time) * 65535.0f + 0.5f);
}

void Gradient::SetKeys(const ColorKey* colorKeys, unsigned colorCount, const AlphaKey* alphaKeys, unsigned alphaCount)
{
    SetColorKeys(colorKeys, colorCount);
    SetAlphaKeys(alphaKeys, alphaCount);
}

void Gradient::SetColorKeys(const ColorKey* keys, unsigned count)
{
    const int n = count > unsigned(kMaxKeys) ? kMaxKeys : int(count);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].r = keys[i].color.r;
        m_Keys[i].g = keys[i].color.g;
        m_Keys[i].b = keys[i].color.b;
        m_ColorTimes[i] = TimeToFixed(keys[i].time);
    }
    m_NumColorKeys = static_cast<uint8_t>(n);
    if (n >= 2)
        SortByTime(m_ColorTimes, n, [this](int i, int j) { SwapColorKeys(i, j); });
    else
        ValidateColorKeys();
}

void Gradient::SetAlphaKeys(const AlphaKey* keys, unsigned count)
{
    const int n = count > unsigned(kMaxKeys) ? kMaxKeys : int(count);
    for (int i = 0; i < n; ++i)
    {
        m_Keys[i].a = keys[i].alpha;
        m_AlphaTimes[i] = TimeToFixed(keys[i].time);
    }
    m_NumAlphaKeys = static_cast<uint8_t>(n);
    if (n >= 2)
        SortByTime(m_AlphaTimes, n, [this](int i, int j) { SwapAlphaKeys(i, j); });
    else
        ValidateAlphaKeys();
}

void Gradient::SwapColorKeys(int i, int j)
{
    ColorRGBAf& a = m_Keys[i];
    ColorRGBAf& b = m_Keys[j];
    const ColorRGBAf t = a;
    a.r = b.r;
    a.g = b.g;
    a.b = b.b;
    b.r = t.r;
    b.g = t.g;
    b.b = t.b;
    const uint16_t time = m_ColorTimes[i];
    m_ColorTimes[i] = m_ColorTimes[j];
    m_ColorTimes[j] = time;
}

void Gradient::SwapAlphaKeys(int i, int j)
{
    const float a = m_Keys[i].a;
    m_Keys[i].a = m_Keys[j].a;
    m_Keys[j].a = a;
    const uint16_t time = m_AlphaTimes[i];
    m_AlphaTimes[i] = m_AlphaTimes[j];
    m_AlphaTimes[j] = time;
}

void Gradient::ValidateColorKeys()
{
    if (m_NumColorKeys >= 2)
        return;
    m_NumColorKeys = 2;
    m_Keys[1].r = m_Keys[0].r;
    m_Keys[1].g = m_Keys[0].g;
    m_Keys[1].b = m_Keys[0].b;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
}

void Gradient::ValidateAlphaKeys()
{
    if (m_NumAlphaKeys >= 2)
        return;
    m_NumAlphaKeys = 2;
    m_Keys[1].a = m_Keys[0].a;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
}

void Gradient::ValidateKeyCountsAfterRead()
{
    if (m_NumColorKeys > kMaxKeys)
    {
        WarningString(Format("Gradient data holds %d color keys, more than %d; only the first %d are used",
                             int(m_NumColorKeys), int(kMaxKeys), int(kMaxKeys)));
        m_NumColorKeys = kMaxKeys;
    }
    if (m_NumAlphaKeys > kMaxKeys)
    {
        WarningString(Format("Gradient data holds %d alpha keys, more than %d; only the first %d are used",
                             int(m_NumAlphaKeys), int(kMaxKeys), int(kMaxKeys)));
        m_NumAlphaKeys = kMaxKeys;
    }
    ValidateColorKeys();
    ValidateAlphaKeys();
}

void Gradient::SetConstantColor(const ColorRGBAf& c)
{
    // Two equal keys, so that every reader and evaluator sees a valid key set.
    m_Keys[0] = c;
    m_Keys[1] = c;
    m_ColorTimes[0] = 0;
    m_ColorTimes[1] = 65535;
    m_AlphaTimes[0] = 0;
    m_AlphaTimes[1] = 65535;
    m_NumColorKeys = 2;
    m_NumAlphaKeys = 2;
}

template<GradientMode kMode>
math::floatNx4 Gradient::EvaluateHDR(const math::float4& t) const
{
    constexpr bool kFixed = kMode != kGradientModeBlend;
    __m128 out[4] = {_mm_set1_ps(1.0f), _mm_set1_ps(1.0f), _mm_set1_ps(1.0f), _mm_set1_ps(1.0f)};
    const __m128 s = _mm_mul_ps(t.p, _mm_set1_ps(65535.0f));

    const int colorCount = KeyCountForEvaluation(m_NumColorKeys);
    if (colorCount >= 2)
        EvaluateKeySet<kFixed>(m_Keys, m_ColorTimes, colorCount, 0, 3, s, out);
    const int alphaCount = KeyCountForEvaluation(m_NumAlphaKeys);
    if (alphaCount >= 2)
        EvaluateKeySet<kFixed>(m_Keys, m_AlphaTimes, alphaCount, 3, 4, s, out);

    math::floatNx4 result;
    result.x = math::float4(out[0]);
    result.y = math::float4(out[1]);
    result.z = math::float4(out[2]);
    result.w = math::float4(out[3]);
    return result;
}

template math::floatNx4 Gradient::EvaluateHDR<kGradientModeBlend>(const math::float4& t) const;
template math::floatNx4 Gradient::EvaluateHDR<kGradientModeFixed>(const math::float4& t) const;

ColorRGBA32 Gradient::Evaluate(float t) const
{
    const math::float4 times(t);
    const math::floatNx4 c =
        m_Mode == kGradientModeBlend ? EvaluateHDR<kGradientModeBlend>(times) : EvaluateHDR<kGradientModeFixed>(times);
    return ColorRGBA32(NormalizedToByte(_mm_cvtss_f32(c.x.p)), NormalizedToByte(_mm_cvtss_f32(c.y.p)),
                       NormalizedToByte(_mm_cvtss_f32(c.z.p)), NormalizedToByte(_mm_cvtss_f32(c.w.p)));
}

void Gradient::InitializeOptimized(OptimizedGradient& out) const
{
    float times[OptimizedGradient::kMaxSamples];
    int count = 0;
    const int colorCount = KeyCountForEvaluation(m_NumColorKeys);
    const int alphaCount = KeyCountForEvaluation(m_NumAlphaKeys);
    for (int i = 0; i < colorCount; ++i)
        times[count++] = float(m_ColorTimes[i]) * kInvFixedTimeScale;
    for (int i = 0; i < alphaCount; ++i)
        times[count++] = float(m_AlphaTimes[i]) / 65535.0f;

    // Drop exact duplicates; the last entry takes the place of a removed one
    // and is compared again.
    for (int i = 0; i < count; ++i)
    {
        for (int j = i + 1; j < count;)
        {
            if (times[j] == times[i])
                times[j] = times[--count];
            else
                ++j;
        }
    }

    // Fixed mode: each sample just before its key.
    if (m_Mode == kGradientModeFixed)
        for (int i = 0; i < count; ++i)
            times[i] -= kInvFixedTimeScale;

    int j = 0;
    while (j + 1 < count)
    {
        if (times[j] > times[j + 1])
        {
            const float swap = times[j];
            times[j] = times[j + 1];
            times[j + 1] = swap;
            if (j > 0)
                --j;
        }
        else
        {
            ++j;
        }
    }

    if (count < OptimizedGradient::kMaxSamples)
        times[count++] = 1.0f;
    else
        times[OptimizedGradient::kMaxSamples - 1] = 1.0f;

    const int padded = (count + 3) & ~3;
    for (int i = 0; i < count; ++i)
        out.m_Times[i] = times[i];
    for (int i = count; i < padded; ++i)
        out.m_Times[i] = 1.0f;
    out.m_KeyCount = uint32_t(count);

    for (int group = 0; group < padded; group += 4)
    {
        const math::float4 t = math::vload4f(out.m_Times + group);
        const math::floatNx4 c =
            m_Mode == kGradientModeBlend ? EvaluateHDR<kGradientModeBlend>(t) : EvaluateHDR<kGradientModeFixed>(t);
        alignas(16) float r[4], g[4], b[4], a[4];
        _mm_store_ps(r, c.x.p);
        _mm_store_ps(g, c.y.p);
        _mm_store_ps(b, c.z.p);
        _mm_store_ps(a, c.w.p);
        for (int lane = 0; lane < 4; ++lane)
            out.m_Colors[group + lane] = ColorRGBA32(NormalizedToByte(r[lane]), NormalizedToByte(g[lane]),
                                                     NormalizedToByte(b[lane]), NormalizedToByte(a[lane]));
    }

    for (int i = 1; i < count; ++i)
        out.m_InvTimeDeltas[i] = 1.0f / (out.m_Times[i] - out.m_Times[i - 1]);
}

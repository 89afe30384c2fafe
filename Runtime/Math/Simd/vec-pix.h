#pragma once

// Four 32-bit colours (bytes red, green, blue, alpha) in one register, with
// saturating addition, rounded multiplication, interpolation by integer
// weights and alpha transfer, all on packed bytes.

#include "Runtime/Math/Simd/vec-math.h"

// The 32-bit value of one colour lane whose bytes in memory are r, g, b, a.
#define MAKE_PIX(r, g, b, a) \
    (unsigned(r) | (unsigned(g) << 8) | (unsigned(b) << 16) | (unsigned(a) << 24))

namespace math
{
inline __m128i vload16uc(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void vstore16uc(unsigned char* p, __m128i v)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

struct alignas(16) pix4
{
    __m128i p;
    pix4() : p(_mm_setzero_si128()) {}
    explicit pix4(__m128i v) : p(v) {}
    pix4(unsigned c0, unsigned c1, unsigned c2, unsigned c3) : p(_mm_setr_epi32(int(c0), int(c1), int(c2), int(c3))) {}
};

static_assert(sizeof(pix4) == 16, "pix4 is four colours");

// Writes the four colours back in the byte order they were loaded in.
inline void vstore16uc(unsigned char* p, const pix4& v)
{
    vstore16uc(p, v.p);
}

inline int4 operator==(const pix4& a, const pix4& b)
{
    return int4(_mm_cmpeq_epi32(a.p, b.p));
}

inline pix4 operator+(const pix4& a, const pix4& b)
{
    return pix4(_mm_adds_epu8(a.p, b.p));
}

namespace detail
{
// a*b/255 rounded, on 16-bit lanes: p = a*b + 128, (p + (p >> 8)) >> 8.
inline __m128i mul255(__m128i a, __m128i b)
{
    __m128i p = _mm_add_epi16(_mm_mullo_epi16(a, b), _mm_set1_epi16(0x0080));
    return _mm_srli_epi16(_mm_add_epi16(p, _mm_srli_epi16(p, 8)), 8);
}
inline __m128i lerp256(__m128i a, __m128i b, __m128i w)
{
    __m128i m = _mm_mullo_epi16(w, _mm_sub_epi16(b, a));
    m = _mm_srai_epi16(_mm_add_epi16(m, _mm_set1_epi16(0x0080)), 8);
    return _mm_and_si128(_mm_add_epi16(m, a), _mm_set1_epi16(0x00FF));
}
} // namespace detail

inline pix4 operator*(const pix4& a, const pix4& b)
{
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = detail::mul255(_mm_unpacklo_epi8(a.p, zero), _mm_unpacklo_epi8(b.p, zero));
    __m128i hi = detail::mul255(_mm_unpackhi_epi8(a.p, zero), _mm_unpackhi_epi8(b.p, zero));
    return pix4(_mm_packus_epi16(lo, hi));
}

// a + (b - a)*t/256 per channel, t from 0 to 255 per colour.
inline pix4 lerp(const pix4& a, const pix4& b, const int4& t)
{
    __m128i w = _mm_or_si128(t.p, _mm_slli_epi32(t.p, 16));
    w = _mm_or_si128(w, _mm_slli_epi32(w, 8));
    const __m128i zero = _mm_setzero_si128();
    __m128i lo = detail::lerp256(_mm_unpacklo_epi8(a.p, zero), _mm_unpacklo_epi8(b.p, zero), _mm_unpacklo_epi8(w, zero));
    __m128i hi = detail::lerp256(_mm_unpackhi_epi8(a.p, zero), _mm_unpackhi_epi8(b.p, zero), _mm_unpackhi_epi8(w, zero));
    return pix4(_mm_packus_epi16(lo, hi));
}

// Red, green and blue of colour, alpha of alpha.
inline pix4 copy_alpha(const pix4& colour, const pix4& alpha)
{
    const __m128i rgb = _mm_set1_epi32(0x00FFFFFF);
    return pix4(_mm_or_si128(_mm_and_si128(colour.p, rgb), _mm_andnot_si128(rgb, alpha.p)));
}
} // namespace math

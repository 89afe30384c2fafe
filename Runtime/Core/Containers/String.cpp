#include "Runtime/Core/Containers/String.h"

#include <emmintrin.h>
#include <ostream>

namespace core
{
namespace string_detail
{
namespace
{
// Index of the first differing character of two ranges of n, or n: 32
// bytes a step while they last, the differing step narrowed by its mask.
template<typename TChar>
size_t FirstDifference(const TChar* a, const TChar* b, size_t n)
{
    const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
    const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
    const size_t bytes = n * sizeof(TChar);
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32)
    {
        const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + i));
        const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + i));
        const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pa + i + 16));
        const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pb + i + 16));
        const unsigned equal = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a0, b0))) |
                               (static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a1, b1))) << 16);
        if (equal != 0xFFFFFFFFu)
            return (i + static_cast<size_t>(__builtin_ctz(~equal))) / sizeof(TChar);
    }
    for (; i + 8 <= bytes; i += 8)
    {
        uint64_t x, y;
        memcpy(&x, pa + i, 8);
        memcpy(&y, pb + i, 8);
        if (x != y)
            return (i + static_cast<size_t>(__builtin_ctzll(x ^ y) >> 3)) / sizeof(TChar);
    }
    for (size_t c = i / sizeof(TChar); c < n; ++c)
        if (a[c] != b[c])
            return c;
    return n;
}

// Long equal prefixes are skipped with the C library's block compare; only
// the block that differs is narrowed down.
template<typename TChar>
int CompareRangesOf(const TChar* a, size_t la, const TChar* b, size_t lb)
{
    const size_t common = la < lb ? la : lb;
    enum
    {
        kBlock = 256 / sizeof(TChar)
    };
    size_t start = 0;
    while (common - start > kBlock && memcmp(a + start, b + start, kBlock * sizeof(TChar)) == 0)
        start += kBlock;
    const size_t i = start + FirstDifference(a + start, b + start, common - start);
    if (i != common)
        return Difference(a[i], b[i]);
    return static_cast<int>(la - lb);
}
} // namespace

int CompareRanges(const char* a, size_t la, const char* b, size_t lb)
{
    return CompareRangesOf(a, la, b, lb);
}

int CompareRanges(const wchar_t* a, size_t la, const wchar_t* b, size_t lb)
{
    return CompareRangesOf(a, la, b, lb);
}
} // namespace string_detail

std::ostream& operator<<(std::ostream& stream, const string& text)
{
    return stream.write(text.c_str(), static_cast<std::streamsize>(text.size()));
}

std::ostream& operator<<(std::ostream& stream, const wstring& text)
{
    string narrow(kMemTempAlloc);
    const wchar_t* chars = text.c_str();
    for (size_t i = 0; i < text.size(); ++i)
        narrow.push_back(static_cast<char>(chars[i]));
    return stream.write(narrow.c_str(), static_cast<std::streamsize>(narrow.size()));
}
} // namespace core

#include "External/Unicode/UTF8.h"

#include <cstdint>
#include <cstring>
#include <emmintrin.h>

#include "Runtime/Core/Containers/String.h"

namespace
{
// Following bytes announced by a UTF-8 lead byte. Decoders take this count
// before they look at any following byte, so a sequence that would reach
// past the end counts as truncated whatever its bytes are.
struct TrailingByteTable
{
    unsigned char count[256];
    constexpr TrailingByteTable() : count()
    {
        for (int i = 0; i < 256; ++i)
            count[i] = i < 0xC0 ? 0 : i < 0xE0 ? 1 : i < 0xF0 ? 2 : i < 0xF8 ? 3 : i < 0xFC ? 4 : 5;
    }
};
constexpr TrailingByteTable kTrailingBytes;

// Lead-byte marks by encoded length.
constexpr unsigned char kFirstByteMark[5] = {0x00, 0x00, 0xC0, 0xE0, 0xF0};

constexpr unsigned int kReplacementCharacter = 0xFFFD;

inline bool IsContinuation(unsigned char b)
{
    return (b & 0xC0) == 0x80;
}

// Whether the lead byte and its k following bytes are one of the
// well-formed sequences of the Unicode Standard: no overlong form, no
// encoded surrogate, nothing above U+10FFFF.
inline bool IsWellFormed(const unsigned char* p, unsigned k)
{
    const unsigned char lead = p[0];
    switch (k)
    {
        case 1:
            return lead >= 0xC2 && IsContinuation(p[1]);
        case 2:
        {
            const unsigned char b1 = p[1];
            const bool second = lead == 0xE0   ? (b1 >= 0xA0 && b1 <= 0xBF)
                                : lead == 0xED ? (b1 >= 0x80 && b1 <= 0x9F)
                                               : IsContinuation(b1);
            return second && IsContinuation(p[2]);
        }
        case 3:
        {
            const unsigned char b1 = p[1];
            if (lead > 0xF4)
                return false;
            const bool second = lead == 0xF0   ? (b1 >= 0x90 && b1 <= 0xBF)
                                : lead == 0xF4 ? (b1 >= 0x80 && b1 <= 0x8F)
                                               : IsContinuation(b1);
            return second && IsContinuation(p[2]) && IsContinuation(p[3]);
        }
        default:
            return false; // a continuation byte where a character should start
    }
}

inline unsigned int DecodeSequence(const unsigned char* p, unsigned k)
{
    switch (k)
    {
        case 1:
            return ((p[0] & 0x1Fu) << 6) | (p[1] & 0x3Fu);
        case 2:
            return ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
        default:
            return ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
    }
}

// Copies a run of ASCII bytes, sixteen at a time while both sides have
// room for sixteen, and stops at the first byte that is not ASCII. Nothing
// is written past the characters it converts.
inline void CopyASCII(const unsigned char*& src, const unsigned char* srcEnd, unsigned short*& dst,
                      unsigned short* dstEnd)
{
    const __m128i zero = _mm_setzero_si128();
    while (srcEnd - src >= 16 && dstEnd - dst >= 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const int high = _mm_movemask_epi8(bytes);
        if (high != 0)
        {
            const int run = __builtin_ctz(static_cast<unsigned>(high));
            for (int i = 0; i < run; ++i)
                dst[i] = src[i];
            src += run;
            dst += run;
            return;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpackhi_epi8(bytes, zero));
        src += 16;
        dst += 16;
    }
    while (src < srcEnd && dst < dstEnd && *src < 0x80)
        *dst++ = *src++;
}

inline void CopyASCII(const unsigned char*& src, const unsigned char* srcEnd, unsigned int*& dst, unsigned int* dstEnd)
{
    const __m128i zero = _mm_setzero_si128();
    while (srcEnd - src >= 16 && dstEnd - dst >= 16)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        const int high = _mm_movemask_epi8(bytes);
        if (high != 0)
            break;
        const __m128i low = _mm_unpacklo_epi8(bytes, zero);
        const __m128i hi = _mm_unpackhi_epi8(bytes, zero);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi16(low, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4), _mm_unpackhi_epi16(low, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 8), _mm_unpacklo_epi16(hi, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 12), _mm_unpackhi_epi16(hi, zero));
        src += 16;
        dst += 16;
    }
    while (src < srcEnd && dst < dstEnd && *src < 0x80)
        *dst++ = *src++;
}

// UTF-16 output holds no surrogate pairs: characters above U+FFFF become
// the replacement character, one unit each.
inline unsigned short ToUnit(unsigned int c, unsigned short*)
{
    return static_cast<unsigned short>(c > 0xFFFF ? kReplacementCharacter : c);
}
inline unsigned int ToUnit(unsigned int c, unsigned int*)
{
    return c;
}

template<typename TUnit>
ConversionStatus DecodeUTF8(const unsigned char** sourceStart, const unsigned char* sourceEnd, TUnit** targetStart,
                            TUnit* targetEnd)
{
    const unsigned char* src = *sourceStart;
    TUnit* dst = *targetStart;
    ConversionStatus status = kConversionCompleted;
    while (src < sourceEnd)
    {
        const unsigned char lead = *src;
        if (lead < 0x80)
        {
            if (dst == targetEnd)
            {
                status = kConversionTargetFull;
                break;
            }
            CopyASCII(src, sourceEnd, dst, targetEnd);
            continue;
        }
        const unsigned k = kTrailingBytes.count[lead];
        // Compared as a count so that no pointer is formed past the end.
        if (static_cast<size_t>(sourceEnd - src) <= k)
        {
            status = kConversionSourceTruncated;
            break;
        }
        if (k > 3 || !IsWellFormed(src, k))
        {
            status = kConversionSourceMalformed;
            break;
        }
        if (dst == targetEnd)
        {
            status = kConversionTargetFull;
            break;
        }
        *dst++ = ToUnit(DecodeSequence(src, k), static_cast<TUnit*>(nullptr));
        src += k + 1;
    }
    *sourceStart = src;
    *targetStart = dst;
    return status;
}

// Bytes that encode value v; values beyond the four-byte range have none
// and are replaced by U+FFFD.
inline unsigned EncodedLength(unsigned int& v)
{
    if (v < 0x80)
        return 1;
    if (v < 0x800)
        return 2;
    if (v < 0x10000)
        return 3;
    if (v < 0x200000)
        return 4;
    v = kReplacementCharacter;
    return 3;
}

// Writes the n bytes of v, from the last one backwards.
inline void EncodeSequence(unsigned int v, unsigned n, unsigned char* out)
{
    switch (n)
    {
        case 4:
            out[3] = static_cast<unsigned char>((v & 0x3F) | 0x80);
            v >>= 6;
            [[fallthrough]];
        case 3:
            out[2] = static_cast<unsigned char>((v & 0x3F) | 0x80);
            v >>= 6;
            [[fallthrough]];
        case 2:
            out[1] = static_cast<unsigned char>((v & 0x3F) | 0x80);
            v >>= 6;
            [[fallthrough]];
        default:
            out[0] = static_cast<unsigned char>(v | kFirstByteMark[n]);
    }
}

// ASCII units eight at a time while both sides have room for eight.
inline void CopyASCII(const unsigned short*& src, const unsigned short* srcEnd, unsigned char*& dst,
                      unsigned char* dstEnd)
{
    const __m128i highBits = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i zero = _mm_setzero_si128();
    while (srcEnd - src >= 8 && dstEnd - dst >= 8)
    {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(units, highBits), zero)) != 0xFFFF)
            break;
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), _mm_packus_epi16(units, units));
        src += 8;
        dst += 8;
    }
    while (src < srcEnd && dst < dstEnd && *src < 0x80)
        *dst++ = static_cast<unsigned char>(*src++);
}

inline bool IsHighSurrogate(unsigned int u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
inline bool IsLowSurrogate(unsigned int u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

template<typename T>
inline int Count(const T* from, const T* to)
{
    return static_cast<int>(to - from);
}
} // namespace

ConversionStatus ConvertUTF8toUTF16(const unsigned char** source, const unsigned char* sourceEnd,
                                    unsigned short** target, unsigned short* targetEnd, ConversionFlags)
{
    return DecodeUTF8(source, sourceEnd, target, targetEnd);
}

ConversionStatus ConvertUTF8toUTF32(const unsigned char** source, const unsigned char* sourceEnd, unsigned int** target,
                                    unsigned int* targetEnd, ConversionFlags)
{
    return DecodeUTF8(source, sourceEnd, target, targetEnd);
}

ConversionStatus ConvertUTF16toUTF8(const unsigned short** sourceStart, const unsigned short* sourceEnd,
                                    unsigned char** targetStart, unsigned char* targetEnd, ConversionFlags flags)
{
    const unsigned short* src = *sourceStart;
    unsigned char* dst = *targetStart;
    ConversionStatus status = kConversionCompleted;
    while (src < sourceEnd)
    {
        unsigned int v = *src;
        if (v < 0x80 && dst < targetEnd)
        {
            CopyASCII(src, sourceEnd, dst, targetEnd);
            continue;
        }
        unsigned consumed = 1;
        if (IsHighSurrogate(v))
        {
            // A high surrogate that ends the source is encoded by itself in
            // either mode: the rest of the pair may be in the next buffer.
            if (sourceEnd - src > 1)
            {
                const unsigned int next = src[1];
                if (IsLowSurrogate(next))
                {
                    v = ((v - 0xD800) << 10) + (next - 0xDC00) + 0x10000;
                    consumed = 2;
                }
                else if (flags == kConversionStrict)
                {
                    status = kConversionSourceMalformed;
                    break;
                }
            }
        }
        else if (IsLowSurrogate(v) && flags == kConversionStrict)
        {
            status = kConversionSourceMalformed;
            break;
        }
        const unsigned n = EncodedLength(v);
        if (static_cast<size_t>(targetEnd - dst) < n)
        {
            status = kConversionTargetFull;
            break;
        }
        EncodeSequence(v, n, dst);
        dst += n;
        src += consumed;
    }
    *sourceStart = src;
    *targetStart = dst;
    return status;
}

ConversionStatus ConvertUTF32toUTF8(const unsigned int** sourceStart, const unsigned int* sourceEnd,
                                    unsigned char** targetStart, unsigned char* targetEnd, ConversionFlags)
{
    const unsigned int* src = *sourceStart;
    unsigned char* dst = *targetStart;
    ConversionStatus status = kConversionCompleted;
    for (; src < sourceEnd; ++src)
    {
        unsigned int v = *src;
        const unsigned n = EncodedLength(v);
        if (static_cast<size_t>(targetEnd - dst) < n)
        {
            status = kConversionTargetFull;
            break;
        }
        EncodeSequence(v, n, dst);
        dst += n;
    }
    *sourceStart = src;
    *targetStart = dst;
    return status;
}

bool ConvertUTF8toUTF16(const unsigned char* source, int length, unsigned short* output, int& outputLength)
{
    outputLength = 0;
    if (length <= 0)
        return true;
    const unsigned char* src = source;
    unsigned short* dst = output;
    if (ConvertUTF8toUTF16(&src, source + length, &dst, output + length, kConversionLenient) ==
        kConversionSourceMalformed)
        return false;
    outputLength = Count(output, dst);
    return true;
}

bool ConvertUTF8toUTF32(const unsigned char* source, int length, unsigned int* output, int& outputLength)
{
    outputLength = 0;
    if (length <= 0)
        return true;
    const unsigned char* src = source;
    unsigned int* dst = output;
    if (ConvertUTF8toUTF32(&src, source + length, &dst, output + length, kConversionLenient) ==
        kConversionSourceMalformed)
        return false;
    outputLength = Count(output, dst);
    return true;
}

bool ConvertUTF16toUTF8(const unsigned short* source, int length, unsigned char* output, int& outputLength)
{
    outputLength = 0;
    if (length <= 0)
        return true;
    const unsigned short* src = source;
    unsigned char* dst = output;
    ConvertUTF16toUTF8(&src, source + length, &dst, output + 4 * static_cast<size_t>(length), kConversionLenient);
    outputLength = Count(output, dst);
    return true;
}

bool ConvertUTF32toUTF8(const unsigned int* source, int length, unsigned char* output, int& outputLength)
{
    outputLength = 0;
    if (length <= 0)
        return true;
    const unsigned int* src = source;
    unsigned char* dst = output;
    ConvertUTF32toUTF8(&src, source + length, &dst, output + 4 * static_cast<size_t>(length), kConversionLenient);
    outputLength = Count(output, dst);
    return true;
}

namespace
{
bool ConvertUTF8toUTF16Or32(const unsigned char* source, int length, unsigned short* output, int& outputLength)
{
    return ConvertUTF8toUTF16(source, length, output, outputLength);
}

bool ConvertUTF8toUTF16Or32(const unsigned char* source, int length, unsigned int* output, int& outputLength)
{
    return ConvertUTF8toUTF32(source, length, output, outputLength);
}
} // namespace

// Grows the string to the worst case (which first gives a string over
// external characters storage of its own), converts into it and cuts it to
// what was written. The capacity stays as grown.
bool ConvertUTF16toUTF8(const unsigned short* source, int length, core::string& output)
{
    const size_t units = length > 0 ? static_cast<size_t>(length) : 0;
    output.resize(4 * units);
    int written = 0;
    ConvertUTF16toUTF8(source, length, reinterpret_cast<unsigned char*>(output.begin()), written);
    output.resize(static_cast<size_t>(written));
    return true;
}

bool ConvertUTF32toUTF8(const unsigned int* source, int length, core::string& output)
{
    const size_t units = length > 0 ? static_cast<size_t>(length) : 0;
    output.resize(4 * units);
    int written = 0;
    ConvertUTF32toUTF8(source, length, reinterpret_cast<unsigned char*>(output.begin()), written);
    output.resize(static_cast<size_t>(written));
    return true;
}

namespace
{
// Grows the array to one element per input byte, converts into it and sets
// the size to what was written (0 after a failure). The capacity stays.
template<typename TUnit>
bool ConvertUTF8IntoArray(const unsigned char* source, int length, dynamic_array<TUnit, sizeof(TUnit)>& output)
{
    const size_t bytes = length > 0 ? static_cast<size_t>(length) : 0;
    output.resize_uninitialized(bytes, kResizeExact);
    int written = 0;
    const bool converted = ConvertUTF8toUTF16Or32(source, length, output.data(), written);
    output.resize_uninitialized(converted ? static_cast<size_t>(written) : 0);
    return converted;
}
} // namespace

bool ConvertUTF8toUTF16(const unsigned char* source, int length, dynamic_array<unsigned short, 2>& output)
{
    return ConvertUTF8IntoArray(source, length, output);
}

bool ConvertUTF8toUTF16(const core::string& source, dynamic_array<unsigned short, 2>& output)
{
    return ConvertUTF8IntoArray(reinterpret_cast<const unsigned char*>(source.c_str()),
                                static_cast<int>(source.size()), output);
}

bool ConvertUTF8toUTF32(const core::string& source, dynamic_array<unsigned int, 4>& output)
{
    return ConvertUTF8IntoArray(reinterpret_cast<const unsigned char*>(source.c_str()),
                                static_cast<int>(source.size()), output);
}

bool ConvertUTF16toUTF8(const dynamic_array<unsigned short, 2>& source, core::string& output)
{
    return ConvertUTF16toUTF8(source.data(), static_cast<int>(source.size()), output);
}

bool ConvertUTF32toUTF8(const dynamic_array<unsigned int, 4>& source, core::string& output)
{
    return ConvertUTF32toUTF8(source.data(), static_cast<int>(source.size()), output);
}

bool IsStringValidUTF8(const unsigned char* text, unsigned long length)
{
    const unsigned char* p = text;
    const unsigned char* const end = text + length;
    while (p < end)
    {
        // Eight ASCII bytes at a time.
        while (end - p >= 8)
        {
            uint64_t word;
            memcpy(&word, p, 8);
            if ((word & 0x8080808080808080ull) != 0)
                break;
            p += 8;
        }
        if (p == end)
            break;
        const unsigned char lead = *p;
        unsigned n;
        unsigned int value;
        if (lead < 0x80)
        {
            ++p;
            continue;
        }
        else if (lead >= 0xC0 && lead <= 0xDF)
        {
            n = 2;
            value = lead & 0x1F;
        }
        else if (lead >= 0xE0 && lead <= 0xEF)
        {
            n = 3;
            value = lead & 0x0F;
        }
        else if (lead >= 0xF0 && lead <= 0xF7)
        {
            n = 4;
            value = lead & 0x07;
        }
        else
        {
            return false;
        }
        if (static_cast<size_t>(end - p) < n)
            return false;
        for (unsigned i = 1; i < n; ++i)
        {
            if (!IsContinuation(p[i]))
                return false;
            value = (value << 6) | (p[i] & 0x3Fu);
        }
        static const unsigned int kLargestOverlong[5] = {0, 0, 0x7F, 0x7FF, 0xFFFF};
        if (value <= kLargestOverlong[n])
            return false;
        p += n;
    }
    return true;
}

bool HasUTF8BOM(const char* text, size_t length)
{
    return length >= 3 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
           static_cast<unsigned char>(text[2]) == 0xBF;
}

bool HasUTF8BOM(const core::string& text)
{
    return HasUTF8BOM(text.c_str(), text.size());
}

bool HasUTF16BOM(const unsigned short* text, size_t length)
{
    return length >= 1 && text[0] == 0xFEFF;
}

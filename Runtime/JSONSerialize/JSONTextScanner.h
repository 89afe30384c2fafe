#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Bytes that change no state: outside strings everything but quotes,
// brackets, letters, bytes above 0x7F and the terminator; inside strings everything but
// the quote, the backslash and the terminator.
struct JSONScannerByteClass
{
    bool flags[256];
    constexpr explicit JSONScannerByteClass(bool inString) : flags()
    {
        for (int c = 0; c < 256; ++c)
        {
            const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
            flags[c] =
                inString ? (c != '"' && c != '\\' && c != 0)
                         : (c != '"' && c != '[' && c != ']' && c != '{' && c != '}' && !letter && c < 0x80 && c != 0);
        }
    }
};
inline constexpr JSONScannerByteClass kJSONPlainOutside{false};
inline constexpr JSONScannerByteClass kJSONPlainInString{true};

// A single pass over a JSON text, ahead of (or alongside) the parser, that
// refuses what the parser would take wrongly or dangerously:
// - nesting deeper than the limit: the parser, the printers and the
//   destructor of a document all recurse once a level, so a deep text from a
//   script or the network could overflow the stack;
// - words beginning with N or I that are not exactly NaN, Inf or Infinity:
//   the parser accepts "NInf" or "NaInf" as infinity.
// Strings are skipped with their escapes. Feed the bytes in order and a 0
// at the end; Feed returns false from the first refused byte on.
class JSONTextScanner
{
public:
    enum Error
    {
        kNone = 0,
        kInvalidValue = 3, // the parser's "Invalid value."
        kTooDeep = 16,     // reported as a parse that was stopped
    };

    explicit JSONTextScanner(int maxDepth) : m_MaxDepth(maxDepth) {}

    bool Feed(char c)
    {
        if (m_Error != kNone)
            return false;
        if (m_InString)
        {
            if (m_Escape)
                m_Escape = false;
            else if (c == '\\')
                m_Escape = true;
            else if (c == '"')
                m_InString = false;
            else if (c == '\0')
                return EndWord();
            ++m_Offset;
            return true;
        }
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (letter)
        {
            if (m_WordLength < kWordCapacity)
                m_Word[m_WordLength] = c;
            if (m_WordLength == 0)
                m_WordStart = m_Offset;
            ++m_WordLength;
            ++m_Offset;
            return true;
        }
        if (m_WordLength != 0 && !EndWord())
            return false;
        switch (c)
        {
            case '"':
                m_InString = true;
                break;
            case ',':
                ++m_ValueBound;
                break;
            case '[':
            case '{':
                ++m_ValueBound;
                if (++m_Depth > m_MaxDepth)
                    return Fail(kTooDeep, m_Offset);
                break;
            case ']':
            case '}':
                --m_Depth;
                break;
            default:
                break;
        }
        ++m_Offset;
        return true;
    }

    // Feeds a whole NUL-terminated text, its terminator included, skipping
    // quickly over the bytes that change nothing (digits, white space,
    // string contents; commas are only counted). False when the text is
    // refused.
    bool FeedText(const char* text)
    {
        const size_t length = strlen(text);
        const char* p = text;
        const char* const end = text + length;
        while (true)
        {
            if (m_WordLength == 0 && !m_Escape)
                p = m_InString ? SkipStringBytes(p, end) : SkipPlainBytes(p, end);
            m_Offset = static_cast<size_t>(p - text);
            if (!Feed(*p))
                return false;
            if (p == end)
                return true;
            ++p;
        }
    }

    Error GetError() const { return m_Error; }
    // At least the number of values the text holds (one more than its
    // separators and containers): no parse holds more at once.
    size_t GetValueBound() const { return m_ValueBound + 1; }
    size_t GetErrorOffset() const { return m_ErrorOffset; }

private:
    static const size_t kWordCapacity = 9;

    // Eight bytes at a time: a mask with 0x80 in every byte that is zero.
    static uint64_t ZeroBytes(uint64_t x)
    {
        const uint64_t low7 = 0x7F7F7F7F7F7F7F7FULL;
        return ~(((x & low7) + low7) | x | low7);
    }
    // The number of bytes of a ZeroBytes mask (no popcount instruction is
    // assumed).
    static size_t CountMarkedBytes(uint64_t mask)
    {
        return static_cast<size_t>(((mask >> 7) * 0x0101010101010101ULL) >> 56);
    }
    static uint64_t Broadcast(unsigned char c) { return 0x0101010101010101ULL * c; }

    // The first byte at or after p (before end) that the scanner must see
    // outside a string: a quote, a bracket, a letter, a byte above 0x7F,
    // or end itself. Commas passed over are counted.
    const char* SkipPlainBytes(const char* p, const char* end)
    {
        const uint64_t high = 0x8080808080808080ULL;
        while (end - p >= 8)
        {
            uint64_t x;
            memcpy(&x, p, 8);
            const uint64_t folded = x | Broadcast(0x20);
            // '[' and ']' fold onto '{' and '}'.
            uint64_t special = ZeroBytes(x ^ Broadcast('"')) | ZeroBytes(folded ^ Broadcast('{')) |
                               ZeroBytes(folded ^ Broadcast('}')) | (x & high);
            // Letters: folded in 'a'..'z' (bytes below 0x80).
            const uint64_t seven = folded & ~high;
            const uint64_t atLeastA = (seven + Broadcast(0x80 - 'a')) & high;
            const uint64_t aboveZ = (seven + Broadcast(0x80 - 'z' - 1)) & high;
            special |= atLeastA & ~aboveZ;
            uint64_t commas = ZeroBytes(x ^ Broadcast(','));
            if (special == 0)
            {
                m_ValueBound += static_cast<size_t>(CountMarkedBytes(commas));
                p += 8;
                continue;
            }
            const int index = __builtin_ctzll(special) >> 3;
            commas &= (1ULL << (index * 8)) - 1;
            m_ValueBound += static_cast<size_t>(CountMarkedBytes(commas));
            return p + index;
        }
        while (p < end && kJSONPlainOutside.flags[static_cast<unsigned char>(*p)])
        {
            m_ValueBound += *p == ',' ? 1 : 0;
            ++p;
        }
        return p;
    }

    // The first quote or backslash at or after p inside a string, or end.
    static const char* SkipStringBytes(const char* p, const char* end)
    {
        while (end - p >= 8)
        {
            uint64_t x;
            memcpy(&x, p, 8);
            const uint64_t special = ZeroBytes(x ^ Broadcast('"')) | ZeroBytes(x ^ Broadcast('\\'));
            if (special != 0)
                return p + (__builtin_ctzll(special) >> 3);
            p += 8;
        }
        while (p < end && kJSONPlainInString.flags[static_cast<unsigned char>(*p)])
            ++p;
        return p;
    }

    bool EndWord()
    {
        const size_t length = m_WordLength;
        m_WordLength = 0;
        if (length == 0 || (m_Word[0] != 'N' && m_Word[0] != 'I'))
            return true;
        if ((length == 3 && memcmp(m_Word, "NaN", 3) == 0) || (length == 3 && memcmp(m_Word, "Inf", 3) == 0) ||
            (length == 8 && memcmp(m_Word, "Infinity", 8) == 0))
            return true;
        return Fail(kInvalidValue, m_WordStart);
    }
    bool Fail(Error error, size_t offset)
    {
        m_Error = error;
        m_ErrorOffset = offset;
        return false;
    }

    int m_MaxDepth;
    int m_Depth = 0;
    bool m_InString = false;
    bool m_Escape = false;
    char m_Word[kWordCapacity] = {};
    size_t m_WordLength = 0;
    size_t m_WordStart = 0;
    size_t m_Offset = 0;
    size_t m_ValueBound = 0;
    Error m_Error = kNone;
    size_t m_ErrorOffset = 0;
};

#pragma once

#include <cstddef>
#include <cstring>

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
            case '[':
            case '{':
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

    Error GetError() const { return m_Error; }
    size_t GetErrorOffset() const { return m_ErrorOffset; }

private:
    static const size_t kWordCapacity = 9;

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
    Error m_Error = kNone;
    size_t m_ErrorOffset = 0;
};

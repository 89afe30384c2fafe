#include "Runtime/Utilities/Word.h"

#include <cctype>
#include <cstring>

namespace
{
inline int Byte(char c)
{
    return static_cast<unsigned char>(c);
}

inline bool IsWhitespace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool InSet(const char* set, size_t setLength, char c)
{
    return memchr(set, c, setLength) != nullptr;
}

bool PrefixMatches(const char* text, size_t textLength, const char* prefix, size_t prefixLength, bool fold)
{
    if (prefixLength > textLength)
        return false;
    for (size_t i = 0; i < prefixLength; ++i)
    {
        const char a = fold ? ToLower(text[i]) : text[i];
        const char b = fold ? ToLower(prefix[i]) : prefix[i];
        if (a != b)
            return false;
    }
    return true;
}

core::string Folded(const core::string& text, char (*fold)(char))
{
    core::string result(text, text.get_memory_label());
    for (char& c : result)
        c = fold(c);
    return result;
}

// One splitting loop for a single separator and for a set of them.
template<typename IsSeparator>
void SplitBy(const core::string& text, IsSeparator isSeparator, std::vector<core::string>& parts, int maxParts)
{
    const char* data = text.c_str();
    const size_t length = text.size();
    const MemLabelId& label = text.get_memory_label();
    size_t position = 0;
    if (maxParts != 1)
    {
        int count = 0;
        while (position < length)
        {
            size_t next = position;
            while (next < length && !isSeparator(data[next]))
                ++next;
            if (next == length)
                break;
            if (next > position)
            {
                parts.push_back(core::string(data + position, next - position, label));
                ++count;
            }
            position = next + 1;
            if (count == maxParts - 1)
                break;
        }
    }
    if (position < length)
        parts.push_back(core::string(data + position, length - position, label));
}

// The general replacement: one pass into a result that the caller created
// with the label its temporaries must carry.
template<typename String>
void ReplaceInto(String& target, const char* search, size_t searchLength, const char* replacement,
                 size_t replacementLength, size_t startPosition, String& result)
{
    const char* data = target.c_str();
    const size_t length = target.size();
    if (searchLength == 1 && replacementLength == 1)
    {
        if (startPosition >= length || memchr(data + startPosition, search[0], length - startPosition) == nullptr)
            return;
        char* begin = target.begin();
        for (size_t i = startPosition; i < length; ++i)
            if (begin[i] == search[0])
                begin[i] = replacement[0];
        return;
    }

    const size_t head = startPosition < length ? startPosition : length;
    const void* first = memmem(data + head, length - head, search, searchLength);
    if (first == nullptr)
        return;
    result.reserve(length);
    result.assign(data, head);
    const char* position = data + head;
    const char* const end = data + length;
    for (const char* hit = static_cast<const char*>(first); hit != nullptr;)
    {
        result.append(position, static_cast<size_t>(hit - position));
        result.append(replacement, replacementLength);
        position = hit + searchLength;
        hit = static_cast<const char*>(memmem(position, static_cast<size_t>(end - position), search, searchLength));
    }
    result.append(position, static_cast<size_t>(end - position));
    target.swap(result);
}
} // namespace

int StrCmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const int ca = Byte(*a);
        const int cb = Byte(*b);
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        const int ca = Byte(ToLower(*a));
        const int cb = Byte(ToLower(*b));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
}

int StrNICmp(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        const int ca = Byte(ToLower(a[i]));
        const int cb = Byte(ToLower(b[i]));
        if (ca != cb || ca == 0)
            return ca - cb;
    }
    return 0;
}

bool BeginsWith(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix)
        if (*text != *prefix)
            return false;
    return true;
}

bool BeginsWith(const core::string& text, const char* prefix)
{
    return PrefixMatches(text.c_str(), text.size(), prefix, strlen(prefix), false);
}

bool BeginsWith(const core::string& text, const core::string& prefix)
{
    return PrefixMatches(text.c_str(), text.size(), prefix.c_str(), prefix.size(), false);
}

bool BeginsWith(const char* text, char c)
{
    return text[0] == c;
}

bool BeginsWith(const core::string& text, char c)
{
    return !text.empty() && text.c_str()[0] == c;
}

bool BeginsWithCaseInsensitive(const char* text, const char* prefix)
{
    for (; *prefix != '\0'; ++text, ++prefix)
        if (ToLower(*text) != ToLower(*prefix))
            return false;
    return true;
}

bool BeginsWithCaseInsensitive(const core::string& text, const char* prefix)
{
    return PrefixMatches(text.c_str(), text.size(), prefix, strlen(prefix), true);
}

bool BeginsWithCaseInsensitive(const core::string& text, const core::string& prefix)
{
    return PrefixMatches(text.c_str(), text.size(), prefix.c_str(), prefix.size(), true);
}

bool BeginsWithCaseInsensitive(const char* text, char c)
{
    return ToLower(text[0]) == ToLower(c);
}

bool BeginsWithCaseInsensitive(const core::string& text, char c)
{
    return !text.empty() && ToLower(text.c_str()[0]) == ToLower(c);
}

bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (textLength < suffixLength)
        return false;
    return strncmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWith(const char* text, const char* suffix)
{
    return EndsWith(text, strlen(text), suffix, strlen(suffix));
}

bool EndsWith(const core::string& text, const char* suffix)
{
    return EndsWith(text.c_str(), text.size(), suffix, strlen(suffix));
}

bool EndsWith(const core::string& text, const core::string& suffix)
{
    return EndsWith(text.c_str(), text.size(), suffix.c_str(), suffix.size());
}

bool EndsWith(const char* text, char c)
{
    const size_t length = strlen(text);
    return length != 0 && text[length - 1] == c;
}

bool EndsWith(const core::string& text, char c)
{
    return !text.empty() && text.c_str()[text.size() - 1] == c;
}

bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength)
{
    if (textLength < suffixLength)
        return false;
    return StrNICmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

bool EndsWithCaseInsensitive(const char* text, const char* suffix)
{
    return EndsWithCaseInsensitive(text, strlen(text), suffix, strlen(suffix));
}

bool EndsWithCaseInsensitive(const core::string& text, const char* suffix)
{
    return EndsWithCaseInsensitive(text.c_str(), text.size(), suffix, strlen(suffix));
}

bool EndsWithCaseInsensitive(const core::string& text, const core::string& suffix)
{
    return EndsWithCaseInsensitive(text.c_str(), text.size(), suffix.c_str(), suffix.size());
}

bool EndsWithCaseInsensitive(const char* text, char c)
{
    const size_t length = strlen(text);
    return length != 0 && ToLower(text[length - 1]) == ToLower(c);
}

bool EndsWithCaseInsensitive(const core::string& text, char c)
{
    return !text.empty() && ToLower(text.c_str()[text.size() - 1]) == ToLower(c);
}

core::string ToLower(const core::string& text)
{
    return Folded(text, static_cast<char (*)(char)>(&ToLower));
}

core::string ToUpper(const core::string& text)
{
    return Folded(text, static_cast<char (*)(char)>(&ToUpper));
}

void ToLowerInplace(core::string& text)
{
    for (char& c : text)
        c = ToLower(c);
}

core::string Trim(const core::string& text, const core::string& set)
{
    const char* data = text.c_str();
    const size_t length = text.size();
    size_t start = 0;
    while (start < length && InSet(set.c_str(), set.size(), data[start]))
        ++start;
    if (start == length)
        return core::string();
    size_t end = length - 1;
    while (InSet(set.c_str(), set.size(), data[end]))
        --end;
    return core::string(data + start, end - start + 1, text.get_memory_label());
}

core::string TrimChars(const core::string& text, const core::string& set)
{
    return Trim(text, set);
}

core::string StripAllWhitespace(const core::string& text)
{
    const char* data = text.c_str();
    const size_t length = text.size();
    size_t i = 0;
    while (i < length && !IsWhitespace(data[i]))
        ++i;
    if (i == length)
        return text;

    core::string result;
    result.reserve(length);
    result.assign(data, i);
    while (i < length)
    {
        while (i < length && IsWhitespace(data[i]))
            ++i;
        const size_t runStart = i;
        while (i < length && !IsWhitespace(data[i]))
            ++i;
        result.append(data + runStart, i - runStart);
    }
    return result;
}

void Split(const core::string& text, char separator, std::vector<core::string>& parts, int maxParts)
{
    SplitBy(text, [separator](char c) { return c == separator; }, parts, maxParts);
}

void Split(const core::string& text, const char* separators, std::vector<core::string>& parts, int maxParts)
{
    const size_t count = strlen(separators);
    SplitBy(text, [separators, count](char c) { return InSet(separators, count, c); }, parts, maxParts);
}

void SplitRespectQuotes(const core::string& text, std::vector<core::string>& parts)
{
    const char* data = text.c_str();
    const size_t length = text.size();
    size_t i = 0;
    for (;;)
    {
        while (i < length && IsWhitespace(data[i]))
            ++i;
        if (i == length)
            return;
        const size_t start = i;
        bool quoted = false;
        for (; i < length; ++i)
        {
            if (data[i] == '"')
                quoted = !quoted;
            else if (!quoted && IsWhitespace(data[i]))
                break;
        }
        core::string part(data + start, i - start);
        replace_string(part, "\"", "");
        parts.push_back(part);
    }
}

void replace_string(core::string& target, const char* search, const char* replacement, size_t startPosition)
{
    replace_string(target, core::string(search), core::string(replacement), startPosition);
}

void replace_string(core::string& target, const core::string& search, const core::string& replacement,
                    size_t startPosition)
{
    if (search.empty())
        return;
    core::string result;
    ReplaceInto(target, search.c_str(), search.size(), replacement.c_str(), replacement.size(), startPosition,
                result);
}

void replace_string(core::string_with_label<kMemTempAllocId>& target,
                    const core::string_with_label<kMemTempAllocId>& search,
                    const core::string_with_label<kMemTempAllocId>& replacement, size_t startPosition)
{
    if (search.empty())
        return;
    core::string_with_label<kMemTempAllocId> result;
    ReplaceInto(target, search.c_str(), search.size(), replacement.c_str(), replacement.size(), startPosition,
                result);
}

namespace
{
core::string Joined(const char* a, size_t aLength, const char* b, size_t bLength)
{
    core::string result;
    result.reserve(aLength + bLength);
    result.assign(a, aLength);
    result.append(b, bLength);
    return result;
}
} // namespace

core::string Append(const char* a, const char* b)
{
    return Joined(a, strlen(a), b, strlen(b));
}

core::string Append(const char* a, const core::string& b)
{
    return Joined(a, strlen(a), b.c_str(), b.size());
}

core::string Append(const core::string& a, const char* b)
{
    return Joined(a.c_str(), a.size(), b, strlen(b));
}

core::string_with_label<kMemTempAllocId> ConcatWithSeparator(const core::string_with_label<kMemTempAllocId>& a,
                                                             const core::string_with_label<kMemTempAllocId>& separator,
                                                             const core::string_with_label<kMemTempAllocId>& b)
{
    core::string_with_label<kMemTempAllocId> result(a);
    if (!a.empty() && !b.empty())
        result.append(separator);
    result.append(b);
    return result;
}

bool IsStringNumber(const char* text)
{
    bool digit = false;
    bool separator = false;
    for (const char* p = text; *p != '\0'; ++p)
    {
        const char c = *p;
        if (c >= '0' && c <= '9')
            digit = true;
        else if ((c == '+' || c == '-') && p == text)
            continue;
        else if ((c == '.' || c == ',') && !separator)
            separator = true;
        else
            return false;
    }
    return digit;
}

bool IsStringNumber(const core::string& text)
{
    return IsStringNumber(text.c_str());
}

bool IsURL(const core::string& text)
{
    const char* p = text.c_str();
    for (; isalpha(Byte(*p)); ++p)
        if (p[1] == ':')
            return p[2] == '/' && p[3] == '/';
    return false;
}

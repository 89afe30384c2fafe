#pragma once

#include <cstddef>
#include <vector>

#include "Runtime/Core/Containers/String.h"
// The word library also offers formatting and number text.
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/NumberConversion.h"

// String utilities. Text is handled as bytes: case folding and character
// classes are ASCII-only and ignore the locale, and comparisons treat bytes
// as unsigned.

inline char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}

inline char ToUpper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// 0 when equal, else the difference of the first differing bytes (unsigned;
// a shorter text counts its terminating 0).
int StrCmp(const char* a, const char* b);
int StrICmp(const char* a, const char* b);
// As StrICmp over at most n bytes.
int StrNICmp(const char* a, const char* b, size_t n);
inline bool StrEquals(const char* a, const char* b)
{
    return StrCmp(a, b) == 0;
}
inline bool StrIEquals(const char* a, const char* b)
{
    return StrICmp(a, b) == 0;
}

bool BeginsWith(const char* text, const char* prefix);
bool BeginsWith(const core::string& text, const char* prefix);
bool BeginsWith(const core::string& text, const core::string& prefix);
bool BeginsWith(const char* text, char c);
bool BeginsWith(const core::string& text, char c);
bool BeginsWithCaseInsensitive(const char* text, const char* prefix);
bool BeginsWithCaseInsensitive(const core::string& text, const char* prefix);
bool BeginsWithCaseInsensitive(const core::string& text, const core::string& prefix);
bool BeginsWithCaseInsensitive(const char* text, char c);
bool BeginsWithCaseInsensitive(const core::string& text, char c);

// The length-taking forms trust the lengths they are given.
bool EndsWith(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool EndsWith(const char* text, const char* suffix);
bool EndsWith(const core::string& text, const char* suffix);
bool EndsWith(const core::string& text, const core::string& suffix);
bool EndsWith(const char* text, char c);
bool EndsWith(const core::string& text, char c);
bool EndsWithCaseInsensitive(const char* text, size_t textLength, const char* suffix, size_t suffixLength);
bool EndsWithCaseInsensitive(const char* text, const char* suffix);
bool EndsWithCaseInsensitive(const core::string& text, const char* suffix);
bool EndsWithCaseInsensitive(const core::string& text, const core::string& suffix);
bool EndsWithCaseInsensitive(const char* text, char c);
bool EndsWithCaseInsensitive(const core::string& text, char c);

// Copies with the text's label in which every byte is ASCII-folded.
core::string ToLower(const core::string& text);
core::string ToUpper(const core::string& text);
void ToLowerInplace(core::string& text);

// The text without its leading and trailing bytes that are in the set.
core::string Trim(const core::string& text, const core::string& set = " \t");
core::string TrimChars(const core::string& text, const core::string& set);
// The text with every whitespace byte (tab to carriage return, space) removed.
core::string StripAllWhitespace(const core::string& text);

// Appends the non-empty pieces between separators to parts, which is not
// cleared. With a maximum above 0 the last part holds the rest of the text.
void Split(const core::string& text, char separator, std::vector<core::string>& parts, int maxParts = 0);
void Split(const core::string& text, const char* separators, std::vector<core::string>& parts, int maxParts = 0);
// Command-line style: whitespace separates parts except inside double
// quotes, which are removed from the parts.
void SplitRespectQuotes(const core::string& text, std::vector<core::string>& parts);

// Replaces every occurrence of search at or after startPosition, left to
// right and without overlap; the target keeps its label.
void replace_string(core::string& target, const char* search, const char* replacement, size_t startPosition = 0);
void replace_string(core::string& target, const core::string& search, const core::string& replacement,
                    size_t startPosition = 0);
void replace_string(core::string_with_label<kMemTempAllocId>& target,
                    const core::string_with_label<kMemTempAllocId>& search,
                    const core::string_with_label<kMemTempAllocId>& replacement, size_t startPosition = 0);

core::string Append(const char* a, const char* b);
core::string Append(const char* a, const core::string& b);
core::string Append(const core::string& a, const char* b);
// a, then the separator when a and b are both non-empty, then b.
core::string_with_label<kMemTempAllocId> ConcatWithSeparator(const core::string_with_label<kMemTempAllocId>& a,
                                                             const core::string_with_label<kMemTempAllocId>& separator,
                                                             const core::string_with_label<kMemTempAllocId>& b);

// Digits with an optional leading sign and at most one '.' or ','.
bool IsStringNumber(const char* text);
bool IsStringNumber(const core::string& text);
// A scheme of letters at the very start, followed by "://".
bool IsURL(const core::string& text);

#include "Runtime/Utilities/Word.h"

#include <cstring>

int StrICmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(ToLower(*a));
        unsigned char cb = static_cast<unsigned char>(ToLower(*b));
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

int StrCmp(const char* a, const char* b)
{
    for (;; ++a, ++b)
    {
        unsigned char ca = static_cast<unsigned char>(*a);
        unsigned char cb = static_cast<unsigned char>(*b);
        if (ca != cb)
            return ca < cb ? -1 : 1;
        if (ca == 0)
            return 0;
    }
}

bool BeginsWith(const char* text, const char* prefix)
{
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

bool EndsWith(const char* text, const char* suffix)
{
    size_t textLength = strlen(text);
    size_t suffixLength = strlen(suffix);
    return suffixLength <= textLength && memcmp(text + textLength - suffixLength, suffix, suffixLength) == 0;
}

core::string ToLower(const core::string& text)
{
    core::string result(text, text.get_memory_label());
    ToLowerInplace(result);
    return result;
}

void ToLowerInplace(core::string& text)
{
    for (char& c : text)
        c = ToLower(c);
}

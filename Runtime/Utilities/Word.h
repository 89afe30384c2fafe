#pragma once

#include "Runtime/Core/Containers/String.h"

// Text helpers. Text is handled as bytes: case folding is ASCII-only and
// comparisons treat bytes as unsigned.
inline char ToLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

int StrICmp(const char* a, const char* b);
int StrCmp(const char* a, const char* b);
bool BeginsWith(const char* text, const char* prefix);
bool EndsWith(const char* text, const char* suffix);
core::string ToLower(const core::string& text);
void ToLowerInplace(core::string& text);

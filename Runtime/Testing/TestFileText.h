#pragma once

// Reading back what a test's child process or logger wrote.

#include <cstdio>
#include <string>

namespace Testing
{
// The whole file, or an empty string when it cannot be opened.
inline std::string ReadWholeFile(const std::string& path)
{
    std::string contents;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr)
        return contents;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof(buffer), file)) > 0)
        contents.append(buffer, n);
    fclose(file);
    return contents;
}

// Occurrences of part in text that do not overlap.
inline int CountOccurrences(const std::string& text, const std::string& part)
{
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}
} // namespace Testing

#include "Runtime/Utilities/PathNameUtility.h"

#include <cstring>

#include "Runtime/Utilities/Word.h"

namespace
{
const char kEmptyText[] = "";

template <typename IsSeparator>
core::string DeleteLastComponent(const core::string& path, IsSeparator isSeparator)
{
    const char* text = path.c_str();
    size_t end = path.size();
    while (end > 0 && isSeparator(text[end - 1]))
        --end;
    if (end == 0)
        return core::string();
    // end - 1 is the last character of the last component.
    size_t separator = end - 1;
    while (separator > 0 && !isSeparator(text[separator - 1]))
        --separator;
    if (separator == 0)
        return core::string(); // a single component
    size_t parentEnd = separator - 1; // index of the separator before the component
    while (parentEnd > 0 && isSeparator(text[parentEnd - 1]))
        --parentEnd;
    if (parentEnd == 0)
        return core::string("/");
    return core::string(path, 0, parentEnd);
}

bool IsEngineSeparator(char c)
{
    return c == kPathNameSeparator;
}

bool IsAnySeparator(char c)
{
    return c == kPathNameSeparator || c == kPlatformPathNameSeparator;
}
} // namespace

core::string AppendPathName(const core::string& first, const core::string& second)
{
    core::string result;
    result.reserve(first.size() + second.size() + 1);
    if (first.empty())
    {
        result.append(second);
        return result;
    }
    result.append(first);
    if (second.empty())
        return result;
    const bool firstEnds = first.at(first.size() - 1) == kPathNameSeparator;
    const bool secondBegins = second.at(0) == kPathNameSeparator;
    if (firstEnds && secondBegins)
        result.append(second.c_str() + 1, second.size() - 1);
    else if (firstEnds || secondBegins)
        result.append(second);
    else
    {
        result.push_back(kPathNameSeparator);
        result.append(second);
    }
    return result;
}

core::string PlatformAppendPathName(const core::string& first, const core::string& second)
{
    return AppendPathName(first, second);
}

core::string AppendPathNameExtension(const core::string& path, const core::string& extension)
{
    if (extension.empty())
        return path;
    core::string result;
    result.reserve(path.size() + extension.size() + 1);
    result.append(path);
    result.push_back('.');
    result.append(extension);
    return result;
}

core::string AppendPathNameExtensionIfNecessary(const core::string& path, const core::string& extension)
{
    if (path.empty() || extension.empty())
        return path;
    // The extension runs to the end of the path, so it is terminated.
    if (StrICmp(GetPathNameExtension(path.c_str(), path.size()), extension.c_str()) == 0)
        return path;
    return AppendPathNameExtension(path, extension);
}

const char* GetPathNameExtension(const char* text, size_t length)
{
    for (size_t i = length; i > 0; --i)
    {
        const char c = text[i - 1];
        if (c == kPathNameSeparator)
            return kEmptyText;
        if (c == '.')
            return text + i;
    }
    return kEmptyText;
}

core::string GetPathNameExtension(const core::string& path)
{
    const char* extension = GetPathNameExtension(path.c_str(), path.size());
    if (extension == kEmptyText)
        return core::string();
    return core::string(extension, path.size() - static_cast<size_t>(extension - path.c_str()));
}

core::string DeletePathNameExtension(const core::string& path)
{
    if (path.empty())
        return path;
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of(kPathNameSeparator);
    if (dot == core::string::npos || (slash != core::string::npos && slash > dot))
        return path;
    return core::string(path.c_str(), dot);
}

std::vector<core::string> FindSeparatedPathComponents(const char* text, size_t length, char separator)
{
    std::vector<core::string> components;
    size_t start = 0;
    for (size_t i = 0; i <= length; ++i)
    {
        if (i == length || text[i] == separator)
        {
            if (i > start)
                components.push_back(core::string(text + start, i - start));
            start = i + 1;
        }
    }
    return components;
}

bool HasPathComponent(const core::string& path, const core::string& name)
{
    if (name.empty())
        return false;
    const core::string lowerPath = ToLower(path);
    const core::string lowerName = ToLower(name);
    const std::vector<core::string> components =
        FindSeparatedPathComponents(lowerPath.c_str(), lowerPath.size(), kPathNameSeparator);
    for (const core::string& component : components)
        if (component == lowerName)
            return true;
    return false;
}

core::string DeleteLastPathNameComponent(const core::string& path)
{
    return DeleteLastComponent(path, IsEngineSeparator);
}

core::string PlatformDeleteLastPathNameComponent(const core::string& path)
{
    return DeleteLastComponent(path, [](char c) { return c == kPlatformPathNameSeparator; });
}

core::string DeleteLastPathNameComponentWithAnySlash(const core::string& path)
{
    return DeleteLastComponent(path, IsAnySeparator);
}

const char* GetLastPathNameComponent(const char* text, size_t length)
{
    for (size_t i = length; i > 0; --i)
        if (text[i - 1] == kPathNameSeparator)
            return text + i;
    return text;
}

core::string GetLastPathNameComponent(const core::string& path)
{
    const char* last = GetLastPathNameComponent(path.c_str(), path.size());
    return core::string(last, path.size() - static_cast<size_t>(last - path.c_str()));
}

core::string PlatformGetLastPathNameComponent(const core::string& path)
{
    const size_t slash = path.find_last_of(kPlatformPathNameSeparator);
    if (slash == core::string::npos)
        return path;
    return core::string(path.c_str() + slash + 1, path.size() - slash - 1);
}

core::string DeleteFirstPathNameComponent(const core::string& path)
{
    const size_t slash = path.find(kPathNameSeparator);
    if (slash == core::string::npos)
        return core::string();
    return core::string(path.c_str() + slash + 1, path.size() - slash - 1);
}

core::string StandardizePathName(const core::string& path)
{
    if (path.size() >= 2 && path.at(0) == kPathNameSeparator && path.at(1) != kPathNameSeparator)
        return core::string(path.c_str() + 1, path.size() - 1);
    return path;
}

bool IsPathNameVisible(const core::string& path)
{
    if (path.empty())
        return false;
    for (size_t i = 0; i < path.size(); ++i)
        if (path.at(i) == '.' && (i == 0 || path.at(i - 1) == kPathNameSeparator))
            return false;
    return true;
}

void ConvertSeparatorsToKavex(char* buffer)
{
    for (; *buffer != '\0'; ++buffer)
        if (*buffer == '\\')
            *buffer = kPathNameSeparator;
}

void ConvertSeparatorsToPlatform(char* buffer)
{
    // The platform separator is the engine's: nothing to convert.
    (void)buffer;
}

void ConvertSeparatorsToPlatform(core::string& path)
{
    (void)path;
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool absolutePrefix)
{
    const char* position = path;
    if (absolutePrefix)
    {
        if (strncmp(path, prefix, prefixLength) != 0)
            return path;
        position = path + prefixLength;
    }
    else
    {
        const char* found = strstr(path, prefix);
        if (found != nullptr)
            position = found + strlen(prefix);
    }
    while (*position == kPathNameSeparator)
        ++position;
    return position;
}

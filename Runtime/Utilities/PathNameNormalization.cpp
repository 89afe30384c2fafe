#include "Runtime/Utilities/PathNameNormalization.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

const char* const invalidFilenameChars = "/?<>\\:*|\"";

namespace
{
void ConvertBackslashes(core::string& path)
{
    for (size_t i = 0; i < path.size(); ++i)
        if (path.at(i) == '\\')
            path.at(i) = '/';
}

bool StartsWith(const core::string& text, const char* prefix)
{
    const size_t length = strlen(prefix);
    return text.size() >= length && memcmp(text.c_str(), prefix, length) == 0;
}

// Removes a mount point of `components` components that starts at `start`.
void CutMountpoint(core::string& path, size_t start, int components)
{
    size_t position = path.find('/', start + 1);
    if (position == core::string::npos)
    {
        path.erase(0, start < path.size() ? start : path.size());
        return;
    }
    for (int i = 1; i < components; ++i)
    {
        const size_t next = path.find('/', position + 1);
        if (next == core::string::npos)
            break;
        position = next;
    }
    path.erase(0, position);
}

bool IsAlphabetCharacter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ';
}

int HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return 0;
}

void AppendEscapedByte(core::string& result, unsigned char byte)
{
    result.append(Format("_%02x", static_cast<unsigned int>(byte)));
}
} // namespace

core::string RemoveMountpoint(const core::string& path)
{
    core::string result(path);
    ConvertBackslashes(result);

    if (StartsWith(result, "//?/"))
    {
        const size_t start = (result.compare(4, 4, "UNC/") == 0) ? 8 : 4;
        const int components = (result.size() > 4 && result.find(':', 4) != core::string::npos) ? 1 : 2;
        CutMountpoint(result, start, components);
    }
    if (StartsWith(result, "//./"))
        CutMountpoint(result, 4, 1);
    if (StartsWith(result, "//"))
        CutMountpoint(result, 2, 2);
    const size_t colon = result.find(':');
    if (colon != core::string::npos)
        result.erase(0, colon + 1);
    return result;
}

core::string FlattenRelativePath(const core::string& path, bool forceRelative)
{
    core::string result(path);
    ConvertBackslashes(result);
    if (result.empty())
        return result;
    if (result.size() >= 2)
    {
        // Collapse runs of separators to one.
        size_t write = 0;
        for (size_t read = 0; read < result.size(); ++read)
        {
            if (result.at(read) == '/' && write > 0 && result.at(write - 1) == '/')
                continue;
            result.at(write++) = result.at(read);
        }
        result.resize(write);
    }

    const char first = result.at(0);
    const char last = result.at(result.size() - 1);
    std::vector<core::string> components = FindSeparatedPathComponents(result.c_str(), result.size(), '/');

    size_t i = 0;
    while (i < components.size())
    {
        const core::string& component = components[i];
        if (component == ".")
            components.erase(components.begin() + i);
        else if (component == "..")
        {
            if (i == 0)
            {
                if (forceRelative)
                    components.erase(components.begin());
                else
                    ++i;
            }
            else
            {
                components.erase(components.begin() + (i - 1), components.begin() + (i + 1));
                --i;
            }
        }
        else
            ++i;
    }

    result.clear();
    if (components.empty())
        return result;
    if (first == '/' && !forceRelative)
        result.push_back('/');
    for (const core::string& component : components)
    {
        result.append(component);
        result.push_back('/');
    }
    if (last != '/')
        result.resize(result.size() - 1);
    return result;
}

core::string FlattenRelativePathAndRemoveMountpoint(const core::string& path, bool forceRelative)
{
    return FlattenRelativePath(RemoveMountpoint(path), forceRelative);
}

core::string ReplaceDirectoryInPath(const core::string& path, const core::string& oldDirectory,
                                    const core::string& newDirectory)
{
    core::string rest(path);
    core::string newFolder(newDirectory);
    ConvertBackslashes(rest);
    ConvertBackslashes(newFolder);
    rest.erase(0, oldDirectory.size() < rest.size() ? oldDirectory.size() : rest.size());
    return AppendPathName(newFolder, rest);
}

const char* GetInvalidFilenameChars()
{
    return invalidFilenameChars;
}

bool IsValidFileNameSymbol(char c)
{
    return c == '\0' || strchr(invalidFilenameChars, c) == nullptr;
}

FileNameCheckResult CheckValidFileNameDetail(const core::string& name)
{
    if (name.find_first_of("/\\") != core::string::npos)
        return kFileNameInvalid;
    if (name.empty())
        return kFileNameValid;

    const size_t dot = name.find('.');
    if (dot != core::string::npos)
    {
        if (dot == 0)
            return kFileNameInvalid;
        if (dot == 3 && (name.compare(0, 3, "con") == 0 || name.compare(0, 3, "prn") == 0 ||
                         name.compare(0, 3, "nul") == 0))
            return kFileNameInvalid;
        if (dot == 4 && (name.compare(0, 3, "com") == 0 || name.compare(0, 3, "lpt") == 0) && name.at(3) >= '0' &&
            name.at(3) <= '9')
            return kFileNameInvalid;
    }

    const char last = name.at(name.size() - 1);
    if (last == ' ' || last == '.')
        return kFileNameInvalid;
    if (name.at(0) == ' ')
        return kFileNameInvalidCharacter;
    for (size_t i = 0; i < name.size(); ++i)
        if (!IsValidFileNameSymbol(name.at(i)))
            return kFileNameInvalidCharacter;
    return kFileNameValid;
}

bool CheckValidFileName(const core::string& name)
{
    return CheckValidFileNameDetail(name) == kFileNameValid;
}

core::string MakeFileNameValid(const core::string& name)
{
    core::string result(name);
    const size_t firstNonSpace = result.find_first_not_of(' ');
    result.erase(0, firstNonSpace == core::string::npos ? result.size() : firstNonSpace);
    if (result.empty())
        return result;

    char& last = result.at(result.size() - 1);
    if (last == ' ' || last == '.')
        last = '_';
    for (size_t i = 0; i < result.size(); ++i)
        if (!IsValidFileNameSymbol(result.at(i)))
            result.at(i) = '_';
    if (CheckValidFileNameDetail(result) != kFileNameValid)
        return core::string();
    return result;
}

core::string EncodePath(const core::string& path)
{
    core::string result;
    const size_t length = path.size();
    size_t i = 0;
    while (i < length)
    {
        const unsigned char c = static_cast<unsigned char>(path.at(i));
        if (IsAlphabetCharacter(c))
        {
            result.push_back(ToLower(static_cast<char>(c)));
            ++i;
        }
        else if (c == '%' && i + 2 < length)
        {
            const unsigned char byte =
                static_cast<unsigned char>(HexDigitValue(path.at(i + 1)) * 16 + HexDigitValue(path.at(i + 2)));
            i += 3;
            if (IsAlphabetCharacter(byte))
                result.push_back(ToLower(static_cast<char>(byte)));
            else if (byte == '/')
                result.push_back('-');
            else
                AppendEscapedByte(result, byte);
        }
        else if (c == '/')
        {
            while (i < length && path.at(i) == '/')
                ++i;
            result.push_back('-');
        }
        else if (c == '?')
            break;
        else
        {
            AppendEscapedByte(result, c);
            ++i;
        }
    }
    return result;
}

core::string DecodePath(const core::string& encoded)
{
    core::string result;
    const size_t length = encoded.size();
    size_t i = 0;
    while (i < length)
    {
        if (encoded.at(i) != '_')
        {
            result.push_back(encoded.at(i));
            ++i;
            continue;
        }
        // At most the '_' and two digits take part in the escape.
        char escape[4] = {0, 0, 0, 0};
        const size_t take = (length - i) < 3 ? (length - i) : 3;
        memcpy(escape, encoded.c_str() + i, take);
        unsigned int value = 0;
        if (sscanf(escape, "_%x", &value) == 1)
            result.push_back(static_cast<char>(value & 0xFF));
        else
            result.push_back(' ');
        i += take;
    }
    return result;
}

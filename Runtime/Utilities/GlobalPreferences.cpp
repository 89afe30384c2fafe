#include "Runtime/Utilities/GlobalPreferences.h"

#include <cstring>
#include <map>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/EscapedField.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

const char* const kPrefsAppID = "com.kavex.StandalonePlayer";

namespace
{
// The file is a list of key=value lines. Backslash escapes keep a key or a
// value on its line, tell the '=' between them apart and keep a key from
// reading as a comment: \\ \n \r \= \#.
typedef std::map<core::string, core::string> PreferenceMap;

const char kHeader[] = "# Kavex global preferences";

Mutex& PreferencesMutex()
{
    static Mutex mutex;
    return mutex;
}

core::string Escape(const core::string& text)
{
    core::string result;
    for (const char c : text)
    {
        switch (c)
        {
            case '\\':
                result += "\\\\";
                break;
            case '\n':
                result += "\\n";
                break;
            case '\r':
                result += "\\r";
                break;
            case '=':
                result += "\\=";
                break;
            case '#':
                result += "\\#";
                break;
            default:
                result += c;
                break;
        }
    }
    return result;
}

// The store's own escape is \#, so that a key never reads as a comment. It
// has none for NUL: a bare NUL marks the file damaged.
const FieldEscapes kPreferenceEscapes = {'#', '#', true};

bool Parse(const core::string& text, PreferenceMap& map)
{
    const char* cursor = text.c_str();
    const char* const end = cursor + text.size();
    while (cursor < end)
    {
        const char* lineEnd = static_cast<const char*>(memchr(cursor, '\n', static_cast<size_t>(end - cursor)));
        if (lineEnd == nullptr)
            lineEnd = end;
        if (lineEnd != cursor && *cursor != '#')
        {
            core::string key;
            core::string value;
            const char* field = cursor;
            if (!ReadEscapedField(field, lineEnd, true, kPreferenceEscapes, key))
                return false;
            ++field; // the '='
            if (!ReadEscapedField(field, lineEnd, false, kPreferenceEscapes, value))
                return false;
            map[key] = value;
        }
        cursor = lineEnd < end ? lineEnd + 1 : end;
    }
    return true;
}

// A missing store is no error: it only has no values yet.
bool ReadWholeFile(const core::string& path, core::string& text, bool& missing)
{
    missing = !IsFileCreated(path);
    return !missing && ReadStringFromFile(text, path);
}

// The stored preferences. A file that cannot be read or parsed gives none
// and a warning; it is replaced by the next write.
PreferenceMap Load()
{
    PreferenceMap map;
    const core::string path = GetGlobalPreferencesPath();
    if (path.empty())
        return map;
    core::string text;
    bool missing = false;
    if (!ReadWholeFile(path, text, missing))
    {
        if (!missing)
            WarningString(Format("Global preferences '%s' could not be read; using defaults", path.c_str()));
        return map;
    }
    if (!Parse(text, map))
    {
        WarningString(Format("Global preferences '%s' are damaged; using defaults", path.c_str()));
        map.clear();
    }
    return map;
}

// Replaces the whole store at once, durably; `error` says why a write
// failed (empty when the folder is missing).
bool Save(const PreferenceMap& map, core::string& error)
{
    const core::string path = GetGlobalPreferencesPath();
    if (path.empty() || !IsDirectoryCreated(DeleteLastPathNameComponent(path)))
        return false;

    core::string text(kHeader);
    text += '\n';
    for (const PreferenceMap::value_type& entry : map)
        text += Escape(entry.first) + "=" + Escape(entry.second) + "\n";
    return ReplaceFileDurably(path, text.c_str(), text.size(), kPrivateFileMode, &error);
}

void Store(const char* key, const core::string& value)
{
    Mutex::AutoLock lock(PreferencesMutex());
    PreferenceMap map = Load();
    map[core::string(key)] = value;
    core::string error;
    if (!Save(map, error))
        WarningString(Format("Global preferences '%s' could not be written%s%s", GetGlobalPreferencesPath().c_str(),
                             error.empty() ? "" : ": ", error.c_str()));
}
} // namespace

core::string GetGlobalPreferencesPath()
{
    const core::string folder = GetFileSystem().GetUserConfigFolder();
    if (folder.empty())
        return folder;
    return AppendPathName(folder, core::string(kPrefsAppID) + ".prefs");
}

core::string GetGlobalPreference(const char* key)
{
    Mutex::AutoLock lock(PreferencesMutex());
    const PreferenceMap map = Load();
    const PreferenceMap::const_iterator found = map.find(core::string(key));
    return found != map.end() ? found->second : core::string();
}

bool GetGlobalBoolPreference(const char* key, bool defaultValue)
{
    const core::string value = GetGlobalPreference(key);
    if (value == "yes")
        return true;
    if (value == "no")
        return false;
    return defaultValue;
}

void SetGlobalPreference(const char* key, const core::string& value)
{
    Store(key, value);
}

void SetGlobalBoolPreference(const char* key, bool value)
{
    Store(key, core::string(value ? "yes" : "no"));
}

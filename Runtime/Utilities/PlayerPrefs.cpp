#include "Runtime/Utilities/PlayerPrefs.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/EscapedField.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/GlobalPreferences.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// The file is a header line and one line per value:
//   <type>:<key>=<value>
// with the type 'i' (decimal int), 'f' (hexadecimal float, exact) or 's'
// (text). Backslash escapes keep a key or a value on its line and tell the
// '=' after the key apart: \\ \n \r \= \0.
const char kPlayerPrefsHeader[] = "# Kavex player preferences";

const char kPlayerPrefsTypeLetters[] = {'i', 'f', 's'};

void AppendEscaped(core::string& out, const core::string& text)
{
    const char* c = text.c_str();
    for (size_t i = 0; i < text.size(); ++i)
    {
        switch (c[i])
        {
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '=':
                out += "\\=";
                break;
            case '\0':
                out += "\\0";
                break;
            default:
                out += c[i];
                break;
        }
    }
}

// The store's own escape is \0, so that a text holds any bytes; a bare NUL
// reads as itself.
const FieldEscapes kPlayerPrefsEscapes = {'0', '\0', false};

bool ParseInt(const core::string& text, int& value)
{
    if (text.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long parsed = strtol(text.c_str(), &end, 10);
    if (errno != 0 || end != text.c_str() + text.size() || parsed < INT_MIN || parsed > INT_MAX)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

bool ParseFloat(const core::string& text, float& value)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    value = strtof(text.c_str(), &end);
    return end == text.c_str() + text.size();
}

bool ParseLine(const char* cursor, const char* end, PlayerPrefsStore::ValueMap& out)
{
    if (end - cursor < 2 || cursor[1] != ':')
        return false;
    PlayerPrefsValue value;
    switch (cursor[0])
    {
        case 'i':
            value.type = kPlayerPrefsInt;
            break;
        case 'f':
            value.type = kPlayerPrefsFloat;
            break;
        case 's':
            value.type = kPlayerPrefsString;
            break;
        default:
            return false;
    }
    cursor += 2;
    core::string key;
    core::string text;
    if (!ReadEscapedField(cursor, end, true, kPlayerPrefsEscapes, key))
        return false;
    ++cursor; // the '='
    if (!ReadEscapedField(cursor, end, false, kPlayerPrefsEscapes, text))
        return false;
    if (value.type == kPlayerPrefsInt && !ParseInt(text, value.intValue))
        return false;
    if (value.type == kPlayerPrefsFloat && !ParseFloat(text, value.floatValue))
        return false;
    if (value.type == kPlayerPrefsString)
        value.stringValue = text;
    out[key] = value;
    return true;
}
} // namespace

core::string GetPreferencesKey(const core::string& key)
{
    core::string converted;
    const char* c = key.c_str();
    for (size_t i = 0; i < key.size(); ++i)
        converted += c[i] == '@' ? '_' : c[i];
    return converted;
}

core::string WritePlayerPrefsText(const PlayerPrefsStore::ValueMap& values)
{
    core::string text(kPlayerPrefsHeader);
    text += '\n';
    for (const PlayerPrefsStore::ValueMap::value_type& entry : values)
    {
        const PlayerPrefsValue& value = entry.second;
        text += kPlayerPrefsTypeLetters[value.type];
        text += ':';
        AppendEscaped(text, entry.first);
        text += '=';
        switch (value.type)
        {
            case kPlayerPrefsInt:
                text += Format("%d", value.intValue);
                break;
            case kPlayerPrefsFloat:
                text += Format("%a", static_cast<double>(value.floatValue));
                break;
            case kPlayerPrefsString:
                AppendEscaped(text, value.stringValue);
                break;
        }
        text += '\n';
    }
    return text;
}

bool ReadPlayerPrefsText(const core::string& text, PlayerPrefsStore::ValueMap& out)
{
    out.clear();
    const char* cursor = text.c_str();
    const char* const end = cursor + text.size();
    // A file that does not start with the header is not ours.
    const size_t headerLength = sizeof(kPlayerPrefsHeader) - 1;
    if (text.size() < headerLength || memcmp(cursor, kPlayerPrefsHeader, headerLength) != 0)
        return false;
    while (cursor < end)
    {
        const char* lineEnd = static_cast<const char*>(memchr(cursor, '\n', static_cast<size_t>(end - cursor)));
        if (lineEnd == nullptr)
            lineEnd = end;
        if (lineEnd != cursor && *cursor != '#' && !ParseLine(cursor, lineEnd, out))
        {
            out.clear();
            return false;
        }
        cursor = lineEnd < end ? lineEnd + 1 : end;
    }
    return true;
}

void PlayerPrefsStore::EnsureLoaded()
{
    if (m_Loaded)
        return;
    m_Loaded = true;
    if (m_Path.empty() || !IsFileCreated(m_Path))
        return;
    core::string text;
    if (!ReadStringFromFile(text, m_Path) || !ReadPlayerPrefsText(text, m_Values))
    {
        WarningString(Format("Player preferences '%s' are damaged or unreadable; starting with none", m_Path.c_str()));
        m_Values.clear();
        // The next Sync replaces the damaged file.
        m_Dirty = true;
    }
}

const PlayerPrefsValue* PlayerPrefsStore::Find(const core::string& key)
{
    EnsureLoaded();
    const core::string converted = GetPreferencesKey(key);
    ValueMap::const_iterator found = m_Values.find(converted);
    if (found != m_Values.end())
        return &found->second;
    found = m_Defaults.find(converted);
    return found != m_Defaults.end() ? &found->second : nullptr;
}

void PlayerPrefsStore::Store(const core::string& key, const PlayerPrefsValue& value)
{
    EnsureLoaded();
    m_Values[GetPreferencesKey(key)] = value;
    m_Dirty = true;
}

void PlayerPrefsStore::SetInt(const core::string& key, int value)
{
    PlayerPrefsValue stored;
    stored.type = kPlayerPrefsInt;
    stored.intValue = value;
    Store(key, stored);
}

void PlayerPrefsStore::SetFloat(const core::string& key, float value)
{
    PlayerPrefsValue stored;
    stored.type = kPlayerPrefsFloat;
    stored.floatValue = value;
    Store(key, stored);
}

void PlayerPrefsStore::SetString(const core::string& key, const core::string& value)
{
    PlayerPrefsValue stored;
    stored.type = kPlayerPrefsString;
    stored.stringValue = value;
    Store(key, stored);
}

int PlayerPrefsStore::GetInt(const core::string& key, int defaultValue)
{
    const PlayerPrefsValue* value = Find(key);
    return value != nullptr && value->type == kPlayerPrefsInt ? value->intValue : defaultValue;
}

float PlayerPrefsStore::GetFloat(const core::string& key, float defaultValue)
{
    const PlayerPrefsValue* value = Find(key);
    return value != nullptr && value->type == kPlayerPrefsFloat ? value->floatValue : defaultValue;
}

core::string PlayerPrefsStore::GetString(const core::string& key, const core::string& defaultValue)
{
    const PlayerPrefsValue* value = Find(key);
    return value != nullptr && value->type == kPlayerPrefsString ? value->stringValue : defaultValue;
}

bool PlayerPrefsStore::HasKey(const core::string& key)
{
    return Find(key) != nullptr;
}

void PlayerPrefsStore::DeleteKey(const core::string& key)
{
    EnsureLoaded();
    if (m_Values.erase(GetPreferencesKey(key)) != 0)
        m_Dirty = true;
}

void PlayerPrefsStore::DeleteAll()
{
    EnsureLoaded();
    if (!m_Values.empty())
        m_Dirty = true;
    m_Values.clear();
}

void PlayerPrefsStore::RegisterDefault(const core::string& key, const PlayerPrefsValue& value)
{
    m_Defaults[GetPreferencesKey(key)] = value;
}

bool PlayerPrefsStore::Sync()
{
    if (!m_Dirty || m_Path.empty())
        return true;
    const core::string folder = DeleteLastPathNameComponent(m_Path);
    core::string error;
    if (IsDirectoryCreated(folder) || CreateDirectoryRecursive(folder))
    {
        const core::string text = WritePlayerPrefsText(m_Values);
        if (ReplaceFileDurably(m_Path, text.c_str(), text.size(), kPrivateFileMode, &error))
        {
            m_Dirty = false;
            return true;
        }
    }
    WarningString(Format("Player preferences '%s' could not be written%s%s", m_Path.c_str(), error.empty() ? "" : ": ",
                         error.c_str()));
    return false;
}

namespace
{
PlayerPrefsStore* gPlayerPrefsStore = nullptr;
// The names the store's file was chosen by; empty for a store whose path
// the tests gave.
bool gPlayerPrefsFollowsGame = true;
core::string gPlayerPrefsCompany;
core::string gPlayerPrefsProduct;

// The store of the game the player settings name. Until they load, that is
// the default company and product; when they change, what was written
// under the old names is saved there and the new game's file is read.
PlayerPrefsStore& ProcessPlayerPrefs()
{
    if (gPlayerPrefsStore != nullptr &&
        (!gPlayerPrefsFollowsGame ||
         (gPlayerPrefsCompany == GetApplicationCompanyName() && gPlayerPrefsProduct == GetApplicationProductName())))
        return *gPlayerPrefsStore;
    gPlayerPrefsCompany = GetApplicationCompanyName();
    gPlayerPrefsProduct = GetApplicationProductName();
    PlayerPrefsStore* store = new PlayerPrefsStore(PlayerPrefs::GetPreferencesPath());
    if (gPlayerPrefsStore != nullptr)
    {
        gPlayerPrefsStore->Sync();
        store->TakeDefaultsFrom(*gPlayerPrefsStore);
    }
    delete gPlayerPrefsStore;
    gPlayerPrefsStore = store;
    return *gPlayerPrefsStore;
}

PlayerPrefsValue MakePlayerPrefsValue(PlayerPrefsType type)
{
    PlayerPrefsValue value;
    value.type = type;
    return value;
}
} // namespace

bool PlayerPrefs::SetInt(const core::string& key, int value)
{
    ProcessPlayerPrefs().SetInt(key, value);
    return true;
}

bool PlayerPrefs::SetFloat(const core::string& key, float value)
{
    ProcessPlayerPrefs().SetFloat(key, value);
    return true;
}

bool PlayerPrefs::SetString(const core::string& key, const core::string& value)
{
    ProcessPlayerPrefs().SetString(key, value);
    return true;
}

int PlayerPrefs::GetInt(const core::string& key, int defaultValue)
{
    return ProcessPlayerPrefs().GetInt(key, defaultValue);
}

float PlayerPrefs::GetFloat(const core::string& key, float defaultValue)
{
    return ProcessPlayerPrefs().GetFloat(key, defaultValue);
}

core::string PlayerPrefs::GetString(const core::string& key, const core::string& defaultValue)
{
    return ProcessPlayerPrefs().GetString(key, defaultValue);
}

bool PlayerPrefs::HasKey(const core::string& key)
{
    return ProcessPlayerPrefs().HasKey(key);
}

void PlayerPrefs::DeleteKey(const core::string& key)
{
    ProcessPlayerPrefs().DeleteKey(key);
}

void PlayerPrefs::DeleteAll()
{
    ProcessPlayerPrefs().DeleteAll();
}

void PlayerPrefs::Sync()
{
    ProcessPlayerPrefs().Sync();
}

PlayerPrefs::DeleteAllCallbacks& PlayerPrefs::GetDeleteAllCallbacks()
{
    static DeleteAllCallbacks s_DeleteAllCallback;
    return s_DeleteAllCallback;
}

void PlayerPrefs::DeleteAllWithCallback()
{
    DeleteAllCallbacks& callbacks = GetDeleteAllCallbacks();
    callbacks.Invoke(false);
    DeleteAll();
    callbacks.Invoke(true);
    Sync();
}

void PlayerPrefs::RegisterDefaultInt(const core::string& key, int value)
{
    PlayerPrefsValue stored = MakePlayerPrefsValue(kPlayerPrefsInt);
    stored.intValue = value;
    ProcessPlayerPrefs().RegisterDefault(key, stored);
}

void PlayerPrefs::RegisterDefaultFloat(const core::string& key, float value)
{
    PlayerPrefsValue stored = MakePlayerPrefsValue(kPlayerPrefsFloat);
    stored.floatValue = value;
    ProcessPlayerPrefs().RegisterDefault(key, stored);
}

void PlayerPrefs::RegisterDefaultString(const core::string& key, const core::string& value)
{
    PlayerPrefsValue stored = MakePlayerPrefsValue(kPlayerPrefsString);
    stored.stringValue = value;
    ProcessPlayerPrefs().RegisterDefault(key, stored);
}

void PlayerPrefs::ResetStore(const core::string& path)
{
    delete gPlayerPrefsStore;
    gPlayerPrefsStore = nullptr;
    gPlayerPrefsFollowsGame = path.empty();
    if (!gPlayerPrefsFollowsGame)
        gPlayerPrefsStore = new PlayerPrefsStore(path);
}

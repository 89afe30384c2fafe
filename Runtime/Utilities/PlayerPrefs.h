#pragma once

#include <map>

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"

// The player preferences: the small persistent key-value store that
// scripts reach through their preferences interface and that the engine
// uses for screen settings, the quality level and input bindings.
//
// Keys are UTF-8 strings with one rule applied: every '@' becomes '_', so
// "a@b" and "a_b" name the same value; nothing else changes. Values keep
// the type they were written with (32-bit int, single float, string), and
// each getter accepts only its own type: anything else, or no value,
// answers with the caller's default. A value registered as a default
// answers reads and HasKey without being stored; DeleteKey and DeleteAll
// remove only stored values, so defaults keep answering.
//
// The store lives in one file, "prefs" under
// ${XDG_CONFIG_HOME:-~/.config}/kavex3d/<company>/<product>/ (the player
// settings' names: until they load, the default company and product; when
// they change, the old game's store is saved and the new game's read). It
// is read on first use; setters change memory only
// and Sync writes the whole store at once (ReplaceFileDurably: a temporary
// file flushed and renamed into place, so that neither a failed write nor a
// crash leaves less than the old file or the new one). A damaged file gives an
// empty store and one warning, and is replaced by the next Sync.
//
// Main thread only; nothing is locked.

// The value kinds of the store, as the file names them.
enum PlayerPrefsType
{
    kPlayerPrefsInt = 0,
    kPlayerPrefsFloat = 1,
    kPlayerPrefsString = 2,
};

struct PlayerPrefsValue
{
    PlayerPrefsType type = kPlayerPrefsInt;
    int intValue = 0;
    float floatValue = 0.0f;
    core::string stringValue;
};

// One store over one file; PlayerPrefs is the process's store.
class PlayerPrefsStore
{
public:
    typedef std::map<core::string, PlayerPrefsValue> ValueMap;

    // Reads the file at the first access; an empty path keeps the store in
    // memory only.
    explicit PlayerPrefsStore(const core::string& path) : m_Path(path) {}

    void SetInt(const core::string& key, int value);
    void SetFloat(const core::string& key, float value);
    void SetString(const core::string& key, const core::string& value);
    int GetInt(const core::string& key, int defaultValue);
    float GetFloat(const core::string& key, float defaultValue);
    core::string GetString(const core::string& key, const core::string& defaultValue);
    bool HasKey(const core::string& key);
    void DeleteKey(const core::string& key);
    void DeleteAll();
    // Registered defaults answer until a value is stored under the key.
    void RegisterDefault(const core::string& key, const PlayerPrefsValue& value);
    // The registered defaults of another store, which this one replaces:
    // defaults belong to the process, not to a game's file.
    void TakeDefaultsFrom(PlayerPrefsStore& other) { m_Defaults.swap(other.m_Defaults); }
    // Writes the store when it changed since it was read or written; false
    // when the write failed (a warning says so; the store stays dirty).
    bool Sync();

    const core::string& GetPath() const { return m_Path; }

private:
    const PlayerPrefsValue* Find(const core::string& key);
    void EnsureLoaded();
    void Store(const core::string& key, const PlayerPrefsValue& value);

    core::string m_Path;
    ValueMap m_Values;
    ValueMap m_Defaults;
    bool m_Loaded = false;
    bool m_Dirty = false;
};

// The file's text for a set of values, and the values of a text (false for
// a damaged text, with `out` then empty).
core::string WritePlayerPrefsText(const PlayerPrefsStore::ValueMap& values);
bool ReadPlayerPrefsText(const core::string& text, PlayerPrefsStore::ValueMap& out);

// The key as the store keeps it: every '@' replaced by '_'.
core::string GetPreferencesKey(const core::string& key);

// The process's store, over the preferences file of this game.
class PlayerPrefs
{
public:
    static bool SetInt(const core::string& key, int value);
    static bool SetFloat(const core::string& key, float value);
    static bool SetString(const core::string& key, const core::string& value);
    static int GetInt(const core::string& key, int defaultValue = 0);
    static float GetFloat(const core::string& key, float defaultValue = 0.0f);
    static core::string GetString(const core::string& key, const core::string& defaultValue = core::string());
    static bool HasKey(const core::string& key);
    static void DeleteKey(const core::string& key);
    static void DeleteAll();
    static void Sync();
    // DeleteAll as scripts ask for it: every delete-all callback with false
    // (before), DeleteAll, every callback again with true (after), Sync.
    static void DeleteAllWithCallback();
    // Those who learn that every preference is deleted (at most 65, as
    // every callback array); created on first use.
    typedef CallbackArray1<bool> DeleteAllCallbacks;
    static DeleteAllCallbacks& GetDeleteAllCallbacks();
    static void RegisterDefaultInt(const core::string& key, int value);
    static void RegisterDefaultFloat(const core::string& key, float value);
    static void RegisterDefaultString(const core::string& key, const core::string& value);

    // The file of the process's store for the current company and product.
    static core::string GetPreferencesPath();
    // Drops the process's store (unsaved changes are lost); the next call
    // reads the file again: at `path` when given (tests: the store then
    // stays there), else at GetPreferencesPath().
    static void ResetStore(const core::string& path = core::string());
};

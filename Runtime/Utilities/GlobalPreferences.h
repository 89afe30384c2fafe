#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

// Machine-wide settings of the player, shared by every game: text values
// under a key, and flags stored as "yes" and "no". They live in one file of
// the engine's config root, ${XDG_CONFIG_HOME:-~/.config}/kavex3d, owned by
// the user alone; every write replaces the file at once.

// The identifier the store is named after.
extern const char* const kPrefsAppID;

// The file that holds the store.
core::string GetGlobalPreferencesPath();

// The stored text; empty when the key has no value.
core::string GetGlobalPreference(const char* key);
// True for exactly "yes", false for exactly "no", else the default.
bool GetGlobalBoolPreference(const char* key, bool defaultValue);
void SetGlobalPreference(const char* key, const core::string& value);
void SetGlobalBoolPreference(const char* key, bool value);

// Writes the text to a private (0600) temporary file beside `path` and
// renames it into place, so that readers see the old file or the new one.
// The folder must exist. False, with the old file untouched and no
// temporary file left, when any step fails. Other stores of the config root
// save through it too.
bool WriteFileReplacingAtomically(const core::string& path, const core::string& text);

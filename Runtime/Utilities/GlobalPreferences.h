#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

// Machine-wide settings of the player, shared by every game: text values
// under a key, and flags stored as "yes" and "no". They live in one file of
// the engine's config root, ${XDG_CONFIG_HOME:-~/.config}/kavex3d, owned by
// the user alone; every write replaces the file at once and durably
// (ReplaceFileDurably).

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

#pragma once

#include <cstddef>

// Where the player log lives: "<config root>/kavex3d/Player.log". The config
// root is XDG_CONFIG_HOME when that is an absolute path, else "$HOME/.config";
// an empty or relative XDG_CONFIG_HOME is ignored, as the XDG rule says. No
// config root (no usable XDG_CONFIG_HOME and an empty or unset HOME) means
// no player log.
//
// Both functions write into the caller's buffer and neither allocates nor
// logs, so the console may use them while it opens.

// Composes the path from the two variables' values (null: unset). False,
// with an empty text, without a config root or when the path does not fit
// the capacity (which counts the terminating NUL).
bool ComposePlayerLogPath(const char* xdgConfigHome, const char* home, char* path, size_t capacity);

// Composes the path from the environment and creates the folders it needs.
// False without a config root. A folder that cannot be created is not
// reported here: opening the log then fails, and the console reports that.
bool PreparePlayerLogPath(char* path, size_t capacity);

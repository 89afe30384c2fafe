#pragma once

#include <string>

// Writes the player's own built-in resources file: one object for every row
// of the built-in table whose class this build has and can store by name
// (meshes, materials, sprites, ...), at the row's file identifier, named
// after the row, with its class's current type tree. Rows of classes this
// build lacks are left out (their lookups fail as a missing object does).
//
// The engine's classes and persistent manager must be up (the player's
// tests, or a program after InitializeEngineNoGraphics). False when the
// file cannot be written.
bool WriteBuiltinResourcesFile(const std::string& path);

// The file's place under a contents folder (the executable's folder):
// "<contents>/Resources/kavex default resources". Creates the
// "Resources" folder and writes the file there.
bool WriteBuiltinResourcesIntoContents(const std::string& contentsFolder);
extern const char* const kBuiltinResourcesFileInContents; // "Resources/kavex default resources"

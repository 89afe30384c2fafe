#pragma once

#include <cstdint>
#include <string>

// Writes the data folders the player runs on without an editor: every object
// is made in memory with the engine's own classes and stored through its
// class's Transfer by the serialized-file writer, so the files follow the
// classes as they change.
//
// One process writes one folder: the objects made for it stay registered
// under their file IDs until the process ends.
namespace DemoData
{
// The engine version the files and the build settings carry.
extern const char* const kEngineVersion;

struct NestedSceneShape
{
    int chains = 1000; // root game objects
    int depth = 10;    // game objects per chain, each the child of the one before
    uint32_t seed = 1; // of the local positions, rotations and scales
};

// The demo folder: "globalgamemanagers" (every global manager this build has
// a class for, at its slot), "globalgamemanagers.assets" and
// "sharedassets0.assets" (each with its preload data at file ID 1),
// "boot.config" and the first scene "level0" (its level managers, game
// objects with components and a hierarchy); beside the folder, in the
// folder that holds it (the player's contents folder), the built-in
// resources under "Resources/". False, with a line on stderr, when a file
// cannot be written.
bool WriteDemoFolder(const std::string& folder);

// A folder whose first scene is `shape.chains` chains of `shape.depth`
// nested game objects with transforms, for the loading benchmark; its other
// files as in WriteDemoFolder.
bool WriteNestedSceneFolder(const std::string& folder, const NestedSceneShape& shape);
} // namespace DemoData

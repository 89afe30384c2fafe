#pragma once

#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/KavexGUID.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/Utilities/vector_map.h"

namespace Kavex
{
class Type;
}

// The global settings manager that describes the build the player runs:
// the scene list (a scene's position is its build index), the native
// plugins to load at start, the VR devices, the build's tags and identity,
// switches fixed at build time, the engine version that produced the data,
// and the hashes of the serialized layouts of the build's native types and
// scripts. Loaded once from the global managers file (slot 10 of the
// manager context, persistent type ID 141) and read-only afterwards, except
// `buildTags`. Main thread only; nothing is locked.
//
// Stored form (version 2), in this order: "scenes", "preloadedPlugins",
// "enabledVRDevices", "buildTags" (vectors of strings), "buildGUID" (GUID),
// six discarded bools, "hasShadows", "hasSoftShadows",
// "hasLocalLightShadows", a discarded bool, "enableDynamicBatching",
// "isDebugBuild", "usesOnMouseEvents", "hasClusterRendering", padding to 4
// bytes, "m_Version" (string), a discarded string, "runtimeClassHashes"
// (map of "Type*", 4 bytes: the persistent type ID, -1 for none, to
// Hash128), "scriptHashes" (map of Hash128 to Hash128), "m_GraphicsAPIs"
// (vector of int).
//
// Data made by an engine older than 5.0.0a1 cannot be read: every reader
// logs "Incompatible build settings." and ends the process with exit code 1
// right after "m_Version" (a tolerant read of data without "m_Version"
// keeps the default "1.6.0" and ends the same way).
class BuildSettings : public GlobalGameManager
{
    KAVEX_DECLARE_OBJECT(BuildSettings, GlobalGameManager);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    // Orders type records by persistent type ID, no type first; records
    // with one ID (which the registry never makes) by address.
    struct TypeIdentityLess
    {
        bool operator()(const Kavex::Type* a, const Kavex::Type* b) const;
    };
    typedef vector_map<const Kavex::Type*, Hash128, TypeIdentityLess> ClassHashes;
    typedef vector_map<Hash128, Hash128> ScriptHashes;

    // The defaults of the stored form; registers the start-up callback that
    // loads the preloaded plugins once the global managers are loaded.
    BuildSettings(MemLabelId label, ObjectCreationMode mode);

    // Rebuilds the data-file names: "level0", "level1", ... one per scene.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void ThreadedCleanup() {}

    // The build index of the scene the name designates, or -1. A name with
    // a '/' is a path: first matched against the stored paths, then against
    // their display paths; any other name is matched against the scenes'
    // base names (last component without extension). Matches ignore ASCII
    // case; the lowest build index wins.
    int GetSceneIndex(const core::string& name) const;
    // As GetSceneIndex, and logs an error when no scene matches.
    int GetSceneIndexChecked(const core::string& name) const;
    // The scene's data-file name ("level3"); empty out of range.
    core::string GetScenePathName(int buildIndex) const;
    // The data-file name of the scene the name designates; empty for none.
    core::string GetScenePathName(const core::string& name) const;
    // The scene's base name ("Assets/Levels/Main.kavex" gives "Main");
    // empty out of range.
    core::string GetSceneName(int buildIndex) const;
    int GetSceneCount() const { return static_cast<int>(scenes.size()); }

    // "Assets/Levels/Main.kavex" -> "Levels/Main": the extension goes, and
    // the first folder too when it is "Assets/" (any case).
    static core::string ConvertScenePathToDisplayScenePath(const core::string& scenePath);
    // "Levels/Main" -> "Assets/Levels/Main.kavex": "Assets/" and ".kavex"
    // are added only when missing (compared ignoring ASCII case).
    core::string ConvertDisplayScenePathToScenePath(const core::string& displayPath) const
    {
        return ConvertDisplayScenePathByLayout(displayPath);
    }
    // The same without a manager, for callers that run before it loads.
    static core::string ConvertDisplayScenePathByLayout(const core::string& displayPath);

    // The stored layout hash of a native type; all zero when not listed.
    Hash128 GetHashOfType(const Kavex::Type* type) const;
    // The stored layout hash of a script; all zero when not listed.
    Hash128 GetHashOfScript(const Hash128& scriptID) const;

    // Whether data written by `version` can be read ("5.0.0a1" and later).
    static bool IsDataVersionSupported(const core::string& version);
    // What the readers do with too old data. The default logs the error and
    // ends the process with exit code 1; tests install a recorder, after
    // which the reader stops right behind the version field.
    typedef void (*IncompatibleDataHandler)();
    static IncompatibleDataHandler SetIncompatibleDataHandler(IncompatibleDataHandler handler);

    // The stored fields, read directly by their users.
    std::vector<core::string> scenes;
    std::vector<core::string> preloadedPlugins;
    std::vector<core::string> enabledVRDevices;
    std::vector<core::string> buildTags; // the one field scripts may replace
    KavexGUID buildGUID;
    bool hasShadows;
    bool hasSoftShadows;
    bool hasLocalLightShadows;
    bool enableDynamicBatching;
    bool isDebugBuild;
    bool usesOnMouseEvents;
    bool hasClusterRendering;
    core::string m_Version;
    ClassHashes runtimeClassHashes; // sorted by key, then by value
    ScriptHashes scriptHashes;
    dynamic_array<int32_t> m_GraphicsAPIs;

    // Not stored: each scene's data-file name, by build index.
    std::vector<core::string> m_SceneFileNames;

protected:
    ~BuildSettings() override;
};

// Null until the global managers are loaded.
inline BuildSettings* GetBuildSettingsPtr()
{
    return GetBuildSettings();
}

#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"

// Bringing the scripting runtime up and down. No runtime is embedded yet:
// the "assemblies" are the classes described natively (the core module
// stand-in and whatever tests describe), so loading succeeds without
// reading the library or the folders it is given. Main thread.

// Reads the boot option "scripting-runtime-version": "legacy" selects
// version 0, "latest" version 1 (either in any letter case); another value
// prints "Invalid argument '<value>' specified for boot config option
// 'scripting-runtime-version'" and keeps the version as it was. An absent
// option keeps it too.
void DetectMonoVersion();
namespace BootConfig
{
class Data;
}
// The same over another boot table.
void DetectMonoVersion(const BootConfig::Data& bootConfig);

// Called before the runtime initialises; false stops the load.
typedef bool (*MonoPreInitializeCallback)();

// Loads the runtime library from `libraryPath`, runs `preInit` (when given),
// then initialises the runtime with the assembly folders and the
// configuration folder. False on any failure; a failed initialisation prints
// "mono: initialization failed". The least form describes the core module's
// classes and announces the assembly load (MonoManager::EndReloadAssembly).
bool LoadAndInitializeMono(const std::vector<core::string>& assemblyFolders, const core::string& configurationFolder,
                           const core::string& libraryPath, int argc, const char** argv,
                           MonoPreInitializeCallback preInit);

// Whether LoadAndInitializeMono succeeded and CleanupMono has not run since.
bool IsScriptingRuntimeLoaded();

// Shuts the runtime down; nothing happens when it is not up.
void CleanupMono();

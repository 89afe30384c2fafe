#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

class PreloadManagerOperation;

// The engine-side stages through which the player comes up and goes down,
// called by the shell on the main thread in this order:
//   RuntimeInitialize, PlayerInitEngineNoGraphics, PlayerInitEngineGraphics,
//   SwitchToBatchmode or SwitchToStandaloneDefaultSettings,
//   PlayerLoadFirstScene, PlayerInitState, frames, PlayerCleanup,
//   RuntimeCleanup.
// A start-up stage returns false after printing its reason on the console
// (printf_console); the shell turns that into its own line and an exit
// code. The native test runner brings the engine up and down through
// InitializeEngineNoGraphics, InitializeEngineGraphics and CleanupEngine.

// The first scene of a build is loaded under these names.
extern const char* const kGlobalGameManagersAssetPath; // "globalgamemanagers.assets"
extern const char* const kFirstSceneFileName;          // "level0"
extern const char* const kFirstSceneSharedAssetsName;  // "sharedassets0.assets"

// Process-level start: the main thread recorded, memory, the file system,
// every registered runtime initialiser. Only the first call does anything
// until RuntimeCleanup.
void RuntimeInitialize();
// Process-level shutdown: the registered runtime clean-ups (the data-folder
// choice among them), the file system. Nothing without RuntimeInitialize,
// so a second call is harmless.
void RuntimeCleanup();
bool IsRuntimeInitialized();

// The engine without graphics on `dataFolder` (made the current
// directory): persistent manager with the built-in resource remaps, the
// engine's types and messages, modules, the settings and input managers of
// "globalgamemanagers", then the "initializedPreloadedPlugins" callbacks.
// False, with its line printed, when the folder has no
// "globalgamemanagers" ("No GlobalGameManagers file was found at <folder>,
// quitting player!") or the settings managers do not load.
bool PlayerInitEngineNoGraphics(const core::string& dataFolder, const core::string& contentsFolder);
// The built-in resource files: "library/kavex default resources" read from
// <contentsFolder>/Resources/kavex default resources, and
// "resources/kavex_builtin_extra" from the relative
// "Resources/kavex_builtin_extra".
void AddPathRemapsForBuiltinResources(const core::string& contentsFolder);
// The engine's own start without graphics: the player connection on the
// data folder, the engine's types, messages and manager slots, the
// asynchronous reader, the modules' initialisation, the screen manager, the
// class initialisation hooks and the player's loop steps. Always true.
bool InitializeEngineNoGraphics();

// The graphics side and the remaining global managers with their assets.
// False, with its line printed, when the device cannot be made
// ("PlayerInitEngineGraphics: InitializeEngineGraphics failed") or the
// managers do not load ("PlayerInitEngineGraphics: <reason>").
bool PlayerInitEngineGraphics(bool batchMode);
// The device, the job system, the class post-initialisation hooks and the
// resolved message callbacks, then the "initializedEngineGraphics"
// callbacks. Once: later calls answer true at once until
// CleanupEngineGraphics.
bool InitializeEngineGraphics(bool batchMode);
bool IsEngineGraphicsInitialized();

// The quality level from the player preferences, then the screen manager's
// batch mode; its result.
bool SwitchToBatchmode();
// The quality level from the player preferences, then the stored or default
// resolution applied at once (the screen's own size in full screen when the
// settings ask for the native resolution and no width is stored); the
// screen manager's result.
bool SwitchToStandaloneDefaultSettings();

// The first scene of the build ("level0"), after the
// "playerLoadFirstScenePreAwake" callbacks: loaded at once (null returned)
// or queued (the operation returned, with a reference the caller owns).
// Null as well when the build lists no scene (nothing is loaded then).
PreloadManagerOperation* PlayerLoadFirstScene(bool async);
PreloadManagerOperation* PlayerStartFirstScene(bool async);
// Tells every object the first pause and focus states.
void PlayerInitState();

// The quit: scripts hear it and may refuse unless `force` (false, the
// player keeps running and its pause state is back to running); otherwise
// the "playerQuit" callbacks and the engine's shutdown. True when the
// engine is down.
bool PlayerCleanup(bool force);
// Every object destroyed (CleanupAllObjects, Runtime/Misc/WorldTeardown.h), the types and messages cleaned up, the
// modules' clean-up, the graphics side and the screen manager released. True.
bool CleanupEngine();
// The graphics side down; nothing when it is not up. True.
bool CleanupEngineGraphics();

#pragma once

#include "Runtime/Core/Containers/StringFwd.h"

class PreloadManagerOperation;
class PlayerAppHost;

// The one set-up routine that the windowed application and batch mode
// share, and the one way the shell ends the player. Main thread only.

// Set when "-popupwindow" is given: a borderless window.
extern bool g_PopUpWindow;
// Set when "-force-gl-ref" is given: the software reference renderer.
extern bool g_ForceGLRefDevice;
// True only while the configuration dialog may be shown during set-up.
extern bool gIsConfiguring;
// True while the splash screen is drawn in place of frames.
extern bool g_ShowingSplashScreen;
// The asynchronous first-scene load while the splash screen shows; the
// frame function finishes and releases it. Null otherwise.
extern PreloadManagerOperation* g_FirstSceneLoadingOperation;

// The process's untouched command line, for a set-up that runs later.
extern int s_ArgC;
extern const char** s_ArgV;

// Brings the player from a bare process (RuntimeInitialize done) to a
// running first scene; returns only on success. Every failure prints one
// console line and ends the process:
//   "Failed to locate data folder"          exit code 1
//   "Failed to load mono, aborting"         exit code -1
//   "Failed to initialize engine"           exit code 1
//   "Failed to initialize engine graphics"  exit code 1
//   "Kavex could not switch resolutions"    exit code 1
void SetupKavexPlayer(bool batchMode, int argc, const char** argv);

// Shuts the player down: false, with nothing changed, when a script refused
// the quit. Otherwise the runtime is cleaned up and, with `exitProcess`, the
// process ends with exit code 0 inside the call; without it true returns.
bool DoQuit(bool exitProcess);

// The scripting runtime's library and its runtime folder, for the current
// scripting runtime version, under the application's contents.
void GetMonoPaths(core::string& libraryPath, core::string& runtimeFolder);
// The same under another contents folder (a program that is not the player
// and runs the player's runtime from the player's build folder).
void GetMonoPaths(const core::string& contents, core::string& libraryPath, core::string& runtimeFolder);
// Binds and initialises the script runtime with the data folder's "Managed"
// folder, the runtime of the chosen version and its configuration folder.
bool StartScriptingRuntime(const core::string& dataFolder, int argc, const char** argv);
// The same with the runtime under another contents folder.
bool StartScriptingRuntime(const core::string& contents, const core::string& dataFolder, int argc, const char** argv);

// The "-screen-*" options copied into the player preferences before the
// standalone resolution is applied: "screen-fullscreen" as given,
// "screen-width" from 300, "screen-height" from 200, "screen-quality" from
// 1 (into "KavexGraphicsQuality"); a value below its bound, or none, leaves
// the stored preference as it was.
void StoreScreenOptionsInPlayerPreferences();

// The drivers' view of the player: the real start-up, loop, player state
// and input manager.
PlayerAppHost& GetKavexPlayerAppHost();

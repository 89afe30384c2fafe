#pragma once

// The engine start-up and shutdown steps of the object model, the messages
// and the asynchronous reader, in their order. The player core fills in the
// rest of each step (settings, managers, scenes).

// Classes registered and numbered, message handler and manager context
// set up, class initialisation hooks, asynchronous reader started. True on
// success.
bool InitializeEngineNoGraphics();
// Class post-initialisation hooks, then the message callbacks resolved.
bool InitializeEngineGraphics();
// Every live object destroyed (CleanupAllObjects, Runtime/Misc/WorldTeardown.h),
// the message handler cleaned up, the class clean-up hooks, the asynchronous
// reader stopped.
void CleanupEngine();

// The least start of a game, until the player core's start-up exists: the
// data folder (SelectDataFolder), its "boot.config" and the command line
// into the boot configuration, the engine without graphics, the build
// settings of its "globalgamemanagers" (whose version gate ends the process
// with exit code 1 for data older than 5.0.0a1), then the
// "initializedPreloadedPlugins" callbacks. The scenes cannot be run yet, so
// it returns 1 after logging how far it came.
int PlayerStartGame();

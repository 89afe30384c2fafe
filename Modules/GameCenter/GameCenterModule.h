#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The Game Center module's registration: its internal calls, and the
// player-loop step "PostLateUpdate.ExecuteGameCenterCallbacks" that
// delivers one queued answer per frame (GameCenter::ExecuteGameCenterCallbacks).
// The player's list of statically linked modules registers it when the
// module manager loads.

extern "C" void RegisterModule_GameCenter();
void RegisterModuleICalls_GameCenter();
// Fills the step's slot; the clean-up leaves it as it is.
void InitializeModule_GameCenter();
void CleanupModule_GameCenter();

// The step as a function: the delivery inside a profiler sample of the
// step's name.
void ExecuteGameCenterCallbacksStep();

// Registers the internal calls of GameCenterPlatform and GcLeaderboard
// (namespace KavexEngine.SocialPlatforms.GameCenter). Each checks that it
// runs on the main thread and forwards to the operation of the same role.
void ExportGameCenterServicesBindings();

// The native leaderboard a script GcLeaderboard keeps in its first field;
// null before its first load and after Dispose.
namespace GameCenter
{
class GcLeaderboard;
}
GameCenter::GcLeaderboard* GetNativeLeaderboard(ScriptingObjectPtr managedLeaderboard);

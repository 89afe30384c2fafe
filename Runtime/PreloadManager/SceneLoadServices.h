#pragma once

#include <vector>

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// What a scene load asks of the subsystems around it that this player does
// not have yet: each does what its subsystem's first form needs and counts
// its calls, which is all loading relies on.

// Input: the input layer installs its full reset (ResetInput: the
// platform's pending input and the input manager's axes), which a scene
// load calls once its old scene is gone; nothing while none is installed.
// Null uninstalls; returns the hook it replaced. Main thread.
typedef void (*SceneLoadResetInputHook)();
SceneLoadResetInputHook SetSceneLoadResetInputHook(SceneLoadResetInputHook hook);
void ResetInputForSceneLoad();

// The time manager's notice that a scene load finished, and the script
// methods registered to run once a scene has loaded. Both managers are
// classes of the object model once their subsystems arrive; until then the
// calls are free functions that count.
void TimeManagerDidFinishLoadingScene();
int GetFinishedSceneLoadCount();
void ExecuteRuntimeInitializeOnLoad(int loadType);
int GetRuntimeInitializeOnLoadCount();

#pragma once

#include <vector>

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// What a scene load asks of the subsystems around it that this player does
// not have yet: each does what its subsystem's first form needs and counts
// its calls, which is all loading relies on.

// Input: ResetInput (Runtime/Input/PlatformInput.h) clears the platform's
// pending input and resets the input manager's axes.

// The time manager's notice that a scene load finished, and the script
// methods registered to run once a scene has loaded. Both managers are
// classes of the object model once their subsystems arrive; until then the
// calls are free functions that count.
void TimeManagerDidFinishLoadingScene();
int GetFinishedSceneLoadCount();
void ExecuteRuntimeInitializeOnLoad(int loadType);
int GetRuntimeInitializeOnLoadCount();

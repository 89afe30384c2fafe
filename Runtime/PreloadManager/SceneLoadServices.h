#pragma once

#include <vector>

#include "Runtime/Containers/ConstantString.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class AssetBundle;

// What a scene load asks of the subsystems around it that this player does
// not have yet: each does what its subsystem's first form needs and counts
// its calls, which is all loading relies on.

// Input: clears queued input and resets the axes.
void ResetInput();
int GetResetInputCount();

// Asset bundles: the preload objects of named bundles (none are loaded in
// this player, so nothing is added; the list is sorted as the bundle manager
// sorts it when asked).
class AssetBundleManager
{
public:
    static void CollectPreloadDataDependencies(AssetBundle* bundle, const std::vector<ConstantString>& dependencyNames,
                                               dynamic_array<int>& instanceIDs, bool sortFlag, bool recursiveFlag);
};

// The time manager's notice that a scene load finished, and the script
// methods registered to run once a scene has loaded. Both managers are
// classes of the object model once their subsystems arrive; until then the
// calls are free functions that count.
void TimeManagerDidFinishLoadingScene();
int GetFinishedSceneLoadCount();
void ExecuteRuntimeInitializeOnLoad(int loadType);
int GetRuntimeInitializeOnLoadCount();

#include "Runtime/PreloadManager/SceneLoadServices.h"

namespace
{
int s_FinishedSceneLoadCount = 0;
int s_InitializeOnLoadCount = 0;
} // namespace

void TimeManagerDidFinishLoadingScene()
{
    ++s_FinishedSceneLoadCount;
}

int GetFinishedSceneLoadCount()
{
    return s_FinishedSceneLoadCount;
}

void ExecuteRuntimeInitializeOnLoad(int)
{
    ++s_InitializeOnLoadCount;
}

int GetRuntimeInitializeOnLoadCount()
{
    return s_InitializeOnLoadCount;
}

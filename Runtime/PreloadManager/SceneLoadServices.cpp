#include "Runtime/PreloadManager/SceneLoadServices.h"

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"

namespace
{
int s_FinishedSceneLoadCount = 0;
int s_InitializeOnLoadCount = 0;
SceneLoadResetInputHook s_ResetInputHook = nullptr;
} // namespace

SceneLoadResetInputHook SetSceneLoadResetInputHook(SceneLoadResetInputHook hook)
{
    const SceneLoadResetInputHook previous = s_ResetInputHook;
    s_ResetInputHook = hook;
    return previous;
}

void ResetInputForSceneLoad()
{
    if (s_ResetInputHook != nullptr)
        s_ResetInputHook();
}

void TimeManagerDidFinishLoadingScene()
{
    ++s_FinishedSceneLoadCount;
    // The first frame after the load holds, and the level clock starts.
    if (TimeManager* time = GetTimeManager())
        time->DidFinishLoadingScene();
}

int GetFinishedSceneLoadCount()
{
    return s_FinishedSceneLoadCount;
}

void ExecuteRuntimeInitializeOnLoad(int loadType)
{
    ++s_InitializeOnLoadCount;
    if (RuntimeInitializeOnLoadManager* manager = GetRuntimeInitializeOnLoadManagerPtr())
        manager->ExecuteInitializeOnLoad(static_cast<RuntimeInitializeLoadType>(loadType));
}

int GetRuntimeInitializeOnLoadCount()
{
    return s_InitializeOnLoadCount;
}

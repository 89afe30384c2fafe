#include "Runtime/Misc/Player.h"

#include <cstring>

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifiers.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/ModuleInterfaces.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Mono/MonoScriptingObjects.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/KavexProfiler.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
PlayerPause s_PlayerPause = kPlayerRunning;
bool g_PlayerIsFocused = false;
int s_TargetFrameRate = -1;
FrameStats gFrameStats;
DeprecatedFrameStatsRecorders* gFrameStatsRecorders = nullptr;

void SendBoolToEveryone(const MessageIdentifier& message, bool value)
{
    MessageData data;
    data.SetData(value, TypeOf<bool>());
    SendMessageToEveryone(message, data);
}

struct FrameStatsList
{
    ProfilerGroup group;
    const char* names[7];
};

// One list per time field of FrameStats, in field order.
const FrameStatsList kFrameStatsLists[DeprecatedFrameStatsRecorders::kListCount] = {
    {kProfilerPlayerLoop, {"FixedBehaviourUpdate"}},
    {kProfilerPhysics,
     {"Physics.Simulate", "Physics.UpdateCloth", "Physics.Processing", "Physics.ProcessReports",
      "Physics2D.DynamicUpdate", "Physics2D.FixedUpdate", "Physics2D.Simulate"}},
    {kProfilerPlayerLoop, {"BehaviourUpdate"}},
    {kProfilerRender, {"MeshSkinning.Update"}},
    {kProfilerAnimation, {"Animation.Update", "Animators.Update"}},
    {kProfilerRender, {"Render.Mesh", "Render.DrawVBO", "Render.OpaqueGeometry", "Render.TransparentGeometry"}}};

void GetProfilingSamplers(const FrameStatsList& list, dynamic_array<ProfilerInformation*>& samplers)
{
    KavexProfiler& profiler = *KavexProfiler::s_Instance;
    for (const char* name : list.names)
    {
        if (name == nullptr)
            break;
        const core::string text = core::string::create_from_external(name, strlen(name), kMemString);
        samplers.push_back(profiler.GetSamplerManager().CreateSampler(text, list.group, ProfilerInformation::kNone));
    }
}

uint64_t SumElapsed(const dynamic_array<ProfilerInformation*>& samplers)
{
    KavexProfiler& profiler = *KavexProfiler::s_Instance;
    uint64_t sum = 0;
    for (ProfilerInformation* sampler : samplers)
        sum += profiler.GetOrCreateRecorder(sampler)->GetElapsedNanoseconds();
    return sum;
}
} // namespace

void SetPlayerPause(PlayerPause state, bool notify)
{
    if (state == s_PlayerPause || (state == kPlayerPausedSoft && s_PlayerPause == kPlayerPaused) ||
        GetBuildSettingsPtr() == nullptr)
        return;

    const bool paused = state != kPlayerRunning;
    if (IAudio* audio = GetIAudio())
        audio->SetApplicationPause(paused);

    if (TimeManager* time = GetTimeManager())
        time->SetPause(state == kPlayerPaused);

    // A paused player neither sees the cursor nor holds it.
    if (state == kPlayerPaused)
        if (ScreenManager* screen = GetScreenManagerPtr())
        {
            screen->SetCursorInsideWindow(false);
            screen->SetAllowCursorLock(false);
        }

    s_PlayerPause = state;

    if (notify && state != kPlayerPausedSoft)
    {
        GlobalCallbacks::Get().playerPaused.Invoke(state == kPlayerPaused);
        SendBoolToEveryone(kPlayerPause, state == kPlayerPaused);
    }
}

PlayerPause GetPlayerPause()
{
    return s_PlayerPause;
}

void SetPlayerPauseDirect(PlayerPause state)
{
    s_PlayerPause = state;
}

void SetPlayerFocus(bool focused)
{
    if (GetBuildSettingsPtr() == nullptr)
        return;
    g_PlayerIsFocused = focused;
    if (!focused)
        ResetInput();
    SendBoolToEveryone(kPlayerFocus, focused);
}

bool IsPlayerFocused()
{
    return g_PlayerIsFocused;
}

bool NotifyPlayerQuit(bool force)
{
    if (GetPlayerSettingsPtr() == nullptr)
        return true;

    InputManager* input = GetInputManagerPtr();
    if (input != nullptr)
        input->RequestQuit();
    MessageData data;
    SendMessageToEveryone(kPlayerQuit, data);

    const bool stillRequested = input == nullptr || input->GetQuitRequested() || input->GetShouldQuit();
    if (!force && !stillRequested)
        return false;

    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    // The cursor is given back to the system before the window goes.
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->SetShowCursor(true);
        screen->SetCursorInsideWindow(false);
        screen->SetLockCursor(kCursorLockNone);
        screen->SetAllowCursorLock(false);
    }
    StopPreloadManager();
    if (RuntimeSceneManager* scenes = GetSceneManager())
        scenes->ClearAndUnloadWaitingForLoadingScenes();
    return true;
}

void NotifyPlayerLowMemory()
{
    GlobalCallbacks::Get().playerLowMemory.Invoke();
    if (ScriptingMethodPtr method = GetCoreScriptingClasses().callLowMemory)
    {
        ScriptingInvocation invocation(method);
        invocation.Invoke();
    }
}

bool GetPlayerShouldRunInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->runInBackground;
}

bool GetPlayerSettingsRunInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->runInBackground;
}

void SetPlayerSettingsRunInBackground(bool value)
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    if (settings == nullptr || value == settings->runInBackground)
        return;
    settings->runInBackground = value;
    if (value)
        SetPlayerPause(kPlayerRunning, true);
}

void SetTargetFrameRate(int frameRate)
{
    s_TargetFrameRate = frameRate;
}

void SetTargetFrameRateDirect(int frameRate)
{
    s_TargetFrameRate = frameRate;
}

int GetTargetFrameRate()
{
    return s_TargetFrameRate;
}

float ComputeTargetFrameRate(int vSyncCount, int targetFrameRate, int refreshRate)
{
    float rate;
    if (vSyncCount > 0)
    {
        const int refresh = refreshRate > 0 ? refreshRate : 60;
        rate = static_cast<float>(refresh) / static_cast<float>(vSyncCount);
    }
    else
        rate = static_cast<float>(targetFrameRate);
    if (rate <= 0.0f)
        return -1.0f;
    if (rate > 1000.0f)
        return 1000.0f;
    return rate;
}

int GetPlayerVSyncCount()
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    return quality != nullptr ? quality->GetCurrent().vSyncCount : 0;
}

int GetPlayerRefreshRate()
{
    const ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetCurrentResolution().refreshRate : 0;
}

float GetActualTargetFrameRate()
{
    return ComputeTargetFrameRate(GetPlayerVSyncCount(), s_TargetFrameRate, GetPlayerRefreshRate());
}

DeprecatedFrameStatsRecorders::DeprecatedFrameStatsRecorders() : filled(false) {}

const FrameStats& GetFrameStats()
{
    if (gFrameStatsRecorders == nullptr)
        gFrameStatsRecorders = KAVEX_NEW(DeprecatedFrameStatsRecorders, kMemProfiler)();
    DeprecatedFrameStatsRecorders& recorders = *gFrameStatsRecorders;
    if (!recorders.filled)
    {
        for (int i = 0; i < DeprecatedFrameStatsRecorders::kListCount; ++i)
            GetProfilingSamplers(kFrameStatsLists[i], recorders.lists[i]);
        recorders.filled = true;
    }

    gFrameStats = FrameStats();
    if (!recorders.lists[0].empty())
        gFrameStats.fixedUpdateCount =
            KavexProfiler::s_Instance->GetOrCreateRecorder(recorders.lists[0][0])->GetSampleBlockCount();
    gFrameStats.fixedBehaviourUpdateTime = SumElapsed(recorders.lists[0]);
    gFrameStats.physicsTime = SumElapsed(recorders.lists[1]);
    gFrameStats.behaviourUpdateTime = SumElapsed(recorders.lists[2]);
    gFrameStats.skinningTime = SumElapsed(recorders.lists[3]);
    gFrameStats.animationTime = SumElapsed(recorders.lists[4]);
    gFrameStats.renderTime = SumElapsed(recorders.lists[5]);
    return gFrameStats;
}

uint64_t GetTimestamp()
{
    return GetMonotonicTicks();
}

void RegisterFilteredObjectCallback(ScriptingObjectPtr* objects, int count, void* state)
{
    GarbageCollectorThreadState& collector = *static_cast<GarbageCollectorThreadState*>(state);
    for (int i = 0; i < count; ++i)
        MarkInstanceIDAsRoot(Scripting::GetInstanceIDFor(objects[i]), collector);
}

void OnWorldStarted()
{
    GetMemoryManager().ReallowAllocationsOnThisThread();
}

void OnWorldStopped()
{
    GetMemoryManager().DisallowAllocationsOnThisThread();
}

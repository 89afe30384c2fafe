#pragma once

#include <cstdint>

#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class ProfilerInformation;

// The player's run state that the shell, scripts and the VR layer change:
// pause, focus, run-in-background, quit requests and the wanted frame rate,
// and the frame-statistics summary. Changes are pushed to the subsystems
// that follow them and announced to scripts ("OnApplicationPause",
// "OnApplicationFocus", "OnApplicationQuit"). Main thread only, except the
// three liveness-walk callbacks at the end.

enum PlayerPause : int32_t
{
    kPlayerRunning = 0,
    // Audio, video and the director pause; time runs and scripts hear
    // nothing (the VR layer's pause while the headset has no focus).
    kPlayerPausedSoft = 1,
    // Everything pauses and time stops.
    kPlayerPaused = 2
};

// Changes the pause state. Nothing when the state is unchanged, when asked
// for the soft pause while paused, or before the player is set up (no build
// settings). With `notify`, a change to running or paused also runs the
// global pause callbacks and sends "OnApplicationPause" (true when pausing).
void SetPlayerPause(PlayerPause state, bool notify);
PlayerPause GetPlayerPause();
// Overwrites the state without any of SetPlayerPause's effects.
void SetPlayerPauseDirect(PlayerPause state);

// Without build settings nothing; otherwise stores the focus, resets input
// when it is lost, and sends "OnApplicationFocus" with the value.
void SetPlayerFocus(bool focused);
bool IsPlayerFocused();

// A quit request: scripts hear "OnApplicationQuit" and may cancel it. True
// when quitting goes ahead (always without player settings, and with
// `force`); then movie textures, the cursor and loading are stopped and the
// scenes waiting to load are dropped.
bool NotifyPlayerQuit(bool force);
// Runs the low-memory callbacks and tells scripts.
void NotifyPlayerLowMemory();

// Whether the player keeps running while its window is in the background:
// false without player settings, otherwise their stored choice.
bool GetPlayerShouldRunInBackground();
bool GetPlayerSettingsRunInBackground();
// Stores the choice in the player settings (nothing without them or when
// unchanged); turning it on resumes a paused player with
// SetPlayerPause(running, true).
void SetPlayerSettingsRunInBackground(bool value);

// The frame rate scripts asked for, stored as given; 0 or less means none.
void SetTargetFrameRate(int frameRate);
void SetTargetFrameRateDirect(int frameRate);
int GetTargetFrameRate();

// The frame rate both the frame timer and the player loop's pacing run at.
// With a vSync count above 0: the refresh rate (60 when it is 0 or less)
// over the count; otherwise the target frame rate. Then 0 or less becomes
// -1 (no rate set: frames run as often as they can) and more than 1000
// becomes 1000.
float ComputeTargetFrameRate(int vSyncCount, int targetFrameRate, int refreshRate);
// ComputeTargetFrameRate with the current quality level's vSync count (0
// without quality settings), the screen's refresh rate and the target.
float GetActualTargetFrameRate();
// The current quality level's vSync count (0 without quality settings) and
// the screen's current refresh rate in hertz (0 without a screen manager).
int GetPlayerVSyncCount();
int GetPlayerRefreshRate();

// The last frame's times (nanoseconds, summed over each list's markers) and
// fixed-update count.
struct FrameStats
{
    uint64_t fixedBehaviourUpdateTime;
    uint64_t physicsTime;
    uint64_t behaviourUpdateTime;
    uint64_t skinningTime;
    uint64_t animationTime;
    uint64_t renderTime;
    uint32_t fixedUpdateCount;
};

// The markers whose recorders feed FrameStats, one list per time field,
// filled on the first GetFrameStats. The markers are kept rather than their
// recorders, which KavexProfiler::Cleanup frees: each GetFrameStats asks
// for the recorders again.
struct DeprecatedFrameStatsRecorders
{
    enum
    {
        kListCount = 6
    };
    DeprecatedFrameStatsRecorders();
    dynamic_array<ProfilerInformation*> lists[kListCount];
    bool filled;
};

// Fills and returns the summary of the last frame the profiler recorded.
const FrameStats& GetFrameStats();

// The system's monotonic time stamp.
uint64_t GetTimestamp();

// The asset collector's callbacks for the scripting runtime's walk over the
// managed heap; they run on the walking thread while the runtime's other
// threads are stopped. `state` is the collector's GarbageCollectorThreadState.
void RegisterFilteredObjectCallback(ScriptingObjectPtr* objects, int count, void* state);
void OnWorldStarted();
void OnWorldStopped();

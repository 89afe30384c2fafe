#include "Runtime/Misc/PlayerLoop.h"

#include <cstdint>

#include "PlatformDependent/CommonWebPlugin/KavexWebStream.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Callbacks/CallbacksProfiler.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/InputPlayerLoopSteps.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerRender.h"
#include "Runtime/Network/PlayerConnection.h"
#include "Runtime/PreloadManager/AsyncUploadManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/PreloadManager/SubstanceSystem.h"
#include "Runtime/Profiler/KavexProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// The order in which PlayerLoop calls the slots, phase by phase. Within a
// phase it is not the index order; these lists are authoritative. Slots 7
// and 114 are never called, 100 and 115 to 125 only by other steps.
const uint8_t kBeforeFixedUpdateOrder[] = {
    // Initialization: inputs are synchronised before state.
    0, 1, 3, 2, 4,
    // EarlyUpdate.
    5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35,
    36};
// One fixed step: the new input system's end-of-fixed-update step opens it
// right after the line clearing, its begin step closes it.
const uint8_t kFixedUpdateOrder[] = {37, 50, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49};
const uint8_t kAfterFixedUpdateOrder[] = {
    // PreUpdate.
    51, 52, 53, 54, 59, 55, 56, 57, 58,
    // Update.
    60, 61, 62,
    // PreLateUpdate.
    63, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73,
    // PostLateUpdate.
    74, 79, 80, 112, 75, 76, 77, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90, 78, 91, 92, 93, 113, 94, 95, 96, 97, 98, 99,
    111, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110};

PlayerLoopFixedStepQuery s_FixedStepQuery = nullptr;

// The slot is read afresh before each call: a step may fill or empty a
// later slot of the same frame.
template<size_t N>
inline void CallSlots(const uint8_t (&order)[N])
{
    for (size_t i = 0; i < N; ++i)
    {
        const PlayerLoopCallbacks::StepFunction step = gPlayerLoopCallbacks.slots[order[i]];
        if (step != nullptr)
            step();
    }
}

bool IsFixedStepDue()
{
    if (s_FixedStepQuery != nullptr)
        return s_FixedStepQuery();
    TimeManager* time = GetTimeManager();
    return time != nullptr && time->StepFixedTime();
}

ProfilerInformation gWaitForTargetFPSMarker("WaitForTargetFPS", kProfilerVSync);
ProfilerInformation gVRWaitForTargetFPSMarker("VR.WaitForTargetFPS", kProfilerVSync);
ProfilerInformation gUpdateWebStreamMarker("Loading.UpdateWebStream", kProfilerPlayerLoop);
ProfilerInformation gUpdatePreloadingMarker("Loading.UpdatePreloading", kProfilerPlayerLoop);
ProfilerInformation gCleanupUnusedCachedDataMarker("Cleanup Unused Cached Data", kProfilerPlayerLoop);
ProfilerInformation gOnMouseMarker("Monobehaviour.OnMouse_", kProfilerScripts);
ProfilerInformation gSubstanceUpdateMarker("Substance.Update", kProfilerRender);
ProfilerInformation gCustomRenderTexturesUpdateMarker("CustomRenderTexturesUpdate", kProfilerRender);

// Opens the marker's sample for the scope.
class PlayerLoopMarkerScope
{
public:
    explicit PlayerLoopMarkerScope(ProfilerInformation& marker) : m_Marker(marker)
    {
        profiler_begin_object(&m_Marker, 0);
    }
    ~PlayerLoopMarkerScope() { profiler_end(&m_Marker); }

private:
    ProfilerInformation& m_Marker;
};

GfxDevice::PresentMode CurrentPresentMode()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    return device != nullptr ? device->GetPresentMode() : GfxDevice::kPresentAfterDraw;
}

void InvokeStaticScriptMethod(ScriptingMethodPtr method)
{
    if (method == nullptr)
        return;
    ScriptingInvocation invocation(method);
    invocation.Invoke();
}

// "Initialization.PlayerUpdateTime": frame pacing, then the time update.
void PlayerUpdateTime()
{
    PlayerFramePacingInputs inputs;
    inputs.vSyncCount = GetPlayerVSyncCount();
    inputs.targetFrameRate = GetTargetFrameRate();
    inputs.refreshRate = GetPlayerRefreshRate();
    inputs.maxDeviceVSync = GetGraphicsCaps().maxVSyncCount;
    inputs.hasVRDevice = false;
    inputs.vrDisablesVSync = false;
    const PlayerFramePacing pacing = DecidePlayerFramePacing(inputs);

    TimeManager* time = GetTimeManager();
    if (time == nullptr)
        return;
    if (pacing.wait)
    {
        PlayerLoopMarkerScope scope(pacing.behavior == TimeManager::kVSyncVR ? gVRWaitForTargetFPSMarker
                                                                             : gWaitForTargetFPSMarker);
        time->Sync(pacing.rate, pacing.behavior);
    }
    time->Update();
}

// "EarlyUpdate.ProcessMouseInWindow": whether the mouse is over the window,
// edges included.
void ProcessMouseInWindow()
{
    ScreenManager* screen = GetScreenManagerPtr();
    const InputManager* input = GetInputManagerPtr();
    if (IsBatchmode() || screen == nullptr || input == nullptr)
        return;
    const Vector2f& mouse = input->GetMousePosition();
    const bool inside = mouse.x >= 0.0f && mouse.x <= static_cast<float>(screen->GetWidth()) && mouse.y >= 0.0f &&
                        mouse.y <= static_cast<float>(screen->GetHeight());
    screen->SetCursorInsideWindow(inside);
}

// "PostLateUpdate.UpdateResolution": after a change of resolution no frame
// of the old size is presented, and the first one at the new size is
// presented at once.
void UpdateResolution()
{
    ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr && screen->SetRequestedResolution())
    {
        SetHasFrameToPresent(false);
        SetIsFirstFrame(true);
    }
}

// "EarlyUpdate.ProfilerStartFrame" (no sampler: it opens the frame).
void ProfilerStartFrame()
{
    if (CurrentPresentMode() == GfxDevice::kPresentBeforeUpdate)
        KavexProfiler::RecordPreviousFrame(2);
    const bool enabled = KavexProfiler::StartNewFrame(2);
    SetProfilerEnabledThisFrame(enabled);
    if (enabled && IsGfxDevice())
        GetGfxDevice().BeginFrameStats();
}

// "PostLateUpdate.ProfilerEndFrame" (no sampler: it closes the frame).
void ProfilerEndFrame()
{
    if (CurrentPresentMode() != GfxDevice::kPresentAfterDraw)
        return;
    KavexProfiler::RecordPreviousFrame(2);
    if (IsGfxDevice())
        GetGfxDevice().ResetFrameStats();
}
} // namespace

PlayerLoopFixedStepQuery SetPlayerLoopFixedStepQuery(PlayerLoopFixedStepQuery query)
{
    const PlayerLoopFixedStepQuery previous = s_FixedStepQuery;
    s_FixedStepQuery = query;
    return previous;
}

PlayerFramePacing DecidePlayerFramePacing(const PlayerFramePacingInputs& inputs)
{
    const float rate = ComputeTargetFrameRate(inputs.vSyncCount, inputs.targetFrameRate, inputs.refreshRate);
    PlayerFramePacing pacing = {false, rate, TimeManager::kVSyncNone};
    if (inputs.hasVRDevice)
    {
        // A headset that keeps vSync paces to its own rate; one that turns
        // it off paces itself.
        if (!inputs.vrDisablesVSync)
        {
            pacing.wait = true;
            pacing.behavior = TimeManager::kVSyncVR;
        }
        return pacing;
    }
    // A vSync count the device applies itself paces the frame there.
    if (inputs.vSyncCount == 0 || inputs.vSyncCount > inputs.maxDeviceVSync)
    {
        pacing.wait = true;
        pacing.behavior = inputs.vSyncCount > 0 ? TimeManager::kVSyncEnabled : TimeManager::kVSyncNone;
        if (pacing.rate == -1.0f)
            pacing.rate = 1000.0f;
    }
    return pacing;
}

void PlayerLoop()
{
    if (IsInsidePlayerLoop())
    {
        DebugStringToFile("An abnormal situation has occurred: the PlayerLoop internal function has been called "
                          "recursively. Please contact Customer Support with a sample project so that we can "
                          "reproduce the problem and troubleshoot it.",
                          0, "Runtime/Misc/PlayerLoop", 51, kLogFlagError);
        return;
    }
    SetInsidePlayerLoop(true);
    SetWorldPlayingThisFrame(IsWorldPlaying());

    CallSlots(kBeforeFixedUpdateOrder);
    while (IsFixedStepDue())
        CallSlots(kFixedUpdateOrder);
    CallSlots(kAfterFixedUpdateOrder);

    SetInsidePlayerLoop(false);
}

// Each step is a registrator named after its slot: it makes its sampler from
// the slot name on its first call and runs its body inside it.
#define KAVEX_PLAYER_LOOP_STEP(Registrator, slot, ...)                                  \
    struct Registrator                                                                  \
    {                                                                                   \
        static const char* GetName() { return GetPlayerLoopSlotName(slot); }            \
        static void Call() { __VA_ARGS__ }                                              \
        static void Forward() { profiling::CallbacksProfiler<Registrator>::Forward(); } \
    };                                                                                  \
    gPlayerLoopCallbacks.slots[slot] = Registrator::Forward

void InitPlayerLoopCallbacks()
{
    KAVEX_PLAYER_LOOP_STEP(InitializationPlayerUpdateTimeRegistrator, kPlayerLoopInitializationPlayerUpdateTime,
                           PlayerUpdateTime(););
    KAVEX_PLAYER_LOOP_STEP(InitializationAsyncUploadTimeSlicedUpdateRegistrator,
                           kPlayerLoopInitializationAsyncUploadTimeSlicedUpdate,
                           GetAsyncUploadManager().TimeSlicedUpdate(););
    KAVEX_PLAYER_LOOP_STEP(EarlyUpdatePollPlayerConnectionRegistrator, kPlayerLoopEarlyUpdatePollPlayerConnection,
                           if (PlayerConnection::IsInitialized()) PlayerConnection::Get().Poll(););
    gPlayerLoopCallbacks.slots[kPlayerLoopEarlyUpdateProfilerStartFrame] = ProfilerStartFrame;
    KAVEX_PLAYER_LOOP_STEP(EarlyUpdateGpuTimestampRegistrator, kPlayerLoopEarlyUpdateGpuTimestamp, gpu_time_sample(););
    KAVEX_PLAYER_LOOP_STEP(EarlyUpdateExecuteMainThreadJobsRegistrator, kPlayerLoopEarlyUpdateExecuteMainThreadJobs,
                           ExecuteMainThreadJobs(););
    KAVEX_PLAYER_LOOP_STEP(EarlyUpdateProcessMouseInWindowRegistrator, kPlayerLoopEarlyUpdateProcessMouseInWindow,
                           ProcessMouseInWindow(););
    KAVEX_PLAYER_LOOP_STEP(EarlyUpdateClearLinesRegistrator, kPlayerLoopEarlyUpdateClearLines, );
    KAVEX_PLAYER_LOOP_STEP(
        EarlyUpdatePresentBeforeUpdateRegistrator, kPlayerLoopEarlyUpdatePresentBeforeUpdate,
        if (!IsBatchmode() && CurrentPresentMode() == GfxDevice::kPresentBeforeUpdate && HasFrameToPresent()) {
            PlayerLoopMarkerScope scope(gPresentAndSyncMarker);
            PresentFrame();
        });
    KAVEX_PLAYER_LOOP_STEP(EarlyUpdateResetFrameStatsAfterPresentRegistrator,
                           kPlayerLoopEarlyUpdateResetFrameStatsAfterPresent, {
                               if (IsGfxDevice() && CurrentPresentMode() == GfxDevice::kPresentBeforeUpdate)
                                   GetGfxDevice().ResetFrameStats();
                           });
    KAVEX_PLAYER_LOOP_STEP(EarlyUpdateUpdateAllKavexWebStreamsRegistrator,
                           kPlayerLoopEarlyUpdateUpdateAllKavexWebStreams,
                           PlayerLoopMarkerScope scope(gUpdateWebStreamMarker);
                           KavexWebStream::UpdateAllKavexWebStreams(););
    KAVEX_PLAYER_LOOP_STEP(EarlyUpdateUpdatePreloadingRegistrator, kPlayerLoopEarlyUpdateUpdatePreloading,
                           PlayerLoopMarkerScope scope(gUpdatePreloadingMarker);
                           GetPreloadManager().UpdatePreloading(););
    // Nothing renders in this build, so no renderer turns invisible.
    KAVEX_PLAYER_LOOP_STEP(EarlyUpdateRendererNotifyInvisibleRegistrator,
                           kPlayerLoopEarlyUpdateRendererNotifyInvisible, );
    KAVEX_PLAYER_LOOP_STEP(EarlyUpdatePlayerCleanupCachedDataRegistrator, kPlayerLoopEarlyUpdatePlayerCleanupCachedData,
                           PlayerLoopMarkerScope scope(gCleanupUnusedCachedDataMarker);
                           PlayerCleanupCachedData(););
    KAVEX_PLAYER_LOOP_STEP(EarlyUpdateUpdateInputManagerRegistrator, kPlayerLoopEarlyUpdateUpdateInputManager,
                           if (IsWorldPlayingThisFrame()) InputManagerUpdateStep(););
    KAVEX_PLAYER_LOOP_STEP(EarlyUpdateScriptRunDelayedStartupFrameRegistrator,
                           kPlayerLoopEarlyUpdateScriptRunDelayedStartupFrame, ScriptRunDelayedStartupFrame(););

    KAVEX_PLAYER_LOOP_STEP(FixedUpdateClearLinesRegistrator, kPlayerLoopFixedUpdateClearLines, );
    KAVEX_PLAYER_LOOP_STEP(FixedUpdateScriptRunBehaviourFixedUpdateRegistrator,
                           kPlayerLoopFixedUpdateScriptRunBehaviourFixedUpdate,
                           if (IsWorldPlayingThisFrame()) ScriptRunBehaviourFixedUpdate(););
    KAVEX_PLAYER_LOOP_STEP(FixedUpdateScriptRunDelayedFixedFrameRateRegistrator,
                           kPlayerLoopFixedUpdateScriptRunDelayedFixedFrameRate,
                           if (IsWorldPlayingThisFrame()) ScriptRunDelayedFixedFrameRate(););
    KAVEX_PLAYER_LOOP_STEP(FixedUpdateScriptRunDelayedTasksRegistrator, kPlayerLoopFixedUpdateScriptRunDelayedTasks,
                           InvokeStaticScriptMethod(GetCoreScriptingClasses().executeTasks););

    KAVEX_PLAYER_LOOP_STEP(PreUpdateCheckTexFieldInputRegistrator, kPlayerLoopPreUpdateCheckTexFieldInput,
                           InputCheckTextFieldInputStep(););
    KAVEX_PLAYER_LOOP_STEP(
        PreUpdateSendMouseEventsRegistrator, kPlayerLoopPreUpdateSendMouseEvents,
        const BuildSettings* buildSettings = GetBuildSettingsPtr();
        if (IsWorldPlayingThisFrame() && buildSettings != nullptr && buildSettings->usesOnMouseEvents) {
            PlayerLoopMarkerScope scope(gOnMouseMarker);
            ScriptingInvocation invocation(GetCoreScriptingClasses().doSendMouseEvents);
            invocation.AddInt(1);
            invocation.Invoke();
        });

    KAVEX_PLAYER_LOOP_STEP(UpdateScriptRunBehaviourUpdateRegistrator, kPlayerLoopUpdateScriptRunBehaviourUpdate,
                           ScriptRunBehaviourUpdate(););
    KAVEX_PLAYER_LOOP_STEP(UpdateScriptRunDelayedDynamicFrameRateRegistrator,
                           kPlayerLoopUpdateScriptRunDelayedDynamicFrameRate, ScriptRunDelayedDynamicFrameRate(););

    // The legacy network manager and master server do not exist here.
    KAVEX_PLAYER_LOOP_STEP(PreLateUpdateUpdateNetworkManagerRegistrator,
                           kPlayerLoopPreLateUpdateUpdateNetworkManager, );
    KAVEX_PLAYER_LOOP_STEP(PreLateUpdateUpdateMasterServerInterfaceRegistrator,
                           kPlayerLoopPreLateUpdateUpdateMasterServerInterface, );
    KAVEX_PLAYER_LOOP_STEP(PreLateUpdateScriptRunBehaviourLateUpdateRegistrator,
                           kPlayerLoopPreLateUpdateScriptRunBehaviourLateUpdate, ScriptRunBehaviourLateUpdate(););

    KAVEX_PLAYER_LOOP_STEP(PostLateUpdatePlayerSendFrameStartedRegistrator,
                           kPlayerLoopPostLateUpdatePlayerSendFrameStarted, PlayerSendFrameStarted(););
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdatePlayerUpdateCanvasesRegistrator, kPlayerLoopPostLateUpdatePlayerUpdateCanvases,
                           PlayerUpdateCanvases(););
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdateScriptRunDelayedDynamicFrameRateRegistrator,
                           kPlayerLoopPostLateUpdateScriptRunDelayedDynamicFrameRate,
                           ScriptRunDelayedDynamicFrameRate(););
    KAVEX_PLAYER_LOOP_STEP(
        PostLateUpdateUpdateSubstanceRegistrator, kPlayerLoopPostLateUpdateUpdateSubstance,
        if (SubstanceSystem* substance = GetSubstanceSystemPtr()) {
            PlayerLoopMarkerScope scope(gSubstanceUpdateMarker);
            substance->Update(false);
        });
    // Custom render textures and renderers need a renderer; none exists.
    KAVEX_PLAYER_LOOP_STEP(
        PostLateUpdateUpdateCustomRenderTexturesRegistrator, kPlayerLoopPostLateUpdateUpdateCustomRenderTextures,
        if (NeedToPerformRendering() && IsGfxDevice() && GetGfxDevice().IsValidState()) {
            PlayerLoopMarkerScope scope(gCustomRenderTexturesUpdateMarker);
        });
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdateUpdateAllRenderersRegistrator, kPlayerLoopPostLateUpdateUpdateAllRenderers, );
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdatePlayerEmitCanvasGeometryRegistrator,
                           kPlayerLoopPostLateUpdatePlayerEmitCanvasGeometry, PlayerEmitCanvasGeometry(););
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdateFinishFrameRenderingRegistrator, kPlayerLoopPostLateUpdateFinishFrameRendering,
                           if (NeedToPerformRendering() && !IsBatchmode()) PlayerRender(false););
    // Batch mode renders nothing; the render manager's batch update has no
    // renderers to tend.
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdateBatchModeUpdateRegistrator, kPlayerLoopPostLateUpdateBatchModeUpdate, );
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdatePlayerSendFrameCompleteRegistrator,
                           kPlayerLoopPostLateUpdatePlayerSendFrameComplete,
                           if (NeedToPerformRendering()) PlayerSendFrameComplete(true););
    KAVEX_PLAYER_LOOP_STEP(
        PostLateUpdatePresentAfterDrawRegistrator, kPlayerLoopPostLateUpdatePresentAfterDraw,
        if (NeedToPerformRendering() && !IsBatchmode() && IsGfxDevice()) {
            GfxDevice& device = GetGfxDevice();
            const GfxDevice::PresentMode mode = device.GetPresentMode();
            if (device.IsInsideFrame())
                device.EndFrame();
            PresentAfterDraw(mode);
        });
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdateClearImmediateRenderersRegistrator,
                           kPlayerLoopPostLateUpdateClearImmediateRenderers, );
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdateUpdateResolutionRegistrator, kPlayerLoopPostLateUpdateUpdateResolution,
                           UpdateResolution(););
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdateInputEndFrameRegistrator, kPlayerLoopPostLateUpdateInputEndFrame,
                           InputEndFrameStep(););
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdateGUIClearEventsRegistrator, kPlayerLoopPostLateUpdateGUIClearEvents,
                           GUIClearEventsStep(););
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdateShaderHandleErrorsRegistrator, kPlayerLoopPostLateUpdateShaderHandleErrors, );
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdateResetInputAxisRegistrator, kPlayerLoopPostLateUpdateResetInputAxis,
                           InputResetAxesOnTextFieldFocusStep(););
    KAVEX_PLAYER_LOOP_STEP(
        PostLateUpdateProfilerSynchronizeStatsRegistrator, kPlayerLoopPostLateUpdateProfilerSynchronizeStats,
        if (IsProfilerEnabledThisFrame() && IsGfxDevice()) {
            GetGfxDevice().EndFrameStats();
            GetGfxDevice().SynchronizeStats();
        });
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdateMemoryFrameMaintenanceRegistrator,
                           kPlayerLoopPostLateUpdateMemoryFrameMaintenance,
                           GetMemoryManager().FrameMaintenance(false););
    gPlayerLoopCallbacks.slots[kPlayerLoopPostLateUpdateProfilerEndFrame] = ProfilerEndFrame;
    KAVEX_PLAYER_LOOP_STEP(PostLateUpdatePlayerSendFramePostPresentRegistrator,
                           kPlayerLoopPostLateUpdatePlayerSendFramePostPresent,
                           if (NeedToPerformRendering()) PlayerSendFramePostPresent(true););
    KAVEX_PLAYER_LOOP_STEP(FrameEventsOnBeforeRenderCallbackRegistrator, kPlayerLoopFrameEventsOnBeforeRenderCallback,
                           InvokeStaticScriptMethod(GetCoreScriptingClasses().invokeOnBeforeRender););
}

#undef KAVEX_PLAYER_LOOP_STEP

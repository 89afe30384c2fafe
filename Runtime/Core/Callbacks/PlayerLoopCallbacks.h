#pragma once

// The table of player-loop step functions: one slot per named step of the
// player loop, null while nobody fills it. Each slot has one owner, which
// stores its step while it initialises and null again when it shuts down;
// the player loop calls the slots in its own fixed order (not the index
// order) and skips empty ones. Slots 119 and 120 hold steps that take the
// display index; use SetDisplayStep / GetDisplayStep for them.
//
// Main thread only: the table is plain memory, read afresh before each call.
struct PlayerLoopCallbacks
{
    enum
    {
        kSlotCount = 126
    };

    typedef void (*StepFunction)();
    typedef void (*DisplayStepFunction)(int displayIndex);

    constexpr PlayerLoopCallbacks() : slots() {}

    // Slots 119 and 120 keep their function under the plain type; these
    // convert back to the type it was stored with.
    void SetDisplayStep(int slot, DisplayStepFunction step)
    {
        slots[slot] = reinterpret_cast<StepFunction>(step);
    }
    DisplayStepFunction GetDisplayStep(int slot) const
    {
        return reinterpret_cast<DisplayStepFunction>(slots[slot]);
    }

    StepFunction slots[kSlotCount];
};

// The slots by name: phase and step run together. Indices are fixed (they
// are the table's layout); the reserved slots 7, 15, 20, 24, 27, 30, 31, 32,
// 88, 92, 106 and 114 have no name and nothing fills them.
enum PlayerLoopSlot
{
    kPlayerLoopInitializationPlayerUpdateTime = 0,
    kPlayerLoopInitializationAsyncUploadTimeSlicedUpdate = 1,
    kPlayerLoopInitializationSynchronizeState = 2,
    kPlayerLoopInitializationSynchronizeInputs = 3,
    kPlayerLoopInitializationVREarlyUpdate = 4,
    kPlayerLoopEarlyUpdatePollPlayerConnection = 5,
    kPlayerLoopEarlyUpdateProfilerStartFrame = 6,
    kPlayerLoopEarlyUpdateGpuTimestamp = 8,
    kPlayerLoopEarlyUpdateKavexConnectClientUpdate = 9,
    kPlayerLoopEarlyUpdateCloudWebServicesUpdate = 10,
    kPlayerLoopEarlyUpdateNScreenUpdate = 11,
    kPlayerLoopEarlyUpdateKavexWebRequestUpdate = 12,
    kPlayerLoopEarlyUpdateExecuteMainThreadJobs = 13,
    kPlayerLoopEarlyUpdateProcessMouseInWindow = 14,
    kPlayerLoopEarlyUpdateClearLines = 16,
    kPlayerLoopEarlyUpdatePresentBeforeUpdate = 17,
    kPlayerLoopEarlyUpdateResetFrameStatsAfterPresent = 18,
    kPlayerLoopEarlyUpdateUpdateAllKavexWebStreams = 19,
    kPlayerLoopEarlyUpdateUpdatePreloading = 21,
    kPlayerLoopEarlyUpdateRendererNotifyInvisible = 22,
    kPlayerLoopEarlyUpdatePlayerCleanupCachedData = 23,
    kPlayerLoopEarlyUpdateUpdateCanvasRectTransform = 25,
    kPlayerLoopEarlyUpdateUpdateInputManager = 26,
    kPlayerLoopEarlyUpdateVRUpdate = 28,
    kPlayerLoopEarlyUpdateScriptRunDelayedStartupFrame = 29,
    kPlayerLoopEarlyUpdateDirectorSampleTime = 33,
    kPlayerLoopEarlyUpdatePhysicsResetInterpolatedTransformPosition = 34,
    kPlayerLoopEarlyUpdateNewInputBeginFrame = 35,
    kPlayerLoopEarlyUpdateSpriteAtlasManagerUpdate = 36,
    kPlayerLoopFixedUpdateClearLines = 37,
    kPlayerLoopFixedUpdateDirectorFixedSampleTime = 38,
    kPlayerLoopFixedUpdateAudioFixedUpdate = 39,
    kPlayerLoopFixedUpdateScriptRunBehaviourFixedUpdate = 40,
    kPlayerLoopFixedUpdateDirectorFixedUpdate = 41,
    kPlayerLoopFixedUpdateLegacyFixedAnimationUpdate = 42,
    kPlayerLoopFixedUpdateVRFixedUpdate = 43,
    kPlayerLoopFixedUpdatePhysicsFixedUpdate = 44,
    kPlayerLoopFixedUpdatePhysics2DFixedUpdate = 45,
    kPlayerLoopFixedUpdateDirectorFixedUpdatePostPhysics = 46,
    kPlayerLoopFixedUpdateScriptRunDelayedFixedFrameRate = 47,
    kPlayerLoopFixedUpdateScriptRunDelayedTasks = 48,
    kPlayerLoopFixedUpdateNewInputBeginFixedUpdate = 49,
    kPlayerLoopFixedUpdateNewInputEndFixedUpdate = 50,
    kPlayerLoopPreUpdatePhysicsUpdate = 51,
    kPlayerLoopPreUpdatePhysics2DUpdate = 52,
    kPlayerLoopPreUpdateCheckTexFieldInput = 53,
    kPlayerLoopPreUpdateIMGUISendQueuedEvents = 54,
    kPlayerLoopPreUpdateSendMouseEvents = 55,
    kPlayerLoopPreUpdateAIUpdate = 56,
    kPlayerLoopPreUpdateWindUpdate = 57,
    kPlayerLoopPreUpdateUpdateVideo = 58,
    kPlayerLoopPreUpdateNewInputUpdate = 59,
    kPlayerLoopUpdateScriptRunBehaviourUpdate = 60,
    kPlayerLoopUpdateDirectorUpdate = 61,
    kPlayerLoopUpdateScriptRunDelayedDynamicFrameRate = 62,
    kPlayerLoopPreLateUpdateAIUpdatePostScript = 63,
    kPlayerLoopPreLateUpdateDirectorUpdateAnimationBegin = 64,
    kPlayerLoopPreLateUpdateLegacyAnimationUpdate = 65,
    kPlayerLoopPreLateUpdateDirectorUpdateAnimationEnd = 66,
    kPlayerLoopPreLateUpdateDirectorDeferredEvaluate = 67,
    kPlayerLoopPreLateUpdateUpdateNetworkManager = 68,
    kPlayerLoopPreLateUpdateUpdateMasterServerInterface = 69,
    kPlayerLoopPreLateUpdateQNetUpdate = 70,
    kPlayerLoopPreLateUpdateEndGraphicsJobsLate = 71,
    kPlayerLoopPreLateUpdateParticleSystemBeginUpdateAll = 72,
    kPlayerLoopPreLateUpdateScriptRunBehaviourLateUpdate = 73,
    kPlayerLoopPostLateUpdatePlayerSendFrameStarted = 74,
    kPlayerLoopPostLateUpdateUpdateCanvasRectTransform = 75,
    kPlayerLoopPostLateUpdatePlayerUpdateCanvases = 76,
    kPlayerLoopPostLateUpdateUpdateAudio = 77,
    kPlayerLoopPostLateUpdateUpdateVideo = 78,
    kPlayerLoopPostLateUpdateDirectorLateUpdate = 79,
    kPlayerLoopPostLateUpdateScriptRunDelayedDynamicFrameRate = 80,
    kPlayerLoopPostLateUpdateParticlesLegacyUpdateAllParticleSystems = 81,
    kPlayerLoopPostLateUpdateParticleSystemEndUpdateAll = 82,
    kPlayerLoopPostLateUpdateUpdateSubstance = 83,
    kPlayerLoopPostLateUpdateUpdateCustomRenderTextures = 84,
    kPlayerLoopPostLateUpdateUpdateAllRenderers = 85,
    kPlayerLoopPostLateUpdateEnlightenRuntimeUpdate = 86,
    kPlayerLoopPostLateUpdateUpdateAllSkinnedMeshes = 87,
    kPlayerLoopPostLateUpdateSortingGroupsUpdate = 89,
    kPlayerLoopPostLateUpdateUpdateVideoTextures = 90,
    kPlayerLoopPostLateUpdateDirectorRenderImage = 91,
    kPlayerLoopPostLateUpdatePlayerEmitCanvasGeometry = 93,
    kPlayerLoopPostLateUpdateFinishFrameRendering = 94,
    kPlayerLoopPostLateUpdateBatchModeUpdate = 95,
    kPlayerLoopPostLateUpdatePlayerSendFrameComplete = 96,
    kPlayerLoopPostLateUpdateUpdateCaptureScreenshot = 97,
    kPlayerLoopPostLateUpdatePresentAfterDraw = 98,
    kPlayerLoopPostLateUpdateClearImmediateRenderers = 99,
    kPlayerLoopPostLateUpdateVRPostPresent = 100,
    kPlayerLoopPostLateUpdateUpdateResolution = 101,
    kPlayerLoopPostLateUpdateInputEndFrame = 102,
    kPlayerLoopPostLateUpdateGUIClearEvents = 103,
    kPlayerLoopPostLateUpdateShaderHandleErrors = 104,
    kPlayerLoopPostLateUpdateResetInputAxis = 105,
    kPlayerLoopPostLateUpdateProfilerSynchronizeStats = 107,
    kPlayerLoopPostLateUpdateMemoryFrameMaintenance = 108,
    kPlayerLoopPostLateUpdateExecuteGameCenterCallbacks = 109,
    kPlayerLoopPostLateUpdateProfilerEndFrame = 110,
    kPlayerLoopPostLateUpdatePlayerSendFramePostPresent = 111,
    kPlayerLoopPostLateUpdatePhysicsSkinnedClothBeginUpdate = 112,
    kPlayerLoopPostLateUpdatePhysicsSkinnedClothFinishUpdate = 113,
    kPlayerLoopUIEventsAlignCanvasRectTransformWithCamera = 115,
    kPlayerLoopUIEventsWillRenderCanvases = 116,
    kPlayerLoopUIEventsCanvasmanagerEmitOnScreenGeometry = 117,
    kPlayerLoopUIEventsCanvasManagerEmitOffScreenGeometry = 118,
    kPlayerLoopUIEventsCanvasManagerRenderOverlays = 119, // takes the display index
    kPlayerLoopUIEventsIMGUIRenderOverlays = 120,         // takes the display index
    kPlayerLoopFrameEventsVRBeginFrame = 121,
    kPlayerLoopFrameEventsVREndFrame = 122,
    kPlayerLoopFrameEventsNewInputSystemBeforeRenderSendEvents = 123,
    kPlayerLoopFrameEventsOnBeforeRenderCallback = 124,
    kPlayerLoopCleanUpTextRenderingGarbageCollect = 125
};

// The slot's name, which is also its step's profiler sampler name
// ("FixedUpdate.PhysicsFixedUpdate"), exactly as profiler captures show it.
// Null for the reserved slots and for 6 and 110, whose steps open and close
// the profiler frame and have no sampler. Null for an index out of range.
const char* GetPlayerLoopSlotName(int slot);

// Constant-initialised, so every slot is null before static constructors run.
extern PlayerLoopCallbacks gPlayerLoopCallbacks;

// The player loop's frame state, plain statics that the steps of every
// subsystem read (main thread only, no lock):
//   inside player loop      false; the loop is running (recursion guard)
//   world playing this frame false; sampled once at the start of each frame
//   profiler enabled         false; the profiler records this frame
//   need to perform rendering true; gates the rendering and present steps
//   has frame to present      true; a rendered frame waits to be presented
//   first frame               true; the next present is the first after
//                             start-up or a resolution change
bool IsInsidePlayerLoop();
void SetInsidePlayerLoop(bool inside);
bool IsWorldPlayingThisFrame();
void SetWorldPlayingThisFrame(bool playing);
bool IsProfilerEnabledThisFrame();
void SetProfilerEnabledThisFrame(bool enabled);
bool NeedToPerformRendering();
void SetNeedToPerformRendering(bool value);
bool HasFrameToPresent();
void SetHasFrameToPresent(bool value);
bool IsFirstFrame();
void SetIsFirstFrame(bool value);

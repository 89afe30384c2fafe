#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"

PlayerLoopCallbacks gPlayerLoopCallbacks;

namespace
{
// Indexed by slot. The spelling is the captures' ("CheckTexFieldInput",
// "CanvasmanagerEmitOnScreenGeometry"); do not correct it.
const char* const kPlayerLoopSlotNames[PlayerLoopCallbacks::kSlotCount] = {
    "Initialization.PlayerUpdateTime",                          // 0
    "Initialization.AsyncUploadTimeSlicedUpdate",               // 1
    "Initialization.SynchronizeState",                          // 2
    "Initialization.SynchronizeInputs",                         // 3
    "Initialization.VREarlyUpdate",                             // 4
    "EarlyUpdate.PollPlayerConnection",                         // 5
    nullptr,                                                    // 6 profiler start frame
    nullptr,                                                    // 7
    "EarlyUpdate.GpuTimestamp",                                 // 8
    "EarlyUpdate.KavexConnectClientUpdate",                     // 9
    "EarlyUpdate.CloudWebServicesUpdate",                       // 10
    "EarlyUpdate.NScreenUpdate",                                // 11
    "EarlyUpdate.KavexWebRequestUpdate",                        // 12
    "EarlyUpdate.ExecuteMainThreadJobs",                        // 13
    "EarlyUpdate.ProcessMouseInWindow",                         // 14
    nullptr,                                                    // 15
    "EarlyUpdate.ClearLines",                                   // 16
    "EarlyUpdate.PresentBeforeUpdate",                          // 17
    "EarlyUpdate.ResetFrameStatsAfterPresent",                  // 18
    "EarlyUpdate.UpdateAllKavexWebStreams",                     // 19
    nullptr,                                                    // 20
    "EarlyUpdate.UpdatePreloading",                             // 21
    "EarlyUpdate.RendererNotifyInvisible",                      // 22
    "EarlyUpdate.PlayerCleanupCachedData",                      // 23
    nullptr,                                                    // 24
    "EarlyUpdate.UpdateCanvasRectTransform",                    // 25
    "EarlyUpdate.UpdateInputManager",                           // 26
    nullptr,                                                    // 27
    "EarlyUpdate.VRUpdate",                                     // 28
    "EarlyUpdate.ScriptRunDelayedStartupFrame",                 // 29
    nullptr,                                                    // 30
    nullptr,                                                    // 31
    nullptr,                                                    // 32
    "EarlyUpdate.DirectorSampleTime",                           // 33
    "EarlyUpdate.PhysicsResetInterpolatedTransformPosition",    // 34
    "EarlyUpdate.NewInputBeginFrame",                           // 35
    "EarlyUpdate.SpriteAtlasManagerUpdate",                     // 36
    "FixedUpdate.ClearLines",                                   // 37
    "FixedUpdate.DirectorFixedSampleTime",                      // 38
    "FixedUpdate.AudioFixedUpdate",                             // 39
    "FixedUpdate.ScriptRunBehaviourFixedUpdate",                // 40
    "FixedUpdate.DirectorFixedUpdate",                          // 41
    "FixedUpdate.LegacyFixedAnimationUpdate",                   // 42
    "FixedUpdate.VRFixedUpdate",                                // 43
    "FixedUpdate.PhysicsFixedUpdate",                           // 44
    "FixedUpdate.Physics2DFixedUpdate",                         // 45
    "FixedUpdate.DirectorFixedUpdatePostPhysics",               // 46
    "FixedUpdate.ScriptRunDelayedFixedFrameRate",               // 47
    "FixedUpdate.ScriptRunDelayedTasks",                        // 48
    "FixedUpdate.NewInputBeginFixedUpdate",                     // 49
    "FixedUpdate.NewInputEndFixedUpdate",                       // 50
    "PreUpdate.PhysicsUpdate",                                  // 51
    "PreUpdate.Physics2DUpdate",                                // 52
    "PreUpdate.CheckTexFieldInput",                             // 53
    "PreUpdate.IMGUISendQueuedEvents",                          // 54
    "PreUpdate.SendMouseEvents",                                // 55
    "PreUpdate.AIUpdate",                                       // 56
    "PreUpdate.WindUpdate",                                     // 57
    "PreUpdate.UpdateVideo",                                    // 58
    "PreUpdate.NewInputUpdate",                                 // 59
    "Update.ScriptRunBehaviourUpdate",                          // 60
    "Update.DirectorUpdate",                                    // 61
    "Update.ScriptRunDelayedDynamicFrameRate",                  // 62
    "PreLateUpdate.AIUpdatePostScript",                         // 63
    "PreLateUpdate.DirectorUpdateAnimationBegin",               // 64
    "PreLateUpdate.LegacyAnimationUpdate",                      // 65
    "PreLateUpdate.DirectorUpdateAnimationEnd",                 // 66
    "PreLateUpdate.DirectorDeferredEvaluate",                   // 67
    "PreLateUpdate.UpdateNetworkManager",                       // 68
    "PreLateUpdate.UpdateMasterServerInterface",                // 69
    "PreLateUpdate.QNetUpdate",                                 // 70
    "PreLateUpdate.EndGraphicsJobsLate",                        // 71
    "PreLateUpdate.ParticleSystemBeginUpdateAll",               // 72
    "PreLateUpdate.ScriptRunBehaviourLateUpdate",               // 73
    "PostLateUpdate.PlayerSendFrameStarted",                    // 74
    "PostLateUpdate.UpdateCanvasRectTransform",                 // 75
    "PostLateUpdate.PlayerUpdateCanvases",                      // 76
    "PostLateUpdate.UpdateAudio",                               // 77
    "PostLateUpdate.UpdateVideo",                               // 78
    "PostLateUpdate.DirectorLateUpdate",                        // 79
    "PostLateUpdate.ScriptRunDelayedDynamicFrameRate",          // 80
    "PostLateUpdate.ParticlesLegacyUpdateAllParticleSystems",   // 81
    "PostLateUpdate.ParticleSystemEndUpdateAll",                // 82
    "PostLateUpdate.UpdateSubstance",                           // 83
    "PostLateUpdate.UpdateCustomRenderTextures",                // 84
    "PostLateUpdate.UpdateAllRenderers",                        // 85
    "PostLateUpdate.EnlightenRuntimeUpdate",                    // 86
    "PostLateUpdate.UpdateAllSkinnedMeshes",                    // 87
    nullptr,                                                    // 88
    "PostLateUpdate.SortingGroupsUpdate",                       // 89
    "PostLateUpdate.UpdateVideoTextures",                       // 90
    "PostLateUpdate.DirectorRenderImage",                       // 91
    nullptr,                                                    // 92
    "PostLateUpdate.PlayerEmitCanvasGeometry",                  // 93
    "PostLateUpdate.FinishFrameRendering",                      // 94
    "PostLateUpdate.BatchModeUpdate",                           // 95
    "PostLateUpdate.PlayerSendFrameComplete",                   // 96
    "PostLateUpdate.UpdateCaptureScreenshot",                   // 97
    "PostLateUpdate.PresentAfterDraw",                          // 98
    "PostLateUpdate.ClearImmediateRenderers",                   // 99
    "PostLateUpdate.VRPostPresent",                             // 100
    "PostLateUpdate.UpdateResolution",                          // 101
    "PostLateUpdate.InputEndFrame",                             // 102
    "PostLateUpdate.GUIClearEvents",                            // 103
    "PostLateUpdate.ShaderHandleErrors",                        // 104
    "PostLateUpdate.ResetInputAxis",                            // 105
    nullptr,                                                    // 106
    "PostLateUpdate.ProfilerSynchronizeStats",                  // 107
    "PostLateUpdate.MemoryFrameMaintenance",                    // 108
    "PostLateUpdate.ExecuteGameCenterCallbacks",                // 109
    nullptr,                                                    // 110 profiler end frame
    "PostLateUpdate.PlayerSendFramePostPresent",                // 111
    "PostLateUpdate.PhysicsSkinnedClothBeginUpdate",            // 112
    "PostLateUpdate.PhysicsSkinnedClothFinishUpdate",           // 113
    nullptr,                                                    // 114
    "UIEvents.AlignCanvasRectTransformWithCamera",              // 115
    "UIEvents.WillRenderCanvases",                              // 116
    "UIEvents.CanvasmanagerEmitOnScreenGeometry",               // 117
    "UIEvents.CanvasManagerEmitOffScreenGeometry",              // 118
    "UIEvents.CanvasManagerRenderOverlays",                     // 119
    "UIEvents.IMGUIRenderOverlays",                             // 120
    "FrameEvents.VRBeginFrame",                                 // 121
    "FrameEvents.VREndFrame",                                   // 122
    "FrameEvents.NewInputSystemBeforeRenderSendEvents",         // 123
    "FrameEvents.OnBeforeRenderCallback",                       // 124
    "CleanUpTextRenderingGarbageCollect"                        // 125
};

bool s_InsidePlayerLoop = false;
bool s_IsWorldPlayingThisFrame = false;
bool s_ProfilerEnabled = false;
bool s_NeedToPerformRendering = true;
bool s_HasFrameToPresent = true;
bool s_IsFirstFrame = true;
} // namespace

const char* GetPlayerLoopSlotName(int slot)
{
    if (slot < 0 || slot >= PlayerLoopCallbacks::kSlotCount)
        return nullptr;
    return kPlayerLoopSlotNames[slot];
}

bool IsInsidePlayerLoop()
{
    return s_InsidePlayerLoop;
}
void SetInsidePlayerLoop(bool inside)
{
    s_InsidePlayerLoop = inside;
}
bool IsWorldPlayingThisFrame()
{
    return s_IsWorldPlayingThisFrame;
}
void SetWorldPlayingThisFrame(bool playing)
{
    s_IsWorldPlayingThisFrame = playing;
}
bool IsProfilerEnabledThisFrame()
{
    return s_ProfilerEnabled;
}
void SetProfilerEnabledThisFrame(bool enabled)
{
    s_ProfilerEnabled = enabled;
}
bool NeedToPerformRendering()
{
    return s_NeedToPerformRendering;
}
void SetNeedToPerformRendering(bool value)
{
    s_NeedToPerformRendering = value;
}
bool HasFrameToPresent()
{
    return s_HasFrameToPresent;
}
void SetHasFrameToPresent(bool value)
{
    s_HasFrameToPresent = value;
}
bool IsFirstFrame()
{
    return s_IsFirstFrame;
}
void SetIsFirstFrame(bool value)
{
    s_IsFirstFrame = value;
}

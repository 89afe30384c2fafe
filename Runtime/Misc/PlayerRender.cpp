#include "Runtime/Misc/PlayerRender.h"

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/KavexProfiler.h"
#include "Runtime/Profiler/Profiler.h"

// One marker for presenting and syncing, wherever the frame does it, so a
// recorder on it sees every sample.
ProfilerInformation gPresentAndSyncMarker("Graphics.PresentAndSync", kProfilerRender);

namespace
{
ProfilerInformation gDevicePresentMarker("Device.Present", kProfilerRender);
ProfilerInformation gPlayerEndOfFrameMarker("PlayerEndOfFrame", kProfilerScripts);
ProfilerInformation gPlayerCleanupCachedDataMarker("PlayerCleanupCachedData", kProfilerGUI);

PlayerDisplayCountFunction s_DisplayCount = nullptr;
PlayerDisplayActiveFunction s_DisplayActive = nullptr;

int DisplayCount()
{
    return s_DisplayCount != nullptr ? s_DisplayCount() : 1;
}

bool DisplayActiveAt(int displayIndex)
{
    return s_DisplayActive != nullptr ? s_DisplayActive(displayIndex) : displayIndex == 0;
}

class RenderMarkerScope
{
public:
    explicit RenderMarkerScope(ProfilerInformation& marker) : m_Marker(marker) { profiler_begin_object(&m_Marker, 0); }
    ~RenderMarkerScope() { profiler_end(&m_Marker); }

private:
    ProfilerInformation& m_Marker;
};

void CallSlotIfSet(int slot)
{
    if (const PlayerLoopCallbacks::StepFunction step = gPlayerLoopCallbacks.slots[slot])
        step();
}

void CallDisplaySlotIfSet(int slot, int displayIndex)
{
    if (const PlayerLoopCallbacks::DisplayStepFunction step = gPlayerLoopCallbacks.GetDisplayStep(slot))
        step(displayIndex);
}

// The immediate-mode GUI drawn over a display, with sRGB writes off.
void RenderDisplayOverlays(GfxDevice& device, int displayIndex)
{
    const bool sRGBWrite = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    PlayerRenderKavexGUI(displayIndex);
    // A software cursor needs a cursor texture; this player draws none.
    device.SetSRGBWrite(sRGBWrite);
}
} // namespace

void SetPlayerDisplayFunctions(PlayerDisplayCountFunction count, PlayerDisplayActiveFunction active)
{
    s_DisplayCount = count;
    s_DisplayActive = active;
}

void PlayerRender(bool presentImmediately)
{
    GfxDevice& device = GetGfxDevice();
    while (!device.IsValidState())
    {
        if (!device.HandleInvalidState())
        {
            DebugStringToFile("Skipped rendering frame because GfxDevice is in invalid state (device lost)", 0,
                              "Runtime/Misc/Player", 782, kLogFlagLog);
            return;
        }
    }

    // Off-screen cameras would render here, into their textures; then the
    // back buffer is the target again.
    if (!device.IsInsideFrame())
        device.BeginFrame();

    ScreenManager* screen = GetScreenManagerPtr();
    for (int i = 0; i < DisplayCount(); ++i)
    {
        if (!DisplayActiveAt(i))
            continue;
        if (screen != nullptr)
            screen->SetupDisplay(i);
        device.SetDisplayTarget(i);
        // The display's cameras render here.
        PlayerRenderCanvasOverlays(i);
        RenderDisplayOverlays(device, i);
        // Each eye gets the overlays; the canvases above are drawn once.
        if (screen != nullptr && screen->IsStereoscopic())
        {
            device.SetStereoTarget(1);
            RenderDisplayOverlays(device, i);
            device.SetStereoTarget(0);
        }
    }

    device.EndGeometryJobFrame();
    if (device.ShouldJobsSyncAtEndOfFrame())
    {
        if (device.IsPureThreaded())
            device.EndAsyncJobFrame();
        // Without dynamic vertex buffers the frame index does not move.
        device.SwapDynamicVBOBuffers(0);
    }

    SetHasFrameToPresent(true);
    if (presentImmediately)
    {
        device.EndFrame();
        PresentFrame();
    }
    if (screen != nullptr)
        screen->SetupDisplay(0);
}

void PresentAfterDraw(GfxDevice::PresentMode mode)
{
    if (mode == GfxDevice::kPresentAfterDraw || (mode == GfxDevice::kPresentBeforeUpdate && IsFirstFrame()))
    {
        RenderMarkerScope scope(gPresentAndSyncMarker);
        PresentFrame();
    }
    SetIsFirstFrame(false);
}

void PresentFrame()
{
    RenderMarkerScope scope(gDevicePresentMarker);
    GfxDevice& device = GetGfxDevice();
    ScreenManager* screen = GetScreenManagerPtr();
    const int pass = GetGraphicsCaps().requiresBlitToPresent && screen != nullptr ? screen->SetBlitMaterial() : -1;
    device.SetInvertProjectionMatrix(false);
    device.PresentFrame(pass);
    gpu_time_sample();
    SetHasFrameToPresent(false);
}

void PlayerSendFrameStarted()
{
    CallSlotIfSet(kPlayerLoopFrameEventsVRBeginFrame);
    CallSlotIfSet(kPlayerLoopFrameEventsNewInputSystemBeforeRenderSendEvents);
    CallSlotIfSet(kPlayerLoopFrameEventsOnBeforeRenderCallback);
}

void PlayerSendFrameComplete(bool sendVREndFrame)
{
    RenderMarkerScope scope(gPlayerEndOfFrameMarker);
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device != nullptr)
        device->BeginProfileEvent(&gPlayerEndOfFrameMarker);
    ScriptRunDelayedTasksEndOfFrame();
    if (sendVREndFrame)
        CallSlotIfSet(kPlayerLoopFrameEventsVREndFrame);
    if (device != nullptr)
        device->EndProfileEvent(&gPlayerEndOfFrameMarker);
}

void PlayerSendFramePostPresent(bool sendVRPostPresent)
{
    if (sendVRPostPresent)
        CallSlotIfSet(kPlayerLoopPostLateUpdateVRPostPresent);
}

void PlayerUpdateCanvases()
{
    CallSlotIfSet(kPlayerLoopUIEventsAlignCanvasRectTransformWithCamera);
    CallSlotIfSet(kPlayerLoopUIEventsWillRenderCanvases);
}

void PlayerEmitCanvasGeometry()
{
    // Off-screen geometry first: on-screen canvases may sample it.
    CallSlotIfSet(kPlayerLoopUIEventsCanvasManagerEmitOffScreenGeometry);
    CallSlotIfSet(kPlayerLoopUIEventsCanvasmanagerEmitOnScreenGeometry);
}

void PlayerRenderCanvasOverlays(int displayIndex)
{
    CallDisplaySlotIfSet(kPlayerLoopUIEventsCanvasManagerRenderOverlays, displayIndex);
}

void PlayerRenderKavexGUI(int displayIndex)
{
    CallDisplaySlotIfSet(kPlayerLoopUIEventsIMGUIRenderOverlays, displayIndex);
}

void PlayerCleanupCachedData()
{
    RenderMarkerScope scope(gPlayerCleanupCachedDataMarker);
    // No temporary render buffers exist to collect; text rendering may.
    CallSlotIfSet(kPlayerLoopCleanUpTextRenderingGarbageCollect);
}

#pragma once

#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"

class ProfilerInformation;

// The sample around presenting and syncing, in the loop and in rendering.
extern ProfilerInformation gPresentAndSyncMarker;

// Rendering a frame and presenting it, over the current graphics device.
// The player loop calls these from its rendering and present steps. Main
// thread only.
//
// Where a drawn frame is presented follows the device's present mode:
// right after drawing (kPresentAfterDraw), or at the start of the next
// frame (kPresentBeforeUpdate), except that the first frame after start-up
// or a resolution change is presented right after drawing in either mode,
// so that no frame of an old size is ever shown. The frame state (has frame
// to present, first frame) is the player loop's (PlayerLoopCallbacks.h).

// Renders the frame to every active display. A device that is lost and
// cannot be restored skips the frame (logged once per frame). With
// presentImmediately the device frame is also ended and presented.
void PlayerRender(bool presentImmediately);
// Presents now when the mode says so (see above); always clears the first
// frame flag.
void PresentAfterDraw(GfxDevice::PresentMode mode);
// Presents the back buffer through the device (unless a VR device presents
// instead) and clears the has-frame-to-present flag.
void PresentFrame();

// The frame events around rendering, each calling its slots when filled:
// started: VR begin frame, the new input system's before-render events,
// the scripts' before-render callback; complete: the end-of-frame delayed
// calls, then the VR end frame when asked; post present: the VR post
// present when asked.
void PlayerSendFrameStarted();
void PlayerSendFrameComplete(bool sendVREndFrame);
void PlayerSendFramePostPresent(bool sendVRPostPresent);

// The canvas and immediate-mode GUI slots, also used by screen capture.
void PlayerUpdateCanvases();
void PlayerEmitCanvasGeometry();
void PlayerRenderCanvasOverlays(int displayIndex);
void PlayerRenderKavexGUI(int displayIndex);

// Releases caches no frame has used for a while, then the text rendering's
// garbage collection slot.
void PlayerCleanupCachedData();

// The displays the player renders to, asked again after every display; the
// display manager installs its answers (null for both: one display, always
// active).
typedef int (*PlayerDisplayCountFunction)();
typedef bool (*PlayerDisplayActiveFunction)(int displayIndex);
void SetPlayerDisplayFunctions(PlayerDisplayCountFunction count, PlayerDisplayActiveFunction active);

#pragma once

#include "Runtime/Core/Callbacks/PlayerLoopCallbacks.h"
#include "Runtime/Input/TimeManager.h"

// One frame of the engine: the filled slots of gPlayerLoopCallbacks in their
// fixed order, with the fixed-update slots repeated while the time manager
// owes a fixed step. Called once per frame-timer tick by the shell, on the
// main thread. A call made while a frame runs (from a step, or a nested run
// loop) logs an error and returns without running anything.
void PlayerLoop();

// Stores the player's own steps into their slots; only those slots are
// written. The last act of the engine's start-up without graphics.
void InitPlayerLoopCallbacks();

// What the frame-pacing step decides from its inputs: whether it waits for
// the frame to be due and at which rate and vSync behaviour.
struct PlayerFramePacingInputs
{
    int vSyncCount;       // of the current quality level; 0 without quality settings
    int targetFrameRate;  // the scripts' target; 0 or less for none
    int refreshRate;      // of the screen's current resolution; 0 or less for unknown
    int maxDeviceVSync;   // the largest vSync count the device applies itself
    bool hasVRDevice;
    bool vrDisablesVSync; // the VR device's own answer; unused without one
};
struct PlayerFramePacing
{
    bool wait;
    float rate;
    TimeManager::VSyncBehavior behavior;
};
PlayerFramePacing DecidePlayerFramePacing(const PlayerFramePacingInputs& inputs);

// The wait of the preload manager between its polls of background loads:
// sleeps 0.01 seconds and runs no step.
void PlayerLoopSceneLoadingWait();

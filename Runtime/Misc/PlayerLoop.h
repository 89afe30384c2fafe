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

// Where PlayerLoop asks whether another fixed step is due; null (the
// default) asks the time manager, and no step is due without one. Tests and
// benchmarks install their own. Returns the previous query.
typedef bool (*PlayerLoopFixedStepQuery)();
PlayerLoopFixedStepQuery SetPlayerLoopFixedStepQuery(PlayerLoopFixedStepQuery query);

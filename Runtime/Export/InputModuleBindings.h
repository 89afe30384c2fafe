#pragma once

#include "Runtime/Scripting/ScriptingTypes.h"

// The internal calls of the new input system's low-level entry,
// "KavexEngineInternal.Input.NativeInputSystem::<member>", registered by
// the input module's registration callback. Every call but SendInput runs
// the main-thread check first; SendInput may come from any thread.

// The time manager's real-time origin: event times minus it are seconds on
// the scale of Time.realtimeSinceStartup. 0 without a time manager.
double NativeInputSystem_Get_Custom_PropZeroEventTime();
// Queues the record whose header `event` points at, as many bytes as its
// size field says; a size outside 8 to 256 drops it without a message. The
// script hands the record of an event buffer it owns.
void NativeInputSystem_CUSTOM_SendInput(const void* event);
// Always null: devices describe themselves when they are reported.
ScriptingStringPtr NativeInputSystem_CUSTOM_GetDeviceConfiguration(int deviceId);
// The control's configuration text, null when there is none.
ScriptingStringPtr NativeInputSystem_CUSTOM_GetControlConfiguration(int deviceId, int controlIndex);
// Stored unchecked.
void NativeInputSystem_CUSTOM_SetPollingFrequencyInternal(float hertz);

// Registers the five calls, call by call.
void ExportInputModuleBindings();

#pragma once

// The new input system's module: its registration with the module manager
// and the five player-loop steps it installs.
//
//   slot                                                 actions, in order
//   "EarlyUpdate.NewInputBeginFrame"                     update 2
//   "FixedUpdate.NewInputBeginFixedUpdate"               update 0
//   "FixedUpdate.NewInputEndFixedUpdate"                 send events, update 1
//   "PreUpdate.NewInputUpdate"                           send events, update 3
//   "FrameEvents.NewInputSystemBeforeRenderSendEvents"   update 4, send events, update 5
//
// "Send events" is InputSendEvents and "update n" InputUpdate(n)
// (InputSystemState.h). The player's list of statically linked modules
// registers the module when the module manager loads.

// Adds the module's internal-call registration, initialisation and
// clean-up to the module manager's lists.
extern "C" void RegisterModule_Input();
// The module's internal calls: runs the exporter of the input system's
// script bindings (ExportInputModuleBindings). The bindings live with the
// player's internal calls, above this layer, and hand their exporter over
// from a static object before start-up; without one this does nothing.
void RegisterModuleICalls_Input();
void SetInputModuleBindingsExporter(void (*exporter)());
// Install and clear the five steps.
void InitializeModule_Input();
void CleanupModule_Input();

// The steps as functions.
void NewInputBeginFrame();
void NewInputBeginFixedUpdate();
void NewInputEndFixedUpdate();
void NewInputUpdate();
void NewInputSystemBeforeRenderSendEvents();

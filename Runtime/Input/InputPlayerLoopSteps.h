#pragma once

#include "Runtime/Input/GUIEventManager.h"

// The input and GUI-queue steps of the player loop, as plain functions for
// its slots (the player loop names and fills them). Main thread.

// "EarlyUpdate.UpdateInputManager": while the world is playing, the input
// manager's frame step with the time manager's frame delta (0 without a
// time manager). Nothing without an input manager.
void InputManagerUpdateStep();
// "PreUpdate.CheckTexFieldInput": remembers whether a text field has focus.
void InputCheckTextFieldInputStep();
// "PostLateUpdate.ResetInputAxis": resets the axes when a text field gained
// focus since "PreUpdate.CheckTexFieldInput".
void InputResetAxesOnTextFieldFocusStep();
// "PostLateUpdate.InputEndFrame": ends the input manager's frame.
void InputEndFrameStep();
// "PreUpdate.IMGUISendQueuedEvents": hands the queued events to the
// installed GUI dispatcher (SendQueuedGUIEvents, stamped with the time
// since start-up); with none installed the events stay queued.
void IMGUISendQueuedEventsStep();
// "PostLateUpdate.GUIClearEvents": empties the GUI event queue.
void GUIClearEventsStep();

// The immediate-mode GUI installs its dispatch here (null removes it).
void SetIMGUIEventDispatcher(GUIEventDispatchFunction dispatch, void* userData);
// The per-display state the GUI step keeps.
GUIQueuedEventState& GetIMGUIQueuedEventState();

#pragma once

#include "Runtime/Input/InputEvent.h"

// GUI mouse events made from the input manager's state, for input that
// reaches the player without window events (the shared-memory remote
// screen writes the pointer, buttons and keys straight into the input
// manager). Once per update: a move or drag when the pointer or the scroll
// moved, then a down or up for each of the left and right buttons whose
// state changed since it was last turned into an event.
//
// The last left and right states are process-wide and persist across calls
// and displays; they start released. Main thread only. Every function does
// nothing without an input manager.

// buttons[0] = "mouse 0" (323) held or gone down this frame, buttons[1] =
// "mouse 1" (324) likewise; then SimulateInputEvents.
void SendGUIEvents(int displayIndex);
// `buttons` points at two bools: left, right.
void SimulateInputEvents(int displayIndex, bool* buttons);
// A down or up of that button at the pointer; after an up also an up at
// (FLT_MAX, FLT_MAX), so that no control stays under a released pointer.
void GenerateAndSendInputDownUpEvent(int displayIndex, InputEvent::MouseButton button, bool down);
// A fresh event of that display at the pointer: GUI coordinates (Y down
// from the top of the screen manager's height), the frame's mouse delta,
// pressure 1 and click count 1 (or the largest tap count of active
// touches).
void CaptureEventMousePosition(int displayIndex, InputEvent& e);

// The button states last turned into events (left, right). For tests that
// must start from a known state and restore the one they found.
struct SimulatedInputButtons
{
    bool left;
    bool right;
};
SimulatedInputButtons GetSimulatedInputButtons();
void SetSimulatedInputButtons(const SimulatedInputButtons& buttons);

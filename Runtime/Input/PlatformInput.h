#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"

struct Touch;

// The platform input layer's entry points. The desktop's input (keyboard,
// mouse, text input, the clipboard) and its devices (joysticks and the new
// input system's devices) are read by the platform's own layer; these are
// what the engine calls. Main thread.

// Input start-up, once, after the engine's graphics: the legacy keyboard
// and mouse backend (unless the player settings disable the legacy input),
// then the input devices. Shut-down undoes it; safe without a start and
// twice.
void InputInit();
void InputShutdown();
// The full input reset (focus, pause, resolution, scene loads, the script
// call that resets the axes): a pending composition is committed as typed
// characters, the backend's accumulated motion and its devices' queued
// values are dropped, and the input manager's axes reset when it exists.
void ResetInput();
// The names of the attached physical joysticks, in the platform's order.
void GetJoystickNames(std::vector<core::string>& names);

// The platform's touch queries: no touch screen here.
int GetTouchCount();
// False, `touch` untouched.
bool GetTouch(int index, Touch& touch);
bool IsTouchPressureSupported();
bool IsStylusTouchSupported();
bool IsMultiTouchEnabled();
void SetMultiTouchEnabled(bool enabled);
bool GetMousePresent();

// The system clipboard behind the engine's copy buffer, as UTF-8 text. Get
// gives the empty string when the clipboard holds no text (or there is no
// desktop); Set replaces the clipboard's contents with the text up to its
// first zero byte.
core::string GetCopyBuffer();
void SetCopyBuffer(const core::string& text);

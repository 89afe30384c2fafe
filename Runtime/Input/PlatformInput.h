#pragma once

#include <vector>

#include "Runtime/Core/Containers/String.h"

class InputManager;
struct InputEvent;
struct Touch;

// The platform input layer's entry points, in their least form: no device
// is read; what the platform would report comes from the FakeInputFeeder
// below. The player shell's own input layer replaces this file whole.

// Platform input start and stop (nothing to open here).
void InputInit();
void InputShutdown();
// Resets the platform's pending input (the feeder's text state), then the
// input manager's axes when the manager exists.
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

// Feeds an input manager as the platform layer would: key and button
// transitions, joystick axes and buttons, mouse, scroll, typed text and the
// IME state, and the window events of the GUI queue. Main thread, like the
// layer it stands for.
class FakeInputFeeder
{
public:
    explicit FakeInputFeeder(InputManager& input) : m_Input(input) {}

    // A keyboard key; ignored while a text field has focus and key presses
    // are eaten.
    void SetKey(int key, bool down);
    // Mouse button n is key 323 + n.
    void SetMouseButton(int button, bool down);
    // Joystick J (1 to 11) button B: the key of that joystick and the key of
    // any joystick; a button without a key lands on code 0.
    void SetJoystickButton(int joystick, int button, bool down);
    // A raw axis reading in [minimum, maximum] becomes -1 to 1.
    void SetJoystickAxis(int joystick, int axis, float raw, float minimum, float maximum);
    // The pointer's position in window pixels (origin bottom left) and the
    // frame's movement.
    void MoveMouse(float x, float y, float deltaX, float deltaY);
    // One scroll event, added to the frame's scroll.
    void Scroll(float horizontal, float vertical);
    // One typed UTF-16 unit, normalised and appended as UTF-8 (a surrogate
    // pair once its second half arrives).
    void TypeCharacter(unsigned short unit);
    void SetComposition(const core::string& text, bool inputMethodSelected);
    // A translated key event for the GUI queue, sanitised as the platform
    // layer does; it also sets the key's state.
    void KeyEvent(int keyCode, unsigned short character, int modifiers, bool down, int display = 0);
    // A window pointer event for the GUI queue.
    void QueueEvent(const InputEvent& event);

    // The physical joysticks GetJoystickNames reports.
    static void SetPhysicalJoystickNames(const std::vector<core::string>& names);
    // Forgets a pending half of a surrogate pair.
    static void ResetTextState();

private:
    InputManager& m_Input;
};

#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "PlatformDependent/Linux/Input/InputEventX11.h"
#include "PlatformDependent/Linux/Input/InputShellContext.h"
#include "Runtime/Math/Vector2.h"

class GUIEventManager;
class InputManager;

// The legacy input backend's keyboard and mouse: it keeps the input
// manager's key states from the device list's keyboards, with the desktop's
// key map (every key the desktop reported down and not up again) as the
// fallback; the mouse delta from the device list's mice or else from the
// desktop's pointer motion; the mouse position; and it resets input when
// focus, pause or resolution change.
//
// Device keyboards report a press at once and its release at the next read
// at the earliest, so a press and release between two frames still shows
// the key down for one frame. The first time the desktop's key map holds a
// key down that neither the keyboards nor the window's key events set
// (keys 9 to 127 and 256 to 276 only), the keyboards are taken as
// unreliable: until the next reset every mapped key then follows the key
// map. The first device-mouse motion since the start makes the mouse delta
// come from device mice alone.
//
// Stopped -> running by Init, running -> stopped by Shutdown; while stopped
// the readers and the motion hook do nothing. Main thread only; the device
// layer takes the device list's lock itself.
class LegacyInput
{
public:
    // Scale of the desktop's pointer motion into the mouse delta, and of a
    // device mouse's counts.
    static constexpr double kPointerMotionScale = 0.25;
    static constexpr float kDeviceMouseScale = 0.5f;

    // The state goes to `input`; null: the global input manager at each call.
    explicit LegacyInput(InputManager* input = nullptr);

    void Init();
    void Shutdown();
    bool IsRunning() const { return m_Running; }

    // Once a frame: the device keyboards' values, then the key map.
    void ReadKeyboardState();
    // The desktop's key map: every window key event, by Linux input event
    // code (codes of 256 and more are not kept).
    void RecordSystemKey(uint32_t scanCode, bool down);
    bool IsSystemKeyDown(uint32_t scanCode) const;
    // Every pointer motion the desktop reports, in its pixels.
    void ProcessMouseMove(float dx, float dy);
    // Once a frame: the frame's mouse delta; `readButtons` also turns
    // device mouse buttons 1 to 3 into keys 323 to 325.
    void ReadMouseState(bool readButtons);
    // Once a frame: the pointer at `local` (player pixels, origin top left)
    // into the input manager (origin bottom left of a screen `height` high).
    void ReadMousePosition(const Vector2f& local, int height);
    // The backend's part of the input reset: the accumulated motion, the
    // device-mouse latch, the devices' queued values, the input axes, the
    // unreliable-keyboard latch and the key map.
    void Reset();

    bool IsHIDKeyboardUnreliable() const { return m_HIDKeyboardIsUnreliable; }
    bool HasMouseInput() const { return m_MouseInput; }
    const Vector2f& GetAccumulatedMouseDelta() const { return m_AccumulatedDelta; }
    // The keyboard table (by Linux input event code) the key map scan and
    // the device keyboards use; the process-wide one when not set.
    void SetKeyTable(const ScancodeTable* table) { m_KeyTable = table; }

private:
    struct KeyElement
    {
        int32_t value = 0;
        bool reported = false;
    };
    InputManager* Input() const;
    int KeyForScanCode(uint32_t scanCode) const;

    InputManager* m_Input;
    const ScancodeTable* m_KeyTable;
    bool m_Running;
    bool m_HIDKeyboardIsUnreliable;
    bool m_MouseInput;
    Vector2f m_AccumulatedDelta;
    // The device keyboards' elements: (device, key code) -> last value.
    std::map<uint64_t, KeyElement> m_KeyElements;
    uint32_t m_SystemKeys[kScancodeTableSize / 32];
    std::vector<InputDeviceKeyValue> m_KeyValues;
    std::vector<InputDeviceMouseValue> m_MouseValues;
};

// The process-wide backend and its entry points.
LegacyInput& GetLegacyInput();

// Starts the backend: both key tables (the window keys' with the desktop's
// layout), the reset on resolution changes.
// The device layer hears of both (InputDeviceLayer).
void OldInputInit();
void OldInputShutdown();

// The device keyboards' table, by Linux input event code (the US positions,
// whatever the layout): built once.
void InitHIDScancodeToSDL();
int MapHIDScancodeToSDL(int code);

void InputReadKeyboardState();
void InputRecordSystemKey(uint32_t scanCode, bool down);
void InputProcessMouseMove(float dx, float dy);
void InputReadMouseState(bool readButtons = false);
void InputReadMousePosition();
// A point on the desktop (pixels, origin top left of the virtual desktop)
// in player pixels: minus the window's origin, times the screen's size over
// the window's (1 when the window has no size).
Vector2f X11GlobalPointToLocal(const Vector2f& global, const Vector2f& windowOrigin, const Vector2f& mouseScale);

// Commits a pending composition of the input manager as typed characters
// (key-downs with the character, key code 0) and empties it.
void ResetUnicodeInput();
void ResetUnicodeInput(InputManager& input, GUIEventManager& queue);
// The input-method-selected flag of the input manager, once a frame, and
// the desktop's text input following the input manager's composition mode.
void InputGetKeyboardIMEMode();
void InputGetKeyboardIMEMode(InputManager& input, ShellPlatform* platform, ShellWindowId window);
// Empties every device's queue of values.
void ClearInputEvents();
void ResetInputAfterPause();
void OnResolutionChanged(int width, int height, bool fullscreen);

// What the joystick readers hand the input manager: joystick J's button B
// sets the key of that joystick's button and the key of the button on any
// joystick (a button past the named ones lands on key 0); a raw reading in
// [minimum, maximum] becomes -1 to 1 (an empty range is ignored).
void InputSetJoystickButton(InputManager& input, int joystick, int button, bool down);
void InputSetJoystickAxis(InputManager& input, int joystick, int axis, float raw, float minimum, float maximum);

// Key presses are eaten while a text field has the focus and the input
// manager eats them then.
bool InputShouldEatKeyPresses(const InputManager& input);

// Everything the player does with input once a frame before the player loop
// (the windowed driver): the cursor reset, the mouse state and position,
// and while active the joysticks, the keyboard and the input-method mode.
void InputReadFrame(bool active);
// The readers while the configuration dialog captures a key for a binding:
// the mouse with its buttons as keys, its position, the keyboard and the
// joysticks.
void InputReadForKeyCapture();

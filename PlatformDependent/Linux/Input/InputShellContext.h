#pragma once

#include <cstdint>
#include <vector>

#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "Runtime/Core/Containers/String.h"

// What the input layer needs from around it, set by whoever owns it:
//   - the shell's back end and the player window, which the clipboard,
//     the cursors, the pointer position and the text input reach (the
//     player's entry sets the platform, the screen manager the window);
//   - the input devices layer (the evdev device list and its thread, the
//     new input system's back end), which input start-up, the legacy
//     keyboard and mouse readers and the event routing call into.
// Everything unset reads as absent: no platform, no window, no devices.
// Main thread only.

void SetInputShellPlatform(ShellPlatform* platform);
ShellPlatform* GetInputShellPlatform();
void SetInputShellWindow(ShellWindowId window);
ShellWindowId GetInputShellWindow();

// One value a keyboard of the device list reported: the key's Linux input
// event code and its value (0 released, 1 pressed, 2 auto-repeat). `device`
// tells the keyboards apart; a key is one element of its device.
struct InputDeviceKeyValue
{
    uint32_t device = 0;
    uint32_t keyCode = 0;
    int32_t value = 0;
};

// One value a mouse of the device list reported, in HID terms: usage page 1
// usage 0x30 (X) or 0x31 (Y) for motion, a button element (`isButton`) with
// usage 1 left, 2 right, 3 middle.
struct InputDeviceMouseValue
{
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    bool isButton = false;
    int32_t value = 0;
};

// The input devices layer. Every member may be null; that part is then
// absent (no devices, no joysticks, no new input system).
struct InputDeviceLayer
{
    // Input start-up after the legacy backend: the device thread and, when
    // enabled, the new input system's devices. Shut-down before the legacy
    // backend stops: the thread ended, the devices freed.
    void (*start)() = nullptr;
    void (*stop)() = nullptr;
    // The attached joysticks' names ("manufacturer product"), in list order;
    // under the device list's lock.
    void (*getJoystickNames)(std::vector<core::string>& names) = nullptr;
    // Once a frame while active: the joysticks' buttons and axes into the
    // input manager.
    void (*readJoysticks)() = nullptr;
    // Appends, under the device list's lock, every value queued since the
    // last call by the keyboards (resp. mice), in order. Values of elements
    // not in the list and values longer than 4 bytes are dropped there.
    void (*takeKeyboardValues)(std::vector<InputDeviceKeyValue>& values) = nullptr;
    void (*takeMouseValues)(std::vector<InputDeviceMouseValue>& values) = nullptr;
    // Drops every device's queued values.
    void (*clearQueuedValues)() = nullptr;
    // The new input system's feed of every event the windowed driver routes,
    // with what the event does not carry: the engine key code of a key
    // event, the clicks of a mouse-button event, the window's client height.
    void (*processEventForInput)(const ShellEvent& event, int keyCode, int clickCount, float windowHeight) = nullptr;
    // The legacy keyboard and mouse backend started or stopped: the device
    // list's readers run only in between, and the stop empties the list.
    void (*legacyInputStarted)() = nullptr;
    void (*legacyInputStopped)() = nullptr;
};

// Installs the layer (a copy); returns the previous one.
InputDeviceLayer SetInputDeviceLayer(const InputDeviceLayer& layer);
const InputDeviceLayer& GetInputDeviceLayer();

#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "PlatformDependent/Linux/Input/HIDDeviceSource.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/Mutex.h"

class InputManager;

// The legacy input backend's list of HID devices: the joysticks, gamepads,
// mice and keyboards of the HID device source, with their input elements
// numbered as joystick axes and buttons. Joysticks and gamepads are numbered
// 1, 2, 3, ... in list (location) order; joystick 0 in names and key codes
// means any joystick. Button b of joystick j drives the keys "joystick j
// button b" and "joystick button b" (330 + 20 j + b and 330 + b).
//
// Threads: the HID thread rebuilds the list when devices come and go and
// queues each device's values into it; the main thread reads the values
// once a frame and asks for names. Every walk of the list, the name queries
// included, holds gHIDListMutex.

// One input element of a listed device.
struct tHIDElement
{
    const HIDElementInfo* element = nullptr; // the source's element, valid while listed
    int axis = -1;     // the joystick axis it drives, -1 for none
    int button = -1;   // joystick button 0 to 19, -1 for none
    int reported = 0;  // a change went to the input manager and its release is still due
    int32_t value = 0; // the last integer value read
};

// One listed device.
struct tHIDDevice
{
    const HIDDevice* device = nullptr;
    int joystickIndex = -1; // 1, 2, ... for joysticks and gamepads, -1 for mice and keyboards
    std::vector<tHIDElement> elements;
    // The device's value queue: filled by the HID thread, taken by the
    // readers, both under gHIDListMutex. Holds at most kHIDValueQueueDepth
    // values; a value that finds it full is dropped.
    std::deque<HIDValue> queue;
};

enum
{
    kHIDValueQueueDepth = 50,
    kHIDMaxMouseElements = 128,
    kHIDMaxJoystickButtons = 20,
    kHIDHatProvisionalAxis = 10,
    kHIDLastHatAxis = 27
};

extern std::vector<tHIDDevice> gHIDDevices;
extern Mutex gHIDListMutex;

// The legacy backend runs (set by its start, cleared by its stop); the
// per-frame readers and the HID thread's list work do nothing while clear.
// Any thread.
bool IsOldInputSystemRunning();
void SetOldInputSystemRunning(bool running);
// The list was rebuilt: the next joystick read runs ResetInput first.
bool IsInputForceResetPending();

// Element tests.
bool IsAxis(const HIDElementInfo& element);       // type 3, or generic-desktop usage 0x30 to 0x38
bool IsHatswitch(const HIDElementInfo& element);  // generic-desktop usage 0x39
bool IsButton(const HIDElementInfo& element);     // type 2
// Stores the value's integer value in the element and returns true when the
// value is 0 to 4 bytes long; else false and the element is unchanged.
bool HIDElement_GetValue(tHIDElement& element, const HIDValue& value);
bool SortByAxisID(const tHIDElement& a, const tHIDElement& b);

// Builds gHIDDevices from the source's connected devices (HID thread, or a
// test standing for it).
void InputInitHID();
// Empties the list, builds it again and asks for a full input reset; the HID
// thread calls it when a device comes or goes while the backend runs.
void RebuildHIDDeviceList();
// Empties the list (the backend's stop).
void ReleaseHIDDeviceList();
// HID thread: appends a value to the queue of the listed device, when the
// device is listed.
void QueueHIDDeviceValue(const HIDDevice& device, const HIDValue& value);
// The next queued value of a listed device; false when none. Under
// gHIDListMutex.
bool HIDGetEvent(tHIDDevice& device, HIDValue& value);
// Drops every listed device's queued values.
void ClearHIDDeviceValues();

// The joysticks' buttons and axes into the input manager, once a frame
// (the global manager; nothing when it does not exist). Does nothing
// unless the backend runs.
void InputReadJoysticks();
void InputReadJoysticks(InputManager& input);

// "manufacturer product" of every joystick and gamepad in list order.
void HIDGetJoystickNames(std::vector<core::string>& names);
// The element's name and the product's for that joystick's axis; else
// "joystick J axis A", or "joystick axis A" for joystick 0.
core::string GetJoystickAxisName(int joystick, int axis);
// Mouse buttons 323 to 325 by their names, joystick button keys by their
// element's and product's names where that button exists, KeyToString
// otherwise.
core::string GetNiceKeyname(int key);

// One value the keyboards or mice queued, for the legacy keyboard and mouse
// readers.
struct HIDTakenValue
{
    uint32_t deviceIndex = 0; // the device's place in the list
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    int type = 0;       // the element's HID element type
    int linuxCode = -1; // the element's Linux input event code
    int32_t value = 0;
};
// Under gHIDListMutex, appends every value queued by the listed devices with
// that device usage (kHIDUsageKeyboard, kHIDUsageMouse), in list order and
// each device's queue order, and stores each in its element. Values of
// elements not in the list and values longer than 4 bytes are dropped.
void TakeHIDDeviceValues(uint16_t deviceUsage, std::vector<HIDTakenValue>& values);

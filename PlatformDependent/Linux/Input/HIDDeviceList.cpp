#include "PlatformDependent/Linux/Input/HIDDeviceList.h"

#include <algorithm>

#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/Format.h"

std::vector<tHIDDevice> gHIDDevices;
Mutex gHIDListMutex;

namespace
{
volatile Kavex::atomic_word gOldInputSystemRunning = 0;
volatile Kavex::atomic_word gInputForceReset = 0;

// Hat position 0 (up) to 7 clockwise as the two axes it drives.
const float kHIDHatAxes[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

bool IsJoystickUsage(const HIDDevice& device)
{
    uint16_t page, usage;
    HIDDeviceUsage(device.info, page, usage);
    return page == kHIDPageGenericDesktop && (usage == kHIDUsageJoystick || usage == kHIDUsageGamePad);
}

tHIDElement* FindListedElement(tHIDDevice& device, uint32_t cookie)
{
    for (tHIDElement& element : device.elements)
        if (element.element->cookie == cookie)
            return &element;
    return nullptr;
}

void SetJoystickButtonKeys(InputManager& input, int joystick, int button, bool down)
{
    // Joysticks past the key table's 11 have only the any-joystick key.
    if (const int key = JoystickButtonToKey(joystick, button))
        input.SetKeyState(key, down);
    if (const int key = JoystickButtonToKey(0, button))
        input.SetKeyState(key, down);
}

const tHIDDevice* FindJoystick(int joystick)
{
    for (const tHIDDevice& device : gHIDDevices)
        if (device.joystickIndex >= 0 && device.joystickIndex == joystick)
            return &device;
    return nullptr;
}
} // namespace

bool IsOldInputSystemRunning()
{
    return Kavex::atomic_load_explicit(&gOldInputSystemRunning, Kavex::memory_order_acquire) != 0;
}

void SetOldInputSystemRunning(bool running)
{
    Kavex::atomic_store_explicit(&gOldInputSystemRunning, running ? 1 : 0, Kavex::memory_order_release);
}

bool IsInputForceResetPending()
{
    return Kavex::atomic_load_explicit(&gInputForceReset, Kavex::memory_order_acquire) != 0;
}

bool IsAxis(const HIDElementInfo& element)
{
    // The usages name axes on the generic desktop page only: on the button
    // page 0x30 is button 48.
    return element.type == kHIDElementTypeInputAxis ||
           (element.usagePage == kHIDPageGenericDesktop && element.usage >= kHIDUsageX &&
            element.usage <= kHIDUsageWheel);
}

bool IsHatswitch(const HIDElementInfo& element)
{
    return element.usagePage == kHIDPageGenericDesktop && element.usage == kHIDUsageHatswitch;
}

bool IsButton(const HIDElementInfo& element)
{
    return element.type == kHIDElementTypeInputButton;
}

bool HIDElement_GetValue(tHIDElement& element, const HIDValue& value)
{
    if (value.length < 0 || value.length > 4)
        return false;
    element.value = value.integerValue;
    return true;
}

bool SortByAxisID(const tHIDElement& a, const tHIDElement& b)
{
    return a.axis < b.axis;
}

void InputInitHID()
{
    std::vector<const HIDDevice*> devices;
    GetHIDDeviceSource().GetConnectedDevices(devices);
    Mutex::AutoLock lock(gHIDListMutex);
    int nextJoystick = 1;
    for (const HIDDevice* device : devices)
    {
        uint16_t page, usage;
        HIDDeviceUsage(device->info, page, usage);
        if (page != kHIDPageGenericDesktop ||
            (usage != kHIDUsageMouse && usage != kHIDUsageJoystick && usage != kHIDUsageGamePad &&
             usage != kHIDUsageKeyboard))
            continue;
        const bool joystick = usage == kHIDUsageJoystick || usage == kHIDUsageGamePad;

        tHIDDevice record;
        record.device = device;
        int buttons = 0;
        for (const HIDElementInfo& info : device->info.elements)
        {
            if (info.type < kHIDElementTypeInputMisc || info.type > kHIDElementTypeInputScanCodes)
                continue;
            tHIDElement element;
            element.element = &info;
            if (joystick)
            {
                if (IsHatswitch(info))
                    element.axis = kHIDHatProvisionalAxis;
                else if (IsAxis(info))
                    element.axis = 0;
                if (IsButton(info) && buttons < kHIDMaxJoystickButtons)
                    element.button = buttons++;
            }
            record.elements.push_back(element);
        }
        if (usage == kHIDUsageMouse && record.elements.size() > size_t(kHIDMaxMouseElements))
            continue;

        if (joystick)
        {
            // Elements without an axis first, then the axes in element
            // order, then the hats, which take two axes each.
            std::stable_sort(record.elements.begin(), record.elements.end(), SortByAxisID);
            int next = 0;
            for (tHIDElement& element : record.elements)
            {
                if (element.axis == -1)
                    continue;
                if (IsHatswitch(*element.element))
                {
                    if (next + 1 <= kHIDLastHatAxis)
                    {
                        element.axis = next;
                        next += 2;
                    }
                }
                else
                    element.axis = next++;
            }
            record.joystickIndex = nextJoystick++;
        }
        gHIDDevices.push_back(std::move(record));
    }
}

void RebuildHIDDeviceList()
{
    // One hold across emptying and building: a reader never sees the list
    // half built.
    Mutex::AutoLock lock(gHIDListMutex);
    gHIDDevices.clear();
    InputInitHID();
    Kavex::atomic_store_explicit(&gInputForceReset, 1, Kavex::memory_order_release);
}

void ReleaseHIDDeviceList()
{
    Mutex::AutoLock lock(gHIDListMutex);
    gHIDDevices.clear();
}

void QueueHIDDeviceValue(const HIDDevice& device, const HIDValue& value)
{
    Mutex::AutoLock lock(gHIDListMutex);
    for (tHIDDevice& listed : gHIDDevices)
        if (listed.device == &device)
        {
            if (listed.queue.size() < size_t(kHIDValueQueueDepth))
                listed.queue.push_back(value);
            return;
        }
}

bool HIDGetEvent(tHIDDevice& device, HIDValue& value)
{
    if (device.queue.empty())
        return false;
    value = device.queue.front();
    device.queue.pop_front();
    return true;
}

void ClearHIDDeviceValues()
{
    Mutex::AutoLock lock(gHIDListMutex);
    for (tHIDDevice& device : gHIDDevices)
        device.queue.clear();
}

void InputReadJoysticks()
{
    if (InputManager* input = GetInputManagerPtr())
        InputReadJoysticks(*input);
}

void InputReadJoysticks(InputManager& input)
{
    if (!IsOldInputSystemRunning())
        return;
    if (Kavex::atomic_exchange_explicit(&gInputForceReset, 0, Kavex::memory_order_acq_rel) != 0)
        ResetInput();
    Mutex::AutoLock lock(gHIDListMutex);

    // Releases first: a button pressed and let go between two reads was
    // reported down by the previous read and comes up in this one.
    for (tHIDDevice& device : gHIDDevices)
    {
        if (!IsJoystickUsage(*device.device))
            continue;
        for (tHIDElement& element : device.elements)
            if (element.reported != 0 && element.value == 0)
            {
                element.reported = 0;
                SetJoystickButtonKeys(input, device.joystickIndex, element.button, false);
            }
    }

    for (tHIDDevice& device : gHIDDevices)
    {
        if (!IsJoystickUsage(*device.device))
            continue;
        HIDValue value;
        while (HIDGetEvent(device, value))
        {
            tHIDElement* element = FindListedElement(device, value.cookie);
            if (element == nullptr || !HIDElement_GetValue(*element, value))
                continue;
            const int32_t v = element->value;
            if (element->axis == -1 || device.joystickIndex < 0)
            {
                if (element->button != -1 && device.joystickIndex >= 0 && element->reported == 0)
                {
                    SetJoystickButtonKeys(input, device.joystickIndex, element->button, v != 0);
                    element->reported = 1;
                }
            }
            else if (IsHatswitch(*element->element))
            {
                if (v < 0)
                    continue;
                const float x = v < 8 ? kHIDHatAxes[v][0] : 0.0f;
                const float y = v < 8 ? kHIDHatAxes[v][1] : 0.0f;
                input.SetJoystickPosition(device.joystickIndex, element->axis, x);
                input.SetJoystickPosition(device.joystickIndex, element->axis + 1, y);
            }
            else
            {
                const HIDElementInfo& info = *element->element;
                // An element without a range has no position to give (the
                // division would make it infinite or NaN).
                if (info.logicalMax == info.logicalMin)
                    continue;
                const float position = float(v - info.logicalMin) / float(info.logicalMax - info.logicalMin) * 2.0f - 1.0f;
                input.SetJoystickPosition(device.joystickIndex, element->axis, position);
            }
        }
    }
}

void HIDGetJoystickNames(std::vector<core::string>& names)
{
    names.clear();
    Mutex::AutoLock lock(gHIDListMutex);
    for (const tHIDDevice& device : gHIDDevices)
        if (device.joystickIndex >= 0)
            names.push_back(device.device->info.manufacturer + " " + device.device->info.product);
}

core::string GetJoystickAxisName(int joystick, int axis)
{
    {
        Mutex::AutoLock lock(gHIDListMutex);
        if (const tHIDDevice* device = FindJoystick(joystick))
            for (const tHIDElement& element : device->elements)
                if (element.axis == axis)
                    return element.element->name + " " + device->device->info.product;
    }
    return joystick == 0 ? Format("joystick axis %d", axis) : Format("joystick %d axis %d", joystick, axis);
}

core::string GetNiceKeyname(int key)
{
    switch (key)
    {
        case kKeyFirstMouseButton:
            return "Left Mouse";
        case kKeyFirstMouseButton + 1:
            return "Right Mouse";
        case kKeyFirstMouseButton + 2:
            return "Middle Mouse";
    }
    if (key >= kKeyFirstAnyJoystickButton && key < kKeyCodeCount)
    {
        const int joystick = (key - kKeyFirstAnyJoystickButton) / kJoystickButtonCount;
        const int button = (key - kKeyFirstAnyJoystickButton) % kJoystickButtonCount;
        Mutex::AutoLock lock(gHIDListMutex);
        if (const tHIDDevice* device = FindJoystick(joystick))
            for (const tHIDElement& element : device->elements)
                if (element.button == button)
                    return element.element->name + " " + device->device->info.product;
    }
    return KeyToString(key);
}

void TakeHIDDeviceValues(uint16_t deviceUsage, std::vector<HIDTakenValue>& values)
{
    Mutex::AutoLock lock(gHIDListMutex);
    for (size_t index = 0; index < gHIDDevices.size(); ++index)
    {
        tHIDDevice& device = gHIDDevices[index];
        uint16_t page, usage;
        HIDDeviceUsage(device.device->info, page, usage);
        if (page != kHIDPageGenericDesktop || usage != deviceUsage)
            continue;
        HIDValue value;
        while (HIDGetEvent(device, value))
        {
            tHIDElement* element = FindListedElement(device, value.cookie);
            if (element == nullptr || !HIDElement_GetValue(*element, value))
                continue;
            HIDTakenValue taken;
            taken.deviceIndex = uint32_t(index);
            taken.usagePage = element->element->usagePage;
            taken.usage = element->element->usage;
            taken.type = element->element->type;
            taken.linuxCode = element->element->linuxCode;
            taken.value = element->value;
            values.push_back(taken);
        }
    }
}

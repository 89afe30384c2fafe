#include "PlatformDependent/Linux/Input/HIDInputDeviceLayer.h"

#include "PlatformDependent/Linux/Input/HIDDeviceList.h"
#include "PlatformDependent/Linux/Input/HIDInputLinux.h"

namespace
{
void StartHIDInput()
{
    HIDInputInit();
}

void StopHIDInput()
{
    HIDInputShutdown();
}

void ReadJoysticks()
{
    InputReadJoysticks();
}

void TakeKeyboardValues(std::vector<InputDeviceKeyValue>& values)
{
    std::vector<HIDTakenValue> taken;
    TakeHIDDeviceValues(kHIDUsageKeyboard, taken);
    for (const HIDTakenValue& v : taken)
    {
        // A key without a Linux code is no key of the legacy key map.
        if (v.linuxCode < 0)
            continue;
        InputDeviceKeyValue key;
        key.device = v.deviceIndex;
        key.keyCode = static_cast<uint32_t>(v.linuxCode);
        key.value = v.value;
        values.push_back(key);
    }
}

void TakeMouseValues(std::vector<InputDeviceMouseValue>& values)
{
    std::vector<HIDTakenValue> taken;
    TakeHIDDeviceValues(kHIDUsageMouse, taken);
    for (const HIDTakenValue& v : taken)
    {
        InputDeviceMouseValue mouse;
        mouse.usagePage = v.usagePage;
        mouse.usage = v.usage;
        mouse.isButton = v.type == kHIDElementTypeInputButton;
        mouse.value = v.value;
        values.push_back(mouse);
    }
}

void FeedNewInputSystem(const ShellEvent& event, int keyCode, int clickCount, float windowHeight)
{
    NewInputEventContext context;
    context.keyCode = keyCode;
    context.clickCount = clickCount;
    context.windowHeight = windowHeight;
    ProcessEventForInput(event, context);
}

void LegacyInputStarted()
{
    SetOldInputSystemRunning(true);
}

void LegacyInputStopped()
{
    ReleaseHIDDeviceList();
    SetOldInputSystemRunning(false);
}
} // namespace

InputDeviceLayer MakeHIDInputDeviceLayer()
{
    InputDeviceLayer layer;
    layer.start = StartHIDInput;
    layer.stop = StopHIDInput;
    layer.getJoystickNames = HIDGetJoystickNames;
    layer.readJoysticks = ReadJoysticks;
    layer.takeKeyboardValues = TakeKeyboardValues;
    layer.takeMouseValues = TakeMouseValues;
    layer.clearQueuedValues = ClearHIDDeviceValues;
    layer.processEventForInput = FeedNewInputSystem;
    layer.legacyInputStarted = LegacyInputStarted;
    layer.legacyInputStopped = LegacyInputStopped;
    return layer;
}

#include "PlatformDependent/Linux/Input/HIDInputLinux.h"

#include <cstring>

#include "PlatformDependent/Linux/Input/HIDDeviceList.h"
#include "PlatformDependent/Linux/Input/UnicodeInputView.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/RuntimeStatic.h"

const char* const kHIDInputThreadName = "Linux HID Input";

namespace
{
RuntimeStatic<LinuxHIDInputState> gLinuxHIDInputState(kMemInput);

int g_KeyboardDeviceId = 0;
int g_MouseDeviceId = 0;
// Written on the main thread before the HID thread starts and after it has
// ended; read there.
bool gNewInputSystemRunning = false;

// The generic-value codes of the mouse's own controls.
enum
{
    kMouseControlLeft = 0,
    kMouseControlRight = 1,
    kMouseControlOther = 2,
    kMouseControlScrollVertical = 3,
    kMouseControlScrollHorizontal = 4
};
const float kPointerDeltaScale = 0.25f;

class HIDInputListener : public HIDDeviceListener
{
public:
    void OnHIDDeviceAdded(const HIDDevice& device) override { ::OnHIDDeviceAdded(device); }
    void OnHIDDeviceRemoved(const HIDDevice& device) override { ::OnHIDDeviceRemoved(device); }
    void OnHIDDeviceInput(const HIDDevice& device, const HIDValue& value) override
    {
        ::OnHIDDeviceInput(device, value);
    }
};
HIDInputListener gHIDInputListener;

core::string HIDDeviceName(const HIDDeviceInfo& info)
{
    return Format("HIDDevice %s %s %s", info.manufacturer.c_str(), info.product.c_str(), info.serialNumber.c_str());
}

void RegisterValueCallback(LinuxHIDInputState& state, const HIDDevice& device, int slot)
{
    for (auto& registration : state.valueCallbacks)
        if (registration.first == &device)
        {
            registration.second = slot;
            return;
        }
    state.valueCallbacks.emplace_back(&device, slot);
}

void UnregisterValueCallback(LinuxHIDInputState& state, const HIDDevice& device)
{
    for (size_t i = 0; i < state.valueCallbacks.size(); ++i)
        if (state.valueCallbacks[i].first == &device)
        {
            state.valueCallbacks.erase(state.valueCallbacks.begin() + i);
            return;
        }
}

void QueueMouseButton(double time, int control, bool down, int clickCount, bool withClicks)
{
    QueueGenericEvent(kInputEventGeneric, g_MouseDeviceId, time, control, down ? 1 : 0, down ? 1.0 : 0.0);
    if (withClicks && clickCount >= (down ? 2 : 1))
        QueueClickEvent(kInputEventClick, g_MouseDeviceId, time, control, down, clickCount);
}
} // namespace

void LinuxHIDDevice::Initialize(const HIDDevice* device)
{
    m_Device = device;
    m_Elements.clear();
    int32_t ordinal = 0;
    for (const HIDElementInfo& info : device->info.elements)
    {
        const int32_t index = ordinal++;
        if (info.type < kHIDElementTypeInputMisc || info.type > kHIDElementTypeInputScanCodes)
            continue;
        Element element;
        element.index = index;
        element.cookie = info.cookie;
        element.logicalMinimum = info.logicalMin;
        element.logicalMaximum = info.logicalMax;
        element.rangeMinimum = info.type == kHIDElementTypeInputButton ? 0.0 : -1.0;
        element.rangeMaximum = 1.0;
        element.usage = info.usage;
        element.usagePage = info.usagePage;
        m_Elements.push_back(element);
    }
}

void LinuxHIDDevice::Disconnect()
{
    m_Device = nullptr;
    m_Elements.clear();
    m_Elements.shrink_to_fit();
}

LinuxHIDInputState& GetLinuxHIDInputState()
{
    return *gLinuxHIDInputState;
}

int GetNewInputKeyboardDeviceId()
{
    return g_KeyboardDeviceId;
}

int GetNewInputMouseDeviceId()
{
    return g_MouseDeviceId;
}

bool IsNewInputSystemRunning()
{
    return gNewInputSystemRunning;
}

HIDDeviceListener& GetHIDInputListener()
{
    return gHIDInputListener;
}

double NewInputEventTime(uint64_t monotonicNanoseconds)
{
    return double(monotonicNanoseconds) / 1e9 - GetTimeFromSystemBootToPlayerStartup();
}

HIDInputDeviceDescriptor MakeHIDInputDeviceDescriptor(const HIDDevice& device)
{
    const HIDDeviceInfo& info = device.info;
    uint16_t usagePage, usage;
    HIDDeviceUsage(info, usagePage, usage);
    HIDInputDeviceDescriptor descriptor;
    descriptor.interfaceName = "HID";
    descriptor.type = HIDDeviceTypeName(usagePage, usage);
    descriptor.product = info.product;
    descriptor.manufacturer = info.manufacturer;
    descriptor.serial = info.serialNumber;
    descriptor.version = Format("%li", long(info.versionNumber));
    descriptor.vendorID = info.vendorId;
    descriptor.productID = info.productId;
    descriptor.usageID = usage;
    descriptor.usagePageID = usagePage;
    for (const HIDElementInfo& element : info.elements)
    {
        HIDInputElementDescriptor out;
        out.id = int32_t(uint32_t(element.usage) | (uint32_t(element.usagePage) << 16));
        out.name = element.name;
        out.type = HIDElementTypeName(element.type);
        if (element.type == kHIDElementTypeCollection)
            out.collectionType = HIDCollectionTypeName(element.collectionType);
        out.usageID = element.usage;
        out.usagePageID = element.usagePage;
        out.unit = element.unit;
        out.unitExponent = element.unitExponent;
        out.logicalMin = element.logicalMin;
        out.logicalMax = element.logicalMax;
        out.physicalMin = element.physicalMin;
        out.physicalMax = element.physicalMax;
        out.hasNullState = element.hasNullState;
        out.hasPreferredState = element.hasPreferredState;
        out.isArray = element.isArray;
        out.isNonLinear = element.isNonLinear;
        out.isRelative = element.isRelative;
        out.isVirtual = element.isVirtual;
        out.isWrapping = element.isWrapping;
        descriptor.elements.push_back(out);
    }
    return descriptor;
}

void OnHIDDeviceAdded(const HIDDevice& device)
{
    if (IsOldInputSystemRunning())
        RebuildHIDDeviceList();
    if (!gNewInputSystemRunning)
        return;

    LinuxHIDInputState& state = GetLinuxHIDInputState();
    const core::string name = HIDDeviceName(device.info);
    for (size_t i = 0; i < state.devices.size(); ++i)
    {
        LinuxHIDDevice& record = *state.devices[i];
        if (record.m_Name != name)
            continue;
        if (record.m_Device == nullptr)
        {
            ReportInputDeviceReconnect(record.m_DeviceId, -1.0);
            record.Initialize(&device);
            RegisterValueCallback(state, device, int(i));
        }
        else if (record.m_Device == &device)
            RegisterValueCallback(state, device, int(i));
        // A record that holds another device: this one is its twin and is
        // ignored.
        return;
    }

    LinuxHIDDevice* record = new LinuxHIDDevice(name);
    record->Initialize(&device);
    const int slot = int(state.devices.size());
    state.devices.push_back(record);
    record->m_DeviceId = ReportNewInputDevice(MakeHIDInputDeviceDescriptor(device), record);
    RegisterValueCallback(state, device, slot);
}

void OnHIDDeviceRemoved(const HIDDevice& device)
{
    if (IsOldInputSystemRunning())
        RebuildHIDDeviceList();
    if (!gNewInputSystemRunning)
        return;
    LinuxHIDInputState& state = GetLinuxHIDInputState();
    UnregisterValueCallback(state, device);
    for (LinuxHIDDevice* record : state.devices)
        if (record != nullptr && record->m_Device == &device)
        {
            ReportInputDeviceDisconnect(record->m_DeviceId, -1.0);
            record->Disconnect();
            return;
        }
}

void OnHIDDeviceInput(const HIDDevice& device, const HIDValue& value)
{
    if (IsOldInputSystemRunning())
        QueueHIDDeviceValue(device, value);
    if (!gNewInputSystemRunning)
        return;
    if (value.length < 0 || value.length > 4)
        return;
    LinuxHIDInputState& state = GetLinuxHIDInputState();
    int slot = -1;
    for (const auto& registration : state.valueCallbacks)
        if (registration.first == &device)
            slot = registration.second;
    if (slot < 0 || slot >= int(state.devices.size()) || state.devices[slot] == nullptr)
        return;
    const LinuxHIDDevice& record = *state.devices[slot];
    const LinuxHIDDevice::Element* element = nullptr;
    for (const LinuxHIDDevice::Element& candidate : record.m_Elements)
        if (candidate.cookie == value.cookie)
        {
            element = &candidate;
            break;
        }
    if (element == nullptr)
        return;

    const double time = NewInputEventTime(value.timestampNanoseconds);
    const int32_t v = value.integerValue;
    double scaled = v;
    const int32_t minimum = element->logicalMinimum;
    const int32_t maximum = element->logicalMaximum;
    if (minimum != 0 || maximum != 0)
    {
        // A range of one value (minimum == maximum) has no scale; it reads
        // as the range's minimum rather than a division by zero.
        const int32_t clamped = v < minimum ? minimum : (v > maximum ? maximum : v);
        scaled = maximum != minimum ? (element->rangeMaximum - element->rangeMinimum) * double(clamped - minimum) /
                                              double(int64_t(maximum) - minimum) +
                                          element->rangeMinimum
                                    : element->rangeMinimum;
    }
    QueueGenericEvent(kInputEventGeneric, record.m_DeviceId, time,
                      int(uint32_t(element->usage) | (uint32_t(element->usagePage) << 16)), v, scaled);
}

void* HIDDeviceThreadLinux(void*)
{
    GetHIDDeviceSource().Run(GetHIDInputListener());
    return nullptr;
}

void HIDInputInit(bool enableNewInputSystem)
{
    LinuxHIDInputState& state = GetLinuxHIDInputState();
    if (enableNewInputSystem)
    {
        InitializeNewInputSystem();
        InputDeviceDescriptor keyboard;
        keyboard.type = "Keyboard";
        keyboard.product = "Generic";
        g_KeyboardDeviceId = ReportNewInputDevice(keyboard, nullptr);
        InputDeviceDescriptor mouse;
        mouse.type = "Mouse";
        mouse.product = "Generic";
        g_MouseDeviceId = ReportNewInputDevice(mouse, nullptr);
        gNewInputSystemRunning = true;
    }
    // Started last, so that no device announcement finds the new input
    // system half set up.
    state.thread.SetName(kHIDInputThreadName);
    state.thread.Run(HIDDeviceThreadLinux, nullptr, 0, -1);
}

void HIDInputInit()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    HIDInputInit(settings != nullptr && settings->enableNativePlatformBackendsForNewInputSystem);
}

void HIDInputShutdown()
{
    // A HID callback waiting for room in the event queue gives up.
    SetBlockBackgroundThreadsFromFeedingInputEvents(true);
    LinuxHIDInputState& state = GetLinuxHIDInputState();
    if (state.thread.IsRunning())
    {
        GetHIDDeviceSource().Stop();
        state.thread.WaitForExit(true);
    }
    for (LinuxHIDDevice*& record : state.devices)
    {
        delete record;
        record = nullptr;
    }
    state.devices.clear();
    state.valueCallbacks.clear();
    // The source's devices are gone with the thread: a list the legacy
    // backend still holds (its stop may come before or after this one, and
    // the thread may have rebuilt the list meanwhile) must not outlive them.
    ReleaseHIDDeviceList();
    gNewInputSystemRunning = false;
    g_KeyboardDeviceId = 0;
    g_MouseDeviceId = 0;
}

void ProcessEventForInput(const ShellEvent& event, const NewInputEventContext& context)
{
    if (!gNewInputSystemRunning)
        return;
    const double time = event.timeNanoseconds != 0 ? NewInputEventTime(event.timeNanoseconds) : GetInputEventTimeNow();
    switch (event.type)
    {
        case kShellEventMouseButtonDown:
        case kShellEventMouseButtonUp:
        {
            const bool down = event.type == kShellEventMouseButtonDown;
            if (event.mouseButton == 0)
                QueueMouseButton(time, kMouseControlLeft, down, context.clickCount, true);
            else if (event.mouseButton == 1)
                QueueMouseButton(time, kMouseControlRight, down, context.clickCount, true);
            else
                QueueMouseButton(time, kMouseControlOther, down, context.clickCount, false);
            break;
        }
        case kShellEventMouseMoved:
        {
            // The shell counts Y down from the top; the managed side, like
            // the window systems it was written for, up from the bottom.
            const float position[2] = {event.x, context.windowHeight - event.y - 1.0f};
            const float delta[2] = {event.deltaX * kPointerDeltaScale, event.deltaY * kPointerDeltaScale};
            QueuePointerEvent(kInputEventPointerMoved, g_MouseDeviceId, time, position, delta, 0);
            break;
        }
        case kShellEventKeyDown:
            if (!event.isRepeat)
                QueueKeyEvent(kInputEventKeyDown, g_KeyboardDeviceId, time, context.keyCode);
            break;
        case kShellEventKeyUp:
            QueueKeyEvent(kInputEventKeyUp, g_KeyboardDeviceId, time, context.keyCode);
            break;
        case kShellEventText:
        {
            dynamic_array<unsigned short, 2> units(kMemTempAlloc);
            Utf8ToUtf16Units(event.text, strnlen(event.text, sizeof(event.text)), units);
            for (unsigned short unit : units)
                QueueTextEvent(kInputEventText, g_KeyboardDeviceId, time, unit);
            break;
        }
        case kShellEventScroll:
            QueueGenericEvent(kInputEventGeneric, g_MouseDeviceId, time, kMouseControlScrollVertical, int(event.deltaY),
                              double(event.deltaY));
            QueueGenericEvent(kInputEventGeneric, g_MouseDeviceId, time, kMouseControlScrollHorizontal,
                              int(event.deltaX), double(event.deltaX));
            break;
        default:
            break;
    }
}

#include "PlatformDependent/Linux/Input/HIDDeviceSource.h"

#include "PlatformDependent/Linux/Input/HIDDeviceSourceUdev.h"

namespace
{
HIDDeviceSource* gInstalledHIDDeviceSource = nullptr;
}

const HIDElementInfo* HIDDevice::FindElement(uint32_t cookie) const
{
    for (const HIDElementInfo& element : info.elements)
        if (element.cookie == cookie)
            return &element;
    return nullptr;
}

void HIDDeviceUsage(const HIDDeviceInfo& info, uint16_t& usagePage, uint16_t& usage)
{
    usagePage = info.usagePage;
    usage = info.usage;
    if (usagePage == 0 || usage == 0)
    {
        usagePage = info.primaryUsagePage;
        usage = info.primaryUsage;
    }
}

HIDDeviceSource& GetHIDDeviceSource()
{
    if (gInstalledHIDDeviceSource != nullptr)
        return *gInstalledHIDDeviceSource;
    static HIDDeviceSourceUdev s_MachineSource;
    return s_MachineSource;
}

HIDDeviceSource* SetHIDDeviceSource(HIDDeviceSource* source)
{
    HIDDeviceSource* previous = gInstalledHIDDeviceSource;
    gInstalledHIDDeviceSource = source;
    return previous;
}

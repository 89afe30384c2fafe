#include "PlatformDependent/Linux/Input/HIDDeviceSourceUdev.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <libevdev/libevdev.h>
#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Utilities/Format.h"

namespace
{
// Linux key code -> keyboard-page usage, for the keys a HID keyboard has.
const struct
{
    uint16_t code;
    uint16_t usage;
} kLinuxKeyToHIDUsage[] = {
    {KEY_A, 0x04},          {KEY_B, 0x05},         {KEY_C, 0x06},          {KEY_D, 0x07},
    {KEY_E, 0x08},          {KEY_F, 0x09},         {KEY_G, 0x0A},          {KEY_H, 0x0B},
    {KEY_I, 0x0C},          {KEY_J, 0x0D},         {KEY_K, 0x0E},          {KEY_L, 0x0F},
    {KEY_M, 0x10},          {KEY_N, 0x11},         {KEY_O, 0x12},          {KEY_P, 0x13},
    {KEY_Q, 0x14},          {KEY_R, 0x15},         {KEY_S, 0x16},          {KEY_T, 0x17},
    {KEY_U, 0x18},          {KEY_V, 0x19},         {KEY_W, 0x1A},          {KEY_X, 0x1B},
    {KEY_Y, 0x1C},          {KEY_Z, 0x1D},         {KEY_1, 0x1E},          {KEY_2, 0x1F},
    {KEY_3, 0x20},          {KEY_4, 0x21},         {KEY_5, 0x22},          {KEY_6, 0x23},
    {KEY_7, 0x24},          {KEY_8, 0x25},         {KEY_9, 0x26},          {KEY_0, 0x27},
    {KEY_ENTER, 0x28},      {KEY_ESC, 0x29},       {KEY_BACKSPACE, 0x2A},  {KEY_TAB, 0x2B},
    {KEY_SPACE, 0x2C},      {KEY_MINUS, 0x2D},     {KEY_EQUAL, 0x2E},      {KEY_LEFTBRACE, 0x2F},
    {KEY_RIGHTBRACE, 0x30}, {KEY_BACKSLASH, 0x31}, {KEY_SEMICOLON, 0x33},  {KEY_APOSTROPHE, 0x34},
    {KEY_GRAVE, 0x35},      {KEY_COMMA, 0x36},     {KEY_DOT, 0x37},        {KEY_SLASH, 0x38},
    {KEY_CAPSLOCK, 0x39},   {KEY_F1, 0x3A},        {KEY_F2, 0x3B},         {KEY_F3, 0x3C},
    {KEY_F4, 0x3D},         {KEY_F5, 0x3E},        {KEY_F6, 0x3F},         {KEY_F7, 0x40},
    {KEY_F8, 0x41},         {KEY_F9, 0x42},        {KEY_F10, 0x43},        {KEY_F11, 0x44},
    {KEY_F12, 0x45},        {KEY_SYSRQ, 0x46},     {KEY_SCROLLLOCK, 0x47}, {KEY_PAUSE, 0x48},
    {KEY_INSERT, 0x49},     {KEY_HOME, 0x4A},      {KEY_PAGEUP, 0x4B},     {KEY_DELETE, 0x4C},
    {KEY_END, 0x4D},        {KEY_PAGEDOWN, 0x4E},  {KEY_RIGHT, 0x4F},      {KEY_LEFT, 0x50},
    {KEY_DOWN, 0x51},       {KEY_UP, 0x52},        {KEY_NUMLOCK, 0x53},    {KEY_KPSLASH, 0x54},
    {KEY_KPASTERISK, 0x55}, {KEY_KPMINUS, 0x56},   {KEY_KPPLUS, 0x57},     {KEY_KPENTER, 0x58},
    {KEY_KP1, 0x59},        {KEY_KP2, 0x5A},       {KEY_KP3, 0x5B},        {KEY_KP4, 0x5C},
    {KEY_KP5, 0x5D},        {KEY_KP6, 0x5E},       {KEY_KP7, 0x5F},        {KEY_KP8, 0x60},
    {KEY_KP9, 0x61},        {KEY_KP0, 0x62},       {KEY_KPDOT, 0x63},      {KEY_102ND, 0x64},
    {KEY_COMPOSE, 0x65},    {KEY_POWER, 0x66},     {KEY_KPEQUAL, 0x67},    {KEY_F13, 0x68},
    {KEY_F14, 0x69},        {KEY_F15, 0x6A},       {KEY_F16, 0x6B},        {KEY_F17, 0x6C},
    {KEY_F18, 0x6D},        {KEY_F19, 0x6E},       {KEY_F20, 0x6F},        {KEY_F21, 0x70},
    {KEY_F22, 0x71},        {KEY_F23, 0x72},       {KEY_F24, 0x73},        {KEY_LEFTCTRL, 0xE0},
    {KEY_LEFTSHIFT, 0xE1},  {KEY_LEFTALT, 0xE2},   {KEY_LEFTMETA, 0xE3},   {KEY_RIGHTCTRL, 0xE4},
    {KEY_RIGHTSHIFT, 0xE5}, {KEY_RIGHTALT, 0xE6},  {KEY_RIGHTMETA, 0xE7},
};

const int kHIDHatCount = 4;
const int32_t kHIDRelativeLogicalRange = 32767;

// Messages about the machine that would repeat for every device or every
// start: each is printed once per process.
bool gHIDUdevMissingLogged = false;
bool gHIDMonitorMissingLogged = false;
bool gHIDPermissionLogged = false;

uint32_t HIDCookie(unsigned type, unsigned code)
{
    return (uint32_t(type) << 16) | code;
}

bool IsHIDButtonCode(unsigned code)
{
    return (code >= BTN_MISC && code < KEY_OK) || code >= BTN_TRIGGER_HAPPY;
}

// An absolute axis code as a usage (page, usage).
void HIDAxisUsage(unsigned code, uint16_t& page, uint16_t& usage)
{
    page = kHIDPageGenericDesktop;
    if (code <= ABS_RZ)
        usage = uint16_t(kHIDUsageX + code);
    else if (code == ABS_THROTTLE || code == ABS_RUDDER || code == ABS_GAS || code == ABS_BRAKE)
        usage = kHIDUsageSlider;
    else if (code == ABS_WHEEL)
        usage = kHIDUsageWheel;
    else
    {
        page = kHIDPageVendorLinuxKey;
        usage = uint16_t(0x100 + code);
    }
}

// Hat position 0 (up) to 7 clockwise from the two evdev directions; 8 is
// the centre (the null state).
int HIDHatPosition(int x, int y)
{
    static const int kPositions[3][3] = {
        // x = -1, 0, 1
        {7, 0, 1}, // y = -1
        {6, 8, 2}, // y = 0
        {5, 4, 3}, // y = 1
    };
    x = x < 0 ? 0 : (x > 0 ? 2 : 1);
    y = y < 0 ? 0 : (y > 0 ? 2 : 1);
    return kPositions[y][x];
}

uint32_t EventNodeNumber(const char* devnode)
{
    const char* digits = devnode + strlen(devnode);
    while (digits > devnode && digits[-1] >= '0' && digits[-1] <= '9')
        --digits;
    return uint32_t(strtoul(digits, nullptr, 10));
}

const char* PropertyOr(udev_device* device, const char* name, const char* fallback)
{
    const char* value = udev_device_get_property_value(device, name);
    return value != nullptr ? value : fallback;
}
} // namespace

struct HIDDeviceSourceUdev::OpenDevice
{
    HIDDevice device;
    int fd = -1;
    libevdev* evdev = nullptr;
    core::string devnode;
    HIDEvdevHatState hats;
};

int HIDKeyboardUsageForLinuxKey(int linuxKeyCode)
{
    for (const auto& entry : kLinuxKeyToHIDUsage)
        if (entry.code == linuxKeyCode)
            return entry.usage;
    return 0;
}

uint16_t HIDUsageFromEvdevCapabilities(libevdev* evdev)
{
    if (libevdev_has_event_code(evdev, EV_KEY, BTN_GAMEPAD))
        return kHIDUsageGamePad;
    if (libevdev_has_event_code(evdev, EV_KEY, BTN_JOYSTICK) ||
        (libevdev_has_event_code(evdev, EV_ABS, ABS_X) && !libevdev_has_event_code(evdev, EV_KEY, BTN_TOUCH) &&
         !libevdev_has_event_code(evdev, EV_KEY, BTN_TOOL_PEN)))
        return kHIDUsageJoystick;
    if (libevdev_has_event_code(evdev, EV_REL, REL_X) && libevdev_has_event_code(evdev, EV_KEY, BTN_LEFT))
        return kHIDUsageMouse;
    if (libevdev_has_event_code(evdev, EV_KEY, KEY_A) && libevdev_has_event_code(evdev, EV_KEY, KEY_SPACE))
        return kHIDUsageKeyboard;
    return 0;
}

void DescribeEvdevDevice(libevdev* evdev, uint16_t usage, HIDDeviceInfo& info)
{
    if (usage != 0)
    {
        info.usagePage = info.primaryUsagePage = kHIDPageGenericDesktop;
        info.usage = info.primaryUsage = usage;
    }
    for (unsigned code = 0; code <= ABS_MAX; ++code)
    {
        if (!libevdev_has_event_code(evdev, EV_ABS, code) || (code >= ABS_HAT0X && code <= ABS_HAT3Y) ||
            code >= ABS_MT_SLOT)
            continue;
        const input_absinfo* range = libevdev_get_abs_info(evdev, code);
        HIDElementInfo element;
        element.cookie = HIDCookie(EV_ABS, code);
        element.type = kHIDElementTypeInputAxis;
        HIDAxisUsage(code, element.usagePage, element.usage);
        element.logicalMin = element.physicalMin = range != nullptr ? range->minimum : 0;
        element.logicalMax = element.physicalMax = range != nullptr ? range->maximum : 0;
        element.name = libevdev_event_code_get_name(EV_ABS, code) ? libevdev_event_code_get_name(EV_ABS, code) : "";
        element.linuxCode = int(code);
        info.elements.push_back(element);
    }
    for (int hat = 0; hat < kHIDHatCount; ++hat)
    {
        const unsigned codeX = ABS_HAT0X + 2 * hat;
        if (!libevdev_has_event_code(evdev, EV_ABS, codeX) && !libevdev_has_event_code(evdev, EV_ABS, codeX + 1))
            continue;
        HIDElementInfo element;
        element.cookie = HIDCookie(EV_ABS, codeX);
        element.type = kHIDElementTypeInputMisc;
        element.usagePage = kHIDPageGenericDesktop;
        element.usage = kHIDUsageHatswitch;
        element.logicalMin = element.physicalMin = 0;
        element.logicalMax = element.physicalMax = 7;
        element.hasNullState = true;
        element.name = Format("HAT%d", hat);
        element.linuxCode = int(codeX);
        info.elements.push_back(element);
    }
    uint16_t nextButton = 1;
    for (unsigned code = 0; code <= KEY_MAX; ++code)
    {
        if (!libevdev_has_event_code(evdev, EV_KEY, code))
            continue;
        HIDElementInfo element;
        element.cookie = HIDCookie(EV_KEY, code);
        element.type = kHIDElementTypeInputButton;
        if (IsHIDButtonCode(code))
        {
            element.usagePage = kHIDPageButton;
            element.usage = nextButton++;
        }
        else if (const int keyUsage = HIDKeyboardUsageForLinuxKey(int(code)))
        {
            element.usagePage = kHIDPageKeyboard;
            element.usage = uint16_t(keyUsage);
        }
        else
        {
            element.usagePage = kHIDPageVendorLinuxKey;
            element.usage = uint16_t(code);
        }
        element.logicalMin = element.physicalMin = 0;
        element.logicalMax = element.physicalMax = 1;
        element.name = libevdev_event_code_get_name(EV_KEY, code) ? libevdev_event_code_get_name(EV_KEY, code) : "";
        element.linuxCode = int(code);
        info.elements.push_back(element);
    }
    for (unsigned code = 0; code <= REL_MAX; ++code)
    {
        if (!libevdev_has_event_code(evdev, EV_REL, code) || code == REL_WHEEL_HI_RES || code == REL_HWHEEL_HI_RES)
            continue;
        HIDElementInfo element;
        element.cookie = HIDCookie(EV_REL, code);
        element.type = kHIDElementTypeInputMisc;
        element.usagePage = kHIDPageGenericDesktop;
        element.usage = code == REL_X ? kHIDUsageX : code == REL_Y ? kHIDUsageY : code == REL_WHEEL ? kHIDUsageWheel : 0;
        if (element.usage == 0)
        {
            element.usagePage = kHIDPageVendorLinuxKey;
            element.usage = uint16_t(0x200 + code);
        }
        element.logicalMin = element.physicalMin = -kHIDRelativeLogicalRange;
        element.logicalMax = element.physicalMax = kHIDRelativeLogicalRange;
        element.isRelative = true;
        element.name = libevdev_event_code_get_name(EV_REL, code) ? libevdev_event_code_get_name(EV_REL, code) : "";
        element.linuxCode = int(code);
        info.elements.push_back(element);
    }
}

bool HIDValueFromEvdevEvent(HIDEvdevHatState& hats, unsigned type, unsigned code, int value,
                            uint64_t timestampNanoseconds, HIDValue& out)
{
    if (type != EV_ABS && type != EV_KEY && type != EV_REL)
        return false;
    if (type == EV_KEY && value == 2)
        return false; // auto-repeat
    out.cookie = HIDCookie(type, code);
    out.length = 4;
    out.integerValue = value;
    out.timestampNanoseconds = timestampNanoseconds;
    if (type == EV_ABS && code >= ABS_HAT0X && code <= ABS_HAT3Y)
    {
        const int hat = int(code - ABS_HAT0X) / 2;
        if ((code - ABS_HAT0X) % 2 == 0)
            hats.x[hat] = value;
        else
            hats.y[hat] = value;
        out.cookie = HIDCookie(EV_ABS, ABS_HAT0X + 2 * hat);
        out.integerValue = HIDHatPosition(hats.x[hat], hats.y[hat]);
    }
    return true;
}

HIDDeviceSourceUdev::HIDDeviceSourceUdev() : m_StopFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

HIDDeviceSourceUdev::~HIDDeviceSourceUdev()
{
    while (!m_Devices.empty())
        CloseDevice(m_Devices.size() - 1, nullptr);
    if (m_StopFd >= 0)
        close(m_StopFd);
}

void HIDDeviceSourceUdev::Stop()
{
    if (m_StopFd < 0)
        return;
    const uint64_t one = 1;
    ssize_t written;
    do
        written = write(m_StopFd, &one, sizeof(one));
    while (written < 0 && errno == EINTR);
}

void HIDDeviceSourceUdev::GetConnectedDevices(std::vector<const HIDDevice*>& devices)
{
    devices = m_Connected;
}

void HIDDeviceSourceUdev::OpenIfEventDevice(udev_device* udevDevice, HIDDeviceListener& listener)
{
    const char* devnode = udev_device_get_devnode(udevDevice);
    const char* sysname = udev_device_get_sysname(udevDevice);
    if (devnode == nullptr || sysname == nullptr || strncmp(sysname, "event", 5) != 0)
        return;
    for (const std::unique_ptr<OpenDevice>& open : m_Devices)
        if (open->devnode == devnode)
            return;

    const int fd = open(devnode, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
    {
        if ((errno == EACCES || errno == EPERM) && !gHIDPermissionLogged)
        {
            gHIDPermissionLogged = true;
            printf_console("HID input: no permission to read %s (%s); input devices need read access to /dev/input\n",
                           devnode, strerror(errno));
        }
        return;
    }
    libevdev* evdev = nullptr;
    if (libevdev_new_from_fd(fd, &evdev) < 0)
    {
        close(fd);
        return;
    }
    libevdev_set_clock_id(evdev, CLOCK_MONOTONIC);

    std::unique_ptr<OpenDevice> openDevice(new OpenDevice());
    openDevice->fd = fd;
    openDevice->evdev = evdev;
    openDevice->devnode = devnode;
    HIDDeviceInfo& info = openDevice->device.info;
    info.product = libevdev_get_name(evdev) != nullptr ? libevdev_get_name(evdev) : "";
    info.manufacturer = PropertyOr(udevDevice, "ID_VENDOR_FROM_DATABASE", PropertyOr(udevDevice, "ID_VENDOR", ""));
    info.serialNumber = libevdev_get_uniq(evdev) != nullptr ? libevdev_get_uniq(evdev) : "";
    info.vendorId = libevdev_get_id_vendor(evdev);
    info.productId = libevdev_get_id_product(evdev);
    info.versionNumber = libevdev_get_id_version(evdev);
    info.locationId = EventNodeNumber(devnode);

    uint16_t usage = 0;
    if (udev_device_get_property_value(udevDevice, "ID_INPUT") == nullptr)
        usage = HIDUsageFromEvdevCapabilities(evdev); // no udev rules ran (a container without udevd)
    else if (strcmp(PropertyOr(udevDevice, "ID_INPUT_JOYSTICK", "0"), "1") == 0)
        usage = libevdev_has_event_code(evdev, EV_KEY, BTN_GAMEPAD) ? kHIDUsageGamePad : kHIDUsageJoystick;
    else if (strcmp(PropertyOr(udevDevice, "ID_INPUT_MOUSE", "0"), "1") == 0)
        usage = kHIDUsageMouse;
    else if (strcmp(PropertyOr(udevDevice, "ID_INPUT_KEYBOARD", "0"), "1") == 0)
        usage = kHIDUsageKeyboard;
    DescribeEvdevDevice(evdev, usage, info);

    const HIDDevice* device = &openDevice->device;
    m_Devices.push_back(std::move(openDevice));
    m_Connected.insert(std::upper_bound(m_Connected.begin(), m_Connected.end(), device,
                                        [](const HIDDevice* a, const HIDDevice* b)
                                        { return a->info.locationId < b->info.locationId; }),
                       device);
    listener.OnHIDDeviceAdded(*device);
}

void HIDDeviceSourceUdev::CloseDevice(size_t index, HIDDeviceListener* listener)
{
    std::unique_ptr<OpenDevice> openDevice = std::move(m_Devices[index]);
    m_Devices.erase(m_Devices.begin() + index);
    m_Connected.erase(std::remove(m_Connected.begin(), m_Connected.end(), &openDevice->device), m_Connected.end());
    if (listener != nullptr)
        listener->OnHIDDeviceRemoved(openDevice->device);
    libevdev_free(openDevice->evdev);
    close(openDevice->fd);
}

void HIDDeviceSourceUdev::ReadDevice(size_t index, HIDDeviceListener& listener)
{
    OpenDevice& open = *m_Devices[index];
    unsigned flags = LIBEVDEV_READ_FLAG_NORMAL;
    for (;;)
    {
        input_event event;
        const int status = libevdev_next_event(open.evdev, flags, &event);
        if (status == -EAGAIN)
        {
            if (flags == LIBEVDEV_READ_FLAG_SYNC)
            {
                flags = LIBEVDEV_READ_FLAG_NORMAL; // resynchronised: back to the stream
                continue;
            }
            return;
        }
        if (status < 0)
        {
            // The device went away (ENODEV) or cannot be read any more.
            CloseDevice(index, &listener);
            return;
        }
        if (status == LIBEVDEV_READ_STATUS_SYNC && flags == LIBEVDEV_READ_FLAG_NORMAL)
        {
            // The kernel dropped events: read the device's state as deltas.
            flags = LIBEVDEV_READ_FLAG_SYNC;
            continue;
        }
        HIDValue value;
        const uint64_t time =
            uint64_t(event.input_event_sec) * 1000000000ull + uint64_t(event.input_event_usec) * 1000ull;
        if (!HIDValueFromEvdevEvent(open.hats, event.type, event.code, event.value, time, value))
            continue;
        listener.OnHIDDeviceInput(open.device, value);
    }
}

void HIDDeviceSourceUdev::Run(HIDDeviceListener& listener)
{
    udev* context = udev_new();
    udev_monitor* monitor = nullptr;
    if (context == nullptr)
    {
        if (!gHIDUdevMissingLogged)
        {
            gHIDUdevMissingLogged = true;
            printf_console("HID input: udev is not available; no input devices will be read\n");
        }
    }
    else
    {
        monitor = udev_monitor_new_from_netlink(context, "udev");
        if (monitor != nullptr && (udev_monitor_filter_add_match_subsystem_devtype(monitor, "input", nullptr) < 0 ||
                                   udev_monitor_enable_receiving(monitor) < 0))
        {
            udev_monitor_unref(monitor);
            monitor = nullptr;
        }
        if (monitor == nullptr && !gHIDMonitorMissingLogged)
        {
            gHIDMonitorMissingLogged = true;
            printf_console("HID input: cannot watch for input devices coming and going; only the devices present at "
                           "start are read\n");
        }
        // Devices present now, after the monitor is listening so that none
        // falls between the two.
        if (udev_enumerate* enumerate = udev_enumerate_new(context))
        {
            udev_enumerate_add_match_subsystem(enumerate, "input");
            udev_enumerate_scan_devices(enumerate);
            udev_list_entry* entry;
            udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
            {
                if (udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry)))
                {
                    OpenIfEventDevice(device, listener);
                    udev_device_unref(device);
                }
            }
            udev_enumerate_unref(enumerate);
        }
    }

    std::vector<pollfd> fds;
    for (;;)
    {
        fds.clear();
        fds.push_back(pollfd{m_StopFd, POLLIN, 0});
        fds.push_back(pollfd{monitor != nullptr ? udev_monitor_get_fd(monitor) : -1, POLLIN, 0});
        for (const std::unique_ptr<OpenDevice>& open : m_Devices)
            fds.push_back(pollfd{open->fd, POLLIN, 0});
        if (m_StopFd < 0)
            break; // no way to be woken: nothing to wait for
        const int ready = poll(fds.data(), fds.size(), -1);
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[0].revents != 0)
            break;
        if (fds[1].revents & POLLIN)
        {
            if (udev_device* device = udev_monitor_receive_device(monitor))
            {
                const char* action = udev_device_get_action(device);
                const char* devnode = udev_device_get_devnode(device);
                if (action != nullptr && strcmp(action, "add") == 0)
                    OpenIfEventDevice(device, listener);
                else if (action != nullptr && strcmp(action, "remove") == 0 && devnode != nullptr)
                {
                    for (size_t i = 0; i < m_Devices.size(); ++i)
                        if (m_Devices[i]->devnode == devnode)
                        {
                            CloseDevice(i, &listener);
                            break;
                        }
                }
                udev_device_unref(device);
            }
        }
        // The devices polled this round, from the back: reading may close one.
        for (size_t i = fds.size(); i-- > 2;)
        {
            if (fds[i].revents == 0)
                continue;
            for (size_t d = 0; d < m_Devices.size(); ++d)
                if (m_Devices[d]->fd == fds[i].fd)
                {
                    if (fds[i].revents & (POLLERR | POLLHUP | POLLNVAL))
                        CloseDevice(d, &listener);
                    else
                        ReadDevice(d, listener);
                    break;
                }
        }
    }

    // The stop request is used up; the devices are closed without removal
    // reports (the listener is shutting down), and the next run opens them
    // afresh.
    uint64_t count;
    while (m_StopFd >= 0 && read(m_StopFd, &count, sizeof(count)) > 0)
    {
    }
    while (!m_Devices.empty())
        CloseDevice(m_Devices.size() - 1, nullptr);
    if (monitor != nullptr)
        udev_monitor_unref(monitor);
    if (context != nullptr)
        udev_unref(context);
}

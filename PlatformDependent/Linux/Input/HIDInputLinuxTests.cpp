#include "PlatformDependent/Linux/Input/HIDInputLinux.h"

#include <cstring>
#include <string>
#include <vector>

#include "Modules/Input/HIDInputDeviceDescriptor.h"
#include "PlatformDependent/Linux/Input/HIDDeviceList.h"
#include "PlatformDependent/Linux/Input/HIDDeviceSourceFake.h"
#include "PlatformDependent/Linux/Input/HIDTestDevices.h"
#include "Runtime/Misc/SystemInfo.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
// One record as the managed side receives it.
struct NewInputRecord
{
    InputEventHeader header;
    std::vector<uint8_t> bytes;

    template<class T>
    T At(size_t offset) const
    {
        T value;
        memcpy(&value, bytes.data() + offset, sizeof(T));
        return value;
    }
};

struct NewInputCapture
{
    std::vector<NewInputRecord> records;
    std::vector<std::pair<int, std::string>> devices;
};
NewInputCapture* gNewInputCapture = nullptr;

NativeInputSystemHandlers NewInputCaptureHandlers()
{
    NativeInputSystemHandlers handlers;
    handlers.events = [](int count, const uint8_t* records)
    {
        for (int i = 0; i < count; ++i)
        {
            NewInputRecord record;
            record.header = ReadInputEventHeader(records);
            record.bytes.assign(records, records + record.header.sizeInBytes);
            records += record.header.sizeInBytes;
            if (gNewInputCapture != nullptr)
                gNewInputCapture->records.push_back(record);
        }
    };
    handlers.deviceDiscovered = [](int deviceId, const char* description)
    {
        if (gNewInputCapture != nullptr)
            gNewInputCapture->devices.emplace_back(deviceId, description);
    };
    return handlers;
}

// Input started with the new input system over a fake device source: the
// HID thread runs the fake; the test plugs devices and sets values, waits
// until the thread has applied them, and collects what reached the managed
// side. Everything global is put back.
struct NewInputFixture
{
    HIDDeviceSourceFake source;
    HIDDeviceSource* previousSource;
    NativeInputSystemHandlers previousHandlers;
    bool wasOldRunning;
    bool wasBlocked;
    NewInputCapture capture;

    NewInputFixture()
        : previousSource(SetHIDDeviceSource(&source)), previousHandlers(GetNativeInputSystemHandlers()),
          wasOldRunning(IsOldInputSystemRunning()), wasBlocked(GetInputSystemState().AreBackgroundThreadsBlocked())
    {
        SetOldInputSystemRunning(false);
        SetNativeInputSystemHandlers(NewInputCaptureHandlers());
        InputSendEvents(); // whatever earlier tests left, before the capture starts
        gNewInputCapture = &capture;
        HIDInputInit(true);
        CHECK(WaitUntil([this] { return source.IsRunning(); }));
    }
    ~NewInputFixture()
    {
        HIDInputShutdown();
        gNewInputCapture = nullptr;
        InputSendEvents();
        GetInputSystemState().SetBlockBackgroundThreads(wasBlocked);
        SetNativeInputSystemHandlers(previousHandlers);
        SetOldInputSystemRunning(wasOldRunning);
        SetHIDDeviceSource(previousSource);
    }
    // Waits for the HID thread and hands everything to the capture.
    void Deliver()
    {
        source.WaitUntilApplied();
        InputSendEvents();
    }
    std::vector<NewInputRecord> RecordsOfType(uint32_t type) const
    {
        std::vector<NewInputRecord> out;
        for (const NewInputRecord& record : capture.records)
            if (record.header.type == type)
                out.push_back(record);
        return out;
    }
    int IdOfDevice(const std::string& fragment) const
    {
        for (const auto& device : capture.devices)
            if (device.second.find(fragment) != std::string::npos)
                return device.first;
        return 0;
    }
};

const char* const kPadDescription =
    "{\"interface\":\"HID\",\"type\":\"HID(Page:0x1 Id:0x5)\",\"product\":\"Pad\",\"manufacturer\":\"Maker\","
    "\"serial\":\"SN1\",\"version\":\"272\",\"vendorID\":1118,\"productID\":654,\"usageID\":5,\"usagePageID\":1,"
    "\"elements\":["
    "{\"id\":65541,\"name\":\"\",\"type\":\"Collection\",\"collectionType\":\"Application\",\"usageID\":5,"
    "\"usagePageID\":1,\"unit\":0,\"unitExponent\":0,\"logicalMin\":0,\"logicalMax\":0,\"physicalMin\":0,"
    "\"physicalMax\":0,\"reportType\":\"\",\"reportID\":0,\"reportCount\":0,\"reportSizeInBits\":0,"
    "\"hasNullState\":false,\"hasPreferredState\":false,\"isArray\":false,\"isNonLinear\":false,"
    "\"isRelative\":false,\"isVirtual\":false,\"isWrapping\":false},"
    "{\"id\":65593,\"name\":\"Hat\",\"type\":\"Misc\",\"collectionType\":\"\",\"usageID\":57,\"usagePageID\":1,"
    "\"unit\":20,\"unitExponent\":-2,\"logicalMin\":0,\"logicalMax\":7,\"physicalMin\":0,\"physicalMax\":315,"
    "\"reportType\":\"\",\"reportID\":0,\"reportCount\":0,\"reportSizeInBits\":0,\"hasNullState\":true,"
    "\"hasPreferredState\":false,\"isArray\":false,\"isNonLinear\":false,\"isRelative\":false,\"isVirtual\":false,"
    "\"isWrapping\":true}]}";

HIDDeviceInfo DescribedPad()
{
    HIDDeviceInfo info = HIDTestDevice(kHIDUsageGamePad, "Maker", "Pad", 1, {HIDTestHat(5)}, "SN1");
    info.vendorId = 1118;
    info.productId = 654;
    info.versionNumber = 272;
    HIDElementInfo collection;
    collection.cookie = 9;
    collection.type = kHIDElementTypeCollection;
    collection.collectionType = 1;
    collection.usagePage = kHIDPageGenericDesktop;
    collection.usage = kHIDUsageGamePad;
    info.elements.insert(info.elements.begin(), collection);
    HIDElementInfo& hat = info.elements[1];
    hat.physicalMax = 315;
    hat.unit = 20;
    hat.unitExponent = -2;
    hat.hasNullState = true;
    hat.isWrapping = true;
    return info;
}
} // namespace

UNIT_TEST_SUITE(HIDInputLinux)
{
    // The description of a HID device, member by member in its order; the
    // generic keyboard and mouse give only the six strings.
    TEST(Descriptions_AreTheCompactJSONOfTheirMembers)
    {
        HIDDevice pad;
        pad.info = DescribedPad();
        CHECK_EQUAL(kPadDescription, InputDeviceDescriptorToString(MakeHIDInputDeviceDescriptor(pad)));

        InputDeviceDescriptor keyboard;
        keyboard.type = "Keyboard";
        keyboard.product = "Generic";
        CHECK_EQUAL("{\"interface\":\"\",\"type\":\"Keyboard\",\"product\":\"Generic\",\"manufacturer\":\"\","
                    "\"serial\":\"\",\"version\":\"\"}",
                    InputDeviceDescriptorToString(keyboard));

        HIDDevice bare;
        bare.info.primaryUsagePage = kHIDPageGenericDesktop;
        bare.info.primaryUsage = kHIDUsageJoystick;
        const core::string text = InputDeviceDescriptorToString(MakeHIDInputDeviceDescriptor(bare));
        CHECK(text.find("\"type\":\"HID(Page:0x1 Id:0x4)\"") != core::string::npos);
        CHECK(text.find("\"elements\":[]") != core::string::npos);
    }

    TEST(Descriptions_NameEveryElementAndCollectionType)
    {
        const struct
        {
            int value;
            const char* element;
            const char* collection;
        } cases[] = {
            {0, "<Unknown>", "Physical"},   {1, "Misc", "Application"},     {2, "Button", "Logical"},
            {3, "Axis", "Report"},          {4, "ScanCodes", "NamedArray"}, {5, "<Unknown>", "UsageSwitch"},
            {6, "<Unknown>", "UsageModifier"}, {7, "<Unknown>", "<Unknown>"}, {129, "Output", "<Unknown>"},
            {257, "Feature", "<Unknown>"},  {513, "Collection", "<Unknown>"}, {-1, "<Unknown>", "<Unknown>"},
        };
        for (const auto& c : cases)
        {
            CHECK_EQUAL(c.element, HIDElementTypeName(c.value));
            CHECK_EQUAL(c.collection, HIDCollectionTypeName(c.value));
        }
        CHECK_EQUAL("HID(Page:0x1 Id:0x5)", HIDDeviceTypeName(1, 5));
        CHECK_EQUAL("HID(Page:0xff00 Id:0)", HIDDeviceTypeName(0xFF00, 0));
    }

    // Start-up reports the generic keyboard and mouse, then the device the
    // HID thread found, with the same description as above.
    TEST_FIXTURE(NewInputFixture, Start_ReportsGenericDevicesThenHIDDevices)
    {
        source.PlugDevice(DescribedPad());
        Deliver();
        CHECK_EQUAL(size_t(3), capture.devices.size());
        if (capture.devices.size() == 3)
        {
            CHECK_EQUAL(GetNewInputKeyboardDeviceId(), capture.devices[0].first);
            CHECK(capture.devices[0].second.find("\"type\":\"Keyboard\"") != std::string::npos);
            CHECK_EQUAL(GetNewInputMouseDeviceId(), capture.devices[1].first);
            CHECK(capture.devices[1].second.find("\"type\":\"Mouse\"") != std::string::npos);
            CHECK_EQUAL(kPadDescription, capture.devices[2].second);
            CHECK_EQUAL(capture.devices[1].first + 1, capture.devices[2].first);
        }
    }

    // Element values as generic events: the control is usage | page << 16,
    // the integer value as reported, the real value over the element's
    // range (axes -1 to 1, buttons 0 to 1, clamped), raw when the range is
    // 0 to 0; the time is the value's since player start.
    TEST_FIXTURE(NewInputFixture, Values_BecomeGenericEventsScaledOverTheirRange)
    {
        HIDDeviceInfo info = HIDTestDevice(kHIDUsageJoystick, "Maker", "Stick", 1,
                                           {HIDTestAxis(1, kHIDUsageX, 0, 255), HIDTestButton(2, 3),
                                            HIDTestAxis(3, kHIDUsageY, 0, 0), HIDTestAxis(4, kHIDUsageZ, -100, 100)});
        const int stick = source.PlugDevice(info);
        const struct
        {
            uint32_t cookie;
            int32_t value;
            int32_t length;
            bool queued;
            int control;
            double scaled;
        } cases[] = {
            {1, 255, 4, true, 0x10030, 1.0},   {1, 300, 4, true, 0x10030, 1.0},   {1, 0, 4, true, 0x10030, -1.0},
            {1, -5, 4, true, 0x10030, -1.0},   {1, 51, 4, true, 0x10030, -0.6},   {2, 1, 4, true, 0x90003, 1.0},
            {2, 0, 4, true, 0x90003, 0.0},     {3, 1234, 4, true, 0x10031, 1234}, {4, 50, 4, true, 0x10032, 0.5},
            {1, 255, 5, false, 0, 0},          {77, 1, 4, false, 0, 0},           {1, 255, -1, false, 0, 0},
        };
        const uint64_t stamp = 5000000000ull;
        for (const auto& c : cases)
            source.SetValue(stick, c.cookie, c.value, stamp, c.length);
        Deliver();
        const int id = IdOfDevice("\"product\":\"Stick\"");
        CHECK(id != 0);
        const std::vector<NewInputRecord> generic = RecordsOfType(kInputEventGeneric);
        size_t next = 0;
        for (const auto& c : cases)
        {
            if (!c.queued)
                continue;
            CHECK(next < generic.size());
            if (next >= generic.size())
                break;
            const NewInputRecord& record = generic[next++];
            CHECK_EQUAL(36, record.header.sizeInBytes);
            CHECK_EQUAL(id, record.header.deviceId);
            CHECK_CLOSE(5.0 - GetTimeFromSystemBootToPlayerStartup(), record.header.time, 1e-3);
            CHECK_EQUAL(c.control, record.At<int32_t>(20));
            CHECK_EQUAL(c.value, record.At<int32_t>(24));
            CHECK_CLOSE(c.scaled, record.At<double>(28), 1e-12);
        }
        CHECK_EQUAL(next, generic.size());
    }

    // Unplugged and plugged again, a device keeps its id: a disconnect and
    // a reconnect, no second announcement; its values flow again.
    TEST_FIXTURE(NewInputFixture, Replug_DisconnectThenReconnectWithTheSameId)
    {
        const int first = source.PlugDevice(HIDTestGamepad("Pad", 1, 2, "S1"));
        Deliver();
        const int id = IdOfDevice("\"product\":\"Pad\"");
        source.UnplugDevice(first);
        source.SetValue(first, 100, 1); // unplugged: nothing
        const int again = source.PlugDevice(HIDTestGamepad("Pad", 1, 2, "S1"));
        source.SetValue(again, 100, 1);
        Deliver();
        CHECK_EQUAL(size_t(3), capture.devices.size()); // keyboard, mouse, pad once
        const std::vector<NewInputRecord> disconnects = RecordsOfType(kInputEventDeviceDisconnected);
        const std::vector<NewInputRecord> reconnects = RecordsOfType(kInputEventDeviceReconnected);
        CHECK_EQUAL(size_t(1), disconnects.size());
        CHECK_EQUAL(size_t(1), reconnects.size());
        if (disconnects.size() == 1 && reconnects.size() == 1)
        {
            CHECK_EQUAL(id, disconnects[0].header.deviceId);
            CHECK_EQUAL(id, reconnects[0].header.deviceId);
            CHECK_EQUAL(20, reconnects[0].header.sizeInBytes);
        }
        const std::vector<NewInputRecord> generic = RecordsOfType(kInputEventGeneric);
        CHECK_EQUAL(size_t(1), generic.size());
        if (!generic.empty())
            CHECK_EQUAL(id, generic[0].header.deviceId);
    }

    // Two identical controllers without serial numbers: the second is
    // neither reported nor heard, and its removal leaves the first alone.
    TEST_FIXTURE(NewInputFixture, Twins_OnlyTheFirstIsReportedAndHeard)
    {
        const int first = source.PlugDevice(HIDTestGamepad("Twin", 1));
        const int second = source.PlugDevice(HIDTestGamepad("Twin", 2));
        source.SetValue(second, 1, 10);
        source.SetValue(first, 1, 20);
        source.UnplugDevice(second);
        source.SetValue(first, 1, 30);
        Deliver();
        CHECK_EQUAL(size_t(3), capture.devices.size());
        CHECK(RecordsOfType(kInputEventDeviceDisconnected).empty());
        const std::vector<NewInputRecord> generic = RecordsOfType(kInputEventGeneric);
        CHECK_EQUAL(size_t(2), generic.size());
        if (generic.size() == 2)
        {
            CHECK_EQUAL(20, generic[0].At<int32_t>(24));
            CHECK_EQUAL(30, generic[1].At<int32_t>(24));
        }
    }

    // The window's events on the generic keyboard and mouse.
    TEST_FIXTURE(NewInputFixture, WindowEvents_QueueTheirRecords)
    {
        const int keyboard = GetNewInputKeyboardDeviceId();
        const int mouse = GetNewInputMouseDeviceId();
        ShellEvent down;
        down.type = kShellEventMouseButtonDown;
        down.mouseButton = 0;
        ShellEvent up = down;
        up.type = kShellEventMouseButtonUp;
        NewInputEventContext single;
        single.clickCount = 1;
        NewInputEventContext twice;
        twice.clickCount = 2;
        ProcessEventForInput(down, single); // GENR only
        ProcessEventForInput(up, single);   // GENR, CLIK up 1
        ProcessEventForInput(down, twice);  // GENR, CLIK down 2
        ShellEvent middle = down;
        middle.mouseButton = 2;
        ProcessEventForInput(middle, twice); // GENR code 2, no click

        ShellEvent key;
        key.type = kShellEventKeyDown;
        NewInputEventContext keyA;
        keyA.keyCode = 97;
        ProcessEventForInput(key, keyA);
        key.isRepeat = true;
        ProcessEventForInput(key, keyA); // no second KEYD
        ShellEvent text;
        text.type = kShellEventText;
        strcpy(text.text, "\xC3\xA9\xF0\x9F\x98\x80"); // e-acute and an emoji: three UTF-16 units
        ProcessEventForInput(text, keyA);
        key.type = kShellEventKeyUp;
        key.isRepeat = false;
        ProcessEventForInput(key, keyA);

        ShellEvent scroll;
        scroll.type = kShellEventScroll;
        scroll.deltaY = 0.5f;
        scroll.deltaX = -2.0f;
        ProcessEventForInput(scroll, NewInputEventContext());
        ShellEvent move;
        move.type = kShellEventMouseMoved;
        move.x = 10;
        move.y = 20;
        move.deltaX = 4;
        move.deltaY = -8;
        NewInputEventContext window;
        window.windowHeight = 480;
        ProcessEventForInput(move, window);
        ShellEvent ignored;
        ignored.type = kShellEventActivated;
        ProcessEventForInput(ignored, window);
        InputSendEvents();

        struct Expected
        {
            uint32_t type;
            int device;
            int size;
            int32_t a, b; // first two int32 of the body (offsets 20 and 24), where they apply
        };
        const Expected expected[] = {
            {kInputEventGeneric, mouse, 36, 0, 1},  {kInputEventGeneric, mouse, 36, 0, 0},
            {kInputEventClick, mouse, 32, 0, 0},    {kInputEventGeneric, mouse, 36, 0, 1},
            {kInputEventClick, mouse, 32, 1, 0},    {kInputEventGeneric, mouse, 36, 2, 1},
            {kInputEventKeyDown, keyboard, 24, 97, 0}, {kInputEventText, keyboard, 24, 0xE9, 0},
            {kInputEventText, keyboard, 24, 0xD83D, 0}, {kInputEventText, keyboard, 24, 0xDE00, 0},
            {kInputEventKeyUp, keyboard, 24, 97, 0}, {kInputEventGeneric, mouse, 36, 3, 0},
            {kInputEventGeneric, mouse, 36, 4, -2}, {kInputEventPointerMoved, mouse, 80, 0, 0},
        };
        CHECK_EQUAL(sizeof(expected) / sizeof(expected[0]), capture.records.size());
        for (size_t i = 0; i < capture.records.size() && i < sizeof(expected) / sizeof(expected[0]); ++i)
        {
            const NewInputRecord& record = capture.records[i];
            const Expected& e = expected[i];
            CHECK_EQUAL(e.type, record.header.type);
            CHECK_EQUAL(e.device, record.header.deviceId);
            CHECK_EQUAL(e.size, record.header.sizeInBytes);
            if (e.type == kInputEventGeneric || e.type == kInputEventKeyDown || e.type == kInputEventKeyUp ||
                e.type == kInputEventText)
                CHECK_EQUAL(e.a, record.At<int32_t>(20));
            if (e.type == kInputEventGeneric)
                CHECK_EQUAL(e.b, record.At<int32_t>(24));
            if (e.type == kInputEventClick)
            {
                // pressed byte, button, click count
                CHECK_EQUAL(e.a, int(record.At<uint8_t>(20)));
                CHECK_EQUAL(i == 2 ? 1 : 2, record.At<int32_t>(28));
            }
        }
        if (capture.records.size() == sizeof(expected) / sizeof(expected[0]))
        {
            CHECK_EQUAL(0.5, capture.records[11].At<double>(28));
            const NewInputRecord& pointer = capture.records[13];
            CHECK_EQUAL(10.0f, pointer.At<float>(24));
            CHECK_EQUAL(459.0f, pointer.At<float>(28));
            CHECK_EQUAL(1.0f, pointer.At<float>(36));
            CHECK_EQUAL(-2.0f, pointer.At<float>(40));
            CHECK_EQUAL(0, pointer.At<int32_t>(76));
        }
    }

    // Without the new input system the window's events queue nothing and
    // the HID thread reports no device.
    TEST(NewInputOff_NothingIsReportedOrQueued)
    {
        HIDDeviceSourceFake source;
        HIDDeviceSource* previous = SetHIDDeviceSource(&source);
        const bool wasBlocked = GetInputSystemState().AreBackgroundThreadsBlocked();
        InputSendEvents();
        const int devicesBefore = GetInputSystemState().GetDeviceCount();
        HIDInputInit(false);
        CHECK(WaitUntil([&] { return source.IsRunning(); }));
        const int pad = source.PlugDevice(HIDTestGamepad("Pad", 1));
        source.SetValue(pad, 1, 3);
        source.WaitUntilApplied();
        ShellEvent key;
        key.type = kShellEventKeyDown;
        ProcessEventForInput(key, NewInputEventContext());
        CHECK_EQUAL(devicesBefore, GetInputSystemState().GetDeviceCount());
        CHECK_EQUAL(0, GetInputSystemState().GetMainThreadEventCount());
        CHECK_EQUAL(0, GetInputSystemState().GetBackgroundEventCount());
        CHECK(!IsNewInputSystemRunning());
        HIDInputShutdown();
        GetInputSystemState().SetBlockBackgroundThreads(wasBlocked);
        SetHIDDeviceSource(previous);
    }
}

#include <cstring>
#include <libevdev/libevdev.h>
#include <vector>

#include "PlatformDependent/Linux/Input/HIDDeviceList.h"
#include "PlatformDependent/Linux/Input/HIDDeviceSourceFake.h"
#include "PlatformDependent/Linux/Input/HIDDeviceSourceUdev.h"
#include "PlatformDependent/Linux/Input/HIDInputLinux.h"
#include "PlatformDependent/Linux/Input/HIDTestDevices.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadNameTestHelper.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
struct HIDThreadCapture
{
    int generic = 0;
    int lastValue = -1;
    bool inOrder = true;
};
HIDThreadCapture* gHIDThreadCapture = nullptr;

void HIDThreadEvents(int count, const uint8_t* records)
{
    for (int i = 0; i < count; ++i)
    {
        const InputEventHeader header = ReadInputEventHeader(records);
        if (header.type == kInputEventGeneric && gHIDThreadCapture != nullptr)
        {
            int32_t value;
            memcpy(&value, records + 24, sizeof(value));
            gHIDThreadCapture->inOrder = gHIDThreadCapture->inOrder && value == gHIDThreadCapture->lastValue + 1;
            gHIDThreadCapture->lastValue = value;
            ++gHIDThreadCapture->generic;
        }
        records += header.sizeInBytes;
    }
}

// The HID thread over a fake source, both back ends as the arguments say;
// everything global is put back.
struct HIDThreadFixture : ObjectTestFixture
{
    HIDDeviceSourceFake source;
    HIDDeviceSource* previousSource;
    NativeInputSystemHandlers previousHandlers;
    bool wasOldRunning;
    bool wasBlocked;
    InputManager* input;
    HIDThreadCapture capture;

    HIDThreadFixture()
        : previousSource(SetHIDDeviceSource(&source)), previousHandlers(GetNativeInputSystemHandlers()),
          wasOldRunning(IsOldInputSystemRunning()), wasBlocked(GetInputSystemState().AreBackgroundThreadsBlocked()),
          input(Make<InputManager>())
    {
        NativeInputSystemHandlers handlers;
        handlers.events = HIDThreadEvents;
        handlers.deviceDiscovered = [](int, const char*) {};
        SetNativeInputSystemHandlers(handlers);
        InputSendEvents();
        gHIDThreadCapture = &capture;
    }
    void Start(bool oldInput, bool newInput)
    {
        SetOldInputSystemRunning(oldInput);
        HIDInputInit(newInput);
        CHECK(WaitUntil([this] { return source.IsRunning(); }));
    }
    ~HIDThreadFixture()
    {
        HIDInputShutdown();
        ReleaseHIDDeviceList();
        gHIDThreadCapture = nullptr;
        InputSendEvents();
        GetInputSystemState().SetBlockBackgroundThreads(wasBlocked);
        SetNativeInputSystemHandlers(previousHandlers);
        SetOldInputSystemRunning(wasOldRunning);
        SetHIDDeviceSource(previousSource);
    }
};

class CountingHIDListener : public HIDDeviceListener
{
public:
    volatile Kavex::atomic_word added = 0;
    void OnHIDDeviceAdded(const HIDDevice&) override
    {
        Kavex::atomic_fetch_add_explicit(&added, 1, Kavex::memory_order_relaxed);
    }
    void OnHIDDeviceRemoved(const HIDDevice&) override {}
    void OnHIDDeviceInput(const HIDDevice&, const HIDValue&) override {}
};
} // namespace

UNIT_TEST_SUITE(HIDInputThread)
{
    // The thread carries its name while input runs and is gone after the
    // shutdown.
    TEST_FIXTURE(HIDThreadFixture, Thread_IsNamedAndEndsAtShutdown)
    {
        CHECK_EQUAL(0, WaitForThreadsOfThisProcessNamed(kHIDInputThreadName, 0));
        Start(false, false);
        CHECK(WaitUntil([] { return CountThreadsOfThisProcessNamed(kHIDInputThreadName) == 1; }));
        HIDInputShutdown();
        CHECK_EQUAL(0, WaitForThreadsOfThisProcessNamed(kHIDInputThreadName, 0));
        CHECK(!GetLinuxHIDInputState().thread.IsRunning());
    }

    // Gamepads come and go on the HID thread while the main thread reads
    // joysticks and asks for names every turn: each answer is a whole list
    // (the rebuild and the readers share the list's lock), and at the end
    // the list matches what is plugged.
    TEST_FIXTURE(HIDThreadFixture, Hotplug_WhileTheMainThreadReadsAndAsksForNames)
    {
        Start(true, true);
        const int kRounds = 300;
        volatile Kavex::atomic_word done = 0;
        FunctionOnThreads plugger(1,
                                  [&](unsigned)
                                  {
                                      const int kept = source.PlugDevice(HIDTestGamepad("Kept", 1));
                                      for (int round = 0; round < kRounds; ++round)
                                      {
                                          const int pad = source.PlugDevice(HIDTestGamepad("Coming", 2 + round % 3));
                                          source.SetValue(pad, 100, 1);
                                          source.SetValue(kept, 1, round % 256);
                                          source.UnplugDevice(pad);
                                      }
                                      source.WaitUntilApplied();
                                      Kavex::atomic_store_explicit(&done, 1, Kavex::memory_order_release);
                                  });
        plugger.StartWorkerThreads();
        int wrongNames = 0;
        while (Kavex::atomic_load_explicit(&done, Kavex::memory_order_acquire) == 0)
        {
            InputReadJoysticks(*input);
            input->InputEndFrame();
            std::vector<core::string> names;
            HIDGetJoystickNames(names);
            for (const core::string& name : names)
                wrongNames += name == "Maker Kept" || name == "Maker Coming" ? 0 : 1;
            wrongNames += names.size() <= 2 ? 0 : 1;
            GetNiceKeyname(350);
            GetJoystickAxisName(1, 0);
            InputSendEvents();
        }
        plugger.WaitForThreads();
        CHECK_EQUAL(0, wrongNames);
        std::vector<core::string> names;
        HIDGetJoystickNames(names);
        CHECK_EQUAL(size_t(1), names.size());
        CHECK_EQUAL(1, gHIDDevices.empty() ? 0 : gHIDDevices[0].joystickIndex);
    }

    // Many values from the HID thread while the main thread sends events:
    // every one arrives once, in order.
    TEST_FIXTURE(HIDThreadFixture, Values_FromTheHIDThreadArriveOnceInOrder)
    {
        Start(false, true);
        const int pad = source.PlugDevice(
            HIDTestDevice(kHIDUsageJoystick, "Maker", "Stick", 1, {HIDTestAxis(1, kHIDUsageX, 0, 1 << 30)}));
        const int kValues = 5000;
        volatile Kavex::atomic_word done = 0;
        FunctionOnThreads setter(1,
                                 [&](unsigned)
                                 {
                                     for (int value = 0; value < kValues; ++value)
                                         source.SetValue(pad, 1, value);
                                     source.WaitUntilApplied();
                                     Kavex::atomic_store_explicit(&done, 1, Kavex::memory_order_release);
                                 });
        setter.StartWorkerThreads();
        while (Kavex::atomic_load_explicit(&done, Kavex::memory_order_acquire) == 0)
            InputSendEvents();
        setter.WaitForThreads();
        InputSendEvents();
        CHECK_EQUAL(kValues, capture.generic);
        CHECK(capture.inOrder);
    }

    // With nobody draining the queue the HID thread fills the ring and waits
    // for room; the shutdown lets it give up, so the thread ends.
    TEST_FIXTURE(HIDThreadFixture, Shutdown_ReleasesAHIDThreadWaitingForRoom)
    {
        Start(false, true);
        const int pad = source.PlugDevice(HIDTestGamepad("Pad", 1));
        for (int value = 0; value < 500; ++value)
            source.SetValue(pad, 1, value);
        CHECK(WaitUntil([] { return GetInputSystemState().GetBackgroundEventCount() >= 60; }));
        HIDInputShutdown();
        CHECK(!GetLinuxHIDInputState().thread.IsRunning());
        InputSendEvents();
        CHECK(capture.generic < 500);
    }

    // The machine's source runs on any machine: without input devices, or
    // without the right to open them, it starts, reports what it can open
    // and stops when asked; a stop before the run makes the run return at
    // once, and the source runs again afterwards.
    TEST(UdevSource_RunsAndStopsOnAnyMachine)
    {
        HIDDeviceSourceUdev source;
        CountingHIDListener listener;
        source.Stop();
        source.Run(listener); // returns at once
        const int firstAdded = Kavex::atomic_load_explicit(&listener.added, Kavex::memory_order_relaxed);
        for (int run = 0; run < 2; ++run)
        {
            volatile Kavex::atomic_word finished = 0;
            FunctionOnThreads thread(1,
                                     [&](unsigned)
                                     {
                                         source.Run(listener);
                                         Kavex::atomic_store_explicit(&finished, 1, Kavex::memory_order_release);
                                     });
            thread.StartWorkerThreads();
            Thread::Sleep(0.05);
            source.Stop();
            CHECK(WaitUntil([&] { return Kavex::atomic_load_explicit(&finished, Kavex::memory_order_acquire) != 0; }));
            thread.WaitForThreads();
        }
        std::vector<const HIDDevice*> devices;
        source.GetConnectedDevices(devices);
        CHECK(devices.empty()); // closed when the run ended
        // Each run finds the same devices.
        CHECK_EQUAL(firstAdded * 3, Kavex::atomic_load_explicit(&listener.added, Kavex::memory_order_relaxed));
    }
}

// The evdev side of the machine's source, over evdev device descriptions
// made in memory (no /dev/input needed).
UNIT_TEST_SUITE(HIDDeviceSourceUdev)
{
    TEST(UdevSource_KeyboardUsagesOfLinuxKeys)
    {
        const struct
        {
            int code;
            int usage;
        } cases[] = {{30, 0x04}, {44, 0x1D}, {2, 0x1E},   {11, 0x27}, {28, 0x28},  {1, 0x29}, {57, 0x2C},
                     {59, 0x3A}, {88, 0x45}, {103, 0x52}, {29, 0xE0}, {126, 0xE7}, {0, 0},    {0x110, 0}};
        for (const auto& c : cases)
            CHECK_EQUAL(c.usage, HIDKeyboardUsageForLinuxKey(c.code));
    }

    // A gamepad's capabilities as HID elements: axes with their ranges and
    // usages, the hat pair as one hat switch, buttons numbered from 1 in
    // code order, in the order axes, hats, buttons.
    TEST(Describe_GamepadCapabilitiesAsElements)
    {
        libevdev* evdev = libevdev_new();
        input_absinfo stick = {};
        stick.minimum = -32768;
        stick.maximum = 32767;
        input_absinfo trigger = {};
        trigger.maximum = 255;
        input_absinfo hat = {};
        hat.minimum = -1;
        hat.maximum = 1;
        libevdev_enable_event_code(evdev, EV_ABS, ABS_X, &stick);
        libevdev_enable_event_code(evdev, EV_ABS, ABS_Y, &stick);
        libevdev_enable_event_code(evdev, EV_ABS, ABS_RZ, &trigger);
        libevdev_enable_event_code(evdev, EV_ABS, ABS_GAS, &trigger);
        libevdev_enable_event_code(evdev, EV_ABS, ABS_HAT0X, &hat);
        libevdev_enable_event_code(evdev, EV_ABS, ABS_HAT0Y, &hat);
        libevdev_enable_event_code(evdev, EV_KEY, BTN_SOUTH, nullptr);
        libevdev_enable_event_code(evdev, EV_KEY, BTN_EAST, nullptr);
        libevdev_enable_event_code(evdev, EV_KEY, KEY_A, nullptr);
        libevdev_enable_event_code(evdev, EV_REL, REL_WHEEL, nullptr);
        HIDDeviceInfo info;
        DescribeEvdevDevice(evdev, kHIDUsageGamePad, info);
        libevdev_free(evdev);

        CHECK_EQUAL(kHIDPageGenericDesktop, info.usagePage);
        CHECK_EQUAL(kHIDUsageGamePad, info.usage);
        const struct
        {
            uint32_t cookie;
            int type;
            uint16_t page, usage;
            int32_t minimum, maximum;
            const char* name;
        } expected[] = {
            {(EV_ABS << 16) | ABS_X, kHIDElementTypeInputAxis, 1, kHIDUsageX, -32768, 32767, "ABS_X"},
            {(EV_ABS << 16) | ABS_Y, kHIDElementTypeInputAxis, 1, kHIDUsageY, -32768, 32767, "ABS_Y"},
            {(EV_ABS << 16) | ABS_RZ, kHIDElementTypeInputAxis, 1, kHIDUsageRz, 0, 255, "ABS_RZ"},
            {(EV_ABS << 16) | ABS_GAS, kHIDElementTypeInputAxis, 1, kHIDUsageSlider, 0, 255, "ABS_GAS"},
            {(EV_ABS << 16) | ABS_HAT0X, kHIDElementTypeInputMisc, 1, kHIDUsageHatswitch, 0, 7, "HAT0"},
            {(EV_KEY << 16) | KEY_A, kHIDElementTypeInputButton, kHIDPageKeyboard, 0x04, 0, 1, "KEY_A"},
            {(EV_KEY << 16) | BTN_SOUTH, kHIDElementTypeInputButton, kHIDPageButton, 1, 0, 1, "BTN_SOUTH"},
            {(EV_KEY << 16) | BTN_EAST, kHIDElementTypeInputButton, kHIDPageButton, 2, 0, 1, "BTN_EAST"},
            {(EV_REL << 16) | REL_WHEEL, kHIDElementTypeInputMisc, 1, kHIDUsageWheel, -32767, 32767, "REL_WHEEL"},
        };
        CHECK_EQUAL(sizeof(expected) / sizeof(expected[0]), info.elements.size());
        for (size_t i = 0; i < info.elements.size() && i < sizeof(expected) / sizeof(expected[0]); ++i)
        {
            const HIDElementInfo& element = info.elements[i];
            CHECK_EQUAL(expected[i].cookie, element.cookie);
            CHECK_EQUAL(expected[i].type, element.type);
            CHECK_EQUAL(expected[i].page, element.usagePage);
            CHECK_EQUAL(expected[i].usage, element.usage);
            CHECK_EQUAL(expected[i].minimum, element.logicalMin);
            CHECK_EQUAL(expected[i].maximum, element.logicalMax);
            CHECK_EQUAL(expected[i].name, element.name);
        }
        CHECK(info.elements[4].hasNullState);
        CHECK(info.elements[8].isRelative);
    }

    // Without udev's classification the capabilities decide the usage.
    TEST(Usage_FromCapabilitiesWithoutUdev)
    {
        const struct
        {
            std::vector<std::pair<unsigned, unsigned>> codes;
            int usage;
        } cases[] = {
            {{{EV_KEY, BTN_SOUTH}, {EV_ABS, ABS_X}}, kHIDUsageGamePad},
            {{{EV_KEY, BTN_TRIGGER}}, kHIDUsageJoystick},
            {{{EV_ABS, ABS_X}, {EV_ABS, ABS_Y}}, kHIDUsageJoystick},
            {{{EV_ABS, ABS_X}, {EV_KEY, BTN_TOUCH}}, 0},
            {{{EV_REL, REL_X}, {EV_REL, REL_Y}, {EV_KEY, BTN_LEFT}}, kHIDUsageMouse},
            {{{EV_REL, REL_X}}, 0},
            {{{EV_KEY, KEY_A}, {EV_KEY, KEY_SPACE}}, kHIDUsageKeyboard},
            {{{EV_KEY, KEY_POWER}}, 0},
        };
        for (const auto& c : cases)
        {
            libevdev* evdev = libevdev_new();
            input_absinfo range = {};
            range.maximum = 255;
            for (const auto& code : c.codes)
                libevdev_enable_event_code(evdev, code.first, code.second, code.first == EV_ABS ? &range : nullptr);
            CHECK_EQUAL(c.usage, int(HIDUsageFromEvdevCapabilities(evdev)));
            libevdev_free(evdev);
        }
    }

    // Events as HID values: the hat's two directions become one position,
    // auto-repeat and synchronisation give none.
    TEST(Values_FromEvdevEvents)
    {
        HIDEvdevHatState hats;
        const struct
        {
            unsigned type, code;
            int value;
            bool given;
            uint32_t cookie;
            int32_t integer;
        } cases[] = {
            {EV_ABS, ABS_X, -120, true, (EV_ABS << 16) | ABS_X, -120},
            {EV_ABS, ABS_HAT0Y, -1, true, (EV_ABS << 16) | ABS_HAT0X, 0}, // up
            {EV_ABS, ABS_HAT0X, 1, true, (EV_ABS << 16) | ABS_HAT0X, 1},  // up right
            {EV_ABS, ABS_HAT0Y, 0, true, (EV_ABS << 16) | ABS_HAT0X, 2},  // right
            {EV_ABS, ABS_HAT0Y, 1, true, (EV_ABS << 16) | ABS_HAT0X, 3},  // down right
            {EV_ABS, ABS_HAT0X, 0, true, (EV_ABS << 16) | ABS_HAT0X, 4},  // down
            {EV_ABS, ABS_HAT0X, -1, true, (EV_ABS << 16) | ABS_HAT0X, 5}, // down left
            {EV_ABS, ABS_HAT0Y, 0, true, (EV_ABS << 16) | ABS_HAT0X, 6},  // left
            {EV_ABS, ABS_HAT0Y, -1, true, (EV_ABS << 16) | ABS_HAT0X, 7}, // up left
            {EV_ABS, ABS_HAT1X, 0, true, (EV_ABS << 16) | ABS_HAT1X, 8},  // the second hat, centred
            {EV_ABS, ABS_HAT0X, 0, true, (EV_ABS << 16) | ABS_HAT0X, 0},  // up again
            {EV_KEY, BTN_SOUTH, 1, true, (EV_KEY << 16) | BTN_SOUTH, 1},
            {EV_KEY, BTN_SOUTH, 2, false, 0, 0},
            {EV_KEY, BTN_SOUTH, 0, true, (EV_KEY << 16) | BTN_SOUTH, 0},
            {EV_SYN, SYN_REPORT, 0, false, 0, 0},
            {EV_MSC, MSC_SCAN, 7, false, 0, 0},
        };
        for (const auto& c : cases)
        {
            HIDValue value;
            CHECK_EQUAL(c.given, HIDValueFromEvdevEvent(hats, c.type, c.code, c.value, 42, value));
            if (!c.given)
                continue;
            CHECK_EQUAL(c.cookie, value.cookie);
            CHECK_EQUAL(c.integer, value.integerValue);
            CHECK_EQUAL(42u, value.timestampNanoseconds);
            CHECK_EQUAL(4, value.length);
        }
    }
}

#include <linux/input-event-codes.h>
#include <vector>

#include "PlatformDependent/Linux/Input/InputShellContext.h"
#include "PlatformDependent/Linux/Input/LegacyInput.h"
#include "PlatformDependent/Linux/Shell/FakeShellPlatform.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A device layer whose devices the test feeds.
struct FakeInputDevices
{
    std::vector<InputDeviceKeyValue> keys;
    std::vector<InputDeviceMouseValue> mice;
    std::vector<core::string> joysticks;
    int starts = 0, stops = 0, clears = 0, legacyStarts = 0, legacyStops = 0;
};
FakeInputDevices* gFakeInputDevices = nullptr;

void FakeTakeKeyboardValues(std::vector<InputDeviceKeyValue>& values)
{
    values.insert(values.end(), gFakeInputDevices->keys.begin(), gFakeInputDevices->keys.end());
    gFakeInputDevices->keys.clear();
}
void FakeTakeMouseValues(std::vector<InputDeviceMouseValue>& values)
{
    values.insert(values.end(), gFakeInputDevices->mice.begin(), gFakeInputDevices->mice.end());
    gFakeInputDevices->mice.clear();
}
void FakeClearQueuedValues()
{
    ++gFakeInputDevices->clears;
    gFakeInputDevices->keys.clear();
    gFakeInputDevices->mice.clear();
}
void FakeStartDevices()
{
    ++gFakeInputDevices->starts;
}
void FakeStopDevices()
{
    ++gFakeInputDevices->stops;
}
void FakeLegacyStarted()
{
    ++gFakeInputDevices->legacyStarts;
}
void FakeLegacyStopped()
{
    ++gFakeInputDevices->legacyStops;
}
void FakeJoystickNames(std::vector<core::string>& names)
{
    names = gFakeInputDevices->joysticks;
}

// Installs the fake devices for the test and gives the previous layer back.
struct FakeDeviceLayerScope
{
    FakeDeviceLayerScope()
    {
        gFakeInputDevices = &devices;
        InputDeviceLayer layer;
        layer.start = FakeStartDevices;
        layer.stop = FakeStopDevices;
        layer.getJoystickNames = FakeJoystickNames;
        layer.takeKeyboardValues = FakeTakeKeyboardValues;
        layer.takeMouseValues = FakeTakeMouseValues;
        layer.clearQueuedValues = FakeClearQueuedValues;
        layer.legacyInputStarted = FakeLegacyStarted;
        layer.legacyInputStopped = FakeLegacyStopped;
        previous = SetInputDeviceLayer(layer);
    }
    ~FakeDeviceLayerScope()
    {
        SetInputDeviceLayer(previous);
        gFakeInputDevices = nullptr;
    }

    FakeInputDevices devices;
    InputDeviceLayer previous;
};

// A running backend over an input manager of the test's own, with the key
// table of a desktop without a layout.
struct LegacyInputFixture : ObjectTestFixture, FakeDeviceLayerScope
{
    LegacyInputFixture() : legacy(input)
    {
        BuildX11ScancodeTable(table, nullptr);
        legacy.SetKeyTable(&table);
        legacy.Init();
    }

    void Frame()
    {
        legacy.ReadKeyboardState();
        legacy.ReadMouseState(false);
    }
    void EndFrame() { input->InputEndFrame(); }
    void DeviceKey(uint32_t keyCode, int value, uint32_t device = 1)
    {
        devices.keys.push_back({device, keyCode, value});
    }
    void DeviceMouse(uint16_t usage, int value, bool button = false)
    {
        InputDeviceMouseValue v;
        v.usagePage = button ? 9 : 1;
        v.usage = usage;
        v.isButton = button;
        v.value = value;
        devices.mice.push_back(v);
    }
    void EatKeys()
    {
        input->SetTextFieldInput(true);
        input->SetEatKeyPressOnTextFieldFocus(true);
    }

    InputManager* input = Make<InputManager>();
    ScancodeTable table;
    LegacyInput legacy;
};
} // namespace

UNIT_TEST_SUITE(LegacyInput)
{
    TEST_FIXTURE(LegacyInputFixture, Stopped_ReadsNothing)
    {
        legacy.Shutdown();
        DeviceKey(KEY_A, 1);
        legacy.RecordSystemKey(KEY_B, true);
        legacy.ProcessMouseMove(4, 4);
        Frame();
        CHECK(!input->GetAnyKey());
        CHECK_EQUAL(0.0f, legacy.GetAccumulatedMouseDelta().x);
    }

    TEST_FIXTURE(LegacyInputFixture, DeviceKeyPressedAndReleasedBetweenFrames_IsDownForOneFrame)
    {
        DeviceKey(KEY_A, 1);
        DeviceKey(KEY_A, 0);
        Frame();
        CHECK(input->GetKeyDown('a'));
        EndFrame();
        Frame();
        CHECK(input->GetKeyUp('a'));
        CHECK(!input->GetKey('a'));
        // A held key with auto-repeat stays down without a new transition.
        EndFrame();
        DeviceKey(KEY_RIGHTSHIFT, 1);
        DeviceKey(KEY_RIGHTSHIFT, 2);
        Frame();
        CHECK(input->GetKeyDown(303));
        EndFrame();
        Frame();
        CHECK(input->GetKey(303) && !input->GetKeyDown(303) && !input->GetKeyUp(303));
    }

    TEST_FIXTURE(LegacyInputFixture, DeviceKeys_UseTheUSPositionsWhateverTheLayout)
    {
        for (uint32_t code : {uint32_t(KEY_Q), uint32_t(KEY_KP7), uint32_t(KEY_LEFTMETA), uint32_t(KEY_F15)})
            DeviceKey(code, 1);
        Frame();
        CHECK(input->GetKey('q') && input->GetKey(263) && input->GetKey(310) && input->GetKey(296));
        CHECK_EQUAL(0, MapHIDScancodeToSDL(-1));
        CHECK_EQUAL(0, MapHIDScancodeToSDL(256));
        CHECK_EQUAL(0, MapHIDScancodeToSDL(KEY_102ND));
    }

    TEST_FIXTURE(LegacyInputFixture, WhileKeysAreEaten_DeviceValuesAreConsumedAndTheKeyMapSkipped)
    {
        EatKeys();
        DeviceKey(KEY_A, 1);
        legacy.RecordSystemKey(KEY_B, true);
        Frame();
        CHECK(!input->GetAnyKey());
        CHECK(devices.keys.empty());
        CHECK(!legacy.IsHIDKeyboardUnreliable());
        // The consumed press is not replayed when eating stops.
        input->SetTextFieldInput(false);
        legacy.RecordSystemKey(KEY_B, false);
        Frame();
        CHECK(!input->GetKey('a'));
        CHECK(InputShouldEatKeyPresses(*input) == false);
    }

    TEST_FIXTURE(LegacyInputFixture, AKeyOnlyTheKeyMapHolds_MakesTheKeyboardsUnreliableUntilReset)
    {
        legacy.RecordSystemKey(KEY_A, true);
        Frame();
        CHECK(legacy.IsHIDKeyboardUnreliable());
        CHECK(input->GetKey('a'));
        // From now on every mapped key follows the key map, device values
        // are not read.
        legacy.RecordSystemKey(KEY_A, false);
        legacy.RecordSystemKey(KEY_UP, true);
        DeviceKey(KEY_C, 1);
        EndFrame();
        Frame();
        CHECK(input->GetKeyUp('a'));
        CHECK(input->GetKey(kKeyUpArrow));
        CHECK(!input->GetKey('c'));
        legacy.Reset();
        CHECK(!legacy.IsHIDKeyboardUnreliable());
        CHECK(!legacy.IsSystemKeyDown(KEY_UP));
    }

    TEST_FIXTURE(LegacyInputFixture, AModifierOnlyTheKeyMapHolds_EndsTheScanWithoutTheFlag)
    {
        legacy.RecordSystemKey(KEY_LEFTSHIFT, true);
        legacy.RecordSystemKey(KEY_Z, true); // scanned after left shift
        Frame();
        CHECK(!legacy.IsHIDKeyboardUnreliable());
        CHECK(!input->GetKey(304));
        CHECK(!input->GetKey('z'));
        // A key the window's key events already set proves nothing.
        legacy.RecordSystemKey(KEY_LEFTSHIFT, false);
        input->SetKeyState('z', true);
        Frame();
        CHECK(!legacy.IsHIDKeyboardUnreliable());
    }

    TEST_FIXTURE(LegacyInputFixture, DesktopMotion_IsScaledAndAccumulatedUntilTheFrameUsesIt)
    {
        input->AddMouseScroll(1.0f, 2.0f);
        legacy.ProcessMouseMove(4, 2);
        legacy.ProcessMouseMove(2, 2);
        Frame();
        CHECK_EQUAL(1.5f, input->GetMouseDelta().x);
        CHECK_EQUAL(-1.0f, input->GetMouseDelta().y);
        CHECK_EQUAL(2.0f, input->GetMouseScrollDelta().y); // the scroll stays
        Frame();
        CHECK_EQUAL(0.0f, input->GetMouseDelta().x);
        CHECK_EQUAL(0.0f, input->GetMouseDelta().y);
    }

    TEST_FIXTURE(LegacyInputFixture, AfterOneDeviceMouseReport_OnlyDeviceMiceMoveTheDelta)
    {
        DeviceMouse(0x30, 6);
        DeviceMouse(0x31, 2);
        DeviceMouse(0x31, 0); // a zero report is no motion
        Frame();
        CHECK(legacy.HasMouseInput());
        CHECK_EQUAL(3.0f, input->GetMouseDelta().x);
        CHECK_EQUAL(-1.0f, input->GetMouseDelta().y);
        legacy.ProcessMouseMove(40, 40);
        Frame();
        CHECK_EQUAL(0.0f, input->GetMouseDelta().x);
        CHECK_EQUAL(0.0f, input->GetMouseDelta().y);
        // A reset gives the desktop's motion back.
        legacy.Reset();
        CHECK(!legacy.HasMouseInput());
    }

    TEST_FIXTURE(LegacyInputFixture, DeviceMouseButtons_AreKeysOnlyWhenAsked)
    {
        DeviceMouse(1, 1, true);
        legacy.ReadMouseState(false);
        CHECK(!input->GetMouseButton(0));
        DeviceMouse(1, 1, true);
        DeviceMouse(3, 1, true);
        DeviceMouse(4, 1, true); // past the three the reader knows
        legacy.ReadMouseState(true);
        CHECK(input->GetMouseButton(0) && input->GetMouseButton(2) && !input->GetMouseButton(3));
    }

    TEST_FIXTURE(LegacyInputFixture, MousePosition_IsFlippedToTheBottomLeftOrigin)
    {
        legacy.ReadMousePosition(Vector2f(10.0f, 30.0f), 480);
        CHECK_EQUAL(10.0f, input->GetMousePosition().x);
        CHECK_EQUAL(450.0f, input->GetMousePosition().y);
        const Vector2f local =
            X11GlobalPointToLocal(Vector2f(150.0f, 250.0f), Vector2f(100.0f, 200.0f), Vector2f(2.0f, 0.5f));
        CHECK_EQUAL(100.0f, local.x);
        CHECK_EQUAL(25.0f, local.y);
    }

    TEST_FIXTURE(LegacyInputFixture, Reset_DropsMotionAndQueuedValuesAndReleasesTheKeys)
    {
        input->SetKeyState('k', true);
        legacy.ProcessMouseMove(8, 8);
        DeviceKey(KEY_A, 1);
        legacy.Reset();
        CHECK_EQUAL(1, devices.clears);
        CHECK(devices.keys.empty());
        CHECK(!input->GetKey('k'));
        CHECK_EQUAL(0.0f, legacy.GetAccumulatedMouseDelta().x);
    }

    TEST_FIXTURE(LegacyInputFixture, JoystickReports_PressTheJoysticksKeyAndTheAnyJoystickKey)
    {
        InputSetJoystickButton(*input, 2, 3, true);
        CHECK(input->GetKey(JoystickButtonToKey(2, 3)) && input->GetKey(JoystickButtonToKey(0, 3)));
        CHECK(input->GetButton("Jump"));
        // Past the named buttons both land on code 0, which no axis reads.
        InputSetJoystickButton(*input, 2, 25, true);
        CHECK(input->GetKey(0));
        InputSetJoystickButton(*input, 2, 3, false);
        CHECK(input->GetKeyUp(373) && input->GetKeyUp(333));

        const float cases[][2] = {{0, -1}, {255, 1}, {127.5f, 0}, {63.75f, -0.5f}};
        for (const auto& entry : cases)
        {
            InputSetJoystickAxis(*input, 1, 2, entry[0], 0, 255);
            CHECK_CLOSE(entry[1], input->GetJoystickPosition(1, 2), 1e-6f);
        }
        InputSetJoystickAxis(*input, 1, 2, 5, 3, 3); // an empty range is ignored
        CHECK_CLOSE(-0.5f, input->GetJoystickPosition(1, 2), 1e-6f);
    }
}

UNIT_TEST_SUITE(InputLifecycle)
{
    TEST_FIXTURE(FakeDeviceLayerScope, InitShutdown_StartAndStopTheBackendAndTheDevicesOnce)
    {
        const bool wasRunning = GetLegacyInput().IsRunning();
        InputShutdown();
        const int stopsBefore = devices.stops;
        InputInit();
        InputInit();
        CHECK(GetLegacyInput().IsRunning());
        CHECK_EQUAL(1, devices.starts);
        CHECK(GlobalCallbacks::Get().screenResolutionChanged.IsRegistered(OnResolutionChanged));
        InputShutdown();
        InputShutdown();
        CHECK(!GetLegacyInput().IsRunning());
        CHECK_EQUAL(stopsBefore + 1, devices.stops);
        // The device layer heard of the backend's start and stop once each.
        CHECK_EQUAL(1, devices.legacyStarts);
        CHECK_EQUAL(1, devices.legacyStops);
        CHECK(!GlobalCallbacks::Get().screenResolutionChanged.IsRegistered(OnResolutionChanged));
        if (wasRunning)
            InputInit();
    }

    TEST_FIXTURE(FakeDeviceLayerScope, ResetInput_ClearsTheDevicesQueuesAndCommitsTheComposition)
    {
        ResetInput();
        CHECK_EQUAL(1, devices.clears);
        OnResolutionChanged(640, 480, false);
        CHECK_EQUAL(2, devices.clears);
        ResetInputAfterPause();
        ClearInputEvents();
        CHECK_EQUAL(4, devices.clears);
    }

    TEST_FIXTURE(FakeDeviceLayerScope, JoystickNames_ComeFromTheDeviceLayer)
    {
        devices.joysticks = {"Maker Pad", "Other Stick"};
        std::vector<core::string> names = {"stale"};
        GetJoystickNames(names);
        CHECK(names == devices.joysticks);
        SetInputDeviceLayer(InputDeviceLayer());
        GetJoystickNames(names);
        CHECK(names.empty());
    }

    TEST(TouchAndMouseAnswers_AreThoseOfADesktop)
    {
        CHECK_EQUAL(0, GetTouchCount());
        CHECK(!IsTouchPressureSupported() && !IsStylusTouchSupported() && !IsMultiTouchEnabled());
        SetMultiTouchEnabled(true);
        CHECK(!IsMultiTouchEnabled());
        CHECK(GetMousePresent());
    }

    TEST_FIXTURE(LegacyInputFixture, KeyboardIMEMode_FollowsTheDesktopsCompositionAndTheCompositionMode)
    {
        FakeShellPlatform platform;
        platform.Initialize();
        ShellWindowDesc desc;
        desc.width = 64;
        desc.height = 64;
        const ShellWindowId window = platform.CreateShellWindow(desc);

        input->SetIMECompositionMode(InputManager::kIMECompositionOn);
        input->SetTextFieldCursorPos(Vector2f(7.0f, 9.0f));
        platform.SetCompositionText("\xE3\x81\x8B");
        InputGetKeyboardIMEMode(*input, &platform, window);
        CHECK(input->GetIMEIsSelected());
        CHECK(platform.FindWindow(window)->textInputEnabled);
        CHECK_EQUAL(7, platform.FindWindow(window)->textInputRect[0]);
        CHECK_EQUAL(24, platform.FindWindow(window)->textInputRect[1]);

        input->SetIMECompositionMode(InputManager::kIMECompositionOff);
        platform.SetCompositionText("");
        InputGetKeyboardIMEMode(*input, &platform, window);
        CHECK(!input->GetIMEIsSelected());
        CHECK(!platform.FindWindow(window)->textInputEnabled);
        // Without a desktop only the flag changes.
        platform.SetCompositionText("x");
        InputGetKeyboardIMEMode(*input, nullptr, window);
        CHECK(!input->GetIMEIsSelected());
    }
}

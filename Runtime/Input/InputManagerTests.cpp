#include <cmath>
#include <cstring>
#include <random>

#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/RemapPPtrTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// One axis as a file stores it: keys by name, field by field.
struct StoredInputAxis
{
    core::string name, descriptiveName, descriptiveNegativeName;
    core::string negativeButton, positiveButton, altNegativeButton, altPositiveButton;
    float gravity = 0, dead = 0, sensitivity = 0;
    bool snap = false, invert = false;
    int32_t type = 0, axis = 0, joyNum = 0;

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(descriptiveName, "descriptiveName");
        transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
        transfer.Transfer(negativeButton, "negativeButton");
        transfer.Transfer(positiveButton, "positiveButton");
        transfer.Transfer(altNegativeButton, "altNegativeButton");
        transfer.Transfer(altPositiveButton, "altPositiveButton");
        transfer.Transfer(gravity, "gravity");
        transfer.Transfer(dead, "dead");
        transfer.Transfer(sensitivity, "sensitivity");
        transfer.Transfer(snap, "snap");
        transfer.Transfer(invert, "invert");
        transfer.Align();
        transfer.Transfer(type, "type");
        transfer.Transfer(axis, "axis");
        transfer.Transfer(joyNum, "joyNum");
    }
};

// The same without its positive key, as an older writer might leave it.
struct StoredInputAxisWithoutPositiveKey
{
    core::string name;
    core::string negativeButton;

    static const char* GetTypeString() { return "InputAxis"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(negativeButton, "negativeButton");
    }
};

template<class Axis>
struct StoredInputManager
{
    int version = 2;
    std::vector<Axis> axes;

    static const char* GetTypeString() { return "InputManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(axes, "m_Axes");
    }
};

StoredInputAxis MakeStoredInputAxis(const char* name, const char* positive, const char* negative)
{
    StoredInputAxis axis;
    axis.name = name;
    axis.positiveButton = positive;
    axis.negativeButton = negative;
    axis.gravity = 3;
    axis.dead = 0.25f;
    axis.sensitivity = 2;
    axis.snap = true;
    axis.type = InputAxis::kKeyOrMouseButton;
    axis.axis = 5;
    axis.joyNum = 4;
    return axis;
}

template<class Record>
dynamic_array<uint8_t> WriteStoredInput(Record& record)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    StreamedBinaryWrite<false> writer(bytes);
    writer.Transfer(record, "Base");
    writer.CompleteWriting();
    return bytes;
}

template<bool kSwap>
dynamic_array<uint8_t> WriteInputManager(InputManager& manager)
{
    dynamic_array<uint8_t> bytes(kMemTest);
    StreamedBinaryWrite<kSwap> writer(bytes);
    manager.VirtualRedirectTransfer(writer);
    writer.CompleteWriting();
    return bytes;
}

bool InputBytesEqual(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
{
    return a.size() == b.size() && memcmp(a.data(), b.data(), a.size()) == 0;
}

void CheckInputAxesEqual(const InputAxis& expected, const InputAxis& actual)
{
    CHECK_EQUAL(expected.m_Name, actual.m_Name);
    CHECK_EQUAL(HashInputAxisName(expected.m_Name.c_str(), expected.m_Name.size()), actual.nameHash);
    CHECK_EQUAL(expected.descriptiveName, actual.descriptiveName);
    CHECK_EQUAL(expected.descriptiveNegativeName, actual.descriptiveNegativeName);
    CHECK_EQUAL(expected.positiveButton, actual.positiveButton);
    CHECK_EQUAL(expected.negativeButton, actual.negativeButton);
    CHECK_EQUAL(expected.altPositiveButton, actual.altPositiveButton);
    CHECK_EQUAL(expected.altNegativeButton, actual.altNegativeButton);
    CHECK_EQUAL(expected.joyNum, actual.joyNum);
    CHECK_EQUAL(expected.type, actual.type);
    CHECK_EQUAL(expected.axis, actual.axis);
    CHECK_EQUAL(expected.gravity, actual.gravity);
    CHECK_EQUAL(expected.dead, actual.dead);
    CHECK_EQUAL(expected.sensitivity, actual.sensitivity);
    CHECK_EQUAL(expected.snap, actual.snap);
    CHECK_EQUAL(expected.invert, actual.invert);
}

struct InputManagerFixture : ObjectTestFixture
{
    InputManager* input = Make<InputManager>();

    // One frame of the player loop around the platform's reports.
    void Frame(float deltaTime = 0.1f) { input->ProcessInput(deltaTime); }
    void EndFrame() { input->InputEndFrame(); }
    InputAxis& AxisAt(size_t index) { return input->EditAxes()[index]; }

    // Replaces the axes with one of each given axis.
    void UseAxes(std::initializer_list<InputAxis> axes) { input->EditAxes().assign(axes); }
};

// The default axes' table: name, type, keys by name, axis, dead zone,
// sensitivity, gravity, snap, invert.
struct DefaultInputAxisRow
{
    const char* name;
    int type;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    int axis;
    float dead, sensitivity, gravity;
    bool snap, invert;
};
const DefaultInputAxisRow kDefaultInputAxes[] = {
    {"Horizontal", 0, "right", "left", "d", "a", 0, 0.001f, 3, 3, true, false},
    {"Vertical", 0, "up", "down", "w", "s", 0, 0.001f, 3, 3, true, false},
    {"Fire1", 0, "left ctrl", "", "mouse 0", "", 0, 0.001f, 1000, 1000, false, false},
    {"Fire2", 0, "left alt", "", "mouse 1", "", 0, 0.001f, 1000, 1000, false, false},
    {"Fire3", 0, "left shift", "", "mouse 2", "", 0, 0.001f, 1000, 1000, false, false},
    {"Jump", 0, "space", "", "", "", 0, 0.001f, 1000, 1000, false, false},
    {"Mouse X", 1, "", "", "", "", 0, 0, 0.1f, 0, false, false},
    {"Mouse Y", 1, "", "", "", "", 1, 0, 0.1f, 0, false, false},
    {"Mouse ScrollWheel", 1, "", "", "", "", 2, 0, 0.1f, 0, false, false},
    {"Horizontal", 2, "", "", "", "", 0, 0.19f, 1, 0, false, false},
    {"Vertical", 2, "", "", "", "", 1, 0.19f, 1, 0, false, true},
    {"Fire1", 0, "joystick button 0", "", "", "", 0, 0.001f, 1000, 1000, false, false},
    {"Fire2", 0, "joystick button 1", "", "", "", 0, 0.001f, 1000, 1000, false, false},
    {"Fire3", 0, "joystick button 2", "", "", "", 0, 0.001f, 1000, 1000, false, false},
    {"Jump", 0, "joystick button 3", "", "", "", 0, 0.001f, 1000, 1000, false, false},
    {"Submit", 0, "return", "", "joystick button 0", "", 0, 0.001f, 1000, 1000, false, false},
    {"Submit", 0, "enter", "", "space", "", 0, 0.001f, 1000, 1000, false, false},
    {"Cancel", 0, "escape", "", "joystick button 1", "", 0, 0.001f, 1000, 1000, false, false}};
} // namespace

UNIT_TEST_SUITE(InputKeyCodes)
{
    PARAMETRIC_TEST_SOURCE(KeyNames_BothDirections, (int, const char*))
    {
        testCase.WithValues(8, "backspace");
        testCase.WithValues(13, "return");
        testCase.WithValues(27, "escape");
        testCase.WithValues(32, "space");
        testCase.WithValues(33, "!");
        testCase.WithValues(34, "\"");
        testCase.WithValues(48, "0");
        testCase.WithValues(64, "@");
        testCase.WithValues(91, "[");
        testCase.WithValues(92, "\\");
        testCase.WithValues(96, "`");
        testCase.WithValues(97, "a");
        testCase.WithValues(122, "z");
        testCase.WithValues(127, "delete");
        testCase.WithValues(160, "world 0");
        testCase.WithValues(255, "world 95");
        testCase.WithValues(256, "[0]");
        testCase.WithValues(265, "[9]");
        testCase.WithValues(266, "[.]");
        testCase.WithValues(271, "enter");
        testCase.WithValues(272, "equals");
        testCase.WithValues(273, "up");
        testCase.WithValues(281, "page down");
        testCase.WithValues(282, "f1");
        testCase.WithValues(296, "f15");
        testCase.WithValues(300, "numlock");
        testCase.WithValues(313, "alt gr");
        testCase.WithValues(322, "undo");
        testCase.WithValues(323, "mouse 0");
        testCase.WithValues(329, "mouse 6");
        testCase.WithValues(330, "joystick button 0");
        testCase.WithValues(349, "joystick button 19");
        testCase.WithValues(350, "joystick 1 button 0");
        testCase.WithValues(392, "joystick 3 button 2");
        testCase.WithValues(569, "joystick 11 button 19");
    }
    PARAMETRIC_TEST(KeyNames_BothDirections, (int code, const char* name))
    {
        CHECK_EQUAL(name, KeyToString(code));
        CHECK_EQUAL(code, StringToKey(name));
    }

    PARAMETRIC_TEST_SOURCE(CodesWithoutName_AreEmptyAndNamesWithoutCode_AreZero, (int, const char*))
    {
        testCase.WithValues(0, "");
        testCase.WithValues(37, "Space");
        testCase.WithValues(65, "A");
        testCase.WithValues(123, "SPACE");
        testCase.WithValues(159, "world 96");
        testCase.WithValues(297, "f16");
        testCase.WithValues(299, "mouse 7");
        testCase.WithValues(-1, "joystick 12 button 0");
        testCase.WithValues(570, "joystick 1 button 20");
    }
    PARAMETRIC_TEST(CodesWithoutName_AreEmptyAndNamesWithoutCode_AreZero, (int code, const char* name))
    {
        CHECK_EQUAL("", KeyToString(code));
        CHECK_EQUAL(0, StringToKey(name));
    }

    TEST(EveryNamedCode_MapsBackToItself_AndNoNameRepeats)
    {
        int named = 0;
        for (int code = 0; code < kKeyCodeCount; ++code)
        {
            const core::string name = KeyToString(code);
            if (name.empty())
                continue;
            ++named;
            CHECK_EQUAL(code, StringToKey(name));
        }
        // 6 + 1 + 31 + 6 + 26 + 1 + 96 + 17 + 9 + 15 + 23 + 7 + 20 + 220.
        CHECK_EQUAL(478, named);
    }

    PARAMETRIC_TEST_SOURCE(JoystickButtonToKey_NamesTheJoysticksButtons, (int, int, int, const char*))
    {
        testCase.WithValues(0, 5, 335, "joystick button 5");
        testCase.WithValues(0, 7, 337, "joystick button 7");
        testCase.WithValues(3, 2, 392, "joystick 3 button 2");
        testCase.WithValues(11, 19, 569, "joystick 11 button 19");
        testCase.WithValues(12, 0, 0, "joystick 12 button 0");
        testCase.WithValues(1, 20, 0, "joystick 1 button 20");
    }
    PARAMETRIC_TEST(JoystickButtonToKey_NamesTheJoysticksButtons, (int joystick, int button, int key, const char* name))
    {
        CHECK_EQUAL(key, JoystickButtonToKey(joystick, button));
        CHECK_EQUAL(name, InputManager::GetJoystickButtonName(joystick, button));
    }

    TEST(NormalizeInputCharacter_FoldsLineEndsAndDeletes)
    {
        const unsigned short cases[][2] = {{13, 10}, {3, 10}, {127, 8}, {8, 8}, {10, 10}, {'a', 'a'}, {0x263A, 0x263A}};
        for (const auto& entry : cases)
            CHECK_EQUAL(entry[1], NormalizeInputCharacter(entry[0]));
    }
}

UNIT_TEST_SUITE(InputManager)
{
    TEST_FIXTURE(InputManagerFixture, NewManager_HasTheEighteenDefaultAxesAndRestingState)
    {
        const std::vector<InputAxis>& axes = input->GetAxes();
        CHECK_EQUAL(18u, axes.size());
        for (size_t i = 0; i < axes.size() && i < 18; ++i)
        {
            const DefaultInputAxisRow& row = kDefaultInputAxes[i];
            const InputAxis& axis = axes[i];
            CHECK_EQUAL(row.name, axis.m_Name);
            CHECK_EQUAL(row.type, axis.type);
            CHECK_EQUAL(StringToKey(row.positive), axis.positiveButton);
            CHECK_EQUAL(StringToKey(row.negative), axis.negativeButton);
            CHECK_EQUAL(StringToKey(row.altPositive), axis.altPositiveButton);
            CHECK_EQUAL(StringToKey(row.altNegative), axis.altNegativeButton);
            CHECK_EQUAL(row.axis, axis.axis);
            CHECK_EQUAL(row.dead, axis.dead);
            CHECK_EQUAL(row.sensitivity, axis.sensitivity);
            CHECK_EQUAL(row.gravity, axis.gravity);
            CHECK_EQUAL(row.snap, axis.snap);
            CHECK_EQUAL(row.invert, axis.invert);
            CHECK_EQUAL(0, axis.joyNum);
            CHECK(axis.descriptiveName.empty() && axis.descriptiveNegativeName.empty());
        }
        CHECK(!input->GetAnyKey());
        CHECK_EQUAL(12u, input->GetJoystickPositions().size());
        for (const std::vector<float>& row : input->GetJoystickPositions())
            CHECK_EQUAL(28u, row.size());
        CHECK(input->GetEatKeyPressOnTextFieldFocus());
        CHECK(input->GetSimulateMouseWithTouches());
        CHECK(!input->GetTextFieldInput() && !input->GetQuitRequested() && !input->GetShouldQuit());
        CHECK_EQUAL(0, input->GetIMECompositionMode());
    }

    TEST_FIXTURE(InputManagerFixture, KeyPressedAndReleasedWithinAFrame_ReadsAsHeldDownAndUpForThatFrame)
    {
        input->SetKeyState(kKeySpace, true);
        input->SetKeyState(kKeySpace, false);
        CHECK(input->GetKey(kKeySpace));
        CHECK(input->GetKeyDown(kKeySpace));
        CHECK(input->GetKeyUp(kKeySpace));
        CHECK(input->GetButton("Jump"));
        CHECK(input->GetButtonDown("Jump"));
        CHECK(input->GetButtonUp("Jump"));
        CHECK(input->GetAnyKey() && input->GetAnyKeyThisFrame());
        EndFrame();
        CHECK(!input->GetKey(kKeySpace) && !input->GetKeyDown(kKeySpace) && !input->GetKeyUp(kKeySpace));
        CHECK(!input->GetButton("Jump") && !input->GetAnyKey());
    }

    TEST_FIXTURE(InputManagerFixture, RepeatedReports_MarkNoSecondTransition)
    {
        input->SetKeyState('a', true);
        EndFrame();
        input->SetKeyState('a', true);
        CHECK(input->GetKey('a'));
        CHECK(!input->GetKeyDown('a'));
        CHECK(input->GetAnyKey() && !input->GetAnyKeyThisFrame());
        // Up for a key that is not held marks nothing.
        input->SetKeyState('b', false);
        CHECK(!input->GetKeyUp('b'));
        input->SetKeyState('a', false);
        EndFrame();
        input->SetKeyState('a', false);
        CHECK(!input->GetKeyUp('a'));
    }

    TEST_FIXTURE(InputManagerFixture, ResetInputAxes_ReleasesKeysWithoutMarks_EndFrameKeepsHeldKeysAndPosition)
    {
        input->SetKeyState('w', true);
        input->SetMousePosition(Vector2f(5, 6));
        input->SetMouseDelta(Vector4f(1, 2, 3, 4));
        input->SetInputString("typed");
        EndFrame();
        CHECK(input->GetKey('w'));
        CHECK_EQUAL(5.0f, input->GetMousePosition().x);
        CHECK_EQUAL(0.0f, input->GetMouseDelta().w);
        CHECK(input->GetInputString().empty());

        input->SetJoystickPosition(2, 3, 0.5f);
        input->SetMouseDelta(Vector4f(1, 2, 3, 4));
        input->SetCompositionString("kana");
        Frame();
        CHECK(input->GetAxis("Vertical") != 0.0f);
        input->ResetInputAxes();
        CHECK(!input->GetKey('w') && !input->GetKeyUp('w') && !input->GetAnyKey());
        CHECK_EQUAL(0.0f, input->GetAxis("Vertical"));
        CHECK_EQUAL(0.0f, input->GetAxisRaw("Vertical"));
        CHECK_EQUAL(0.0f, input->GetJoystickPosition(2, 3));
        CHECK_EQUAL(0.0f, input->GetMouseDelta().x);
        CHECK_EQUAL(6.0f, input->GetMousePosition().y);
        CHECK_EQUAL("kana", input->GetCompositionString());
    }

    TEST_FIXTURE(InputManagerFixture, ConfigureButton_ReportsTheLowestCodeGoneDown_NeverAnAnyJoystickCode)
    {
        int key = -1;
        CHECK(!input->ConfigureButton(key));
        CHECK_EQUAL(-1, key);
        input->SetKeyState(330, true);
        CHECK(!input->ConfigureButton(key));
        input->SetKeyState(350, true);
        CHECK(input->ConfigureButton(key));
        CHECK_EQUAL(350, key);
        input->SetKeyState(323, true);
        input->SetKeyState('a', true);
        CHECK(input->ConfigureButton(key));
        CHECK_EQUAL(97, key);
        // Held from an earlier frame does not count.
        EndFrame();
        CHECK(!input->ConfigureButton(key));
    }

    TEST_FIXTURE(InputManagerFixture, AnalogKeyAxis_RampsReturnsSnapsAndFreezes)
    {
        // Default "Horizontal" with a frame of 0.1 s: value after each frame.
        struct Step
        {
            bool right, left;
            float value, raw;
        };
        const Step steps[] = {{true, false, 0.3f, 1},  {true, false, 0.6f, 1},  {true, false, 0.9f, 1},
                              {true, false, 1.0f, 1},  {false, false, 0.7f, 0}, {false, false, 0.4f, 0},
                              {false, false, 0.1f, 0}, {false, false, 0.0f, 0}, {true, false, 0.3f, 1},
                              {true, false, 0.6f, 1},  {true, false, 0.9f, 1},  {false, false, 0.6f, 0},
                              {false, false, 0.3f, 0}, {false, true, 0.0f, -1}, {false, true, -0.3f, -1},
                              {true, true, -0.3f, 0},  {true, false, 0.0f, 1}};
        InputAxis& horizontal = AxisAt(0);
        const int right = StringToKey("right");
        const int left = StringToKey("left");
        int frame = 0;
        for (const Step& step : steps)
        {
            input->SetKeyState(right, step.right);
            input->SetKeyState(left, step.left);
            Frame();
            CHECK_CLOSE(step.value, horizontal.value, 1e-5f);
            CHECK_EQUAL(step.raw, horizontal.rawValue);
            CHECK_EQUAL(step.raw, horizontal.GetValueRaw());
            EndFrame();
            ++frame;
        }
        CHECK_EQUAL(17, frame);
    }

    TEST_FIXTURE(InputManagerFixture, JoystickAxis_RescalesOutsideTheDeadZoneAndInvertsBothValues)
    {
        // Default joystick "Horizontal" (axis 0, dead 0.19) and the inverted
        // "Vertical" (axis 1), both on the merged row.
        const float cases[][3] = {{0.1f, 0.0f, -0.0f},    {0.19f, 0.0f, 0.0f}, {0.595f, 0.5f, -0.5f},
                                  {-0.595f, -0.5f, 0.5f}, {1.0f, 1.0f, -1.0f}, {1.5f, 1.0f, -1.0f},
                                  {-3.0f, -1.0f, 1.0f}};
        for (const auto& entry : cases)
        {
            input->SetJoystickPosition(1, 0, entry[0]);
            input->SetJoystickPosition(1, 1, entry[0]);
            Frame();
            CHECK_CLOSE(entry[1], AxisAt(9).value, 1e-5f);
            CHECK_EQUAL(entry[0], AxisAt(9).rawValue);
            CHECK_CLOSE(entry[2], AxisAt(10).value, 1e-5f);
            CHECK_EQUAL(-entry[0], AxisAt(10).rawValue);
            CHECK_EQUAL(AxisAt(10).value, AxisAt(10).GetValueRaw());
        }
    }

    TEST_FIXTURE(InputManagerFixture, JoystickAxis_DeadZoneOfOneOrMore_IsAFullDeadZone)
    {
        InputAxis axis{core::string("Stick")};
        axis.MakeJoystick(0);
        axis.joyNum = 1;
        const float deadZones[] = {1.0f, 1.5f, 100.0f};
        const float raws[] = {-2.0f, -1.0f, -0.5f, 0.0f, 0.999f, 1.0f, 3.0f};
        for (float dead : deadZones)
            for (float raw : raws)
            {
                axis.dead = dead;
                axis.value = 0.25f;
                input->SetJoystickPosition(1, 0, raw);
                axis.Update(*input, 0.1f);
                CHECK_EQUAL(0.0f, axis.value);
                CHECK_EQUAL(raw, axis.rawValue);
            }
    }

    TEST_FIXTURE(InputManagerFixture, OtherAxisKinds_FollowTheirSource)
    {
        input->SetMouseDelta(Vector4f(10, -4, 6, 3));
        Frame();
        CHECK_CLOSE(1.0f, input->GetAxis("Mouse X"), 1e-6f);
        // Raw means unsmoothed: a mouse axis answers its scaled value.
        CHECK_EQUAL(1.0f, input->GetAxisRaw("Mouse X"));
        CHECK_EQUAL(10.0f, input->GetAxes()[6].rawValue);
        CHECK_CLOSE(-0.4f, input->GetAxis("Mouse Y"), 1e-6f);
        CHECK_CLOSE(0.3f, input->GetAxis("Mouse ScrollWheel"), 1e-6f);

        // A mouse axis 3 reads the horizontal scroll; a joystick row or
        // column outside the table reads 0; an unknown type does nothing.
        InputAxis horizontalScroll{core::string("HScroll")};
        horizontalScroll.MakeMouse(InputAxis::kMouseAxisScrollHorizontal);
        InputAxis farJoystick{core::string("Far")};
        farJoystick.MakeJoystick(40);
        farJoystick.value = 0.5f;
        InputAxis unknown{core::string("Unknown")};
        unknown.type = 7;
        unknown.value = 0.25f;
        unknown.invert = true;
        UseAxes({horizontalScroll, farJoystick, unknown});
        input->SetJoystickPosition(1, 40, 1.0f);
        Frame();
        CHECK_CLOSE(0.6f, input->GetAxis("HScroll"), 1e-6f);
        CHECK_EQUAL(0.0f, input->GetAxis("Far"));
        // Inverted twice: the stored level is kept.
        CHECK_EQUAL(0.25f, input->GetAxis("Unknown"));
    }

    TEST_FIXTURE(InputManagerFixture, JoystickMerge_TakesTheLargestMagnitudeAndTheLowerJoystickOnTies)
    {
        const float cases[][3] = {{0.5f, -0.8f, -0.8f}, {0.5f, -0.5f, 0.5f}, {0.0f, 0.0f, 0.0f}, {-0.1f, 0.0f, -0.1f}};
        for (const auto& entry : cases)
        {
            input->SetJoystickPosition(1, 0, entry[0]);
            input->SetJoystickPosition(2, 0, entry[1]);
            Frame();
            CHECK_EQUAL(entry[2], input->GetJoystickPosition(0, 0));
        }
        // Writes outside the table are ignored, reads give 0.
        input->SetJoystickPosition(12, 0, 1.0f);
        input->SetJoystickPosition(1, 28, 1.0f);
        input->SetJoystickPosition(-1, 0, 1.0f);
        CHECK_EQUAL(0.0f, input->GetJoystickPosition(12, 0));
        CHECK_EQUAL(0.0f, input->GetJoystickPosition(1, 28));
        CHECK_EQUAL(0.0f, input->GetJoystickPosition(1, -1));
    }

    TEST_FIXTURE(InputManagerFixture, NameQueries_TakeEveryMatchingAxis)
    {
        InputAxis first{core::string("Horizontal")};
        InputAxis second{core::string("Horizontal")};
        InputAxis other{core::string("Horizontalx")};
        const float cases[][3] = {{0.5f, -0.7f, -0.7f}, {0.5f, -0.5f, 0.5f}, {0.0f, -0.0f, 0.0f}};
        for (const auto& entry : cases)
        {
            first.value = entry[0];
            second.value = entry[1];
            other.value = 9.0f;
            UseAxes({first, other, second});
            CHECK_EQUAL(entry[2], input->GetAxis("Horizontal"));
            CHECK_EQUAL(entry[2], input->GetAxis(core::string("Horizontal")));
        }

        // A button answers through any axis of its name, of any type for
        // GetButton but only key-or-button axes for down and up.
        InputAxis keyAxis{core::string("Fire")};
        keyAxis.MakeButton('f', 0);
        InputAxis mouseAxis{core::string("Fire")};
        mouseAxis.MakeMouse(0);
        mouseAxis.positiveButton = 'g';
        UseAxes({keyAxis, mouseAxis});
        input->SetKeyState('g', true);
        CHECK(input->GetButton("Fire"));
        CHECK(!input->GetButtonDown("Fire"));
        input->SetKeyState('f', true);
        CHECK(input->GetButtonDown("Fire"));
        CHECK(input->HasAxisOrButton("Fire"));
    }

    TEST_FIXTURE(InputManagerFixture, NameQueries_AgreeWithAScanOfTheAxes_ForNamesOfEveryLength)
    {
        // Names of 0 to 40 bytes, many sharing their first 8 or their last
        // 8 bytes, some repeated; queries for each name and for near misses.
        std::mt19937 random(20261216);
        std::vector<core::string> names;
        const char* const stems[] = {"", "a", "ab", "abc", "abcd", "Mouse Sc", "Mouse ScrollWheel", "Horizontal"};
        for (const char* stem : stems)
            for (int extra = 0; extra < 24; extra += 3)
            {
                core::string name(stem);
                for (int i = 0; i < extra; ++i)
                    name += static_cast<char>('a' + (i * 7 + extra) % 26);
                names.push_back(name);
            }
        std::vector<InputAxis>& axes = input->EditAxes();
        axes.clear();
        for (int i = 0; i < 150; ++i)
        {
            InputAxis axis{names[random() % names.size()]};
            axis.value = static_cast<float>(static_cast<int>(random() % 21) - 10) / 10.0f;
            axis.type = static_cast<int>(random() % 3);
            axis.positiveButton = static_cast<int>(random() % kKeyCodeCount);
            axis.altNegativeButton = static_cast<int>(random() % 8);
            axes.push_back(axis);
        }
        for (int key = 0; key < kKeyCodeCount; key += 5)
            input->SetKeyState(key, true);
        EndFrame();
        for (int key = 1; key < kKeyCodeCount; key += 7)
            input->SetKeyState(key, (key & 1) != 0);

        std::vector<core::string> queries = names;
        for (const core::string& name : names)
        {
            queries.push_back(name + "x");
            if (!name.empty())
            {
                core::string changed(name.c_str(), name.size() - 1);
                changed += static_cast<char>(name.c_str()[name.size() - 1] ^ 1);
                queries.push_back(changed);
                queries.push_back(core::string(name.c_str(), name.size() - 1));
            }
        }
        const std::vector<InputAxis>& stored = input->GetAxes();
        for (const core::string& query : queries)
        {
            float axis = 0.0f;
            bool any = false, button = false, down = false, up = false;
            for (const InputAxis& candidate : stored)
            {
                if (candidate.m_Name != query)
                    continue;
                any = true;
                if (std::fabs(candidate.value) > std::fabs(axis))
                    axis = candidate.value;
                for (int key : {candidate.positiveButton, candidate.negativeButton, candidate.altPositiveButton,
                                candidate.altNegativeButton})
                {
                    if (key == 0)
                        continue;
                    button = button || input->GetKey(key);
                    if (candidate.type == InputAxis::kKeyOrMouseButton)
                    {
                        down = down || input->GetKeyDown(key);
                        up = up || input->GetKeyUp(key);
                    }
                }
            }
            CHECK_EQUAL(any, input->HasAxisOrButton(query));
            CHECK_EQUAL(axis, input->GetAxis(query));
            CHECK_EQUAL(button, input->GetButton(query));
            CHECK_EQUAL(down, input->GetButtonDown(query));
            CHECK_EQUAL(up, input->GetButtonUp(query));
        }
    }

    TEST_FIXTURE(InputManagerFixture, NameQueries_FollowEditsOfTheAxes)
    {
        CHECK(input->HasAxisOrButton("Jump"));
        input->EditAxes()[5].SetName("Leap");
        input->EditAxes()[14].SetName("Leap");
        CHECK(!input->HasAxisOrButton("Jump"));
        input->SetKeyState(StringToKey("joystick button 3"), true);
        CHECK(input->GetButton("Leap"));
        input->EditAxes()[14].positiveButton = 'p';
        CHECK(!input->GetButton("Leap"));
        input->EditAxes().clear();
        CHECK(!input->HasAxisOrButton("Leap"));
        input->Reset();
        CHECK(input->HasAxisOrButton("Jump") && !input->HasAxisOrButton("Leap"));
    }

    TEST_FIXTURE(InputManagerFixture, UnknownNames_AnswerZeroAndFalseSilently)
    {
        input->SetKeyState(kKeySpace, true);
        Frame();
        const char* const names[] = {"", "jump", "Jump ", "NoSuchAxis"};
        for (const char* name : names)
        {
            CHECK_EQUAL(0.0f, input->GetAxis(name));
            CHECK_EQUAL(0.0f, input->GetAxisRaw(name));
            CHECK(!input->GetButton(name));
            CHECK(!input->GetButtonDown(name));
            CHECK(!input->GetButtonUp(name));
            CHECK(!input->HasAxisOrButton(name));
        }
    }

    TEST_FIXTURE(InputManagerFixture, KeyCodeZero_IsNoKeyOfAnAxis)
    {
        // The platform layer parks joystick buttons without a key on code 0;
        // the axes' empty slots must not read it as pressed.
        input->SetKeyState(0, true);
        Frame();
        CHECK(input->GetKey(0));
        CHECK(!input->GetButton("Jump"));
        CHECK(!input->GetButtonDown("Fire1"));
        CHECK_EQUAL(0.0f, input->GetAxis("Fire1"));
    }

    TEST(DescriptiveNames_FallBackToTheAxisName)
    {
        struct Case
        {
            const char* name;
            const char* positiveLabel;
            const char* negativeLabel;
            int negativeKey;
            const char* positive;
            const char* negative;
        };
        const Case cases[] = {{"Horizontal", "", "", 276, "Horizontal (+)", "Horizontal (-)"},
                              {"Jump", "", "", 0, "Jump", "Jump (-)"},
                              {"Horizontal", "Right", "", 276, "Right (+)", "Right (-)"},
                              {"Horizontal", "Right", "Left", 276, "Right", "Left"},
                              {"Jump", "Leap", "", 0, "Leap", "Leap (-)"},
                              {"Jump", "", "Duck", 0, "Jump", "Duck"}};
        for (const Case& entry : cases)
        {
            InputAxis axis{core::string(entry.name)};
            axis.descriptiveName = entry.positiveLabel;
            axis.descriptiveNegativeName = entry.negativeLabel;
            axis.negativeButton = entry.negativeKey;
            CHECK_EQUAL(entry.positive, axis.GetDescriptiveName(false));
            CHECK_EQUAL(entry.negative, axis.GetDescriptiveName(true));
        }
    }

    TEST_FIXTURE(InputManagerFixture, IMEComposition_AutoFollowsTheTextField)
    {
        const int cases[][3] = {{0, 0, 0}, {0, 1, 1}, {1, 0, 1}, {1, 1, 1}, {2, 0, 0}, {2, 1, 0}, {7, 1, 0}};
        for (const auto& entry : cases)
        {
            input->SetIMECompositionMode(entry[0]);
            input->SetTextFieldInput(entry[1] != 0);
            CHECK_EQUAL(entry[2] != 0, input->GetEnableIMEComposition());
        }
    }

    TEST_FIXTURE(InputManagerFixture, QuitRequests_SetAndCancelBothFlags)
    {
        input->RequestQuit();
        CHECK(input->GetQuitRequested() && input->GetShouldQuit());
        input->CancelQuit();
        CHECK(!input->GetQuitRequested() && !input->GetShouldQuit());
    }

    TEST_FIXTURE(InputManagerFixture, ResetAndConsistency_RestoreDefaultsAndRestingAxes)
    {
        UseAxes({InputAxis(core::string("Only"))});
        input->SetCompositionString("kana");
        input->Reset();
        CHECK_EQUAL(18u, input->GetAxes().size());
        CHECK(input->GetCompositionString().empty());
        input->SetKeyState('d', true);
        Frame();
        input->CheckConsistency();
        CHECK(!input->GetKey('d'));
        CHECK_EQUAL(0.0f, input->GetAxis("Horizontal"));
    }
}

UNIT_TEST_SUITE(InputManagerSerialization)
{
    TEST_FIXTURE(InputManagerFixture, StoredForm_IsTheAxesFieldByFieldWithKeysByName)
    {
        InputAxis custom{core::string("Custom")};
        custom.descriptiveName = "Go";
        custom.descriptiveNegativeName = "Back";
        custom.positiveButton = StringToKey("page up");
        custom.negativeButton = StringToKey("[5]");
        custom.altPositiveButton = 37; // no name: stored empty
        custom.gravity = 2.5f;
        custom.dead = 0.3f;
        custom.sensitivity = 4;
        custom.invert = true;
        custom.type = InputAxis::kJoystickAxis;
        custom.axis = 3;
        custom.joyNum = 2;
        UseAxes({custom});

        StoredInputManager<StoredInputAxis> stored;
        StoredInputAxis axis;
        axis.name = "Custom";
        axis.descriptiveName = "Go";
        axis.descriptiveNegativeName = "Back";
        axis.positiveButton = "page up";
        axis.negativeButton = "[5]";
        axis.gravity = 2.5f;
        axis.dead = 0.3f;
        axis.sensitivity = 4;
        axis.invert = true;
        axis.type = 2;
        axis.axis = 3;
        axis.joyNum = 2;
        stored.axes.push_back(axis);
        CHECK(InputBytesEqual(WriteStoredInput(stored), WriteInputManager<false>(*input)));
    }

    TEST_FIXTURE(InputManagerFixture, StreamedRoundTrip_InBothByteOrders_KeepsEveryAxis)
    {
        InputManager* target = Make<InputManager>();
        AxisAt(0).descriptiveName = "Steer";
        AxisAt(3).positiveButton = 569;
        AxisAt(4).altPositiveButton = 200; // "world 40"
        AxisAt(4).SetName("A name longer than the inline capacity");
        target->EditAxes().clear();

        dynamic_array<uint8_t> bytes = WriteInputManager<false>(*input);
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        target->VirtualRedirectTransfer(reader);
        CHECK(!reader.HasError());
        CHECK_EQUAL(input->GetAxes().size(), target->GetAxes().size());
        for (size_t i = 0; i < target->GetAxes().size() && i < input->GetAxes().size(); ++i)
            CheckInputAxesEqual(input->GetAxes()[i], target->GetAxes()[i]);

        InputManager* swapped = Make<InputManager>();
        swapped->EditAxes().clear();
        dynamic_array<uint8_t> swappedBytes = WriteInputManager<true>(*input);
        CHECK(!InputBytesEqual(bytes, swappedBytes));
        StreamedBinaryRead<true> swappedReader(swappedBytes.data(), swappedBytes.size());
        swapped->VirtualRedirectTransfer(swappedReader);
        CHECK(!swappedReader.HasError());
        CHECK_EQUAL(input->GetAxes().size(), swapped->GetAxes().size());
        for (size_t i = 0; i < swapped->GetAxes().size() && i < input->GetAxes().size(); ++i)
            CheckInputAxesEqual(input->GetAxes()[i], swapped->GetAxes()[i]);
    }

    TEST_FIXTURE(InputManagerFixture, TypeTree_IsVersion2AxesOfVersion3Axis)
    {
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        input->VirtualRedirectTransfer(generator);
        const TypeTreeIterator root = tree.Root();
        CHECK_EQUAL("Base", root.Name());
        CHECK_EQUAL("InputManager", root.Type());
        CHECK_EQUAL(2, root.GetNode().m_Version);
        CHECK_EQUAL(1, GetTypeChildrenCount(root));
        const TypeTreeIterator axes = root.FindChild("m_Axes");
        CHECK(!axes.IsNull());
        if (axes.IsNull())
            return;
        CHECK_EQUAL("vector", axes.Type());
        const TypeTreeIterator array = axes.FindChild("Array");
        CHECK(!array.IsNull());
        if (array.IsNull())
            return;
        const TypeTreeIterator element = array.FindChild("data");
        CHECK(!element.IsNull());
        if (element.IsNull())
            return;
        CHECK_EQUAL("InputAxis", element.Type());
        CHECK_EQUAL(3, element.GetNode().m_Version);
        const char* const names[] = {"m_Name",
                                     "descriptiveName",
                                     "descriptiveNegativeName",
                                     "negativeButton",
                                     "positiveButton",
                                     "altNegativeButton",
                                     "altPositiveButton",
                                     "gravity",
                                     "dead",
                                     "sensitivity",
                                     "snap",
                                     "invert",
                                     "type",
                                     "axis",
                                     "joyNum"};
        const char* const types[] = {"string", "string", "string", "string", "string", "string", "string", "float",
                                     "float",  "float",  "bool",   "bool",   "int",    "int",    "int"};
        CHECK_EQUAL(15, GetTypeChildrenCount(element));
        for (int i = 0; i < GetTypeChildrenCount(element) && i < 15; ++i)
        {
            CHECK_EQUAL(names[i], element.Child(i).Name());
            CHECK_EQUAL(types[i], element.Child(i).Type());
        }
    }

    TEST_FIXTURE(InputManagerFixture, TolerantRead_OfVersion1AddsTheGUIAxes_Version2IsTakenAsStored)
    {
        for (int version = 1; version <= 2; ++version)
        {
            StoredInputManager<StoredInputAxis> stored;
            stored.version = version;
            stored.axes.push_back(MakeStoredInputAxis("Move", "w", "s"));
            TypeTree tree;
            GenerateTypeTreeTransfer generator(tree);
            generator.Transfer(stored, "Base");
            dynamic_array<uint8_t> bytes = WriteStoredInput(stored);

            SafeBinaryRead reader(tree, bytes.data(), bytes.size());
            input->VirtualRedirectTransfer(reader);
            CHECK(!reader.HasError());
            const std::vector<InputAxis>& axes = input->GetAxes();
            CHECK_EQUAL(version == 1 ? 4u : 1u, axes.size());
            if (axes.empty())
                continue;
            CHECK_EQUAL("Move", axes[0].m_Name);
            CHECK_EQUAL(int('w'), axes[0].positiveButton);
            CHECK_EQUAL(int('s'), axes[0].negativeButton);
            CHECK_EQUAL(0.25f, axes[0].dead);
            CHECK_EQUAL(4, axes[0].joyNum);
            CHECK_EQUAL(HashInputAxisName("Move", 4), axes[0].nameHash);
            if (axes.size() == 4)
            {
                CHECK_EQUAL("Submit", axes[1].m_Name);
                CHECK_EQUAL(StringToKey("return"), axes[1].positiveButton);
                CHECK_EQUAL("Submit", axes[2].m_Name);
                CHECK_EQUAL(StringToKey("space"), axes[2].altPositiveButton);
                CHECK_EQUAL("Cancel", axes[3].m_Name);
            }
        }
    }

    TEST(TolerantRead_KeepsTheKeyOfAMissingField_UnknownNamesAreZero)
    {
        StoredInputAxisWithoutPositiveKey stored;
        stored.name = "Move";
        stored.negativeButton = "no such key";
        TypeTree tree;
        GenerateTypeTreeTransfer generator(tree);
        generator.Transfer(stored, "Base");
        dynamic_array<uint8_t> bytes = WriteStoredInput(stored);

        InputAxis axis;
        axis.positiveButton = 'x';
        axis.negativeButton = 'y';
        axis.altPositiveButton = 'z';
        SafeBinaryRead reader(tree, bytes.data(), bytes.size());
        reader.Transfer(axis, "Base");
        CHECK(!reader.HasError());
        CHECK_EQUAL("Move", axis.m_Name);
        CHECK_EQUAL(HashInputAxisName("Move", 4), axis.nameHash);
        CHECK_EQUAL(int('x'), axis.positiveButton);
        CHECK_EQUAL(0, axis.negativeButton);
        CHECK_EQUAL(int('z'), axis.altPositiveButton);
    }

    TEST_FIXTURE(InputManagerFixture, RemapPass_RecomputesTheNameHashes)
    {
        AxisAt(5).m_Name = "Leap";
        CHECK(!AxisAt(5).HasName(HashInputAxisName("Leap", 4), "Leap", 4));
        RemapPPtrTransfer remap(kTransferNone, false);
        input->VirtualRedirectTransfer(remap);
        CHECK_EQUAL(HashInputAxisName("Leap", 4), input->GetAxes()[5].nameHash);
    }
}

UNIT_TEST_SUITE(InputManagerStateRecord)
{
    TEST_FIXTURE(InputManagerFixture, StateRecord_RoundTripsAxesJoysticksKeysAndMouse)
    {
        AxisAt(0).SetName("Steer");
        input->SetJoystickPosition(3, 4, -0.5f);
        input->SetKeyState('a', true);
        EndFrame();
        input->SetKeyState(569, true);
        input->SetKeyState('a', false);
        input->SetMouseDelta(Vector4f(1, 2, 3, 4));
        input->SetMousePosition(Vector2f(5, 6));

        dynamic_array<uint8_t> bytes(kMemTest);
        {
            StreamedBinaryWrite<false> writer(bytes);
            input->VirtualTransferState(writer);
        }
        InputManager* slave = Make<InputManager>();
        slave->EditAxes().clear();
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        CHECK(slave->VirtualTransferState(reader));
        CHECK_EQUAL(0u, reader.GetBytesLeft());
        CHECK_EQUAL(18u, slave->GetAxes().size());
        CHECK(slave->HasAxisOrButton("Steer"));
        CHECK_EQUAL(-0.5f, slave->GetJoystickPosition(3, 4));
        CHECK(slave->GetKey(569) && slave->GetKeyDown(569));
        CHECK(!slave->GetKey('a') && slave->GetKeyUp('a'));
        CHECK_EQUAL(4.0f, slave->GetMouseDelta().w);
        CHECK_EQUAL(6.0f, slave->GetMousePosition().y);
    }

    TEST_FIXTURE(InputManagerFixture, StateRecord_LaysOutTheKeySetsAfterTheJoysticks)
    {
        input->EditAxes().clear();
        input->SetKeyState(33, true);
        dynamic_array<uint8_t> bytes(kMemTest);
        {
            StreamedBinaryWrite<false> writer(bytes);
            input->VirtualTransferState(writer);
        }
        // 4 (no axes) + 4 + 12 * (4 + 28 * 4) joystick bytes, then three key
        // sets of 4 + 4 + 72 bytes, six floats and two words.
        const size_t joystickEnd = 4 + 4 + 12 * (4 + 28 * 4);
        CHECK_EQUAL(joystickEnd + 3 * 80 + 24 + 8, bytes.size());
        if (bytes.size() < joystickEnd + 16)
            return;
        int32_t words[4];
        memcpy(words, bytes.data() + joystickEnd, sizeof(words));
        CHECK_EQUAL(570, words[0]);
        CHECK_EQUAL(72, words[1]);
        CHECK_EQUAL(0, words[2]);
        CHECK_EQUAL(2, words[3]); // key 33 is bit 1 of word 1
    }

    PARAMETRIC_TEST_SOURCE(StateRecord_WithOtherKeySetSizes_IsRefusedWhole, (int, int, int))
    {
        testCase.WithValues(0, 569, 72);
        testCase.WithValues(0, 571, 72);
        testCase.WithValues(1, 570, 76);
        testCase.WithValues(2, 570, 68);
        testCase.WithValues(2, 0, 0);
        testCase.WithValues(1, 1024, 128);
    }
    PARAMETRIC_TEST_FIXTURE(InputManagerFixture, StateRecord_WithOtherKeySetSizes_IsRefusedWhole,
                            (int set, int bitCount, int byteCount))
    {
        InputManager& master = *input;
        master.SetMouseDelta(Vector4f(9, 9, 9, 9));
        master.EditAxes().resize(1);
        dynamic_array<uint8_t> bytes(kMemTest);
        {
            StreamedBinaryWrite<false> writer(bytes);
            master.VirtualTransferState(writer);
        }
        // Rewrite the chosen set's header and size its block to match.
        const size_t keySets = bytes.size() - 32 - 3 * 80;
        const size_t header = keySets + static_cast<size_t>(set) * 80;
        dynamic_array<uint8_t> record(kMemTest);
        record.assign(bytes.begin(), bytes.begin() + header);
        const int32_t counts[2] = {bitCount, byteCount};
        record.insert(record.end(), reinterpret_cast<const uint8_t*>(counts),
                      reinterpret_cast<const uint8_t*>(counts) + 8);
        for (int i = 0; i < byteCount; ++i)
            record.push_back(0xff);
        record.insert(record.end(), bytes.begin() + header + 80, bytes.end());

        InputManager& slave = *Make<InputManager>();
        slave.SetKeyState('k', true);
        StreamedBinaryRead<false> reader(record.data(), record.size());
        CHECK(!slave.VirtualTransferState(reader));
        CHECK_EQUAL(18u, slave.GetAxes().size());
        CHECK(slave.GetKey('k'));
        CHECK(!slave.GetKey('j'));
        CHECK_EQUAL(0.0f, slave.GetMouseDelta().x);
    }

    TEST_FIXTURE(InputManagerFixture, StateRecord_ShortRecordIsRefused_HighBitsOfTheLastWordAreCleared)
    {
        dynamic_array<uint8_t> bytes(kMemTest);
        {
            StreamedBinaryWrite<false> writer(bytes);
            input->VirtualTransferState(writer);
        }
        InputManager* slave = Make<InputManager>();
        slave->SetKeyState('k', true);
        for (size_t cut : {size_t(4), size_t(100), bytes.size() - 1})
        {
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Position out of bounds!");
            StreamedBinaryRead<false> reader(bytes.data(), cut);
            CHECK(!slave->VirtualTransferState(reader));
            CHECK(slave->GetKey('k'));
        }

        // Bits 570 to 575 of the held set's last word are not keys.
        const size_t lastHeldWord = bytes.size() - 32 - 3 * 80 + 8 + 68;
        bytes[lastHeldWord + 3] = 0xff;
        StreamedBinaryRead<false> reader(bytes.data(), bytes.size());
        CHECK(slave->VirtualTransferState(reader));
        CHECK_EQUAL(0xffu << 24 & 0x03ffffffu, slave->GetKeysHeld().words[InputKeySet::kWordCount - 1]);
    }
}

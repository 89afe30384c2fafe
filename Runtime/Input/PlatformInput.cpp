#include "Runtime/Input/PlatformInput.h"

#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TouchPhaseEmulation.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
// What the fake devices report: the joysticks plugged in and the first half
// of a surrogate pair typed but not completed.
RuntimeStatic<std::vector<core::string>> gFakePhysicalJoystickNames(kMemInput);

std::vector<core::string>& FakePhysicalJoystickNames()
{
    return *gFakePhysicalJoystickNames;
}
unsigned short gFakePendingHighSurrogate = 0;

void AppendUtf8(core::string& text, uint32_t codePoint)
{
    char bytes[4];
    size_t count;
    if (codePoint < 0x80)
    {
        bytes[0] = static_cast<char>(codePoint);
        count = 1;
    }
    else if (codePoint < 0x800)
    {
        bytes[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        bytes[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        count = 2;
    }
    else if (codePoint < 0x10000)
    {
        bytes[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        bytes[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        count = 3;
    }
    else
    {
        bytes[0] = static_cast<char>(0xF0 | (codePoint >> 18));
        bytes[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
        count = 4;
    }
    text.append(bytes, count);
}
} // namespace

void InputInit() {}

void InputShutdown()
{
    FakeInputFeeder::ResetTextState();
}

void ResetInput()
{
    FakeInputFeeder::ResetTextState();
    if (InputManager* input = GetInputManagerPtr())
        input->ResetInputAxes();
}

void GetJoystickNames(std::vector<core::string>& names)
{
    names = FakePhysicalJoystickNames();
}

int GetTouchCount()
{
    return 0;
}

bool GetTouch(int, Touch&)
{
    return false;
}

bool IsTouchPressureSupported()
{
    return false;
}

bool IsStylusTouchSupported()
{
    return false;
}

bool IsMultiTouchEnabled()
{
    return false;
}

void SetMultiTouchEnabled(bool) {}

bool GetMousePresent()
{
    return true;
}

void FakeInputFeeder::SetKey(int key, bool down)
{
    if (m_Input.GetTextFieldInput() && m_Input.GetEatKeyPressOnTextFieldFocus())
        return;
    m_Input.SetKeyState(key, down);
}

void FakeInputFeeder::SetMouseButton(int button, bool down)
{
    if (button >= 0 && button < kMouseButtonCount)
        m_Input.SetKeyState(kKeyFirstMouseButton + button, down);
}

void FakeInputFeeder::SetJoystickButton(int joystick, int button, bool down)
{
    m_Input.SetKeyState(JoystickButtonToKey(joystick, button), down);
    m_Input.SetKeyState(JoystickButtonToKey(0, button), down);
}

void FakeInputFeeder::SetJoystickAxis(int joystick, int axis, float raw, float minimum, float maximum)
{
    if (!(maximum > minimum))
        return;
    m_Input.SetJoystickPosition(joystick, axis, 2.0f * (raw - minimum) / (maximum - minimum) - 1.0f);
}

void FakeInputFeeder::MoveMouse(float x, float y, float deltaX, float deltaY)
{
    m_Input.SetMousePosition(Vector2f(x, y));
    Vector4f delta = m_Input.GetMouseDelta();
    delta.x = deltaX;
    delta.y = deltaY;
    m_Input.SetMouseDelta(delta);
}

void FakeInputFeeder::Scroll(float horizontal, float vertical)
{
    m_Input.AddMouseScroll(horizontal, vertical);
}

void FakeInputFeeder::TypeCharacter(unsigned short unit)
{
    const unsigned short normalized = NormalizeInputCharacter(unit);
    if (normalized >= 0xD800 && normalized <= 0xDBFF)
    {
        gFakePendingHighSurrogate = normalized;
        return;
    }
    uint32_t codePoint = normalized;
    if (normalized >= 0xDC00 && normalized <= 0xDFFF)
    {
        if (gFakePendingHighSurrogate == 0)
            return;
        codePoint = 0x10000 + ((uint32_t(gFakePendingHighSurrogate) - 0xD800) << 10) + (normalized - 0xDC00);
    }
    gFakePendingHighSurrogate = 0;
    AppendUtf8(m_Input.GetInputString(), codePoint);
}

void FakeInputFeeder::SetComposition(const core::string& text, bool inputMethodSelected)
{
    m_Input.SetCompositionString(text);
    m_Input.SetIMEIsSelected(inputMethodSelected);
}

void FakeInputFeeder::KeyEvent(int keyCode, unsigned short character, int modifiers, bool down, int display)
{
    SetKey(keyCode, down);
    InputEvent event;
    event.Init(display);
    event.type = down ? InputEvent::kKeyDown : InputEvent::kKeyUp;
    event.keyCode = static_cast<uint16_t>(keyCode);
    event.character = character;
    event.modifiers = modifiers;
    SanitizeKeyEvent(event);
    GetGUIEventManager().QueueEvent(event);
}

void FakeInputFeeder::QueueEvent(const InputEvent& event)
{
    GetGUIEventManager().QueueEvent(event);
}

void FakeInputFeeder::SetPhysicalJoystickNames(const std::vector<core::string>& names)
{
    FakePhysicalJoystickNames() = names;
}

void FakeInputFeeder::ResetTextState()
{
    gFakePendingHighSurrogate = 0;
}

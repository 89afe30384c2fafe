#include "Runtime/Input/InputAxis.h"

#include <cmath>

#include "Runtime/Input/InputManager.h"

InputAxis::InputAxis()
    : m_Name(kMemInput), nameHash(HashInputAxisName("", 0)), descriptiveName(kMemInput),
      descriptiveNegativeName(kMemInput), positiveButton(0), negativeButton(0), altPositiveButton(0),
      altNegativeButton(0), joyNum(0), type(kKeyOrMouseButton), value(0.0f), rawValue(0.0f), axis(0),
      gravity(0.0f), dead(0.001f), sensitivity(0.1f), snap(false), invert(false)
{
}

InputAxis::InputAxis(const core::string& name) : InputAxis()
{
    SetName(name);
}

void InputAxis::SetName(const core::string& name)
{
    m_Name = name;
    UpdateNameHash();
}

void InputAxis::MakeAnalogKey(int positive, int negative, int altPositive, int altNegative)
{
    positiveButton = positive;
    negativeButton = negative;
    altPositiveButton = altPositive;
    altNegativeButton = altNegative;
    type = kKeyOrMouseButton;
    sensitivity = 3.0f;
    gravity = 3.0f;
    snap = true;
}

void InputAxis::MakeButton(int positive, int altPositive)
{
    positiveButton = positive;
    altPositiveButton = altPositive;
    negativeButton = 0;
    altNegativeButton = 0;
    type = kKeyOrMouseButton;
    sensitivity = 1000.0f;
    gravity = 1000.0f;
    snap = false;
}

void InputAxis::MakeMouse(int mouseAxis)
{
    type = kMouseMovement;
    axis = mouseAxis;
    dead = 0.0f;
    sensitivity = 0.1f;
}

void InputAxis::MakeJoystick(int joystickAxis)
{
    type = kJoystickAxis;
    axis = joystickAxis;
    sensitivity = 1.0f;
    dead = 0.19f;
    gravity = 0.0f;
    snap = false;
    invert = false;
}

void InputAxis::DoGravity(float deltaTime)
{
    if (gravity == 0.0f)
        return;
    const float step = gravity * deltaTime;
    if (value > 0.0f)
    {
        value -= step;
        if (value < 0.0f)
            value = 0.0f;
    }
    else if (value < 0.0f)
    {
        value += step;
        if (value > 0.0f)
            value = 0.0f;
    }
}

namespace
{
// A key slot of an axis counts when it names a key (0 is "none": the
// platform layer parks buttons without a key on code 0, which must not
// press every axis with an empty slot) and that key is held or went down.
bool InputAxisKeyIsDown(const InputManager& input, int key)
{
    return key > 0 && key < kKeyCodeCount && (input.GetKey(key));
}

float InputAxisMouseComponent(const Vector4f& delta, int axis)
{
    switch (axis)
    {
        case InputAxis::kMouseAxisX:
            return delta.x;
        case InputAxis::kMouseAxisY:
            return delta.y;
        case InputAxis::kMouseAxisScrollHorizontal:
            return delta.z;
        default:
            return delta.w;
    }
}
} // namespace

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // The stored value is the inverted one; smoothing continues from the
    // unsigned level.
    if (invert)
        value = -value;

    switch (type)
    {
        case kJoystickAxis:
        {
            const float raw = input.GetJoystickPosition(joyNum, axis);
            rawValue = raw;
            const float scaled = raw * sensitivity;
            // A dead zone of 1 or more leaves nothing to rescale: the axis
            // stays at rest, instead of dividing by zero or a negative span.
            if (!(dead < 1.0f))
                value = 0.0f;
            else if (scaled > 1.0f)
                value = 1.0f;
            else if (scaled < -1.0f)
                value = -1.0f;
            else if (-dead < scaled && scaled < dead)
                value = 0.0f;
            else if (scaled > 0.0f)
                value = (scaled - dead) / (1.0f - dead);
            else
                value = -((-scaled - dead) / (1.0f - dead));
            break;
        }
        case kMouseMovement:
        {
            const float raw = InputAxisMouseComponent(input.GetMouseDelta(), axis);
            rawValue = raw;
            value = raw * sensitivity;
            break;
        }
        case kKeyOrMouseButton:
        {
            const bool positive =
                InputAxisKeyIsDown(input, positiveButton) || InputAxisKeyIsDown(input, altPositiveButton);
            const bool negative =
                InputAxisKeyIsDown(input, negativeButton) || InputAxisKeyIsDown(input, altNegativeButton);
            rawValue = 0.0f;
            if (positive && negative)
                break;
            if (positive)
            {
                if (snap && value < 0.0f)
                    value = 0.0f;
                else
                {
                    value += sensitivity * deltaTime;
                    if (value < 0.0f)
                        value += gravity * deltaTime;
                }
                if (!(value < 1.0f))
                    value = 1.0f;
                rawValue = 1.0f;
            }
            else if (negative)
            {
                if (snap && value > 0.0f)
                    value = 0.0f;
                else
                {
                    value -= sensitivity * deltaTime;
                    if (value > 0.0f)
                        value -= gravity * deltaTime;
                }
                if (!(value > -1.0f))
                    value = -1.0f;
                rawValue = -1.0f;
            }
            else
                DoGravity(deltaTime);
            break;
        }
        default:
            break;
    }

    if (invert)
    {
        value = -value;
        rawValue = -rawValue;
    }
}

core::string InputAxis::GetDescriptiveName(bool negative) const
{
    if (negative)
    {
        if (!descriptiveNegativeName.empty())
            return descriptiveNegativeName;
        return (descriptiveName.empty() ? m_Name : descriptiveName) + " (-)";
    }
    if (!descriptiveName.empty())
    {
        if (negativeButton != 0 && descriptiveNegativeName.empty())
            return descriptiveName + " (+)";
        return descriptiveName;
    }
    if (negativeButton != 0)
        return m_Name + " (+)";
    return m_Name;
}

namespace
{
InputAxis MakeInputAxisButton(const char* name, const char* positive, const char* altPositive)
{
    InputAxis axis{core::string(name)};
    axis.MakeButton(StringToKey(positive), StringToKey(altPositive));
    return axis;
}
} // namespace

void AddGUIAxes(std::vector<InputAxis>& axes)
{
    axes.push_back(MakeInputAxisButton("Submit", "return", "joystick button 0"));
    axes.push_back(MakeInputAxisButton("Submit", "enter", "space"));
    axes.push_back(MakeInputAxisButton("Cancel", "escape", "joystick button 1"));
}

void MakeDefaultInputAxes(std::vector<InputAxis>& axes)
{
    axes.clear();
    axes.reserve(18);

    InputAxis horizontal{core::string("Horizontal")};
    horizontal.MakeAnalogKey(StringToKey("right"), StringToKey("left"), StringToKey("d"), StringToKey("a"));
    axes.push_back(horizontal);
    InputAxis vertical{core::string("Vertical")};
    vertical.MakeAnalogKey(StringToKey("up"), StringToKey("down"), StringToKey("w"), StringToKey("s"));
    axes.push_back(vertical);

    axes.push_back(MakeInputAxisButton("Fire1", "left ctrl", "mouse 0"));
    axes.push_back(MakeInputAxisButton("Fire2", "left alt", "mouse 1"));
    axes.push_back(MakeInputAxisButton("Fire3", "left shift", "mouse 2"));
    axes.push_back(MakeInputAxisButton("Jump", "space", ""));

    const char* const mouseAxes[] = {"Mouse X", "Mouse Y", "Mouse ScrollWheel"};
    for (int i = 0; i < 3; ++i)
    {
        InputAxis mouse{core::string(mouseAxes[i])};
        mouse.MakeMouse(i);
        axes.push_back(mouse);
    }

    InputAxis joystickHorizontal{core::string("Horizontal")};
    joystickHorizontal.MakeJoystick(0);
    axes.push_back(joystickHorizontal);
    InputAxis joystickVertical{core::string("Vertical")};
    joystickVertical.MakeJoystick(1);
    joystickVertical.invert = true;
    axes.push_back(joystickVertical);

    axes.push_back(MakeInputAxisButton("Fire1", "joystick button 0", ""));
    axes.push_back(MakeInputAxisButton("Fire2", "joystick button 1", ""));
    axes.push_back(MakeInputAxisButton("Fire3", "joystick button 2", ""));
    axes.push_back(MakeInputAxisButton("Jump", "joystick button 3", ""));

    AddGUIAxes(axes);
}

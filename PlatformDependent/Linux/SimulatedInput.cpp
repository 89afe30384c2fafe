#include "PlatformDependent/Linux/SimulatedInput.h"

#include <cfloat>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/PlatformInput.h"
#include "Runtime/Input/TouchPhaseEmulation.h"

namespace
{
// Movement below this squared length (pointer and scroll deltas together)
// is no movement.
const double kMinimumSquaredMovement = 1e-6;

SimulatedInputButtons s_LastButtons = {false, false};

bool IsHeldOrDownThisFrame(const InputManager& input, int key)
{
    return input.GetKeysHeld().test(key) || input.GetKeysDownThisFrame().test(key);
}
} // namespace

SimulatedInputButtons GetSimulatedInputButtons()
{
    return s_LastButtons;
}

void SetSimulatedInputButtons(const SimulatedInputButtons& buttons)
{
    s_LastButtons = buttons;
}

void SendGUIEvents(int displayIndex)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    bool buttons[2] = {IsHeldOrDownThisFrame(*input, kKeyFirstMouseButton + InputEvent::kLeftButton),
                       IsHeldOrDownThisFrame(*input, kKeyFirstMouseButton + InputEvent::kRightButton)};
    SimulateInputEvents(displayIndex, buttons);
}

void CaptureEventMousePosition(int displayIndex, InputEvent& e)
{
    e.Init(displayIndex);
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const ScreenManager* screen = GetScreenManagerPtr();
    const float height = screen != nullptr ? static_cast<float>(screen->GetHeight()) : 0.0f;
    const Vector2f& position = input->GetMousePosition();
    e.mousePosition = Vector2f(position.x, height - position.y);
    const Vector4f& delta = input->GetMouseDelta();
    e.delta = Vector2f(delta.x, delta.y);
    e.pressure = 1.0f;
    e.clickCount = 1;
    const int touches = GetTouchCount();
    for (int i = 0; i < touches; ++i)
    {
        Touch touch;
        if (GetTouch(i, touch) && touch.tapCount > e.clickCount)
            e.clickCount = touch.tapCount;
    }
}

void GenerateAndSendInputDownUpEvent(int displayIndex, InputEvent::MouseButton button, bool down)
{
    InputEvent e;
    CaptureEventMousePosition(displayIndex, e);
    e.button = button;
    e.type = down ? InputEvent::kMouseDown : InputEvent::kMouseUp;
    GetGUIEventManager().QueueEvent(e);
    if (!down)
    {
        InputEvent away;
        away.Init(displayIndex);
        away.type = InputEvent::kMouseUp;
        away.mousePosition = Vector2f(FLT_MAX, FLT_MAX);
        GetGUIEventManager().QueueEvent(away);
    }
}

void SimulateInputEvents(int displayIndex, bool* buttons)
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const Vector4f& delta = input->GetMouseDelta();
    const double squared = static_cast<double>(delta.x) * delta.x + static_cast<double>(delta.y) * delta.y +
                           static_cast<double>(delta.z) * delta.z + static_cast<double>(delta.w) * delta.w;
    if (squared > kMinimumSquaredMovement)
    {
        InputEvent e;
        CaptureEventMousePosition(displayIndex, e);
        e.type = InputEvent::kMouseMove;
        e.button = InputEvent::kLeftButton;
        if (buttons[0] && s_LastButtons.left)
            e.type = InputEvent::kMouseDrag;
        if (buttons[1] && s_LastButtons.right)
        {
            e.type = InputEvent::kMouseDrag;
            e.button = InputEvent::kRightButton;
        }
        GetGUIEventManager().QueueEvent(e);
    }
    if (buttons[0] != s_LastButtons.left)
    {
        GenerateAndSendInputDownUpEvent(displayIndex, InputEvent::kLeftButton, buttons[0]);
        s_LastButtons.left = buttons[0];
    }
    if (buttons[1] != s_LastButtons.right)
    {
        GenerateAndSendInputDownUpEvent(displayIndex, InputEvent::kRightButton, buttons[1]);
        s_LastButtons.right = buttons[1];
    }
}

#include "PlatformDependent/Linux/Input/LegacyInput.h"

#include "External/Unicode/UTF8.h"
#include "PlatformDependent/Linux/Cursors.h"
#include "PlatformDependent/Linux/Input/KeyboardLayoutX11.h"
#include "PlatformDependent/Linux/Input/UnicodeInputView.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Input/PlatformInput.h"

namespace
{
// Device-mouse usages (HID generic desktop page).
const uint16_t kMouseUsagePage = 1;
const uint16_t kMouseUsageX = 0x30;
const uint16_t kMouseUsageY = 0x31;
const uint16_t kMouseLastButtonUsage = 3;
// Mouse button n (usage n + 1) is key 323 + n.
const int kMouseButtonUsageKeyBase = kKeyFirstMouseButton - 1;

ScancodeTable gHIDKeyTable;
bool gHIDKeyTableBuilt = false;

uint64_t KeyElementId(uint32_t device, uint32_t keyCode)
{
    return (static_cast<uint64_t>(device) << 32) | keyCode;
}

// The keys the key map may prove the keyboards missed: the character keys
// and the keypad, arrows and editing keys. A modifier or function key held
// without a report ends the scan instead.
bool KeyProvesKeyboardUnreliable(int key)
{
    return (key >= 9 && key <= 127) || (key >= 256 && key <= 276);
}
} // namespace

LegacyInput::LegacyInput(InputManager* input)
    : m_Input(input), m_KeyTable(nullptr), m_Running(false), m_HIDKeyboardIsUnreliable(false), m_MouseInput(false),
      m_AccumulatedDelta(0.0f, 0.0f), m_SystemKeys()
{
}

InputManager* LegacyInput::Input() const
{
    return m_Input != nullptr ? m_Input : GetInputManagerPtr();
}

int LegacyInput::KeyForScanCode(uint32_t scanCode) const
{
    if (scanCode >= kScancodeTableSize)
        return 0;
    return m_KeyTable != nullptr ? (*m_KeyTable)[scanCode] : MapX11ScancodeToSDL(static_cast<int>(scanCode));
}

void LegacyInput::Init()
{
    m_MouseInput = false;
    m_AccumulatedDelta = Vector2f(0.0f, 0.0f);
    m_HIDKeyboardIsUnreliable = false;
    m_KeyElements.clear();
    m_Running = true;
}

void LegacyInput::Shutdown()
{
    m_KeyElements.clear();
    m_Running = false;
}

void LegacyInput::RecordSystemKey(uint32_t scanCode, bool down)
{
    if (scanCode >= kScancodeTableSize)
        return;
    if (down)
        m_SystemKeys[scanCode >> 5] |= 1u << (scanCode & 31);
    else
        m_SystemKeys[scanCode >> 5] &= ~(1u << (scanCode & 31));
}

bool LegacyInput::IsSystemKeyDown(uint32_t scanCode) const
{
    return scanCode < kScancodeTableSize && ((m_SystemKeys[scanCode >> 5] >> (scanCode & 31)) & 1u) != 0;
}

void LegacyInput::ReadKeyboardState()
{
    InputManager* input = Input();
    if (!m_Running || input == nullptr)
        return;
    const bool eat = InputShouldEatKeyPresses(*input);

    const InputDeviceLayer& devices = GetInputDeviceLayer();
    m_KeyValues.clear();
    if (devices.takeKeyboardValues != nullptr)
        devices.takeKeyboardValues(m_KeyValues);
    if (!m_HIDKeyboardIsUnreliable)
    {
        // Release pass: a press reported earlier whose value is now 0.
        for (auto& entry : m_KeyElements)
        {
            KeyElement& element = entry.second;
            if (!element.reported || element.value != 0)
                continue;
            element.reported = false;
            const int key = MapHIDScancodeToSDL(static_cast<int>(entry.first & 0xFFFFFFFFu));
            if (!eat && key != 0)
                input->SetKeyState(key, false);
        }
        // Value pass: a change not yet reported goes to the key at once.
        for (const InputDeviceKeyValue& value : m_KeyValues)
        {
            KeyElement& element = m_KeyElements[KeyElementId(value.device, value.keyCode)];
            element.value = value.value;
            const int key = MapHIDScancodeToSDL(static_cast<int>(value.keyCode));
            if (!element.reported && !eat && key != 0)
                input->SetKeyState(key, value.value != 0);
            element.reported = true;
        }
    }
    if (eat)
        return;

    for (uint32_t scanCode = 0; scanCode < kScancodeTableSize; ++scanCode)
    {
        const int key = KeyForScanCode(scanCode);
        if (key == 0)
            continue;
        const bool down = IsSystemKeyDown(scanCode);
        if (m_HIDKeyboardIsUnreliable)
        {
            input->SetKeyState(key, down);
            continue;
        }
        if (!down || input->GetKeysHeld().test(key) || input->GetKeysDownThisFrame().test(key))
            continue;
        if (!KeyProvesKeyboardUnreliable(key))
            break;
        m_HIDKeyboardIsUnreliable = true;
        input->SetKeyState(key, true);
    }
}

void LegacyInput::ProcessMouseMove(float dx, float dy)
{
    if (!m_Running)
        return;
    m_AccumulatedDelta.x = static_cast<float>(m_AccumulatedDelta.x + dx * kPointerMotionScale);
    m_AccumulatedDelta.y = static_cast<float>(m_AccumulatedDelta.y - dy * kPointerMotionScale);
}

void LegacyInput::ReadMouseState(bool readButtons)
{
    InputManager* input = Input();
    if (!m_Running || input == nullptr)
        return;
    const InputDeviceLayer& devices = GetInputDeviceLayer();
    m_MouseValues.clear();
    if (devices.takeMouseValues != nullptr)
        devices.takeMouseValues(m_MouseValues);

    float sumX = 0.0f, sumY = 0.0f;
    for (const InputDeviceMouseValue& value : m_MouseValues)
    {
        if (value.isButton)
        {
            if (readButtons && value.usage >= 1 && value.usage <= kMouseLastButtonUsage)
                input->SetKeyState(kMouseButtonUsageKeyBase + value.usage, value.value != 0);
            continue;
        }
        if (value.usagePage != kMouseUsagePage || value.value == 0)
            continue;
        if (value.usage == kMouseUsageX)
        {
            m_MouseInput = true;
            sumX += value.value * kDeviceMouseScale;
        }
        else if (value.usage == kMouseUsageY)
        {
            m_MouseInput = true;
            sumY += value.value * -kDeviceMouseScale;
        }
    }

    Vector4f delta = input->GetMouseDelta();
    if (m_MouseInput)
    {
        delta.x = sumX;
        delta.y = sumY;
    }
    else if (m_AccumulatedDelta.x != 0.0f || m_AccumulatedDelta.y != 0.0f)
    {
        delta.x = m_AccumulatedDelta.x;
        delta.y = m_AccumulatedDelta.y;
        m_AccumulatedDelta = Vector2f(0.0f, 0.0f);
    }
    else
    {
        // The desktop keeps no "last motion" apart from its events, all of
        // which went through ProcessMouseMove.
        delta.x = 0.0f;
        delta.y = 0.0f;
    }
    input->SetMouseDelta(delta);
}

void LegacyInput::ReadMousePosition(const Vector2f& local, int height)
{
    InputManager* input = Input();
    if (!m_Running || input == nullptr)
        return;
    input->SetMousePosition(Vector2f(local.x, static_cast<float>(height) - local.y));
}

void LegacyInput::Reset()
{
    m_AccumulatedDelta = Vector2f(0.0f, 0.0f);
    m_MouseInput = false;
    const InputDeviceLayer& devices = GetInputDeviceLayer();
    if (devices.clearQueuedValues != nullptr)
        devices.clearQueuedValues();
    if (InputManager* input = Input())
        input->ResetInputAxes();
    m_HIDKeyboardIsUnreliable = false;
    // The desktop sends no key-up to a window that lost the focus: keys held
    // then would stay down in the key map for good.
    for (uint32_t& word : m_SystemKeys)
        word = 0;
}

// ---------------------------------------------------------------------------
// The process-wide backend

LegacyInput& GetLegacyInput()
{
    static LegacyInput s_Input;
    return s_Input;
}

void InitHIDScancodeToSDL()
{
    if (gHIDKeyTableBuilt)
        return;
    BuildX11ScancodeTable(gHIDKeyTable, nullptr);
    gHIDKeyTableBuilt = true;
}

int MapHIDScancodeToSDL(int code)
{
    if (code < 0 || code >= kScancodeTableSize)
        return 0;
    InitHIDScancodeToSDL();
    return gHIDKeyTable[code];
}

void OldInputInit()
{
    if (GetLegacyInput().IsRunning())
        return;
    InitHIDScancodeToSDL();
    InitX11ScancodeToSDL(GetDesktopKeyboardLayout());
    GlobalCallbacks::Get().screenResolutionChanged.Register(OnResolutionChanged);
    GetLegacyInput().Init();
    const InputDeviceLayer& devices = GetInputDeviceLayer();
    if (devices.legacyInputStarted != nullptr)
        devices.legacyInputStarted();
}

void OldInputShutdown()
{
    if (!GetLegacyInput().IsRunning())
        return;
    GlobalCallbacks::Get().screenResolutionChanged.Unregister(OnResolutionChanged);
    GetLegacyInput().Shutdown();
    const InputDeviceLayer& devices = GetInputDeviceLayer();
    if (devices.legacyInputStopped != nullptr)
        devices.legacyInputStopped();
}

void InputReadKeyboardState()
{
    GetLegacyInput().ReadKeyboardState();
}

void InputRecordSystemKey(uint32_t scanCode, bool down)
{
    GetLegacyInput().RecordSystemKey(scanCode, down);
}

void InputProcessMouseMove(float dx, float dy)
{
    GetLegacyInput().ProcessMouseMove(dx, dy);
}

void InputReadMouseState(bool readButtons)
{
    GetLegacyInput().ReadMouseState(readButtons);
}

Vector2f X11GlobalPointToLocal(const Vector2f& global, const Vector2f& windowOrigin, const Vector2f& mouseScale)
{
    return Vector2f((global.x - windowOrigin.x) * mouseScale.x, (global.y - windowOrigin.y) * mouseScale.y);
}

void InputReadMousePosition()
{
    ShellPlatform* platform = GetInputShellPlatform();
    ScreenManager* screen = GetScreenManagerPtr();
    if (!GetLegacyInput().IsRunning() || platform == nullptr || screen == nullptr)
        return;
    int pointerX = 0, pointerY = 0;
    if (!platform->GetPointerPosition(pointerX, pointerY))
        return;
    const ShellWindowId window = GetInputShellWindow();
    int windowX = 0, windowY = 0, windowWidth = 0, windowHeight = 0;
    Vector2f origin(0.0f, 0.0f), scale(1.0f, 1.0f);
    if (platform->GetWindowPosition(window, windowX, windowY))
        origin = Vector2f(static_cast<float>(windowX), static_cast<float>(windowY));
    // A window showing a frame of another size (full screen at a lower
    // resolution) scales the pointer into the frame's pixels.
    if (platform->GetWindowSize(window, windowWidth, windowHeight) && windowWidth > 0 && windowHeight > 0)
        scale = Vector2f(static_cast<float>(screen->GetWidth()) / windowWidth,
                         static_cast<float>(screen->GetHeight()) / windowHeight);
    const Vector2f local =
        X11GlobalPointToLocal(Vector2f(static_cast<float>(pointerX), static_cast<float>(pointerY)), origin, scale);
    GetLegacyInput().ReadMousePosition(local, screen->GetHeight());
}

void ResetUnicodeInput(InputManager& input, GUIEventManager& queue)
{
    const core::string composition = input.GetCompositionString();
    if (composition.empty())
        return;
    dynamic_array<unsigned short, 2> units(kMemTempAlloc);
    if (Utf8ToUtf16Units(composition.c_str(), composition.size(), units))
    {
        for (unsigned short unit : units)
        {
            InputEvent e;
            e.Init(0);
            e.type = InputEvent::kKeyDown;
            e.character = unit;
            queue.QueueEvent(e);
        }
    }
    input.SetCompositionString(core::string());
}

void ResetUnicodeInput()
{
    if (InputManager* input = GetInputManagerPtr())
        ResetUnicodeInput(*input, GetGUIEventManager());
    // The view's copy is committed with it, so that losing the focus later
    // does not type it a second time.
    GetUnicodeInputView().UnmarkText();
}

void InputGetKeyboardIMEMode(InputManager& input, ShellPlatform* platform, ShellWindowId window)
{
    // The desktop says which input method is selected only through its
    // compositions: one in progress means one is.
    std::string composition;
    input.SetIMEIsSelected(platform != nullptr && platform->GetCompositionText(composition));
    if (platform == nullptr || window == kInvalidShellWindow)
        return;
    platform->SetTextInputEnabled(window, input.GetEnableIMEComposition());
    // The input method's candidates go where the text view places them.
    UnicodeInputView view(nullptr, &input);
    int x = 0, y = 0;
    view.GetFirstRectForCharacterRange(x, y);
    platform->SetTextInputRect(window, x, y, 0, 0);
}

void InputGetKeyboardIMEMode()
{
    if (InputManager* input = GetInputManagerPtr())
        InputGetKeyboardIMEMode(*input, GetInputShellPlatform(), GetInputShellWindow());
}

void ClearInputEvents()
{
    const InputDeviceLayer& devices = GetInputDeviceLayer();
    if (devices.clearQueuedValues != nullptr)
        devices.clearQueuedValues();
}

void ResetInputAfterPause()
{
    ResetInput();
}

void OnResolutionChanged(int, int, bool)
{
    ResetInput();
}

void InputSetJoystickButton(InputManager& input, int joystick, int button, bool down)
{
    input.SetKeyState(JoystickButtonToKey(joystick, button), down);
    input.SetKeyState(JoystickButtonToKey(0, button), down);
}

void InputSetJoystickAxis(InputManager& input, int joystick, int axis, float raw, float minimum, float maximum)
{
    if (!(maximum > minimum))
        return;
    input.SetJoystickPosition(joystick, axis, (raw - minimum) / (maximum - minimum) * 2.0f - 1.0f);
}

bool InputShouldEatKeyPresses(const InputManager& input)
{
    return input.GetTextFieldInput() && input.GetEatKeyPressOnTextFieldFocus();
}

void InputReadFrame(bool active)
{
    Cursors::ResetCursor();
    InputReadMouseState(false);
    InputReadMousePosition();
    if (!active)
        return;
    const InputDeviceLayer& devices = GetInputDeviceLayer();
    if (devices.readJoysticks != nullptr)
        devices.readJoysticks();
    InputReadKeyboardState();
    InputGetKeyboardIMEMode();
}

void InputReadForKeyCapture()
{
    InputReadMouseState(true);
    InputReadMousePosition();
    InputReadKeyboardState();
    const InputDeviceLayer& devices = GetInputDeviceLayer();
    if (devices.readJoysticks != nullptr)
        devices.readJoysticks();
}

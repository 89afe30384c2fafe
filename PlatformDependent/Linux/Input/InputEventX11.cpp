#include "PlatformDependent/Linux/Input/InputEventX11.h"

#include <cmath>
#include <linux/input-event-codes.h>
#include <xkbcommon/xkbcommon.h>

#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/KeyCodes.h"

namespace
{
struct ScancodeRow
{
    uint16_t scanCode;
    int16_t keyCode;
};

// The US positions of the keys, by Linux input event code.
// clang-format off
const ScancodeRow kFixedScancodeRows[] = {
    {KEY_A, 'a'}, {KEY_B, 'b'}, {KEY_C, 'c'}, {KEY_D, 'd'}, {KEY_E, 'e'}, {KEY_F, 'f'}, {KEY_G, 'g'},
    {KEY_H, 'h'}, {KEY_I, 'i'}, {KEY_J, 'j'}, {KEY_K, 'k'}, {KEY_L, 'l'}, {KEY_M, 'm'}, {KEY_N, 'n'},
    {KEY_O, 'o'}, {KEY_P, 'p'}, {KEY_Q, 'q'}, {KEY_R, 'r'}, {KEY_S, 's'}, {KEY_T, 't'}, {KEY_U, 'u'},
    {KEY_V, 'v'}, {KEY_W, 'w'}, {KEY_X, 'x'}, {KEY_Y, 'y'}, {KEY_Z, 'z'},
    {KEY_1, '1'}, {KEY_2, '2'}, {KEY_3, '3'}, {KEY_4, '4'}, {KEY_5, '5'}, {KEY_6, '6'}, {KEY_7, '7'},
    {KEY_8, '8'}, {KEY_9, '9'}, {KEY_0, '0'},
    {KEY_MINUS, '-'}, {KEY_EQUAL, '='}, {KEY_LEFTBRACE, '['}, {KEY_RIGHTBRACE, ']'}, {KEY_BACKSLASH, '\\'},
    {KEY_SEMICOLON, ';'}, {KEY_APOSTROPHE, '\''}, {KEY_GRAVE, '`'}, {KEY_COMMA, ','}, {KEY_DOT, '.'},
    {KEY_SLASH, '/'},
    {KEY_ENTER, 13}, {KEY_TAB, 9}, {KEY_SPACE, 32}, {KEY_BACKSPACE, 8}, {KEY_ESC, 27}, {KEY_DELETE, 127},
    {KEY_PAUSE, 19},
    {KEY_KP0, 256}, {KEY_KP1, 257}, {KEY_KP2, 258}, {KEY_KP3, 259}, {KEY_KP4, 260}, {KEY_KP5, 261},
    {KEY_KP6, 262}, {KEY_KP7, 263}, {KEY_KP8, 264}, {KEY_KP9, 265}, {KEY_KPDOT, 266}, {KEY_KPSLASH, 267},
    {KEY_KPASTERISK, 268}, {KEY_KPMINUS, 269}, {KEY_KPPLUS, 270}, {KEY_KPENTER, 271}, {KEY_KPEQUAL, 272},
    {KEY_UP, 273}, {KEY_DOWN, 274}, {KEY_RIGHT, 275}, {KEY_LEFT, 276}, {KEY_INSERT, 277}, {KEY_HOME, 278},
    {KEY_END, 279}, {KEY_PAGEUP, 280}, {KEY_PAGEDOWN, 281},
    {KEY_F1, 282}, {KEY_F2, 283}, {KEY_F3, 284}, {KEY_F4, 285}, {KEY_F5, 286}, {KEY_F6, 287}, {KEY_F7, 288},
    {KEY_F8, 289}, {KEY_F9, 290}, {KEY_F10, 291}, {KEY_F11, 292}, {KEY_F12, 293}, {KEY_F13, 294},
    {KEY_F14, 295}, {KEY_F15, 296},
    {KEY_NUMLOCK, 300}, {KEY_CAPSLOCK, 301}, {KEY_SCROLLLOCK, 302},
    // The desktop reports each modifier key as a key of its own, so both
    // hands have rows.
    {KEY_RIGHTSHIFT, 303}, {KEY_LEFTSHIFT, 304}, {KEY_RIGHTCTRL, 305}, {KEY_LEFTCTRL, 306},
    {KEY_RIGHTALT, 307}, {KEY_LEFTALT, 308}, {KEY_RIGHTMETA, 309}, {KEY_LEFTMETA, 310},
    {KEY_SYSRQ, 316}, {KEY_POWER, 320},
};
// clang-format on

bool IsKeypadScancode(uint32_t scanCode)
{
    // clang-format off
    switch (scanCode)
    {
        case KEY_KP0: case KEY_KP1: case KEY_KP2: case KEY_KP3: case KEY_KP4: case KEY_KP5: case KEY_KP6:
        case KEY_KP7: case KEY_KP8: case KEY_KP9: case KEY_KPDOT: case KEY_KPSLASH: case KEY_KPASTERISK:
        case KEY_KPMINUS: case KEY_KPPLUS: case KEY_KPENTER: case KEY_KPEQUAL:
            return true;
        default:
            return false;
    }
    // clang-format on
}

// The spacing characters of the dead keys, from dead_grave on; 0 where a
// dead key has no spacing form of its own.
const uint16_t kDeadKeySpacingCharacters[] = {
    '`', 0xB4, '^', '~', 0xAF, 0x2D8, 0x2D9, 0xA8, 0x2DA, 0x2DD, 0x2C7, 0xB8, 0x2DB, 0x37A,
};

ScancodeTable gScancodeTable;
bool gScancodeTableBuilt = false;
} // namespace

uint32_t KeysymToKeyCharacter(uint32_t keysym)
{
    if (keysym >= kFirstDeadKeysym && keysym <= kLastDeadKeysym)
    {
        const uint32_t index = keysym - kFirstDeadKeysym;
        return index < sizeof(kDeadKeySpacingCharacters) / sizeof(kDeadKeySpacingCharacters[0])
                   ? kDeadKeySpacingCharacters[index]
                   : 0;
    }
    return xkb_keysym_to_utf32(keysym);
}

void BuildX11ScancodeTable(ScancodeTable& table, const KeyboardLayout* layout)
{
    for (int32_t& entry : table)
        entry = 0;
    for (const ScancodeRow& row : kFixedScancodeRows)
        table[row.scanCode] = row.keyCode;
    if (layout == nullptr)
        return;

    int nextWorldCode = kKeyFirstWorld;
    for (uint32_t scanCode = 1; scanCode < kScancodeTableSize; ++scanCode)
    {
        if (IsKeypadScancode(scanCode))
            continue; // the keypad keeps its codes whatever the layout
        const uint32_t character = KeysymToKeyCharacter(layout->GetUnmodifiedKeysym(scanCode));
        if (character >= 0x80)
        {
            // The world codes end at 255 ("world 95"); later keys keep
            // their fixed rows rather than run into the keypad codes.
            if (nextWorldCode <= 255)
                table[scanCode] = nextWorldCode++;
        }
        else if (character >= 0x20)
            table[scanCode] = static_cast<int32_t>(character);
    }
}

void InitX11ScancodeToSDL(const KeyboardLayout* layout)
{
    if (gScancodeTableBuilt)
        return;
    BuildX11ScancodeTable(gScancodeTable, layout);
    gScancodeTableBuilt = true;
}

int MapX11ScancodeToSDL(int scanCode)
{
    if (!gScancodeTableBuilt || scanCode < 0 || scanCode >= kScancodeTableSize)
        return 0;
    return gScancodeTable[scanCode] & 0xFFFF;
}

int ConvertX11ModifierFlags(uint32_t shellModifiers)
{
    int modifiers = 0;
    if (shellModifiers & kShellModifierShift)
        modifiers |= InputEvent::kShift;
    if (shellModifiers & kShellModifierControl)
        modifiers |= InputEvent::kControl;
    if (shellModifiers & kShellModifierAlt)
        modifiers |= InputEvent::kAlt;
    if (shellModifiers & kShellModifierCommand)
        modifiers |= InputEvent::kCommand;
    if (shellModifiers & kShellModifierCapsLock)
        modifiers |= InputEvent::kCapsLock;
    return modifiers;
}

namespace
{
int ShellEventToInputEventType(ShellEventType type, bool mouseButtonHeld)
{
    switch (type)
    {
        case kShellEventMouseButtonDown:
            return InputEvent::kMouseDown;
        case kShellEventMouseButtonUp:
            return InputEvent::kMouseUp;
        case kShellEventMouseMoved:
            return mouseButtonHeld ? InputEvent::kMouseDrag : InputEvent::kMouseMove;
        case kShellEventMouseEntered:
            return InputEvent::kMouseEnterWindow;
        case kShellEventMouseExited:
            return InputEvent::kMouseLeaveWindow;
        case kShellEventKeyDown:
            return InputEvent::kKeyDown;
        case kShellEventKeyUp:
            return InputEvent::kKeyUp;
        case kShellEventScroll:
            return InputEvent::kScrollWheel;
        default:
            return InputEvent::kIgnore;
    }
}

const float kScrollDeltaEpsilon = 1e-6f;
} // namespace

void InitInputEventFromShellEvent(InputEvent& e, const ShellEvent& event, const ShellInputEventContext& context,
                                  bool ignoreMouseDownOutsideView)
{
    e.SetCommandName(nullptr);
    e.Init(0);
    e.modifiers = ConvertX11ModifierFlags(context.modifierState);
    e.type = ShellEventToInputEventType(event.type, context.mouseButtonHeld);

    const bool hasView = context.viewHeight >= 0;
    if (e.type >= InputEvent::kMouseDown && e.type <= InputEvent::kMouseDrag)
    {
        if (hasView)
        {
            // The same rounding as a bottom-up view would apply, so both
            // edges of a pixel land where the GUI expects them.
            const float height = static_cast<float>(context.viewHeight);
            e.mousePosition.x = floorf(event.x + 0.5f);
            e.mousePosition.y = height - floorf((height - event.y) + 0.5f);
        }
        else
        {
            e.mousePosition.x = context.inputMousePosition.x;
            e.mousePosition.y = static_cast<float>(context.screenHeight) - context.inputMousePosition.y;
        }
        if (e.type == InputEvent::kMouseDown && e.mousePosition.y < 0.0f && ignoreMouseDownOutsideView)
            e.type = InputEvent::kIgnore;
        e.button = event.mouseButton;
        e.pressure = 1.0f;
        if (e.type == InputEvent::kMouseMove || e.type == InputEvent::kMouseDrag)
            e.delta = Vector2f(event.deltaX, event.deltaY);
        if (event.type == kShellEventMouseButtonUp)
            e.clickCount = 1;
        else if (event.type == kShellEventMouseButtonDown)
            e.clickCount = context.clickCount;
        return;
    }

    const float height = static_cast<float>(hasView ? context.viewHeight : context.screenHeight);
    e.mousePosition = Vector2f(context.inputMousePosition.x, height - context.inputMousePosition.y);
    if (e.type == InputEvent::kKeyDown || e.type == InputEvent::kKeyUp)
    {
        e.keyCode = static_cast<uint16_t>(GetShellEventKeyCode(event));
        SanitizeKeyEvent(e);
        if (e.type == InputEvent::kKeyUp)
            e.character = 0;
        e.keyRepeat = event.isRepeat;
    }
    else if (e.type == InputEvent::kScrollWheel)
    {
        e.delta = Vector2f(-event.deltaX, -event.deltaY);
        if (fabsf(event.deltaX) <= kScrollDeltaEpsilon && fabsf(event.deltaY) <= kScrollDeltaEpsilon)
            e.type = InputEvent::kIgnore;
    }
}

int GetShellEventKeyCode(const ShellEvent& event)
{
    if (event.keyCode > 0 && event.keyCode < kKeyCodeCount)
        return event.keyCode;
    return MapX11ScancodeToSDL(static_cast<int>(event.scanCode));
}

namespace
{
uint32_t gShellButtonsHeld = 0;
MouseClickCounter gShellClickCounter;
int gLastShellClickCount = 0;
} // namespace

void TranslateShellInputEvent(const ShellPlatform& platform, const ShellEvent& event, InputEvent& e)
{
    ShellInputEventContext context;
    context.modifierState = platform.GetModifierState();
    int width = 0, height = 0;
    if (event.window != kInvalidShellWindow && platform.GetWindowSize(event.window, width, height))
        context.viewHeight = height;
    if (const ScreenManager* screen = GetScreenManagerPtr())
        context.screenHeight = screen->GetHeight();
    context.inputMousePosition = GetMousePositionFromInputManager();
    const uint32_t buttonBit = event.mouseButton >= 0 && event.mouseButton < 32 ? 1u << event.mouseButton : 0u;
    if (event.type == kShellEventMouseButtonDown)
    {
        context.clickCount =
            gShellClickCounter.OnButtonDown(event.mouseButton, event.x, event.y, event.timeNanoseconds);
        gLastShellClickCount = context.clickCount;
        gShellButtonsHeld |= buttonBit;
    }
    else if (event.type == kShellEventMouseButtonUp)
        gShellButtonsHeld &= ~buttonBit;
    context.mouseButtonHeld = gShellButtonsHeld != 0;
    InitInputEventFromShellEvent(e, event, context);
}

void ResetShellPointerTracking()
{
    gShellButtonsHeld = 0;
    gShellClickCounter.Reset();
    gLastShellClickCount = 0;
}

int GetLastShellClickCount()
{
    return gLastShellClickCount;
}

Vector2f GetMousePositionFromInputManager()
{
    InputManager* input = GetInputManagerPtr();
    return input != nullptr ? input->GetMousePosition() : Vector2f(0.0f, 0.0f);
}

InputEvent MakeRepaintEvent(const Vector2f& mousePosition, int height)
{
    InputEvent e;
    e.type = InputEvent::kRepaint;
    e.mousePosition = Vector2f(mousePosition.x, static_cast<float>(height) - mousePosition.y);
    return e;
}

InputEvent MakeCommandStringEvent(const core::string& name, bool execute, const Vector2f& mousePosition, int height)
{
    InputEvent e = InputEvent::CommandStringEvent(name, execute);
    e.mousePosition = Vector2f(mousePosition.x, static_cast<float>(height) - mousePosition.y);
    return e;
}

int MouseClickCounter::OnButtonDown(int button, float x, float y, uint64_t timeNanoseconds)
{
    const bool continues = m_Count > 0 && button == m_LastButton && timeNanoseconds >= m_LastTime &&
                           timeNanoseconds - m_LastTime <= kDoubleClickNanoseconds &&
                           fabsf(x - m_LastX) <= kDoubleClickDistance && fabsf(y - m_LastY) <= kDoubleClickDistance;
    m_Count = continues ? m_Count + 1 : 1;
    m_LastButton = button;
    m_LastTime = timeNanoseconds;
    m_LastX = x;
    m_LastY = y;
    return m_Count;
}

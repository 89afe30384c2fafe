#pragma once

#include <cstdint>

#include "PlatformDependent/Linux/Shell/ShellPlatform.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Math/Vector2.h"

// The desktop's input events in the engine's terms: the shell's key events
// (a Linux input event code and the layout's keysym) become engine key codes
// 0 to 569, its modifier bits the engine's, and its window events the
// immediate-mode GUI's InputEvent records.
//
// The key table is indexed by the Linux input event code of the physical
// key (KEY_A is 30). Its fixed rows are the US positions; the keys that type
// a character are then adapted to the layout, once, when input starts: a key
// whose unmodified keysym types an ASCII character maps to that character's
// code, one that types another character gets the next free "world" code
// (160, 161, ... in scan-code order, up to 255), a dead key maps to its
// spacing character, and the keypad keeps its codes whatever the layout.
// The table is then fixed for the life of the process. Main thread.

// The keyboard layout the table is adapted to.
class KeyboardLayout
{
public:
    virtual ~KeyboardLayout() {}
    // The X keysym (xkbcommon's numbering) the layout gives the key with
    // that Linux input event code pressed without modifiers; 0 for none.
    virtual uint32_t GetUnmodifiedKeysym(uint32_t scanCode) const = 0;
};

enum
{
    kScancodeTableSize = 256,
    // A dead key's own spacing character is used for it.
    kFirstDeadKeysym = 0xfe50,
    kLastDeadKeysym = 0xfe8f
};

typedef int32_t ScancodeTable[kScancodeTableSize];

// Fills `table` with the fixed rows and, with a layout, the layout's
// characters (see above). Pure; the process-wide table is built by it.
void BuildX11ScancodeTable(ScancodeTable& table, const KeyboardLayout* layout);
// The process-wide table: built on the first call (later calls return at
// once, whatever the layout), by input start-up.
void InitX11ScancodeToSDL(const KeyboardLayout* layout);
// The table's entry; 0 (no key) for a code outside 0 to 255 and before the
// table was built.
int MapX11ScancodeToSDL(int scanCode);

// The character a keysym types as the key table sees it: Unicode for
// character keysyms, the spacing character of a dead key, 0 for keysyms
// that type nothing (function, modifier and cursor keys).
uint32_t KeysymToKeyCharacter(uint32_t keysym);

// ShellModifier bits to the engine's modifier bits: shift 1, control 2,
// alt 4, command (super) 8, caps lock 32. The numeric and function-key bits
// never come from the desktop; sanitising adds the latter.
int ConvertX11ModifierFlags(uint32_t shellModifiers);

// What building a GUI event needs beyond the shell's event.
struct ShellInputEventContext
{
    // The modifier state now (ShellPlatform::GetModifierState), not the
    // one the event carried.
    uint32_t modifierState = 0;
    // The client height of the event's window (the view), pixels; negative
    // when the event has no view.
    int viewHeight = -1;
    // The screen manager's height, used without a view.
    int screenHeight = 0;
    // The input manager's mouse position (origin bottom left), (0, 0)
    // without an input manager.
    Vector2f inputMousePosition = Vector2f(0.0f, 0.0f);
    // A pointer motion with a button held is a drag.
    bool mouseButtonHeld = false;
    // The clicks of a mouse-down (MouseClickCounter).
    int clickCount = 1;
};

// The engine key code of a key event: the back end's own when it gave one,
// else the key table's entry of the scan code.
int GetShellEventKeyCode(const ShellEvent& event);

// Fills every field of `e` from the shell's event: GUI coordinates (origin
// top left of the view) for pointer events, the position of the input
// manager flipped into the view for the others; a mouse-down above the
// view's top edge becomes kIgnore when `ignoreMouseDownOutsideView`; key
// events carry the engine key code, no character (typed text arrives on its
// own, kShellEventText) and are sanitised; a scroll of the event's negated
// deltas becomes kIgnore when both are within 1e-6; every other shell event
// is kIgnore.
void InitInputEventFromShellEvent(InputEvent& e, const ShellEvent& event, const ShellInputEventContext& context,
                                  bool ignoreMouseDownOutsideView = true);

// The GUI event of one event the windowed driver routes: the context from
// `platform` (the modifier state, the window's height), the screen manager
// and the input manager, and the pointer's held buttons and click counts,
// which this keeps across the events (call it once for every event).
void TranslateShellInputEvent(const ShellPlatform& platform, const ShellEvent& event, InputEvent& e);
// Forgets the held buttons and the click count (tests, a lost window).
void ResetShellPointerTracking();
// The click count TranslateShellInputEvent gave the last mouse-down (the
// new input system's click events read it for the same event).
int GetLastShellClickCount();

// The input manager's mouse position, or (0, 0) without one.
Vector2f GetMousePositionFromInputManager();

// A repaint event at the input manager's position (`mousePosition`, origin
// bottom left) flipped into a view `height` pixels high.
InputEvent MakeRepaintEvent(const Vector2f& mousePosition, int height);
// A command event (kExecuteCommand or kValidateCommand) with a copy of the
// name, at the same flipped position.
InputEvent MakeCommandStringEvent(const core::string& name, bool execute, const Vector2f& mousePosition, int height);

// The desktop reports single presses; this counts them into double and
// triple clicks: a press of the same button within kDoubleClickNanoseconds
// of the previous one and within kDoubleClickDistance pixels of it adds one
// click, any other press starts again at 1.
class MouseClickCounter
{
public:
    enum
    {
        kDoubleClickDistance = 4
    };
    static const uint64_t kDoubleClickNanoseconds = 500000000ull;

    MouseClickCounter() : m_LastButton(-1), m_LastTime(0), m_LastX(0.0f), m_LastY(0.0f), m_Count(0) {}
    // The click count of this press.
    int OnButtonDown(int button, float x, float y, uint64_t timeNanoseconds);
    void Reset() { m_LastButton = -1, m_Count = 0; }

private:
    int m_LastButton;
    uint64_t m_LastTime;
    float m_LastX, m_LastY;
    int m_Count;
};

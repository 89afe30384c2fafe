#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Vector2.h"

// One discrete user-interface event (a mouse press, a key press with its
// character, a scroll, a repaint request, a command) as the immediate-mode
// GUI and the scripts' Event class see it. The platform layer builds them
// from window events and queues them in the GUIEventManager.
//
// The record owns its command name: copies and assignments take a copy of
// their own, the destructor frees it. Main thread only.
struct InputEvent
{
    enum Type
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kDragUpdated = 9,
        kDragPerform = 10,
        kIgnore = 11,
        kUsed = 12,
        kValidateCommand = 13,
        kExecuteCommand = 14,
        kContextClick = 15,
        // Treated with the drag events by the GUI; never queued.
        kDragExited = 16,
        kMouseEnterWindow = 20,
        kMouseLeaveWindow = 21
    };

    enum Modifiers
    {
        kShift = 1,
        kControl = 2,
        kAlt = 4,
        kCommand = 8,
        kNumeric = 16,
        kCapsLock = 32,
        kFunctionKey = 64
    };

    // Button n is key code 323 + n of the input manager.
    enum MouseButton
    {
        kLeftButton = 0,
        kRightButton = 1,
        kMiddleButton = 2
    };

    int32_t type;
    // GUI coordinates of the event's display, origin top left.
    Vector2f mousePosition;
    // Pointer movement of moves and drags; scroll amounts of scroll events.
    Vector2f delta;
    int32_t button;
    int32_t modifiers;
    float pressure;
    int32_t clickCount;
    // The UTF-16 unit typed with a key-down, 0 if none.
    uint16_t character;
    uint16_t keyCode;
    int32_t displayIndex;
    // The command of a validate or execute command event, or null.
    char* commandName;
    bool keyRepeat;

    // As Init(0): an event to ignore, for display 0.
    InputEvent() : commandName(nullptr) { Init(0); }
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // A fresh record of type kIgnore for that display, every other field 0
    // and no command name. Does not free an earlier command name.
    void Init(int display);

    // A command event: kExecuteCommand when execute is true, else
    // kValidateCommand, with a copy of the name; every other field 0.
    static InputEvent CommandStringEvent(const core::string& name, bool execute);

    // The diagnostic text that Debug prints.
    core::string GetDebugText() const;
    // Prints GetDebugText to the console.
    void Debug() const;

    // The command name as a string; empty when there is none.
    core::string GetCommandName() const { return core::string(commandName != nullptr ? commandName : ""); }
    void SetCommandName(const char* name);

    bool IsPointerEvent() const;
};

// Normalises a key event in place: Control clears the character; keypad
// keys (256 to 272) lose the function-key bit; arrows, home, end, page up
// and down and f1 to f15 (273 to 296 except insert, 277), delete and
// backspace get the function-key bit and no character; otherwise a
// character 13 becomes 10.
void SanitizeKeyEvent(InputEvent& event);

// The name of an event type code in diagnostics ("kMouseDown"), or
// "<unknown>" for a code without one.
const char* GetInputEventTypeName(int type);

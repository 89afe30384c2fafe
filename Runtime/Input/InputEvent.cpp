#include "Runtime/Input/InputEvent.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Utilities/Format.h"

namespace
{
char* CopyInputEventCommandName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const size_t size = strlen(name) + 1;
    char* copy = static_cast<char*>(KAVEX_MALLOC(kMemInput, size));
    memcpy(copy, name, size);
    return copy;
}

void FreeInputEventCommandName(char*& name)
{
    KAVEX_FREE(kMemInput, name);
    name = nullptr;
}

const char* const kInputEventTypeNames[] = {
    "kMouseDown",    "kMouseUp",        "kMouseMove",    "kMouseDrag",    "kKeyDown",      "kKeyUp",
    "kScrollWheel",  "kRepaint",        "kLayout",       "kDragUpdated",  "kDragPerform",  "kIgnore",
    "kUsed",         "kValidateCommand", "kExecuteCommand", "kContextClick"};

// The modifier bits in ascending order with their diagnostic names.
struct InputEventModifierName
{
    int bit;
    const char* name;
};
const InputEventModifierName kInputEventModifierNames[] = {
    {InputEvent::kShift, "shift "},     {InputEvent::kControl, "ctrl "},      {InputEvent::kAlt, "alt "},
    {InputEvent::kCommand, "cmd "},     {InputEvent::kNumeric, "num "},       {InputEvent::kCapsLock, "capslock "},
    {InputEvent::kFunctionKey, "fkey "}};
} // namespace

InputEvent::InputEvent(const InputEvent& other)
    : type(other.type), mousePosition(other.mousePosition), delta(other.delta), button(other.button),
      modifiers(other.modifiers), pressure(other.pressure), clickCount(other.clickCount),
      character(other.character), keyCode(other.keyCode), displayIndex(other.displayIndex),
      commandName(CopyInputEventCommandName(other.commandName)), keyRepeat(other.keyRepeat)
{
}

InputEvent& InputEvent::operator=(const InputEvent& other)
{
    if (this == &other)
        return *this;
    type = other.type;
    mousePosition = other.mousePosition;
    delta = other.delta;
    button = other.button;
    modifiers = other.modifiers;
    pressure = other.pressure;
    clickCount = other.clickCount;
    character = other.character;
    keyCode = other.keyCode;
    displayIndex = other.displayIndex;
    FreeInputEventCommandName(commandName);
    commandName = CopyInputEventCommandName(other.commandName);
    keyRepeat = other.keyRepeat;
    return *this;
}

InputEvent::~InputEvent()
{
    FreeInputEventCommandName(commandName);
}

void InputEvent::Init(int display)
{
    type = kIgnore;
    mousePosition = Vector2f(0.0f, 0.0f);
    delta = Vector2f(0.0f, 0.0f);
    button = 0;
    modifiers = 0;
    pressure = 0.0f;
    clickCount = 0;
    character = 0;
    keyCode = 0;
    displayIndex = display;
    commandName = nullptr;
    keyRepeat = false;
}

InputEvent InputEvent::CommandStringEvent(const core::string& name, bool execute)
{
    InputEvent event;
    event.type = execute ? kExecuteCommand : kValidateCommand;
    event.commandName = CopyInputEventCommandName(name.c_str());
    return event;
}

void InputEvent::SetCommandName(const char* name)
{
    FreeInputEventCommandName(commandName);
    commandName = CopyInputEventCommandName(name);
}

bool InputEvent::IsPointerEvent() const
{
    switch (type)
    {
        case kMouseDown:
        case kMouseUp:
        case kMouseMove:
        case kMouseDrag:
        case kMouseEnterWindow:
        case kMouseLeaveWindow:
            return true;
        default:
            return false;
    }
}

const char* GetInputEventTypeName(int type)
{
    if (type >= 0 && type < static_cast<int>(sizeof(kInputEventTypeNames) / sizeof(kInputEventTypeNames[0])))
        return kInputEventTypeNames[type];
    if (type == InputEvent::kMouseEnterWindow)
        return "kMouseEnterWindow";
    if (type == InputEvent::kMouseLeaveWindow)
        return "kMouseLeaveWindow";
    return "<unknown>";
}

core::string InputEvent::GetDebugText() const
{
    core::string text = Format("Event: %s for display %d\n", GetInputEventTypeName(type), displayIndex);
    if (IsPointerEvent())
    {
        text += Format("  Pos (%f, %f) \t   Delta: (%f, %f)\n", mousePosition.x, mousePosition.y, delta.x, delta.y);
        text += Format("  Button: %d", button);
        text += Format("  Click count: %d", clickCount);
    }
    else if (type == kKeyDown || type == kKeyUp || type == kScrollWheel)
    {
        if (character < 32 || character > 127)
            text += Format("  character: code %d\n", character);
        else
            text += Format("  character: '%c'\n", character);
        text += Format("  keycode: '%d'\n", keyCode);
        text += Format("  keyRepeat: %s\n", keyRepeat ? "true" : "false");
    }
    text += "  Mod: ";
    for (const InputEventModifierName& modifier : kInputEventModifierNames)
        if ((modifiers & modifier.bit) != 0)
            text += modifier.name;
    if (modifiers == 0)
        text += "none ";
    text += "\n";
    return text;
}

void InputEvent::Debug() const
{
    printf_console("%s", GetDebugText().c_str());
}

void SanitizeKeyEvent(InputEvent& event)
{
    if ((event.modifiers & InputEvent::kControl) != 0)
        event.character = 0;
    const int key = event.keyCode;
    if (key >= kKeyKeypad0 && key <= kKeyKeypadEquals)
        event.modifiers &= ~InputEvent::kFunctionKey;
    if ((key >= kKeyUpArrow && key <= kKeyF15 && key != kKeyInsert) || key == kKeyDelete || key == kKeyBackspace)
    {
        event.modifiers |= InputEvent::kFunctionKey;
        event.character = 0;
    }
    else if (event.character == 13)
        event.character = 10;
}

#pragma once

#include "Runtime/Core/Containers/String.h"

// Key codes: every key, mouse button and joystick button has a number from 0
// to 569, the numbering of the stored input settings, the key queries and
// the script-facing key codes.
//
//   8 .. 127     the keys whose code is their ASCII character (letters are
//                lower case; 'A' to 'Z' and '%' have no key)
//   160 .. 255   "world 0" to "world 95"
//   256 .. 322   keypad, arrows, editing, function and modifier keys
//   323 .. 329   "mouse 0" to "mouse 6"
//   330 .. 349   "joystick button 0" to "joystick button 19": that button
//                of any joystick
//   350 .. 569   "joystick J button B" for joysticks 1 to 11, buttons 0 to
//                19: code = 330 + 20 * J + B
//
// Codes without a name (0 among them) have the empty name.
enum
{
    kKeyCodeCount = 570,
    kKeyBackspace = 8,
    kKeyTab = 9,
    kKeyReturn = 13,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyDelete = 127,
    kKeyFirstWorld = 160,
    kKeyKeypad0 = 256,
    kKeyKeypadEquals = 272,
    kKeyUpArrow = 273,
    kKeyInsert = 277,
    kKeyF15 = 296,
    kKeyFirstMouseButton = 323,
    kMouseButtonCount = 7,
    kKeyFirstAnyJoystickButton = 330,
    kKeyFirstJoystickButton = 350,
    kJoystickButtonCount = 20,
    kMaxJoystickNumber = 11
};

// The name of a key code; the empty string for a code outside 0 to 569 or
// without a name. Needs nothing set up.
core::string KeyToString(int key);

// The code of a key name: exact, case-sensitive match; 0 for the empty name
// and for a name no key has. Main thread (it builds the name map on first
// use when the input manager's class set-up has not run).
int StringToKey(const char* name);
inline int StringToKey(const core::string& name)
{
    return StringToKey(name.c_str());
}

// "joystick J button B" when joystick J is not 0, else "joystick button B".
core::string GetJoystickButtonName(int joystick, int button);
// The key of that name; 0 when no key has it (joystick above 11, button
// above 19, negative numbers).
int JoystickButtonToKey(int joystick, int button);

// Typed characters as the text queries report them: 3 (enter) and 13
// (return) become 10; 127 (delete) becomes 8 (backspace); every other unit
// is returned as it is.
unsigned short NormalizeInputCharacter(unsigned short character);

// Builds the name-to-code map from the name table, once per process; later
// calls return at once. CleanupKeyNameMapping frees it (a later lookup
// builds it again).
void SetupKeyNameMapping();
void CleanupKeyNameMapping();

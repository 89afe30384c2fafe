#include "Runtime/Input/KeyCodes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
enum
{
    // "joystick 11 button 19" and its terminator fit.
    kKeyNameCapacity = 24
};

// The names of the keys that are not formed from a number, by code.
struct FixedKeyName
{
    int code;
    const char* name;
};
const FixedKeyName kFixedKeyNames[] = {
    {8, "backspace"},     {9, "tab"},          {12, "clear"},         {13, "return"},       {19, "pause"},
    {27, "escape"},       {32, "space"},       {127, "delete"},       {266, "[.]"},         {267, "[/]"},
    {268, "[*]"},         {269, "[-]"},        {270, "[+]"},          {271, "enter"},       {272, "equals"},
    {273, "up"},          {274, "down"},       {275, "right"},        {276, "left"},        {277, "insert"},
    {278, "home"},        {279, "end"},        {280, "page up"},      {281, "page down"},   {300, "numlock"},
    {301, "caps lock"},   {302, "scroll lock"}, {303, "right shift"}, {304, "left shift"},  {305, "right ctrl"},
    {306, "left ctrl"},   {307, "right alt"},  {308, "left alt"},     {309, "right cmd"},   {310, "left cmd"},
    {311, "left super"},  {312, "right super"}, {313, "alt gr"},      {314, "compose"},     {315, "help"},
    {316, "print screen"}, {317, "sys req"},   {318, "break"},        {319, "menu"},        {320, "power"},
    {321, "euro"},        {322, "undo"}};

// The 570 names, built once from the ranges of the numbering.
struct KeyNameTable
{
    char names[kKeyCodeCount][kKeyNameCapacity];

    KeyNameTable()
    {
        memset(names, 0, sizeof(names));
        for (const FixedKeyName& entry : kFixedKeyNames)
            snprintf(names[entry.code], kKeyNameCapacity, "%s", entry.name);
        // Printable ASCII punctuation and digits name themselves; '%' and
        // the upper-case letters have no key.
        for (int code = 33; code <= 64; ++code)
            if (code != '%')
                names[code][0] = static_cast<char>(code);
        for (int code = 91; code <= 122; ++code)
            names[code][0] = static_cast<char>(code);
        for (int code = kKeyFirstWorld; code <= 255; ++code)
            snprintf(names[code], kKeyNameCapacity, "world %d", code - kKeyFirstWorld);
        for (int digit = 0; digit <= 9; ++digit)
            snprintf(names[kKeyKeypad0 + digit], kKeyNameCapacity, "[%d]", digit);
        for (int function = 1; function <= 15; ++function)
            snprintf(names[281 + function], kKeyNameCapacity, "f%d", function);
        for (int button = 0; button < kMouseButtonCount; ++button)
            snprintf(names[kKeyFirstMouseButton + button], kKeyNameCapacity, "mouse %d", button);
        for (int button = 0; button < kJoystickButtonCount; ++button)
            snprintf(names[kKeyFirstAnyJoystickButton + button], kKeyNameCapacity, "joystick button %d", button);
        for (int joystick = 1; joystick <= kMaxJoystickNumber; ++joystick)
            for (int button = 0; button < kJoystickButtonCount; ++button)
                snprintf(names[kKeyFirstAnyJoystickButton + kJoystickButtonCount * joystick + button],
                         kKeyNameCapacity, "joystick %d button %d", joystick, button);
    }
};

const KeyNameTable& GetKeyNameTable()
{
    static const KeyNameTable table;
    return table;
}

// The name-to-code map: the named codes sorted by name (byte order), found
// by binary search. Null until set up.
struct KeyNameEntry
{
    const char* name;
    int code;
};
dynamic_array<KeyNameEntry>* gKeyNameMap = nullptr;

bool KeyNameLess(const KeyNameEntry& a, const KeyNameEntry& b)
{
    return strcmp(a.name, b.name) < 0;
}
} // namespace

core::string KeyToString(int key)
{
    if (key < 0 || key >= kKeyCodeCount)
        return core::string();
    return core::string(GetKeyNameTable().names[key]);
}

void SetupKeyNameMapping()
{
    if (gKeyNameMap != nullptr)
        return;
    const KeyNameTable& table = GetKeyNameTable();
    gKeyNameMap = new dynamic_array<KeyNameEntry>(kMemResource);
    gKeyNameMap->reserve(kKeyCodeCount);
    // Ascending code order, so that of two codes with one name the lower
    // would win; the table has no such pair.
    for (int code = 0; code < kKeyCodeCount; ++code)
        if (table.names[code][0] != '\0')
            gKeyNameMap->push_back(KeyNameEntry{table.names[code], code});
    std::stable_sort(gKeyNameMap->begin(), gKeyNameMap->end(), KeyNameLess);
}

void CleanupKeyNameMapping()
{
    delete gKeyNameMap;
    gKeyNameMap = nullptr;
}

int StringToKey(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return 0;
    SetupKeyNameMapping();
    const KeyNameEntry probe{name, 0};
    const KeyNameEntry* found = std::lower_bound(gKeyNameMap->begin(), gKeyNameMap->end(), probe, KeyNameLess);
    if (found == gKeyNameMap->end() || strcmp(found->name, name) != 0)
        return 0;
    return found->code;
}

core::string GetJoystickButtonName(int joystick, int button)
{
    char buffer[100];
    if (joystick != 0)
        snprintf(buffer, sizeof(buffer), "joystick %d button %d", joystick, button);
    else
        snprintf(buffer, sizeof(buffer), "joystick button %d", button);
    return core::string(buffer);
}

int JoystickButtonToKey(int joystick, int button)
{
    return StringToKey(GetJoystickButtonName(joystick, button).c_str());
}

unsigned short NormalizeInputCharacter(unsigned short character)
{
    switch (character)
    {
        case 3:
        case 13:
            return 10;
        case 127:
            return 8;
        default:
            return character;
    }
}

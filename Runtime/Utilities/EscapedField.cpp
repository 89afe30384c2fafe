#include "Runtime/Utilities/EscapedField.h"

bool ReadEscapedField(const char*& cursor, const char* end, bool stopAtEquals, const FieldEscapes& escapes,
                      core::string& out)
{
    while (cursor < end)
    {
        const char c = *cursor;
        if (c == '=' && stopAtEquals)
            return true;
        if (c == '\r' || (c == '\0' && escapes.nulIsDamage))
            return false;
        if (c != '\\')
        {
            out += c;
            ++cursor;
            continue;
        }
        if (cursor + 1 >= end)
            return false;
        const char letter = cursor[1];
        if (letter == '\\')
            out += '\\';
        else if (letter == 'n')
            out += '\n';
        else if (letter == 'r')
            out += '\r';
        else if (letter == '=')
            out += '=';
        else if (letter == escapes.extraLetter)
            out += escapes.extraCharacter;
        else
            return false;
        cursor += 2;
    }
    return !stopAtEquals;
}

#pragma once

#include "Runtime/Core/Containers/String.h"

// The preference stores keep one key=value pair a line. Backslash escapes
// keep a key or a value on its line and tell the '=' after the key apart:
// \\ \n \r \= in every store, and one escape that each store adds for a
// character of its own (a comment mark, a NUL).
struct FieldEscapes
{
    // The letter that, after a backslash, stands for extraCharacter.
    char extraLetter;
    char extraCharacter;
    // Whether a bare NUL in a field is damage.
    bool nulIsDamage;
};

// Appends the field that starts at cursor, unescaped, to out: up to an
// unescaped '=' when stopAtEquals (cursor is left on it), else up to end
// (cursor is left at end). False for a damaged field: a bare '\r', a bare
// NUL where the escapes forbid one, a backslash that ends the field or comes
// before a letter the escapes do not know, or no '=' when one is wanted;
// out and cursor then hold what was read before the damage.
bool ReadEscapedField(const char*& cursor, const char* end, bool stopAtEquals, const FieldEscapes& escapes,
                      core::string& out);

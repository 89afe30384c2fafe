#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Scripting/ScriptingString.h"

// A name reduced to the CRC-32 of its UTF-8 bytes. The text is not kept;
// the empty name has id 0.
struct PropertyName
{
    int32_t id = 0;

    // The name is gone, so only the id can be shown: "UNKNOWN:<id>".
    core::string ToString() const;
};

// 0 for null; otherwise the CRC of the bytes before the terminator.
PropertyName PropertyNameFromString(const char* name);
// 0 for no string. Pure ASCII units are hashed by their low bytes, anything
// else through the UTF-8 form, so both give the id of the same UTF-8 name.
PropertyName PropertyNameFromString(const ICallString& name);

#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The view of a managed string passed to an internal call: it holds the
// runtime's string object and reads it in place. The characters stay valid
// only while the string lives, that is within the internal call that handed
// it over. The readers answer as the backend functions of the same role
// (scripting_icall_string_utf16_code_units, _get_raw_char_buffer,
// _to_utf8) do for every well-formed string; they read the string's layout
// themselves because the utilities that take script strings sit below the
// backend's layer.
class ICallString
{
public:
    explicit ICallString(ScriptingStringPtr string) : m_String(string) {}

    bool IsNull() const { return m_String == nullptr; }
    ScriptingStringPtr GetScriptingString() const { return m_String; }

    // The string's UTF-16 units in place; null for no string.
    const uint16_t* GetRawCharBuffer() const { return m_String != nullptr ? MonoStringChars(m_String) : nullptr; }
    // The count of UTF-16 units; 0 for no string.
    int Utf16CodeUnits() const { return m_String != nullptr ? MonoStringLength(m_String) : 0; }
    // A UTF-8 copy (unpaired surrogates are encoded as they are); empty for
    // no string.
    core::string ToUTF8() const;

private:
    ScriptingStringPtr m_String;
};

#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Scripting/ScriptingTypes.h"

// The view of a managed string passed to an internal call. The characters
// are read in place and stay valid only while the string lives, that is
// within the internal call that handed it over.
class ICallString
{
public:
    explicit ICallString(ScriptingStringPtr string) : m_String(string) {}

    bool IsNull() const { return m_String == nullptr; }
    ScriptingStringPtr GetScriptingString() const { return m_String; }

    // The string's UTF-16 units; null for no string.
    const uint16_t* GetRawCharBuffer() const { return m_String != nullptr ? MonoStringChars(m_String) : nullptr; }
    // The count of UTF-16 units; 0 for no string.
    int Utf16CodeUnits() const { return m_String != nullptr ? MonoStringLength(m_String) : 0; }
    // The UTF-8 form (unpaired surrogates are encoded as they are); empty for
    // no string.
    core::string ToUTF8() const;

private:
    ScriptingStringPtr m_String;
};

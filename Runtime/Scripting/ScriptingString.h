#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"

// Managed (script) strings as native code sees them.
//
// Until the script runtime is loaded here, a managed string is laid out the
// way the runtime lays it out (an object header of two pointers, a signed
// 32-bit count of UTF-16 code units, then the units, zero-terminated) but
// lives on the engine heap: nothing collects it, so whoever creates one
// releases it with FreeScriptingString.
struct ScriptingStringObject
{
    void* vtable;
    void* synchronisation;
    int32_t length;
    uint16_t firstChar[1];
};

// A managed string; null stands for no string.
typedef ScriptingStringObject* ScriptingStringPtr;

// A new managed string holding the units of the zero-terminated UTF-16
// `text` (without its terminator). A null text gives the empty string.
ScriptingStringPtr MonoStringNewUTF16(const unsigned short* text);

// Releases a string made by MonoStringNewUTF16; null is ignored.
void FreeScriptingString(ScriptingStringPtr string);

// The view of a managed string passed to an internal call. The characters
// are read in place and stay valid only while the string lives.
class ICallString
{
public:
    explicit ICallString(ScriptingStringPtr string) : m_String(string) {}

    bool IsNull() const { return m_String == nullptr; }
    ScriptingStringPtr GetScriptingString() const { return m_String; }

    // The string's UTF-16 units; null for no string.
    const uint16_t* GetRawCharBuffer() const { return m_String != nullptr ? m_String->firstChar : nullptr; }
    // The count of UTF-16 units; 0 for no string.
    int Utf16CodeUnits() const { return m_String != nullptr ? m_String->length : 0; }
    // The UTF-8 form (unpaired surrogates are encoded as they are); empty for
    // no string.
    core::string ToUTF8() const;

private:
    ScriptingStringPtr m_String;
};

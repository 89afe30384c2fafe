#include "Runtime/Scripting/ScriptingString.h"

#include <cstddef>
#include <cstring>

#include "External/Unicode/UTF8.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"

ScriptingStringPtr MonoStringNewUTF16(const unsigned short* text)
{
    size_t length = 0;
    if (text != nullptr)
        while (text[length] != 0)
            ++length;
    // The object ends with room for the terminator.
    const size_t bytes = offsetof(ScriptingStringObject, firstChar) + (length + 1) * sizeof(uint16_t);
    ScriptingStringObject* string = static_cast<ScriptingStringObject*>(KAVEX_MALLOC(kMemMono, bytes));
    string->vtable = nullptr;
    string->synchronisation = nullptr;
    string->length = static_cast<int32_t>(length);
    uint16_t* chars = string->firstChar;
    if (length != 0)
        memcpy(chars, text, length * sizeof(uint16_t));
    chars[length] = 0;
    return string;
}

void FreeScriptingString(ScriptingStringPtr string)
{
    if (string != nullptr)
        KAVEX_FREE(kMemMono, string);
}

core::string ICallString::ToUTF8() const
{
    core::string utf8;
    const int units = Utf16CodeUnits();
    if (units > 0)
        ConvertUTF16toUTF8(GetRawCharBuffer(), units, utf8);
    return utf8;
}

#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Scripting/ScriptingString.h"

typedef uint16_t UTF16;

// A UTF-16 text that either owns its units (allocated under `label`,
// alignment 16) or borrows them in place from a managed string. Borrowed
// units stay valid only while that string lives, that is within the
// internal call or GUI pass that handed it over; they are never freed here.
// The text is not zero-terminated; an empty text has no units at all.
struct UTF16String
{
    UTF16* text;
    int32_t length;
    bool owns;
    MemLabelId label;

    explicit UTF16String(const MemLabelId& memLabel = kMemUTF16String)
        : text(nullptr), length(0), owns(false), label(memLabel)
    {
    }
    // Borrows the string's units; a null or empty string gives an empty text.
    UTF16String(ScriptingStringPtr string, const MemLabelId& memLabel);
    // Converts UTF-8 into one unit per input byte of room. A null or empty
    // source gives an empty text; a rejected source gives length 0 (the
    // buffer is still owned).
    UTF16String(const char* utf8, const MemLabelId& memLabel);
    // An owning copy under `memLabel`; an empty source gives an empty text.
    UTF16String(const UTF16String& other, const MemLabelId& memLabel);
    ~UTF16String();

    // Copying goes through CopyString, which says which label the copy takes.
    UTF16String(const UTF16String&) = delete;
    UTF16String& operator=(const UTF16String&) = delete;

    // These three first free the owned text.
    void CopyString(const UTF16String& other); // keeps this object's label
    void BorrowString(ScriptingStringPtr string);
    // `units` must have been allocated under this object's label (see
    // AllocateUTF16Memory); it becomes owned.
    void TakeOverPreAllocatedUTF16Bytes(UTF16* units, int32_t unitCount);

    // A new managed string with the same units; null for an empty text.
    ScriptingStringPtr GetScriptingString() const;

private:
    void FreeOwned();
    void Borrow(ScriptingStringPtr string);
    void CopyFrom(const UTF16String& other);
};

// Converts as the UTF-8 constructor does, under kMemUTF16String, and hands
// the result to `target` (whose label becomes kMemUTF16String, so that it
// frees the buffer under the label it was taken with).
void UTF8ToUTF16String(const char* utf8, UTF16String& target);

extern "C" {
// `byteCount` bytes under `label`, alignment 16, for
// UTF16String::TakeOverPreAllocatedUTF16Bytes.
void* AllocateUTF16Memory(size_t byteCount, MemLabelId label);
void UTF16String_TakeOverPreAllocatedUTF16Bytes(UTF16String& target, UTF16* units, int32_t unitCount);
}

// ASCII fast paths.
// Whether all `count` units are below 128 (true for none).
bool IsUtf16InAsciiRange(const UTF16* units, int count);
// Copies units to bytes while they are below 128. True when all `count` were
// copied; false at the first unit of 128 or more, with the units before it
// already written. Writes no terminator.
bool FastTestAndConvertUtf16ToAscii(char* destination, const UTF16* units, int count);
// The low byte of every unit, unchecked, without a terminator.
void fastUtf16ToAscii(char* destination, const UTF16* units, int count);

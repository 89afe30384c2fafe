#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/StringFwd.h"

// A 128-bit identifier of four 32-bit words. The all-zero value is the empty
// GUID. Its text is 32 lower-case hexadecimal digits, eight per word, each
// word written least significant digit first.
struct KavexGUID
{
    uint32_t data[4];

    KavexGUID() : data{0, 0, 0, 0} {}
    KavexGUID(uint32_t a, uint32_t b, uint32_t c, uint32_t d) : data{a, b, c, d} {}

    // Fills the GUID with 16 fresh random bytes (a version 4 UUID), in byte
    // order: bytes 0 to 3 are data[0] as laid out in memory, and so on.
    void Init();
    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }

    // Stored as the four words in order, under the type name "GUID".
    static const char* GetTypeString() { return "GUID"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(data[0], "data[0]");
        transfer.Transfer(data[1], "data[1]");
        transfer.Transfer(data[2], "data[2]");
        transfer.Transfer(data[3], "data[3]");
    }

    friend bool operator==(const KavexGUID& a, const KavexGUID& b)
    {
        return a.data[0] == b.data[0] && a.data[1] == b.data[1] && a.data[2] == b.data[2] && a.data[3] == b.data[3];
    }
    friend bool operator!=(const KavexGUID& a, const KavexGUID& b) { return !(a == b); }
};

const size_t kGUIDStringLength = 32;

KavexGUID GenerateGUID();
// Writes the 32 characters without a terminating zero.
void GUIDToString(const KavexGUID& guid, char* buffer);
core::string GUIDToString(const KavexGUID& guid);
// The same 32 characters split 8-4-4-4-12 by hyphens; write-only.
core::string GUIDToStringWithHyphens(const KavexGUID& guid);
// Exactly 32 hexadecimal digits of either case; anything else gives the
// empty GUID.
KavexGUID StringToGUID(const char* text, size_t length);
KavexGUID StringToGUID(const core::string& text);
// Orders GUIDs by their text.
bool CompareGUIDStringLess(const KavexGUID& a, const KavexGUID& b);

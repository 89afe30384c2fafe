#include "Runtime/Utilities/KavexGUID.h"

#include <cerrno>
#include <cstring>
#include <sys/random.h>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Format.h"

namespace
{
const char kHexDigits[] = "0123456789abcdef";

// Digit values of every byte; -1 marks a byte that is no hexadecimal digit.
struct HexTable
{
    signed char value[256];

    constexpr HexTable() : value()
    {
        for (int i = 0; i < 256; ++i)
            value[i] = -1;
        for (int i = 0; i < 10; ++i)
            value['0' + i] = static_cast<signed char>(i);
        for (int i = 0; i < 6; ++i)
        {
            value['a' + i] = static_cast<signed char>(10 + i);
            value['A' + i] = static_cast<signed char>(10 + i);
        }
    }
};

constexpr HexTable kHexTable;

void FillRandom(unsigned char* bytes, size_t count)
{
    size_t done = 0;
    while (done < count)
    {
        const ssize_t got = getrandom(bytes + done, count - done, 0);
        if (got < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        done += static_cast<size_t>(got);
    }
}
} // namespace

void KavexGUID::Init()
{
    unsigned char bytes[16] = {0};
    FillRandom(bytes, sizeof(bytes));
    // Version 4 (random) and the RFC 4122 variant, as a system UUID generator
    // sets them.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
    memcpy(data, bytes, sizeof(bytes));
}

KavexGUID GenerateGUID()
{
    KavexGUID guid;
    guid.Init();
    return guid;
}

void GUIDToString(const KavexGUID& guid, char* buffer)
{
    for (int word = 0; word < 4; ++word)
        for (int k = 0; k < 8; ++k)
            buffer[word * 8 + k] = kHexDigits[(guid.data[word] >> (4 * k)) & 0xF];
}

core::string GUIDToString(const KavexGUID& guid)
{
    char buffer[kGUIDStringLength];
    GUIDToString(guid, buffer);
    return core::string(buffer, kGUIDStringLength);
}

core::string GUIDToStringWithHyphens(const KavexGUID& guid)
{
    char text[kGUIDStringLength + 1];
    GUIDToString(guid, text);
    text[kGUIDStringLength] = '\0';
    return Format("%.8s-%.4s-%.4s-%.4s-%.12s", text, text + 8, text + 12, text + 16, text + 20);
}

KavexGUID StringToGUID(const char* text, size_t length)
{
    KavexGUID guid;
    if (length != kGUIDStringLength)
        return guid;
    uint32_t words[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < kGUIDStringLength; ++i)
    {
        const int value = kHexTable.value[static_cast<unsigned char>(text[i])];
        if (value < 0)
            return guid;
        words[i / 8] |= static_cast<uint32_t>(value) << (4 * (i % 8));
    }
    memcpy(guid.data, words, sizeof(words));
    return guid;
}

KavexGUID StringToGUID(const core::string& text)
{
    return StringToGUID(text.c_str(), text.size());
}

bool CompareGUIDStringLess(const KavexGUID& a, const KavexGUID& b)
{
    char textA[kGUIDStringLength];
    char textB[kGUIDStringLength];
    GUIDToString(a, textA);
    GUIDToString(b, textB);
    return memcmp(textA, textB, kGUIDStringLength) < 0;
}

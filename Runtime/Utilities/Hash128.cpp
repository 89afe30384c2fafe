#include "Runtime/Utilities/Hash128.h"

#include "Runtime/Core/Containers/String.h"

namespace
{
inline uint8_t HexDigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return static_cast<uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f')
        return static_cast<uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F')
        return static_cast<uint8_t>(c - 'A' + 10);
    return 0;
}
} // namespace

core::string Hash128ToString(const Hash128& hash)
{
    static const char kDigits[] = "0123456789abcdef";
    char text[32];
    for (int i = 0; i < 16; ++i)
    {
        const uint8_t b = hash.hashData.bytes[i];
        text[2 * i] = kDigits[b >> 4];
        text[2 * i + 1] = kDigits[b & 0x0F];
    }
    return core::string(text, 32);
}

core::string Hash128ToString(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3)
{
    return Hash128ToString(Hash128(w0, w1, w2, w3));
}

Hash128 StringToHash128(const char* text, size_t length)
{
    Hash128 hash;
    const size_t n = length <= 32 ? length / 2 : 16;
    for (size_t i = 0; i < n; ++i)
        hash.hashData.bytes[i] = static_cast<uint8_t>(HexDigitValue(text[2 * i]) * 16 + HexDigitValue(text[2 * i + 1]));
    return hash;
}

Hash128 StringToHash128(const core::string& text)
{
    return StringToHash128(text.c_str(), text.size());
}

#include "Runtime/Utilities/NumberConversion.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>

#include "Runtime/Core/Containers/String.h"

namespace
{
// The decimal text the C library's integer parsers read, as a sign and a
// magnitude that saturates instead of wrapping.
struct DecimalText
{
    bool negative;
    uint64_t magnitude;
    bool overflow;
};

inline bool IsCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

DecimalText ReadDecimal(const char* text)
{
    DecimalText result = {false, 0, false};
    while (IsCSpace(*text))
        ++text;
    if (*text == '+' || *text == '-')
    {
        result.negative = *text == '-';
        ++text;
    }
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        const uint64_t digit = static_cast<uint64_t>(*text - '0');
        if (result.overflow || result.magnitude > (UINT64_MAX - digit) / 10)
            result.overflow = true;
        else
            result.magnitude = result.magnitude * 10 + digit;
    }
    return result;
}

template<typename Signed>
Signed ToSigned(const DecimalText& d)
{
    typedef typename std::make_unsigned<Signed>::type Unsigned;
    const uint64_t largest = static_cast<uint64_t>(std::numeric_limits<Signed>::max());
    if (d.negative)
    {
        if (d.overflow || d.magnitude > largest + 1)
            return std::numeric_limits<Signed>::min();
        return static_cast<Signed>(static_cast<Unsigned>(0) - static_cast<Unsigned>(d.magnitude));
    }
    if (d.overflow || d.magnitude > largest)
        return std::numeric_limits<Signed>::max();
    return static_cast<Signed>(d.magnitude);
}

template<typename Unsigned>
Unsigned ToUnsigned(const DecimalText& d)
{
    const uint64_t largest = static_cast<uint64_t>(std::numeric_limits<Unsigned>::max());
    if (d.overflow || d.magnitude > largest)
        return std::numeric_limits<Unsigned>::max();
    const Unsigned value = static_cast<Unsigned>(d.magnitude);
    return d.negative ? static_cast<Unsigned>(static_cast<Unsigned>(0) - value) : value;
}

// The number formatters' buffer: 256 bytes, printed with a limit of 255.
template<typename T>
core::string PrintNumber(const char* format, T value)
{
    char buffer[256];
    snprintf(buffer, 255, format, value);
    return core::string(buffer);
}

const char kHexDigits[] = "0123456789abcdef";
} // namespace

int StringToInt(const char* text)
{
    return ToSigned<int>(ReadDecimal(text));
}

unsigned int StringToUInt32(const char* text)
{
    return ToUnsigned<unsigned int>(ReadDecimal(text));
}

long long StringToSInt64(const char* text)
{
    return ToSigned<long long>(ReadDecimal(text));
}

unsigned long long StringToUInt64(const char* text)
{
    return ToUnsigned<unsigned long long>(ReadDecimal(text));
}

float SimpleStringToFloat(const char* text, int* consumed)
{
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
    {
        negative = *p == '-';
        ++p;
    }
    double value = 0.0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = value * 10.0 + static_cast<double>(*p - '0');
    if (*p == '.')
    {
        ++p;
        double weight = 0.1;
        for (; *p >= '0' && *p <= '9'; ++p)
        {
            value += static_cast<double>(*p - '0') * weight;
            weight *= 0.1;
        }
    }
    if (negative)
        value = -value;
    if (consumed != nullptr)
        *consumed = static_cast<int>(p - text);
    return static_cast<float>(value);
}

core::string IntToString(int value)
{
    return PrintNumber("%i", value);
}

core::string UnsignedIntToString(unsigned int value)
{
    return PrintNumber("%u", value);
}

core::string Int64ToString(long long value)
{
    return PrintNumber("%lli", value);
}

core::string UnsignedInt64ToString(unsigned long long value)
{
    return PrintNumber("%llu", value);
}

core::string DoubleToString(double value)
{
    return PrintNumber("%f", value);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
core::string FloatToString(float value, const char* format)
{
    if (std::isnan(value))
        return core::string("NaN");
    if (std::isinf(value))
        return core::string(value < 0 ? "-Infinity" : "Infinity");
    return PrintNumber(format, static_cast<double>(value));
}
#pragma GCC diagnostic pop

void BytesToHexString(const void* data, size_t count, char* output)
{
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < count; ++i)
    {
        output[2 * i] = kHexDigits[bytes[i] >> 4];
        output[2 * i + 1] = kHexDigits[bytes[i] & 0xF];
    }
}

core::string BytesToHexString(const void* data, size_t count)
{
    core::string result;
    result.resize(2 * count);
    if (count != 0)
        BytesToHexString(data, count, result.begin());
    return result;
}

void HexStringToBytes(const char* text, size_t count, void* output)
{
    unsigned char* bytes = static_cast<unsigned char*>(output);
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned h = static_cast<unsigned char>(text[2 * i]);
        const unsigned l = static_cast<unsigned char>(text[2 * i + 1]);
        const unsigned high = (h * 16 - (h >= ':' ? 0x70u : 0u)) & 0xFF;
        const unsigned low = l <= '9' ? l - 0x30 : (l <= 'Z' ? l - 0x37 : l - 0x57);
        bytes[i] = static_cast<unsigned char>(high | low);
    }
}

namespace
{
core::string DigestToString(const unsigned char* digest, size_t count)
{
    core::string result;
    result.reserve(2 * count);
    for (size_t i = 0; i < count; ++i)
    {
        char pair[3];
        snprintf(pair, sizeof(pair), "%.2x", digest[i]);
        result.append(pair, 2);
    }
    return result;
}
} // namespace

core::string MD5ToString(const unsigned char* digest)
{
    return DigestToString(digest, 16);
}

core::string SHA1ToString(const unsigned char* digest)
{
    return DigestToString(digest, 20);
}

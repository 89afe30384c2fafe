#include "Runtime/Core/Containers/StringBuilder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Runtime/Core/ContainerAllocationFailure.h"
#include "Runtime/Logging/LogAssert.h"

namespace core
{
// Every block reports this allocation site.
static const char* const kStringBuilderSource = "Runtime/Core/Containers/StringBuilder";

size_t StringBuilder::CheckedBlockSize(size_t blockSize)
{
    // Blocks without room would make every append open blocks forever.
    if (blockSize == 0)
    {
        FatalErrorString("A string builder needs a block size of at least 1 byte");
        abort();
    }
    return blockSize;
}

StringBuilder::StringBuilder(const char* text, const MemLabelId& label, size_t blockSize)
    : m_ClosedLength(0), m_BlockSize(CheckedBlockSize(blockSize)), m_Blocks(SetCurrentMemoryOwner(label))
{
    append(text);
}

StringBuilder::StringBuilder(const core::string& text, const MemLabelId& label, size_t blockSize)
    : m_ClosedLength(0), m_BlockSize(CheckedBlockSize(blockSize)), m_Blocks(SetCurrentMemoryOwner(label))
{
    append(text.c_str(), text.size());
}

char* StringBuilder::OpenBlock(char*& cursor)
{
    const MemLabelId& label = m_Blocks.get_memory_label();
    char* data = static_cast<char*>(
        malloc_internal(m_BlockSize, 16, label, kAllocateOptionNone, kStringBuilderSource, __LINE__));
    if (data == nullptr)
        FatalContainerAllocationFailure(label, m_BlockSize, kStringBuilderSource, __LINE__);
    if (!m_Blocks.empty())
        m_ClosedLength += m_Blocks.back().used;
    const Block block = {data, 0, m_BlockSize};
    m_Blocks.push_back(block);
    cursor = data + m_BlockSize;
    return data;
}

// ---- Number texts ----------------------------------------------------------
// Each conversion writes exactly what printf writes for its format, without
// going through printf where the result can be computed exactly.

namespace
{
const char kDigitPairs[] = "00010203040506070809"
                           "10111213141516171819"
                           "20212223242526272829"
                           "30313233343536373839"
                           "40414243444546474849"
                           "50515253545556575859"
                           "60616263646566676869"
                           "70717273747576777879"
                           "80818283848586878889"
                           "90919293949596979899";

// Writes the digits of value so that they end at end; returns their start.
char* FormatDecimalBackwards(uint64_t value, char* end)
{
    while (value >= 100)
    {
        const unsigned pair = static_cast<unsigned>(value % 100) * 2;
        value /= 100;
        end -= 2;
        end[0] = kDigitPairs[pair];
        end[1] = kDigitPairs[pair + 1];
    }
    if (value >= 10)
    {
        const unsigned pair = static_cast<unsigned>(value) * 2;
        end -= 2;
        end[0] = kDigitPairs[pair];
        end[1] = kDigitPairs[pair + 1];
    }
    else
        *--end = static_cast<char>('0' + value);
    return end;
}

// The longest text a conversion gives: printf's result in a 255-byte buffer.
const size_t kNumberBufferSize = 255;

struct NumberText
{
    char buffer[kNumberBufferSize];
    const char* text;
    size_t length;
};

void FormatUnsigned(uint64_t value, bool negative, NumberText& out)
{
    char* end = out.buffer + 32;
    char* start = FormatDecimalBackwards(value, end);
    if (negative)
        *--start = '-';
    out.text = start;
    out.length = static_cast<size_t>(end - start);
}

void FormatSigned(long long value, NumberText& out)
{
    // The magnitude of the smallest value does not fit the signed type.
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    FormatUnsigned(magnitude, negative, out);
}

void FormatWithPrintf(double value, NumberText& out)
{
    const int written = snprintf(out.buffer, kNumberBufferSize, "%f", value);
    out.text = out.buffer;
    out.length = written < 0 ? 0 : (static_cast<size_t>(written) < kNumberBufferSize ? written : kNumberBufferSize - 1);
}

// "%f": the exact binary value rounded to six decimals, ties to even, as the
// C library does in the default rounding mode. Values whose integer part
// does not fit 64 bits, infinities and NaN go to the C library.
void FormatFixed6(double value, NumberText& out)
{
    uint64_t bits;
    memcpy(&bits, &value, sizeof(bits));
    const bool negative = (bits >> 63) != 0;
    const int biasedExponent = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t(1) << 52) - 1);
    if (biasedExponent == 0x7FF)
    {
        FormatWithPrintf(value, out);
        return;
    }
    int exponent; // value = mantissa * 2^exponent
    if (biasedExponent == 0)
        exponent = -1074;
    else
    {
        mantissa |= uint64_t(1) << 52;
        exponent = biasedExponent - 1075;
    }

    uint64_t integerPart;
    uint64_t fraction; // millionths, 0 to 999999
    if (exponent >= 0)
    {
        if (exponent > 10) // 2^63 and above
        {
            FormatWithPrintf(value, out);
            return;
        }
        integerPart = mantissa << exponent;
        fraction = 0;
    }
    else
    {
        const int shift = -exponent;
        uint64_t fractionBits;
        if (shift < 64)
        {
            integerPart = mantissa >> shift;
            fractionBits = mantissa & ((uint64_t(1) << shift) - 1);
        }
        else
        {
            integerPart = 0;
            fractionBits = mantissa;
        }
        fraction = 0;
        if (shift < 128) // smaller values round to zero
        {
            typedef unsigned __int128 uint128;
            const uint128 scaled = static_cast<uint128>(fractionBits) * 1000000u;
            fraction = static_cast<uint64_t>(scaled >> shift);
            const uint128 remainder = scaled - (static_cast<uint128>(fraction) << shift);
            const uint128 half = static_cast<uint128>(1) << (shift - 1);
            if (remainder > half || (remainder == half && (fraction & 1) != 0))
                ++fraction;
            if (fraction == 1000000)
            {
                fraction = 0;
                ++integerPart;
            }
        }
    }

    char* end = out.buffer + 40;
    for (int i = 0; i < 6; i += 2)
    {
        const unsigned pair = static_cast<unsigned>(fraction % 100) * 2;
        fraction /= 100;
        end -= 2;
        end[0] = kDigitPairs[pair];
        end[1] = kDigitPairs[pair + 1];
    }
    *--end = '.';
    char* start = FormatDecimalBackwards(integerPart, end);
    if (negative)
        *--start = '-';
    out.text = start;
    out.length = static_cast<size_t>(out.buffer + 40 - start);
}
} // namespace

StringBuilder& StringBuilder::append(signed char value)
{
    return append(static_cast<int>(value));
}

StringBuilder& StringBuilder::append(unsigned char value)
{
    return append(static_cast<unsigned int>(value));
}

StringBuilder& StringBuilder::append(short value)
{
    return append(static_cast<int>(value));
}

StringBuilder& StringBuilder::append(unsigned short value)
{
    return append(static_cast<unsigned int>(value));
}

StringBuilder& StringBuilder::append(int value)
{
    NumberText number;
    FormatSigned(value, number);
    return AppendNumberText(number.text, number.length);
}

StringBuilder& StringBuilder::append(unsigned int value)
{
    NumberText number;
    FormatUnsigned(value, false, number);
    return AppendNumberText(number.text, number.length);
}

StringBuilder& StringBuilder::append(long long value)
{
    NumberText number;
    FormatSigned(value, number);
    return AppendNumberText(number.text, number.length);
}

StringBuilder& StringBuilder::append(unsigned long long value)
{
    NumberText number;
    FormatUnsigned(value, false, number);
    return AppendNumberText(number.text, number.length);
}

StringBuilder& StringBuilder::append(float value)
{
    return append(static_cast<double>(value));
}

StringBuilder& StringBuilder::append(double value)
{
    NumberText number;
    FormatFixed6(value, number);
    return AppendNumberText(number.text, number.length);
}
} // namespace core

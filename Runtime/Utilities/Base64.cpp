#include "Runtime/Utilities/Base64.h"

#include "Runtime/Core/Containers/String.h"

namespace
{
constexpr char to64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

const uint8_t kSkip = 255;
const uint8_t kEndMarker = 254;

struct DecodeTable
{
    uint8_t v[256];
};

constexpr DecodeTable MakeFrom64()
{
    DecodeTable table{};
    for (int i = 0; i < 256; ++i)
        table.v[i] = kSkip;
    for (int i = 0; i < 64; ++i)
        table.v[static_cast<uint8_t>(to64[i])] = static_cast<uint8_t>(i);
    table.v[static_cast<uint8_t>('=')] = kEndMarker;
    return table;
}

constexpr DecodeTable from64 = MakeFrom64();
} // namespace

void Base64Encode(const uint8_t* data, size_t length, core::string& output, int32_t lineLength,
                  const core::string& lineSeparator)
{
    output.clear();
    size_t count = (length + 2) / 3 * 4;
    size_t reserved = count;
    if (lineLength != 0 && count != 0)
        reserved += ((count - 1) / static_cast<size_t>(lineLength) + 1) * lineSeparator.size();
    output.reserve(reserved);

    const int32_t groupsPerLine = lineLength / 4;
    int32_t groupsOnLine = 0;
    size_t i = 0;
    while (i < length)
    {
        if (groupsOnLine == groupsPerLine)
        {
            output.append(lineSeparator);
            groupsOnLine = 0;
        }
        const size_t left = length - i;
        const uint8_t b0 = data[i];
        const uint8_t b1 = left > 1 ? data[i + 1] : 0;
        const uint8_t b2 = left > 2 ? data[i + 2] : 0;
        char group[4];
        group[0] = to64[b0 >> 2];
        group[1] = to64[((b0 & 3) << 4) | (b1 >> 4)];
        if (left == 1)
        {
            group[2] = '=';
            group[3] = '=';
            output.append(group, 4);
            break;
        }
        if (left == 2)
        {
            group[2] = to64[(b1 & 0x0F) << 2];
            group[3] = '=';
            output.append(group, 4);
            break;
        }
        group[2] = to64[((b1 & 0x0F) << 2) | (b2 >> 6)];
        group[3] = to64[b2 & 0x3F];
        output.append(group, 4);
        ++groupsOnLine;
        i += 3;
    }
    if (!output.empty())
        output.append(lineSeparator);
}

size_t Base64Decode(const char* text, size_t textLength, uint8_t* output, size_t outputCapacity)
{
    if (outputCapacity == 0 || textLength == 0)
        return 0;

    size_t written = 0;
    size_t pos = 0;
    for (;;)
    {
        uint8_t v[4] = {0, 0, 0, 0};
        int collected = 0;
        bool sawEndMarker = false;
        while (collected < 4 && pos < textLength)
        {
            const uint8_t value = from64.v[static_cast<uint8_t>(text[pos++])];
            if (value == kSkip)
                continue;
            if (value == kEndMarker)
            {
                sawEndMarker = true;
                break;
            }
            v[collected++] = value;
        }
        const bool textEnded = pos >= textLength;

        if (collected == 4 && outputCapacity >= 3)
        {
            output[written++] = static_cast<uint8_t>(v[0] << 2 | v[1] >> 4);
            output[written++] = static_cast<uint8_t>(v[1] << 4 | v[2] >> 2);
            output[written++] = static_cast<uint8_t>(v[2] << 6 | v[3]);
            outputCapacity -= 3;
            if (outputCapacity == 0 || textEnded)
                return written;
            continue;
        }
        if (collected <= 1)
        {
            // A single leftover value carries less than a byte.
            if (sawEndMarker && !textEnded)
                continue;
            return written;
        }
        // Two or three values at the end of the data, or a full group that
        // no longer fits: write what the capacity allows and stop.
        output[written++] = static_cast<uint8_t>(v[0] << 2 | v[1] >> 4);
        if (outputCapacity > 1 && collected > 2)
            output[written++] = static_cast<uint8_t>(v[1] << 4 | v[2] >> 2);
        return written;
    }
}

size_t Base64Decode(const core::string& text, uint8_t* output, size_t outputCapacity)
{
    return Base64Decode(text.c_str(), text.size(), output, outputCapacity);
}

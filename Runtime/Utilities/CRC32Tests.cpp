#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
uint32_t Checksum(const char* text, size_t length)
{
    return CRCDone(CRCFeed(CRCBegin(), reinterpret_cast<const uint8_t*>(text), length));
}

// One byte a step through the published table: the reference the sliced
// update must agree with.
uint32_t BytewiseFeed(uint32_t crc, const uint8_t* data, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        crc = (crc >> 8) ^ crc32_table[(crc ^ data[i]) & 0xFF];
    return crc;
}
} // namespace

UNIT_TEST_SUITE(CRC32)
{
    PARAMETRIC_TEST_SOURCE(Checksum_IsStandardValue, (core::string, int, unsigned))
    {
        testCase.WithValues(core::string("123456789"), 9, 0xCBF43926u);
        testCase.WithValues(core::string(""), 0, 0u);
        testCase.WithValues(core::string("a"), 1, 0xE8B7BE43u);
        testCase.WithValues(core::string("The quick brown fox jumps over the lazy dog"), 43, 0x414FA339u);
    }
    PARAMETRIC_TEST(Checksum_IsStandardValue, (core::string text, int length, unsigned expected))
    {
        CHECK_EQUAL(expected, Checksum(text.c_str(), static_cast<size_t>(length)));
    }

    TEST(Table_HoldsPublishedEntries)
    {
        CHECK_EQUAL(0u, crc32_table[0]);
        CHECK_EQUAL(0x77073096u, crc32_table[1]);
        CHECK_EQUAL(0xEDB88320u, crc32_table[128]);
        CHECK_EQUAL(0x2D02EF8Du, crc32_table[255]);
    }

    TEST(FeedInPieces_GivesSameChecksumAsAtOnce)
    {
        const uint8_t* text = reinterpret_cast<const uint8_t*>("123456789");
        uint32_t crc = CRCFeed(CRCBegin(), text, 4);
        crc = CRCFeed(crc, text + 4, 5);
        CHECK_EQUAL(0xCBF43926u, CRCDone(crc));
        CHECK_EQUAL(crc, CRCFeed(crc, text, 0));
    }

    TEST(Feed_AgreesWithBytewiseTable_AtEveryLengthAndAlignment)
    {
        std::vector<uint8_t> data(300);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 131 + 7);
        for (size_t offset = 0; offset < 8; ++offset)
            for (size_t length = 0; length + offset <= data.size(); length += 7)
                CHECK_EQUAL(BytewiseFeed(0x12345678u, &data[offset], length),
                            CRCFeed(0x12345678u, &data[offset], length));
    }

    // Long inputs run through the folding path where the processor has it:
    // every lane count, tails of each size and running values of any kind.
    TEST(Feed_AgreesWithBytewiseTable_OverLongRandomBuffers)
    {
        std::vector<uint8_t> data(70000);
        uint32_t state = 0x9E3779B9u;
        for (uint8_t& b : data)
        {
            state = state * 1664525u + 1013904223u;
            b = static_cast<uint8_t>(state >> 24);
        }
        const size_t lengths[] = {64, 65, 79, 80, 127, 128, 129, 191, 192, 255, 1000, 4096, 65536 + 13, 70000};
        const uint32_t starts[] = {0xFFFFFFFFu, 0u, 0x80000001u};
        for (uint32_t start : starts)
            for (size_t length : lengths)
                CHECK_EQUAL(BytewiseFeed(start, data.data(), length), CRCFeed(start, data.data(), length));
    }
}

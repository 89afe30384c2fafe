#include <cstring>
#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Base64.h"

namespace
{
core::string Encode(const char* bytes, size_t length, int lineLength = 0, const char* separator = "")
{
    core::string output("left over");
    Base64Encode(reinterpret_cast<const uint8_t*>(bytes), length, output, lineLength, core::string(separator));
    return output;
}

core::string Decode(const char* text, size_t textLength, size_t capacity)
{
    uint8_t buffer[64];
    memset(buffer, 0xEE, sizeof(buffer));
    const size_t written = Base64Decode(text, textLength, buffer, capacity);
    for (size_t i = written; i < sizeof(buffer); ++i)
        if (buffer[i] != 0xEE)
            return "wrote past its count";
    return core::string(reinterpret_cast<const char*>(buffer), written);
}
} // namespace

UNIT_TEST_SUITE(Base64)
{
    PARAMETRIC_TEST_SOURCE(Encode_Groups, (core::string, core::string))
    {
        testCase.WithValues(core::string("abc"), core::string("YWJj"));
        testCase.WithValues(core::string("ab"), core::string("YWI="));
        testCase.WithValues(core::string("a"), core::string("YQ=="));
        testCase.WithValues(core::string(""), core::string(""));
        testCase.WithValues(core::string("\xff\xfe\x80"), core::string("//6A"));
    }
    PARAMETRIC_TEST(Encode_Groups, (core::string bytes, core::string expected))
    {
        CHECK_EQUAL(expected, Encode(bytes.c_str(), bytes.size()));
        CHECK_EQUAL(expected + (expected.empty() ? "" : "\n"), Encode(bytes.c_str(), bytes.size(), 76, "\n"));
    }

    TEST(Encode_BreaksLinesAndEndsEveryLineWithSeparator)
    {
        std::vector<char> data(58, 'x');
        const core::string one = Encode(data.data(), 57, 76, "\n");
        CHECK_EQUAL(77u, one.size());
        CHECK_EQUAL(76u, one.find('\n'));
        const core::string two = Encode(data.data(), 58, 76, "\n");
        CHECK_EQUAL(76u + 1 + 4 + 1, two.size());
        CHECK_EQUAL('\n', two.c_str()[76]);
        CHECK_EQUAL('\n', two.c_str()[two.size() - 1]);
        // A line length that is no multiple of 4 holds whole groups only.
        CHECK_EQUAL(core::string("YWJj\r\nYWJj\r\n"), Encode("abcabc", 6, 7, "\r\n"));
    }

    PARAMETRIC_TEST_SOURCE(Decode_Text, (core::string, int, core::string))
    {
        testCase.WithValues(core::string("YWJj"), 64, core::string("abc"));
        testCase.WithValues(core::string("YWI="), 64, core::string("ab"));
        testCase.WithValues(core::string("YQ=="), 64, core::string("a"));
        testCase.WithValues(core::string("Y W\nJ\r\nj"), 64, core::string("abc"));
        testCase.WithValues(core::string("Y\x80W\xffJj"), 64, core::string("abc"));
        testCase.WithValues(core::string("YWJj"), 2, core::string("ab"));
        testCase.WithValues(core::string("YWJj"), 1, core::string("a"));
        testCase.WithValues(core::string("YWJjYWJj"), 4, core::string("abca"));
        testCase.WithValues(core::string("YWJjY"), 64, core::string("abc"));
        testCase.WithValues(core::string("YQ==YQ=="), 64, core::string("a"));
        testCase.WithValues(core::string("=YWJj"), 64, core::string("abc"));
        testCase.WithValues(core::string("YWJj"), 0, core::string(""));
        testCase.WithValues(core::string(""), 64, core::string(""));
    }
    PARAMETRIC_TEST(Decode_Text, (core::string text, int capacity, core::string expected))
    {
        CHECK_EQUAL(expected, Decode(text.c_str(), text.size(), static_cast<size_t>(capacity)));
    }

    TEST(RoundTrip_AllByteValuesWithLineBreaks)
    {
        uint8_t bytes[256];
        for (int i = 0; i < 256; ++i)
            bytes[i] = static_cast<uint8_t>(i);
        core::string text;
        Base64Encode(bytes, sizeof(bytes), text, 76, core::string("\r\n"));
        uint8_t back[256];
        CHECK_EQUAL(256u, Base64Decode(text, back, sizeof(back)));
        CHECK_ARRAY_EQUAL(bytes, back, 256);
    }
}

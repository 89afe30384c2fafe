#include <cstring>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/StringEncoding.h"

namespace
{
const MemLabelId kTestLabel = {kNoRoot, kMemUtilityId};
}

UNIT_TEST_SUITE(StringEncoding)
{
    // Escaped form and plain form; each row is read in both directions.
    PARAMETRIC_TEST_SOURCE(NewlineEscapes_RoundTrip, (core::string, core::string))
    {
        testCase.WithValues(core::string(""), core::string(""));
        testCase.WithValues(core::string("abc"), core::string("abc"));
        testCase.WithValues(core::string("abc\\a"), core::string("abc\\\\a"));
        testCase.WithValues(core::string("\na\n"), core::string("\\na\\n"));
        testCase.WithValues(core::string("\ra\r"), core::string("\\ra\\r"));
        testCase.WithValues(core::string("\\"), core::string("\\\\"));
        testCase.WithValues(core::string("\n"), core::string("\\n"));
        testCase.WithValues(core::string("\r"), core::string("\\r"));
        testCase.WithValues(core::string("\\aaa\\b\nn\n"), core::string("\\\\aaa\\\\b\\nn\\n"));
        testCase.WithName("LongTextOnHeap")
            .WithValues(core::string("a line of text\r\nand a second line with a \\ in it\r\n"),
                        core::string("a line of text\\r\\nand a second line with a \\\\ in it\\r\\n"));
    }

    PARAMETRIC_TEST(NewlineEscapes_RoundTrip, (core::string plain, core::string escaped))
    {
        core::string encoded(plain, kTestLabel);
        EncodeStringWithNewlines(encoded);
        CHECK_EQUAL(escaped, encoded);
        CHECK_EQUAL(kMemUtilityId, encoded.get_memory_label().identifier);

        core::string decoded(escaped, kTestLabel);
        DecodeStringWithNewlines(decoded);
        CHECK_EQUAL(plain, decoded);
        CHECK_EQUAL(kMemUtilityId, decoded.get_memory_label().identifier);
    }

    PARAMETRIC_TEST_SOURCE(DecodeStringWithNewlines_AcceptsAnyText, (core::string, core::string))
    {
        testCase.WithName("TrailingBackslashSurvives").WithValues(core::string("abc\\"), core::string("abc\\"));
        testCase.WithName("RealLineFeedsUnchanged").WithValues(core::string("\na\n"), core::string("\na\n"));
        testCase.WithName("UnknownEscapeDropsBackslash").WithValues(core::string("a\\tb"), core::string("atb"));
        testCase.WithName("BackslashBeforeNulKept")
            .WithValues(core::string("a\\\0b", 4), core::string("a\\\0b", 4));
        testCase.WithName("EscapedBackslashThenLetter")
            .WithValues(core::string("\\\\aaa\\\\b\\nn\\n"), core::string("\\aaa\\b\nn\n"));
        testCase.WithName("BackslashBeforeTrailingBackslash")
            .WithValues(core::string("x\\q\\"), core::string("xq\\"));
    }

    PARAMETRIC_TEST(DecodeStringWithNewlines_AcceptsAnyText, (core::string text, core::string expected))
    {
        DecodeStringWithNewlines(text);
        CHECK_EQUAL(expected, text);
    }

    TEST(EncodeStringWithNewlines_StopsLookingAtNul_ButEscapesWholeText)
    {
        // The search for a byte to escape reads the text up to its NUL.
        core::string hidden("ab\0\n", 4);
        EncodeStringWithNewlines(hidden);
        CHECK_EQUAL(core::string("ab\0\n", 4), hidden);

        core::string both("\\\0\n", 3);
        EncodeStringWithNewlines(both);
        CHECK_EQUAL(core::string("\\\\\0\\n", 5), both);
    }

    TEST(XORCrypt_AddsPositionToKey_AndIsItsOwnInverse)
    {
        const unsigned char zeroKey[3] = {0, 0, 0};
        const unsigned char zeros[4] = {0, 0, 0, 0};
        unsigned char out[4];
        XORCrypt(zeroKey, 3, zeros, 4, out);
        const unsigned char positions[4] = {0, 1, 2, 3};
        CHECK_ARRAY_EQUAL(positions, out, 4);

        const char text[] = "Hello world";
        unsigned char encrypted[11];
        char decrypted[12] = {};
        XORCrypt("key", 3, text, 11, encrypted);
        CHECK(memcmp(text, encrypted, 11) != 0);
        XORCrypt("key", 3, encrypted, 11, decrypted);
        CHECK_EQUAL("Hello world", core::string(decrypted));
    }

    TEST(XORCrypt_PositionWrapsAt256)
    {
        unsigned char data[300] = {};
        unsigned char out[300];
        const unsigned char key = 0x10;
        XORCrypt(&key, 1, data, 300, out);
        CHECK_EQUAL(0x10, out[0]);
        CHECK_EQUAL(0x0F, out[255]);
        CHECK_EQUAL(0x10, out[256]);
    }

    TEST(XORCrypt_WithEmptyKey_CombinesWithPositionOnly)
    {
        const unsigned char data[3] = {0xF0, 0xF0, 0xF0};
        unsigned char out[3];
        XORCrypt("", 0, data, 3, out);
        const unsigned char expected[3] = {0xF0, 0xF1, 0xF2};
        CHECK_ARRAY_EQUAL(expected, out, 3);
        unsigned char back[3];
        XORCrypt(nullptr, 0, out, 3, back);
        CHECK_ARRAY_EQUAL(data, back, 3);
    }

    TEST(XORHexString_RoundTrips_WithLowerCaseDigits)
    {
        const core::string key("abcde");
        core::string hex(kTestLabel);
        XOREncryptToHexString(key, core::string("Hello world"), hex);
        CHECK_EQUAL(22u, hex.size());
        CHECK_EQUAL(kMemUtilityId, hex.get_memory_label().identifier);
        for (char c : hex)
            CHECK((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
        // 'H' ^ 'a' is 0x29.
        CHECK_EQUAL("29", hex.substr(0, 2));

        core::string plain("left over text", kTestLabel);
        XORDecryptFromHexString(key, hex, plain);
        CHECK_EQUAL("Hello world", plain);
        CHECK_EQUAL(kMemUtilityId, plain.get_memory_label().identifier);

        // An unpaired last digit is ignored; upper case is read as well.
        core::string upper = hex;
        for (char& c : upper)
            if (c >= 'a' && c <= 'f')
                c = static_cast<char>(c - 32);
        XORDecryptFromHexString(key, upper + "7", plain);
        CHECK_EQUAL("Hello world", plain);
    }

    TEST(XORHexString_OfLongTextAndNulBytes_RoundTrips)
    {
        core::string text(5000, '\0');
        for (size_t i = 0; i < text.size(); ++i)
            text.begin()[i] = static_cast<char>(i * 7);
        core::string hex;
        XOREncryptToHexString(core::string("k"), text, hex);
        CHECK_EQUAL(10000u, hex.size());
        core::string back;
        XORDecryptFromHexString(core::string("k"), hex, back);
        CHECK(back == text);

        XOREncryptToHexString(core::string("k"), core::string(), hex);
        CHECK_EQUAL("", hex);
        XORDecryptFromHexString(core::string("k"), core::string("a"), back);
        CHECK_EQUAL("", back);
    }
}

#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/NumberConversion.h"

UNIT_TEST_SUITE(NumberConversion)
{
    // The 32-bit parsers read 64 bits and clamp to their own range.
    PARAMETRIC_TEST_SOURCE(ThirtyTwoBitParsers_ReadDecimalText, (const char*, int, unsigned int))
    {
        testCase.WithValues("0", 0, 0u);
        testCase.WithValues("-0", 0, 0u);
        testCase.WithValues("123456", 123456, 123456u);
        testCase.WithValues("-2147483648", INT32_MIN, 2147483648u);
        testCase.WithValues("2147483647", INT32_MAX, 2147483647u);
        testCase.WithValues("4294967295", INT32_MAX, 4294967295u);
        testCase.WithName("BeyondThirtyTwoBitsClamps").WithValues("4294967296", INT32_MAX, 4294967295u);
        testCase.WithName("BelowThirtyTwoBitsClamps").WithValues("-4294967296", INT32_MIN, 4294967295u);
        testCase.WithValues("-1", -1, 4294967295u);
        testCase.WithValues("-9223372036854775808", INT32_MIN, 4294967295u);
        testCase.WithValues("9223372036854775807", INT32_MAX, 4294967295u);
        testCase.WithValues("18446744073709551615", INT32_MAX, 4294967295u);
        testCase.WithName("BeyondSixtyFourBitsClamps").WithValues("99999999999999999999999", INT32_MAX, 4294967295u);
        testCase.WithName("NegativeBeyondSixtyFourBitsClamps").WithValues("-99999999999999999999999", INT32_MIN, 4294967295u);
        testCase.WithName("LeadingWhiteSpaceAndPlus").WithValues(" \t\n\v\f\r+42", 42, 42u);
        testCase.WithName("StopsAtFirstOtherCharacter").WithValues("12ab3", 12, 12u);
        testCase.WithName("NoDigits").WithValues("abc", 0, 0u);
        testCase.WithName("Empty").WithValues("", 0, 0u);
        testCase.WithName("SignWithoutDigits").WithValues("- 5", 0, 0u);
    }

    PARAMETRIC_TEST(ThirtyTwoBitParsers_ReadDecimalText, (const char* text, int asInt, unsigned int asUInt32))
    {
        CHECK_EQUAL(asInt, StringToInt(text));
        CHECK_EQUAL(asUInt32, StringToUInt32(text));
    }

    PARAMETRIC_TEST_SOURCE(SixtyFourBitParsers_ReadDecimalText, (const char*, long long, unsigned long long))
    {
        const long long kMin64 = std::numeric_limits<long long>::min();
        const long long kMax64 = std::numeric_limits<long long>::max();
        const unsigned long long kMaxU64 = std::numeric_limits<unsigned long long>::max();
        testCase.WithValues("0", 0LL, 0ULL);
        testCase.WithValues("-0", 0LL, 0ULL);
        testCase.WithValues("123456", 123456LL, 123456ULL);
        testCase.WithValues("-2147483648", -2147483648LL, 18446744071562067968ULL);
        testCase.WithValues("2147483647", 2147483647LL, 2147483647ULL);
        testCase.WithValues("4294967295", 4294967295LL, 4294967295ULL);
        testCase.WithName("BeyondThirtyTwoBitsClamps").WithValues("4294967296", 4294967296LL, 4294967296ULL);
        testCase.WithName("BelowThirtyTwoBitsClamps").WithValues("-4294967296", -4294967296LL, 18446744069414584320ULL);
        testCase.WithValues("-1", -1LL, kMaxU64);
        testCase.WithValues("-9223372036854775808", kMin64, 9223372036854775808ULL);
        testCase.WithValues("9223372036854775807", kMax64, 9223372036854775807ULL);
        testCase.WithValues("18446744073709551615", kMax64, kMaxU64);
        testCase.WithName("BeyondSixtyFourBitsClamps").WithValues("99999999999999999999999", kMax64, kMaxU64);
        testCase.WithName("NegativeBeyondSixtyFourBitsClamps").WithValues("-99999999999999999999999", kMin64, kMaxU64);
        testCase.WithName("LeadingWhiteSpaceAndPlus").WithValues(" \t\n\v\f\r+42", 42LL, 42ULL);
        testCase.WithName("StopsAtFirstOtherCharacter").WithValues("12ab3", 12LL, 12ULL);
        testCase.WithName("NoDigits").WithValues("abc", 0LL, 0ULL);
        testCase.WithName("Empty").WithValues("", 0LL, 0ULL);
        testCase.WithName("SignWithoutDigits").WithValues("- 5", 0LL, 0ULL);
    }

    PARAMETRIC_TEST(SixtyFourBitParsers_ReadDecimalText,
                    (const char* text, long long asSInt64, unsigned long long asUInt64))
    {
        CHECK_EQUAL(asSInt64, StringToSInt64(text));
        CHECK_EQUAL(asUInt64, StringToUInt64(text));
    }

    PARAMETRIC_TEST_SOURCE(SimpleStringToFloat_CountsConsumedCharacters, (const char*, float, int))
    {
        testCase.WithValues("12.05", 12.05f, 5);
        testCase.WithValues("-3.5", -3.5f, 4);
        testCase.WithValues("3.14", 3.14f, 4);
        testCase.WithValues("0", 0.0f, 1);
        testCase.WithValues("5.", 5.0f, 2);
        testCase.WithValues("+", 0.0f, 1);
        testCase.WithValues("", 0.0f, 0);
        testCase.WithName("ExponentEndsNumber").WithValues("2e5", 2.0f, 1);
        testCase.WithName("SecondPointEndsNumber").WithValues("1.5.2", 1.5f, 3);
        testCase.WithName("WhiteSpaceIsNotSkipped").WithValues(" 1", 0.0f, 0);
        testCase.WithValues(".25x", 0.25f, 3);
    }

    PARAMETRIC_TEST(SimpleStringToFloat_CountsConsumedCharacters, (const char* text, float expected, int count))
    {
        int consumed = -1;
        CHECK_EQUAL(expected, SimpleStringToFloat(text, &consumed));
        CHECK_EQUAL(count, consumed);
        CHECK_EQUAL(expected, SimpleStringToFloat(text, nullptr));
    }

    TEST(SimpleStringToFloat_LoneMinus_GivesNegativeZero)
    {
        int consumed = 0;
        const float value = SimpleStringToFloat("-", &consumed);
        CHECK_EQUAL(0.0f, value);
        CHECK(std::signbit(value));
        CHECK_EQUAL(1, consumed);
    }

    TEST(NumberFormatters_PrintWithTheirConversion)
    {
        CHECK_EQUAL("123456", IntToString(123456));
        CHECK_EQUAL("-123456", IntToString(-123456));
        CHECK_EQUAL("-2147483648", IntToString(INT32_MIN));
        CHECK_EQUAL("4294967295", UnsignedIntToString(4294967295u));
        CHECK_EQUAL("1099511627776", Int64ToString(1099511627776LL));
        CHECK_EQUAL("-1099511627776", Int64ToString(-1099511627776LL));
        CHECK_EQUAL("1099511627776", UnsignedInt64ToString(1099511627776ULL));
        CHECK_EQUAL("18446744073709551615", UnsignedInt64ToString(std::numeric_limits<unsigned long long>::max()));
        CHECK_EQUAL("1.500000", DoubleToString(1.5));
        CHECK_EQUAL(kMemStringId, IntToString(7).get_memory_label().identifier);
    }

    TEST(DoubleToString_OfHugeValue_KeepsFirst254Characters)
    {
        core::string text = DoubleToString(1e300);
        CHECK_EQUAL(254u, text.size());
        CHECK_EQUAL('1', text.c_str()[0]);
    }

    TEST(FloatToString_NamesSpecialValues_WhateverTheFormat)
    {
        CHECK_EQUAL("NaN", FloatToString(std::numeric_limits<float>::quiet_NaN(), "%.3f"));
        CHECK_EQUAL("-Infinity", FloatToString(-std::numeric_limits<float>::infinity(), "%g"));
        CHECK_EQUAL("Infinity", FloatToString(std::numeric_limits<float>::infinity(), "%g"));
        CHECK_EQUAL("0.25", FloatToString(0.25f, "%g"));
        CHECK_EQUAL("2.500", FloatToString(2.5f, "%.3f"));
    }

    TEST(BytesToHexString_WritesTwoLowerCaseDigitsPerByte)
    {
        const unsigned char bytes[] = {0x00, 0x7F, 0xAB};
        CHECK_EQUAL("007fab", BytesToHexString(bytes, 3));
        CHECK_EQUAL("", BytesToHexString(bytes, 0));

        char buffer[8] = {'#', '#', '#', '#', '#', '#', '#', '#'};
        BytesToHexString(bytes, 3, buffer);
        CHECK_EQUAL("007fab##", core::string(buffer, 8));

        unsigned char all[256];
        for (int i = 0; i < 256; ++i)
            all[i] = static_cast<unsigned char>(i);
        core::string hex = BytesToHexString(all, 256);
        CHECK_EQUAL(512u, hex.size());
        CHECK_EQUAL("ff", hex.substr(510));
        unsigned char back[256];
        HexStringToBytes(hex.c_str(), 256, back);
        CHECK_ARRAY_EQUAL(all, back, 256);
    }

    PARAMETRIC_TEST_SOURCE(HexStringToBytes_ReadsEitherCase, (const char*))
    {
        testCase.WithValues("AABBCCDD");
        testCase.WithValues("aabbccdd");
        testCase.WithValues("AabBCCdd");
    }

    PARAMETRIC_TEST(HexStringToBytes_ReadsEitherCase, (const char* text))
    {
        const unsigned char expected[] = {0xAA, 0xBB, 0xCC, 0xDD};
        unsigned char bytes[5] = {0, 0, 0, 0, 0x55};
        HexStringToBytes(text, 4, bytes);
        CHECK_ARRAY_EQUAL(expected, bytes, 4);
        CHECK_EQUAL(0x55, bytes[4]);
    }

    TEST(DigestToString_PrintsWholeDigest)
    {
        unsigned char digest[20];
        for (int i = 0; i < 20; ++i)
            digest[i] = static_cast<unsigned char>(i * 13);
        CHECK_EQUAL("000d1a2734414e5b6875828f9ca9b6c3d0ddeaf7", SHA1ToString(digest));
        CHECK_EQUAL("000d1a2734414e5b6875828f9ca9b6c3", MD5ToString(digest));
    }
}

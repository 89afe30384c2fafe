#include <cstring>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Format.h"

namespace
{
int LengthOf(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int length = VFormatLength(format, args);
    va_end(args);
    return length;
}
} // namespace

UNIT_TEST_SUITE(Format)
{
    TEST(Format_FillsConversions_AndLabelsResultAsString)
    {
        core::string text = Format("Hello %s it %s", "world", "works");
        CHECK_EQUAL("Hello world it works", text);
        CHECK_EQUAL(kMemStringId, text.get_memory_label().identifier);
        CHECK_EQUAL("-12 0x1f 2.50", Format("%d 0x%x %.2f", -12, 31, 2.5));
    }

    TEST(Format_CutsOutputAt10239Bytes)
    {
        core::string input(20000, 'x');
        core::string text = Format("%s", input.c_str());
        CHECK_EQUAL(10239u, text.size());
        CHECK(text == core::string(10239, 'x'));
    }

    TEST(VFormatBuffer_WritesWhatFits_AndReturnsWholeLength)
    {
        char buffer[8];
        memset(buffer, '#', sizeof(buffer));
        CHECK_EQUAL(11, VFormatBuffer(buffer, 6, "%s %d", "hello", 12345));
        CHECK_EQUAL("hello", core::string(buffer));
        CHECK_EQUAL('#', buffer[6]);
        CHECK_EQUAL(12, LengthOf("Hello %s!", "world"));
        CHECK_EQUAL(0, LengthOf(""));
    }

    PARAMETRIC_TEST_SOURCE(FormatOrdered_ExpandsPlaceholders, (core::string, core::string))
    {
        testCase.WithValues(core::string("Hello world"), FormatOrdered("Hello world", nullptr));
        testCase.WithName("NoArgumentsKeepsBraces")
            .WithValues(core::string("{{a}} {0} {"), FormatOrdered("{{a}} {0} {", nullptr));
        testCase.WithValues(core::string("Hello world"), FormatOrdered("Hello {0}", "world", nullptr));
        testCase.WithValues(core::string("life is life"), FormatOrdered("{0} is {0}", "life", nullptr));
        testCase.WithValues(core::string("Hello world"), FormatOrdered("{0} {1}", "Hello", "world", nullptr));
        testCase.WithValues(core::string("world Hello"), FormatOrdered("{1} {0}", "Hello", "world", nullptr));
        testCase.WithName("TenArguments")
            .WithValues(core::string("abcdefghij"), FormatOrdered("{0}{1}{2}{3}{4}{5}{6}{7}{8}{9}", "a", "b", "c",
                                                                  "d", "e", "f", "g", "h", "i", "j", nullptr));
        testCase.WithName("EleventhArgumentIsNeverRead")
            .WithValues(core::string("jb"), FormatOrdered("{9}{10}", "a", "b", "c", "d", "e", "f", "g", "h", "i",
                                                             "j", "k"));
        testCase.WithName("MissingArgumentWithNoArguments")
            .WithValues(core::string("Hello {0} world"), FormatOrdered("Hello {0} world", nullptr));
        testCase.WithName("MissingArgument")
            .WithValues(core::string("Hello {1} world"), FormatOrdered("Hello {1} world", "test", nullptr));
        testCase.WithName("FirstDigitOnlyWhenMissing")
            .WithValues(core::string("Hello {42} world"),
                        FormatOrdered("Hello {42} world", "test", "test2", "test3", nullptr));
        testCase.WithName("FirstDigitOnly")
            .WithValues(core::string("Hello world"), FormatOrdered("Hello {10}", "unused", "world", nullptr));
        testCase.WithName("DoubledBraces")
            .WithValues(core::string("{Hello {world}} {0} foo bar"),
                        FormatOrdered("{{Hello {{world}}}} {{0}} {1} {0}", "bar", "foo", nullptr));
        testCase.WithName("LoneClosingBraceIsText")
            .WithValues(core::string("a}b x"), FormatOrdered("a}b {0}", "x", nullptr));
        testCase.WithName("UnclosedMissingPlaceholderGetsItsBrace")
            .WithValues(core::string("x {3 tail}"), FormatOrdered("{0} {3 tail", "x", nullptr));
        testCase.WithName("UnclosedPlaceholderSkipsRest")
            .WithValues(core::string("a x"), FormatOrdered("a {0 rest", "x", nullptr));
        testCase.WithName("NonDigitPlaceholderIsDropped")
            .WithValues(core::string("a  b x"), FormatOrdered("a {name} b {0}{oops", "x", nullptr));
    }

    PARAMETRIC_TEST(FormatOrdered_ExpandsPlaceholders, (core::string expected, core::string actual))
    {
        CHECK_EQUAL(expected, actual);
        CHECK_EQUAL(kMemStringId, actual.get_memory_label().identifier);
    }

    TEST(FormatOrdered_LongOutput_UsesTemporaryBufferAndKeepsEveryByte)
    {
        core::string piece(1500, 'p');
        core::string text = FormatOrdered("<{0}|{0}>", piece.c_str(), nullptr);
        CHECK_EQUAL(3003u, text.size());
        CHECK(text == "<" + piece + "|" + piece + ">");
    }

    PARAMETRIC_TEST_SOURCE(FormatBytes_PicksUnitAtBoundaries, (long long, const char*))
    {
        testCase.WithValues(-1LL, "Unknown");
        testCase.WithValues(0LL, "0 B");
        testCase.WithValues(511LL, "511 B");
        testCase.WithValues(512LL, "0.5 KB");
        testCase.WithValues(1023LL, "1.0 KB");
        testCase.WithValues(524287LL, "512.0 KB");
        testCase.WithValues(524288LL, "0.5 MB");
        testCase.WithValues(536870911LL, "512.0 MB");
        testCase.WithValues(536870912LL, "0.50 GB");
        testCase.WithValues(1610612736LL, "1.50 GB");
        testCase.WithName("BeyondFourGigabytes").WithValues(6442450944LL, "6.00 GB");
    }

    PARAMETRIC_TEST(FormatBytes_PicksUnitAtBoundaries, (long long count, const char* expected))
    {
        core::string text = FormatBytes(count);
        CHECK_EQUAL(expected, text);
    }

    TEST(FormatBytes_LabelsUnitsAsTemporary)
    {
        CHECK_EQUAL(kMemTempAllocId, FormatBytes(2048).get_memory_label().identifier);
        CHECK_EQUAL(kMemStringId, FormatBytes(-5).get_memory_label().identifier);
    }
}

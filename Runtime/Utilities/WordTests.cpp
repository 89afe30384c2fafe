#include <cctype>
#include <clocale>
#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Word.h"

namespace
{
core::string Joined(const std::vector<core::string>& parts)
{
    core::string text;
    for (const core::string& part : parts)
        text += "[" + part + "]";
    return text;
}

int Sign(int value)
{
    return (value > 0) - (value < 0);
}

const MemLabelId kTestLabel = {kNoRoot, kMemUtilityId};

// Runs one replacement through the three forms and checks that each target
// keeps its own label.
void CheckReplaceAllForms(const core::string& target, const core::string& search, const core::string& replacement,
                          size_t start, const core::string& expected)
{
    core::string labelled(target, kTestLabel);
    replace_string(labelled, search, replacement, start);
    CHECK_EQUAL(expected, labelled);
    CHECK_EQUAL(kMemUtilityId, labelled.get_memory_label().identifier);

    core::string fromTexts(target);
    replace_string(fromTexts, search.c_str(), replacement.c_str(), start);
    CHECK_EQUAL(expected, fromTexts);

    core::string_with_label<kMemTempAllocId> temporary(target);
    replace_string(temporary, core::string_with_label<kMemTempAllocId>(search),
                   core::string_with_label<kMemTempAllocId>(replacement), start);
    CHECK_EQUAL(expected, temporary);
    CHECK_EQUAL(kMemTempAllocId, temporary.get_memory_label().identifier);
}
} // namespace

UNIT_TEST_SUITE(Word)
{
    // Expected sign of StrCmp, StrICmp and StrNICmp over the whole texts.
    PARAMETRIC_TEST_SOURCE(Comparisons_OrderBytes, (const char*, const char*, int, int))
    {
        testCase.WithValues("ab", "ade", -1, -1);
        testCase.WithValues("abcd", "abCd", 1, 0);
        testCase.WithValues("ABcd", "abCd", -1, 0);
        testCase.WithValues("ABcd", "abc", -1, 1);
        testCase.WithValues("", "", 0, 0);
        testCase.WithValues("a", "", 1, 1);
        testCase.WithName("HighBytesSortAfterAscii").WithValues("\xe9", "z", 1, 1);
        testCase.WithName("FoldingIsAsciiOnly").WithValues("\xc9", "\xe9", -1, -1);
        testCase.WithName("UnderscoreAgainstLetters").WithValues("_", "a", -1, -1);
        testCase.WithName("UnderscoreAgainstCapitals").WithValues("_", "A", 1, -1);
    }

    PARAMETRIC_TEST(Comparisons_OrderBytes, (const char* a, const char* b, int exact, int folded))
    {
        CHECK_EQUAL(exact, Sign(StrCmp(a, b)));
        CHECK_EQUAL(folded, Sign(StrICmp(a, b)));
        CHECK_EQUAL(folded, Sign(StrNICmp(a, b, 100)));
        CHECK_EQUAL(exact == 0, StrEquals(a, b));
        CHECK_EQUAL(folded == 0, StrIEquals(a, b));
    }

    TEST(Comparisons_ReturnTheByteDifference)
    {
        CHECK_EQUAL('b' - 'd', StrCmp("ab", "ad"));
        CHECK_EQUAL(0xE9 - 'z', StrCmp("\xe9", "z"));
        CHECK_EQUAL('c', StrCmp("abc", "ab"));
        CHECK_EQUAL('a' - 'b', StrICmp("A", "B"));
    }

    TEST(StrNICmp_LooksAtNoMoreThanN)
    {
        CHECK_EQUAL(0, StrNICmp("abcX", "ABCy", 3));
        CHECK(StrNICmp("abcX", "ABCy", 4) < 0);
        CHECK_EQUAL(0, StrNICmp("a", "b", 0));
        CHECK_EQUAL(0, StrNICmp("ab", "AB", 10));
    }

    TEST(CharacterFolding_AgreesWithCLocale_ForEveryByte)
    {
        setlocale(LC_CTYPE, "C");
        for (int i = 0; i < 256; ++i)
        {
            const char c = static_cast<char>(i);
            CHECK_EQUAL(tolower(i), static_cast<unsigned char>(ToLower(c)));
            CHECK_EQUAL(toupper(i), static_cast<unsigned char>(ToUpper(c)));
        }
    }

    TEST(StringFolding_KeepsLabel)
    {
        core::string text("Mixed Case \xc9 Text 123", kTestLabel);
        core::string lower = ToLower(text);
        core::string upper = ToUpper(text);
        CHECK_EQUAL("mixed case \xc9 text 123", lower);
        CHECK_EQUAL("MIXED CASE \xc9 TEXT 123", upper);
        CHECK_EQUAL(kMemUtilityId, lower.get_memory_label().identifier);
        CHECK_EQUAL(kMemUtilityId, upper.get_memory_label().identifier);
        ToLowerInplace(text);
        CHECK_EQUAL(lower, text);
    }

    // text, prefix, exact, folded: every prefix form must agree.
    PARAMETRIC_TEST_SOURCE(BeginsWith_MatchesPrefix, (const char*, const char*, bool, bool))
    {
        testCase.WithValues("abc", "a", true, true);
        testCase.WithValues("abc", "aB", false, true);
        testCase.WithValues("ABc", "AB", true, true);
        testCase.WithValues("abc", "A", false, true);
        testCase.WithValues("abc", "abC", false, true);
        testCase.WithValues("abc", "abcd", false, false);
        testCase.WithValues("abc", "", true, true);
        testCase.WithValues("", "", true, true);
        testCase.WithValues("", "a", false, false);
    }

    PARAMETRIC_TEST(BeginsWith_MatchesPrefix, (const char* text, const char* prefix, bool exact, bool folded))
    {
        const core::string s(text);
        const core::string p(prefix);
        CHECK_EQUAL(exact, BeginsWith(text, prefix));
        CHECK_EQUAL(exact, BeginsWith(s, prefix));
        CHECK_EQUAL(exact, BeginsWith(s, p));
        CHECK_EQUAL(folded, BeginsWithCaseInsensitive(text, prefix));
        CHECK_EQUAL(folded, BeginsWithCaseInsensitive(s, prefix));
        CHECK_EQUAL(folded, BeginsWithCaseInsensitive(s, p));
    }

    PARAMETRIC_TEST_SOURCE(EndsWith_MatchesSuffix, (const char*, const char*, bool, bool))
    {
        testCase.WithValues("file.txt", ".txt", true, true);
        testCase.WithValues("file.TXT", ".txt", false, true);
        testCase.WithValues("file.txt", "file.txt", true, true);
        testCase.WithValues("txt", "a.txt", false, false);
        testCase.WithValues("abc", "", true, true);
        testCase.WithValues("", "", true, true);
        testCase.WithValues("abc", "b", false, false);
    }

    PARAMETRIC_TEST(EndsWith_MatchesSuffix, (const char* text, const char* suffix, bool exact, bool folded))
    {
        const core::string s(text);
        const core::string x(suffix);
        CHECK_EQUAL(exact, EndsWith(text, suffix));
        CHECK_EQUAL(exact, EndsWith(s, suffix));
        CHECK_EQUAL(exact, EndsWith(s, x));
        CHECK_EQUAL(folded, EndsWithCaseInsensitive(text, suffix));
        CHECK_EQUAL(folded, EndsWithCaseInsensitive(s, suffix));
        CHECK_EQUAL(folded, EndsWithCaseInsensitive(s, x));
    }

    TEST(CharacterPrefixAndSuffix_LookAtFirstAndLastByte)
    {
        const core::string test("test");
        CHECK(BeginsWith("test", 't'));
        CHECK(BeginsWith(test, 't'));
        CHECK(!BeginsWith("test", 'T'));
        CHECK(BeginsWithCaseInsensitive("test", 'T'));
        CHECK(BeginsWithCaseInsensitive(test, 'T'));
        CHECK(EndsWith("tesT", 'T'));
        CHECK(!EndsWith(test, 'T'));
        CHECK(EndsWithCaseInsensitive(test, 'T'));
        CHECK(!EndsWith("", 'a'));
        CHECK(!EndsWith(core::string(), 'a'));
        CHECK(!BeginsWith(core::string(), 'a'));
    }

    TEST(EndsWith_TrustsGivenLengths)
    {
        // A NUL in both texts ends the comparison early, as strncmp does.
        CHECK(EndsWith("ab\0x", 4, "b\0y", 3));
        CHECK(!EndsWith("abc", 2, "c", 1));
        CHECK(EndsWithCaseInsensitive("abC", 3, "BC", 2));
    }

    PARAMETRIC_TEST_SOURCE(Trim_RemovesSetAtBothEnds, (core::string, core::string, core::string))
    {
        testCase.WithValues(core::string("   \tspaces in front\n"), core::string(" \t"),
                            core::string("spaces in front\n"));
        testCase.WithValues(core::string("spaces behind   \t  \t\t"), core::string(" \t"),
                            core::string("spaces behind"));
        testCase.WithValues(core::string("\t\t\t\tspaces at both ends   \t  \t\t"), core::string(" \t"),
                            core::string("spaces at both ends"));
        testCase.WithValues(core::string(""), core::string(" \t"), core::string(""));
        testCase.WithValues(core::string("\t\t\t   \t  \t"), core::string(" \t"), core::string(""));
        testCase.WithValues(core::string("\n\n Custom Whitespace\r\n"), core::string("\r\n"),
                            core::string(" Custom Whitespace"));
        testCase.WithName("EmptySet").WithValues(core::string(" a "), core::string(""), core::string(" a "));
        testCase.WithName("SingleKept").WithValues(core::string("  x"), core::string(" "), core::string("x"));
    }

    PARAMETRIC_TEST(Trim_RemovesSetAtBothEnds, (core::string text, core::string set, core::string expected))
    {
        CHECK_EQUAL(expected, Trim(text, set));
        CHECK_EQUAL(expected, TrimChars(text, set));
    }

    TEST(Trim_DefaultSet_IsSpaceAndTab_AndKeepsLabel)
    {
        core::string text("\t a long enough text to reach the heap \t", kTestLabel);
        core::string trimmed = Trim(text);
        CHECK_EQUAL("a long enough text to reach the heap", trimmed);
        CHECK_EQUAL(kMemUtilityId, trimmed.get_memory_label().identifier);
        CHECK_EQUAL(kMemStringId, Trim(core::string(" \t ", kTestLabel)).get_memory_label().identifier);
    }

    TEST(StripAllWhitespace_RemovesEveryWhitespaceByte)
    {
        core::string plain("output", kTestLabel);
        CHECK_EQUAL("output", StripAllWhitespace(plain));
        CHECK_EQUAL(kMemUtilityId, StripAllWhitespace(plain).get_memory_label().identifier);
        core::string spaced(" \t\r\n  o\t \rutp ut  \t\r\n", kTestLabel);
        CHECK_EQUAL("output", StripAllWhitespace(spaced));
        CHECK_EQUAL(kMemStringId, StripAllWhitespace(spaced).get_memory_label().identifier);
        CHECK_EQUAL("ab", StripAllWhitespace(core::string("a\v\fb")));
    }

    // text, limit, parts at ';' and parts of the same text with '/' in place
    // of every second separator, split at the set ";/".
    PARAMETRIC_TEST_SOURCE(Split_AppendsNonEmptyParts, (core::string, core::string, int, core::string))
    {
        testCase.WithValues(core::string("Normal;string;split"), core::string("Normal;string/split"), 0,
                            core::string("[Normal][string][split]"));
        testCase.WithValues(core::string("Adjacent;;separators"), core::string("Adjacent/;separators"), 0,
                            core::string("[Adjacent][separators]"));
        testCase.WithValues(core::string("NoSeparators"), core::string("NoSeparators"), 0,
                            core::string("[NoSeparators]"));
        testCase.WithValues(core::string("EndWithSeparator;"), core::string("EndWithSeparator;/"), 0,
                            core::string("[EndWithSeparator]"));
        testCase.WithValues(core::string(";StartWithSeparator"), core::string(";StartWithSeparator"), 0,
                            core::string("[StartWithSeparator]"));
        testCase.WithValues(core::string(";"), core::string(";"), 0, core::string(""));
        testCase.WithValues(core::string(""), core::string(""), 0, core::string(""));
        testCase.WithValues(core::string("a;b;c"), core::string("a/b;c"), 2, core::string("[a][b;c]"));
        testCase.WithName("LimitCountsOnlyNonEmptyParts")
            .WithValues(core::string(";;a;;b;c"), core::string(";/a/;b;c"), 2, core::string("[a][;b;c]"));
        testCase.WithValues(core::string(";a;b"), core::string(";a;b"), 1, core::string("[;a;b]"));
        testCase.WithName("NegativeLimitIsNone")
            .WithValues(core::string("a;b;c"), core::string("a;b/c"), -3, core::string("[a][b][c]"));
        testCase.WithName("LimitAboveParts")
            .WithValues(core::string("a;b"), core::string("a/b"), 5, core::string("[a][b]"));
    }

    PARAMETRIC_TEST(Split_AppendsNonEmptyParts,
                    (core::string text, core::string setText, int limit, core::string expected))
    {
        std::vector<core::string> parts;
        Split(text, ';', parts, limit);
        CHECK_EQUAL(expected, Joined(parts));
        std::vector<core::string> setParts;
        Split(setText, ";/", setParts, limit);
        CHECK_EQUAL(expected, Joined(setParts));
    }

    TEST(Split_AppendsWithTextLabel_WithoutClearing)
    {
        std::vector<core::string> parts(1, core::string("kept"));
        Split(core::string("first part of a label test;second", kTestLabel), ';', parts);
        CHECK_EQUAL("[kept][first part of a label test][second]", Joined(parts));
        CHECK_EQUAL(kMemUtilityId, parts[1].get_memory_label().identifier);
        CHECK_EQUAL(kMemUtilityId, parts[2].get_memory_label().identifier);

        std::vector<core::string> whole;
        Split(core::string("a;b"), "", whole);
        CHECK_EQUAL("[a;b]", Joined(whole));
    }

    PARAMETRIC_TEST_SOURCE(SplitRespectQuotes_SplitsLikeCommandLine, (core::string, core::string))
    {
        testCase.WithValues(core::string("first-arg"), core::string("[first-arg]"));
        testCase.WithValues(core::string("\"hello world\""), core::string("[hello world]"));
        testCase.WithValues(core::string("first-arg   second-arg  third-arg"),
                            core::string("[first-arg][second-arg][third-arg]"));
        testCase.WithName("QuotesInsideParts")
            .WithValues(core::string(" --open-file=\"my file.txt\"   \"line=23\" column=\"13\" \"path prefix\"/\"path "
                                     "suffix\" --new-instance "),
                        core::string("[--open-file=my file.txt][line=23][column=13][path prefix/path "
                                     "suffix][--new-instance]"));
        testCase.WithName("UnclosedQuoteRunsToEnd")
            .WithValues(core::string("-verbose -my-arg=\"value\"\" -another-arg"),
                        core::string("[-verbose][-my-arg=value -another-arg]"));
        testCase.WithName("EmptyQuotesGiveEmptyPart").WithValues(core::string("a \"\" b"), core::string("[a][][b]"));
        testCase.WithName("OnlyWhitespace").WithValues(core::string(" \t\r\n"), core::string(""));
    }

    PARAMETRIC_TEST(SplitRespectQuotes_SplitsLikeCommandLine, (core::string text, core::string expected))
    {
        std::vector<core::string> parts;
        SplitRespectQuotes(text, parts);
        CHECK_EQUAL(expected, Joined(parts));
    }

    PARAMETRIC_TEST_SOURCE(replace_string_ReplacesWithoutOverlap, (core::string, core::string, core::string, core::string))
    {
        const core::string fbf("foo bar foo");
        const core::string abc("abcabca");
        testCase.WithValues(core::string(""), core::string("foo"), core::string("x"), core::string(""));
        testCase.WithValues(fbf, core::string(""), core::string(""), fbf);
        testCase.WithValues(fbf, core::string("widget"), core::string("gadget"), fbf);
        testCase.WithValues(fbf, core::string("foo"), core::string("x"), core::string("x bar x"));
        testCase.WithValues(fbf, core::string("foo"), core::string("widget"), core::string("widget bar widget"));
        testCase.WithValues(fbf, core::string("foo"), core::string("baz"), core::string("baz bar baz"));
        testCase.WithValues(fbf, core::string("f"), core::string("b"), core::string("boo bar boo"));
        testCase.WithValues(fbf, core::string("foo"), core::string(""), core::string(" bar "));
        testCase.WithValues(abc, core::string("abc"), core::string("x"), core::string("xxa"));
        testCase.WithValues(abc, core::string("abc"), core::string("foobar"), core::string("foobarfoobara"));
        testCase.WithValues(abc, core::string("abc"), core::string("def"), core::string("defdefa"));
        testCase.WithValues(abc, core::string("a"), core::string("z"), core::string("zbczbcz"));
        testCase.WithValues(abc, core::string("abc"), core::string(""), core::string("a"));
        testCase.WithName("ReplacementIsNotSearchedAgain").WithValues(core::string("aaa"), core::string("a"), core::string("aa"), core::string("aaaaaa"));
        testCase.WithName("NoOverlap").WithValues(core::string("aaaa"), core::string("aa"), core::string("b"), core::string("bb"));
    }

    PARAMETRIC_TEST(replace_string_ReplacesWithoutOverlap,
                    (core::string target, core::string search, core::string replacement, core::string expected))
    {
        CheckReplaceAllForms(target, search, replacement, 0, expected);
    }

    TEST(replace_string_FromStartPosition_LeavesHeadUntouched)
    {
        const core::string fbf("foo bar foo");
        CheckReplaceAllForms(fbf, core::string("foo"), core::string("widget"), 3, core::string("foo bar widget"));
        CheckReplaceAllForms(fbf, core::string("f"), core::string("b"), 3, core::string("foo bar boo"));
        CheckReplaceAllForms(fbf, core::string("foo"), core::string("x"), 50, fbf);
        CheckReplaceAllForms(fbf, core::string("f"), core::string("x"), 50, fbf);
    }

    TEST(replace_string_OfSingleCharacter_CopiesExternalTextFirst)
    {
        const char external[] = "a-b-c";
        core::string target = core::string::create_from_external(external, 5);
        replace_string(target, "-", "+");
        CHECK_EQUAL("a+b+c", target);
        CHECK_EQUAL("a-b-c", core::string(external));
    }

    TEST(Append_JoinsAsString)
    {
        const core::string b("second half of it", kTestLabel);
        CHECK_EQUAL("firstsecond", Append("first", "second"));
        core::string joined = Append("first ", b);
        CHECK_EQUAL("first second half of it", joined);
        CHECK_EQUAL(kMemStringId, joined.get_memory_label().identifier);
        CHECK_EQUAL(kMemStringId, Append(b, "!").get_memory_label().identifier);
        CHECK_EQUAL("second half of it!", Append(b, "!"));
        CHECK_EQUAL("", Append("", ""));
    }

    TEST(ConcatWithSeparator_AddsSeparatorOnlyBetweenTwoTexts)
    {
        typedef core::string_with_label<kMemTempAllocId> TempString;
        CHECK_EQUAL("a, b", ConcatWithSeparator(TempString("a"), TempString(", "), TempString("b")));
        CHECK_EQUAL("b", ConcatWithSeparator(TempString(""), TempString(", "), TempString("b")));
        CHECK_EQUAL("a", ConcatWithSeparator(TempString("a"), TempString(", "), TempString("")));
        CHECK_EQUAL("", ConcatWithSeparator(TempString(""), TempString(", "), TempString("")));
    }

    PARAMETRIC_TEST_SOURCE(IsStringNumber_AcceptsSignDigitsAndOneSeparator, (const char*, bool))
    {
        testCase.WithValues("-1", true);
        testCase.WithValues("+7", true);
        testCase.WithValues("1-2", false);
        testCase.WithValues(".5", true);
        testCase.WithValues("5.", true);
        testCase.WithValues("3,25", true);
        testCase.WithValues("1.2.3", false);
        testCase.WithValues("1.2,3", false);
        testCase.WithValues("", false);
        testCase.WithValues("-", false);
        testCase.WithValues("-.", false);
        testCase.WithValues("1e5", false);
        testCase.WithValues("12/3", false);
        testCase.WithValues(" 1", false);
        testCase.WithValues("0123456789", true);
    }

    PARAMETRIC_TEST(IsStringNumber_AcceptsSignDigitsAndOneSeparator, (const char* text, bool expected))
    {
        CHECK_EQUAL(expected, IsStringNumber(text));
        CHECK_EQUAL(expected, IsStringNumber(core::string(text)));
    }

    TEST(IsStringNumber_StringForm_StopsAtNul)
    {
        CHECK(IsStringNumber(core::string("12\0ab", 5)));
    }

    PARAMETRIC_TEST_SOURCE(IsURL_NeedsLetterSchemeAndTwoSlashes, (const char*, bool))
    {
        testCase.WithValues("file:///x", true);
        testCase.WithValues("abc://d", true);
        testCase.WithValues("http://example.com", true);
        testCase.WithValues("://x", false);
        testCase.WithValues("h2p://x", false);
        testCase.WithValues("abc:/d", false);
        testCase.WithValues("abc:", false);
        testCase.WithValues("abc", false);
        testCase.WithValues(" http://x", false);
        testCase.WithValues("", false);
    }

    PARAMETRIC_TEST(IsURL_NeedsLetterSchemeAndTwoSlashes, (const char* text, bool expected))
    {
        CHECK_EQUAL(expected, IsURL(core::string(text)));
    }
}

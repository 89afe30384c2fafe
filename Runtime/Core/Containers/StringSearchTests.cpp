#include "Runtime/Core/Containers/StringTestSupport.h"

UNIT_TEST_SUITE(StringTests)
{
    // ---- Searching -----------------------------------------------------------------

    // "operation needle" on a text from a start position. A needle of text
    // is tried as a C string and as a string object, and a one-character
    // needle also as a character; every form must agree with the expected
    // position and with the standard string.
    PARAMETRIC_TEST_SOURCE(Search_FindsLikeTheStandardString, (core::string, core::string, size_t, size_t))
    {
        const size_t npos = core::string::npos;
        const char* const a = "alamakota";
        testCase.WithValues(a, "find_first_of a", 0, 0);
        testCase.WithValues(a, "find_first_of a", 1, 2);
        testCase.WithValues(a, "find_first_of a", 8, 8);
        testCase.WithValues(a, "find_first_of a", 9, npos);
        testCase.WithValues(a, "find_first_of i", 0, npos);
        testCase.WithValues(a, "find_first_of ab", 0, 0);
        testCase.WithValues(a, "find_first_of ab", 1, 2);
        testCase.WithValues(a, "find_first_of ba", 3, 4);
        testCase.WithValues(a, "find_first_of ab", 8, 8);
        testCase.WithValues(a, "find_first_of cde", 0, npos);
        testCase.WithValues(a, "find_first_of alm", 9, npos);
        testCase.WithValues(a, "find_first_of ", 0, npos);
        testCase.WithValues(a, "find_first_not_of cd", 0, 0);
        testCase.WithValues(a, "find_first_not_of cd", 1, 1);
        testCase.WithValues(a, "find_first_not_of am", 2, 5);
        testCase.WithValues(a, "find_first_not_of cd", 8, 8);
        testCase.WithValues(a, "find_first_not_of almkot", 0, npos);
        testCase.WithValues(a, "find_first_not_of abcde", npos, npos);
        testCase.WithValues(a, "find_first_not_of ", 0, 0);
        testCase.WithValues(a, "find_first_not_of a", 0, 1);
        testCase.WithValues(a, "find_last_of a", npos, 8);
        testCase.WithValues(a, "find_last_of a", 9, 8);
        testCase.WithValues(a, "find_last_of a", 7, 4);
        testCase.WithValues(a, "find_last_of a", 3, 2);
        testCase.WithValues(a, "find_last_of a", 0, 0);
        testCase.WithValues(a, "find_last_of i", npos, npos);
        testCase.WithValues(a, "find_last_of ab", npos, 8);
        testCase.WithValues(a, "find_last_of lm", npos, 3);
        testCase.WithValues(a, "find_last_of ab", 7, 4);
        testCase.WithValues(a, "find_last_of ba", 3, 2);
        testCase.WithValues(a, "find_last_of ab", 0, 0);
        testCase.WithValues(a, "find_last_of cde", npos, npos);
        testCase.WithValues(a, "find_last_of ", npos, npos);
        testCase.WithValues(a, "find_last_not_of cd", npos, 8);
        testCase.WithValues(a, "find_last_not_of cd", 7, 7);
        testCase.WithValues(a, "find_last_not_of amo", 6, 5);
        testCase.WithValues(a, "find_last_not_of cd", 0, 0);
        testCase.WithValues(a, "find_last_not_of almkot", npos, npos);
        testCase.WithValues(a, "find_last_not_of abcde", npos, 7);
        testCase.WithValues(a, "find_last_not_of a", npos, 7);
        testCase.WithValues(a, "find_last_not_of a", 7, 7);
        testCase.WithValues(a, "find_last_not_of a", 2, 1);
        testCase.WithValues(a, "find_last_not_of a", 0, npos);
        testCase.WithValues(a, "find_last_not_of ", npos, 8);
        testCase.WithValues("", "find_last_of a", npos, npos);
        testCase.WithValues("", "find_last_not_of a", npos, npos);

        const char* const h = "hello world kavex stl is fast";
        testCase.WithValues(h, "find hello", 0, 0);
        testCase.WithValues(h, "find is", 0, 22);
        testCase.WithValues(h, "find st", 0, 18);
        testCase.WithValues(h, "find st", 19, 27);
        testCase.WithValues(h, "find  ", 0, 5);
        testCase.WithValues(h, "find java", 0, npos);
        testCase.WithValues(h, "find stlness", 0, npos);
        testCase.WithValues(h, "find l", 0, 2);
        testCase.WithValues(h, "find l", 3, 3);
        testCase.WithValues(h, "find w", 0, 6);
        testCase.WithValues(h, "find w", 7, npos);
        testCase.WithValues(h, "find t", 19, 19);
        testCase.WithValues(h, "find t", 20, 28);
        testCase.WithValues(h, "find fast", 25, 25);
        testCase.WithValues(h, "find fast", 26, npos);
        testCase.WithValues(h, "find t", 29, npos);
        testCase.WithValues(h, "find ", 3, 3);
        testCase.WithValues(h, "rfind hello", npos, 0);
        testCase.WithValues(h, "rfind is", npos, 22);
        testCase.WithValues(h, "rfind is", 22, 22);
        testCase.WithValues(h, "rfind is", 21, npos);
        testCase.WithValues(h, "rfind fast", npos, 25);
        testCase.WithValues(h, "rfind st", npos, 27);
        testCase.WithValues(h, "rfind st", 25, 18);
        testCase.WithValues(h, "rfind  ", npos, 24);
        testCase.WithValues(h, "rfind java", npos, npos);
        testCase.WithValues(h, "rfind stlness", npos, npos);
        testCase.WithValues(h, "rfind h", 0, 0);
        testCase.WithValues("", "rfind java", npos, npos);
        testCase.WithValues("", "rfind a", npos, npos);
        testCase.WithValues("abc", "rfind ", npos, 3);
        testCase.WithValues("abc", "rfind ", 2, 2);
        testCase.WithValues("abc", "rfind abcd", npos, npos);
    }

    template<typename S>
    static size_t Search(const S& s, const std::string& operation, const typename S::value_type* needle,
                         const S& needleObject, size_t pos, int form)
    {
        typedef typename S::value_type TChar;
        const TChar c = needle[0];
        if (operation == "find")
            return form == 0 ? s.find(needle, pos) : form == 1 ? s.find(needleObject, pos) : s.find(c, pos);
        if (operation == "rfind")
            return form == 0 ? s.rfind(needle, pos) : form == 1 ? s.rfind(needleObject, pos) : s.rfind(c, pos);
        if (operation == "find_first_of")
            return form == 0   ? s.find_first_of(needle, pos)
                   : form == 1 ? s.find_first_of(needleObject, pos)
                               : s.find_first_of(c, pos);
        if (operation == "find_first_not_of")
            return form == 0   ? s.find_first_not_of(needle, pos)
                   : form == 1 ? s.find_first_not_of(needleObject, pos)
                               : s.find_first_not_of(c, pos);
        if (operation == "find_last_of")
            return form == 0   ? s.find_last_of(needle, pos)
                   : form == 1 ? s.find_last_of(needleObject, pos)
                               : s.find_last_of(c, pos);
        if (operation == "find_last_not_of")
            return form == 0   ? s.find_last_not_of(needle, pos)
                   : form == 1 ? s.find_last_not_of(needleObject, pos)
                               : s.find_last_not_of(c, pos);
        CHECK_MSG(false, operation.c_str());
        return 0;
    }

    template<typename TChar>
    static void CheckSearch(const core::string& text, const std::string& operation, const std::string& needle,
                            size_t pos, size_t expected)
    {
        const core::basic_string<TChar> s = Str<TChar>(text.c_str());
        const Text<TChar> n(needle.c_str());
        const core::basic_string<TChar> nObject(n.c_str());
        const std::basic_string<TChar> stdS(s.c_str(), s.size());
        const std::basic_string<TChar> stdN(n.c_str(), n.size());
        const int forms = needle.size() == 1 ? 3 : 2;
        for (int form = 0; form < forms; ++form)
        {
            CHECK_EQUAL(expected, Search(s, operation, n.c_str(), nObject, pos, form));
            CHECK_EQUAL(expected, Search(stdS, operation, n.c_str(), stdN, pos, form));
        }
    }

    PARAMETRIC_TEST(Search_FindsLikeTheStandardString,
                    (core::string text, core::string call, size_t pos, size_t expected))
    {
        const std::string callText(call.c_str(), call.size());
        const size_t space = callText.find(' ');
        const std::string operation = callText.substr(0, space);
        const std::string needle = callText.substr(space + 1);
        CheckSearch<char>(text, operation, needle, pos, expected);
        CheckSearch<wchar_t>(text, operation, needle, pos, expected);
    }

    STRING_TEST(Find_EmptyNeedle_GivesTheStartPosition)
    {
        const core::basic_string<TChar> s = Str<TChar>("abc");
        CHECK_EQUAL(5, s.find(Text<TChar>("").c_str(), 5));
        CHECK_EQUAL(5, s.find(core::basic_string<TChar>(), 5));
        CHECK_EQUAL(0, s.find(Text<TChar>("").c_str()));
    }

    STRING_TEST(CountedFind_TreatsNullsAsCharacters_AndNeverReadsPastTheEnd)
    {
        typedef core::basic_string<TChar> S;
        const S digits = Str<TChar>("01234567890");
        const Text<TChar> zeroOneTwo("012");
        CHECK_EQUAL(0, digits.find(zeroOneTwo, 0, 1));
        CHECK_EQUAL(10, digits.find(zeroOneTwo, 1, 1));
        CHECK_EQUAL(9, digits.find(Text<TChar>("90"), 0, 2));
        CHECK_EQUAL(S::npos, digits.find(Text<TChar>("90\0"
                                                     "1",
                                                     4),
                                         0, 4));

        const Text<TChar> withNulls("01\0"
                                    "234567890\0",
                                    13);
        const S nulls(withNulls.c_str(), 13);
        const Text<TChar> null("\0", 1);
        CHECK_EQUAL(2, nulls.find(null, 0, 1));
        CHECK_EQUAL(12, nulls.find(null, 3, 1));
        CHECK_EQUAL(S::npos, nulls.find(null, 13, 1));
        CHECK_EQUAL(0, nulls.find(Text<TChar>("01\0", 3), 0, 3));
        CHECK_EQUAL(1, nulls.find(Text<TChar>("1\0"
                                              "2",
                                              3),
                                  0, 3));
        CHECK_EQUAL(2, nulls.find(TChar(0)));
        CHECK_EQUAL(1, nulls.find(S(Text<TChar>("1\0"
                                                "2",
                                                3)
                                        .c_str(),
                                    3)));

        // The needle claims more characters than the text holds: refused
        // before either text is read (a short needle buffer shows it).
        const S sentence = Str<TChar>("hello world kavex stl is fast");
        const Text<TChar> fast("fast");
        CHECK_EQUAL(S::npos, sentence.find(fast, 0, 47));
        CHECK_EQUAL(S::npos, sentence.find(fast, 25, 5));

        // A set string object ends at its first null.
        const S set(Text<TChar>("k\0a", 3).c_str(), 3);
        CHECK_EQUAL(5, Str<TChar>("alamakota").find_first_of(set));
        CHECK_EQUAL(0, Str<TChar>("alamakota").find_first_not_of(set));
    }

    // ---- Search ----

    STRING_CASE(find_first_of_WithChar)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL(0, s.find_first_of('a'));
        CHECK_EQUAL(2, s.find_first_of('a', 1));
        CHECK_EQUAL(8, s.find_first_of('a', 8));
        CHECK_EQUAL(S::npos, s.find_first_of('a', 9));
        CHECK_EQUAL(S::npos, s.find_first_of('a', S::npos));
        CHECK_EQUAL(S::npos, s.find_first_of('i'));
    }

    STRING_CASE(find_first_of_WithCString)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL(2, s.find_first_of(Lit<S>("ab").c_str(), 1));
        CHECK_EQUAL(4, s.find_first_of(Lit<S>("ba").c_str(), 3));
        CHECK_EQUAL(S::npos, s.find_first_of(Lit<S>("cde").c_str()));
        CHECK_EQUAL(S::npos, s.find_first_of(Lit<S>("alm").c_str(), 9));
        CHECK_EQUAL(S::npos, s.find_first_of(Lit<S>("").c_str()));
        CHECK_EQUAL(5, s.find_first_of(Lit<S>("tk").c_str()));
    }

    STRING_CASE(find_first_not_of)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL(0, s.find_first_not_of(Lit<S>("cd").c_str()));
        CHECK_EQUAL(1, s.find_first_not_of(Lit<S>("cd").c_str(), 1));
        CHECK_EQUAL(5, s.find_first_not_of(Lit<S>("am").c_str(), 2));
        CHECK_EQUAL(S::npos, s.find_first_not_of(Lit<S>("almkot").c_str()));
        CHECK_EQUAL(S::npos, s.find_first_not_of(Lit<S>("abcde").c_str(), S::npos));
        CHECK_EQUAL(S::npos, s.find_first_not_of(Lit<S>("cd").c_str(), 9));
        CHECK_EQUAL(0, s.find_first_not_of(Lit<S>("").c_str()));
        CHECK_EQUAL(3, s.find_first_not_of(Lit<S>("").c_str(), 3));
    }

    STRING_CASE(find_first_not_of_WithStringObj)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL(0, s.find_first_not_of(Make<S>("cd")));
        CHECK_EQUAL(5, s.find_first_not_of(Make<S>("am"), 2));
        CHECK_EQUAL(S::npos, s.find_first_not_of(Make<S>("almkot")));
        CHECK_EQUAL(0, s.find_first_not_of(S()));
        if constexpr (StringKind<S>::kEngine)
        {
            // A set ends at its first null character.
            CHECK_EQUAL(1, s.find_first_not_of(Make<S>("a\0l", 3)));
        }
    }

    STRING_CASE(find_last_of_WithChar)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL(8, s.find_last_of('a'));
        CHECK_EQUAL(8, s.find_last_of('a', 9));
        CHECK_EQUAL(4, s.find_last_of('a', 7));
        CHECK_EQUAL(2, s.find_last_of('a', 3));
        CHECK_EQUAL(0, s.find_last_of('a', 0));
        CHECK_EQUAL(S::npos, s.find_last_of('i'));
        CHECK_EQUAL(S::npos, S().find_last_of('a'));
    }

    STRING_CASE(find_last_of_WithCString)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL(8, s.find_last_of(Lit<S>("ab").c_str()));
        CHECK_EQUAL(3, s.find_last_of(Lit<S>("lm").c_str()));
        CHECK_EQUAL(4, s.find_last_of(Lit<S>("ab").c_str(), 7));
        CHECK_EQUAL(2, s.find_last_of(Lit<S>("ba").c_str(), 3));
        CHECK_EQUAL(0, s.find_last_of(Lit<S>("ab").c_str(), 0));
        CHECK_EQUAL(S::npos, s.find_last_of(Lit<S>("cde").c_str()));
        CHECK_EQUAL(S::npos, s.find_last_of(Lit<S>("").c_str()));
    }

    STRING_CASE(find_last_not_of)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL(8, s.find_last_not_of(Lit<S>("cd").c_str()));
        CHECK_EQUAL(7, s.find_last_not_of(Lit<S>("cd").c_str(), 7));
        CHECK_EQUAL(0, s.find_last_not_of(Lit<S>("cd").c_str(), 0));
        CHECK_EQUAL(5, s.find_last_not_of(Lit<S>("amo").c_str(), 6));
        CHECK_EQUAL(7, s.find_last_not_of(Lit<S>("abcde").c_str()));
        CHECK_EQUAL(S::npos, s.find_last_not_of(Lit<S>("almkot").c_str()));
        CHECK_EQUAL(8, s.find_last_not_of(Lit<S>("").c_str()));
        CHECK_EQUAL(4, s.find_last_not_of(Lit<S>("").c_str(), 4));
    }

    STRING_CASE(find_last_not_of_WithSubString)
    {
        // Sets taken from a part of another text.
        const S s = Make<S>("alamakota");
        const auto sets = Lit<S>("xyzamo");
        CHECK_EQUAL(5, s.find_last_not_of(sets.c_str() + 3, 6));
        CHECK_EQUAL(7, s.find_last_not_of(sets.c_str() + 3));
        CHECK_EQUAL(8, s.find_last_not_of(sets.c_str() + 6));
        const S text = Make<S>("  padded text  ");
        CHECK_EQUAL(12, text.find_last_not_of(Lit<S>(" ").c_str()));
        CHECK_EQUAL(2, text.find_first_not_of(Lit<S>(" ").c_str()));
    }

    STRING_CASE(find_last_not_of_WithChar)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL(7, s.find_last_not_of('a'));
        CHECK_EQUAL(7, s.find_last_not_of('a', 7));
        CHECK_EQUAL(1, s.find_last_not_of('a', 2));
        CHECK_EQUAL(S::npos, s.find_last_not_of('a', 0));
        CHECK_EQUAL(S::npos, Make<S>("aaa").find_last_not_of('a'));
        CHECK_EQUAL(S::npos, S().find_last_not_of('a'));
    }

    STRING_CASE(find_last_not_of_WithStringObj)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL(8, s.find_last_not_of(Make<S>("cd")));
        CHECK_EQUAL(5, s.find_last_not_of(Make<S>("amo"), 6));
        CHECK_EQUAL(S::npos, s.find_last_not_of(Make<S>("almkot")));
        CHECK_EQUAL(8, s.find_last_not_of(S()));
        if constexpr (StringKind<S>::kEngine)
            CHECK_EQUAL(7, s.find_last_not_of(Make<S>("a\0t", 3)));
    }

    STRING_CASE(find_WithCString_FindsSubstring)
    {
        const S s = Make<S>("hello world kavex stl is fast");
        CHECK_EQUAL(0, s.find(Lit<S>("hello").c_str()));
        CHECK_EQUAL(18, s.find(Lit<S>("st").c_str()));
        CHECK_EQUAL(27, s.find(Lit<S>("st").c_str(), 19));
        CHECK_EQUAL(25, s.find(Lit<S>("fast").c_str(), 25));
        CHECK_EQUAL(S::npos, s.find(Lit<S>("fast").c_str(), 26));
        CHECK_EQUAL(S::npos, s.find(Lit<S>("java").c_str()));
        CHECK_EQUAL(S::npos, s.find(Lit<S>("stlness").c_str()));
        CHECK_EQUAL(s.find('w'), s.find(Lit<S>("w").c_str()));
        CHECK_EQUAL(3, Make<S>("abc").find(Lit<S>("").c_str(), 3));
        CHECK_EQUAL(18, s.find(Make<S>("st")));
        // An empty needle gives the start unchanged even past the end,
        // where the standard string reports nothing found.
        if constexpr (StringKind<S>::kEngine)
            CHECK_EQUAL(5, Make<S>("abc").find(Lit<S>("").c_str(), 5));
    }

    STRING_CASE(find_WithChar_FindsChar)
    {
        const S s = Make<S>("hello world kavex stl is fast");
        CHECK_EQUAL(2, s.find('l'));
        CHECK_EQUAL(3, s.find('l', 3));
        CHECK_EQUAL(6, s.find('w'));
        CHECK_EQUAL(S::npos, s.find('w', 7));
        CHECK_EQUAL(28, s.find('t', 20));
        CHECK_EQUAL(S::npos, s.find('t', 29));
        CHECK_EQUAL(S::npos, s.find('t', S::npos));
        CHECK_EQUAL(S::npos, s.find('q'));
    }

    STRING_CASE(find_WithCharArray_FindsCharArray)
    {
        typedef typename S::value_type C;
        const S s = Make<S>("hello world kavex stl is fast");
        const C is[] = {'i', 's', 0};
        const C kavex[] = {'k', 'a', 'v', 'e', 'x', 0};
        const C none[] = {'j', 'a', 'v', 'a', 0};
        CHECK_EQUAL(22, s.find(is));
        CHECK_EQUAL(12, s.find(kavex));
        CHECK_EQUAL(S::npos, s.find(kavex, 13));
        CHECK_EQUAL(S::npos, s.find(none));
    }

    STRING_CASE(find_WithCStringAndLength_FindsSubstring)
    {
        const S s = Make<S>("01234567890");
        CHECK_EQUAL(0, s.find(Lit<S>("012").c_str(), 0, 1));
        CHECK_EQUAL(10, s.find(Lit<S>("012").c_str(), 1, 1));
        CHECK_EQUAL(9, s.find(Lit<S>("90").c_str(), 0, 2));
        CHECK_EQUAL(3, s.find(Lit<S>("345xyz").c_str(), 0, 3));
        CHECK_EQUAL(S::npos, s.find(Make<S>("90\0"
                                            "1",
                                            4)
                                        .c_str(),
                                    0, 4));
        CHECK_EQUAL(4, s.find(Lit<S>("").c_str(), 4, 0));
    }

// g++ at -O1 follows the comparison for counts the search refuses first and
// warns of the read it would make there.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
    STRING_CASE(find_WithCStringAndLength_ReturnsNotFoundWithoutBufferOverrun)
    {
        // The counts exceed both the needle and the text: refused before
        // either is read (the sanitizer build would see a read past "fast").
        const S s = Make<S>("hello world kavex stl is fast");
        const std::vector<typename S::value_type> fast = {'f', 'a', 's', 't'};
        CHECK_EQUAL(S::npos, s.find(fast.data(), 0, 47));
        CHECK_EQUAL(S::npos, s.find(fast.data(), 26, 4));
        CHECK_EQUAL(25, s.find(fast.data(), 0, 4));
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    STRING_CASE(find_WithLength_ComparesNullCharacter)
    {
        const S s = Make<S>("01\0"
                            "234567890\0",
                            13);
        const typename S::value_type null = 0;
        CHECK_EQUAL(2, s.find(&null, 0, 1));
        CHECK_EQUAL(12, s.find(&null, 3, 1));
        CHECK_EQUAL(S::npos, s.find(&null, 13, 1));
        CHECK_EQUAL(2, s.find(null));
        CHECK_EQUAL(0, s.find(Make<S>("01\0", 3).c_str(), 0, 3));
        CHECK_EQUAL(1, s.find(Make<S>("1\0"
                                      "2",
                                      3)
                                  .c_str(),
                              0, 3));
        CHECK_EQUAL(1, s.find(Make<S>("1\0"
                                      "2",
                                      3)));
    }

    STRING_CASE(rfind_WithCString)
    {
        const S s = Make<S>("hello world kavex stl is fast");
        CHECK_EQUAL(27, s.rfind(Lit<S>("st").c_str()));
        CHECK_EQUAL(18, s.rfind(Lit<S>("st").c_str(), 25));
        CHECK_EQUAL(22, s.rfind(Lit<S>("is").c_str(), 22));
        CHECK_EQUAL(S::npos, s.rfind(Lit<S>("is").c_str(), 21));
        CHECK_EQUAL(0, s.rfind(Lit<S>("hello").c_str()));
        CHECK_EQUAL(S::npos, s.rfind(Lit<S>("java").c_str()));
        CHECK_EQUAL(s.rfind('s'), s.rfind(Lit<S>("s").c_str()));
        CHECK_EQUAL(S::npos, S().rfind(Lit<S>("a").c_str()));
        CHECK_EQUAL(3, Make<S>("abc").rfind(Lit<S>("").c_str()));
        CHECK_EQUAL(2, Make<S>("abc").rfind(Lit<S>("").c_str(), 2));
        CHECK_EQUAL(S::npos, Make<S>("abc").rfind(Lit<S>("abcd").c_str()));
    }

    STRING_CASE(rfind_WithString)
    {
        const S s = Make<S>("hello world kavex stl is fast");
        CHECK_EQUAL(27, s.rfind(Make<S>("st")));
        CHECK_EQUAL(18, s.rfind(Make<S>("st"), 25));
        CHECK_EQUAL(25, s.rfind(Make<S>("fast")));
        CHECK_EQUAL(S::npos, s.rfind(Make<S>("stlness")));
        CHECK_EQUAL(29, s.rfind(S()));
        S emptied = s;
        emptied.clear();
        CHECK_EQUAL(S::npos, emptied.rfind(Make<S>("st")));
    }

    // Every case in case order: ALL for the cases with a standard run,
    // ENGINE for those about labels, external characters and capacity.
#define STRING_CASES(ALL, ENGINE)                                      \
    ALL(find_first_of_WithChar)                                        \
    ALL(find_first_of_WithCString)                                     \
    ALL(find_first_not_of)                                             \
    ALL(find_first_not_of_WithStringObj)                               \
    ALL(find_last_of_WithChar)                                         \
    ALL(find_last_of_WithCString)                                      \
    ALL(find_last_not_of)                                              \
    ALL(find_last_not_of_WithSubString)                                \
    ALL(find_last_not_of_WithChar)                                     \
    ALL(find_last_not_of_WithStringObj)                                \
    ALL(find_WithCString_FindsSubstring)                               \
    ALL(find_WithChar_FindsChar)                                       \
    ALL(find_WithCharArray_FindsCharArray)                             \
    ALL(find_WithCStringAndLength_FindsSubstring)                      \
    ALL(find_WithCStringAndLength_ReturnsNotFoundWithoutBufferOverrun) \
    ALL(find_WithLength_ComparesNullCharacter)                         \
    ALL(rfind_WithCString)                                             \
    ALL(rfind_WithString)

    REGISTER_STRING_CASES(STRING_CASES)
#undef STRING_CASES
}

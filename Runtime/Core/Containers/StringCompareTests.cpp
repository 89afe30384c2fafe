#include <map>
#include <sstream>

#include "Runtime/Core/Containers/StringTestSupport.h"

UNIT_TEST_SUITE(StringTests)
{
    // ---- Comparison ----------------------------------------------------------------

    // Equality at every length that takes another path through the word
    // compares (bytes, two overlapping words, the loop and its last word):
    // a difference at any one position is seen, equal copies are equal.
    TEST(Equality_SeesADifferenceAtEveryPosition_OfEveryLength)
    {
        char text[41];
        for (size_t i = 0; i < sizeof(text); ++i)
            text[i] = static_cast<char>('a' + i % 26);
        for (size_t n = 0; n <= sizeof(text); ++n)
        {
            const core::string a(text, n);
            CHECK(a == core::string(text, n));
            for (size_t at = 0; at < n; ++at)
            {
                char changed[sizeof(text)];
                memcpy(changed, text, n);
                changed[at] = static_cast<char>(changed[at] ^ 0x40);
                const core::string b(changed, n);
                CHECK(!(a == b));
                CHECK(a != b);
            }
        }
    }

    // The value of compare with a string and with its C string: the first
    // difference of unsigned characters, else the length difference for the
    // counted form and the character facing the terminator for the C string.
    PARAMETRIC_TEST_SOURCE(Compare_GivesExactValues, (core::string, core::string, int, int))
    {
        testCase.WithValues("alamakota", "alamakota", 0, 0);
        testCase.WithValues("alamakota", "alamakotb", -1, -1);
        testCase.WithValues("alamakotb", "alamakota", 1, 1);
        testCase.WithValues("alamakota", "alamakot", 1, 'a');
        testCase.WithValues("alamakota", "alam", 5, 'a');
        testCase.WithValues("alamakota", "", 9, 'a');
        testCase.WithValues("", "alamakota", -9, -'a');
        testCase.WithValues("alamakota", "alamakotaalamakota", -9, -'a');
        testCase.WithName("HighByte_AgainstAb")
            .WithValues("\xaa"
                        "b",
                        "ab", 0xaa - 'a', 0xaa - 'a');
        testCase.WithName("HighByte_AgainstDb")
            .WithValues("\xaa"
                        "b",
                        "db", 0xaa - 'd', 0xaa - 'd');
        testCase.WithName("Ab_AgainstHighByte")
            .WithValues("ab",
                        "\xaa"
                        "b",
                        'a' - 0xaa, 'a' - 0xaa);
        testCase.WithName("HighByte_AgainstItsCopy")
            .WithValues("\xaa"
                        "b",
                        "\xaa"
                        "b",
                        0, 0);
        testCase.WithName("HighByteFirst")
            .WithValues("alamakota",
                        "\xaa"
                        "lamakota",
                        -73, -73);
        testCase.WithName("HighByteLast").WithValues("alamakota", "alamakot\xaa", -73, -73);
        testCase.WithValues("cdefghijklmnopqrs", "cdefghijklmnopq", 2, 'r');
        testCase.WithValues("cdefghijklmnopqrs", "cdefghijklmnopqrstu", -2, -'t');
        testCase.WithValues("abcd", "bcde", -1, -1);
    }

    template<typename TChar>
    static void CheckCompare(const core::string& left, const core::string& right, int counted, int cString)
    {
        typedef core::basic_string<TChar> S;
        const S a = Str<TChar>(left.c_str());
        const S b = Str<TChar>(right.c_str());
        CHECK_EQUAL(counted, a.compare(b));
        CHECK_EQUAL(cString, a.compare(b.c_str()));
        CHECK_EQUAL(cString, a.compare(0, a.size(), b.c_str()));
        CHECK_EQUAL(counted, a.compare(0, S::npos, b.c_str(), b.size()));
        CHECK_EQUAL(counted == 0, a == b);
        CHECK_EQUAL(counted != 0, a != b);
        CHECK_EQUAL(counted < 0, a < b);
        CHECK_EQUAL(counted > 0, a > b);
        CHECK_EQUAL(cString == 0, a == b.c_str());
        CHECK_EQUAL(cString == 0, b.c_str() == a);
        CHECK_EQUAL(cString != 0, a != b.c_str());
        CHECK_EQUAL(cString != 0, b.c_str() != a);
        // The order agrees with the standard string and a bytewise compare.
        const std::basic_string<TChar> stdA(a.c_str(), a.size());
        const std::basic_string<TChar> stdB(b.c_str(), b.size());
        const int stdOrder = stdA.compare(stdB);
        CHECK_EQUAL(stdOrder < 0, counted < 0);
        CHECK_EQUAL(stdOrder > 0, counted > 0);
    }

    PARAMETRIC_TEST(Compare_GivesExactValues, (core::string left, core::string right, int counted, int cString))
    {
        CheckCompare<char>(left, right, counted, cString);
        CheckCompare<wchar_t>(left, right, counted, cString);
        const size_t common = left.size() < right.size() ? left.size() : right.size();
        const int bytes = memcmp(left.c_str(), right.c_str(), common);
        if (bytes != 0)
            CHECK_EQUAL(bytes < 0, counted < 0);
    }

    STRING_TEST(ComparePart_ClipsTheCount)
    {
        typedef core::basic_string<TChar> S;
        struct Case
        {
            const char* text;
            size_t pos, n;
            const char* other;
            size_t otherCount; // npos: the C string form
            int expected;
        };
        const size_t kC = S::npos;
        const Case cases[] = {
            {"alamakota", 0, 3, "ala", kC, 0},
            {"alamakota", 0, 1, "a", kC, 0},
            {"alamakota", 2, 1, "a", kC, 0},
            {"alamakota", 8, 1, "a", kC, 0},
            {"alamakota", 5, 4, "kota", kC, 0},
            {"alamakota", 9, 4, "kota", kC, -'k'},
            {"abcdef", 0, 3, "abc", kC, 0},
            {"abcdef", 2, 3, "cde", kC, 0},
            {"abcdef", 3, 3, "def", kC, 0},
            {"abcdef", 0, S::npos, "abcdef", kC, 0},
            {"cdefghijklmnopqrs", 0, 17, "ddefghijklmnopqrs", kC, -1},
            {"cdefghijklmnopqrs", 0, 2, "fd", kC, -3},
            {"cdefghijklmnopqrs", 3, 10, "gghijklmnopqrs", kC, -1},
            {"cdefghijklmnopqrs", 3, 10, "ijklmnopqrs", kC, -3},
            {"cdefghijklmnopqrs", 1, 16, "cdefghijklmnopqrs", kC, 1},
            {"cdefghijklmnopqrs", 3, 14, "cdefghijklmnopqrs", kC, 3},
            {"cdefghijklmnopqrs", 0, 17, "cdefghijklmnopqr", kC, 's'},
            {"cdefghijklmnopqrs", 0, S::npos, "cdefghijklmnopq", kC, 'r'},
            {"alamakota", 3, 4, "makota", 4, 0},
            {"alamakota", 0, 3, "alama", 3, 0},
            {"alamakota", 3, S::npos, "makotaala", 6, 0},
            {"alamakota", 0, 3, "alamakota", 4, -1},
            {"alamakota", 1, 2, "lama", 3, -1},
            {"alamakota", 0, 5, "alamakota", 4, 1},
            {"alamakota", 0, 5, "al", 4, 'a'}, // decided where the terminator of "al" meets 'a'
            {"alamakota", 9, 0, "kota", 4, -4},
        };
        for (const Case& c : cases)
        {
            const S s = Str<TChar>(c.text);
            const Text<TChar> other(c.other);
            const int actual =
                c.otherCount == kC ? s.compare(c.pos, c.n, other.c_str()) : s.compare(c.pos, c.n, other, c.otherCount);
            CHECK_EQUAL(c.expected, actual);
        }
        const S s = Str<TChar>("alamakota");
        CHECK_EQUAL(0, s.compare(0, 9, s));
        CHECK_EQUAL(-9, s.compare(9, 0, s));
        CHECK_EQUAL(0, s.compare(4, 2, Str<TChar>("ak")));
    }

    STRING_TEST(CompareWithCString_StopsAtAnEmbeddedNull)
    {
        typedef core::basic_string<TChar> S;
        const S s(Text<TChar>("ab\0cd", 5).c_str(), 5);
        CHECK_EQUAL(5, s.size());
        CHECK_EQUAL(0, s.compare(Text<TChar>("ab").c_str()));
        CHECK_EQUAL(3, s.compare(Str<TChar>("ab")));
        CHECK(s == Text<TChar>("ab").c_str());
        CHECK(!(s != Text<TChar>("ab").c_str()));
        CHECK(s != Str<TChar>("ab"));
        // The part holds a null exactly where the C string ends.
        CHECK(s.compare(0, 5, Text<TChar>("ab").c_str()) >= 0);
    }

    TEST(WideCompare_TakesCodeUnitDifferencesModulo2To32)
    {
        const wchar_t high[] = {static_cast<wchar_t>(0x7fffffff), 0};
        const wchar_t low[] = {static_cast<wchar_t>(-1), 0};
        const core::wstring a(high);
        // 0x7fffffff - 0xffffffff taken modulo 2^32 is 0x80000000.
        CHECK_EQUAL(static_cast<int>(0x80000000u), a.compare(core::wstring(low)));
        const wchar_t aa[] = {0xAA, 'b', 0};
        CHECK(core::wstring(aa) > core::wstring(L"ab"));
    }

    TEST(Strings_OrderStandardContainers)
    {
        std::map<core::string, int> map;
        map[core::string("b")] = 2;
        map[core::string("a")] = 1;
        map[core::string("\xaa")] = 3;
        map[core::string("ab")] = 4;
        std::vector<core::string> keys;
        for (const auto& entry : map)
            keys.push_back(entry.first);
        CHECK_EQUAL(4, keys.size());
        CHECK_EQUAL("a", keys[0]);
        CHECK_EQUAL("ab", keys[1]);
        CHECK_EQUAL("b", keys[2]);
        CHECK_EQUAL("\xaa", keys[3]);
    }

    TEST(StreamOutput_WritesEveryCharacter)
    {
        std::ostringstream stream;
        stream << core::string("ab\0cd", 5) << core::string("!");
        CHECK_EQUAL(6, stream.str().size());
        CHECK(stream.str() == std::string("ab\0cd!", 6));
    }

    // A wide string reaches a narrow stream as the low 8 bits of each
    // character, in one write and without keeping temporary memory.
    TEST(WideStreamOutput_WritesTheLowByteOfEachCharacter)
    {
        const wchar_t text[] = {'a', 0, 0xE9, 0x141, 0x10041, 'z', 0};
        const core::wstring s(text, 6);
        const int temporaries = GetMemoryManager().GetAllocCount(kMemTempAlloc);
        std::ostringstream stream;
        stream << s;
        CHECK(stream.str() == std::string("a\0\xE9"
                                          "AAz",
                                          6));
        CHECK_EQUAL(temporaries, GetMemoryManager().GetAllocCount(kMemTempAlloc));

        std::ostringstream empty;
        empty << core::wstring();
        CHECK(empty.str().empty());
        std::ostringstream longer;
        longer << core::wstring(L"a text longer than both inline buffers") << core::wstring(L"!");
        CHECK(longer.str() == "a text longer than both inline buffers!");
    }

    // ---- Comparison ----

    // The sign of a comparison, so that the standard string (whose compare
    // gives only an order) and the engine strings (whose values are fixed)
    // run the same cases; the engine strings check the exact value too.
    template<typename S>
    static void CheckCompareValue(int expected, int actual, const char* what)
    {
        const int sign = (actual > 0) - (actual < 0);
        if (!CHECK_EQUAL((expected > 0) - (expected < 0), sign))
            CHECK_MSG(false, what);
        if constexpr (StringKind<S>::kEngine)
            if (!CHECK_EQUAL(expected, actual))
                CHECK_MSG(false, what);
    }

    STRING_CASE(compare_WithString_ReturnsZeroForEqualString)
    {
        for (const char* text : {"", "alamakota", kLongText})
        {
            const S a = Make<S>(text);
            const S b = Make<S>(text);
            CHECK_EQUAL(0, a.compare(b));
            CHECK_EQUAL(0, a.compare(a));
        }
        CHECK_EQUAL(0, Make<S>("a\0b", 3).compare(Make<S>("a\0b", 3)));
    }

    STRING_CASE(compare_WithString_ReturnsNonZeroForNotEqualString)
    {
        struct Case
        {
            const char* a;
            const char* b;
            int expected;
        };
        const Case cases[] = {
            {"alamakota", "alamakotb", -1},
            {"alamakotb", "alamakota", 1},
            {"alamakota", "alamakot", 1},
            {"alamakota", "alam", 5},
            {"alamakota", "", 9},
            {"alamakota", "alamakotaalamakota", -9},
            {"\xaa"
             "b",
             "ab", 0xAA - 'a'},
            {"\xaa"
             "b",
             "db", 0xAA - 'd'},
        };
        for (const Case& c : cases)
            CheckCompareValue<S>(c.expected, Make<S>(c.a).compare(Make<S>(c.b)), c.a);
        // A null character is compared like any other.
        CheckCompareValue<S>(-3, Make<S>("ab", 2).compare(Make<S>("ab\0cd", 5)), "embedded null");
    }

    STRING_CASE(compare_SubStringWithString_ReturnsZeroForEqualString)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL(0, s.compare(2, 1, Make<S>("a")));
        CHECK_EQUAL(0, s.compare(8, 1, Make<S>("a")));
        CHECK_EQUAL(0, s.compare(5, 4, Make<S>("kota")));
        CHECK_EQUAL(0, s.compare(5, S::npos, Make<S>("kota")));
        CHECK_EQUAL(0, s.compare(9, 0, S()));
        CheckCompareValue<S>(-4, s.compare(9, 0, Make<S>("kota")), "at the end");
    }

    STRING_CASE(compare_SubStringWithSubString_ReturnsZeroForEqualSubStrings)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL(0, s.compare(3, 4, Lit<S>("makota").c_str(), 4));
        CHECK_EQUAL(0, s.compare(0, 3, Lit<S>("alama").c_str(), 3));
        CHECK_EQUAL(0, s.compare(3, S::npos, Lit<S>("makotaala").c_str(), 6));
        CHECK_EQUAL(0, s.compare(1, 2, Make<S>("xla\0", 4).c_str() + 1, 2));
    }

    STRING_CASE(compare_SubStringWithSubString_ReturnsNonZeroForNotEqualSubStrings)
    {
        const S s = Make<S>("alamakota");
        CheckCompareValue<S>(-1, s.compare(0, 3, Lit<S>("alamakota").c_str(), 4), "shorter part");
        CheckCompareValue<S>(-1, s.compare(1, 2, Lit<S>("lama").c_str(), 3), "lama");
        CheckCompareValue<S>(1, s.compare(0, 5, Lit<S>("alamakota").c_str(), 4), "longer part");
        // The count reaches past the terminator of "al": decided where that
        // null meets 'a'.
        CheckCompareValue<S>('a', s.compare(0, 5, Lit<S>("al").c_str(), 3), "past the terminator");
        CheckCompareValue<S>('k' - 'x', s.compare(5, 1, Lit<S>("x").c_str(), 1), "one character");
    }

    STRING_CASE(compare_SubStringWithCString_ReturnsZeroForEqualString)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL(0, s.compare(2, 1, Lit<S>("a").c_str()));
        CHECK_EQUAL(0, s.compare(5, 4, Lit<S>("kota").c_str()));
        CHECK_EQUAL(0, s.compare(0, S::npos, Lit<S>("alamakota").c_str()));
        CHECK_EQUAL(0, s.compare(9, 5, Lit<S>("").c_str()));
    }

    STRING_CASE(compare_SubStringWithCString_ReturnsNonZeroForNotEqualString)
    {
        const S s = Make<S>("cdefghijklmnopqrs"); // on the heap for the narrow string as well
        CheckCompareValue<S>('r', s.compare(0, S::npos, Lit<S>("cdefghijklmnopq").c_str()), "shorter C string");
        CheckCompareValue<S>('s', s.compare(0, 17, Lit<S>("cdefghijklmnopqr").c_str()), "one shorter");
        CheckCompareValue<S>(-'t', s.compare(0, 17, Lit<S>("cdefghijklmnopqrst").c_str()), "one longer");
        CheckCompareValue<S>(-'k', s.compare(17, 0, Lit<S>("kota").c_str()), "empty part");
        CheckCompareValue<S>('e' - 'x', s.compare(2, 3, Lit<S>("x").c_str()), "first differs");
    }

    STRING_CASE(compare_WithCString_ComparesCorrectly)
    {
        const S s = Make<S>("cdefghijklmnopqrs");
        CHECK_EQUAL(0, s.compare(Lit<S>("cdefghijklmnopqrs").c_str()));
        CheckCompareValue<S>(1, s.compare(Lit<S>("bdefghijklmnopqrs").c_str()), "b");
        CheckCompareValue<S>(-1, s.compare(Lit<S>("ddefghijklmnopqrs").c_str()), "d");
        CheckCompareValue<S>('r', s.compare(Lit<S>("cdefghijklmnopq").c_str()), "shorter");
        CheckCompareValue<S>(-'t', s.compare(Lit<S>("cdefghijklmnopqrstu").c_str()), "longer");
        CheckCompareValue<S>('c', s.compare(Lit<S>("").c_str()), "empty");
        CheckCompareValue<S>(0, S().compare(Lit<S>("").c_str()), "both empty");
    }

    STRING_CASE(compare_WithString_ReturnsSameResultAsWithCString)
    {
        const S s1 = Make<S>("alamakota");
        S s2 = s1;
        for (const char* other : {"alamakota",
                                  "\xaa"
                                  "lamakota",
                                  "alamakot\xaa"})
        {
            s2 = Make<S>(other);
            const int expected = strcmp("alamakota", other) == 0 ? 0 : -0x49;
            CheckCompareValue<S>(expected, s1.compare(s2), other);
            CheckCompareValue<S>(expected, s1.compare(s2.c_str()), other);
            CheckCompareValue<S>(expected, s1.compare(0, s1.size(), s2.c_str()), other);
            CheckCompareValue<S>(-expected, s2.compare(s1), other);
            CheckCompareValue<S>(-expected, s2.compare(s1.c_str()), other);
            CheckCompareValue<S>(-expected, s2.compare(0, s2.size(), s1.c_str()), other);
        }
    }

    STRING_CASE(compare_ReturnsSameSignAsCharTraitsCompare)
    {
        typedef std::char_traits<typename S::value_type> Traits;
        const char* const texts[] = {"ab",
                                     ("\xaa"
                                      "b"),
                                     "db",
                                     "a\x7f",
                                     "a\x80",
                                     "a\xff",
                                     "ba"};
        for (const char* a : texts)
            for (const char* b : texts)
            {
                const S sa = Make<S>(a);
                const S sb = Make<S>(b);
                const int expected = Traits::compare(sa.c_str(), sb.c_str(), 2);
                const int actual = sa.compare(sb);
                CHECK_EQUAL((expected > 0) - (expected < 0), (actual > 0) - (actual < 0));
                const int bytes = memcmp(a, b, 2);
                CHECK_EQUAL((bytes > 0) - (bytes < 0), (actual > 0) - (actual < 0));
            }
    }

    STRING_CASE(operator_equal_ReturnsTrueForEqualString)
    {
        const S a = Make<S>("alamakota");
        const S b = a;
        const auto c = Lit<S>("alamakota");
        CHECK(a == b);
        CHECK(b == a);
        CHECK(a == c.c_str());
        CHECK(c.c_str() == a);
        // A C string ends at its null; the string's characters after one
        // are not compared.
        if constexpr (StringKind<S>::kEngine)
            CHECK(Make<S>("ab\0cd", 5) == Lit<S>("ab").c_str());
    }

    STRING_CASE(operator_equal_ReturnsFalseForNotEqualString)
    {
        const S a = Make<S>("alamakota");
        const S b = Make<S>("0123");
        const auto c = Lit<S>("0123");
        CHECK(!(a == b));
        CHECK(!(b == a));
        CHECK(!(a == c.c_str()));
        CHECK(!(c.c_str() == a));
        CHECK(!(a == Make<S>("alamakotb")));
        CHECK(!(Make<S>("ab", 2) == Make<S>("ab\0", 3)));
    }

    STRING_CASE(operator_not_equal_ReturnsFalseForEqualString)
    {
        const S a = Make<S>("alamakota");
        const S b = a;
        const auto c = Lit<S>("alamakota");
        CHECK(!(a != b));
        CHECK(!(b != a));
        CHECK(!(a != c.c_str()));
        CHECK(!(c.c_str() != a));
    }

    STRING_CASE(operator_not_equal_ReturnsTrueForNotEqualString)
    {
        const S a = Make<S>("alamakota");
        const S b = Make<S>("0123");
        const auto c = Lit<S>("0123");
        CHECK(a != b);
        CHECK(b != a);
        CHECK(a != c.c_str());
        CHECK(c.c_str() != a);
        if constexpr (StringKind<S>::kEngine)
        {
            // != with a C string is the negation of ==: a string that holds
            // a null where the C string ends is equal to it, not unequal, and
            // the comparison builds no temporary string.
            const S withNull = Make<S>("ab\0cd", 5);
            const auto ab = Lit<S>("ab");
            const auto longer = Lit<S>("a C string longer than the inline buffer");
            const int before = AllocationsUnder(kMemString);
            CHECK(!(withNull != ab.c_str()));
            CHECK(withNull != longer.c_str());
            CHECK_EQUAL(before, AllocationsUnder(kMemString));
            CHECK(withNull != Make<S>("ab"));
        }
    }

    STRING_CASE(operator_less_and_greater)
    {
        CHECK(Make<S>("abcd") < Make<S>("bcde"));
        CHECK(!(Make<S>("bcde") < Make<S>("abcd")));
        CHECK(Make<S>("bcde") > Make<S>("abcd"));
        CHECK(!(Make<S>("abcd") > Make<S>("abcd")));
        CHECK(Make<S>("abc") < Make<S>("abcd"));
        CHECK(Make<S>("\xaa") > Make<S>("a"));
    }

    // Every case in case order: ALL for the cases with a standard run,
    // ENGINE for those about labels, external characters and capacity.
#define STRING_CASES(ALL, ENGINE)                                           \
    ALL(compare_WithString_ReturnsZeroForEqualString)                       \
    ALL(compare_WithString_ReturnsNonZeroForNotEqualString)                 \
    ALL(compare_SubStringWithString_ReturnsZeroForEqualString)              \
    ALL(compare_SubStringWithSubString_ReturnsZeroForEqualSubStrings)       \
    ALL(compare_SubStringWithSubString_ReturnsNonZeroForNotEqualSubStrings) \
    ALL(compare_SubStringWithCString_ReturnsZeroForEqualString)             \
    ALL(compare_SubStringWithCString_ReturnsNonZeroForNotEqualString)       \
    ALL(compare_WithCString_ComparesCorrectly)                              \
    ALL(compare_WithString_ReturnsSameResultAsWithCString)                  \
    ALL(compare_ReturnsSameSignAsCharTraitsCompare)                         \
    ALL(operator_equal_ReturnsTrueForEqualString)                           \
    ALL(operator_equal_ReturnsFalseForNotEqualString)                       \
    ALL(operator_not_equal_ReturnsFalseForEqualString)                      \
    ALL(operator_not_equal_ReturnsTrueForNotEqualString)                    \
    ALL(operator_less_and_greater)

    REGISTER_STRING_CASES(STRING_CASES)
#undef STRING_CASES
}

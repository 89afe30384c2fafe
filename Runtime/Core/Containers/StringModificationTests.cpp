#include <cstdint>

#include "Runtime/Core/Containers/StringTestSupport.h"

UNIT_TEST_SUITE(StringTests)
{
    // ---- Appending --------------------------------------------------------------

    STRING_TEST(Append_ClipsCounts_AndHandlesItsOwnText)
    {
        typedef core::basic_string<TChar> S;
        S s = Str<TChar>("ala");
        const S makota = Str<TChar>("makota");
        CHECK_EQUAL("alamak", Narrow(s.append(makota, 0, 3)));
        CHECK_EQUAL("alamakota", Narrow(s.append(makota, 3, 1000)));
        const S tail = Str<TChar>(" and atokamala");
        CHECK_EQUAL("alamakota", Narrow(s.append(tail, 14, 2)));
        CHECK_EQUAL("alamakota and atokamala", Narrow(s.append(tail)));
        CHECK_EQUAL("alamakota and atokamalaalamakota and atokamala", Narrow(s.append(s)));

        S dash = Str<TChar>("ala-ma");
        const Text<TChar> kota("-kota");
        CHECK_EQUAL("ala-ma-", Narrow(dash.append(kota, 1)));
        CHECK_EQUAL("ala-ma-", Narrow(dash.append(kota, 0)));
        CHECK_EQUAL("ala-ma-kotaaaaaaaaaaaaaaa", Narrow(dash.append(Text<TChar>("kotaaaaaaaaaaaaaaa"), 18)));

        // Its own C string, once inline and once on the heap, where growing
        // moves the block the source points into.
        S own = Str<TChar>("abc");
        own += own.c_str();
        CHECK_EQUAL("abcabc", Narrow(own));
        const std::string twentyThree(23, 'q');
        S heap = Str<TChar>(twentyThree.c_str());
        heap.append(heap.c_str(), heap.size());
        CHECK_EQUAL(std::string(46, 'q').c_str(), Narrow(heap));
        S part = Str<TChar>(kLongText);
        part.append(part.c_str() + 5, 6);
        CHECK_EQUAL("very long string which does not fit internal bufferlong s", Narrow(part));
    }

    STRING_TEST(Append_GrowsGeometrically_OneCharacterAppendsGrowExactly)
    {
        typedef core::basic_string<TChar> S;
        const size_t ic = InternalCapacity<TChar>();
        S s;
        s += Str<TChar>("ala");
        CHECK_EQUAL(ic, s.capacity());
        s += Str<TChar>("mak");
        CHECK_EQUAL("alamak", Narrow(s));
        CHECK_EQUAL(ic, s.capacity());
        s += s;
        s += s;
        CHECK_EQUAL("alamakalamakalamakalamak", Narrow(s));
        CHECK_EQUAL(24, s.size());
        CHECK_EQUAL(sizeof(TChar) == 1 ? 30 : 28, s.capacity());
        CHECK(s.owns_data());

        S c;
        c += Text<TChar>("ala").c_str();
        c += Text<TChar>("mak").c_str();
        c += c.c_str();
        c += c.c_str();
        CHECK_EQUAL("alamakalamakalamakalamak", Narrow(c));

        S nine;
        nine.append(Text<TChar>("alamakota"));
        CHECK_EQUAL(9 <= ic ? ic : 2 * ic, nine.capacity());

        S big;
        big.append(Text<TChar>(kLongText));
        CHECK_EQUAL(51, big.capacity()); // the needed size beats twice the capacity

        S pushed = Str<TChar>("a");
        pushed.push_back('b');
        CHECK_EQUAL("ab", Narrow(pushed));
        CHECK_EQUAL('b', pushed.back());
        S fifteen(15, 'a');
        fifteen += TChar('b');
        CHECK_EQUAL("aaaaaaaaaaaaaaab", Narrow(fifteen));
        CHECK_EQUAL(16, fifteen.capacity());
        S full(ic, 'a');
        full.push_back('b');
        CHECK_EQUAL(ic + 1, full.capacity());
    }

    STRING_TEST(AppendFillAndRanges_GrowExactly)
    {
        typedef core::basic_string<TChar> S;
        S s = Str<TChar>("a");
        CHECK_EQUAL("abbb", Narrow(s.append(3, 'b')));
        CHECK_EQUAL(InternalCapacity<TChar>(), s.capacity());
        CHECK_EQUAL("abbb", Narrow(s.append(0, TChar('c'))));
        CHECK_EQUAL("abbbcccccccccccccccccccc", Narrow(s.append(20, 'c')));
        CHECK_EQUAL(24, s.capacity());

        S m = Str<TChar>("mak");
        const Text<TChar> chars("alamakota");
        m.append(chars.c_str(), chars.c_str() + 9);
        CHECK_EQUAL("makalamakota", Narrow(m));
        CHECK_EQUAL(12, m.size());
        uint64_t wide[9];
        for (int i = 0; i < 9; ++i)
            wide[i] = static_cast<uint64_t>("alamakota"[i]) | (255ull << 32);
        m.append(wide, wide + 9);
        CHECK_EQUAL("makalamakotaalamakota", Narrow(m));
        CHECK_EQUAL(21, m.size());
        CHECK_EQUAL(21, m.capacity());
    }

    // ---- Inserting ----------------------------------------------------------------

    STRING_TEST(Insert_AtEveryPosition_AndFromItself)
    {
        typedef core::basic_string<TChar> S;
        const S digits = Str<TChar>("012345678");
        S s;
        s.insert(0, digits);
        CHECK_EQUAL("012345678", Narrow(s));
        s.insert(3, s);
        CHECK_EQUAL("012012345678345678", Narrow(s));
        CHECK(s.capacity() > InternalCapacity<TChar>());

        s.clear();
        CHECK_EQUAL("345678", Narrow(s.insert(0, digits, 3)));
        CHECK_EQUAL("345678", Narrow(s.insert(0, digits, 9)));
        CHECK_EQUAL("345678012", Narrow(s.insert(6, digits, 0, 3)));
        CHECK_EQUAL("345678012012345678", Narrow(s.insert(9, digits)));
        CHECK_EQUAL("345678012012345678", Narrow(s.insert(3, digits, 9)));

        S t;
        CHECK_EQUAL("012", Narrow(t.insert(0, Text<TChar>("012"))));
        CHECK_EQUAL("012345", Narrow(t.insert(3, Text<TChar>("345"))));
        CHECK_EQUAL("012ama345", Narrow(t.insert(3, Text<TChar>("ama"))));
        CHECK_EQUAL("012amaam345", Narrow(t.insert(6, Text<TChar>("ama"), 2)));
        t.insert(0, Text<TChar>(kLongText));
        CHECK_EQUAL("very long string which does not fit internal buffer012amaam345", Narrow(t));
        CHECK_EQUAL(62, t.capacity());
        CHECK(t.owns_data());
    }

    STRING_TEST(Insert_CharactersAndRanges_FillTheGapTheyOpen)
    {
        typedef core::basic_string<TChar> S;
        S s;
        CHECK_EQUAL("a", Narrow(s.insert(0, 1, 'a')));
        CHECK_EQUAL("bba", Narrow(s.insert(0, 2, 'b')));
        CHECK_EQUAL("bcba", Narrow(s.insert(1, 1, 'c')));
        typename S::iterator at = s.insert(s.begin(), 20, 'd');
        CHECK(at == s.begin());
        CHECK_EQUAL("ddddddddddddddddddddbcba", Narrow(s));
        s.insert(s.end(), 1, 'e');
        CHECK_EQUAL("ddddddddddddddddddddbcbae", Narrow(s));

        S r;
        const Text<TChar> chars("alamakota");
        r.insert(r.begin(), chars.c_str(), chars.c_str() + 9);
        CHECK_EQUAL("alamakota", Narrow(r));
        r.insert(r.begin() + 4, chars.c_str(), chars.c_str() + 9);
        CHECK_EQUAL("alamalamakotaakota", Narrow(r));
        CHECK_EQUAL(18, r.size());
    }

    // ---- Erasing -------------------------------------------------------------------

    STRING_TEST(Erase_RemovesClippedRanges_AndKeepsTheBlock)
    {
        typedef core::basic_string<TChar> S;
        S s = Str<TChar>("012345678");
        CHECK_EQUAL("012345678", Narrow(s.erase(0, 0)));
        CHECK_EQUAL("012345678", Narrow(s.erase(4, 0)));
        CHECK_EQUAL("012345678", Narrow(s.erase(9, 0)));
        CHECK_EQUAL("02345678", Narrow(s.erase(1, 1)));
        CHECK_EQUAL("023456", Narrow(s.erase(6)));
        CHECK_EQUAL("56", Narrow(s.erase(0, 4)));
        CHECK_EQUAL(0, s.erase(0).size());

        S it = Str<TChar>("012345678");
        CHECK(it.erase(it.begin() + 1) == it.begin() + 1);
        CHECK_EQUAL("02345678", Narrow(it));
        it.erase(it.begin() + 6, it.begin() + 7);
        CHECK_EQUAL("0234568", Narrow(it));
        it.erase(it.begin(), it.begin() + 4);
        CHECK_EQUAL("568", Narrow(it));

        S longText = Str<TChar>(kLongText);
        longText.erase(6);
        CHECK_EQUAL("very l", Narrow(longText));
        CHECK_EQUAL(51, longText.capacity());
        S longIt = Str<TChar>(kLongText);
        longIt.erase(longIt.begin() + 6, longIt.end());
        CHECK_EQUAL("very l", Narrow(longIt));
        CHECK_EQUAL(51, longIt.capacity());
        CHECK(longIt.owns_data());
    }

    // ---- Replacing -----------------------------------------------------------------

    PARAMETRIC_TEST_SOURCE(Replace_WithAString, (core::string, size_t, size_t, core::string))
    {
        // Each case starts from "alamakota".
        testCase.WithValues(core::string(""), 0, 3, core::string("makota"));
        testCase.WithValues(core::string(""), 0, core::string::npos, core::string(""));
        testCase.WithValues(core::string(""), 9, 10, core::string("alamakota"));
        testCase.WithValues(core::string(""), 6, core::string::npos, core::string("alamak"));
        testCase.WithValues(core::string("123"), 0, 0, core::string("123alamakota"));
        testCase.WithValues(core::string("123"), 6, 0, core::string("alamak123ota"));
        testCase.WithValues(core::string("123"), 9, 0, core::string("alamakota123"));
        testCase.WithValues(core::string("123"), 0, 3, core::string("123makota"));
        testCase.WithValues(core::string("123"), 8, 3, core::string("alamakot123"));
        testCase.WithValues(core::string("012345678"), 0, 3, core::string("012345678makota"));
        testCase.WithValues(core::string("012345678"), 0, 9, core::string("012345678"));
        testCase.WithValues(core::string(kLongText), 4, 1,
                            core::string("alamvery long string which does not fit internal bufferkota"));
    }

    template<typename TChar>
    static void CheckReplace(const core::string& with, size_t pos, size_t n, const core::string& expected)
    {
        core::basic_string<TChar> s = Str<TChar>("alamakota");
        CHECK_EQUAL(expected, Narrow(s.replace(pos, n, Str<TChar>(with.c_str()))));
        core::basic_string<TChar> c = Str<TChar>("alamakota");
        CHECK_EQUAL(expected, Narrow(c.replace(pos, n, Text<TChar>(with.c_str()).c_str())));
        CHECK_EQUAL(0, c.c_str()[c.size()]);
    }

    PARAMETRIC_TEST(Replace_WithAString, (core::string with, size_t pos, size_t n, core::string expected))
    {
        CheckReplace<char>(with, pos, n, expected);
        CheckReplace<wchar_t>(with, pos, n, expected);
    }

    STRING_TEST(Replace_SubstringsCountsAndSequences)
    {
        typedef core::basic_string<TChar> S;
        const S digits = Str<TChar>("012345678");
        struct Case
        {
            size_t pos, n, subpos, sublen;
            const char* expected;
        };
        const Case cases[] = {
            {6, 9, 6, S::npos, "alamak678"}, {8, 9, 6, S::npos, "alamakot678"},
            {0, 3, 0, 3, "012makota"},       {0, 9, 6, 12, "678"},
            {6, 9, 6, 1, "alamak6"},         {8, 9, 9, 3, "alamakot"},
            {6, 1, 3, 5, "alamak34567ta"},
        };
        for (const Case& c : cases)
        {
            S s = Str<TChar>("alamakota");
            CHECK_EQUAL(c.expected, Narrow(s.replace(c.pos, c.n, digits, c.subpos, c.sublen)));
        }
        S counted = Str<TChar>("alamakota");
        CHECK_EQUAL("alamak012345", Narrow(counted.replace(6, 9, Text<TChar>("012345678"), 6)));

        S twice = Str<TChar>("alamakota");
        twice.replace(0, 3, Text<TChar>("123"));
        CHECK_EQUAL("123mak123a", Narrow(twice.replace(6, 2, Text<TChar>("123"))));
        S longer = Str<TChar>("alamakotaalama");
        CHECK_EQUAL("alamakotaala123ma", Narrow(longer.replace(12, 0, Text<TChar>("123"))));
    }

    STRING_TEST(Replace_FromItsOwnText_UsesACopyOfTheSource)
    {
        typedef core::basic_string<TChar> S;
        S s = Str<TChar>("alamakota");
        s.replace(0, 3, s.c_str(), 9);
        CHECK_EQUAL("alamakotamakota", Narrow(s));
        S object = Str<TChar>("alamakota");
        object.replace(0, 3, object);
        CHECK_EQUAL("alamakotamakota", Narrow(object));
        S shrink = Str<TChar>("alamakota");
        shrink.replace(0, 6, shrink.c_str() + 6, 3);
        CHECK_EQUAL("otaota", Narrow(shrink));

        // Sources on both sides of the size where the copy leaves the stack.
        for (size_t length : {size_t(499), size_t(500), size_t(1999), size_t(2000), size_t(3000)})
        {
            std::string text;
            for (size_t i = 0; i < length; ++i)
                text += static_cast<char>('a' + i % 26);
            S big = Str<TChar>(text.c_str());
            big.replace(1, 2, big.c_str(), big.size());
            std::string expected = text;
            expected.replace(1, 2, text);
            CHECK_EQUAL(expected.size(), big.size());
            CHECK_EQUAL(expected.c_str(), Narrow(big));
        }
    }

    STRING_TEST(Replace_IteratorRanges)
    {
        typedef core::basic_string<TChar> S;
        S s;
        const Text<TChar> mak("mak");
        s.replace(s.begin(), s.end(), mak.c_str(), mak.c_str() + 3);
        CHECK_EQUAL("mak", Narrow(s));
        const Text<TChar> chars("alamakota");
        s.replace(s.begin() + 1, s.begin() + 3, chars.c_str(), chars.c_str() + 9);
        CHECK_EQUAL("malamakota", Narrow(s));
        CHECK_EQUAL(10, s.size());
        uint64_t wide[9];
        for (int i = 0; i < 9; ++i)
            wide[i] = static_cast<uint64_t>("alamakota"[i]) | (255ull << 32);
        s.replace(s.begin() + 6, s.begin() + 9, wide, wide + 9);
        CHECK_EQUAL("malamaalamakotaa", Narrow(s));
        CHECK_EQUAL(16, s.size());
    }

    // ---- Concatenation ---------------------------------------------------------------

    STRING_TEST(Concatenation_TakesTheStringOperandsLabel_AndAllocatesOnce)
    {
        typedef core::basic_string<TChar> S;
        const S digits = Str<TChar>("0123456789", kMemTempAlloc);
        const S makota = Str<TChar>("makota");
        const S both = digits + makota;
        CHECK_EQUAL("0123456789makota", Narrow(both));
        CHECK_EQUAL(16, both.capacity());
        CHECK_EQUAL(kMemTempAllocId, both.get_memory_label().identifier);
        CHECK_EQUAL(kMemStringId, (makota + digits).get_memory_label().identifier);

        const Text<TChar> alamakota("alamakota");
        const S right = digits + alamakota.c_str();
        CHECK_EQUAL("0123456789alamakota", Narrow(right));
        CHECK_EQUAL(19, right.capacity());
        CHECK_EQUAL(kMemTempAllocId, right.get_memory_label().identifier);
        const S left = alamakota.c_str() + digits;
        CHECK_EQUAL("alamakota0123456789", Narrow(left));
        CHECK_EQUAL(19, left.capacity());
        CHECK_EQUAL(kMemTempAllocId, left.get_memory_label().identifier);

        const S word = Str<TChar>("alamakota", kMemTempAlloc);
        const S bang = word + TChar('!');
        CHECK_EQUAL("alamakota!", Narrow(bang));
        CHECK_EQUAL(kMemTempAllocId, bang.get_memory_label().identifier);
        const S front = TChar('!') + word;
        CHECK_EQUAL("!alamakota", Narrow(front));
        CHECK_EQUAL(kMemTempAllocId, front.get_memory_label().identifier);
        CHECK_EQUAL(InternalCapacity<TChar>() >= 10 ? InternalCapacity<TChar>() : 10, front.capacity());

        // An external left operand: the result refers to it until it changes.
        const S external = S::create_from_external(alamakota, 9);
        CHECK((external + S()).c_str() == alamakota.c_str());
        const S grown = external + digits;
        CHECK_EQUAL("alamakota0123456789", Narrow(grown));
        CHECK(grown.owns_data());
    }

    // ---- Appending, editing and concatenation ----

    STRING_CASE(append_WithString_AppendsString)
    {
        S s;
        s.append(Make<S>("ala"));
        CHECK_EQUAL("ala", Narrow(s));
        s.append(Make<S>("makota"));
        CHECK_EQUAL("alamakota", Narrow(s));
        s.append(s);
        CHECK_EQUAL("alamakotaalamakota", Narrow(s));
        s.append(Make<S>("0123"), 1, 2);
        CHECK_EQUAL("alamakotaalamakota12", Narrow(s));
        s.append(Make<S>("0123"), 4, 2);
        s.append(Make<S>("0123"), 2, 1000);
        CHECK_EQUAL("alamakotaalamakota1223", Narrow(s));
        if constexpr (StringKind<S>::kEngine)
        {
            S nine;
            nine.append(Make<S>("alamakota"));
            CHECK_EQUAL(sizeof(typename S::value_type) == 1 ? 15 : 14, nine.capacity());
        }
    }

    STRING_CASE(append_WithCString_AppendsString)
    {
        S s = Make<S>("ala");
        s.append(Lit<S>("makota").c_str());
        CHECK_EQUAL("alamakota", Narrow(s));
        s.append(Lit<S>("xyz").c_str(), 1);
        CHECK_EQUAL("alamakotax", Narrow(s));
        s.append(Lit<S>("xyz").c_str(), 0);
        s.append(Lit<S>("").c_str());
        CHECK_EQUAL("alamakotax", Narrow(s));
        s.append(s.c_str());
        CHECK_EQUAL("alamakotaxalamakotax", Narrow(s));
    }

    STRING_CASE(append_WithChar_FillsWithChar)
    {
        S s = Make<S>("a");
        s.append(3, 'b');
        CHECK_EQUAL("abbb", Narrow(s));
        s.append(size_t(0), 'c');
        CHECK_EQUAL("abbb", Narrow(s));
        s.append(20, 'c');
        CHECK_EQUAL(24, s.size());
        CHECK_EQUAL("abbbcccccccccccccccccccc", Narrow(s));
        if constexpr (StringKind<S>::kEngine)
            CHECK_EQUAL(24, s.capacity());
    }

    STRING_CASE(append_WithIterator_ReinterpretsAndAppendsData)
    {
        S s = Make<S>("mak");
        const std::vector<uint32_t> values = {'a', 'l', 'a'};
        s.append(values.begin(), values.end());
        CHECK_EQUAL("makala", Narrow(s));
        const S other = Make<S>("kota");
        s.append(other.begin(), other.end());
        CHECK_EQUAL("makalakota", Narrow(s));
        const std::vector<uint64_t> wide = {'!' | (0xFFull << 32)};
        s.append(wide.begin(), wide.end()); // keeps the low bits of wider elements
        CHECK_EQUAL("makalakota!", Narrow(s));
    }

    STRING_CASE(push_back_AppendsChar)
    {
        S s;
        for (char c : std::string("alamakota"))
            s.push_back(c);
        CHECK_EQUAL("alamakota", Narrow(s));
        CHECK_EQUAL(0, s.c_str()[9]);
        if constexpr (StringKind<S>::kEngine)
        {
            // One character past the capacity grows by exactly one.
            S full(15, 'a');
            full.push_back('b');
            CHECK_EQUAL(16, full.capacity());
        }
    }

    STRING_CASE(push_back_ForExternalString_MakesDataOwn)
    {
        for (const char* text : {"alamak", "01234567890123456789"})
        {
            const auto chars = Lit<S>(text);
            S s = S::create_from_external(chars.c_str());
            const size_t n = strlen(text);
            s.push_back('!');
            CHECK(s.owns_data());
            CHECK(s.c_str() != chars.c_str());
            CHECK_EQUAL(n + 1, s.size());
            CHECK_EQUAL(n + 1 <= S::get_internal_capacity() ? S::get_internal_capacity() : n + 1, s.capacity());
            CHECK_EQUAL(kMemStringId, s.get_memory_label().identifier);
            CHECK_EQUAL(text, Narrow(S(chars.c_str()))); // the external characters are untouched
        }
    }

    STRING_CASE(operator_plus_assign_WithString_AppendsString)
    {
        S s;
        s += Make<S>("ala");
        s += Make<S>("mak");
        s += s;
        s += s;
        CHECK_EQUAL("alamakalamakalamakalamak", Narrow(s));
        if constexpr (StringKind<S>::kEngine)
            CHECK_EQUAL(sizeof(typename S::value_type) == 1 ? 30 : 28, s.capacity());
    }

    STRING_CASE(operator_plus_assign_WithCString_AssignsCorrectData)
    {
        S s;
        s += Lit<S>("ala").c_str();
        s += Lit<S>("mak").c_str();
        s += s.c_str();
        s += s.c_str();
        CHECK_EQUAL("alamakalamakalamakalamak", Narrow(s));
        s += Lit<S>("").c_str();
        CHECK_EQUAL(24, s.size());
    }

    STRING_CASE(operator_plus_assign_WithChar_AppendsChar)
    {
        S s = Make<S>("ala");
        s += typename S::value_type('m');
        s += typename S::value_type(0);
        CHECK_EQUAL(5, s.size());
        CHECK_EQUAL('m', s.c_str()[3]);
        CHECK_EQUAL(0, s.c_str()[4]);
    }

    STRING_CASE(replace_WithEmptyString_ErasesChars)
    {
        const S empty;
        struct Case
        {
            size_t pos, n;
            const char* expected;
        };
        const Case cases[] = {{0, 3, "makota"}, {0, S::npos, ""}, {9, 10, "alamakota"}, {6, S::npos, "alamak"}};
        for (const Case& c : cases)
        {
            S s = Make<S>("alamakota");
            CHECK_EQUAL(c.expected, Narrow(s.replace(c.pos, c.n, empty)));
        }
    }

    STRING_CASE(replace_WithZeroLenAndString_InsertsChars)
    {
        struct Case
        {
            size_t pos;
            const char* expected;
        };
        const Case cases[] = {{0, "123alamakota"}, {6, "alamak123ota"}, {9, "alamakota123"}};
        for (const Case& c : cases)
        {
            S s = Make<S>("alamakota");
            CHECK_EQUAL(c.expected, Narrow(s.replace(c.pos, 0, Make<S>("123"))));
        }
    }

    STRING_CASE(replace_WithNonZeroLenAndString_OverwritesChars)
    {
        struct Case
        {
            size_t pos, n;
            const char* with;
            const char* expected;
        };
        const Case cases[] = {
            {0, 3, "123", "123makota"},
            {8, 3, "123", "alamakot123"}, // the count is cut to the last character
            {0, 9, "012345678", "012345678"},
            {4, 1, kLongText, "alamvery long string which does not fit internal bufferkota"},
            {2, 5, "x", "alxta"},
        };
        for (const Case& c : cases)
        {
            S s = Make<S>("alamakota");
            CHECK_EQUAL(c.expected, Narrow(s.replace(c.pos, c.n, Make<S>(c.with))));
            S viaCString = Make<S>("alamakota");
            CHECK_EQUAL(c.expected, Narrow(viaCString.replace(c.pos, c.n, Lit<S>(c.with).c_str())));
        }
    }

    STRING_CASE(replace_WithSubString_OverwritesChars)
    {
        const S digits = Make<S>("012345678");
        S s = Make<S>("alamakota");
        CHECK_EQUAL("alamak678", Narrow(s.replace(6, 9, digits, 6, S::npos)));
        S t = Make<S>("alamakota");
        CHECK_EQUAL("alamak34567ta", Narrow(t.replace(6, 1, digits, 3, 5)));
        S u = Make<S>("alamakota");
        CHECK_EQUAL("alamakot", Narrow(u.replace(8, 9, digits, 9, 3)));
    }

    STRING_CASE(replace_WithIterator_ReinterpretsAndOverwritesChars)
    {
        S s;
        const std::vector<int> mak = {'m', 'a', 'k'};
        s.replace(s.begin(), s.end(), mak.begin(), mak.end());
        CHECK_EQUAL("mak", Narrow(s));
        const std::vector<uint64_t> nine = {'a', 'l', 'a', 'm', 'a', 'k', 'o', 't', 'a'};
        s.replace(s.begin() + 1, s.end(), nine.begin(), nine.end());
        CHECK_EQUAL("malamakota", Narrow(s));
        s.replace(s.begin() + 6, s.begin() + 9, nine.begin(), nine.end());
        CHECK_EQUAL("malamaalamakotaa", Narrow(s));
        CHECK_EQUAL(16, s.size());
    }

    STRING_CASE(replace_WithSelf_DoesNotCorrupsString)
    {
        S s = Make<S>("alamakota");
        s.replace(0, 3, s);
        CHECK_EQUAL("alamakotamakota", Narrow(s));
        S t = Make<S>("alamakota");
        t.replace(2, 0, t, 4, 3);
        CHECK_EQUAL("alakoamakota", Narrow(t));
        S u = Make<S>("alamakota");
        u.replace(0, 6, u.c_str() + 6);
        CHECK_EQUAL("otaota", Narrow(u));
    }

    STRING_CASE(insert_WithSubString_InsertsString)
    {
        const S digits = Make<S>("012345678");
        S s;
        s.insert(0, digits);
        s.insert(3, s);
        CHECK_EQUAL("012012345678345678", Narrow(s));
        S t = Make<S>("ab");
        t.insert(1, digits, 3, 2);
        CHECK_EQUAL("a34b", Narrow(t));
        t.insert(0, digits, 9, 2);
        t.insert(4, digits, 7, S::npos);
        CHECK_EQUAL("a34b78", Narrow(t));
    }

    STRING_CASE(insert_WithCString_InsertsString)
    {
        S s;
        s.insert(0, Lit<S>("012").c_str());
        s.insert(3, Lit<S>("345").c_str());
        s.insert(3, Lit<S>("ama").c_str());
        s.insert(6, Lit<S>("ama").c_str(), 2);
        CHECK_EQUAL("012amaam345", Narrow(s));
        s.insert(0, Lit<S>(kLongText).c_str());
        CHECK_EQUAL(62, s.size());
        CHECK_EQUAL("very long string which does not fit internal buffer012amaam345", Narrow(s));
        if constexpr (StringKind<S>::kEngine)
            CHECK_EQUAL(62, s.capacity());
    }

    STRING_CASE(insert_WithChar_FillsWithChar)
    {
        S s;
        s.insert(0, 1, 'a');
        s.insert(0, 2, 'b');
        s.insert(1, 1, 'c');
        CHECK_EQUAL("bcba", Narrow(s));
        s.insert(s.begin(), 20, 'd');
        s.insert(s.end(), 1, 'e');
        CHECK_EQUAL("ddddddddddddddddddddbcbae", Narrow(s));
        s.insert(3, size_t(0), 'x');
        CHECK_EQUAL(25, s.size());
    }

    STRING_CASE(insert_WithIterator_ReiterpretsAndInsertsChars)
    {
        S s = Make<S>("ak");
        const std::vector<uint64_t> values = {'l', 'a', 'm'};
        s.insert(s.begin() + 1, values.begin(), values.end());
        CHECK_EQUAL("alamk", Narrow(s));
        const S other = Make<S>("ota");
        s.insert(s.end(), other.begin(), other.end());
        CHECK_EQUAL("alamkota", Narrow(s));
        s.insert(s.begin(), values.begin(), values.begin());
        CHECK_EQUAL("alamkota", Narrow(s));
    }

    STRING_CASE(erase_WithPosAndZeroLen_DoesNothing)
    {
        S s = Make<S>("012345678");
        for (size_t pos : {size_t(0), size_t(4), size_t(9)})
            CHECK_EQUAL("012345678", Narrow(s.erase(pos, 0)));
        if constexpr (StringKind<S>::kEngine)
        {
            const auto chars = Lit<S>("012345678");
            S external = S::create_from_external(chars.c_str());
            external.erase(3, 0);
            CHECK(external.c_str() == chars.c_str());
        }
    }

    STRING_CASE(erase_WithPosAndLen_ResizesAndMovesData)
    {
        S s = Make<S>("012345678");
        CHECK_EQUAL("02345678", Narrow(s.erase(1, 1)));
        CHECK_EQUAL("023456", Narrow(s.erase(6, S::npos)));
        CHECK_EQUAL("56", Narrow(s.erase(0, 4)));
        CHECK_EQUAL("5", Narrow(s.erase(1, 100)));
        CHECK(s.erase(0, S::npos).empty());
        CHECK_EQUAL(0, s.c_str()[0]);
        S long_ = Make<S>(kLongText);
        long_.erase(6);
        CHECK_EQUAL("very l", Narrow(long_));
        CHECK(long_.capacity() >= 51);
    }

    STRING_CASE(erase_WithIterator_ResizesAndMovesData)
    {
        S s = Make<S>("012345678");
        CHECK(s.erase(s.begin() + 1) == s.begin() + 1);
        CHECK_EQUAL("02345678", Narrow(s));
        CHECK(s.erase(s.begin(), s.begin() + 4) == s.begin());
        CHECK_EQUAL("5678", Narrow(s));
        S long_ = Make<S>(kLongText);
        long_.erase(long_.begin() + 6, long_.end());
        CHECK_EQUAL("very l", Narrow(long_));
        CHECK(long_.capacity() >= 51);
    }

    STRING_CASE(operator_plus_StringPlusString_CreatesStringWithAppendData)
    {
        const S digits = Make<S>("0123456789");
        const S makota = Make<S>("makota");
        const S both = digits + makota;
        CHECK_EQUAL("0123456789makota", Narrow(both));
        CHECK_EQUAL("makota0123456789", Narrow(makota + digits));
        CHECK_EQUAL("makota", Narrow(S() + makota));
        if constexpr (StringKind<S>::kEngine)
        {
            CHECK_EQUAL(16, both.capacity());
            const S labelled(Lit<S>("ab").c_str(), kMemTempAlloc);
            CHECK_EQUAL(kMemTempAllocId, (labelled + makota).get_memory_label().identifier);
            CHECK_EQUAL(kMemStringId, (makota + labelled).get_memory_label().identifier);
        }
    }

    STRING_CASE(operator_plus_StringPlusCString_CreatesStringWithAppendData)
    {
        const S digits = Make<S>("0123456789");
        const auto alamakota = Lit<S>("alamakota");
        const S right = digits + alamakota.c_str();
        const S left = alamakota.c_str() + digits;
        CHECK_EQUAL("0123456789alamakota", Narrow(right));
        CHECK_EQUAL("alamakota0123456789", Narrow(left));
        if constexpr (StringKind<S>::kEngine)
        {
            CHECK_EQUAL(19, right.capacity());
            CHECK_EQUAL(19, left.capacity());
            const S labelled(Lit<S>("ab").c_str(), kMemTempAlloc);
            CHECK_EQUAL(kMemTempAllocId, (alamakota.c_str() + labelled).get_memory_label().identifier);
            // An external left operand and nothing to add: the result still
            // refers to the external characters.
            const S external = S::create_from_external(alamakota.c_str());
            CHECK((external + Lit<S>("").c_str()).c_str() == alamakota.c_str());
        }
    }

    STRING_CASE(operator_plus_StringPlusChar_CreatesStringWithAppendData)
    {
        typedef typename S::value_type C;
        const S word = Make<S>("alamakota");
        CHECK_EQUAL("alamakota!", Narrow(word + C('!')));
        CHECK_EQUAL("!alamakota", Narrow(C('!') + word));
        CHECK_EQUAL("!", Narrow(C('!') + S()));
        if constexpr (StringKind<S>::kEngine)
        {
            const S labelled(Lit<S>("ab").c_str(), kMemTempAlloc);
            CHECK_EQUAL(kMemTempAllocId, (C('!') + labelled).get_memory_label().identifier);
            CHECK_EQUAL(kMemTempAllocId, (labelled + C('!')).get_memory_label().identifier);
            CHECK_EQUAL(S::get_internal_capacity(), (labelled + C('!')).capacity());
        }
    }

    // Every case in case order: ALL for the cases with a standard run,
    // ENGINE for those about labels, external characters and capacity.
#define STRING_CASES(ALL, ENGINE)                                    \
    ALL(append_WithString_AppendsString)                             \
    ALL(append_WithCString_AppendsString)                            \
    ALL(append_WithChar_FillsWithChar)                               \
    ALL(append_WithIterator_ReinterpretsAndAppendsData)              \
    ALL(push_back_AppendsChar)                                       \
    ENGINE(push_back_ForExternalString_MakesDataOwn)                 \
    ALL(operator_plus_assign_WithString_AppendsString)               \
    ALL(operator_plus_assign_WithCString_AssignsCorrectData)         \
    ALL(operator_plus_assign_WithChar_AppendsChar)                   \
    ALL(replace_WithEmptyString_ErasesChars)                         \
    ALL(replace_WithZeroLenAndString_InsertsChars)                   \
    ALL(replace_WithNonZeroLenAndString_OverwritesChars)             \
    ALL(replace_WithSubString_OverwritesChars)                       \
    ALL(replace_WithIterator_ReinterpretsAndOverwritesChars)         \
    ALL(replace_WithSelf_DoesNotCorrupsString)                       \
    ALL(insert_WithSubString_InsertsString)                          \
    ALL(insert_WithCString_InsertsString)                            \
    ALL(insert_WithChar_FillsWithChar)                               \
    ALL(insert_WithIterator_ReiterpretsAndInsertsChars)              \
    ALL(erase_WithPosAndZeroLen_DoesNothing)                         \
    ALL(erase_WithPosAndLen_ResizesAndMovesData)                     \
    ALL(erase_WithIterator_ResizesAndMovesData)                      \
    ALL(operator_plus_StringPlusString_CreatesStringWithAppendData)  \
    ALL(operator_plus_StringPlusCString_CreatesStringWithAppendData) \
    ALL(operator_plus_StringPlusChar_CreatesStringWithAppendData)

    REGISTER_STRING_CASES(STRING_CASES)
#undef STRING_CASES
}

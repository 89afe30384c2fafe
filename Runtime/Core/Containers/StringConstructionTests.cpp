#include <cstdint>

#include "Runtime/Core/Containers/StringTestSupport.h"

UNIT_TEST_SUITE(StringTests)
{
    // ---- Construction ---------------------------------------------------------

    STRING_TEST(Constructors_CopyTextAndChooseLabels)
    {
        typedef core::basic_string<TChar> S;
        const Text<TChar> alamak("alamak");
        S fromText(alamak.c_str());
        CHECK_EQUAL("alamak", Narrow(fromText));
        CHECK_EQUAL(InternalCapacity<TChar>(), fromText.capacity());
        CHECK_EQUAL(kMemStringId, fromText.get_memory_label().identifier);
        CHECK_EQUAL("alam", Narrow(S(alamak.c_str(), 4)));
        CHECK_EQUAL(kMemTempAllocId, S(alamak.c_str(), 4, kMemTempAlloc).get_memory_label().identifier);

        CHECK_EQUAL("a", Narrow(S(1, 'a')));
        CHECK_EQUAL("aaaaaaa", Narrow(S(7, 'a')));
        CHECK_EQUAL(InternalCapacity<TChar>(), S(7, 'a').capacity());
        const S thirty(30, 'a');
        CHECK_EQUAL(std::string(30, 'a').c_str(), Narrow(thirty));
        CHECK_EQUAL(30, thirty.capacity());

        const Text<TChar> alamakota("alamakota");
        CHECK_EQUAL("akot", Narrow(S(alamakota.c_str() + 4, alamakota.c_str() + 8)));
        uint64_t wide[9];
        for (int i = 0; i < 9; ++i)
            wide[i] = static_cast<uint64_t>("alamakota"[i]) | (255ull << 32);
        CHECK_EQUAL("alamakota", Narrow(S(wide, wide + 9)));

        const S longText = Str<TChar>(kLongText, kMemTempAlloc);
        const S copy(longText);
        CHECK_EQUAL(51, copy.capacity());
        CHECK_EQUAL(kMemTempAllocId, copy.get_memory_label().identifier);
        CHECK(copy.c_str() != longText.c_str());
        const S relabelled(fromText, kMemTempAlloc);
        CHECK_EQUAL(kMemTempAllocId, relabelled.get_memory_label().identifier);
        CHECK_EQUAL(InternalCapacity<TChar>(), relabelled.capacity());
    }

    STRING_TEST(SubstringConstructors_CopyTheClippedPart)
    {
        typedef core::basic_string<TChar> S;
        const S source = Str<TChar>("alamakota", kMemTempAlloc);
        const S fromFive(source, 5);
        const S atEnd(source, 9);
        const S two(source, 5, 2);
        CHECK_EQUAL("kota", Narrow(fromFive));
        CHECK_EQUAL(0, atEnd.size());
        CHECK_EQUAL("ko", Narrow(two));
        CHECK_EQUAL(kMemTempAllocId, fromFive.get_memory_label().identifier);
        CHECK_EQUAL(kMemTempAllocId, atEnd.get_memory_label().identifier);
        CHECK_EQUAL(kMemTempAllocId, two.get_memory_label().identifier);

        CHECK_EQUAL(kMemNewDeleteId, S(source, 5, kMemNewDelete).get_memory_label().identifier);
        CHECK_EQUAL("kota", Narrow(S(source, 5, kMemNewDelete)));
        CHECK_EQUAL("ko", Narrow(S(source, 5, 2, kMemNewDelete)));
        CHECK_EQUAL(0, S(source, 9, 2, kMemNewDelete).size());

        // A substring always copies, even from external characters.
        const Text<TChar> chars("alamakota");
        const S external = S::create_from_external(chars, 9);
        const S part(external, 2, 3);
        CHECK(part.owns_data());
        CHECK_EQUAL("ama", Narrow(part));
    }

    PARAMETRIC_TEST_SOURCE(Substr_ClipsTheCount, (core::string, size_t, size_t, core::string))
    {
        testCase.WithValues("alamakota", 0, core::string::npos, "alamakota");
        testCase.WithValues("alamakota", 0, 3, "ala");
        testCase.WithValues("alamakota", 4, core::string::npos, "akota");
        testCase.WithValues("alamakota", 2, 20, "amakota");
        testCase.WithValues("alamakota", 9, core::string::npos, "");
        testCase.WithValues(kLongText, 5, 40, "long string which does not fit internal ");
    }

    template<typename TChar>
    static void CheckSubstr(const core::string& text, size_t pos, size_t n, const core::string& expected)
    {
        const core::basic_string<TChar> s = Str<TChar>(text.c_str(), kMemNewDelete);
        const core::basic_string<TChar> part = s.substr(pos, n);
        CHECK_EQUAL(expected, Narrow(part));
        CHECK_EQUAL(kMemNewDeleteId, part.get_memory_label().identifier);
        const size_t ic = InternalCapacity<TChar>();
        CHECK_EQUAL(expected.size() <= ic ? ic : expected.size(), part.capacity());
        CHECK_EQUAL(kMemTempAllocId, s.substr(pos, n, kMemTempAlloc).get_memory_label().identifier);
    }

    PARAMETRIC_TEST(Substr_ClipsTheCount, (core::string text, size_t pos, size_t n, core::string expected))
    {
        CheckSubstr<char>(text, pos, n, expected);
        CheckSubstr<wchar_t>(text, pos, n, expected);
    }

    // ---- Assignment forms -----------------------------------------------------

    STRING_TEST(AssignForms_CopyTheirText_AndKeepTheLabel)
    {
        typedef core::basic_string<TChar> S;
        const S alamak = Str<TChar>("alamak");
        S s(kMemTempAlloc);
        CHECK_EQUAL("lamak", Narrow(s.assign(alamak, 1, 100)));
        CHECK_EQUAL(InternalCapacity<TChar>(), s.capacity());
        CHECK(s.owns_data());
        CHECK_EQUAL("mak", Narrow(s.assign(s, 2, 3))); // a part of its own text
        CHECK_EQUAL("ama", Narrow(s.assign(alamak, 2, 3)));
        CHECK_EQUAL("alama", Narrow(s.assign(alamak, 0, 5)));
        CHECK(s.assign(alamak, 0, 0).empty());
        CHECK_EQUAL("alamak", Narrow(s.assign(Text<TChar>("alamak"))));
        CHECK_EQUAL("alam", Narrow(s.assign(Text<TChar>("alamak"), 4)));
        CHECK(s.assign(Text<TChar>("")).empty());
        CHECK_EQUAL("mak", Narrow(s.assign(Text<TChar>("mak"))));
        CHECK_EQUAL("alama", Narrow(s.assign(alamak.begin(), alamak.begin() + 5)));
        CHECK_EQUAL(kMemTempAllocId, s.get_memory_label().identifier);

        // A substring assignment from an external string copies.
        const Text<TChar> chars("alamakota");
        const S external = S::create_from_external(chars, 9);
        s.assign(external, 0, 9);
        CHECK(s.owns_data());
    }

    STRING_TEST(AssignFill_GrowsExactly)
    {
        typedef core::basic_string<TChar> S;
        S s;
        CHECK_EQUAL("a", Narrow(s.assign(1, 'a')));
        CHECK_EQUAL(InternalCapacity<TChar>(), s.capacity());
        CHECK_EQUAL("aaaaaaa", Narrow(s.assign(7, 'a')));
        CHECK_EQUAL(InternalCapacity<TChar>(), s.capacity());
        s.assign(30, 'a');
        CHECK_EQUAL(30, s.size());
        CHECK_EQUAL(30, s.capacity());
        s.assign(15, '!');
        CHECK_EQUAL(15, s.length());
        CHECK_EQUAL(30, s.capacity());
        s.assign(128, '!');
        CHECK_EQUAL(128, s.length());
        CHECK(!s.empty());
    }

    STRING_TEST(OperatorAssign_KeepsTheBlockForShorterTexts)
    {
        typedef core::basic_string<TChar> S;
        S s;
        s = Text<TChar>("alamak").c_str();
        CHECK(!s.empty());
        CHECK_EQUAL(InternalCapacity<TChar>(), s.capacity());
        s = Text<TChar>(kLongText).c_str();
        CHECK_EQUAL(51, s.capacity());
        s = Text<TChar>("").c_str();
        CHECK(s.empty());
        CHECK_EQUAL(51, s.capacity());
        CHECK(s.owns_data());

        S c;
        c = TChar('a');
        CHECK_EQUAL("a", Narrow(c));
        CHECK_EQUAL(InternalCapacity<TChar>(), c.capacity());
        c = Text<TChar>("atokamala").c_str();
        CHECK_EQUAL(kMemStringId, c.get_memory_label().identifier);

        S range = Str<TChar>(kLongText);
        const Text<TChar> chars("abc");
        range.assign(chars.c_str(), chars.c_str() + 3); // clears first: the block is given back
        CHECK_EQUAL("abc", Narrow(range));
        CHECK_EQUAL(InternalCapacity<TChar>(), range.capacity());
    }

    // ---- Element access and iterators ----------------------------------------------

    STRING_TEST(ElementAccess_RefersIntoTheStringsStorage)
    {
        typedef core::basic_string<TChar> S;
        S s = Str<TChar>("abcdef");
        CHECK_EQUAL('a', s.c_str()[0]);
        CHECK_EQUAL('a', *s.begin());
        CHECK_EQUAL('a', s.at(0));
        CHECK_EQUAL('b', s.at(1));
        CHECK_EQUAL('e', s.at(4));
        CHECK_EQUAL('f', s.at(5));
        CHECK(&s.at(5) == s.c_str() + 5);
        CHECK(s.end() - 1 == s.begin() + 5);
        CHECK_EQUAL(0, *s.end());
        CHECK(s.cbegin() + 6 == s.cend());

        S f = Str<TChar>("acbd");
        CHECK_EQUAL('a', f.front());
        CHECK(&f.front() == f.c_str());
        CHECK_EQUAL('d', f.back());
        CHECK_EQUAL(9, Str<TChar>("alamakota").length());
    }

    STRING_TEST(Iterators_MoveByCharacters)
    {
        typedef core::basic_string<TChar> S;
        S s = Str<TChar>("alamakota");
        const S& cs = s;
        CHECK_EQUAL('a', *s.begin());
        CHECK_EQUAL('k', s.begin()[5]);
        CHECK_EQUAL('k', *(s.begin() + 5));
        CHECK(s.begin() + 8 == s.end() - 1);
        CHECK(s.begin() + 5 == s.end() - 4);
        CHECK(s.end() - 9 == s.begin());
        CHECK(cs.begin() + 9 == cs.end());
        typename S::const_iterator it = cs.begin();
        for (size_t i = 0; i < cs.size(); ++i, ++it)
            CHECK_EQUAL(cs.at(i), *it);
        for (size_t i = cs.size(); i-- > 0;)
            CHECK_EQUAL(cs.at(i), *--it);
        CHECK(it == cs.begin());
        size_t count = 0;
        for (TChar c : s)
            count += c == 'a';
        CHECK_EQUAL(4, count);
    }

    // ---- Construction, assignment, element access and capacity ----

    STRING_CASE(DefaultCtor_ConstructsStringWith0LengthAndMemStringLabel)
    {
        const S s;
        CHECK_EQUAL(0, s.size());
        CHECK(s.empty());
        CHECK_EQUAL(0, s.c_str()[0]);
        if constexpr (StringKind<S>::kEngine)
        {
            CHECK_EQUAL(kMemStringId, s.get_memory_label().identifier);
            CHECK_EQUAL(S::get_internal_capacity(), s.capacity());
        }
    }

    STRING_CASE(CtorWithStringAndNoMemLabel_CopiesDataAndInheritsMemLabel)
    {
        S source = MakeWithLabel<S>(kLongText, kMemTempAlloc);
        const S copy(source);
        CHECK_EQUAL(kLongText, Narrow(copy));
        CHECK(copy.c_str() != source.c_str());
        source.at(0) = 'V';
        CHECK_EQUAL(kLongText, Narrow(copy));
        if constexpr (StringKind<S>::kEngine)
        {
            CHECK_EQUAL(kMemTempAllocId, copy.get_memory_label().identifier);
            CHECK_EQUAL(51, copy.capacity());
        }
    }

    STRING_CASE(CtorWithSubStringAndNoMemLabel_CopiesDataAndInheritsMemLabel)
    {
        const S source = MakeWithLabel<S>("alamakota", kMemTempAlloc);
        const S middle(source, 2, 3);
        const S tail(source, 5);
        const S none(source, 9);
        CHECK_EQUAL("ama", Narrow(middle));
        CHECK_EQUAL("kota", Narrow(tail));
        CHECK(none.empty());
        if constexpr (StringKind<S>::kEngine)
        {
            CHECK_EQUAL(kMemTempAllocId, middle.get_memory_label().identifier);
            CHECK_EQUAL(kMemTempAllocId, none.get_memory_label().identifier);
        }
    }

    STRING_CASE(CtorWithStringAndMemLabel_CopiesDataAndDoesNotInheritMemLabel)
    {
        const S source(Lit<S>(kLongText).c_str(), kMemTempAlloc);
        const int before = AllocationsUnder(kMemNewDelete);
        const S copy(source, kMemNewDelete);
        CHECK_EQUAL(kLongText, Narrow(copy));
        CHECK_EQUAL(kMemNewDeleteId, copy.get_memory_label().identifier);
        CHECK_EQUAL(before + 1, AllocationsUnder(kMemNewDelete)); // its block lives under its own label
    }

    STRING_CASE(CtorWithSubStringAndMemLabel_CopiesData)
    {
        const S source = Make<S>("alamakota");
        const S counted(source, 2, 20, kMemTempAlloc);
        const S rest(source, 4, kMemTempAlloc);
        CHECK_EQUAL("amakota", Narrow(counted));
        CHECK_EQUAL("akota", Narrow(rest));
        CHECK_EQUAL(kMemTempAllocId, counted.get_memory_label().identifier);
        CHECK_EQUAL(kMemTempAllocId, rest.get_memory_label().identifier);
    }

    STRING_CASE(CtorWithSubStringAndNoLabel_CopiesDataAndUseMemStringLabel)
    {
        const S source = Make<S>("alamakota");
        const S counted(source, 2, 20);
        CHECK_EQUAL("amakota", Narrow(counted));
        CHECK_EQUAL(2, S(source, 5, 2).size());
        if constexpr (StringKind<S>::kEngine)
            CHECK_EQUAL(kMemStringId, counted.get_memory_label().identifier);
    }

    STRING_CASE(CtorWithCString_CopiesData)
    {
        const auto chars = Lit<S>("alamakota");
        const S s(chars.c_str());
        CHECK_EQUAL("alamakota", Narrow(s));
        CHECK(s.c_str() != chars.c_str());
        CHECK_EQUAL(0, s.c_str()[9]);
        const S empty(Lit<S>("").c_str());
        CHECK(empty.empty());
        // A pointer and a count take exactly that many, nulls included.
        const S counted(Lit<S>("ab").c_str(), 3);
        CHECK_EQUAL(3, counted.size());
        CHECK_EQUAL(0, counted.c_str()[2]);
    }

    STRING_CASE(CtorWithChar_FillsWithChars)
    {
        for (size_t n : {size_t(0), size_t(1), size_t(7), size_t(8), size_t(30)})
        {
            const S s(n, 'x');
            CHECK_EQUAL(n, s.size());
            CHECK_EQUAL(std::string(n, 'x').c_str(), Narrow(s));
            CHECK_EQUAL(0, s.c_str()[n]);
            if constexpr (StringKind<S>::kEngine)
                CHECK_EQUAL(n <= S::get_internal_capacity() ? S::get_internal_capacity() : n, s.capacity());
        }
    }

    STRING_CASE(CtorWithIterator_CopiesData)
    {
        const S source = Make<S>("alamakota");
        const S part(source.begin() + 2, source.end() - 1);
        CHECK_EQUAL("amakot", Narrow(part));
        const std::vector<int> numbers = {'k', 'o', 't'};
        CHECK_EQUAL("kot", Narrow(S(numbers.begin(), numbers.end())));
        const S none(source.begin(), source.begin());
        CHECK(none.empty());
        if constexpr (StringKind<S>::kEngine)
        {
            // One character at a time: inline, then exact steps.
            const std::string nine(9, 'n');
            CHECK_EQUAL(sizeof(typename S::value_type) == 1 ? 15 : 9, S(nine.begin(), nine.end()).capacity());
        }
    }

    STRING_CASE(create_from_external_DoesNotOwnMemory)
    {
        const auto chars = Lit<S>("alamakota");
        const int before = AllocationsUnder(kMemString);
        const S s = S::create_from_external(chars.c_str());
        CHECK_EQUAL(before, AllocationsUnder(kMemString));
        CHECK_EQUAL(9, s.size());
        CHECK_EQUAL(9, s.capacity());
        CHECK(s.c_str() == chars.c_str());
        CHECK(!s.owns_data());
        CHECK_EQUAL(kMemStringId, s.get_memory_label().identifier);
        const S labelled = S::create_from_external(chars.c_str(), kMemTempAlloc);
        CHECK_EQUAL(kMemTempAllocId, labelled.get_memory_label().identifier);
        CHECK(labelled.c_str() == chars.c_str());
        // Copies stay external.
        const S copy(s);
        CHECK(copy.c_str() == chars.c_str());
        CHECK_EQUAL(before, AllocationsUnder(kMemString));
    }

    STRING_CASE(assign_WithString_CopiesData)
    {
        S target = Make<S>("short");
        const S source = Make<S>(kLongText);
        CHECK(&target.assign(source) == &target);
        CHECK_EQUAL(kLongText, Narrow(target));
        CHECK(target.c_str() != source.c_str());
        target.assign(target);
        CHECK_EQUAL(kLongText, Narrow(target));
        target.assign(S());
        CHECK(target.empty());
    }

    STRING_CASE(assign_WithExternalString_ReferencesExternalData)
    {
        const auto chars = Lit<S>("alamakota");
        const S external = S::create_from_external(chars.c_str(), kMemTempAlloc);
        S target = Make<S>(kLongText);
        const int blocks = AllocationsUnder(kMemString);
        target.assign(external);
        CHECK(target.c_str() == chars.c_str());
        CHECK(!target.owns_data());
        CHECK_EQUAL(9, target.capacity());
        CHECK_EQUAL(blocks - 1, AllocationsUnder(kMemString)); // its block was given back
        CHECK_EQUAL(kMemStringId, target.get_memory_label().identifier);
    }

    STRING_CASE(assign_WithStringAndSubPos_CopiesData)
    {
        const S other = Make<S>("alamak");
        S s;
        CHECK_EQUAL("lamak", Narrow(s.assign(other, 1, 100)));
        CHECK_EQUAL("ama", Narrow(s.assign(other, 2, 3)));
        CHECK(s.assign(other, 0, 0).empty());
        CHECK(s.assign(other, 6, 1).empty());
        CHECK_EQUAL("mak", Narrow(s.assign(other, 3)));
    }

    STRING_CASE(assign_WithCString_CopiesData)
    {
        S s = Make<S>(kLongText);
        CHECK_EQUAL("alamakota", Narrow(s.assign(Lit<S>("alamakota").c_str())));
        CHECK_EQUAL("ala", Narrow(s.assign(Lit<S>("alamakota").c_str(), 3)));
        CHECK(s.assign(Lit<S>("").c_str()).empty());
        // A count takes the terminator of "ab" as a character.
        CHECK_EQUAL(3, s.assign(Lit<S>("ab").c_str(), 3).size());
        CHECK_EQUAL(0, s.c_str()[2]);
    }

    STRING_CASE(assign_WithChar_FillsWithChars)
    {
        S s = Make<S>("alamakota");
        CHECK_EQUAL("xxx", Narrow(s.assign(3, 'x')));
        CHECK_EQUAL(std::string(30, 'y').c_str(), Narrow(s.assign(30, 'y')));
        CHECK(s.assign(size_t(0), 'z').empty());
        CHECK_EQUAL(0, s.c_str()[0]);
    }

    STRING_CASE(assign_external_ReferencesExternalData)
    {
        const auto chars = Lit<S>("alamakota");
        S s = Make<S>(kLongText);
        const int blocks = AllocationsUnder(kMemString);
        s.assign_external(chars.c_str());
        CHECK(s.c_str() == chars.c_str());
        CHECK_EQUAL(9, s.size());
        CHECK(!s.owns_data());
        CHECK_EQUAL(blocks - 1, AllocationsUnder(kMemString));
        s.assign_external(chars.c_str() + 4, 2);
        CHECK_EQUAL("ak", Narrow(s));
    }

    STRING_CASE(operator_assign_WithString_CopiesData)
    {
        S s;
        const S source = Make<S>("alamakota");
        s = source;
        CHECK_EQUAL("alamakota", Narrow(s));
        s = S();
        CHECK(s.empty());
        s = Make<S>(kLongText);
        CHECK_EQUAL(kLongText, Narrow(s));
    }

    STRING_CASE(operator_assign_WithCString_CopiesData)
    {
        S s;
        s = Lit<S>(kLongText).c_str();
        CHECK_EQUAL(kLongText, Narrow(s));
        s = Lit<S>("ala").c_str();
        CHECK_EQUAL("ala", Narrow(s));
        s = s.c_str() + 1; // its own characters
        CHECK_EQUAL("la", Narrow(s));
    }

    STRING_CASE(operator_assign_WithChar_CreatesStringWithCharOfSize1)
    {
        S s = Make<S>(kLongText);
        s = typename S::value_type('q');
        CHECK_EQUAL(1, s.size());
        CHECK_EQUAL("q", Narrow(s));
        CHECK_EQUAL(0, s.c_str()[1]);
    }

    STRING_CASE(c_str_ReturnsPointerToTheFirstChar)
    {
        for (const char* text : {"", "alamakota", kLongText})
        {
            const S s = Make<S>(text);
            const size_t n = strlen(text);
            CHECK_EQUAL(0, s.c_str()[n]);
            for (size_t i = 0; i < n; ++i)
                CHECK_EQUAL(static_cast<unsigned char>(text[i]), static_cast<unsigned>(s.c_str()[i]));
        }
    }

    STRING_CASE(begin_ReturnsPointerToTheFirstChar)
    {
        S s = Make<S>("alamakota");
        CHECK(&*s.begin() == s.c_str());
        const S& constant = s;
        CHECK(&*constant.begin() == s.c_str());
        CHECK(&*s.cbegin() == s.c_str());
        *s.begin() = 'A';
        CHECK_EQUAL("Alamakota", Narrow(s));
    }

    STRING_CASE(end_ReturnsIteratorBehindLastChar)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL(9, s.end() - s.begin());
        CHECK_EQUAL('a', *(s.end() - 1));
        CHECK(s.cend() == s.end());
        const S empty;
        CHECK(empty.begin() == empty.end());
    }

    STRING_CASE(end_ReturnsPointerToTheNullChar)
    {
        S s = Make<S>(kLongText);
        CHECK(&*(s.end() - 1) + 1 == s.c_str() + s.size());
        CHECK_EQUAL(0, s.c_str()[s.size()]);
        const S& constant = s;
        CHECK(&*(constant.end() - 1) + 1 == s.c_str() + 51);
        if constexpr (StringKind<S>::kEngine)
        {
            CHECK_EQUAL(0, *constant.end());
            CHECK(&*s.end() == s.c_str() + 51);
        }
    }

    STRING_CASE(max_size_ReturnsMaxOfsize_t)
    {
        // 0xFFFFFFFE and 0x3FFFFFFE with 32-bit sizes.
        CHECK_EQUAL(SIZE_MAX / sizeof(typename S::value_type) - 1, S().max_size());
        CHECK_EQUAL(sizeof(typename S::value_type) == 1 ? SIZE_MAX - 1 : SIZE_MAX / 4 - 1, S::max_size());
    }

    STRING_CASE(capacity_AfterConstructionWithLongsString_EqualsToSize)
    {
        const S s = Make<S>(kLongText);
        CHECK_EQUAL(s.size(), s.capacity());
        const S other = Make<S>(kOtherLongText);
        CHECK_EQUAL(59, other.capacity());
    }

    STRING_CASE(capacity_OfSmallString_EqualsToInternalBufferSize)
    {
        const size_t internal = S::get_internal_capacity();
        CHECK_EQUAL(internal, Make<S>("").capacity());
        CHECK_EQUAL(internal, Make<S>("alamak").capacity());
        CHECK_EQUAL(internal, S(internal, 'x').capacity());
    }

    STRING_CASE(capacity_OfLargeString_LargerThanInternalBufferSize)
    {
        const size_t internal = S::get_internal_capacity();
        const S s(internal + 1, 'x');
        CHECK_EQUAL(internal + 1, s.capacity());
        CHECK(s.capacity() > internal);
        CHECK((reinterpret_cast<uintptr_t>(s.c_str()) & 15) == 0);
    }

    STRING_CASE(capacity_OfExternalString_EqualsToSize)
    {
        const auto chars = Lit<S>(kLongText);
        CHECK_EQUAL(51, S::create_from_external(chars.c_str()).capacity());
        CHECK_EQUAL(3, S::create_from_external(chars.c_str(), 3).capacity());
    }

    STRING_CASE(capacity_AfterResize_EqualsToSize)
    {
        S s;
        s.resize(100);
        CHECK_EQUAL(100, s.capacity());
        s.resize(101);
        CHECK_EQUAL(101, s.capacity());
        s.resize(10);
        CHECK_EQUAL(101, s.capacity());
    }

    STRING_CASE(length_EqualsTo_size)
    {
        for (const char* text : {"", "a", "alamakota", kLongText})
        {
            const S s = Make<S>(text);
            CHECK_EQUAL(strlen(text), s.length());
            CHECK_EQUAL(s.size(), s.length());
        }
    }

    STRING_CASE(empty_ReturnTrueOnlyForNonZeroSize)
    {
        CHECK(S().empty());
        CHECK(!Make<S>("a").empty());
        CHECK(!Make<S>("\0", 1).empty()); // a null character is a character
        S s = Make<S>(kLongText);
        s.resize(0);
        CHECK(s.empty());
    }

    STRING_CASE(reserve_WithSizeLessThanInternalBufferSize_DoesNothing)
    {
        S s = Make<S>("ab");
        const typename S::value_type* before = s.c_str();
        const int blocks = AllocationsUnder(kMemString);
        s.reserve(2);
        s.reserve(S::get_internal_capacity());
        CHECK(before == s.c_str());
        CHECK_EQUAL(S::get_internal_capacity(), s.capacity());
        CHECK_EQUAL(blocks, AllocationsUnder(kMemString));
        CHECK_EQUAL("ab", Narrow(s));
    }

    STRING_CASE(reserve_WithSizeLargerThanInternalBufferSize_Allocates)
    {
        S s = Make<S>("ab");
        const int blocks = AllocationsUnder(kMemString);
        s.reserve(128);
        CHECK_EQUAL(128, s.capacity());
        CHECK_EQUAL(blocks + 1, AllocationsUnder(kMemString));
        CHECK_EQUAL("ab", Narrow(s));
        const char* object = reinterpret_cast<const char*>(&s);
        const char* chars = reinterpret_cast<const char*>(s.c_str());
        CHECK(chars < object || chars >= object + sizeof(s));
        s.reserve(6);
        CHECK_EQUAL(128, s.capacity());
    }

    STRING_CASE(clear_SetsSizeToZeroAndDeallocates)
    {
        S s = Make<S>(kLongText);
        s.clear();
        CHECK_EQUAL(0, s.size());
        CHECK_EQUAL(0, s.c_str()[0]);
        if constexpr (StringKind<S>::kEngine)
        {
            S heap(20, 'x');
            const int blocks = AllocationsUnder(kMemString);
            heap.clear();
            CHECK_EQUAL(blocks - 1, AllocationsUnder(kMemString));
            CHECK_EQUAL(S::get_internal_capacity(), heap.capacity());
        }
    }

    STRING_CASE(resize_MakesSizeEqualToRequestedSize_ButDoesNotShrink)
    {
        S s = Make<S>("alamakota");
        s.resize(3);
        CHECK_EQUAL("ala", Narrow(s));
        CHECK_EQUAL(0, s.c_str()[3]);
        const size_t capacity = s.capacity();
        s.resize(0);
        CHECK(s.empty());
        CHECK_EQUAL(capacity, s.capacity());
        s.resize(128);
        CHECK_EQUAL(128, s.size());
        CHECK(s.capacity() >= 128);
        s.resize(1);
        CHECK(s.capacity() >= 128);
    }

    STRING_CASE(resize_WithFillChar_FillsWithChar)
    {
        S s = Make<S>("a");
        s.resize(4, 'b');
        CHECK_EQUAL("abbb", Narrow(s));
        s.resize(4, 'c');
        CHECK_EQUAL("abbb", Narrow(s));
        s.resize(3, 'c');
        CHECK_EQUAL("abb", Narrow(s));
        s.resize(20, 'd');
        CHECK_EQUAL("abbddddddddddddddddd", Narrow(s));
    }

    STRING_CASE(at_ReturnsCorrectReference)
    {
        S s = Make<S>("alamakota");
        CHECK_EQUAL('k', s.at(5));
        CHECK(&s.at(5) == s.c_str() + 5);
        s.at(0) = 'A';
        CHECK_EQUAL("Alamakota", Narrow(s));
        const S& constant = s;
        CHECK(&constant.at(8) == s.c_str() + 8);
    }

    STRING_CASE(front_ReturnsReferenceToTheFirstChar)
    {
        S s = Make<S>("alamakota");
        CHECK_EQUAL('a', s.front());
        s.front() = 'b';
        CHECK_EQUAL("blamakota", Narrow(s));
        const S& constant = s;
        CHECK(&constant.front() == s.c_str());
    }

    STRING_CASE(back_ReturnsReferenceToTheLastChar)
    {
        S s = Make<S>(kLongText);
        CHECK_EQUAL('r', s.back());
        s.back() = 'R';
        CHECK_EQUAL('R', s.c_str()[50]);
        const S& constant = s;
        CHECK(&constant.back() == s.c_str() + 50);
    }

    STRING_CASE(substr_WithDefaultParams_ReturnsWholeString)
    {
        const S s = Make<S>(kLongText);
        const S whole = s.substr();
        CHECK_EQUAL(kLongText, Narrow(whole));
        CHECK(whole.c_str() != s.c_str());
    }

    STRING_CASE(substr_WithCustomParams_DoesNotOverflow)
    {
        const S s = Make<S>("alamakota");
        CHECK(s.substr(9).empty());
        CHECK_EQUAL("ko", Narrow(s.substr(5, 2)));
        CHECK_EQUAL("kota", Narrow(s.substr(5)));
        CHECK_EQUAL("amakota", Narrow(s.substr(2, 20)));
        CHECK_EQUAL("amakota", Narrow(s.substr(2, S::npos)));
    }

    STRING_CASE(substr_ReturnsStringWithSameMemLabel)
    {
        const S s(Lit<S>("alamakota").c_str(), kMemTempAlloc);
        CHECK_EQUAL(kMemTempAllocId, s.substr(2, 3).get_memory_label().identifier);
        // A substring copies even from external characters.
        const auto chars = Lit<S>("alamakota");
        const S part = S::create_from_external(chars.c_str()).substr(2, 3);
        CHECK(part.owns_data());
        CHECK_EQUAL("ama", Narrow(part));
    }

    STRING_CASE(substr_WithMemLabel_ReturnsStringWithSpecifiedMemLabel)
    {
        const S s = Make<S>(kLongText);
        const S part = s.substr(5, 40, kMemTempAlloc);
        CHECK_EQUAL(kMemTempAllocId, part.get_memory_label().identifier);
        CHECK_EQUAL(40, part.size());
        CHECK_EQUAL(40, part.capacity());
    }

    // Every case in case order: ALL for the cases with a standard run,
    // ENGINE for those about labels, external characters and capacity.
#define STRING_CASES(ALL, ENGINE)                                         \
    ALL(DefaultCtor_ConstructsStringWith0LengthAndMemStringLabel)         \
    ALL(CtorWithStringAndNoMemLabel_CopiesDataAndInheritsMemLabel)        \
    ALL(CtorWithSubStringAndNoMemLabel_CopiesDataAndInheritsMemLabel)     \
    ENGINE(CtorWithStringAndMemLabel_CopiesDataAndDoesNotInheritMemLabel) \
    ENGINE(CtorWithSubStringAndMemLabel_CopiesData)                       \
    ALL(CtorWithSubStringAndNoLabel_CopiesDataAndUseMemStringLabel)       \
    ALL(CtorWithCString_CopiesData)                                       \
    ALL(CtorWithChar_FillsWithChars)                                      \
    ALL(CtorWithIterator_CopiesData)                                      \
    ENGINE(create_from_external_DoesNotOwnMemory)                         \
    ALL(assign_WithString_CopiesData)                                     \
    ENGINE(assign_WithExternalString_ReferencesExternalData)              \
    ALL(assign_WithStringAndSubPos_CopiesData)                            \
    ALL(assign_WithCString_CopiesData)                                    \
    ALL(assign_WithChar_FillsWithChars)                                   \
    ENGINE(assign_external_ReferencesExternalData)                        \
    ALL(operator_assign_WithString_CopiesData)                            \
    ALL(operator_assign_WithCString_CopiesData)                           \
    ALL(operator_assign_WithChar_CreatesStringWithCharOfSize1)            \
    ALL(c_str_ReturnsPointerToTheFirstChar)                               \
    ALL(begin_ReturnsPointerToTheFirstChar)                               \
    ALL(end_ReturnsIteratorBehindLastChar)                                \
    ALL(end_ReturnsPointerToTheNullChar)                                  \
    ENGINE(max_size_ReturnsMaxOfsize_t)                                   \
    ALL(capacity_AfterConstructionWithLongsString_EqualsToSize)           \
    ENGINE(capacity_OfSmallString_EqualsToInternalBufferSize)             \
    ENGINE(capacity_OfLargeString_LargerThanInternalBufferSize)           \
    ENGINE(capacity_OfExternalString_EqualsToSize)                        \
    ENGINE(capacity_AfterResize_EqualsToSize)                             \
    ALL(length_EqualsTo_size)                                             \
    ALL(empty_ReturnTrueOnlyForNonZeroSize)                               \
    ENGINE(reserve_WithSizeLessThanInternalBufferSize_DoesNothing)        \
    ENGINE(reserve_WithSizeLargerThanInternalBufferSize_Allocates)        \
    ALL(clear_SetsSizeToZeroAndDeallocates)                               \
    ALL(resize_MakesSizeEqualToRequestedSize_ButDoesNotShrink)            \
    ALL(resize_WithFillChar_FillsWithChar)                                \
    ALL(at_ReturnsCorrectReference)                                       \
    ENGINE(front_ReturnsReferenceToTheFirstChar)                          \
    ENGINE(back_ReturnsReferenceToTheLastChar)                            \
    ALL(substr_WithDefaultParams_ReturnsWholeString)                      \
    ALL(substr_WithCustomParams_DoesNotOverflow)                          \
    ENGINE(substr_ReturnsStringWithSameMemLabel)                          \
    ENGINE(substr_WithMemLabel_ReturnsStringWithSpecifiedMemLabel)

    REGISTER_STRING_CASES(STRING_CASES)
#undef STRING_CASES
}

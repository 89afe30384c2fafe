#include <functional>

#include "Runtime/Core/Containers/StringTestSupport.h"

UNIT_TEST_SUITE(StringTests)
{
    // ---- Storage states, capacity and growth -------------------------------

    STRING_TEST(DefaultConstructed_IsEmptyInline_WithStringLabel)
    {
        core::basic_string<TChar> s;
        CHECK_EQUAL(0, s.size());
        CHECK(s.empty());
        CHECK_EQUAL(0, s.c_str()[0]);
        CHECK_EQUAL(InternalCapacity<TChar>(), s.capacity());
        CHECK(s.owns_data());
        CHECK_EQUAL(kMemStringId, s.get_memory_label().identifier);
    }

    TEST(InternalCapacity_Is15ForCharAnd7ForWideChar)
    {
        CHECK_EQUAL(15, core::string::get_internal_capacity());
        CHECK_EQUAL(7, core::wstring::get_internal_capacity());
    }

    // 0xFFFFFFFF with 32-bit sizes.
    TEST(Npos_IsTheLargestSizeT)
    {
        CHECK_EQUAL(SIZE_MAX, core::string::npos);
        CHECK_EQUAL(SIZE_MAX, core::wstring::npos);
    }

    STRING_TEST(TextUpToInternalCapacity_StaysInline_LongerGetsExactBlock)
    {
        const size_t ic = InternalCapacity<TChar>();
        const std::string fits(ic, 'x');
        core::basic_string<TChar> inlineText = Str<TChar>(fits.c_str());
        CHECK_EQUAL(ic, inlineText.capacity());
        CHECK(inlineText.owns_data());

        const std::string oneMore(ic + 1, 'x');
        core::basic_string<TChar> heapText = Str<TChar>(oneMore.c_str());
        CHECK_EQUAL(ic + 1, heapText.capacity());
        CHECK(heapText.owns_data());

        core::basic_string<TChar> longText = Str<TChar>(kLongText);
        CHECK_EQUAL(51, longText.size());
        CHECK_EQUAL(51, longText.capacity());
        CHECK_EQUAL(0, longText.c_str()[51]);
        CHECK((reinterpret_cast<uintptr_t>(longText.c_str()) & 15) == 0);
    }

    STRING_TEST(Resize_GrowsExactly_AndKeepsTheBlockWhenShrinking)
    {
        core::basic_string<TChar> s;
        s.resize(128);
        CHECK_EQUAL(128, s.capacity());
        CHECK_EQUAL(128, s.size());
        CHECK_EQUAL(0, s.c_str()[128]);
        const TChar* block = s.c_str();
        s.resize(128);
        CHECK(block == s.c_str());
        s.resize(0);
        CHECK_EQUAL(0, s.size());
        CHECK_EQUAL(0, s.c_str()[0]);
        CHECK_EQUAL(128, s.capacity());
        CHECK(block == s.c_str());

        core::basic_string<TChar> one;
        one.resize(1);
        CHECK_EQUAL(1, one.size());
        CHECK_EQUAL(0, one.c_str()[1]);
    }

    STRING_TEST(ResizeWithCharacter_FillsOnlyTheAddedPositions)
    {
        core::basic_string<TChar> s = Str<TChar>("a");
        s.resize(4, 'b');
        CHECK_EQUAL("abbb", Narrow(s));
        CHECK_EQUAL(InternalCapacity<TChar>(), s.capacity());
        s.resize(4, 'c');
        CHECK_EQUAL("abbb", Narrow(s));
        s.resize(3, 'c');
        CHECK_EQUAL("abb", Narrow(s));
        s.resize(20, 'c');
        CHECK_EQUAL("abbccccccccccccccccc", Narrow(s));
        CHECK_EQUAL(20, s.capacity());
    }

    STRING_TEST(Reserve_IsExactAboveTheCapacity_AndNeverShrinks)
    {
        const size_t ic = InternalCapacity<TChar>();
        core::basic_string<TChar> s;
        const TChar* inlineBuffer = s.c_str();
        s.reserve(2);
        s.reserve(ic);
        CHECK_EQUAL(ic, s.capacity());
        CHECK(inlineBuffer == s.c_str());

        s.reserve(128);
        CHECK_EQUAL(128, s.capacity());
        const TChar* block = s.c_str();
        CHECK(block != inlineBuffer);
        s.reserve(14);
        CHECK_EQUAL(128, s.capacity());
        CHECK(block == s.c_str());
        s.reserve(200);
        CHECK_EQUAL(200, s.capacity());
    }

    STRING_TEST(Clear_GivesTheBlockBack_AndLeavesAnEmptyInlineString)
    {
        core::basic_string<TChar> s = Str<TChar>("0123456789");
        s.clear();
        CHECK_EQUAL(0, s.size());
        CHECK_EQUAL(InternalCapacity<TChar>(), s.capacity());
        s.assign(128, '1');
        CHECK_EQUAL(128, s.capacity());
        s.clear();
        CHECK_EQUAL(0, s.size());
        CHECK_EQUAL(0, s.c_str()[0]);
        CHECK_EQUAL(InternalCapacity<TChar>(), s.capacity());
        CHECK(s.owns_data());
    }

    // ---- Assignment between strings and labels -----------------------------

    STRING_TEST(AssignString_KeepsTheTargetLabel_AndReusesItsStorage)
    {
        core::basic_string<TChar> target = Str<TChar>(kLongText);
        const TChar* block = target.c_str();
        target = Str<TChar>("");
        CHECK_EQUAL(0, target.size());
        CHECK_EQUAL(51, target.capacity());
        CHECK(target.owns_data());
        target = Str<TChar>("short");
        CHECK(block == target.c_str()); // a block stays in use even for a short text
        CHECK_EQUAL(51, target.capacity());

        core::basic_string<TChar> labelled(kMemString);
        core::basic_string<TChar> temporary = Str<TChar>("alamak", kMemTempAlloc);
        labelled = temporary;
        CHECK_EQUAL(kMemStringId, labelled.get_memory_label().identifier);
        CHECK_EQUAL(InternalCapacity<TChar>(), labelled.capacity());
        CHECK(labelled.owns_data());
        const core::basic_string<TChar>& self = labelled;
        labelled = self;
        CHECK_EQUAL("alamak", Narrow(labelled));
        temporary.clear();
        CHECK_EQUAL("alamak", Narrow(labelled));

        core::basic_string<TChar> heapTarget(kMemTempAlloc);
        heapTarget = Str<TChar>(kOtherLongText);
        CHECK_EQUAL(59, heapTarget.capacity());
        CHECK_EQUAL(kMemTempAllocId, heapTarget.get_memory_label().identifier);
    }

    STRING_TEST(AssignOwnText_MovesItWithinTheBuffer)
    {
        core::basic_string<TChar> s = Str<TChar>(kLongText);
        const TChar* block = s.c_str();
        s.assign(s.c_str() + 5, 4);
        CHECK_EQUAL("long", Narrow(s));
        CHECK(block == s.c_str());

        core::basic_string<TChar> shortText = Str<TChar>("alamakota");
        shortText = shortText.c_str() + 2;
        CHECK_EQUAL("amakota", Narrow(shortText));
    }

    // ---- External characters ------------------------------------------------

    STRING_TEST(CreateFromExternal_RefersToTheCharacters)
    {
        const Text<TChar> chars("alamakota");
        core::basic_string<TChar> s = core::basic_string<TChar>::create_from_external(chars, 9);
        CHECK_EQUAL(9, s.size());
        CHECK_EQUAL(9, s.capacity());
        CHECK(!s.owns_data());
        CHECK(s.c_str() == chars.c_str());
        CHECK_EQUAL(kMemStringId, s.get_memory_label().identifier);

        core::basic_string<TChar> labelled = core::basic_string<TChar>::create_from_external(chars, 9, kMemTempAlloc);
        CHECK_EQUAL(kMemTempAllocId, labelled.get_memory_label().identifier);

        // Copies and assignments refer to the same characters and keep
        // their own labels; a heap block of the target is given back.
        core::basic_string<TChar> copy(s);
        CHECK(copy.c_str() == chars.c_str());
        core::basic_string<TChar> assigned = Str<TChar>(kLongText);
        assigned = labelled;
        CHECK(assigned.c_str() == chars.c_str());
        CHECK_EQUAL(9, assigned.size());
        CHECK_EQUAL(kMemStringId, assigned.get_memory_label().identifier);
        core::basic_string<TChar> viaAssign;
        viaAssign.assign(s);
        CHECK(viaAssign.c_str() == chars.c_str());

        core::basic_string<TChar> reassigned = Str<TChar>(kOtherLongText);
        reassigned.assign_external(chars, 4);
        CHECK(!reassigned.owns_data());
        CHECK_EQUAL("alam", Narrow(reassigned));
    }

    STRING_TEST(ExternalString_ReadsInPlace)
    {
        const Text<TChar> chars("abcdef");
        const core::basic_string<TChar> s = core::basic_string<TChar>::create_from_external(chars, 6);
        CHECK(s.c_str() == chars.c_str());
        CHECK(&s.at(1) == chars.c_str() + 1);
        CHECK(s.begin() == chars.c_str());
        CHECK(s.cend() == chars.c_str() + 6);
        CHECK_EQUAL(5, s.find('f'));
        CHECK_EQUAL(0, s.compare(Text<TChar>("abcdef")));
        CHECK(s.substr(1) == Str<TChar>("bcdef"));
    }

    // Every operation that writes into the text first moves an external
    // text into storage of the string's own; the external characters are
    // never written. The characters after the external length are not a
    // terminator, so a copy that relied on one would show them.
    STRING_TEST(ExternalString_TakesOwnershipBeforeAnyWrite)
    {
        typedef core::basic_string<TChar> S;
        struct Case
        {
            const char* name;
            std::function<void(S&)> operation;
            const char* expected;
        };
        const Case cases[] = {
            {"push_back", [](S& s) { s.push_back('!'); }, "alamak!"},
            {"append", [](S& s) { s.append(Text<TChar>("x")); }, "alamakx"},
            {"append(n, c)", [](S& s) { s.append(2, 'x'); }, "alamakxx"},
            {"resize shorter", [](S& s) { s.resize(3); }, "ala"},
            {"resize same", [](S& s) { s.resize(6); }, "alamak"},
            {"resize(n, c) shorter", [](S& s) { s.resize(2, 'x'); }, "al"},
            {"resize(n, c) longer", [](S& s) { s.resize(8, 'x'); }, "alamakxx"},
            {"assign(n, c) shorter", [](S& s) { s.assign(3, 'x'); }, "xxx"},
            {"assign(n, c) longer", [](S& s) { s.assign(9, 'x'); }, "xxxxxxxxx"},
            {"erase", [](S& s) { s.erase(1, 2); }, "amak"},
            {"insert", [](S& s) { s.insert(0, Text<TChar>("-")); }, "-alamak"},
            {"insert nothing", [](S& s) { s.insert(2, Text<TChar>("")); }, "alamak"},
            {"replace", [](S& s) { s.replace(0, 1, Text<TChar>("A")); }, "Alamak"},
            {"begin", [](S& s) { *s.begin() = 'A'; }, "Alamak"},
            {"end", [](S& s) { *(s.end() - 1) = 'K'; }, "alamaK"},
            {"at", [](S& s) { s.at(1) = 'L'; }, "aLamak"},
            {"front", [](S& s) { s.front() = 'A'; }, "Alamak"},
            {"back", [](S& s) { s.back() = 'K'; }, "alamaK"},
            {"reserve", [](S& s) { s.reserve(6); }, "alamak"},
        };
        for (const Case& c : cases)
        {
            const Text<TChar> chars("alamakotaXYZ");
            S s = S::create_from_external(chars, 6);
            c.operation(s);
            CHECK_EQUAL(c.expected, Narrow(s));
            CHECK_MSG(s.owns_data(), c.name);
            CHECK_MSG(s.c_str() != chars.c_str(), c.name);
            CHECK_EQUAL(0, s.c_str()[s.size()]);
            CHECK_EQUAL(kMemStringId, s.get_memory_label().identifier);
            CHECK_EQUAL("alamakotaXYZ", Narrow(S(chars.c_str())));
        }
    }

    STRING_TEST(ExternalString_GrowsIntoExactStorage)
    {
        typedef core::basic_string<TChar> S;
        const Text<TChar> shortChars("alamak");
        S small = S::create_from_external(shortChars, 6);
        small.push_back('a');
        CHECK_EQUAL("alamaka", Narrow(small));
        CHECK_EQUAL(InternalCapacity<TChar>(), small.capacity());

        const Text<TChar> longChars("01234567890123456789");
        S large = S::create_from_external(longChars, 20);
        large.push_back('a');
        CHECK_EQUAL(21, large.capacity());

        S begun = S::create_from_external(longChars, 9);
        begun.begin();
        CHECK_EQUAL(sizeof(TChar) == 1 ? 15 : 9, begun.capacity());
    }

    STRING_TEST(ExternalString_StaysExternal_WhenNothingChanges)
    {
        typedef core::basic_string<TChar> S;
        const Text<TChar> chars("alamakota");
        S s = S::create_from_external(chars, 9);
        s.append(Text<TChar>(""));
        s.append(S());
        s.append(0, TChar('x'));
        s.erase(3, 0);
        CHECK(s.c_str() == chars.c_str());
        s.clear();
        CHECK(s.owns_data());
        CHECK_EQUAL(0, s.size());
    }

    // ---- Swapping ------------------------------------------------------------

    STRING_TEST(Swap_ExchangesBlocks_WhenBothAreOutOfLineWithOneLabel)
    {
        typedef core::basic_string<TChar> S;
        S a = Str<TChar>(kLongText);
        S b = Str<TChar>(kOtherLongText);
        const TChar* blockA = a.c_str();
        const TChar* blockB = b.c_str();
        a.swap(b);
        CHECK(a.c_str() == blockB);
        CHECK(b.c_str() == blockA);
        CHECK_EQUAL(kOtherLongText, Narrow(a));
        CHECK_EQUAL(kLongText, Narrow(b));
        CHECK_EQUAL(59, a.capacity());
        CHECK_EQUAL(51, b.capacity());

        // An external string and a heap string exchange pointers as well.
        const Text<TChar> chars("alamakota");
        S external = S::create_from_external(chars, 9);
        external.swap(a);
        CHECK(a.c_str() == chars.c_str());
        CHECK(!a.owns_data());
        CHECK(external.c_str() == blockB);

        a.swap(a);
        CHECK(a.c_str() == chars.c_str());
    }

    STRING_TEST(Swap_CopiesTexts_WhenInlineOrLabelsDiffer)
    {
        typedef core::basic_string<TChar> S;
        S a = Str<TChar>("alamak");
        S b = Str<TChar>("atokam");
        a.swap(b);
        CHECK_EQUAL("atokam", Narrow(a));
        CHECK_EQUAL("alamak", Narrow(b));
        CHECK_EQUAL(InternalCapacity<TChar>(), a.capacity());

        // Inline and heap with one label: the inline string gets a block of
        // its own, the heap string keeps its block for the short text.
        const std::string thirty(30, 'z');
        S shortText = Str<TChar>("abc");
        S longText = Str<TChar>(thirty.c_str());
        const TChar* block = longText.c_str();
        shortText.swap(longText);
        CHECK_EQUAL(thirty.c_str(), Narrow(shortText));
        CHECK_EQUAL(30, shortText.capacity());
        CHECK(shortText.c_str() != block);
        CHECK_EQUAL("abc", Narrow(longText));
        CHECK(longText.c_str() == block);
        CHECK_EQUAL(30, longText.capacity());

        // Different label identifiers: no block changes hands.
        S stringLabel = Str<TChar>(kLongText);
        S tempLabel = Str<TChar>(kOtherLongText, kMemTempAlloc);
        stringLabel.swap(tempLabel);
        CHECK_EQUAL(kOtherLongText, Narrow(stringLabel));
        CHECK_EQUAL(kLongText, Narrow(tempLabel));
        CHECK_EQUAL(kMemStringId, stringLabel.get_memory_label().identifier);
        CHECK_EQUAL(kMemTempAllocId, tempLabel.get_memory_label().identifier);
        CHECK_EQUAL(59, stringLabel.capacity()); // did not fit in 51: fresh exact block
        CHECK_EQUAL(59, tempLabel.capacity());   // its block holds the shorter text

        // External and inline: the inline string refers to the characters.
        const Text<TChar> chars("alamakota");
        S external = S::create_from_external(chars, 9);
        S inlineText = Str<TChar>("xy");
        inlineText.swap(external);
        CHECK(inlineText.c_str() == chars.c_str());
        CHECK_EQUAL("xy", Narrow(external));
        CHECK(external.owns_data());
    }

    // ---- Labels fixed by the type -------------------------------------------------

    TEST(StringWithLabel_CarriesItsLabelWithoutRoot)
    {
        typedef core::string_with_label<kMemTempAllocId> TempString;
        const TempString empty;
        CHECK_EQUAL(kMemTempAllocId, empty.get_memory_label().identifier);
        CHECK(empty.get_memory_label().rootReference.IsNull());
        const TempString text("alamakota");
        CHECK_EQUAL(kMemTempAllocId, text.get_memory_label().identifier);
        CHECK_EQUAL("alamakota", text);
        const core::string plain(kLongText);
        TempString copy(plain);
        CHECK_EQUAL(kMemTempAllocId, copy.get_memory_label().identifier);
        CHECK_EQUAL(kLongText, copy);
        copy = core::string("other");
        CHECK_EQUAL(kMemTempAllocId, copy.get_memory_label().identifier);
        const TempString again(copy);
        CHECK_EQUAL(kMemTempAllocId, again.get_memory_label().identifier);
        CHECK_EQUAL("other", again);
        CHECK_EQUAL(kMemTempAllocId, TempString(3, 'x').get_memory_label().identifier);
        CHECK(text + "!" == core::string("alamakota!"));
    }

    // ---- Swap and iteration ----

    STRING_CASE(swap_large_allocated_string)
    {
        S a = Make<S>(kLongText);
        S b = Make<S>(kOtherLongText);
        const typename S::value_type* blockA = a.c_str();
        const typename S::value_type* blockB = b.c_str();
        int blocks = 0;
        if constexpr (StringKind<S>::kEngine)
            blocks = AllocationsUnder(kMemString);
        a.swap(b);
        CHECK_EQUAL(kOtherLongText, Narrow(a));
        CHECK_EQUAL(kLongText, Narrow(b));
        CHECK(a.c_str() == blockB);
        CHECK(b.c_str() == blockA);
        CHECK_EQUAL(59, a.capacity());
        CHECK_EQUAL(51, b.capacity());
        if constexpr (StringKind<S>::kEngine)
        {
            CHECK_EQUAL(blocks, AllocationsUnder(kMemString));
            CHECK_EQUAL(kMemStringId, a.get_memory_label().identifier);
        }
    }

    STRING_CASE(swap_small_internal_string)
    {
        S a = Make<S>("alamak");
        S b = Make<S>("atokam");
        a.swap(b);
        CHECK_EQUAL("atokam", Narrow(a));
        CHECK_EQUAL("alamak", Narrow(b));
        a.swap(a);
        CHECK_EQUAL("atokam", Narrow(a));
        if constexpr (StringKind<S>::kEngine)
        {
            CHECK_EQUAL(S::get_internal_capacity(), a.capacity());
            CHECK_EQUAL(S::get_internal_capacity(), b.capacity());
            // Emptying by swapping with an empty string: the heap string
            // keeps its block, the empty one takes the text in a block of
            // its own.
            S heap = Make<S>(kLongText);
            const typename S::value_type* block = heap.c_str();
            S empty;
            heap.swap(empty);
            CHECK(heap.empty());
            CHECK(heap.c_str() == block);
            CHECK_EQUAL(51, heap.capacity());
            CHECK_EQUAL(kLongText, Narrow(empty));
            CHECK(empty.c_str() != block);
        }
    }

    STRING_CASE(iterator_dereference_returns_correct_char)
    {
        const S s = Make<S>("alamakota");
        CHECK_EQUAL('a', *s.begin());
        CHECK_EQUAL('k', *(s.begin() + 5));
        CHECK_EQUAL('k', *(s.end() - 4));
        CHECK_EQUAL(0, s.c_str()[9]);
        if constexpr (StringKind<S>::kEngine)
            CHECK_EQUAL(0, *s.end()); // the terminator behind the last character
        S mutableText = s;
        CHECK_EQUAL('a', *mutableText.begin());
        CHECK(&*mutableText.begin() == mutableText.c_str());
    }

    STRING_CASE(iterator_arithmetics_returns_correct_char)
    {
        const S s = Make<S>("alamakota");
        typename S::const_iterator it = s.begin();
        CHECK(s.end() - 1 == s.begin() + 8);
        CHECK(s.end() - 9 == s.begin());
        CHECK_EQUAL(9, s.end() - s.begin());
        ++it;
        CHECK_EQUAL('l', *it);
        it += 4;
        CHECK_EQUAL('k', *it);
        --it;
        CHECK_EQUAL('a', *it);
        it -= 3;
        CHECK_EQUAL('l', *it);
        CHECK_EQUAL('l', *it++);
        CHECK_EQUAL('a', *it--);
        CHECK(it < s.end());
        CHECK(s.end() > it);
        for (size_t i = 0; i < s.size(); ++i)
            CHECK_EQUAL(s.c_str()[i], *(s.begin() + i));
        CHECK_EQUAL('m', *(3 + s.begin()));
    }

    STRING_CASE(iterator_indexing_returns_correct_char)
    {
        const S s = Make<S>("alamakota");
        for (size_t i = 0; i < s.size(); ++i)
            CHECK_EQUAL(*(s.begin() + i), s.begin()[i]);
        CHECK_EQUAL('k', s.begin()[5]);
        CHECK_EQUAL('a', (s.end() - 1)[0]);
        S mutableText = s;
        mutableText.begin()[5] = 'K';
        CHECK_EQUAL("alamaKota", Narrow(mutableText));
    }

    // Every case in case order: ALL for the cases with a standard run,
    // ENGINE for those about labels, external characters and capacity.
#define STRING_CASES(ALL, ENGINE)                  \
    ALL(swap_large_allocated_string)               \
    ALL(swap_small_internal_string)                \
    ALL(iterator_dereference_returns_correct_char) \
    ALL(iterator_arithmetics_returns_correct_char) \
    ALL(iterator_indexing_returns_correct_char)

    REGISTER_STRING_CASES(STRING_CASES)
#undef STRING_CASES
}

UNIT_TEST_SUITE(CoreStringEmptySources)
{
    // An empty source may come as a null pointer with length 0 (an empty
    // buffer from a file or the network); no operation may touch it.
    TEST(NullPointerWithLengthZero_GivesAnEmptyString)
    {
        core::string constructed(static_cast<const char*>(nullptr), 0);
        CHECK(constructed.empty());
        core::string assigned("text");
        assigned.assign(static_cast<const char*>(nullptr), 0);
        CHECK(assigned.empty());
        core::string appended("text");
        appended.append(static_cast<const char*>(nullptr), 0);
        CHECK_EQUAL("text", appended);
        core::wstring wide(static_cast<const wchar_t*>(nullptr), 0);
        CHECK(wide.empty());
    }
}

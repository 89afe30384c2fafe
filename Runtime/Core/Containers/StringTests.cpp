#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// A narrow literal widened to the character type under test, kept alive
// for the C-string arguments; bytes are widened as unsigned values.
template<typename TChar>
class Text
{
public:
    Text(const char* s) : Text(s, strlen(s)) {}
    Text(const char* s, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            m_Chars.push_back(static_cast<TChar>(static_cast<unsigned char>(s[i])));
        m_Chars.push_back(0);
    }
    const TChar* c_str() const { return m_Chars.data(); }
    operator const TChar*() const { return m_Chars.data(); }
    size_t size() const { return m_Chars.size() - 1; }

private:
    std::vector<TChar> m_Chars;
};

template<typename TChar>
core::basic_string<TChar> Str(const char* s)
{
    return core::basic_string<TChar>(Text<TChar>(s).c_str());
}

template<typename TChar>
core::basic_string<TChar> Str(const char* s, const MemLabelId& label)
{
    return core::basic_string<TChar>(Text<TChar>(s).c_str(), label);
}

// The text as narrow characters, for readable checks.
template<typename TChar>
core::string Narrow(const core::basic_string<TChar>& s)
{
    core::string result;
    for (size_t i = 0; i < s.size(); ++i)
        result.push_back(static_cast<char>(s.c_str()[i]));
    return result;
}

template<typename TChar>
size_t InternalCapacity()
{
    return core::basic_string<TChar>::get_internal_capacity();
}

const char* const kLongText = "very long string which does not fit internal buffer";              // 51 characters
const char* const kOtherLongText = "another very long string which does not fit internal buffer"; // 59 characters
} // namespace

// Each of these tests runs once for every character width.
#define STRING_TEST(Name)        \
    template<typename TChar>     \
    static void Name##Checks();  \
    TEST(Name##_string)          \
    {                            \
        Name##Checks<char>();    \
    }                            \
    TEST(Name##_wstring)         \
    {                            \
        Name##Checks<wchar_t>(); \
    }                            \
    template<typename TChar>     \
    static void Name##Checks()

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
        labelled = labelled;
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

    // ---- Comparison ----------------------------------------------------------------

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

    // ==== Cases written once for the standard string and both engine strings ====
    //
    // Each case runs on std::string (where it has a standard run: it shows the
    // expectations are the standard string's), core::string and core::wstring,
    // registered as Name_stdstring, Name_string and Name_wstring. Checks of
    // labels, external characters and capacity figures only run on the engine
    // strings.

    template<typename S>
    struct StringKind
    {
        static constexpr bool kEngine = true;
    };
    template<>
    struct StringKind<std::string>
    {
        static constexpr bool kEngine = false;
    };

    template<typename S>
    static S Make(const char* s)
    {
        const Text<typename S::value_type> t(s);
        return S(t.c_str());
    }
    template<typename S>
    static S Make(const char* s, size_t n)
    {
        const Text<typename S::value_type> t(s, n);
        return S(t.c_str(), n);
    }
    template<typename S>
    static Text<typename S::value_type> Lit(const char* s)
    {
        return Text<typename S::value_type>(s);
    }
    // The engine strings take the label; the standard string has none.
    template<typename S>
    static S MakeWithLabel(const char* s, const MemLabelId& label)
    {
        const Text<typename S::value_type> t(s);
        if constexpr (StringKind<S>::kEngine)
            return S(t.c_str(), label);
        else
            return S(t.c_str());
    }
    using ::Narrow;
    static core::string Narrow(const std::string& s)
    {
        return core::string(s.c_str(), s.size());
    }
    static int AllocationsUnder(const MemLabelId& label)
    {
        return GetMemoryManager().GetAllocCount(label);
    }

#define STRING_CASE(Name)                   \
    static const int Name##Line = __LINE__; \
    template<typename S>                    \
    static void Name##Case()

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
                                     "\xaa"
                                     "b",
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

#undef STRING_CASE

    // Every case in case order: ALL for the cases with a standard run,
    // ENGINE for those about labels, external characters and capacity.
#define STRING_CASES(ALL, ENGINE)                                           \
    ALL(DefaultCtor_ConstructsStringWith0LengthAndMemStringLabel)           \
    ALL(CtorWithStringAndNoMemLabel_CopiesDataAndInheritsMemLabel)          \
    ALL(CtorWithSubStringAndNoMemLabel_CopiesDataAndInheritsMemLabel)       \
    ENGINE(CtorWithStringAndMemLabel_CopiesDataAndDoesNotInheritMemLabel)   \
    ENGINE(CtorWithSubStringAndMemLabel_CopiesData)                         \
    ALL(CtorWithSubStringAndNoLabel_CopiesDataAndUseMemStringLabel)         \
    ALL(CtorWithCString_CopiesData)                                         \
    ALL(CtorWithChar_FillsWithChars)                                        \
    ALL(CtorWithIterator_CopiesData)                                        \
    ENGINE(create_from_external_DoesNotOwnMemory)                           \
    ALL(assign_WithString_CopiesData)                                       \
    ENGINE(assign_WithExternalString_ReferencesExternalData)                \
    ALL(assign_WithStringAndSubPos_CopiesData)                              \
    ALL(assign_WithCString_CopiesData)                                      \
    ALL(assign_WithChar_FillsWithChars)                                     \
    ENGINE(assign_external_ReferencesExternalData)                          \
    ALL(operator_assign_WithString_CopiesData)                              \
    ALL(operator_assign_WithCString_CopiesData)                             \
    ALL(operator_assign_WithChar_CreatesStringWithCharOfSize1)              \
    ALL(c_str_ReturnsPointerToTheFirstChar)                                 \
    ALL(begin_ReturnsPointerToTheFirstChar)                                 \
    ALL(end_ReturnsIteratorBehindLastChar)                                  \
    ALL(end_ReturnsPointerToTheNullChar)                                    \
    ENGINE(max_size_ReturnsMaxOfsize_t)                                     \
    ALL(capacity_AfterConstructionWithLongsString_EqualsToSize)             \
    ENGINE(capacity_OfSmallString_EqualsToInternalBufferSize)               \
    ENGINE(capacity_OfLargeString_LargerThanInternalBufferSize)             \
    ENGINE(capacity_OfExternalString_EqualsToSize)                          \
    ENGINE(capacity_AfterResize_EqualsToSize)                               \
    ALL(length_EqualsTo_size)                                               \
    ALL(empty_ReturnTrueOnlyForNonZeroSize)                                 \
    ENGINE(reserve_WithSizeLessThanInternalBufferSize_DoesNothing)          \
    ENGINE(reserve_WithSizeLargerThanInternalBufferSize_Allocates)          \
    ALL(clear_SetsSizeToZeroAndDeallocates)                                 \
    ALL(resize_MakesSizeEqualToRequestedSize_ButDoesNotShrink)              \
    ALL(resize_WithFillChar_FillsWithChar)                                  \
    ALL(at_ReturnsCorrectReference)                                         \
    ENGINE(front_ReturnsReferenceToTheFirstChar)                            \
    ENGINE(back_ReturnsReferenceToTheLastChar)                              \
    ALL(substr_WithDefaultParams_ReturnsWholeString)                        \
    ALL(substr_WithCustomParams_DoesNotOverflow)                            \
    ENGINE(substr_ReturnsStringWithSameMemLabel)                            \
    ENGINE(substr_WithMemLabel_ReturnsStringWithSpecifiedMemLabel)          \
    ALL(append_WithString_AppendsString)                                    \
    ALL(append_WithCString_AppendsString)                                   \
    ALL(append_WithChar_FillsWithChar)                                      \
    ALL(append_WithIterator_ReinterpretsAndAppendsData)                     \
    ALL(push_back_AppendsChar)                                              \
    ENGINE(push_back_ForExternalString_MakesDataOwn)                        \
    ALL(operator_plus_assign_WithString_AppendsString)                      \
    ALL(operator_plus_assign_WithCString_AssignsCorrectData)                \
    ALL(operator_plus_assign_WithChar_AppendsChar)                          \
    ALL(replace_WithEmptyString_ErasesChars)                                \
    ALL(replace_WithZeroLenAndString_InsertsChars)                          \
    ALL(replace_WithNonZeroLenAndString_OverwritesChars)                    \
    ALL(replace_WithSubString_OverwritesChars)                              \
    ALL(replace_WithIterator_ReinterpretsAndOverwritesChars)                \
    ALL(replace_WithSelf_DoesNotCorrupsString)                              \
    ALL(insert_WithSubString_InsertsString)                                 \
    ALL(insert_WithCString_InsertsString)                                   \
    ALL(insert_WithChar_FillsWithChar)                                      \
    ALL(insert_WithIterator_ReiterpretsAndInsertsChars)                     \
    ALL(erase_WithPosAndZeroLen_DoesNothing)                                \
    ALL(erase_WithPosAndLen_ResizesAndMovesData)                            \
    ALL(erase_WithIterator_ResizesAndMovesData)                             \
    ALL(operator_plus_StringPlusString_CreatesStringWithAppendData)         \
    ALL(operator_plus_StringPlusCString_CreatesStringWithAppendData)        \
    ALL(operator_plus_StringPlusChar_CreatesStringWithAppendData)           \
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
    ALL(operator_less_and_greater)                                          \
    ALL(find_first_of_WithChar)                                             \
    ALL(find_first_of_WithCString)                                          \
    ALL(find_first_not_of)                                                  \
    ALL(find_first_not_of_WithStringObj)                                    \
    ALL(find_last_of_WithChar)                                              \
    ALL(find_last_of_WithCString)                                           \
    ALL(find_last_not_of)                                                   \
    ALL(find_last_not_of_WithSubString)                                     \
    ALL(find_last_not_of_WithChar)                                          \
    ALL(find_last_not_of_WithStringObj)                                     \
    ALL(find_WithCString_FindsSubstring)                                    \
    ALL(find_WithChar_FindsChar)                                            \
    ALL(find_WithCharArray_FindsCharArray)                                  \
    ALL(find_WithCStringAndLength_FindsSubstring)                           \
    ALL(find_WithCStringAndLength_ReturnsNotFoundWithoutBufferOverrun)      \
    ALL(find_WithLength_ComparesNullCharacter)                              \
    ALL(rfind_WithCString)                                                  \
    ALL(rfind_WithString)                                                   \
    ALL(swap_large_allocated_string)                                        \
    ALL(swap_small_internal_string)                                         \
    ALL(iterator_dereference_returns_correct_char)                          \
    ALL(iterator_arithmetics_returns_correct_char)                          \
    ALL(iterator_indexing_returns_correct_char)

    // The three runs of a case register the case's own line.
    template<void (*Body)()>
    class StringCaseTest : public Testing::NativeTest
    {
    public:
        StringCaseTest(const char* name, int line)
            : Testing::NativeTest(name, UnitTestSuite::GetSuiteName(), UnitTestSuite::GetSuiteCategory(), __FILE__,
                                  line)
        {
        }

    private:
        void RunImpl() const override { Body(); }
    };

#define REGISTER_STRING_CASE(Name, Type, Suffix)                                               \
    StringCaseTest<&Name##Case<Type>> test##Name##Suffix##Instance(#Name #Suffix, Name##Line); \
    UnitTest::ListAdder adder##Name##Suffix(UnitTest::Test::GetTestList(), &test##Name##Suffix##Instance);
#define REGISTER_STDSTRING(Name) REGISTER_STRING_CASE(Name, std::string, _stdstring)
#define REGISTER_STRING(Name) REGISTER_STRING_CASE(Name, core::string, _string)
#define REGISTER_WSTRING(Name) REGISTER_STRING_CASE(Name, core::wstring, _wstring)
#define SKIP_CASE(Name)

    // Every standard run, then every core::string run, then every
    // core::wstring run.
    STRING_CASES(REGISTER_STDSTRING, SKIP_CASE)
    STRING_CASES(REGISTER_STRING, REGISTER_STRING)
    STRING_CASES(REGISTER_WSTRING, REGISTER_WSTRING)

#undef SKIP_CASE
#undef REGISTER_WSTRING
#undef REGISTER_STRING
#undef REGISTER_STDSTRING
#undef REGISTER_STRING_CASE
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

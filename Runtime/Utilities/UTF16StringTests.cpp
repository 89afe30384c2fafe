#include <cstring>
#include <vector>

#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/UTF16String.h"

namespace
{
// A managed string made for one test; the collector takes it afterwards.
struct ManagedString
{
    ScriptingStringPtr string;
    explicit ManagedString(const char16_t* text)
        : string(text != nullptr ? mono_string_from_utf16(reinterpret_cast<const uint16_t*>(text)) : nullptr)
    {
    }
    ManagedString(const ManagedString&) = delete;
    ManagedString& operator=(const ManagedString&) = delete;
};

std::vector<UTF16> Units(const UTF16String& s)
{
    return std::vector<UTF16>(s.text, s.text + s.length);
}

std::vector<UTF16> Units(ScriptingStringPtr s)
{
    return std::vector<UTF16>(MonoStringChars(s), MonoStringChars(s) + MonoStringLength(s));
}
} // namespace

UNIT_TEST_SUITE(UTF16Strings)
{
    // Every way of making a UTF16String, and what it holds afterwards.
    TEST(Construction_Table)
    {
        enum Source
        {
            kUTF8,
            kManaged
        };
        struct Case
        {
            const char* name;
            Source source;
            const char* utf8;
            const char16_t* managed;
            std::vector<UTF16> units;
            bool owns;
            bool hasText;
        };
        const Case cases[] = {
            {"empty C string", kUTF8, "", nullptr, {}, false, false},
            {"null C string", kUTF8, nullptr, nullptr, {}, false, false},
            {"ASCII", kUTF8, "abc", nullptr, {'a', 'b', 'c'}, true, true},
            {"three-byte character", kUTF8, "\xE2\x82\xAC", nullptr, {0x20AC}, true, true},
            {"four-byte character", kUTF8, "a\xF0\x9F\x98\x80", nullptr, {'a', 0xFFFD}, true, true},
            // The rejected source keeps its buffer but has no length.
            {"ill-formed UTF-8", kUTF8, "a\xC3(", nullptr, {}, true, true},
            {"sequence cut off at the end", kUTF8, "ab\xE2\x82", nullptr, {'a', 'b'}, true, true},
            {"null managed string", kManaged, nullptr, nullptr, {}, false, false},
            {"empty managed string", kManaged, nullptr, u"", {}, false, false},
            {"managed string", kManaged, nullptr, u"h\u00E9llo", {'h', 0xE9, 'l', 'l', 'o'}, false, true},
        };
        for (const Case& c : cases)
        {
            ManagedString managed(c.managed);
            UTF16String s = c.source == kUTF8 ? UTF16String(c.utf8, kMemDefault)
                                              : UTF16String(managed.string, kMemDefault);
            CHECK_MSG(c.units == Units(s), c.name);
            CHECK_MSG(c.owns == s.owns, c.name);
            CHECK_MSG(c.hasText == (s.text != nullptr), c.name);
            // Borrowed text is the managed string's own characters.
            if (c.source == kManaged && c.hasText)
                CHECK_MSG(s.text == MonoStringChars(managed.string), c.name);
        }
    }

    // A copy owns its units under the label it was given, whatever the
    // source did; an empty source gives an empty copy.
    TEST(Copy_OwnsItsUnitsUnlessEmpty)
    {
        ManagedString managed(u"borrowed");
        const UTF16String empty(kMemDefault);
        const UTF16String borrowed(managed.string, kMemDefault);
        const UTF16String owned("owned \xC3\xA9", kMemDefault);
        for (const UTF16String* source : {&empty, &borrowed, &owned})
        {
            const UTF16String copy(*source, kMemUTF16String);
            CHECK(Units(*source) == Units(copy));
            CHECK_EQUAL(source->length != 0, copy.owns);
            CHECK(copy.label == kMemUTF16String);
            if (source->length != 0)
                CHECK(copy.text != source->text);
            else
                CHECK(copy.text == nullptr);

            // CopyString frees what the target owned and keeps its label.
            UTF16String target("previous text", kMemTempAlloc);
            target.CopyString(*source);
            CHECK(Units(*source) == Units(target));
            CHECK_EQUAL(source->length != 0, target.owns);
            CHECK(target.label == kMemTempAlloc);
        }

        UTF16String self("self", kMemDefault);
        self.CopyString(self);
        CHECK(std::vector<UTF16>({'s', 'e', 'l', 'f'}) == Units(self));
        CHECK(self.owns);
    }

    TEST(BorrowString_FreesOwnedTextAndPointsIntoTheManagedString)
    {
        ManagedString managed(u"script text");
        UTF16String s("owned", kMemDefault);
        s.BorrowString(managed.string);
        CHECK(s.text == MonoStringChars(managed.string));
        CHECK_EQUAL(11, s.length);
        CHECK(!s.owns);

        ManagedString empty(u"");
        s.BorrowString(empty.string);
        CHECK(s.text == nullptr);
        CHECK_EQUAL(0, s.length);
        s.BorrowString(nullptr);
        CHECK(s.text == nullptr);
    }

    TEST(TakeOverPreAllocatedUTF16Bytes_OwnsTheHandedOverBuffer)
    {
        UTF16String s("previous", kMemDefault);
        UTF16* units = static_cast<UTF16*>(AllocateUTF16Memory(3 * sizeof(UTF16), kMemDefault));
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(units) % 16);
        units[0] = 'x';
        units[1] = 0x20AC;
        units[2] = 'y';
        UTF16String_TakeOverPreAllocatedUTF16Bytes(s, units, 3);
        CHECK(s.text == units);
        CHECK_EQUAL(3, s.length);
        CHECK(s.owns);
        // Handing over the same buffer again keeps it.
        s.TakeOverPreAllocatedUTF16Bytes(units, 2);
        CHECK(std::vector<UTF16>({'x', 0x20AC}) == Units(s));
    }

    TEST(GetScriptingString_CopiesTheUnitsOrGivesNull)
    {
        CHECK(UTF16String(kMemDefault).GetScriptingString() == nullptr);
        CHECK(UTF16String("", kMemDefault).GetScriptingString() == nullptr);
        CHECK(UTF16String("a\xC3(", kMemDefault).GetScriptingString() == nullptr); // rejected: length 0

        // Short texts go through a stack copy, long ones through the heap.
        for (size_t length : {1, 12, 998, 999, 1000, 5000})
        {
            std::vector<char> utf8(length, 'q');
            utf8[0] = 'A';
            utf8.push_back(0);
            const UTF16String s(utf8.data(), kMemDefault);
            ScriptingStringPtr managed = s.GetScriptingString();
            CHECK(managed != nullptr);
            if (managed == nullptr)
                continue;
            CHECK(Units(s) == Units(managed));
            CHECK(MonoStringChars(managed) != s.text);
            CHECK_EQUAL(0, MonoStringChars(managed)[length]);
            // It stands on its own: the UTF16String can borrow it back.
            const UTF16String back(managed, kMemDefault);
            CHECK(Units(s) == Units(back));
        }
    }

    // The target takes the new buffer and the label it was taken with.
    TEST(UTF8ToUTF16String_ReplacesTheTargetsText)
    {
        UTF16String target("previous", kMemTempAlloc);
        UTF8ToUTF16String("\xC3\xA9t\xC3\xA9", target);
        CHECK(std::vector<UTF16>({0xE9, 't', 0xE9}) == Units(target));
        CHECK(target.owns);
        CHECK(target.label == kMemUTF16String);

        ManagedString managed(u"borrowed");
        UTF16String borrowing(managed.string, kMemDefault);
        UTF8ToUTF16String("", borrowing);
        CHECK(borrowing.text == nullptr);
        CHECK_EQUAL(0, borrowing.length);
        CHECK(!borrowing.owns);

        UTF8ToUTF16String("a\x80", target);
        CHECK_EQUAL(0, target.length);
        CHECK(target.owns);
    }

    TEST(AsciiFastPaths_Table)
    {
        struct Case
        {
            std::vector<UTF16> units;
            bool inRange;
            size_t copiedBeforeStop; // bytes FastTestAndConvertUtf16ToAscii writes
        };
        const Case cases[] = {
            {{}, true, 0},
            {{0}, true, 1},
            {{127, 1, 'z'}, true, 3},
            {{128}, false, 0},
            {{'a', 'b', 200, 'c'}, false, 2},
            {{'a', 0x20AC}, false, 1},
            {{'a', 0xFF80}, false, 1}, // low byte below 128, unit above
            {{'x', 'y', 'z', 0x100}, false, 3},
        };
        for (const Case& c : cases)
        {
            const int count = static_cast<int>(c.units.size());
            CHECK_EQUAL(c.inRange, IsUtf16InAsciiRange(c.units.data(), count));

            char bytes[8];
            memset(bytes, '#', sizeof(bytes));
            CHECK_EQUAL(c.inRange, FastTestAndConvertUtf16ToAscii(bytes, c.units.data(), count));
            for (size_t i = 0; i < c.copiedBeforeStop; ++i)
                CHECK_EQUAL(static_cast<char>(c.units[i]), bytes[i]);
            CHECK_EQUAL('#', bytes[c.copiedBeforeStop]); // nothing after, no terminator

            memset(bytes, '#', sizeof(bytes));
            fastUtf16ToAscii(bytes, c.units.data(), count);
            for (size_t i = 0; i < c.units.size(); ++i)
                CHECK_EQUAL(static_cast<char>(c.units[i] & 0xFF), bytes[i]);
            CHECK_EQUAL('#', bytes[c.units.size()]);
        }
    }
}

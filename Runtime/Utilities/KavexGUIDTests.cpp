#include <cstring>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/KavexGUID.h"

UNIT_TEST_SUITE(GUIDs)
{
    TEST(Text_WritesEachWordLeastSignificantDigitFirst)
    {
        struct Case
        {
            KavexGUID guid;
            const char* text;
            const char* hyphenated;
        };
        const Case cases[] = {
            {KavexGUID(), "00000000000000000000000000000000", "00000000-0000-0000-0000-000000000000"},
            {KavexGUID(1, 0, 0, 0), "10000000000000000000000000000000", "10000000-0000-0000-0000-000000000000"},
            {KavexGUID(0x12345678, 10, 0xFFFFFFFF, 0xA0B0C0D0), "87654321a0000000ffffffff0d0c0b0a",
             "87654321-a000-0000-ffff-ffff0d0c0b0a"},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.text, GUIDToString(c.guid));
            CHECK_EQUAL(c.hyphenated, GUIDToStringWithHyphens(c.guid));
            char buffer[34];
            memset(buffer, '#', sizeof(buffer));
            GUIDToString(c.guid, buffer);
            CHECK_EQUAL('#', buffer[32]); // no terminator written
            CHECK(memcmp(buffer, c.text, 32) == 0);
        }
    }

    TEST(Parse_IsTheInverseOfTheTextAndRejectsAnythingElse)
    {
        const KavexGUID guid(0x12345678, 10, 0xFFFFFFFF, 0xA0B0C0D0);
        CHECK(StringToGUID(GUIDToString(guid)) == guid);
        CHECK(StringToGUID("87654321A0000000FFFFFFFF0D0C0B0A") == guid);
        CHECK_EQUAL("87654321a0000000ffffffff0d0c0b0a", GUIDToString(StringToGUID("87654321A0000000FFFFFFFF0D0C0B0A")));

        const char* rejected[] = {
            "",
            "8765432a0000000ffffffff0d0c0b0a",   // 31
            "87654321a0000000ffffffff0d0c0b0a0", // 33
            "g7654321a0000000ffffffff0d0c0b0a",
            "8765432 a0000000ffffffff0d0c0b0a",
            "8765432-a0000000ffffffff0d0c0b0a",
            "87654321-a000-0000-ffff-ffff0d0c0b0a", // the hyphenated form is write-only
            ("\xb7"
             "7654321a0000000ffffffff0d0c0b0a"),
        };
        for (const char* text : rejected)
            CHECK(!StringToGUID(text, strlen(text)).IsValid());
        // Only the given length counts.
        CHECK(StringToGUID("87654321a0000000ffffffff0d0c0b0aTRAILING", 32) == guid);
    }

    TEST(CompareGUIDStringLess_OrdersByText)
    {
        const KavexGUID sixteen(16, 0, 0, 0); // "01000000..."
        const KavexGUID one(1, 0, 0, 0);      // "10000000..."
        CHECK(CompareGUIDStringLess(sixteen, one));
        CHECK(!CompareGUIDStringLess(one, sixteen));
        CHECK(!CompareGUIDStringLess(one, one));
        CHECK(CompareGUIDStringLess(KavexGUID(0, 0, 0, 1), KavexGUID(0, 0, 0, 2)));
    }

    TEST(Generate_GivesDistinctVersionFourUuids)
    {
        KavexGUID previous;
        for (int i = 0; i < 64; ++i)
        {
            const KavexGUID guid = GenerateGUID();
            CHECK(guid.IsValid());
            CHECK(guid != previous);
            unsigned char bytes[16];
            memcpy(bytes, guid.data, 16);
            CHECK_EQUAL(0x40, bytes[6] & 0xF0);
            CHECK_EQUAL(0x80, bytes[8] & 0xC0);
            previous = guid;
        }
        KavexGUID filled;
        filled.Init();
        CHECK(filled.IsValid());
    }
}

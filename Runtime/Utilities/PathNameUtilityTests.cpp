#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
struct PathCase
{
    const char* input;
    const char* expected;
};

struct JoinCase
{
    const char* first;
    const char* second;
    const char* expected;
};

core::string TempLabelled(const char* text)
{
    return core::string(text, kMemTempAlloc);
}

bool HasTempLabel(const core::string& s)
{
    return s.get_memory_label().identifier == kMemTempAllocId;
}
} // namespace

UNIT_TEST_SUITE(PathNames)
{
    TEST(AppendPathName_JoinsWithExactlyOneSeparatorAtTheSeam)
    {
        const JoinCase cases[] = {
            {"foo", "bar", "foo/bar"},     {"foo/", "bar", "foo/bar"}, {"foo", "/bar", "foo/bar"},
            {"foo/", "/bar", "foo/bar"},   {"foo//", "//bar", "foo///bar"}, {"", "/bar", "/bar"},
            {"foo/", "", "foo/"},          {"foo/", "/", "foo/"},      {"", "", ""},
            {"/", "a", "/a"},
        };
        for (const JoinCase& c : cases)
        {
            CHECK_EQUAL(c.expected, AppendPathName(c.first, c.second));
            CHECK_EQUAL(c.expected, PlatformAppendPathName(c.first, c.second));
        }
    }

    TEST(AppendPathName_ResultIsAlwaysLabelledAsString)
    {
        // Even when the result is a copy of one side, it is a new string.
        const core::string result = AppendPathName(TempLabelled("foo"), core::string());
        CHECK_EQUAL("foo", result);
        CHECK_EQUAL(kMemStringId, result.get_memory_label().identifier);
    }

    TEST(GetPathNameExtension_TakesTextAfterTheLastDotOfTheLastComponent)
    {
        const PathCase cases[] = {
            {".dll", "dll"},
            {".dll/boing", ""},
            {"hello/.dlL", "dlL"},
            {"hello/blah.grr.dll", "dll"},
            {"hello/boing.dll", "dll"},
            {"hello/boing.", ""},
            {"foo.d/bar", ""},
            {"", ""},
            {"noext", ""},
        };
        for (const PathCase& c : cases)
        {
            CHECK_EQUAL(c.expected, GetPathNameExtension(core::string(c.input)));
            const char* pointer = GetPathNameExtension(c.input, strlen(c.input));
            CHECK_EQUAL(c.expected, pointer);
        }
    }

    TEST(GetPathNameExtension_PointerFormPointsIntoTheText)
    {
        const char text[] = "a/b.txt and more";
        // Only the first seven characters count.
        CHECK_EQUAL(text + 4, GetPathNameExtension(text, 7));
    }

    TEST(DeletePathNameExtension_RemovesExtensionAndItsDot)
    {
        const PathCase cases[] = {
            {".dll", ""},          {"hello/.dlL", "hello/"}, {"foo.d/bar", "foo.d/bar"}, {"a/b.c.d", "a/b.c"},
            {"file.", "file"},     {"", ""},                 {"plain", "plain"},
        };
        for (const PathCase& c : cases)
            CHECK_EQUAL(c.expected, DeletePathNameExtension(c.input));
        CHECK(HasTempLabel(DeletePathNameExtension(TempLabelled("foo.d/bar"))));
    }

    TEST(AppendPathNameExtension_And_IfNecessary)
    {
        const JoinCase plain[] = {{"file", "txt", "file.txt"}, {"file", "", "file"}, {"file", ".txt", "file..txt"}};
        for (const JoinCase& c : plain)
            CHECK_EQUAL(c.expected, AppendPathNameExtension(c.first, c.second));

        const JoinCase ifNecessary[] = {
            {"file.TXT", "txt", "file.TXT"}, {"file", "txt", "file.txt"},     {"file.txt", ".txt", "file.txt..txt"},
            {"", "txt", ""},                 {"file", "", "file"},            {"dir.txt/file", "txt", "dir.txt/file.txt"},
        };
        for (const JoinCase& c : ifNecessary)
            CHECK_EQUAL(c.expected, AppendPathNameExtensionIfNecessary(c.first, c.second));

        CHECK(HasTempLabel(AppendPathNameExtension(TempLabelled("file"), "")));
        CHECK(HasTempLabel(AppendPathNameExtensionIfNecessary(TempLabelled("file.TXT"), "txt")));
        CHECK(!HasTempLabel(AppendPathNameExtensionIfNecessary(TempLabelled("file"), "txt")));
    }

    TEST(DeleteLastPathNameComponent_GivesTheParentInEveryVariant)
    {
        const PathCase cases[] = {
            {"", ""},           {"/", ""},          {"/a/", "/"},         {"/a//", "/"},        {"/a/b/c", "/a/b"},
            {"/a/b//c", "/a/b"}, {"/a/b/c/", "/a/b"}, {"/a/b//c/", "/a/b"}, {"/a/b/c//", "/a/b"}, {"/a/b//c//", "/a/b"},
            {"a/b", "a"},       {"a", ""},          {"//a", "/"},         {"a\\b", ""},
        };
        for (const PathCase& c : cases)
        {
            CHECK_EQUAL(c.expected, DeleteLastPathNameComponent(c.input));
            CHECK_EQUAL(c.expected, PlatformDeleteLastPathNameComponent(c.input));
            CHECK_EQUAL(c.expected, DeleteLastPathNameComponentWithAnySlash(c.input));
        }
    }

    TEST(DeleteLastPathNameComponent_LabelFollowsTheArgumentOnlyForARealParent)
    {
        CHECK(HasTempLabel(DeleteLastPathNameComponent(TempLabelled("/a/b"))));
        CHECK(!HasTempLabel(DeleteLastPathNameComponent(TempLabelled("/a"))));
        CHECK(!HasTempLabel(DeleteLastPathNameComponent(TempLabelled("a"))));
    }

    TEST(LastAndFirstComponents)
    {
        struct Case
        {
            const char* path;
            const char* last;
            const char* afterFirst;
        };
        const Case cases[] = {
            {"a/b/c", "c", "b/c"}, {"a/b/", "", "b/"}, {"abc", "abc", ""}, {"", "", ""}, {"/abc", "abc", "abc"},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.last, GetLastPathNameComponent(c.path));
            CHECK_EQUAL(c.last, PlatformGetLastPathNameComponent(c.path));
            CHECK_EQUAL(c.last, GetLastPathNameComponent(c.path, strlen(c.path)));
            CHECK_EQUAL(c.afterFirst, DeleteFirstPathNameComponent(c.path));
        }
        const char text[] = "x/yz";
        CHECK_EQUAL(text + 2, GetLastPathNameComponent(text, 4));
        CHECK(HasTempLabel(PlatformGetLastPathNameComponent(TempLabelled("abc"))));
        CHECK(!HasTempLabel(GetLastPathNameComponent(TempLabelled("abc"))));
    }

    TEST(FindSeparatedPathComponents_SkipsEmptyPieces)
    {
        struct Case
        {
            const char* text;
            const char* joined;
        };
        const Case cases[] = {{"/", ""}, {"", ""}, {"//", ""}, {"foo//bar/", "[foo][bar]"}, {"a", "[a]"}};
        for (const Case& c : cases)
        {
            core::string joined;
            for (const core::string& piece : FindSeparatedPathComponents(c.text, strlen(c.text), '/'))
                joined += "[" + piece + "]";
            CHECK_EQUAL(c.joined, joined);
        }
    }

    TEST(HasPathComponent_MatchesWholeComponentsIgnoringCase)
    {
        struct Case
        {
            const char* path;
            const char* name;
            bool found;
        };
        const Case cases[] = {
            {"foo/bar", "foo", true},   {"foo/bar", "bar", true},  {"foo/bar", "FOO", true},
            {"foo/bar", "BAR", true},   {"foo/bar", "foos", false}, {"foo/bar", "jam", false},
            {"foo/bar", "", false},     {"foo/bar", "foo/bar", false},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.found, HasPathComponent(c.path, c.name));
    }

    TEST(StandardizePathName_And_IsPathNameVisible)
    {
        const PathCase standardize[] = {{"/foo", "foo"}, {"//server/share", "//server/share"}, {"/", "/"}, {"a", "a"}};
        for (const PathCase& c : standardize)
            CHECK_EQUAL(c.expected, StandardizePathName(c.input));
        CHECK(HasTempLabel(StandardizePathName(TempLabelled("//x"))));

        struct Case
        {
            const char* path;
            bool visible;
        };
        const Case visibility[] = {
            {"", false}, {".foo", false}, {"foo/.bar", false}, {"foo//.bar", false}, {"foo/bar.", true}, {"/", true},
            {"a/b", true},
        };
        for (const Case& c : visibility)
            CHECK_EQUAL(c.visible, IsPathNameVisible(c.path));
    }

    TEST(ConvertSeparators)
    {
        char buffer[] = "a\\b\\\\c/d";
        ConvertSeparatorsToKavex(buffer);
        CHECK_EQUAL("a/b//c/d", buffer);
        ConvertSeparatorsToPlatform(buffer);
        CHECK_EQUAL("a/b//c/d", buffer);
    }

    TEST(SkipPathPrefix_StripsOnlyAMatchingPrefixThenSlashes)
    {
        struct Case
        {
            const char* path;
            const char* prefix;
            size_t prefixLength;
            bool absolute;
            const char* expected;
        };
        const Case cases[] = {
            {"/Users/other/bar", "/Users/test", 11, true, "/Users/other/bar"},
            {"C:\\Users\\other\\bar", "C:\\Users\\test", 13, true, "C:\\Users\\other\\bar"},
            {"/Users/test//bar", "/Users/test", 11, true, "bar"},
            {"//bar", "/nothere", 8, false, "bar"},
            {"x/base//rest", "base", 4, false, "rest"},
            {"/Users/test", "/Users/test", 11, true, ""},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.expected, SkipPathPrefix(c.path, c.prefix, c.prefixLength, c.absolute));
    }
}

#include <cstring>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/PathNameNormalization.h"

namespace
{
struct NormalizationCase
{
    const char* input;
    const char* expected;
};
} // namespace

UNIT_TEST_SUITE(PathNameNormalization)
{
    TEST(RemoveMountpoint_StripsEveryWindowsMountForm)
    {
        const NormalizationCase cases[] = {
            {"X:\\foo\\bar", "/foo/bar"},
            {"X:foo/bar", "foo/bar"},
            {"\\\\server\\sharename\\foo\\bar", "/foo/bar"},
            {"\\\\.\\X\\foo\\bar", "/foo/bar"},
            {"\\\\?\\X:\\foo\\bar", "/foo/bar"},
            {"\\\\?\\server\\sharename\\foo\\bar", "/foo/bar"},
            {"\\\\?\\UNC\\server\\sharename\\foo\\bar", "/foo/bar"},
            {"\\\\?\\Volume{287DFA34-1AB6-4144-88C8-78793C574901}\\a.txt", "/a.txt"},
            {"/foo/bar", "/foo/bar"},
            {"//server", "server"},
            {"", ""},
        };
        for (const NormalizationCase& c : cases)
            CHECK_EQUAL(c.expected, RemoveMountpoint(c.input));
    }

    TEST(FlattenRelativePath_ResolvesDotsWithAndWithoutForceRelative)
    {
        struct Case
        {
            const char* path;
            const char* forced;
            const char* unforced;
        };
        const Case cases[] = {
            {"foo/./bar", "foo/bar", "foo/bar"},
            {"foo/.", "foo", "foo"},
            {"/./bar", "bar", "/bar"},
            {"./bar", "bar", "bar"},
            {".", "", ""},
            {"foo/../bar", "bar", "bar"},
            {"foo/..", "", ""},
            {"/../bar", "bar", "/../bar"},
            {"../bar", "bar", "../bar"},
            {"..", "", ".."},
            {"/a//b/", "a/b/", "/a/b/"},
            {"/", "", ""},
            {"a\\b\\..\\c", "a/c", "a/c"},
            {"a/.../.x", "a/.../.x", "a/.../.x"},
            {"../../a", "a", "a"},
            {"a/b/../../../c", "c", "../c"},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.forced, FlattenRelativePathAndRemoveMountpoint(c.path, true));
            CHECK_EQUAL(c.unforced, FlattenRelativePathAndRemoveMountpoint(c.path, false));
        }
    }

    TEST(FlattenRelativePath_WithForceRelativeNeverLeavesItsRoot)
    {
        // A forced-relative path from outside must stay below the folder it
        // is later joined to: no leading '/', no leading "..".
        const char* inputs[] = {"../../etc/passwd", "a/../../../b", "/../x", "..\\..\\x", "C:\\..\\..\\x", "./../.."};
        for (const char* input : inputs)
        {
            const core::string flat = FlattenRelativePathAndRemoveMountpoint(input, true);
            CHECK(flat.empty() || flat.at(0) != '/');
            CHECK(flat.find("..") != 0);
            CHECK(flat.find("/../") == core::string::npos);
        }
    }

    TEST(ReplaceDirectoryInPath_MovesThePath)
    {
        struct Case
        {
            const char* path;
            const char* oldDirectory;
            const char* newDirectory;
            const char* expected;
        };
        const Case cases[] = {
            {"C:\\old/a/b", "C:\\old", "C:\\new", "C:/new/a/b"},
            {"C:\\old\\a\\b", "C:\\old", "C:\\new", "C:/new/a/b"},
            {"/old/a/b", "/old", "/new", "/new/a/b"},
            {"/old", "/old/longer", "/new", "/new"},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.expected, ReplaceDirectoryInPath(c.path, c.oldDirectory, c.newDirectory));
    }

    TEST(IsValidFileNameSymbol_RejectsExactlyTheNineCharacters)
    {
        CHECK_EQUAL(9u, strlen(GetInvalidFilenameChars()));
        int rejected = 0;
        for (int c = 0; c < 256; ++c)
        {
            const bool valid = IsValidFileNameSymbol(static_cast<char>(c));
            if (!valid)
            {
                ++rejected;
                CHECK(strchr("/?<>\\:*|\"", c) != nullptr);
            }
        }
        CHECK_EQUAL(9, rejected);
        CHECK(IsValidFileNameSymbol('\0'));
    }

    TEST(CheckValidFileNameDetail_ClassifiesNames)
    {
        struct Case
        {
            const char* name;
            FileNameCheckResult result;
        };
        const Case cases[] = {
            {"", kFileNameValid},
            {"a/b", kFileNameInvalid},
            {"a\\b", kFileNameInvalid},
            {".hidden", kFileNameInvalid},
            {"con.txt", kFileNameInvalid},
            {"prn.txt", kFileNameInvalid},
            {"nul.x", kFileNameInvalid},
            {"lpt1.txt", kFileNameInvalid},
            {"com9.txt", kFileNameInvalid},
            {"name.", kFileNameInvalid},
            {"name ", kFileNameInvalid},
            {" name", kFileNameInvalidCharacter},
            {"a?b", kFileNameInvalidCharacter},
            {"a:b", kFileNameInvalidCharacter},
            {"con", kFileNameValid},
            {"CON.txt", kFileNameValid},
            {"com.txt", kFileNameValid},
            {"aux.txt", kFileNameValid},
            {"comx.txt", kFileNameValid},
            {"file.txt", kFileNameValid},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(static_cast<int>(c.result), static_cast<int>(CheckValidFileNameDetail(c.name)));
            CHECK_EQUAL(c.result == kFileNameValid, CheckValidFileName(c.name));
        }
    }

    TEST(MakeFileNameValid_RepairsOrGivesEmpty)
    {
        const NormalizationCase cases[] = {
            {"  a?b.", "a_b_"}, {"name..", "name._"}, {".hidden", ""}, {"con.txt", ""}, {"   ", ""},
            {"ok.txt", "ok.txt"}, {"a/b", "a_b"},    {"", ""},
        };
        for (const NormalizationCase& c : cases)
        {
            const core::string repaired = MakeFileNameValid(c.input);
            CHECK_EQUAL(c.expected, repaired);
            if (!repaired.empty())
                CHECK(CheckValidFileName(repaired));
        }
    }

    TEST(EncodePath_And_DecodePath)
    {
        const NormalizationCase encode[] = {
            {"Hello World/Foo.txt?x=1", "hello world-foo_2etxt"},
            {"a//b", "a-b"},
            {"a%2Fb", "a-b"},
            {"a%41b", "aab"},
            {"100%", "100_25"},
            {"a_b", "a_5fb"},
            {"\xE9", "_e9"},
            {"a%zz", "a_00"},
            {"%2", "_252"},
            {"", ""},
        };
        for (const NormalizationCase& c : encode)
            CHECK_EQUAL(c.expected, EncodePath(c.input));

        const NormalizationCase decode[] = {
            {"a_2fb", "a/b"}, {"a-b", "a-b"}, {"a_zzb", "a b"}, {"a_", "a "}, {"_e9", "\xE9"}, {"_41_42", "AB"},
        };
        for (const NormalizationCase& c : decode)
            CHECK_EQUAL(c.expected, DecodePath(c.input));
    }
}

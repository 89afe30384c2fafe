#include <cstdlib>
#include <vector>

#include <UnitTest++/TestReporter.h>

#include "Runtime/Testing/FileSystemChecks.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// Collects the failures a check reports, away from the running test's own
// results.
class FailureRecorder : public UnitTest::TestReporter
{
public:
    void ReportTestStart(const UnitTest::TestDetails&) override {}
    void ReportFailure(const UnitTest::TestDetails&, const char* failure) override { failures.push_back(failure); }
    void ReportTestFinish(const UnitTest::TestDetails&, float) override {}
    void ReportSummary(int, int, int, float) override {}

    std::vector<std::string> failures;
};

// A test folder with a small tree:
//   a.txt ("alpha"), b.txt ("alpha"), c.txt ("al pha\n"), empty/, dir/x.txt, dir/sub/y.txt
class CheckFixture : public TestFixtureWithFileSystemSupport
{
public:
    CheckFixture() : results(&recorder), details("Check", "Suite", "Checks.cpp", 1)
    {
        CreateFile("a.txt", "alpha");
        CreateFile("b.txt", "alpha");
        CreateFile("c.txt", "al pha\n");
        CreateDirectory("empty");
        CreateFile("dir/x.txt", "x");
        CreateFile("dir/sub/y.txt", "y");
    }

    core::string Absolute(const char* relative) const { return GetTemporaryRoot() + "/" + relative; }
    // The one failure the check reported; empty when it passed.
    std::string Failure() const { return recorder.failures.empty() ? std::string() : recorder.failures[0]; }

    FailureRecorder recorder;
    UnitTest::TestResults results;
    UnitTest::TestDetails details;
    bool expectedFailure = false;
};

core::string EnvironmentValue(const char* name)
{
    const char* value = getenv(name);
    return core::string(value != nullptr ? value : "<unset>");
}
} // namespace

INTEGRATION_TEST_SUITE(TestFileSystemFixture)
{
    TEST(Fixture_RedirectsTheUserFoldersAndRestoresEverything)
    {
        const char* names[] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME", "TMPDIR"};
        core::string before[5];
        for (int i = 0; i < 5; ++i)
            before[i] = EnvironmentValue(names[i]);
        const core::string directoryBefore = GetFileSystem().CurrentDirectory();
        core::string root;
        {
            TestFixtureWithFileSystemSupport fixture;
            root = fixture.GetTemporaryRoot();
            CHECK(IsDirectoryCreated(root));
            CHECK_EQUAL(root, GetFileSystem().CurrentDirectory());
            for (int i = 0; i < 5; ++i)
            {
                const core::string value = EnvironmentValue(names[i]);
                CHECK_MSG(value.find(root + "/") == 0, names[i]);
                CHECK_MSG(IsDirectoryCreated(value), names[i]);
            }
            // The user's config root lands inside the test's folder.
            CHECK_EQUAL(root + "/home/.config/kavex3d", GetFileSystem().GetUserConfigFolder());
        }
        for (int i = 0; i < 5; ++i)
            CHECK_EQUAL(before[i], EnvironmentValue(names[i]));
        CHECK_EQUAL(directoryBefore, GetFileSystem().CurrentDirectory());
        CHECK(!IsPathCreated(root));
    }

    TEST_FIXTURE(TestFixtureWithFileSystemSupport, CreateFileAndDirectory_MakeEveryMissingParent)
    {
        CreateFile("one/two/three.txt", "text");
        CreateDirectory("four/five/six");
        CHECK(IsFileCreated(GetTemporaryRoot() + "/one/two/three.txt"));
        CHECK(IsDirectoryCreated(GetTemporaryRoot() + "/four/five/six"));
        core::string contents;
        CHECK(ReadStringFromFile(contents, "one/two/three.txt"));
        CHECK_EQUAL("text", contents);
        // Writing again replaces the contents rather than appending to them.
        CreateFile("one/two/three.txt", "new");
        CHECK(ReadStringFromFile(contents, "one/two/three.txt"));
        CHECK_EQUAL("new", contents);
    }

    TEST_FIXTURE(CheckFixture, CheckFileExists_PassesOrReportsOneFixedMessage)
    {
        struct Case
        {
            const char* path;
            bool isDirectory;
            const char* message; // nullptr: the check passes; "*" stands for the test folder
        };
        const Case cases[] = {
            {"a.txt", false, nullptr},
            {"dir", true, nullptr},
            {"dir/", false, nullptr}, // a trailing slash asks for a directory
            {"a.txt", true, "Expected 'a.txt' to be a directory but found a file instead"},
            {"dir", false, "Expected 'dir' to be a file but found a directory instead"},
            {"dir/missing.txt", false,
             "Expected file 'dir/missing.txt' to exist\nFound the following files in '*/dir' instead:\n"
             "\tdir/sub\n\tdir/x.txt\n"},
            {"empty/missing", true, "Expected directory 'empty/missing' to exist\nDirectory '*/empty' is empty"},
            {"nowhere/missing", false, "Expected file 'nowhere/missing' to exist\nDirectory '*/nowhere' does not exist"},
        };
        for (const Case& c : cases)
        {
            recorder.failures.clear();
            const bool passed = testing::CheckFileExists(results, c.path, c.isDirectory, details, expectedFailure);
            CHECK_EQUAL(c.message == nullptr, passed);
            std::string expected = c.message != nullptr ? c.message : "";
            for (size_t at = expected.find('*'); at != std::string::npos; at = expected.find('*'))
                expected.replace(at, 1, GetTemporaryRoot().c_str());
            CHECK_EQUAL(expected, Failure());
            CHECK_EQUAL(passed ? 0u : 1u, recorder.failures.size());
        }
        CHECK(!expectedFailure); // nothing was announced
    }

    TEST_FIXTURE(CheckFixture, CheckFileContains_ComparesExactlyOrWithoutWhiteSpace)
    {
        struct Case
        {
            const char* path;
            const char* expected;
            testing::ContentCompareOptions options;
            const char* message;
        };
        const Case cases[] = {
            {"a.txt", "alpha", testing::kCompareExact, nullptr},
            {"c.txt", "alpha", testing::kIgnoreWhitespace, nullptr},
            {"c.txt", "alpha", testing::kCompareExact,
             "Expected contents of 'c.txt' to be 'alpha' but found 'al pha\n'"},
            {"a.txt", "alphabet", testing::kIgnoreWhitespace,
             "Expected contents of 'a.txt' to be 'alphabet' but found 'alpha'"},
            {"missing.txt", "x", testing::kCompareExact, "Expected file 'missing.txt' to exist and contain \"x\""},
            {"dir", "x", testing::kCompareExact, "Expected file 'dir' to exist and contain \"x\""},
        };
        for (const Case& c : cases)
        {
            recorder.failures.clear();
            const bool passed = testing::CheckFileContains(results, c.path, c.expected, details, expectedFailure,
                                                           c.options);
            CHECK_EQUAL(c.message == nullptr, passed);
            CHECK_EQUAL(std::string(c.message != nullptr ? c.message : ""), Failure());
            CHECK_EQUAL(passed ? 0u : 1u, recorder.failures.size());
        }
    }

    TEST_FIXTURE(CheckFixture, CheckFilesMatch_NeedsTwoFilesOfTheSameContents)
    {
        CHECK(testing::CheckFilesMatch(results, "a.txt", "b.txt", details, expectedFailure));
        CHECK(!testing::CheckFilesMatch(results, "a.txt", "c.txt", details, expectedFailure));
        CHECK_EQUAL("Expected contents of 'c.txt' to be 'alpha' but found 'al pha\n'", Failure());
        // A missing first file is reported once; the second is not looked at.
        recorder.failures.clear();
        CHECK(!testing::CheckFilesMatch(results, "missing.txt", "nowhere/also-missing", details, expectedFailure));
        CHECK_EQUAL(1u, recorder.failures.size());
        CHECK(Failure().find("Expected file 'missing.txt' to exist\n") == 0);
    }

    TEST_FIXTURE(CheckFixture, CheckDirectoryContains_ListsWhatIsMissingAndWhatIsLeft)
    {
        const core::string exact[] = {"x.txt", "sub/", "sub/y.txt"};
        CHECK(testing::CheckDirectoryContains(results, "dir", exact, 3, details, expectedFailure));
        CHECK(recorder.failures.empty());

        // A nested file listed without its folder leaves the folder over.
        const core::string withoutFolder[] = {"x.txt", "sub/y.txt"};
        CHECK(!testing::CheckDirectoryContains(results, "dir", withoutFolder, 2, details, expectedFailure));
        CHECK_EQUAL(1u, recorder.failures.size());
        CHECK_EQUAL(("Found unexpected file '" + Absolute("dir/sub") + "' in directory 'dir'\n").c_str(), Failure());

        // A missing entry is reported by itself and the rest still counts:
        // with nothing left over the check answers true.
        recorder.failures.clear();
        const core::string withMissing[] = {"x.txt", "sub/", "sub/y.txt", "gone.txt"};
        CHECK(testing::CheckDirectoryContains(results, "dir", withMissing, 4, details, expectedFailure));
        CHECK_EQUAL(1u, recorder.failures.size());
        CHECK(Failure().find("Expected file 'dir/gone.txt' to exist\n") == 0);

        recorder.failures.clear();
        CHECK(!testing::CheckDirectoryContains(results, "nowhere", exact, 0, details, expectedFailure));
        CHECK_EQUAL(1u, recorder.failures.size());
    }
}

#pragma once

#include <UnitTest++/CurrentTest.h>
#include <UnitTest++/TestDetails.h>
#include <UnitTest++/TestResults.h>

#include "Runtime/Core/Containers/String.h"

// Checks of files and directories. Each reports at most one failure of its
// own on results, with a fixed message, and returns whether it passed. On
// failure only, expectedFailure tells whether the message was announced as
// an expected "CHECK failure"; on success it is left untouched. Paths are
// made absolute against the file system's current directory.
namespace testing
{
enum ContentCompareOptions
{
    kCompareExact = 0,
    kIgnoreWhitespace = 1, // all white space is removed from both texts first
};

// A path ending in '/' is expected to be a directory whatever isDirectory
// says. The last path component must match letter for letter.
bool CheckFileExists(UnitTest::TestResults& results, const core::string& path, bool isDirectory,
                     const UnitTest::TestDetails& details, bool& expectedFailure);
bool CheckFileContains(UnitTest::TestResults& results, const core::string& path, const core::string& expectedContent,
                       const UnitTest::TestDetails& details, bool& expectedFailure,
                       ContentCompareOptions options = kCompareExact);
// Both must be files; B must hold A's contents up to A's first zero byte.
bool CheckFilesMatch(UnitTest::TestResults& results, const core::string& pathA, const core::string& pathB,
                     const UnitTest::TestDetails& details, bool& expectedFailure);
// Exactly the given entries below directory (recursively); an entry ending
// in '/' is a directory. A nested entry's folder must be listed too.
bool CheckDirectoryContains(UnitTest::TestResults& results, const core::string& directory,
                            const core::string* entries, int entryCount, const UnitTest::TestDetails& details,
                            bool& expectedFailure);
} // namespace testing

// The checks at the calling line of the running test.
#define KAVEX_FILE_CHECK_DETAILS                                                                      \
    UnitTest::TestDetails(UnitTest::CurrentTest::Details()->testName, UnitTest::CurrentTest::Details()->suiteName, \
                          __FILE__, __LINE__)

#define CHECK_FILE_EXISTS(path)                                                                              \
    do                                                                                                       \
    {                                                                                                        \
        bool kavexExpectedFailure = false;                                                                   \
        testing::CheckFileExists(*UnitTest::CurrentTest::Results(), (path), false, KAVEX_FILE_CHECK_DETAILS, \
                                 kavexExpectedFailure);                                                      \
    } while (0)

#define CHECK_DIRECTORY_EXISTS(path)                                                                        \
    do                                                                                                      \
    {                                                                                                       \
        bool kavexExpectedFailure = false;                                                                  \
        testing::CheckFileExists(*UnitTest::CurrentTest::Results(), (path), true, KAVEX_FILE_CHECK_DETAILS, \
                                 kavexExpectedFailure);                                                     \
    } while (0)

#define CHECK_FILE_CONTAINS(path, content)                                                                       \
    do                                                                                                           \
    {                                                                                                            \
        bool kavexExpectedFailure = false;                                                                       \
        testing::CheckFileContains(*UnitTest::CurrentTest::Results(), (path), (content), KAVEX_FILE_CHECK_DETAILS, \
                                   kavexExpectedFailure);                                                        \
    } while (0)

#define CHECK_FILES_MATCH(pathA, pathB)                                                                         \
    do                                                                                                          \
    {                                                                                                           \
        bool kavexExpectedFailure = false;                                                                      \
        testing::CheckFilesMatch(*UnitTest::CurrentTest::Results(), (pathA), (pathB), KAVEX_FILE_CHECK_DETAILS, \
                                 kavexExpectedFailure);                                                         \
    } while (0)

#define CHECK_DIRECTORY_CONTAINS(directory, entries, count)                                                    \
    do                                                                                                         \
    {                                                                                                          \
        bool kavexExpectedFailure = false;                                                                     \
        testing::CheckDirectoryContains(*UnitTest::CurrentTest::Results(), (directory), (entries), (count),    \
                                        KAVEX_FILE_CHECK_DETAILS, kavexExpectedFailure);                       \
    } while (0)

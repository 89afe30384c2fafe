#include "Runtime/Testing/FileSystemChecks.h"

#include <cstring>
#include <set>

#include <UnitTest++/MemoryOutStream.h>

#include "Runtime/Testing/NativeTestReporter.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
bool FailFileCheck(UnitTest::TestResults& results, const UnitTest::TestDetails& details, bool& expectedFailure,
                   const char* message)
{
    expectedFailure = Testing::IsExpectedFailure(Testing::kExpectFailureCheck, message);
    results.OnTestFailure(details, message);
    return false;
}

bool EndsWithSlash(const core::string& path)
{
    return !path.empty() && path.c_str()[path.size() - 1] == '/';
}
} // namespace

namespace testing
{
bool CheckFileExists(UnitTest::TestResults& results, const core::string& path, bool isDirectory,
                     const UnitTest::TestDetails& details, bool& expectedFailure)
{
    if (EndsWithSlash(path))
        isDirectory = true;
    const core::string absolute = PathToAbsolutePath(path);
    const FileSystemEntry entry(absolute);
    UnitTest::MemoryOutStream message;
    if (entry.Exists())
    {
        // The disk may ignore letter case; the test does not.
        const core::string expectedName = GetLastPathNameComponent(path);
        const core::string foundName = GetLastPathNameComponent(core::string(entry.Path()));
        if (expectedName != foundName)
        {
            message << "Expected file name to match '" << path.c_str() << "' exactly but found '" << entry.Path()
                    << "'";
            return FailFileCheck(results, details, expectedFailure, message.GetText());
        }
        if (entry.IsDir())
        {
            if (isDirectory)
                return true;
            message << "Expected '" << path.c_str() << "' to be a file but found a directory instead";
            return FailFileCheck(results, details, expectedFailure, message.GetText());
        }
        if (!isDirectory)
            return true;
        message << "Expected '" << path.c_str() << "' to be a directory but found a file instead";
        return FailFileCheck(results, details, expectedFailure, message.GetText());
    }

    message << "Expected " << (isDirectory ? "directory" : "file") << " '" << path.c_str() << "' to exist\n";
    const core::string parent = DeleteLastPathNameComponent(absolute);
    if (IsDirectoryCreated(parent))
    {
        std::set<core::string> contents;
        GetFolderContentsAtPath(parent, contents, kRelativeToCurrentDirectory, core::string());
        if (contents.empty())
            message << "Directory '" << parent.c_str() << "' is empty";
        else
        {
            message << "Found the following files in '" << parent.c_str() << "' instead:\n";
            for (const core::string& item : contents)
                message << "\t" << item.c_str() << "\n";
        }
    }
    else
        message << "Directory '" << parent.c_str() << "' does not exist";
    return FailFileCheck(results, details, expectedFailure, message.GetText());
}

bool CheckFileContains(UnitTest::TestResults& results, const core::string& path, const core::string& expectedContent,
                       const UnitTest::TestDetails& details, bool& expectedFailure, ContentCompareOptions options)
{
    const core::string absolute = PathToAbsolutePath(path);
    UnitTest::MemoryOutStream message;
    if (!IsFileCreated(absolute))
    {
        message << "Expected file '" << path.c_str() << "' to exist and contain \"" << expectedContent.c_str() << "\"";
        return FailFileCheck(results, details, expectedFailure, message.GetText());
    }
    core::string actual;
    if (!ReadStringFromFile(actual, absolute))
    {
        message << "Could not read contents of '" << path.c_str() << "'";
        return FailFileCheck(results, details, expectedFailure, message.GetText());
    }
    const bool equal = (options & kIgnoreWhitespace)
                           ? StripAllWhitespace(actual) == StripAllWhitespace(expectedContent)
                           : strcmp(actual.c_str(), expectedContent.c_str()) == 0;
    if (equal)
        return true;
    message << "Expected contents of '" << path.c_str() << "' to be '" << expectedContent.c_str() << "' but found '"
            << actual.c_str() << "'";
    return FailFileCheck(results, details, expectedFailure, message.GetText());
}

bool CheckFilesMatch(UnitTest::TestResults& results, const core::string& pathA, const core::string& pathB,
                     const UnitTest::TestDetails& details, bool& expectedFailure)
{
    if (!CheckFileExists(results, pathA, false, details, expectedFailure))
        return false;
    if (!CheckFileExists(results, pathB, false, details, expectedFailure))
        return false;
    core::string contents;
    if (!ReadStringFromFile(contents, PathToAbsolutePath(pathA)))
    {
        const core::string message = Format("Could not read contents of '%s'", pathA.c_str());
        return FailFileCheck(results, details, expectedFailure, message.c_str());
    }
    return CheckFileContains(results, pathB, core::string(contents.c_str()), details, expectedFailure, kCompareExact);
}

bool CheckDirectoryContains(UnitTest::TestResults& results, const core::string& directory,
                            const core::string* entries, int entryCount, const UnitTest::TestDetails& details,
                            bool& expectedFailure)
{
    if (!CheckFileExists(results, directory, true, details, expectedFailure))
        return false;
    const core::string absolute = PathToAbsolutePath(directory);
    std::set<core::string> remaining;
    if (!GetDeepFolderContentsAtPath(absolute, remaining, kFullPath, core::string()))
    {
        UnitTest::MemoryOutStream message;
        message << "Could not enumerate contents of folder '" << directory.c_str() << "'";
        return FailFileCheck(results, details, expectedFailure, message.GetText());
    }
    for (int i = 0; i < entryCount; ++i)
    {
        core::string entry = entries[i];
        const bool isDirectory = EndsWithSlash(entry);
        if (isDirectory)
            entry = core::string(entry.c_str(), entry.size() - 1);
        if (CheckFileExists(results, AppendPathName(directory, entry), isDirectory, details, expectedFailure))
            remaining.erase(AppendPathName(absolute, entry));
    }
    if (remaining.empty())
        return true;
    UnitTest::MemoryOutStream message;
    for (const core::string& path : remaining)
        message << "Found unexpected file '" << path.c_str() << "' in directory '" << directory.c_str() << "'\n";
    return FailFileCheck(results, details, expectedFailure, message.GetText());
}
} // namespace testing

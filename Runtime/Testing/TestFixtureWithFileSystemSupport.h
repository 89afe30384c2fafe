#pragma once

#include "Runtime/Core/Containers/String.h"

// A base fixture for tests that touch files. Each test gets a fresh folder
// of its own, which is the file system's current directory while the test
// runs, so relative paths land in it; HOME, XDG_CONFIG_HOME, XDG_CACHE_HOME,
// XDG_DATA_HOME and TMPDIR point at folders inside it, so nothing reaches
// the user's own files. The destructor restores the variables and the
// current directory and removes the folder with everything in it.
//
// Runs on the test runner's thread; the environment is process-wide, so
// tests that use it never run beside each other.
class TestFixtureWithFileSystemSupport
{
public:
    // The root prefix of test data in a mounted test file system.
    static const char* const kTestRootDirectory;

    TestFixtureWithFileSystemSupport();
    virtual ~TestFixtureWithFileSystemSupport();
    TestFixtureWithFileSystemSupport(const TestFixtureWithFileSystemSupport&) = delete;
    TestFixtureWithFileSystemSupport& operator=(const TestFixtureWithFileSystemSupport&) = delete;

    // Writes content to the file (made absolute against the current
    // directory), creating missing parent directories. Errors are not
    // reported: the checks tell what is there.
    void CreateFile(const core::string& path, const core::string& content);
    // Creates the directory and all missing parents.
    void CreateDirectory(const core::string& path);

    // The test's own folder, absolute.
    const core::string& GetTemporaryRoot() const { return m_Root; }

private:
    struct SavedVariable
    {
        const char* name;
        bool wasSet;
        core::string value;
    };
    static const int kSavedVariableCount = 5;

    core::string m_Root;
    core::string m_PreviousDirectory;
    SavedVariable m_Saved[kSavedVariableCount];
};

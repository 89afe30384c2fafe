#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"

#include <cstdlib>

#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

const char* const TestFixtureWithFileSystemSupport::kTestRootDirectory = "test:/";

namespace
{
// The folders inside the test's own one that the user's folders point at.
struct RedirectedVariable
{
    const char* name;
    const char* folder; // below the test's folder; empty for the folder itself
};
const RedirectedVariable kRedirectedVariables[] = {
    {"HOME", "home"},
    {"XDG_CONFIG_HOME", "home/.config"},
    {"XDG_CACHE_HOME", "home/.cache"},
    {"XDG_DATA_HOME", "home/.local/share"},
    {"TMPDIR", "tmp"},
};

// A fresh folder under the machine's temporary folder, made before TMPDIR
// is redirected (it may point anywhere, or nowhere).
core::string MakeTestRoot()
{
    const char* base = getenv("TMPDIR");
    core::string pattern = AppendPathName(core::string(base != nullptr && base[0] == '/' ? base : "/tmp"),
                                          "kavex-test-XXXXXX");
    if (mkdtemp(pattern.begin()) == nullptr)
        return core::string();
    return pattern;
}
} // namespace

TestFixtureWithFileSystemSupport::TestFixtureWithFileSystemSupport()
    : m_Root(MakeTestRoot()), m_PreviousDirectory(GetFileSystem().CurrentDirectory())
{
    static_assert(sizeof(kRedirectedVariables) / sizeof(kRedirectedVariables[0]) == kSavedVariableCount,
                  "every redirected variable is saved");
    for (int i = 0; i < kSavedVariableCount; ++i)
    {
        const RedirectedVariable& variable = kRedirectedVariables[i];
        const char* value = getenv(variable.name);
        m_Saved[i].name = variable.name;
        m_Saved[i].wasSet = value != nullptr;
        if (value != nullptr)
            m_Saved[i].value = value;
        const core::string folder = AppendPathName(m_Root, variable.folder);
        CreateDirectoryRecursive(folder);
        setenv(variable.name, folder.c_str(), 1);
    }
    GetFileSystem().SetCurrentDirectory(m_Root);
}

TestFixtureWithFileSystemSupport::~TestFixtureWithFileSystemSupport()
{
    GetFileSystem().SetCurrentDirectory(m_PreviousDirectory);
    for (int i = kSavedVariableCount - 1; i >= 0; --i)
    {
        if (m_Saved[i].wasSet)
            setenv(m_Saved[i].name, m_Saved[i].value.c_str(), 1);
        else
            unsetenv(m_Saved[i].name);
    }
    if (!m_Root.empty())
        GetFileSystem().Delete(m_Root.c_str(), true);
}

void TestFixtureWithFileSystemSupport::CreateFile(const core::string& path, const core::string& content)
{
    const core::string absolute = PathToAbsolutePath(path);
    const core::string parent = DeleteLastPathNameComponent(absolute);
    if (!parent.empty())
        CreateDirectoryRecursive(parent);
    File file;
    if (file.Open(absolute, kWritePermission))
    {
        file.Write(content.c_str(), static_cast<uint32_t>(content.size()));
        file.Close();
    }
}

void TestFixtureWithFileSystemSupport::CreateDirectory(const core::string& path)
{
    CreateDirectoryRecursive(PathToAbsolutePath(path));
}

#include "Runtime/Misc/SelectDataFolder.h"

#include <cstring>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Testing/NativeTestReporter.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// A player whose executable sits in the test's folder, a command line of the
// test's choosing and a forgotten selection; the runner's own application
// path, command line and selection come back afterwards.
class DataFolderFixture : public TestFixtureWithFileSystemSupport
{
public:
    DataFolderFixture()
        : m_Argc(GetArgc()), m_Argv(GetArgv()), m_BatchMode(IsBatchmode()),
          m_Application(GetFileSystem().GetApplicationPath())
    {
        m_Executable = AppendPathName(GetTemporaryRoot(), "KavexPlayer");
        GetFileSystem().SetApplicationPath(m_Executable.c_str());
        UseCommandLine({});
        StaticCleanupPlayer(nullptr);
    }
    ~DataFolderFixture() override
    {
        StaticCleanupPlayer(nullptr);
        GetFileSystem().SetApplicationPath(m_Application.c_str());
        SetupArgv(m_Argc, m_Argv);
        SetIsBatchmode(m_BatchMode);
    }

    void UseCommandLine(std::vector<core::string> arguments)
    {
        m_Texts = arguments;
        m_Texts.insert(m_Texts.begin(), m_Executable);
        m_Arguments.clear();
        for (const core::string& text : m_Texts)
            m_Arguments.push_back(text.c_str());
        SetupArgv(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }

    // An absolute folder of the test holding the named entries ("name/" is
    // a folder).
    core::string MakeFolder(const char* name, std::vector<const char*> entries)
    {
        const core::string folder = AppendPathName(GetTemporaryRoot(), name);
        CreateDirectory(folder);
        for (const char* entry : entries)
        {
            const core::string path = AppendPathName(folder, entry);
            if (entry[strlen(entry) - 1] == '/')
                CreateDirectory(path);
            else
                CreateFile(path, "x");
        }
        return folder;
    }

    core::string m_Executable;

private:
    int m_Argc;
    const char** m_Argv;
    bool m_BatchMode;
    core::string m_Application;
    std::vector<core::string> m_Texts;
    std::vector<const char*> m_Arguments;
};
} // namespace

UNIT_TEST_SUITE(SelectDataFolder)
{
    TEST_FIXTURE(DataFolderFixture, IsValidDataFolder_NeedsOneOfTheTwoFilesAsRegularFiles)
    {
        struct Case
        {
            const char* name;
            std::vector<const char*> entries;
            bool valid;
        };
        const Case cases[] = {
            {"managers", {"globalgamemanagers"}, true},
            {"archive", {"data.kavex3d"}, true},
            {"both", {"globalgamemanagers", "data.kavex3d"}, true},
            {"empty", {}, false},
            {"managersFolder", {"globalgamemanagers/"}, false},
            {"archiveFolder", {"data.kavex3d/"}, false},
            {"otherFiles", {"globalgamemanagers.assets", "level0"}, false},
        };
        for (const Case& c : cases)
        {
            // The case's name on both sides, so a failure says which one.
            CHECK_EQUAL(Format("%s %d", c.name, c.valid),
                        Format("%s %d", c.name, IsValidDataFolder(MakeFolder(c.name, c.entries))));
        }
        CHECK(!IsValidDataFolder(AppendPathName(GetTemporaryRoot(), "missing")));
    }

    TEST_FIXTURE(DataFolderFixture, SelectDataFolder_TakesTheFirstValidCandidate)
    {
        struct Case
        {
            const char* description;
            std::vector<const char*> commandLineFolder; // entries; empty: no option
            std::vector<const char*> besideNamed;       // "<executable>_Data"
            std::vector<const char*> besideData;        // "Data"
            const char* expected;                       // suffix of the choice, "" for none
        };
        const Case cases[] = {
            {"option with only the archive", {"data.kavex3d"}, {"globalgamemanagers"}, {}, "Given"},
            {"named folder before Data", {}, {"globalgamemanagers"}, {"globalgamemanagers"}, "KavexPlayer_Data"},
            {"Data when the named folder is invalid", {}, {"level0"}, {"globalgamemanagers"}, "Data"},
            {"a folder of the file's name is no data", {}, {"globalgamemanagers/"}, {"data.kavex3d/"}, ""},
            {"nothing", {}, {}, {}, ""},
        };
        int run = 0;
        for (const Case& c : cases)
        {
            // Each case in a fresh player folder, so the earlier ones leave nothing.
            const core::string root = AppendPathName(GetTemporaryRoot(), Format("run%d", run++));
            m_Executable = AppendPathName(root, "KavexPlayer");
            GetFileSystem().SetApplicationPath(m_Executable.c_str());
            CreateDirectory(root);
            auto fill = [&](const char* name, const std::vector<const char*>& entries)
            {
                CreateDirectory(AppendPathName(root, name));
                for (const char* entry : entries)
                {
                    const core::string path = AppendPathName(AppendPathName(root, name), entry);
                    if (entry[strlen(entry) - 1] == '/')
                        CreateDirectory(path);
                    else
                        CreateFile(path, "x");
                }
            };
            fill("KavexPlayer_Data", c.besideNamed);
            fill("Data", c.besideData);
            if (!c.commandLineFolder.empty())
            {
                fill("Given", c.commandLineFolder);
                UseCommandLine({"-datafolder", AppendPathName(root, "Given")});
            }
            else
                UseCommandLine({});

            StaticCleanupPlayer(nullptr);
            const core::string expected = c.expected[0] == '\0' ? core::string() : AppendPathName(root, c.expected);
            CHECK_EQUAL(core::string(c.description) + ": " + expected,
                        core::string(c.description) + ": " + SelectDataFolder());
        }
    }

    TEST_FIXTURE(DataFolderFixture, SelectDataFolder_InvalidOptionWarnsOnceAndFallsBack)
    {
        const core::string data = MakeFolder("Data", {"globalgamemanagers"});
        const core::string given = MakeFolder("NotData", {"level0"});
        UseCommandLine({"-datafolder", given});

        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "NotData");
        // Every query after the first answers from the cache: one warning only.
        for (int i = 0; i < 3; ++i)
            CHECK_EQUAL(data, SelectDataFolder());
    }

    TEST_FIXTURE(DataFolderFixture, SelectDataFolder_RelativeOption_IsMadeAbsoluteFromTheCurrentDirectory)
    {
        // Start-up enters the data folder and looks inside it, so a relative
        // answer would be looked up inside itself.
        const core::string data = MakeFolder("Relative", {"globalgamemanagers"});
        const core::string saved = GetFileSystem().SetCurrentDirectory(GetTemporaryRoot());
        UseCommandLine({"-datafolder", "Relative"});
        const core::string selected = SelectDataFolder();
        GetFileSystem().SetCurrentDirectory(saved);
        CHECK_EQUAL(data, selected);
    }

    TEST_FIXTURE(DataFolderFixture, SelectDataFolder_KeepsItsAnswerUntilTheRuntimeCleansUp)
    {
        CHECK_EQUAL("", SelectDataFolder());
        // Found later, the folder is not seen: even an empty answer is kept.
        const core::string data = MakeFolder("Data", {"globalgamemanagers"});
        CHECK_EQUAL("", SelectDataFolder());

        StaticCleanupPlayer(nullptr);
        CHECK_EQUAL(data, SelectDataFolder());
    }
}

#include <cstdio>
#include <cstdlib>

#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/Misc/SystemInfoFolders.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/Posix/LocalFileSystemTestFixture.h"

namespace
{
// HOME, XDG_CONFIG_HOME and TMPDIR inside a temporary folder, the player
// settings' names and the current directory: all put back afterwards.
class DataPathsFixture
{
public:
    DataPathsFixture()
        : m_Home("HOME"), m_ConfigHome("XDG_CONFIG_HOME"), m_TmpDir("TMPDIR"), m_Company(GetApplicationCompanyName()),
          m_Product(GetApplicationProductName()), m_CurrentDirectory(GetFileSystem().CurrentDirectory())
    {
        char pattern[] = "/tmp/kavex-datapaths-XXXXXX";
        m_Root = mkdtemp(pattern);
        HomeFolder = m_Root + "/home";
        ConfigFolder = m_Root + "/config";
        TmpFolder = m_Root + "/tmp";
        MakeFolder(HomeFolder);
        MakeFolder(ConfigFolder);
        MakeFolder(TmpFolder);
        setenv("HOME", HomeFolder.c_str(), 1);
        setenv("XDG_CONFIG_HOME", ConfigFolder.c_str(), 1);
        setenv("TMPDIR", TmpFolder.c_str(), 1);
        SetNames("Acme, Inc.", "Rocket");
        // The names of layout 0 and of the identifier under every base.
        ByName = "Acme,_Inc./Rocket";
        ById = systeminfo::GetBundleIdentifier();
        PersistentBase = ConfigFolder + "/kavex3d";
        OlderBase = HomeFolder + "/.cache/kavex3d";
    }
    ~DataPathsFixture()
    {
        GetFileSystem().SetCurrentDirectory(m_CurrentDirectory);
        SetApplicationCompanyAndProductNames(m_Company, m_Product);
        LocalFileSystemTesting::RemoveTree(m_Root.c_str());
    }

    static void SetNames(const char* company, const char* product)
    {
        SetApplicationCompanyAndProductNames(company, product);
    }
    static void MakeFolder(const core::string& path) { CHECK(CreateDirectoryRecursive(path)); }
    static void MakePlainFile(const core::string& path)
    {
        FILE* file = fopen(path.c_str(), "wb");
        fclose(file);
    }

    core::string HomeFolder, ConfigFolder, TmpFolder, PersistentBase, OlderBase, ByName, ById;

private:
    LocalFileSystemTesting::SavedEnvironmentVariable m_Home, m_ConfigHome, m_TmpDir;
    core::string m_Company, m_Product, m_CurrentDirectory;
    core::string m_Root;
};

struct FolderNameCase
{
    const char* name;
    const char* company;
    const char* product;
    const char* folder;
};

const FolderNameCase kFolderNameCases[] = {
    {"PunctuationMarksTheNextCharacter", "Acme, Inc.", "Game", "Acme,_Inc./Game"},
    {"LettersDigitsAndSpacesStay", "Studio", "My Studio 2", "Studio/My Studio 2"},
    {"ASlashIsOddToo", "A/B", "X", "A/_/X"},
    {"AnOddLastCharacterChangesNothing", "Odd!", "Last.", "Odd!/Last."},
    {"RunsOfOddCharacters", "a..b", "p", "a.__/p"},
    {"BytesFrom128AreOdd", "\xC3\x89t\xC3\xA9", "q", "\xC3__\xC3_/q"},
    {"TheFirstCharacterIsNeverReplaced", "#x", "-y", "#_/-_"},
};
} // namespace

INTEGRATION_TEST_SUITE(ApplicationDataPaths)
{
    TEST_FIXTURE(DataPathsFixture, FolderNameForVersion_RewritesTheNamesOnlyForLayoutZero)
    {
        for (const FolderNameCase& c : kFolderNameCases)
        {
            SetNames(c.company, c.product);
            CHECK_MSG(GetApplicationSpecificDataPathAppendixForVersion(kPathVersionCompanyAndProduct) == c.folder,
                      c.name);
            for (PathVersion version : {kPathVersionIdentifier1, kPathVersionIdentifier2, kPathVersionIdentifier})
                CHECK_MSG(GetApplicationSpecificDataPathAppendixForVersion(version) == ById, c.name);
        }
        CHECK(!ById.empty());
    }

    TEST_FIXTURE(DataPathsFixture, CacheName_KeepsTheNamesAsTheyStandAndPrefersAnExistingFolder)
    {
        SetNames("A, B", "C");
        CHECK_EQUAL("Kavex/A, B_C", GetDefaultApplicationIdentifierForCacheForVersion(kPathVersionCompanyAndProduct));
        CHECK_EQUAL(ById, GetDefaultApplicationIdentifierForCacheForVersion(kPathVersionIdentifier));

        GetFileSystem().SetCurrentDirectory(TmpFolder);
        CHECK_EQUAL(ById, GetDefaultApplicationIdentifierForCache());
        MakeFolder(TmpFolder + "/Kavex/A, B_C");
        CHECK_EQUAL("Kavex/A, B_C", GetDefaultApplicationIdentifierForCache());
    }

    TEST_FIXTURE(DataPathsFixture, Appendix_FindsTheFirstExistingLayoutElseNamesTheCurrentOne)
    {
        core::string out;
        CHECK(!GetApplicationSpecificDataPathAppendix(TmpFolder, out));
        CHECK_EQUAL(TmpFolder + "/" + ById, out);
        CHECK(!IsDirectoryCreated(out));

        MakeFolder(TmpFolder + "/" + ById);
        CHECK(GetApplicationSpecificDataPathAppendix(TmpFolder, out));
        CHECK_EQUAL(TmpFolder + "/" + ById, out);

        // Layout 0 is tried first.
        MakeFolder(TmpFolder + "/" + ByName);
        CHECK(GetApplicationSpecificDataPathAppendix(TmpFolder, out));
        CHECK_EQUAL(TmpFolder + "/" + ByName, out);
    }

    TEST_FIXTURE(DataPathsFixture, PersistentDataPath_IsCreatedUnderTheConfigRootWhenNothingExists)
    {
        const core::string expected = PersistentBase + "/" + ById;
        CHECK_EQUAL(expected, GetPersistentDataPathApplicationSpecific());
        CHECK(IsDirectoryCreated(expected));
        CHECK_EQUAL(expected, GetPersistentDataPathApplicationSpecific());

        // Without XDG_CONFIG_HOME the root is under the home folder.
        unsetenv("XDG_CONFIG_HOME");
        CHECK_EQUAL(HomeFolder + "/.config/kavex3d/" + ById, GetPersistentDataPathApplicationSpecific());
    }

    TEST_FIXTURE(DataPathsFixture, PersistentDataPath_PrefersExistingFoldersOlderBaseFirst)
    {
        MakeFolder(PersistentBase + "/" + ByName);
        CHECK_EQUAL(PersistentBase + "/" + ByName, GetPersistentDataPathApplicationSpecific());

        // A folder under the older base wins over one under the current base.
        MakeFolder(PersistentBase + "/" + ById);
        MakeFolder(OlderBase + "/" + ByName);
        CHECK_EQUAL(OlderBase + "/" + ByName, GetPersistentDataPathApplicationSpecific());

        // Without a home folder the older base is not looked at.
        unsetenv("HOME");
        CHECK_EQUAL(PersistentBase + "/" + ByName, GetPersistentDataPathApplicationSpecific());
    }

    TEST_FIXTURE(DataPathsFixture, PersistentDataPath_IsEmptyWithoutABaseOrWhenItCannotBeCreated)
    {
        setenv("HOME", "", 1);
        unsetenv("XDG_CONFIG_HOME");
        CHECK_EQUAL("", GetPersistentDataPathApplicationSpecific());

        // A relative XDG_CONFIG_HOME does not count.
        setenv("XDG_CONFIG_HOME", "relative", 1);
        CHECK_EQUAL("", GetPersistentDataPathApplicationSpecific());

        setenv("XDG_CONFIG_HOME", ConfigFolder.c_str(), 1);
        MakePlainFile(PersistentBase);
        CHECK_EQUAL("", GetPersistentDataPathApplicationSpecific());
    }

    TEST_FIXTURE(DataPathsFixture, TemporaryCachePath_FindsOrCreatesTheFolderUnderTMPDIR)
    {
        const core::string expected = TmpFolder + "/" + ById;
        CHECK_EQUAL(expected, GetTemporaryCachePathApplicationSpecific());
        CHECK(IsDirectoryCreated(expected));

        MakeFolder(TmpFolder + "/" + ByName);
        CHECK_EQUAL(TmpFolder + "/" + ByName, GetTemporaryCachePathApplicationSpecific());

        const core::string plainFile = TmpFolder + "/plain";
        MakePlainFile(plainFile);
        setenv("TMPDIR", plainFile.c_str(), 1);
        CHECK_EQUAL("", GetTemporaryCachePathApplicationSpecific());

        unsetenv("TMPDIR");
        CHECK_EQUAL("/tmp", systeminfo::GetTemporaryCachePath());
    }
}

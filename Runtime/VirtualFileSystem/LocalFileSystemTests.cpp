#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <sys/stat.h>

#include "PlatformDependent/Linux/LocalFileSystemLinux.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/Posix/LocalFileSystemTestFixture.h"

using LocalFileSystemTesting::LocalFileSystemFixture;
using LocalFileSystemTesting::ScratchTree;

namespace
{
const uint64_t kUnreachableOffset = uint64_t(1) << 63;

std::string ReadAllThroughHandler(LocalFileSystemPosix& handler, FileEntryData& entry)
{
    std::string text;
    char buffer[64];
    uint64_t got = 0;
    while (handler.Read(entry, sizeof(buffer), buffer, &got))
        text.append(buffer, got);
    return text;
}

mode_t FolderMode(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}
} // namespace

UNIT_TEST_SUITE(LocalFileSystem)
{
    PARAMETRIC_TEST_SOURCE(ConvertErrno_MapsTheTable, (int, FileSystemError))
    {
        testCase.WithValues(0, kFileSystemErrorNone);
        testCase.WithValues(EPERM, kFileSystemErrorAccessDenied);
        testCase.WithValues(EACCES, kFileSystemErrorAccessDenied);
        testCase.WithValues(ENOENT, kFileSystemErrorNotFound);
        testCase.WithValues(EXDEV, kFileSystemErrorCrossDevice);
        testCase.WithValues(EIO, kFileSystemErrorOther);
        testCase.WithValues(EISDIR, kFileSystemErrorOther);
    }
    PARAMETRIC_TEST(ConvertErrno_MapsTheTable, (int errorNumber, FileSystemError expected))
    {
        CHECK_EQUAL(expected, LocalFileSystemPosix::ConvertErrnoToFileSystemError(errorNumber));
    }

    // An existing file holds "abc"; what each permission makes of it, or of a
    // missing one. Read-write keeps what is there: it never empties a file.
    // An append file is positioned at its end.
    PARAMETRIC_TEST_SOURCE(Open_ByPermission, (FilePermission, bool, FileSystemError, const char*))
    {
        testCase.WithName("ReadExisting").WithValues(kReadPermission, true, kFileSystemErrorNone, "abc");
        testCase.WithName("ReadMissing").WithValues(kReadPermission, false, kFileSystemErrorNotFound, "");
        testCase.WithName("WriteEmpties").WithValues(kWritePermission, true, kFileSystemErrorNone, "");
        testCase.WithName("WriteCreates").WithValues(kWritePermission, false, kFileSystemErrorNone, "");
        testCase.WithName("ReadWriteKeeps").WithValues(kReadWritePermission, true, kFileSystemErrorNone, "abc");
        testCase.WithName("ReadWriteCreates").WithValues(kReadWritePermission, false, kFileSystemErrorNone, "");
        testCase.WithName("AppendAtEnd").WithValues(kAppendPermission, true, kFileSystemErrorNone, "abc");
        testCase.WithName("AppendCreates").WithValues(kAppendPermission, false, kFileSystemErrorNone, "");
    }
    PARAMETRIC_TEST_FIXTURE(
        LocalFileSystemFixture, Open_ByPermission,
        (FilePermission permission, bool existing, FileSystemError error, const char* contentsAfter))
    {
        if (existing)
            MakeFile("file", "abc");
        const bool opens = error == kFileSystemErrorNone;
        FileSystemEntry entry = Entry("file");
        CHECK_EQUAL(opens, m_Local.Open(entry, permission, kNormalBehavior));
        CHECK_EQUAL(error, entry.m_error);
        CHECK(entry.m_handler == &m_Local && entry.m_dataHandler == &m_Local);
        if (opens)
            CHECK_EQUAL(permission == kAppendPermission ? strlen(contentsAfter) : 0u, m_Local.Position(entry));
        CHECK(m_Local.Close(entry));
        CHECK(entry.m_file == nullptr);
        CHECK_EQUAL(std::string(contentsAfter), Contents("file"));
        CHECK_EQUAL(opens, IsFile("file"));
    }

    TEST_FIXTURE(LocalFileSystemFixture, Open_RefusesDirectoriesAndMissingFolders)
    {
        MakeFolder("folder");
        FileSystemEntry folder = Entry("folder");
        CHECK(!m_Local.Open(folder, kReadPermission, kNormalBehavior));
        CHECK_EQUAL(kFileSystemErrorOther, folder.m_error);
        CHECK(folder.m_file == nullptr);

        FileSystemEntry nested = Entry("missing/file");
        CHECK(!m_Local.Open(nested, kWritePermission, kNormalBehavior));
        CHECK_EQUAL(kFileSystemErrorNotFound, nested.m_error);
    }

    TEST_FIXTURE(LocalFileSystemFixture, Append_WritesLandAtTheEnd)
    {
        MakeFile("log", "abc");
        FileSystemEntry entry = Entry("log");
        CHECK(m_Local.Open(entry, kAppendPermission, kNormalBehavior));
        uint64_t written = 0;
        CHECK(m_Local.Write(entry, 1, "d", &written));
        // Even a write aimed at the start goes to the end of an append file.
        CHECK(m_Local.Write(entry, 0, 1, "e", &written));
        CHECK(m_Local.Close(entry));
        CHECK_EQUAL(std::string("abcde"), Contents("log"));
    }

    TEST_FIXTURE(LocalFileSystemFixture, CreateAsFile_CreatesAndNeverEmpties)
    {
        const std::string longName(128, 'n');
        FileSystemEntry created = Entry(longName);
        CHECK(m_Local.CreateAsFile(created));
        CHECK(m_Local.Exists(created));
        CHECK(!m_Local.IsHidden(created));

        MakeFile("kept", "contents");
        FileSystemEntry existing = Entry("kept");
        CHECK(m_Local.CreateAsFile(existing));
        CHECK_EQUAL(std::string("contents"), Contents("kept"));

        FileSystemEntry nowhere = Entry("missing/file");
        CHECK(!m_Local.CreateAsFile(nowhere));
    }

    TEST_FIXTURE(LocalFileSystemFixture, Reads_AtTheEndAndPastIt)
    {
        MakeFile("file", "abcdef");
        FileSystemEntry entry = Entry("file");
        CHECK(m_Local.Open(entry, kReadPermission, kNormalBehavior));
        char buffer[8] = {};
        uint64_t got = 99;

        CHECK(m_Local.Read(entry, 100, 4, buffer, &got));
        CHECK_EQUAL(0u, got);
        CHECK_EQUAL(kFileSystemErrorNone, entry.m_error);

        // An offset read leaves the position after what it read, as a seek
        // and a read would.
        CHECK(m_Local.Read(entry, 2, 2, buffer, &got));
        CHECK_EQUAL(std::string("cd"), std::string(buffer, got));
        CHECK_EQUAL(4u, m_Local.Position(entry));
        CHECK(m_Local.Read(entry, 8, buffer, &got));
        CHECK_EQUAL(std::string("ef"), std::string(buffer, got));

        got = 99;
        CHECK(!m_Local.Read(entry, 8, buffer, &got));
        CHECK_EQUAL(0u, got);
        CHECK_EQUAL(kFileSystemErrorNone, entry.m_error);
        CHECK(m_Local.Close(entry));
    }

    // An offset that no seek reaches fails the transfer; it never reads or
    // writes at the position the file happened to be at.
    TEST_FIXTURE(LocalFileSystemFixture, OffsetTransfers_FailWhenTheOffsetCannotBeReached)
    {
        MakeFile("file", "abcdef");
        FileSystemEntry entry = Entry("file");
        CHECK(m_Local.Open(entry, kReadWritePermission, kNormalBehavior));
        CHECK(m_Local.Seek(entry, 1, kFileOriginBegin));
        char buffer[4] = {};
        uint64_t moved = 99;

        CHECK(!m_Local.Read(entry, kUnreachableOffset, 2, buffer, &moved));
        CHECK_EQUAL(0u, moved);
        CHECK(entry.m_error != kFileSystemErrorNone);

        moved = 99;
        CHECK(!m_Local.Write(entry, kUnreachableOffset, 2, "XY", &moved));
        CHECK_EQUAL(0u, moved);
        CHECK(entry.m_error != kFileSystemErrorNone);
        CHECK(m_Local.Close(entry));
        CHECK_EQUAL(std::string("abcdef"), Contents("file"));
    }

    TEST_FIXTURE(LocalFileSystemFixture, OpenEntries_KeepPositionsOfTheirOwn)
    {
        MakeFile("file", "xy");
        FileSystemEntry first = Entry("file");
        FileSystemEntry second = Entry("file");
        CHECK(m_Local.Open(first, kReadPermission, kNormalBehavior));
        CHECK(m_Local.Open(second, kReadPermission, kNormalBehavior));
        std::string seenByFirst, seenBySecond;
        for (int round = 0; round < 2; ++round)
        {
            char c = 0;
            uint64_t got = 0;
            CHECK(m_Local.Read(first, 1, &c, &got));
            seenByFirst += c;
            CHECK(m_Local.Read(second, 1, &c, &got));
            seenBySecond += c;
        }
        CHECK_EQUAL(std::string("xy"), seenByFirst);
        CHECK_EQUAL(std::string("xy"), seenBySecond);
        m_Local.Close(first);
        m_Local.Close(second);
    }

    TEST_FIXTURE(LocalFileSystemFixture, SeekSizeAndLength_FollowPosix)
    {
        MakeFile("file", "0123456789");
        FileSystemEntry entry = Entry("file");
        CHECK(m_Local.Open(entry, kReadWritePermission, kNormalBehavior));
        CHECK(m_Local.Seek(entry, -4, kFileOriginEnd));
        CHECK_EQUAL(6u, m_Local.Position(entry));
        CHECK(m_Local.Seek(entry, 2, kFileOriginCurrent));
        CHECK_EQUAL(8u, m_Local.Position(entry));
        CHECK(!m_Local.Seek(entry, -11, kFileOriginEnd));
        CHECK_EQUAL(8u, m_Local.Position(entry));
        CHECK(m_Local.Seek(entry, 4, kFileOriginEnd)); // past the end is allowed
        CHECK_EQUAL(14u, m_Local.Position(entry));

        CHECK(m_Local.SetLength(entry, 3));
        CHECK_EQUAL(3u, m_Local.Size(entry));
        CHECK(m_Local.Seek(entry, 0, kFileOriginBegin));
        CHECK_EQUAL(std::string("012"), ReadAllThroughHandler(m_Local, entry));
        CHECK(m_Local.Close(entry));

        FileSystemEntry missing = Entry("missing");
        CHECK_EQUAL(0u, m_Local.Size(missing));
        CHECK_EQUAL(0u, m_Local.Position(missing));
        CHECK(!m_Local.Seek(missing, 0, kFileOriginBegin));
        CHECK(m_Local.Close(missing));
    }

    PARAMETRIC_TEST_SOURCE(ToAbsolute_AgainstTheCurrentDirectory, (const char*, const char*))
    {
        testCase.WithValues("x", "/d/x");
        testCase.WithValues("/x", "/x");
        testCase.WithValues("../x", "/d/../x");
        testCase.WithValues("a//b", "/d/a//b");
        testCase.WithValues("~/x", "<home>/x");
        testCase.WithValues("~", "<home>");
    }
    PARAMETRIC_TEST_FIXTURE(LocalFileSystemFixture, ToAbsolute_AgainstTheCurrentDirectory,
                            (const char* path, const char* expected))
    {
        LocalFileSystemHandler::SetCurrentDirectory(core::string("/d"));
        std::string wanted(expected);
        if (wanted.compare(0, 6, "<home>") == 0)
            wanted = Path("home") + wanted.substr(6);
        CHECK_EQUAL(core::string(wanted.c_str()), m_Local.ToAbsolute(path));
    }

    TEST(SetCurrentDirectory_RefusesPathsThatDoNotFit)
    {
        const core::string before = LocalFileSystemHandler::CurrentDirectory();
        const core::string fits = core::string("/") + core::string(std::string(kMaxPathLength - 1, 'f').c_str());
        CHECK_EQUAL(before, LocalFileSystemHandler::SetCurrentDirectory(fits));
        CHECK_EQUAL(fits, LocalFileSystemHandler::CurrentDirectory());

        const core::string tooLong = fits + "g";
        CHECK_EQUAL(fits, LocalFileSystemHandler::SetCurrentDirectory(tooLong));
        CHECK_EQUAL(fits, LocalFileSystemHandler::CurrentDirectory());
        LocalFileSystemHandler::SetCurrentDirectory(before);
    }

    PARAMETRIC_TEST_SOURCE(Parent_OfPaths, (const char*, bool, const char*))
    {
        testCase.WithValues("/a/b/", true, "/a");
        testCase.WithValues("\\a\\b\\", true, "/a");
        testCase.WithValues("/a/b", true, "/a");
        testCase.WithValues("/a", true, "");
        testCase.WithValues("a//b", true, "a/");
        testCase.WithValues("/", false, "untouched");
        testCase.WithValues("a", false, "untouched");
        testCase.WithValues("", false, "untouched");
    }
    PARAMETRIC_TEST(Parent_OfPaths, (const char* path, bool found, const char* expected))
    {
        LocalFileSystemLinux handler;
        FileSystemEntry entry(path, handler);
        core::string parent("untouched");
        CHECK_EQUAL(found, handler.Parent(entry, parent));
        CHECK_EQUAL(core::string(expected), parent);
    }

    PARAMETRIC_TEST_SOURCE(Filename_AfterTheLastSeparator, (const char*, const char*))
    {
        testCase.WithValues("/x/y", "y");
        testCase.WithValues("a\\b", "b");
        testCase.WithValues("/x/", "");
        testCase.WithValues("plain", "plain");
    }
    PARAMETRIC_TEST(Filename_AfterTheLastSeparator, (const char* path, const char* expected))
    {
        LocalFileSystemLinux handler;
        FileSystemEntry entry(path, handler);
        CHECK_EQUAL(std::string(expected), std::string(handler.Filename(entry)));
    }

    TEST_FIXTURE(LocalFileSystemFixture, Queries_OfFilesFoldersAndLinks)
    {
        MakeFile("file", "12345");
        MakeFolder("folder");
        MakeLink("folder", "link");
        MakeLink("nowhere", "dangling");
        FileSystemEntry file = Entry("file"), folder = Entry("folder"), link = Entry("link"),
                        dangling = Entry("dangling"), missing = Entry("missing");

        CHECK(m_Local.Exists(file) && m_Local.Exists(folder) && m_Local.Exists(link));
        CHECK(!m_Local.Exists(dangling) && !m_Local.Exists(missing));
        CHECK(!m_Local.IsDir(file) && m_Local.IsDir(folder) && m_Local.IsDir(link) && !m_Local.IsDir(missing));
        CHECK(!m_Local.IsSymLink(folder) && m_Local.IsSymLink(link) && m_Local.IsSymLink(dangling));
        CHECK_EQUAL(5u, m_Local.Size(file));
        CHECK(m_Local.LastModified(file).ticks != 0);
        CHECK_EQUAL(0, m_Local.LastModified(missing).ticks);
        CHECK(m_Local.Touch(file));
        CHECK(!m_Local.Touch(missing));
        CHECK(m_Local.SetFlags(file, kAllFileFlags, kFileFlagHidden));
        CHECK(!m_Local.IsHidden(file));

        CHECK(!m_Local.CreateAsDir(folder));
        FileSystemEntry orphan = Entry("missing/child");
        CHECK(!m_Local.CreateAsDir(orphan));
        FileSystemEntry fresh = Entry("fresh");
        CHECK(m_Local.CreateAsDir(fresh));
        CHECK(IsFolder("fresh"));
    }

    TEST_FIXTURE(LocalFileSystemFixture, Target_ResolvesLinksAndRefusesWhatDoesNotFit)
    {
        MakeFolder("real");
        MakeFile("real/file");
        MakeLink("real/../real/file", "link");
        FileSystemEntry link = Entry("link");
        FileSystemEntry target;
        CHECK(m_Local.Target(link, target));
        char* resolved = realpath(Path("real/file").c_str(), nullptr);
        CHECK_EQUAL(std::string(resolved), std::string(target.Path()));
        free(resolved);

        FileSystemEntry dangling = Entry("dangling");
        MakeLink("nowhere", "dangling");
        FileSystemEntry untouched;
        CHECK(!m_Local.Target(dangling, untouched));
        CHECK(untouched.m_handler == nullptr);

        // A target longer than an entry holds is refused, never cut.
        std::string deep = "d";
        while (Path(deep).size() <= kMaxPathLength)
            deep += "/" + std::string(200, 'd');
        MakeFolders(deep);
        CHECK(IsFolder(deep));
        MakeLink(Path(deep), "deep");
        FileSystemEntry deepLink = Entry("deep");
        CHECK(!m_Local.Target(deepLink, untouched));
        CHECK(untouched.m_handler == nullptr);
    }

    // The same file system for both paths renames; /tmp and /dev/shm are two.
    TEST_FIXTURE(LocalFileSystemFixture, AtomicMove_RenamesOnOneDeviceAndRefusesAcross)
    {
        MakeFile("from", "data");
        FileSystemEntry from = Entry("from"), to = Entry("to");
        CHECK(m_Local.AtomicMove(from, to));
        CHECK_EQUAL(kFileSystemErrorNone, from.m_error);
        CHECK(!Exists("from"));
        CHECK_EQUAL(std::string("data"), Contents("to"));

        ScratchTree otherDevice("/dev/shm");
        FileSystemEntry across(otherDevice.Path("to").c_str(), m_Local);
        CHECK(!m_Local.AtomicMove(to, across));
        CHECK_EQUAL(kFileSystemErrorCrossDevice, to.m_error);
        CHECK(IsFile("to"));

        FileSystemEntry missing = Entry("missing");
        CHECK(!m_Local.AtomicMove(missing, to));
        CHECK_EQUAL(kFileSystemErrorNotFound, missing.m_error);
    }

    TEST_FIXTURE(LocalFileSystemFixture, PosixFolders_DeriveFromHomeAndTheApplication)
    {
        LocalFileSystemPosix posix;
        const core::string config = posix.GetUserConfigFolder();
        CHECK_EQUAL(CorePath("home/.config/kavex3d"), config);
        CHECK(IsFolder("home/.config/kavex3d"));
        CHECK_EQUAL(0700u, FolderMode(Path("home/.config")));
        CHECK_EQUAL(config, posix.GetUserAppDataFolder());
        CHECK_EQUAL(config + "/Caches", posix.GetUserAppCacheFolder());
        CHECK(IsFolder("home/.config/kavex3d/Caches"));

        const core::string savedPath = LocalFileSystemHandler::ApplicationPathSetting();
        CHECK(LocalFileSystemHandler::SetApplicationPath("/opt/game/player"));
        CHECK_EQUAL(core::string("/opt/game/player"), posix.GetApplicationPath());
        CHECK_EQUAL(core::string("/opt/game/player"), posix.GetExecutablePath());
        CHECK_EQUAL(core::string("/opt/game"), posix.GetApplicationFolder());
        CHECK_EQUAL(core::string("/opt/game/Data"), posix.GetApplicationContentsPath());
        CHECK_EQUAL(core::string("/opt/game/Data/Managed"), posix.GetApplicationManagedPath());
        CHECK(!LocalFileSystemHandler::SetApplicationPath(std::string(kMaxPathLength + 1, 'p').c_str()));
        CHECK_EQUAL(core::string("/opt/game/player"), posix.GetApplicationPath());
        LocalFileSystemHandler::SetApplicationPath(savedPath.c_str());
    }

    TEST_FIXTURE(LocalFileSystemFixture, PosixFolders_AreEmptyWithAnEmptyHome)
    {
        setenv("HOME", "", 1);
        LocalFileSystemPosix posix;
        CHECK_EQUAL(core::string(), posix.GetUserConfigFolder());
        CHECK_EQUAL(core::string(), posix.GetUserAppCacheFolder());
        CHECK(!Exists("home/.config"));
    }

    TEST_FIXTURE(LocalFileSystemFixture, AvailableDiskSpace_OfAFolderOrNothing)
    {
        uint64_t bytes = 12345;
        CHECK(!m_Local.GetAvailableDiskSpace("", bytes));
        CHECK_EQUAL(12345u, bytes);
        CHECK(m_Local.GetAvailableDiskSpace(Root().c_str(), bytes));
        CHECK(bytes != 12345u);
    }
}

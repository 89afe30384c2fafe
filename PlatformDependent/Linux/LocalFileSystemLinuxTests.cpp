#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "PlatformDependent/Linux/LocalFileSystemLinux.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/Posix/LocalFileSystemTestFixture.h"

using LocalFileSystemTesting::LocalFileSystemFixture;
using LocalFileSystemTesting::ScratchTree;

namespace
{
mode_t LinuxFolderMode(const std::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? (info.st_mode & 0777) : 0;
}

std::vector<std::string> g_LinuxConsoleLines;

bool CaptureLinuxConsoleLine(LogType, const char* format, va_list args)
{
    char line[4096];
    vsnprintf(line, sizeof(line), format, args);
    g_LinuxConsoleLines.push_back(line);
    return false;
}

std::string PatternedBytes(size_t size)
{
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xff);
    return bytes;
}
} // namespace

UNIT_TEST_SUITE(LocalFileSystemLinux)
{
    PARAMETRIC_TEST_SOURCE(IsHidden_WhenTheNameBeginsWithADot, (const char*, bool))
    {
        testCase.WithValues("/a/.hidden", true);
        testCase.WithValues("/a/.", true);
        testCase.WithValues("/.a/visible", false);
        testCase.WithValues("/a/visible.", false);
        testCase.WithValues(".top", true);
    }
    PARAMETRIC_TEST(IsHidden_WhenTheNameBeginsWithADot, (const char* path, bool hidden))
    {
        LocalFileSystemLinux handler;
        FileSystemEntry entry(path, handler);
        CHECK_EQUAL(hidden, handler.IsHidden(entry));
    }

    TEST(ApplicationPath_IsTheRunningExecutableUnlessSet)
    {
        LocalFileSystemLinux handler;
        const core::string saved = LocalFileSystemHandler::ApplicationPathSetting();
        LocalFileSystemHandler::SetApplicationPath("");
        char* executable = realpath("/proc/self/exe", nullptr);
        CHECK_EQUAL(core::string(executable), handler.GetApplicationPath());
        CHECK_EQUAL(core::string(executable), handler.GetExecutablePath());
        free(executable);
        CHECK_EQUAL(handler.GetApplicationFolder(), handler.GetApplicationContentsPath());
        CHECK_EQUAL(handler.GetApplicationFolder() + "/Managed", handler.GetApplicationManagedPath());

        LocalFileSystemHandler::SetApplicationPath("/opt/game/player");
        CHECK_EQUAL(core::string("/opt/game/player"), handler.GetApplicationPath());
        CHECK_EQUAL(core::string("/opt/game"), handler.GetApplicationFolder());
        CHECK(handler.GetExecutablePath() != handler.GetApplicationPath());
        LocalFileSystemHandler::SetApplicationPath(saved.c_str());
    }

    // The config root is made with every missing parent, private to the user;
    // a relative XDG value is ignored, as the XDG rules ask.
    PARAMETRIC_TEST_SOURCE(UserConfigFolder_UnderXdgConfigHome, (const char*, const char*, const char*))
    {
        testCase.WithName("XdgWithMissingParents")
            .WithValues("<root>/x/y/config", "<root>/home", "<root>/x/y/config/kavex3d");
        testCase.WithName("NoXdg").WithValues(nullptr, "<root>/home", "<root>/home/.config/kavex3d");
        testCase.WithName("EmptyXdg").WithValues("", "<root>/home", "<root>/home/.config/kavex3d");
        testCase.WithName("RelativeXdg").WithValues("relative", "<root>/home", "<root>/home/.config/kavex3d");
        testCase.WithName("NoHomeButXdg").WithValues("<root>/cfg", "", "<root>/cfg/kavex3d");
        testCase.WithName("NoHomeNoXdg").WithValues(nullptr, "", "");
    }
    PARAMETRIC_TEST_FIXTURE(LocalFileSystemFixture, UserConfigFolder_UnderXdgConfigHome,
                            (const char* xdg, const char* home, const char* expected))
    {
        auto expand = [this](const char* text)
        {
            std::string value(text);
            return value.compare(0, 6, "<root>") == 0 ? Root() + value.substr(6) : value;
        };
        if (xdg != nullptr)
            setenv("XDG_CONFIG_HOME", expand(xdg).c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        setenv("HOME", expand(home).c_str(), 1);

        const std::string wanted = expand(expected);
        CHECK_EQUAL(core::string(wanted.c_str()), m_Local.GetUserConfigFolder());
        if (!wanted.empty())
        {
            CHECK_EQUAL(0700u, LinuxFolderMode(wanted));
            CHECK_EQUAL(0700u, LinuxFolderMode(wanted.substr(0, wanted.rfind('/'))));
        }
        CHECK(!Exists("relative"));
    }

    TEST_FIXTURE(LocalFileSystemFixture, UserConfigFolder_AnnouncesOnlyTheFolderItMadeAndReportsAFailure)
    {
        struct Case
        {
            const char* what;
            std::string configHome;
            std::vector<std::string> lines;
        };
        const std::string made = Root() + "/fresh/kavex3d";
        const std::string unmakeable = "/proc/self/no-such-config/kavex3d";
        const Case cases[] = {
            {"missing", Root() + "/fresh", {"Creating user config folder: " + made + "\n"}},
            {"existing", Root() + "/fresh", {}},
            {"unmakeable",
             "/proc/self/no-such-config",
             {"Failed to create user config folder: " + unmakeable + " (" + strerror(ENOENT) + ")\n"}},
        };
        const LogEntryHandler previous = GetLogEntryHandler();
        SetLogEntryHandler(CaptureLinuxConsoleLine);
        for (const Case& c : cases)
        {
            g_LinuxConsoleLines.clear();
            setenv("XDG_CONFIG_HOME", c.configHome.c_str(), 1);
            m_Local.GetUserConfigFolder();
            CHECK(c.lines == g_LinuxConsoleLines);
            if (c.lines != g_LinuxConsoleLines)
                printf("%s: %zu lines, first '%s'\n", c.what, g_LinuxConsoleLines.size(),
                       g_LinuxConsoleLines.empty() ? "" : g_LinuxConsoleLines[0].c_str());
        }
        SetLogEntryHandler(previous);
        CHECK_EQUAL(0700u, LinuxFolderMode(made));
    }

    TEST_FIXTURE(LocalFileSystemFixture, DataAndCacheFolders_FollowXdgWithoutMakingThem)
    {
        CHECK_EQUAL(CorePath("home/.local/share"), m_Local.GetUserAppDataFolder());
        CHECK_EQUAL(CorePath("home/.cache"), m_Local.GetUserAppCacheFolder());
        unsetenv("XDG_CACHE_HOME");
        setenv("XDG_DATA_HOME", "relative", 1);
        CHECK_EQUAL(CorePath("home/.cache"), m_Local.GetUserAppCacheFolder());
        CHECK_EQUAL(CorePath("home/.local/share"), m_Local.GetUserAppDataFolder());
        CHECK(!Exists("home/.cache") && !Exists("home/.local"));
    }

    TEST_FIXTURE(LocalFileSystemFixture, TemporaryFolder_IsTmpdirOrTmp)
    {
        CHECK_EQUAL(CorePath("tmp"), LocalFileSystemLinux::GetTemporaryFolder());
        unsetenv("TMPDIR");
        CHECK_EQUAL(core::string("/tmp"), LocalFileSystemLinux::GetTemporaryFolder());
        setenv("TMPDIR", "", 1);
        CHECK_EQUAL(core::string("/tmp"), LocalFileSystemLinux::GetTemporaryFolder());
    }

    TEST(ApplicationIdentifier_IsOurOwn)
    {
        CHECK_EQUAL(std::string("com.kavex.StandalonePlayer"),
                    std::string(LocalFileSystemLinux::kApplicationIdentifier));
    }

    TEST_FIXTURE(LocalFileSystemFixture, MoveToTrash_KeepsTheEntryAndWhereItCameFrom)
    {
        MakeFolder("docs");
        MakeFile("docs/my file.txt", "first");
        FileSystemEntry first = Entry("docs/my file.txt");
        CHECK(m_Local.MoveToTrash(first));
        CHECK_EQUAL(kFileSystemErrorNone, first.m_error);
        CHECK(!Exists("docs/my file.txt"));
        CHECK_EQUAL(std::string("first"), Contents("home/.local/share/Trash/files/my file.txt"));
        const std::string info = Contents("home/.local/share/Trash/info/my file.txt.trashinfo");
        CHECK_EQUAL(0u, info.find("[Trash Info]\nPath=" + Path("docs/my%20file.txt") + "\nDeletionDate="));

        // A second entry of the same name takes a name of its own: nothing in
        // the trash is replaced.
        MakeFile("docs/my file.txt", "second");
        FileSystemEntry second = Entry("docs/my file.txt");
        CHECK(m_Local.MoveToTrash(second));
        CHECK_EQUAL(std::string("first"), Contents("home/.local/share/Trash/files/my file.txt"));
        CHECK_EQUAL(std::string("second"), Contents("home/.local/share/Trash/files/my file.txt.2"));
        CHECK(IsFile("home/.local/share/Trash/info/my file.txt.2.trashinfo"));

        FileSystemEntry folder = Entry("docs/");
        CHECK(m_Local.MoveToTrash(folder));
        CHECK(IsFolder("home/.local/share/Trash/files/docs"));
        CHECK_EQUAL(0700u, LinuxFolderMode(Path("home/.local/share/Trash/files")));
    }

    // Nothing is ever deleted for good: what the trash cannot take stays
    // where it is and the reason is left in the entry.
    TEST_FIXTURE(LocalFileSystemFixture, MoveToTrash_FailsAndKeepsWhatItCannotTake)
    {
        FileSystemEntry missing = Entry("missing");
        CHECK(!m_Local.MoveToTrash(missing));
        CHECK_EQUAL(kFileSystemErrorNotFound, missing.m_error);

        ScratchTree otherDevice("/dev/shm");
        setenv("XDG_DATA_HOME", otherDevice.Root().c_str(), 1);
        MakeFile("kept", "data");
        FileSystemEntry kept = Entry("kept");
        CHECK(!m_Local.MoveToTrash(kept));
        CHECK_EQUAL(kFileSystemErrorCrossDevice, kept.m_error);
        CHECK_EQUAL(std::string("data"), Contents("kept"));
        CHECK(!otherDevice.Exists("Trash/info/kept.trashinfo"));

        setenv("HOME", "", 1);
        unsetenv("XDG_DATA_HOME");
        CHECK(!m_Local.MoveToTrash(kept));
        CHECK_EQUAL(kFileSystemErrorNotSupported, kept.m_error);
        CHECK(IsFile("kept"));
    }

    // The kernel copy and the copy through the handler's own reads and writes
    // give the same bytes; a second device takes the second way when the
    // kernel refuses.
    PARAMETRIC_TEST_SOURCE(Copy_CopiesWholeFiles, (size_t, bool))
    {
        testCase.WithValues(size_t(0), false);
        testCase.WithValues(size_t(1), false);
        testCase.WithValues(size_t(65536), false);
        testCase.WithValues(size_t(65537), false);
        testCase.WithValues(size_t(300000), false);
        testCase.WithValues(size_t(65537), true);
    }
    PARAMETRIC_TEST_FIXTURE(LocalFileSystemFixture, Copy_CopiesWholeFiles, (size_t size, bool acrossDevices))
    {
        const std::string bytes = PatternedBytes(size);
        MakeFile("source", bytes);
        MakeFile("stale", "stale contents that are longer than some sources");
        ScratchTree otherDevice("/dev/shm");
        const std::string destination = acrossDevices ? otherDevice.Path("copy") : Path("stale");
        LocalFileSystemPosix posix;
        LocalFileSystemPosix* handlers[] = {&m_Local, &posix};
        for (LocalFileSystemPosix* handler : handlers)
        {
            FileSystemEntry from(Path("source").c_str(), *handler);
            FileSystemEntry to(destination.c_str(), *handler);
            CHECK(handler->Copy(from, to));
            CHECK(Testing::ReadWholeFile(destination) == bytes);
            CHECK(from.m_file == nullptr && to.m_file == nullptr);
        }
    }

    TEST_FIXTURE(LocalFileSystemFixture, Copy_RefusesToCopyAFileOntoItself)
    {
        MakeFile("file", "precious");
        MakeLink("file", "alias");
        LocalFileSystemPosix posix;
        LocalFileSystemPosix* handlers[] = {&m_Local, &posix};
        for (LocalFileSystemPosix* handler : handlers)
        {
            FileSystemEntry from(Path("file").c_str(), *handler);
            FileSystemEntry same(Path("file").c_str(), *handler);
            FileSystemEntry alias(Path("alias").c_str(), *handler);
            FileSystemEntry missing(Path("missing").c_str(), *handler);
            CHECK(!handler->Copy(from, same));
            CHECK(!handler->Copy(from, alias));
            CHECK(!handler->Copy(missing, same));
            CHECK_EQUAL(std::string("precious"), Contents("file"));
        }
    }

    // (name, UTF-16 units, created): the report goes by UTF-16 units, the
    // kernel's limit by bytes (255).
    PARAMETRIC_TEST_SOURCE(CreateAsFile_LongNames_AreReportedByTheirUtf16Length, (std::string, size_t, bool))
    {
        testCase.WithValues(std::string(254, 'a'), size_t(254), true);
        testCase.WithValues(std::string(255, 'a'), size_t(255), true);
        testCase.WithValues(std::string(256, 'a'), size_t(256), false);
        std::string accented;
        for (int i = 0; i < 127; ++i)
            accented += "\xC3\xA9"; // e acute: 2 bytes, 1 unit
        testCase.WithValues(accented, size_t(127), true);
        std::string faces;
        for (int i = 0; i < 63; ++i)
            faces += "\xF0\x9F\x98\x80"; // beyond the basic plane: 4 bytes, 2 units
        testCase.WithValues(faces, size_t(126), true);
        testCase.WithValues(faces + "\xF0\x9F\x98\x80", size_t(128), false);
    }
    PARAMETRIC_TEST_FIXTURE(LocalFileSystemFixture, CreateAsFile_LongNames_AreReportedByTheirUtf16Length,
                            (std::string name, size_t units, bool created))
    {
        CHECK_EQUAL(units, LocalFileSystemLinux::Utf16Length(name.c_str()));
        if (units >= LocalFileSystemLinux::kLongFileNameUnits)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "str.length >= 255");
        FileSystemEntry entry = Entry(name);
        CHECK_EQUAL(created, m_Local.CreateAsFile(entry));
        CHECK_EQUAL(created, IsFile(name));
    }

    TEST_FIXTURE(LocalFileSystemFixture, CreateAsFile_MissingParent_CreatesNothing)
    {
        FileSystemEntry orphan = Entry("missing/file");
        CHECK(!m_Local.CreateAsFile(orphan));
        CHECK(!Exists("missing"));
    }

    TEST_FIXTURE(LocalFileSystemFixture, Copy_FollowsASourceLinkAndNeverWritesThroughADestinationLink)
    {
        MakeFile("real", "payload");
        MakeLink("real", "source-link");
        MakeFile("victim", "untouched");
        MakeLink("victim", "planted");
        FileSystemEntry from = Entry("source-link");
        FileSystemEntry to = Entry("copy");
        CHECK(m_Local.Copy(from, to));
        CHECK(!IsLink("copy"));
        CHECK_EQUAL(std::string("payload"), Contents("copy"));

        FileSystemEntry planted = Entry("planted");
        CHECK(!m_Local.Copy(from, planted));
        CHECK(IsLink("planted"));
        CHECK_EQUAL(std::string("untouched"), Contents("victim"));
    }

    TEST_FIXTURE(LocalFileSystemFixture, Copy_ExpandsTheHomeFolder)
    {
        MakeFile("home/source", "from home");
        FileSystemEntry from("~/source", m_Local);
        FileSystemEntry to("~/copy", m_Local);
        CHECK(m_Local.Copy(from, to));
        CHECK_EQUAL(std::string("from home"), Contents("home/copy"));
    }

    TEST(LastErrorMessage_IsTheTextOfErrnoAndEmptyWithout)
    {
        LocalFileSystemLinux local;
        errno = ENOENT;
        CHECK_EQUAL(std::string(strerror(ENOENT)), std::string(local.LastErrorMessage().c_str()));
        errno = 0;
        CHECK(local.LastErrorMessage().empty());
    }
}

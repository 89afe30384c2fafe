#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "PlatformDependent/Linux/LocalFileSystemLinux.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/FileSystemChecks.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemTestHandler.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

namespace
{
// A folder of the test's own and the console lines printed meanwhile (kept
// off the console).
class DataArchiveFixture : public TestFixtureWithFileSystemSupport
{
public:
    DataArchiveFixture()
    {
        Previous() = GetLogEntryHandler();
        Lines().clear();
        SetLogEntryHandler(Capture);
    }
    ~DataArchiveFixture() { SetLogEntryHandler(Previous()); }

    static std::vector<core::string>& Lines()
    {
        static std::vector<core::string> lines;
        return lines;
    }

    // The files (name, contents) as an archive of the real format.
    static bool WriteDataArchive(const core::string& path,
                                 const std::vector<std::pair<const char*, const char*>>& files)
    {
        ArchiveStorageCreator creator;
        if (!creator.Initialize(path, true) || !creator.BeginBlock(kCompressionLz4, kCompressionLevelFastest, 65536))
            return false;
        for (const auto& file : files)
            if (!creator.AppendData(core::string(file.first), ArchiveStorageHeader::kNodeSerializedFile, file.second,
                                    strlen(file.second)))
                return false;
        return creator.Finalize();
    }

private:
    static LogEntryHandler& Previous()
    {
        static LogEntryHandler previous;
        return previous;
    }
    // Errors go on to the runner's handler, which checks them.
    static bool Capture(LogType type, const char* format, va_list args)
    {
        if (type != kLogTypeConsole)
            return Previous() == nullptr || Previous()(type, format, args);
        Lines().push_back(VFormat(format, args));
        return false;
    }
};

// Handlers mounted by a test are unmounted again, whatever it checks.
class MountFixture : public TestFixtureWithFileSystemSupport
{
public:
    MountFixture() : first("fake:"), second("fake:/inner") {}
    ~MountFixture()
    {
        GetFileSystem().UnmountHandler(&second);
        GetFileSystem().UnmountHandler(&first);
    }

    FileSystemTestHandler first;
    FileSystemTestHandler second;
};

// The test handler without its call counters, which are not meant for
// several threads.
class UncountedTestHandler : public FileSystemTestHandler
{
public:
    explicit UncountedTestHandler(const char* prefix) : FileSystemTestHandler(prefix) {}
    void InitializeFileEntry(FileEntryData& entry) override
    {
        entry.m_handler = this;
        entry.m_dataHandler = this;
    }
    void DestroyFileEntry(FileEntryData&) override {}
};

// Looks a claimed path up over and over while the main thread mounts and
// unmounts its handler; every answer must be that handler or the root.
struct LookupRace
{
    FileSystemHandler* mounted;
    FileSystemHandler* root;
    volatile Kavex::atomic_word stop;
    volatile Kavex::atomic_word wrongAnswers;

    static void* Look(void* userData)
    {
        LookupRace& race = *static_cast<LookupRace*>(userData);
        while (Kavex::atomic_load_explicit(&race.stop, Kavex::memory_order_acquire) == 0)
        {
            const FileSystemEntry entry("fake:/race");
            if (entry.m_handler != race.mounted && entry.m_handler != race.root)
                Kavex::atomic_fetch_add_explicit(&race.wrongAnswers, 1, Kavex::memory_order_relaxed);
        }
        return nullptr;
    }
};

unsigned CreatedFolderMode(const core::string& path)
{
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) ? (info.st_mode & 0777u) : 0u;
}
} // namespace

INTEGRATION_TEST_SUITE(FileSystem)
{
    TEST_FIXTURE(MountFixture, HandlerLookup_AsksTheLastMountedFirstAndFallsBackToTheRoot)
    {
        FileSystem& fileSystem = GetFileSystem();
        FileSystemHandler* local = fileSystem.LocalFileSystem();
        CHECK(dynamic_cast<LocalFileSystemLinux*>(local) != nullptr); // the platform's own disk handler
        CHECK(fileSystem.GetHandlerForPath("/any/path") == local);
        CHECK(fileSystem.GetHandlerForPath("fake:/inner/x") == local);
        CHECK(fileSystem.GetHandlerForPath("mem:/x") == local); // the memory file system is not mounted

        CHECK(!fileSystem.MountHandler(nullptr));
        CHECK(fileSystem.MountHandler(&first));
        CHECK(!fileSystem.MountHandler(&first));
        CHECK(fileSystem.MountHandler(&second));
        CHECK(fileSystem.GetHandlerForPath("fake:/inner/x") == &second); // both claim it: the later wins
        CHECK(fileSystem.GetHandlerForPath("fake:/other") == &first);
        CHECK(fileSystem.GetHandlerForPath("/any/path") == local);
        CHECK(fileSystem.IsAbsoluteFilePath("fake:/x"));
        CHECK_EQUAL("fake:/x", fileSystem.ToAbsolute("fake:/x"));
        CHECK_EQUAL(GetTemporaryRoot() + "/rel", fileSystem.ToAbsolute("rel"));

        CHECK(fileSystem.UnmountHandler(&second));
        CHECK(!fileSystem.UnmountHandler(&second));
        CHECK(fileSystem.GetHandlerForPath("fake:/inner/x") == &first);
        CHECK(fileSystem.UnmountHandler(&first));
        CHECK(fileSystem.GetHandlerForPath("fake:/inner/x") == local);
        CHECK(!fileSystem.IsAbsoluteFilePath("fake:/x"));
    }

    TEST_FIXTURE(MountFixture, HandlerLookup_IsSafeWhileOtherThreadsMountAndUnmount)
    {
        UncountedTestHandler racing("fake:");
        LookupRace race = {&racing, GetFileSystem().LocalFileSystem(), 0, 0};
        Thread readers[3];
        for (Thread& reader : readers)
            reader.Run(LookupRace::Look, &race);
        for (int i = 0; i < 2000; ++i)
        {
            CHECK(GetFileSystem().MountHandler(&racing));
            CHECK(GetFileSystem().UnmountHandler(&racing));
        }
        Kavex::atomic_store_explicit(&race.stop, 1, Kavex::memory_order_release);
        for (Thread& reader : readers)
            reader.WaitForExit(false);
        CHECK_EQUAL(0, static_cast<int>(Kavex::atomic_load_explicit(&race.wrongAnswers, Kavex::memory_order_relaxed)));
    }

    TEST_FIXTURE(MountFixture, MountedHandlers_ServeEntriesDeletesAndListings)
    {
        first.AddDirectory("fake:/dir");
        first.AddFile("fake:/dir/a", "a");
        first.AddFile("fake:/dir/b", "b");
        CHECK(GetFileSystem().MountHandler(&first));
        const FileSystemEntry entry("fake:/dir/a");
        CHECK(entry.m_handler == &first);
        CHECK(entry.Exists());
        dynamic_array<FileEntryInfo> listing;
        CHECK(GetFileSystem().Enumerate("fake:/dir", &listing, false, kEnumerateAll));
        CHECK_EQUAL(2u, listing.size());
        CHECK(GetFileSystem().Delete("fake:/dir/a", false));
        CHECK(!entry.Exists());
        CHECK(!GetFileSystem().Delete("fake:/dir/a", false));
        // No handler trashes; the file system never deletes instead.
        CHECK(!GetFileSystem().MoveToTrash("fake:/dir/b"));
        CHECK(first.Holds("fake:/dir/b"));
    }

    TEST_FIXTURE(TestFixtureWithFileSystemSupport, CreatePath_IsTrueOnlyWhenTheFolderExists)
    {
        CreateFile("blocker", "a file in the way");
        struct Case
        {
            const char* path; // relative to the test folder, or absolute
            bool absolute;
            bool created;
        };
        const Case cases[] = {
            {"one/two/three", true, true},
            {"one/two/three", true, true},  // exists already: still there
            {"blocker", true, false},       // a file, not a folder
            {"blocker/below", true, false}, // under a file: nothing can be made
            {"/proc/kavex-no-such-folder", false, false},
        };
        for (const Case& c : cases)
        {
            const core::string path = c.absolute ? GetTemporaryRoot() + "/" + c.path : core::string(c.path);
            CHECK_MSG(c.created == GetFileSystem().CreatePath(path.c_str()), c.path);
            CHECK_MSG(c.created == IsDirectoryCreated(path), c.path);
        }
        CHECK(!GetFileSystem().CreatePath(""));

        // A relative path names folders below the process's working
        // directory, with doubled and trailing separators dropped.
        char previous[4096];
        CHECK(getcwd(previous, sizeof(previous)) != nullptr);
        CHECK_EQUAL(0, chdir(GetTemporaryRoot().c_str()));
        const bool created = GetFileSystem().CreatePath("rel//nested/");
        CHECK_EQUAL(0, chdir(previous));
        CHECK(created);
        CHECK_DIRECTORY_EXISTS("rel");
        CHECK_DIRECTORY_EXISTS("rel/nested");
    }

    TEST_FIXTURE(TestFixtureWithFileSystemSupport, Delete_RemovesEmptyFoldersEitherWay)
    {
        const core::string data = GetFileSystem().GetUserAppDataFolder();
        const core::string recursive = data + "/DeleteRecursivelyTestFolder";
        const core::string flat = data + "/DeleteNotRecursivelyTestFolder";
        CHECK(GetFileSystem().CreatePath(recursive.c_str()));
        CHECK(GetFileSystem().CreatePath(flat.c_str()));
        CHECK(GetFileSystem().Delete(recursive.c_str(), true));
        CHECK(GetFileSystem().Delete(flat.c_str(), false));
        CHECK(!IsPathCreated(recursive));
        CHECK(!IsPathCreated(flat));

        CreateFile("full/file.txt", "x");
        CHECK(!GetFileSystem().Delete((GetTemporaryRoot() + "/full").c_str(), false));
        CHECK(GetFileSystem().Delete((GetTemporaryRoot() + "/full").c_str(), true));
        CHECK(!IsPathCreated("full"));
    }

    TEST_FIXTURE(TestFixtureWithFileSystemSupport, UserConfigFolder_GetsEveryMissingParentPrivately)
    {
        // Nothing exists yet below the configured root.
        const core::string base = GetTemporaryRoot() + "/fresh/xdg/config";
        setenv("XDG_CONFIG_HOME", base.c_str(), 1);
        const core::string folder = GetFileSystem().GetUserConfigFolder();
        CHECK_EQUAL(base + "/kavex3d", folder);
        const char* levels[] = {"/fresh", "/fresh/xdg", "/fresh/xdg/config", "/fresh/xdg/config/kavex3d"};
        for (const char* level : levels)
            CHECK_MSG(0700u == CreatedFolderMode(GetTemporaryRoot() + level), level);
        // The user's home stands in when the variable is unset or relative.
        setenv("XDG_CONFIG_HOME", "relative/config", 1);
        CHECK_EQUAL(GetTemporaryRoot() + "/home/.config/kavex3d", GetFileSystem().GetUserConfigFolder());
        unsetenv("XDG_CONFIG_HOME");
        CHECK_EQUAL(GetTemporaryRoot() + "/home/.config/kavex3d", GetFileSystem().GetUserConfigFolder());
    }

    TEST_FIXTURE(TestFixtureWithFileSystemSupport, UserDataFolder_ExistsAndOddNamesInItDoNot)
    {
        const core::string data = GetFileSystem().GetUserAppDataFolder();
        const FileSystemEntry entry(data);
        CHECK(entry.Exists());
        CHECK(entry.IsDir());
        CHECK(!FileSystemEntry(data + "/NoSuchFolder").Exists());
        CHECK(!FileSystemEntry(data + "/:*?\"\\<>|").Exists());

        uint64_t bytes = 0;
        CHECK(!GetFileSystem().GetAvailableDiskSpace("", bytes));
        CHECK_EQUAL(0u, bytes);
        bytes = 123;
        CHECK(!GetFileSystem().GetAvailableDiskSpace("", bytes));
        CHECK_EQUAL(123u, bytes);
        CHECK(GetFileSystem().GetAvailableDiskSpace(data.c_str(), bytes));
    }

    TEST(CurrentAndApplicationPaths_RefuseWhatDoesNotFit)
    {
        FileSystem& fileSystem = GetFileSystem();
        const core::string overlong(kMaxPathLength + 1, 'c');
        const core::string previous = fileSystem.SetCurrentDirectory("/current/one");
        CHECK_EQUAL("/current/one", fileSystem.SetCurrentDirectory(overlong));
        CHECK_EQUAL("/current/one", fileSystem.CurrentDirectory());
        const core::string fitting(kMaxPathLength, 'c');
        fileSystem.SetCurrentDirectory(fitting);
        CHECK_EQUAL(fitting, fileSystem.CurrentDirectory());
        fileSystem.SetCurrentDirectory(previous);

        const core::string application = fileSystem.GetApplicationPath();
        CHECK(!application.empty());
        fileSystem.SetApplicationPath(overlong.c_str());
        CHECK_EQUAL(application, fileSystem.GetApplicationPath());
    }

    TEST(MemoryFileSystem_IsMountedWhileAnyoneCountsOnIt)
    {
        FileSystem& fileSystem = GetFileSystem();
        FileSystemHandler* local = fileSystem.LocalFileSystem();
        CHECK(fileSystem.GetHandlerForPath("mem:/x") == local);
        MemoryFileSystem* memory = fileSystem.MountMemoryFileSystem();
        CHECK(memory != nullptr);
        CHECK(fileSystem.MountMemoryFileSystem() == memory);
        CHECK(fileSystem.GetHandlerForPath("mem:/x") == memory);
        CHECK(fileSystem.GetHandlerForPath("/x") == local);
        fileSystem.UnmountMemoryFileSystem();
        CHECK(fileSystem.GetHandlerForPath("mem:/x") == memory);
        fileSystem.UnmountMemoryFileSystem();
        CHECK(fileSystem.GetHandlerForPath("mem:/x") == local);
    }

    TEST_FIXTURE(DataArchiveFixture, DataArchive_ServesItsFilesInFrontOfTheLocalDisk)
    {
        const core::string data = GetTemporaryRoot() + "/Data";
        const core::string archive = data + "/" kDataArchiveFileName;
        CreateFile("Data/outside.txt", "from the disk");
        CreateFile("Data/both.txt", "from the disk");
        CHECK(WriteDataArchive(archive, {{"inside.txt", "from the archive"}, {"both.txt", "from the archive"}}));

        // A file system of the test's own, so the process's root stays.
        FileSystem fileSystem;
        CHECK(fileSystem.MountDataFolderFileSystem(data, archive));
        CHECK(Lines().empty());
        FileSystemHandler* root = fileSystem.GetHandlerForPath((data + "/inside.txt").c_str());
        CHECK_EQUAL(std::string("Chain"), std::string(root->Name()));
        CHECK(fileSystem.GetHandlerForPath("/anywhere") == root);

        struct Case
        {
            const char* name;
            const char* handler; // the one that serves the file once it is open
            const char* contents;
        };
        const Case cases[] = {
            {"inside.txt", "Archive", "from the archive"},
            {"outside.txt", "Local", "from the disk"},
            {"both.txt", "Archive", "from the archive"}, // the archive is asked first
            {kDataArchiveFileName, "Local", "KavexFS"},  // the archive itself is on the disk
        };
        for (const Case& c : cases)
        {
            FileSystemEntry entry((data + "/" + c.name).c_str(), *root);
            CHECK_MSG(entry.Exists(), c.name);
            FileAccessor accessor;
            CHECK_MSG(accessor.Open(entry, kReadPermission, kNormalBehavior), c.name);
            CHECK_EQUAL(std::string(c.handler), std::string(accessor.GetEntry().m_handler->Name()));
            char text[32] = {};
            uint64_t read = 0;
            CHECK_MSG(accessor.Read(sizeof(text) - 1, text, &read), c.name);
            CHECK_EQUAL(std::string(c.contents), std::string(text));
        }
        CHECK(!FileSystemEntry((data + "/missing.txt").c_str(), *root).Exists());

        // A second archive that does not hold together is refused; the chain
        // made by the first stays in place.
        CreateFile("Data/damaged.kavex3d", "not an archive");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unable to read header from archive file");
        CHECK(!fileSystem.MountDataFolderFileSystem(data, data + "/damaged.kavex3d"));
        CHECK(fileSystem.GetHandlerForPath("/anywhere") == root);
        CHECK_EQUAL(1u, Lines().size());
        if (!Lines().empty())
            CHECK_EQUAL(std::string(("Failed to install Player data archive: " + data + "/damaged.kavex3d!").c_str()),
                        std::string(Lines()[0].c_str()));
    }

    TEST_FIXTURE(DataArchiveFixture, MissingDataArchive_LeavesTheLocalDiskAsRoot)
    {
        const core::string data = GetTemporaryRoot() + "/Data";
        CreateDirectory("Data");
        CHECK(!GetFileSystem().MountDataFolderFileSystem(data, data + "/" kDataArchiveFileName));
        CHECK(GetFileSystem().GetHandlerForPath((data + "/x").c_str()) == GetFileSystem().LocalFileSystem());
        CHECK_EQUAL(1u, Lines().size());
        if (!Lines().empty())
            CHECK_EQUAL(std::string(("Player data archive not found at `" + data +
                                     "/" kDataArchiveFileName "`, using local filesystem\n")
                                        .c_str()),
                        std::string(Lines()[0].c_str()));
    }
}

namespace
{
// A chain over two test handlers; b is asked first.
class ChainFixture
{
public:
    ChainFixture() : a("a:"), b("b:")
    {
        chain.First(&a).Then(&b);
        a.AddFile("shared:/file", "from a");
        a.AddFile("only:/a", "a");
        b.AddDirectory("only:/b");
        b.AddFile("only:/b/child", "c");
    }
    FileEntryData Entry(const char* path)
    {
        FileEntryData data;
        data.StorePath(path);
        chain.InitializeFileEntry(data);
        return data;
    }

    FileSystemTestHandler a;
    FileSystemTestHandler b;
    HandlerChain chain;
};
} // namespace

INTEGRATION_TEST_SUITE(FileSystem)
{
    TEST_FIXTURE(ChainFixture, Chain_ListBuilding_AsksTheLastAddedFirst)
    {
        CHECK_EQUAL(2u, chain.Links().size());
        CHECK(chain.Links()[0] == &a);
        CHECK(chain.Links()[1] == &b);
        chain.Then(&a).Then(&b);
        chain.PopHandler(&a); // every occurrence, the order of the rest kept
        CHECK_EQUAL(2u, chain.Links().size());
        CHECK(chain.Links()[0] == &b && chain.Links()[1] == &b);
        chain.ClearHandlers();
        CHECK(!chain.CanHandle("a:/x"));
        CHECK(!chain.Exists(Entry("only:/a")));
        CHECK_EQUAL("rel", chain.ToAbsolute("rel"));
    }

    TEST_FIXTURE(ChainFixture, Chain_Queries_GoToTheHandlerThatHoldsTheEntry)
    {
        FileEntryData onlyA = Entry("only:/a");
        FileEntryData onlyB = Entry("only:/b");
        CHECK(onlyA.m_handler == &chain);
        CHECK_EQUAL(std::string("Chain"), std::string(chain.Name()));
        CHECK(chain.CanHandle("a:/x"));
        CHECK(chain.CanHandle("b:/x"));
        CHECK(!chain.CanHandle("c:/x"));
        CHECK(chain.Exists(onlyA));
        CHECK(chain.Exists(onlyB));
        CHECK(!chain.Exists(Entry("only:/none")));
        CHECK(!chain.IsDir(onlyA));
        CHECK(chain.IsDir(onlyB));
        CHECK_EQUAL(1u, chain.Size(onlyA));
        CHECK_EQUAL(0u, chain.Size(Entry("only:/none")));

        dynamic_array<FileEntryInfo> listing;
        void* cookie = nullptr;
        CHECK(chain.Enumerate("only:/b", &listing, false, &cookie, kEnumerateAll));
        CHECK_EQUAL(1u, listing.size());
        CHECK(!chain.Enumerate("only:/none", &listing, false, &cookie, kEnumerateAll));
    }

    TEST_FIXTURE(ChainFixture, Chain_Open_HandsTheEntryToTheHandlerThatOpenedIt)
    {
        FileEntryData shared = Entry("shared:/file");
        CHECK(chain.Open(shared, kReadPermission, kNormalBehavior));
        CHECK_EQUAL(1, b.openCalls); // asked first, and refused
        CHECK(shared.m_handler == &a);
        CHECK(shared.m_dataHandler == &a);
        char text[7] = {};
        uint64_t read = 0;
        CHECK(shared.m_dataHandler->Read(shared, 6, text, &read));
        CHECK_EQUAL(std::string("from a"), std::string(text));
        CHECK(shared.m_dataHandler->Close(shared));

        // The chain itself moves no data.
        FileEntryData unopened = Entry("shared:/file");
        CHECK(!chain.Read(unopened, 1, text, &read));
        CHECK(!chain.Write(unopened, 1, "x", &read));
        CHECK(!chain.Seek(unopened, 0, kFileOriginBegin));
        CHECK(!chain.SetLength(unopened, 0));
        CHECK_EQUAL(0u, chain.Position(unopened));
        CHECK(chain.Close(unopened));
    }

    TEST_FIXTURE(ChainFixture, Chain_Operations_SucceedAtTheFirstHandlerThatCan)
    {
        FileEntryData onlyA = Entry("only:/a");
        CHECK(chain.Delete(onlyA, false)); // b fails, a succeeds
        CHECK_EQUAL(1, b.deleteCalls);
        CHECK(!a.Holds("only:/a"));
        CHECK(!chain.Delete(onlyA, false));

        FileEntryData fresh = Entry("only:/new");
        CHECK(chain.CreateAsDir(fresh));
        CHECK(b.Holds("only:/new")); // the first asked that could
        CHECK(!a.Holds("only:/new"));

        // Neither handler offers these; the chain adds nothing of its own.
        FileEntryData child = Entry("only:/b/child");
        CHECK(!chain.Touch(child));
        CHECK(!chain.MoveToTrash(child));
        CHECK_EQUAL(kFileSystemErrorNotSupported, child.m_error);
        CHECK(b.Holds("only:/b/child"));
        CHECK(!chain.GetAssetGUID(child).IsValid());
        CHECK(chain.Filename(child) == nullptr);
    }

    TEST(Chain_LocalAndSeparateHandler_BothServedAndDeletedThroughTheChain)
    {
        TestFixtureWithFileSystemSupport folders;
        const core::string localPath = GetFileSystem().GetUserAppCacheFolder() + "/someFile.dat";
        FileSystemEntry(localPath).CreateAsFile();
        MemoryFileSystem memory("own:/");
        FileSystemEntry ownFile("own:/file", memory);
        CHECK(ownFile.CreateAsFile());

        HandlerChain chain;
        chain.First(&memory).Then(GetFileSystem().LocalFileSystem());
        FileEntryData local;
        local.StorePath(localPath.c_str());
        chain.InitializeFileEntry(local);
        FileEntryData own;
        own.StorePath("own:/file");
        chain.InitializeFileEntry(own);
        CHECK(chain.Exists(local));
        CHECK(chain.Exists(own));
        CHECK(chain.Delete(local, false));
        CHECK(chain.Delete(own, false)); // the disk fails on it, the other handler succeeds
        CHECK(!chain.Exists(local));
        CHECK(!chain.Exists(own));
    }
}

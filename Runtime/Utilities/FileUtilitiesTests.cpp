#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <ftw.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Testing/NativeTestReporter.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/KavexGUID.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
int RemoveTreeEntry(const char* path, const struct stat*, int, FTW*)
{
    return remove(path);
}

// A fresh folder for each test, made the file system's current directory,
// and removed with everything in it afterwards (independently of the code
// under test).
class TemporaryFolderFixture
{
public:
    TemporaryFolderFixture() : m_Previous(GetFileSystem().CurrentDirectory())
    {
        char pattern[] = "/tmp/kavex-files-XXXXXX";
        m_Root = mkdtemp(pattern);
        GetFileSystem().SetCurrentDirectory(m_Root);
    }
    ~TemporaryFolderFixture()
    {
        GetFileSystem().SetCurrentDirectory(m_Previous);
        nftw(m_Root.c_str(), RemoveTreeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    core::string Path(const char* relative) const { return m_Root + "/" + relative; }
    void MakeFile(const char* relative, const char* contents = "") const
    {
        FILE* file = fopen(Path(relative).c_str(), "wb");
        fputs(contents, file);
        fclose(file);
    }
    void MakeFolder(const char* relative) const { mkdir(Path(relative).c_str(), 0777); }
    bool IsFolder(const char* relative) const
    {
        struct stat info;
        return stat(Path(relative).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    }
    bool IsFile(const char* relative) const
    {
        struct stat info;
        return stat(Path(relative).c_str(), &info) == 0 && S_ISREG(info.st_mode);
    }
    core::string Contents(const char* relative) const
    {
        core::string text;
        if (FILE* file = fopen(Path(relative).c_str(), "rb"))
        {
            int c;
            while ((c = fgetc(file)) != EOF)
                text += static_cast<char>(c);
            fclose(file);
        }
        return text;
    }

    core::string m_Root;

private:
    core::string m_Previous;
};

bool IsLowerHex(const core::string& text)
{
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    return true;
}
} // namespace

INTEGRATION_TEST_SUITE(FileUtilities)
{
    TEST_FIXTURE(TemporaryFolderFixture, ExistenceQueries_TellFilesFromFolders)
    {
        MakeFile("file");
        MakeFolder("folder");
        struct Case
        {
            core::string path;
            bool path_created, file_created, directory_created;
        };
        const Case cases[] = {
            {"", false, false, true}, // the current directory itself
            {"file", true, true, false},
            {"folder", true, false, true},
            {"missing", false, false, false},
            {Path("file"), true, true, false},
            {Path("folder"), true, false, true},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.path_created, IsPathCreated(c.path));
            CHECK_EQUAL(c.file_created, IsFileCreated(c.path));
            CHECK_EQUAL(c.directory_created, IsDirectoryCreated(c.path));
        }
        CHECK(IsParentDirectoryCreated("noslash"));
        CHECK(IsParentDirectoryCreated("folder/x"));
        CHECK(!IsParentDirectoryCreated("missing/x"));
        CHECK(IsDirectoryEmpty("missing"));
        CHECK(IsDirectoryEmpty("folder"));
        CHECK(!IsDirectoryEmpty(m_Root));
        CHECK(IsHiddenFile(".hidden"));
        CHECK(!IsHiddenFile("file"));
    }

    TEST_FIXTURE(TemporaryFolderFixture, CreateDirectory_OnExistingEntriesCreatesNothing)
    {
        MakeFile("file", "keep");
        MakeFolder("folder");
        CHECK(CreateDirectory("folder"));
        CHECK(!CreateDirectory("file"));
        CHECK_EQUAL("keep", Contents("file"));
        CHECK(CreateDirectory("new"));
        CHECK(IsFolder("new"));
    }

    TEST_FIXTURE(TemporaryFolderFixture, CreateDirectoryRecursive_CreatesMissingLevelsAndAnswersOnlyForAFolder)
    {
        CHECK(CreateDirectoryRecursive(Path("a/b/c")));
        CHECK(IsFolder("a") && IsFolder("a/b") && IsFolder("a/b/c"));

        MakeFile("a/file");
        CHECK(!CreateDirectoryRecursive(Path("a/file/d/e")));
        CHECK(!IsFolder("a/file/d"));
        CHECK(!CreateDirectoryRecursive(Path("a/file")));

        // A relative path resolves against the current directory; its first
        // level is created, not merely reported as done.
        CHECK(CreateDirectoryRecursive("rel"));
        CHECK(IsFolder("rel"));
        CHECK(CreateDirectoryRecursive("rel2/x/y"));
        CHECK(IsFolder("rel2/x/y"));
    }

    TEST_FIXTURE(TemporaryFolderFixture, CreateIfNotExists_RespectsTheKindInTheWay)
    {
        MakeFile("file");
        MakeFolder("folder");
        CHECK(!CreateAsFileIfNotExists(Path("folder").c_str()));
        CHECK(CreateAsFileIfNotExists(Path("file").c_str()));
        CHECK(CreateAsFileIfNotExists(Path("newfile").c_str()));
        CHECK(IsFile("newfile"));
        CHECK(!CreateAsDirectoryIfNotExists(Path("file").c_str(), false));
        CHECK(CreateAsDirectoryIfNotExists(Path("folder").c_str(), true));
        CHECK(CreateAsDirectoryIfNotExists(Path("x/y").c_str(), true));
        CHECK(IsFolder("x/y"));
        CHECK(!CreateAsDirectoryIfNotExists(Path("p/q").c_str(), false));

        CHECK(!CreateFileAtPath(Path("missing/f")));
        CHECK(CreateFileAtPath(Path("folder/f")));
        CHECK(IsFile("folder/f"));
    }

    TEST_FIXTURE(TemporaryFolderFixture, Delete_RemovesTreesButNeverFollowsLinks)
    {
        MakeFolder("outside");
        MakeFile("outside/precious", "x");
        MakeFolder("tree");
        MakeFolder("tree/sub");
        MakeFile("tree/sub/f");
        CHECK(symlink(Path("outside").c_str(), Path("tree/link").c_str()) == 0);

        CHECK(IsSymlink(Path("tree/link")));
        CHECK_EQUAL(Path("outside"), ResolveSymlinks(Path("tree/link")));
        CHECK_EQUAL(Path("tree"), ResolveSymlinks(Path("tree")));
        CHECK_EQUAL("", ResolveSymlinks(""));

        CHECK(!DeleteFile("tree")); // not empty, not recursive
        CHECK(DeleteFileOrDirectory("tree"));
        CHECK(!IsFolder("tree"));
        CHECK(IsFile("outside/precious"));

        CHECK(!DeleteFileOrDirectoryIfExists(Path("tree").c_str(), true));
        CHECK(DeleteFileOrDirectoryIfExists(Path("outside/precious").c_str(), false));
        CHECK(!IsFile("outside/precious"));
    }

    TEST_FIXTURE(TemporaryFolderFixture, MoveFileOrDirectory_NeverReplacesAFolder)
    {
        MakeFile("file", "data");
        MakeFolder("folder");
        MakeFile("target", "old");
        CHECK(!MoveFileOrDirectory("file", "folder"));
        CHECK(!MoveFileOrDirectory("file", "missing/file"));
        CHECK(IsFile("file"));
        CHECK(MoveFileOrDirectory("file", "target"));
        CHECK_EQUAL("data", Contents("target"));
        CHECK(!IsFile("file"));
        // A change of letter case alone is allowed for folders.
        CHECK(MoveFileOrDirectory("folder", "FOLDER"));
        CHECK(IsFolder("FOLDER"));
    }

    TEST_FIXTURE(TemporaryFolderFixture, MoveReplaceFile_ReplacesFilesAndRefusesFolders)
    {
        MakeFile("from", "new");
        MakeFile("to", "old");
        MakeFolder("folder");
        CHECK(MoveReplaceFile("from", "to"));
        CHECK_EQUAL("new", Contents("to"));

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "is a directory");
        CHECK(!MoveReplaceFile("folder", "to"));
        CHECK(IsFolder("folder"));
    }

    TEST_FIXTURE(TemporaryFolderFixture, WholeFileReadsAndWrites)
    {
        const char data[] = "hello\0world";
        CHECK(WriteBytesToFile(data, sizeof(data), "bytes"));
        CHECK_EQUAL(sizeof(data), GetFileLength("bytes"));

        dynamic_array<uint8_t> buffer;
        CHECK(ReadBufferFromFile(buffer, "bytes"));
        CHECK_EQUAL(sizeof(data), buffer.size());
        CHECK(memcmp(buffer.data(), data, sizeof(data)) == 0);

        core::string text;
        CHECK(ReadStringFromFile(text, "bytes"));
        CHECK_EQUAL(sizeof(data), text.size());
        CHECK(memcmp(text.c_str(), data, sizeof(data)) == 0);

        char part[5] = {0};
        CHECK(ReadFromFile(Path("bytes"), part, 6, 5));
        CHECK(memcmp(part, "world", 5) == 0);

        MakeFile("empty");
        buffer.resize_initialized(3, 7);
        CHECK(ReadBufferFromFile(buffer, "empty"));
        CHECK(buffer.empty());
        CHECK(ReadStringFromFile(text, "empty"));
        CHECK(text.empty());
    }

    TEST_FIXTURE(TemporaryFolderFixture, FailedReadsLeaveOutputUntouchedOrEmpty)
    {
        dynamic_array<uint8_t> buffer(3, 7);
        CHECK(!ReadBufferFromFile(buffer, "missing"));
        CHECK_EQUAL(3u, buffer.size());
        core::string text("keep");
        CHECK(!ReadStringFromFile(text, "missing"));
        CHECK_EQUAL("keep", text);
        // A folder opens for nothing.
        MakeFolder("folder");
        CHECK(!ReadBufferFromFile(buffer, "folder"));
    }

    TEST_FIXTURE(TemporaryFolderFixture, ShortReadsAndFailedWritesAreFailures)
    {
        MakeFile("short", "abc");
        char destination[8];
        CHECK(!ReadFromFile(Path("short"), destination, 0, 8));
        CHECK(!ReadFromFile(Path("short"), destination, 10, 1));
        CHECK(!ReadFromFile(Path("missing"), destination, 0, 1));
        CHECK(ReadFromFile(Path("short"), destination, 0, 0));

        // The device that is always full takes the open and refuses the bytes.
        const char data[] = "payload";
        CHECK(!WriteBytesToFile(data, sizeof(data), "/dev/full"));
        CHECK(!WriteBytesToFile(data, sizeof(data), Path("missing/file")));
    }

    TEST_FIXTURE(TemporaryFolderFixture, TemporaryNamesAreBasePlus32HexDigits)
    {
        const core::string inProject = GetUniqueTempPathInProject();
        CHECK_EQUAL(19u + 32u, inProject.size());
        CHECK_EQUAL(0u, inProject.find("Temp/KavexTempFile-"));
        CHECK(IsLowerHex(inProject.substr(19)));

        const core::string inFolder = GetUniqueTempPathInDirectory("dir");
        CHECK_EQUAL(0u, inFolder.find("dir/"));
        CHECK(IsLowerHex(inFolder.substr(4)));
        CHECK_EQUAL(36u, inFolder.size());

        CHECK_EQUAL("", CreateUniqueTempDirectory(Path("cache-"), 0));
        const core::string created = CreateUniqueTempDirectory(Path("cache-"), 3);
        CHECK_EQUAL(Path("cache-").size() + 32, created.size());
        CHECK_EQUAL(0u, created.find(Path("cache-")));
        CHECK(IsLowerHex(created.substr(Path("cache-").size())));
        CHECK(IsDirectoryCreated(created));

        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "Failed to create temporary cache directory");
        CHECK_EQUAL("", CreateUniqueTempDirectory(Path("missing/cache-"), 1));

        CHECK(IsDirectoryWritable(m_Root));
        CHECK(!IsDirectoryWritable(Path("missing")));
    }

    TEST_FIXTURE(TemporaryFolderFixture, GetProjectRelativePath_IgnoresCaseOfTheCurrentDirectory)
    {
        GetFileSystem().SetCurrentDirectory("/Project/Root");
        struct Case
        {
            const char* path;
            const char* expected;
        };
        const Case cases[] = {
            {"/project/ROOT/Assets/A.png", "Assets/A.png"},
            {"/Project/Root//x", "x"},
            {"/Project/Root", ""},
            {"/Project/Rooted/x", ""},
            {"/Other/x", ""},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.expected, GetProjectRelativePath(c.path));
        CHECK_EQUAL("/Project/Root/a", PathToAbsolutePath("a"));
        CHECK_EQUAL("/abs", PathToAbsolutePath("/abs"));
        CHECK(IsAbsoluteFilePath("/abs"));
        CHECK(!IsAbsoluteFilePath("rel"));
    }

    TEST_FIXTURE(TemporaryFolderFixture, FolderContents_ReportPathsByMode)
    {
        MakeFolder("dir");
        MakeFile("dir/a");
        MakeFolder("dir/sub");
        MakeFile("dir/sub/b");

        std::set<core::string> relative;
        relative.insert("kept");
        CHECK(GetFolderContentsAtPath("dir", relative, kRelativeToCurrentDirectory, ""));
        CHECK_EQUAL(3u, relative.size());
        CHECK_EQUAL(1u, relative.count("dir/a"));
        CHECK_EQUAL(1u, relative.count("dir/sub"));
        CHECK_EQUAL(1u, relative.count("kept"));

        std::set<core::string> full;
        CHECK(GetFolderContentsAtPath("dir", kFileEnumerationAll, full, kFullPath, ""));
        CHECK_EQUAL(2u, full.size());
        CHECK_EQUAL(1u, full.count(Path("dir/a")));

        std::set<core::string> deep;
        CHECK(GetDeepFolderContentsAtPath("dir", deep, kRelativeToBasePath, Path("dir")));
        CHECK_EQUAL(3u, deep.size());
        CHECK_EQUAL(1u, deep.count("sub/b"));

        // A base path in other letter case does not strip.
        std::set<core::string> unstripped;
        GetFolderContentsAtPath("dir", unstripped, kRelativeToBasePath, Path("DIR"));
        CHECK_EQUAL(1u, unstripped.count(Path("dir/a")));
    }

    TEST_FIXTURE(TemporaryFolderFixture, ModificationDate_FollowsTouch)
    {
        MakeFile("f");
        CHECK(SetContentModificationDateToCurrentTime(Path("f")));
        const int64_t age = SecondsBetween(GetContentModificationDate(Path("f")), GetCurrentTimeAsDateTime());
        CHECK(age >= 0 && age < 5);
        CHECK(!SetContentModificationDateToCurrentTime(Path("missing")));
        CHECK(GetContentModificationDate(Path("missing")) == DateTime());
        CHECK(SetFileFlags("f", 0, 0));
        CHECK(!SetFileFlags("missing", 0, 0));
    }

    TEST(OverlongPaths_AreServedByNoHandler)
    {
        // A path beyond the entry's room is never cut to a shorter one.
        const core::string longPath = "/tmp/" + core::string(kMaxPathLength, 'a');
        const FileSystemEntry entry(longPath);
        CHECK_EQUAL("", entry.Path());
        CHECK(!entry.Exists());
        CHECK(!entry.CreateAsFile());
        CHECK(!IsPathCreated(longPath));
        const core::string before = GetFileSystem().CurrentDirectory();
        GetFileSystem().SetCurrentDirectory(longPath);
        CHECK_EQUAL(before, GetFileSystem().CurrentDirectory());
    }

    TEST(SetupFileLimits_RaisesOnlyTheSoftLimit)
    {
        rlimit before;
        getrlimit(RLIMIT_NOFILE, &before);
        SetupFileLimits();
        rlimit after;
        getrlimit(RLIMIT_NOFILE, &after);
        CHECK_EQUAL(before.rlim_max, after.rlim_max);
        CHECK(after.rlim_cur >= before.rlim_cur);
        const rlim_t wanted = before.rlim_max < 10240 ? before.rlim_max : 10240;
        CHECK(after.rlim_cur >= wanted);
        setrlimit(RLIMIT_NOFILE, &before);
    }

    TEST(ApplicationFolders_FollowTheExecutableAndXdg)
    {
        CHECK(!GetApplicationPath().empty());
        CHECK_EQUAL(GetApplicationFolder() + "/Managed", GetApplicationManagedPath());
        const char* saved = getenv("XDG_CACHE_HOME");
        const core::string savedValue = saved != nullptr ? saved : "";
        setenv("XDG_CACHE_HOME", "/x/cache", 1);
        CHECK_EQUAL("/x/cache", GetUserAppCacheFolder());
        setenv("XDG_CACHE_HOME", "relative", 1); // ignored, as the XDG rules ask
        CHECK(GetUserAppCacheFolder() != "relative");
        if (saved != nullptr)
            setenv("XDG_CACHE_HOME", savedValue.c_str(), 1);
        else
            unsetenv("XDG_CACHE_HOME");
    }
}

namespace
{
int RemoveDurableReplaceEntry(const char* path, const struct stat*, int, FTW*)
{
    return remove(path);
}

// The local disk, with one step made to fail (EIO). A failed write moves
// half of its bytes first, as a full disk would. With `crash` the process
// is taken to die at that step: nothing runs after it, not even the clean-up
// of the temporary file, which is what a power cut leaves on the disk.
class FaultyReplaceCalls : public DurableReplaceCalls
{
public:
    explicit FaultyReplaceCalls(DurableReplaceStep failAt = kDurableReplaceStepCount, bool crash = false)
        : m_FailAt(failAt), m_Crash(crash)
    {
    }

    bool Create(const char* path, uint32_t mode, int& file) override
    {
        return Step(kDurableReplaceCreate) && DurableReplaceCalls::Create(path, mode, file);
    }
    bool Write(int file, const void* data, size_t size, size_t& written) override
    {
        if (!Step(kDurableReplaceWrite))
        {
            DurableReplaceCalls::Write(file, data, size / 2, written);
            errno = EIO;
            return false;
        }
        return DurableReplaceCalls::Write(file, data, size, written);
    }
    bool SyncFile(int file) override { return Step(kDurableReplaceSyncFile) && DurableReplaceCalls::SyncFile(file); }
    bool Close(int file) override
    {
        // The descriptor is closed in any case, so that no test leaks one.
        const bool closed = DurableReplaceCalls::Close(file);
        return Step(kDurableReplaceClose) && closed;
    }
    bool Rename(const char* from, const char* to) override
    {
        return Step(kDurableReplaceRename) && DurableReplaceCalls::Rename(from, to);
    }
    bool SyncFolder(const char* folder) override
    {
        return Step(kDurableReplaceSyncFolder) && DurableReplaceCalls::SyncFolder(folder);
    }
    bool Remove(const char* path) override
    {
        m_Log.push_back(kDurableReplaceStepCount);
        return !m_Dead && DurableReplaceCalls::Remove(path);
    }

    // The steps in the order they ran; kDurableReplaceStepCount for a removal.
    std::vector<DurableReplaceStep> m_Log;

private:
    bool Step(DurableReplaceStep step)
    {
        m_Log.push_back(step);
        if (m_Dead)
            return false;
        if (step != m_FailAt)
            return true;
        m_Dead = m_Crash;
        errno = EIO;
        return false;
    }

    DurableReplaceStep m_FailAt;
    bool m_Crash;
    bool m_Dead = false;
};

class DurableReplaceFixture
{
public:
    DurableReplaceFixture()
    {
        char pattern[] = "/tmp/kavex-durable-XXXXXX";
        m_Root = mkdtemp(pattern);
        m_Path = m_Root + "/store";
    }
    ~DurableReplaceFixture() { nftw(m_Root.c_str(), RemoveDurableReplaceEntry, 16, FTW_DEPTH | FTW_PHYS); }

    void WriteOld(const core::string& text) const
    {
        FILE* file = fopen(m_Path.c_str(), "wb");
        fwrite(text.c_str(), 1, text.size(), file);
        fclose(file);
    }
    // The file's bytes; "<missing>" when there is none.
    core::string Contents() const
    {
        FILE* file = fopen(m_Path.c_str(), "rb");
        if (file == nullptr)
            return "<missing>";
        core::string text;
        int c;
        while ((c = fgetc(file)) != EOF)
            text += static_cast<char>(c);
        fclose(file);
        return text;
    }
    // The names in the folder other than the store itself.
    std::vector<core::string> Others() const
    {
        std::vector<core::string> names;
        DIR* folder = opendir(m_Root.c_str());
        while (dirent* entry = readdir(folder))
        {
            const core::string name(entry->d_name);
            if (name != "." && name != ".." && name != "store")
                names.push_back(name);
        }
        closedir(folder);
        return names;
    }

    core::string m_Root;
    core::string m_Path;
};

core::string LargeText(char fill)
{
    // Larger than a page, so that half a write is a visibly short file.
    return core::string(10000, fill) + "\nend\n";
}
} // namespace

INTEGRATION_TEST_SUITE(DurableReplace)
{
    TEST_FIXTURE(DurableReplaceFixture, Success_FlushesTheFileBeforeTheRenameAndTheFolderAfterIt)
    {
        WriteOld("old");
        FaultyReplaceCalls calls;
        const core::string text = LargeText('n');
        core::string error;
        CHECK(ReplaceFileDurably(m_Path, text.c_str(), text.size(), kPrivateFileMode, &error, &calls));
        CHECK_EQUAL("", error);
        CHECK(Contents() == text);
        CHECK(Others().empty());
        const DurableReplaceStep order[] = {kDurableReplaceCreate, kDurableReplaceWrite,  kDurableReplaceSyncFile,
                                            kDurableReplaceClose,  kDurableReplaceRename, kDurableReplaceSyncFolder};
        CHECK_EQUAL(sizeof(order) / sizeof(order[0]), calls.m_Log.size());
        for (size_t i = 0; i < calls.m_Log.size() && i < sizeof(order) / sizeof(order[0]); ++i)
            CHECK_EQUAL(order[i], calls.m_Log[i]);
    }

    TEST_FIXTURE(DurableReplaceFixture, LocalDisk_KeepsTheModeAskedFor_AndWritesEmptyFiles)
    {
        const mode_t mask = umask(022);
        CHECK(ReplaceFileDurably(m_Path, "private", 7, kPrivateFileMode));
        struct stat info;
        CHECK(stat(m_Path.c_str(), &info) == 0);
        CHECK_EQUAL(0600u, info.st_mode & 0777u);
        CHECK(ReplaceFileDurably(m_Path, "", 0, kSharedFileMode));
        CHECK(stat(m_Path.c_str(), &info) == 0);
        CHECK_EQUAL(0644u, info.st_mode & 0777u);
        CHECK_EQUAL("", Contents());
        umask(mask);
        CHECK(Others().empty());
    }

    TEST_FIXTURE(DurableReplaceFixture, MissingFolder_IsRefusedWithTheStepAndThePath)
    {
        core::string error;
        const core::string path = m_Root + "/missing/store";
        CHECK(!ReplaceFileDurably(path, "x", 1, kPrivateFileMode, &error));
        CHECK_EQUAL(core::string("creating the temporary file failed for '") + path + "': " + strerror(ENOENT), error);
    }

    // A failure or a crash at each step, over an old file and over none:
    // the path holds the old file or the new one whole, never a short one;
    // a failure leaves no temporary file and one line naming the step, the
    // path and the error.
    TEST_FIXTURE(DurableReplaceFixture, FailureOrCrashAtEachStep_LeavesTheOldOrTheNewFileWhole)
    {
        struct Case
        {
            DurableReplaceStep step;
            bool newFileInPlace; // the step comes after the rename
        };
        const Case cases[] = {
            {kDurableReplaceCreate, false}, {kDurableReplaceWrite, false},  {kDurableReplaceSyncFile, false},
            {kDurableReplaceClose, false},  {kDurableReplaceRename, false}, {kDurableReplaceSyncFolder, true},
        };
        const core::string oldText = LargeText('o');
        const core::string newText = LargeText('n');
        for (const Case& c : cases)
        {
            for (int hadOld = 0; hadOld < 2; ++hadOld)
            {
                for (int crash = 0; crash < 2; ++crash)
                {
                    const char* name = DurableReplaceStepName(c.step);
                    unlink(m_Path.c_str());
                    for (const core::string& other : Others())
                        unlink((m_Root + "/" + other).c_str());
                    if (hadOld)
                        WriteOld(oldText);

                    FaultyReplaceCalls calls(c.step, crash != 0);
                    core::string error;
                    CHECK_MSG(
                        !ReplaceFileDurably(m_Path, newText.c_str(), newText.size(), kPrivateFileMode, &error, &calls),
                        name);
                    const core::string expected = c.newFileInPlace ? newText : hadOld ? oldText : "<missing>";
                    CHECK_MSG(Contents() == expected, name);
                    // Nothing runs past the failed step but the close and
                    // the clean-up.
                    for (const DurableReplaceStep ran : calls.m_Log)
                        CHECK_MSG(ran <= c.step || ran == kDurableReplaceClose || ran == kDurableReplaceStepCount,
                                  name);
                    if (crash)
                        continue;
                    CHECK_MSG(Others().empty(), name);
                    const core::string wanted = core::string(name) + " failed for '" + m_Path + "': " + strerror(EIO);
                    CHECK_EQUAL(wanted, error);
                }
            }
        }
    }
}

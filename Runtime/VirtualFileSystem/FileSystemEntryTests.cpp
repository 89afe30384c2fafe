#include <string>

#include "Runtime/Testing/FileSystemChecks.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemTestHandler.h"

namespace
{
class EntryFixture : public TestFixtureWithFileSystemSupport
{
public:
    core::string Absolute(const char* relative) const { return GetTemporaryRoot() + "/" + relative; }
};

// A directory whose absolute path is exactly kMaxPathLength characters,
// below the test folder, in levels short enough for the disk.
core::string MakeFolderOfMaximalPathLength(const core::string& root)
{
    core::string path = root;
    while (path.size() < kMaxPathLength)
    {
        const size_t room = kMaxPathLength - path.size() - 1;
        path += "/" + core::string(room < 200 ? room : 200, 'n');
        if (kMaxPathLength - path.size() == 1)
            path = core::string(path.c_str(), path.size() - 1) + "nn"; // no empty last level
    }
    CreateDirectoryRecursive(path);
    return path;
}
} // namespace

INTEGRATION_TEST_SUITE(FileSystemEntry)
{
    TEST_FIXTURE(EntryFixture, CreateAsFile_CreatesAVisibleFileAndNeverEmptiesOne)
    {
        const std::string longName(128, 'f');
        FileSystemEntry created(Absolute(longName.c_str()));
        CHECK(created.CreateAsFile());
        CHECK(created.Exists());
        CHECK(!created.IsDir());
        CHECK(!created.IsHidden());

        CreateFile("kept.txt", "contents");
        FileSystemEntry existing(Absolute("kept.txt"));
        CHECK(existing.CreateAsFile());
        CHECK_FILE_CONTAINS("kept.txt", "contents");

        CHECK(existing.Delete(false));
        CHECK(!existing.Exists());
    }

    TEST_FIXTURE(EntryFixture, Parent_IsTheEnclosingDirectory)
    {
        CreateFile("folder/file.txt", "");
        const FileSystemEntry file(Absolute("folder/file.txt"));
        FileSystemEntry parent;
        CHECK(file.Parent(&parent));
        CHECK_EQUAL(Absolute("folder"), core::string(parent.Path()));
        CHECK(parent.IsDir());
        CHECK(parent.m_handler == GetFileSystem().LocalFileSystem());
    }

    TEST_FIXTURE(EntryFixture, Lock_IsExclusiveAndHandsTheFileToAnAccessor)
    {
        CreateFile("locked.bin", "");
        FileSystemEntry first(Absolute("locked.bin"));
        FileSystemEntry second(Absolute("locked.bin"));
        CHECK(first.Lock(kExclusive));
        CHECK(first.IsLocked());
        CHECK(!second.Lock(kExclusive)); // never waits
        CHECK(first.Lock(kNoLock));
        CHECK(second.Lock(kExclusive));
        CHECK(second.Lock(kNoLock));

        FileAccessor accessor;
        CHECK(first.Lock(kExclusive, &accessor));
        const char data[20] = "nineteen characters";
        uint64_t written = 0;
        CHECK(accessor.Write(sizeof(data), data, &written));
        CHECK_EQUAL(20u, written);
        CHECK(!accessor.IsOpened());
        CHECK(accessor.Close()); // leaves the file to the entry
        CHECK(first.IsLocked());
        CHECK(first.Lock(kNoLock));
        CHECK(!first.IsLocked());
        CHECK_EQUAL(20u, first.Size());
    }

    TEST_FIXTURE(EntryFixture, AtomicMove_AcrossHandlersIsACrossDeviceError)
    {
        CreateFile("source.txt", "s");
        FileSystemTestHandler other("test:");
        other.AddDirectory("test:/folder");
        FileSystemEntry source(Absolute("source.txt"));
        FileSystemEntry destination("test:/folder/moved.txt", other);
        CHECK(!source.AtomicMove(destination));
        CHECK_EQUAL(kFileSystemErrorCrossDevice, source.m_error);
        CHECK_FILE_EXISTS("source.txt");

        FileSystemEntry renamed(Absolute("renamed.txt"));
        CHECK(source.AtomicMove(renamed));
        CHECK_FILE_CONTAINS("renamed.txt", "s");
    }

    TEST(Filename_IsTheLastComponentOfThePath)
    {
        struct Case
        {
            const char* path;
            const char* name;
        };
        const Case cases[] = {
            {"TestFolder/Nested/nestedFile.ext", "nestedFile.ext"},
            {"file.ext", "file.ext"},
            {"/folder/", ""},
            {"", ""},
        };
        FileSystemTestHandler handler("");
        for (const Case& c : cases)
            CHECK_EQUAL(c.name, std::string(FileSystemEntry(c.path, handler).Filename()));
        // Separators are stored as '/' whatever the caller wrote.
        const FileSystemEntry backslashes("a\\b\\c.txt", handler);
        CHECK_EQUAL("a/b/c.txt", std::string(backslashes.Path()));
        CHECK_EQUAL("c.txt", std::string(backslashes.Filename()));
    }

    TEST_FIXTURE(EntryFixture, Copies_EqualTheirOriginal)
    {
        const core::string folder = GetFileSystem().GetUserAppDataFolder();
        const FileSystemEntry entry(folder);
        CHECK_EQUAL(folder, core::string(entry.Path()));
        const FileSystemEntry constructed(entry);
        FileSystemEntry assigned;
        assigned = entry;
        CHECK(constructed == entry);
        CHECK(assigned == entry);
        CHECK(assigned == constructed);
        CHECK(FileSystemEntry(folder + "/x") != entry);
        FileSystemTestHandler other("");
        CHECK(FileSystemEntry(folder.c_str(), other) != entry); // same path, other handler
    }

    TEST_FIXTURE(EntryFixture, UnsetEntry_AnswersNothingAndTouchesNothing)
    {
        FileSystemEntry unset;
        FileSystemEntry target;
        FileAccessor accessor;
        Hash128 hash(1, 2, 3, 4);
        CHECK(!unset.IsSet());
        CHECK(!unset.Exists());
        CHECK(!unset.IsDir());
        CHECK(!unset.FolderExists());
        CHECK(!unset.IsHidden());
        CHECK(!unset.IsSymLink());
        CHECK(!unset.IsLocked());
        CHECK(!unset.IsLocal());
        CHECK_EQUAL(0u, unset.Size());
        CHECK_EQUAL(0, unset.LastModified().ticks);
        CHECK(!unset.GetAssetGUID().IsValid());
        CHECK(!unset.Target(target));
        CHECK(!unset.HasFastHash(hash));
        CHECK(hash == Hash128());
        CHECK(!unset.CreateAsFile());
        CHECK(!unset.CreateAsDir());
        CHECK(!unset.Delete(true));
        CHECK(!unset.MoveToTrash());
        CHECK(!unset.Touch());
        CHECK(!unset.SetFlags(kAllFileFlags, 0));
        CHECK(!unset.MakeLocal(false));
        CHECK(!unset.Lock(kExclusive, &accessor));
        CHECK(!unset.Parent(&target));
        CHECK(!target.IsSet());
    }

    TEST_FIXTURE(EntryFixture, OverlongPath_NeverReachesTheSiblingItsCutWouldName)
    {
        // Cut to its first kMaxPathLength characters, this path would name
        // an existing folder that a recursive delete then removes.
        const core::string sibling = MakeFolderOfMaximalPathLength(GetTemporaryRoot());
        CHECK_EQUAL(kMaxPathLength, sibling.size());
        const core::string overlong = sibling + "-other";

        FileSystemEntry entry(overlong);
        CHECK(!entry.IsSet());
        CHECK_EQUAL("", std::string(entry.Path()));
        CHECK_EQUAL(kFileSystemErrorPathTooLong, entry.m_error);
        CHECK(!entry.Delete(true));
        CHECK(!GetFileSystem().Delete(overlong.c_str(), true));
        CHECK(!entry.Set(overlong.c_str()));
        dynamic_array<FileEntryInfo> listing;
        CHECK(!GetFileSystem().Enumerate(overlong.c_str(), &listing, true, kEnumerateAll));
        CHECK(listing.empty());
        CHECK_DIRECTORY_EXISTS(sibling);
    }

    TEST_FIXTURE(EntryFixture, LocalEntries_HaveNoFastHash)
    {
        CreateFile("hashed.txt", "h");
        FileSystemEntry local(Absolute("hashed.txt"));
        Hash128 hash(1, 2, 3, 4);
        CHECK(local.IsLocal());
        CHECK(!local.HasFastHash(hash));
        CHECK(hash == Hash128());
        // IsLocal asks the disk, whatever serves the entry.
        FileSystemTestHandler other("");
        CHECK(FileSystemEntry(Absolute("hashed.txt").c_str(), other).IsLocal());
        CHECK(!FileSystemEntry("nowhere:/x", other).IsLocal());
    }
}

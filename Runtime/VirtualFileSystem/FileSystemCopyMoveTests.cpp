#include <string>

#include "Runtime/Testing/Testing.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/Posix/LocalFileSystemTestFixture.h"

using LocalFileSystemTesting::EntryFor;
using LocalFileSystemTesting::FaultyLocalFileSystem;
using LocalFileSystemTesting::LocalFileSystemFixture;
using LocalFileSystemTesting::MountedHandler;
using LocalFileSystemTesting::ScratchTree;

namespace
{
// A tree in the fixture's folder on /tmp and a second one on /dev/shm, a
// different device, so that moves between them really copy.
class CopyMoveFixture : public LocalFileSystemFixture
{
public:
    CopyMoveFixture() : m_Other("/dev/shm") {}

    FileSystemEntry Here(const std::string& relative) { return EntryFor(Path(relative)); }
    FileSystemEntry There(const std::string& relative) { return EntryFor(m_Other.Path(relative)); }

    // "t": a file, and a folder with a file.
    void MakeSampleTree(const ScratchTree& tree, const std::string& relative)
    {
        tree.MakeFolders(relative + "/sub");
        tree.MakeFile(relative + "/file", "top");
        tree.MakeFile(relative + "/sub/file", "nested");
    }
    bool HoldsSampleTree(const ScratchTree& tree, const std::string& relative)
    {
        return tree.Contents(relative + "/file") == "top" && tree.Contents(relative + "/sub/file") == "nested";
    }
    // Ten files, the odd-numbered ones 1,024 bytes long, the others empty.
    void MakeTenFiles(const ScratchTree& tree, const std::string& relative)
    {
        tree.MakeFolder(relative);
        for (int i = 0; i < 10; ++i)
            tree.MakeFile(relative + "/file" + std::to_string(i), std::string(i % 2 ? 1024 : 0, char('a' + i)));
    }
    bool HoldsTenFiles(const ScratchTree& tree, const std::string& relative)
    {
        bool ok = true;
        for (int i = 0; i < 10; ++i)
            ok =
                ok &&
                tree.Contents(relative + "/file" + std::to_string(i)) == std::string(i % 2 ? 1024 : 0, char('a' + i)) &&
                tree.IsFile(relative + "/file" + std::to_string(i));
        return ok;
    }

    ScratchTree m_Other;
};
} // namespace

UNIT_TEST_SUITE(FileSystemCopyMove)
{
    TEST_FIXTURE(CopyMoveFixture, CopyTo_FilesAndTrees)
    {
        MakeFile("file", "data");
        FileSystemEntry file = Here("file"), created = Here("created");
        CHECK(file.CopyTo(created, kCopyMoveFlagOverwrite));
        CHECK_EQUAL(std::string("data"), Contents("created"));

        MakeFile("empty");
        FileSystemEntry empty = Here("empty"), emptyCopy = Here("emptyCopy");
        CHECK(empty.CopyTo(emptyCopy, kCopyMoveFlagNone));
        CHECK(IsFile("emptyCopy"));
        CHECK_EQUAL(std::string(), Contents("emptyCopy"));

        // An overwrite replaces the destination; without it the copy merges.
        MakeSampleTree(*this, "tree");
        MakeFolder("replaced");
        MakeFile("replaced/junk");
        MakeFolder("merged");
        MakeFile("merged/mine", "mine");
        FileSystemEntry tree = Here("tree"), replaced = Here("replaced"), merged = Here("merged");
        CHECK(tree.CopyTo(replaced, kCopyMoveFlagOverwrite));
        CHECK(HoldsSampleTree(*this, "replaced") && IsFolder("replaced/sub") && !Exists("replaced/junk"));
        CHECK(tree.CopyTo(merged, kCopyMoveFlagNone));
        CHECK(HoldsSampleTree(*this, "merged") && Contents("merged/mine") == "mine");

        MakeFile("old", "old");
        FileSystemEntry old = Here("old");
        CHECK(file.CopyTo(old, kCopyMoveFlagSkipExisting));
        CHECK_EQUAL(std::string("old"), Contents("old"));
        CHECK(file.CopyTo(old, kCopyMoveFlagNone));
        CHECK_EQUAL(std::string("data"), Contents("old"));

        FileSystemEntry unset, nowhere = Here("nowhere");
        CHECK(!unset.CopyTo(nowhere, kCopyMoveFlagOverwrite));
        CHECK(!file.CopyTo(unset, kCopyMoveFlagOverwrite));
        CHECK(!Exists("nowhere"));
        CHECK_EQUAL(std::string("data"), Contents("file"));
    }

    // Copying into the source itself would never end (or, with an
    // overwrite, delete the source first); each case leaves the tree intact.
    PARAMETRIC_TEST_SOURCE(CopyTo_RefusesItsOwnTree, (const char*, const char*, FileSystemCopyMoveFlags))
    {
        testCase.WithValues("tree", "tree", kCopyMoveFlagNone);
        testCase.WithValues("tree", "tree", kCopyMoveFlagOverwrite);
        testCase.WithValues("tree", "tree/inner", kCopyMoveFlagNone);
        testCase.WithValues("tree", "tree/sub/deeper", kCopyMoveFlagOverwrite);
        testCase.WithValues("tree/sub", "tree", kCopyMoveFlagOverwrite);
        testCase.WithValues("tree", "alias/inner", kCopyMoveFlagNone);
        testCase.WithValues("alias", "tree/inner", kCopyMoveFlagNone);
        testCase.WithValues("tree/file", "tree/file", kCopyMoveFlagNone);
        testCase.WithValues("tree/file", "alias/file", kCopyMoveFlagOverwrite);
    }
    PARAMETRIC_TEST_FIXTURE(CopyMoveFixture, CopyTo_RefusesItsOwnTree,
                            (const char* source, const char* destination, FileSystemCopyMoveFlags flags))
    {
        MakeSampleTree(*this, "tree");
        MakeLink("tree", "alias");
        FileSystemEntry from = Here(source), to = Here(destination);
        CHECK(!from.CopyTo(to, flags));
        CHECK(HoldsSampleTree(*this, "tree"));
        CHECK(!Exists("tree/inner") && !Exists("tree/sub/deeper"));
    }

    TEST_FIXTURE(CopyMoveFixture, CopyTo_StopsAtLinksThatLeadBackUp)
    {
        MakeSampleTree(*this, "tree");
        MakeLink("..", "tree/sub/up");
        FileSystemEntry tree = Here("tree"), copy = There("copy");
        CHECK(!tree.CopyTo(copy, kCopyMoveFlagNone));
        CHECK(!m_Other.Exists("copy/sub/up/sub")); // stopped at once, not at the longest path

        // A link out of the tree is no cycle: what it points at is copied.
        MakeFolder("outside");
        MakeFile("outside/file", "outside");
        MakeSampleTree(*this, "linked");
        MakeLink("../outside", "linked/out");
        FileSystemEntry linked = Here("linked"), linkedCopy = There("linkedCopy");
        CHECK(linked.CopyTo(linkedCopy, kCopyMoveFlagNone));
        CHECK(m_Other.IsFolder("linkedCopy/out"));
        CHECK_EQUAL(std::string("outside"), m_Other.Contents("linkedCopy/out/file"));
    }

    // Between two handlers the copy goes through accessors, a chunk of
    // 65,536 bytes at a time: 65,537 bytes take two reads.
    TEST_FIXTURE(CopyMoveFixture, CopyTo_AcrossHandlersInChunks)
    {
        FaultyLocalFileSystem counting(m_Other.Root());
        MountedHandler mounted(counting);
        std::string bytes(65537, 'x');
        bytes[65536] = 'y';
        m_Other.MakeFile("big", bytes);
        FileSystemEntry big = There("big"), copy = Here("copy");
        CHECK(big.m_handler == &counting && copy.m_handler != &counting);
        CHECK(big.CopyTo(copy, kCopyMoveFlagNone));
        CHECK(Contents("copy") == bytes);
        CHECK_EQUAL(2, counting.m_Reads);
    }

    TEST_FIXTURE(CopyMoveFixture, Move_OnOneDevice)
    {
        MakeFile("file", "data");
        FileSystemEntry file = Here("file"), moved = Here("moved");
        CHECK(file.Move(moved, kCopyMoveFlagReplaceWithBackup));
        CHECK(!Exists("file"));
        CHECK_EQUAL(std::string("data"), Contents("moved"));

        MakeTenFiles(*this, "ten");
        FileSystemEntry ten = Here("ten"), target = Here("target");
        CHECK(ten.Move(target, kCopyMoveFlagReplaceWithBackup));
        CHECK(!Exists("ten"));
        CHECK(HoldsTenFiles(*this, "target"));

        FileSystemEntry upper = Here("Target"), lower = Here("moved"), upperFile = Here("MOVED");
        CHECK(target.Move(upper, kCopyMoveFlagReplaceWithBackup));
        CHECK(HoldsTenFiles(*this, "Target"));
        CHECK(lower.Move(upperFile, kCopyMoveFlagReplaceWithBackup));
        CHECK(IsFile("MOVED"));
    }

    TEST_FIXTURE(CopyMoveFixture, Move_AcrossDevicesCopiesAndRemovesTheSource)
    {
        MakeTenFiles(*this, "ten");
        FileSystemEntry ten = Here("ten"), target = There("target");
        CHECK(ten.Move(target, kCopyMoveFlagReplaceWithBackup));
        CHECK(!Exists("ten") && !Exists("ten.tmp"));
        CHECK(HoldsTenFiles(m_Other, "target"));

        m_Other.MakeFile("single", "single");
        FileSystemEntry single = There("single"), arrived = Here("arrived");
        CHECK(single.Move(arrived, kCopyMoveFlagNone));
        CHECK(!m_Other.Exists("single"));
        CHECK_EQUAL(std::string("single"), Contents("arrived"));
    }

    // From the local disk into the memory file system: no rename crosses
    // handlers, so the move copies through accessors and then deletes.
    TEST_FIXTURE(CopyMoveFixture, Move_FromTheDiskIntoMemory)
    {
        MemoryFileSystem* memory = GetFileSystem().MountMemoryFileSystem();
        CHECK(memory != nullptr);
        MakeTenFiles(*this, "ten");
        FileSystemEntry parent = EntryFor("mem://parentDirectory");
        CHECK(parent.CreateAsDir());
        FileSystemEntry ten = Here("ten"), target = EntryFor("mem://parentDirectory/target");
        CHECK(target.m_handler != ten.m_handler);
        CHECK(ten.Move(target, kCopyMoveFlagReplaceWithBackup));
        CHECK(!Exists("ten") && !Exists("ten.tmp"));

        dynamic_array<FileEntryInfo> list(kMemDynamicArray);
        CHECK(GetFileSystem().Enumerate("mem://parentDirectory/target", &list, false, kEnumerateAll));
        CHECK_EQUAL(10u, list.size());
        uint64_t bytes = 0;
        for (const FileEntryInfo& info : list)
            bytes += EntryFor(info.m_path).Size();
        CHECK_EQUAL(5u * 1024u, bytes);
        GetFileSystem().Delete("mem://parentDirectory", true);
        GetFileSystem().UnmountMemoryFileSystem();
    }

    TEST_FIXTURE(CopyMoveFixture, Move_OntoAnExistingNonEmptyFolderChangesNothing)
    {
        MakeSampleTree(*this, "source");
        MakeFolder("occupied");
        MakeFile("occupied/mine", "mine");
        FileSystemEntry source = Here("source"), occupied = Here("occupied");
        CHECK(!source.Move(occupied, kCopyMoveFlagNone));
        CHECK(source.m_error != kFileSystemErrorCrossDevice && source.m_error != kFileSystemErrorNotSupported);
        CHECK(HoldsSampleTree(*this, "source"));
        CHECK_EQUAL(std::string("mine"), Contents("occupied/mine"));
        CHECK(!Exists("occupied/file"));
    }

    // The old destination is kept aside under a name nothing else uses, and
    // removed once the move succeeded.
    TEST_FIXTURE(CopyMoveFixture, Move_WithBackupNeverReplacesAFile)
    {
        MakeFile("destination", "old");
        MakeFile("destination.bak", "someone else's");
        m_Other.MakeFile("source", "new");
        FileSystemEntry source = There("source"), destination = Here("destination");
        CHECK(source.Move(destination, kCopyMoveFlagReplaceWithBackup));
        CHECK_EQUAL(std::string("new"), Contents("destination"));
        CHECK_EQUAL(std::string("someone else's"), Contents("destination.bak"));
        CHECK(!Exists("destination.bak1"));
        CHECK(!m_Other.Exists("source"));
    }

    TEST_FIXTURE(CopyMoveFixture, Move_RestoresTheBackupWhenCopyingFails)
    {
        FaultyLocalFileSystem faulty(Root());
        faulty.m_FailWriteOf = "/destination";
        MountedHandler mounted(faulty);
        MakeFile("destination", "old");
        m_Other.MakeFile("source", "new");
        FileSystemEntry source = There("source"), destination = Here("destination");
        CHECK(destination.m_handler == &faulty);
        CHECK(!source.Move(destination, kCopyMoveFlagReplaceWithBackup));
        CHECK_EQUAL(std::string("old"), Contents("destination"));
        CHECK(!Exists("destination.bak"));
        CHECK_EQUAL(std::string("new"), m_Other.Contents("source"));
    }

    TEST_FIXTURE(CopyMoveFixture, Move_FailsBeforeCopyingWhenTheBackupCannotBeMade)
    {
        FaultyLocalFileSystem faulty(Root());
        faulty.m_AtomicMoveError = kFileSystemErrorNotSupported;
        MountedHandler mounted(faulty);
        MakeFile("destination", "old");
        m_Other.MakeFile("source", "new");
        FileSystemEntry source = There("source"), destination = Here("destination");
        CHECK(!source.Move(destination, kCopyMoveFlagReplaceWithBackup));
        CHECK_EQUAL(kFileSystemErrorNotSupported, destination.m_error);
        CHECK_EQUAL(std::string("old"), Contents("destination"));
        CHECK_EQUAL(std::string("new"), m_Other.Contents("source"));
    }

    TEST_FIXTURE(CopyMoveFixture, Move_ReportsABackupItCannotDelete)
    {
        FaultyLocalFileSystem faulty(Root());
        faulty.m_FailDeleteOf = ".bak";
        MountedHandler mounted(faulty);
        MakeFile("destination", "old");
        m_Other.MakeFile("source", "new");
        FileSystemEntry source = There("source"), destination = Here("destination");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unable to delete backup after file move operation");
        CHECK(source.Move(destination, kCopyMoveFlagReplaceWithBackup));
        CHECK_EQUAL(std::string("new"), Contents("destination"));
        CHECK_EQUAL(std::string("old"), Contents("destination.bak"));
    }

    // A failed move removes what its copy made and nothing that was there
    // before it.
    TEST_FIXTURE(CopyMoveFixture, MoveByCopying_RemovesOnlyWhatItCopied)
    {
        FaultyLocalFileSystem faulty(Root());
        faulty.m_FailWriteOf = "/b.txt";
        MountedHandler mounted(faulty);
        MakeFolder("destination");
        MakeFile("destination/mine.txt", "mine");
        m_Other.MakeFolders("source/new");
        m_Other.MakeFile("source/a.txt", "a");
        m_Other.MakeFile("source/b.txt", "b");
        m_Other.MakeFile("source/new/c.txt", "c");
        FileSystemEntry source = There("source"), destination = Here("destination");
        CHECK(!source.Move(destination, kCopyMoveFlagNone));
        CHECK_EQUAL(std::string("mine"), Contents("destination/mine.txt"));
        CHECK(!Exists("destination/a.txt") && !Exists("destination/b.txt") && !Exists("destination/new"));
        CHECK_EQUAL(std::string("b"), m_Other.Contents("source/b.txt"));

        m_Other.MakeFile("b.txt", "single");
        FileSystemEntry single = There("b.txt"), singleDestination = Here("b.txt");
        CHECK(!single.Move(singleDestination, kCopyMoveFlagNone));
        CHECK(!Exists("b.txt"));
        CHECK(m_Other.IsFile("b.txt"));
    }

    // A file that cannot be deleted stays the only copy: the one just made
    // is removed again.
    TEST_FIXTURE(CopyMoveFixture, MoveByCopying_KeepsOnlyAFileSourceItCannotDelete)
    {
        FaultyLocalFileSystem faulty(Root());
        faulty.m_FailDeleteOf = "/pinned";
        MountedHandler mounted(faulty);
        MakeFile("pinned", "data");
        FileSystemEntry source = Here("pinned"), destination = There("pinned");
        CHECK(!source.Move(destination, kCopyMoveFlagReplaceWithBackup));
        CHECK_EQUAL(std::string("data"), Contents("pinned"));
        CHECK(!m_Other.Exists("pinned"));
    }

    // The source tree is moved aside and then deleted; when the deletion
    // stops half-way, the source is copied back from the complete copy.
    TEST_FIXTURE(CopyMoveFixture, MoveByCopying_CopiesBackASourceItCannotDelete)
    {
        FaultyLocalFileSystem faulty(Root());
        faulty.m_FailDeleteOf = "/stuck";
        MountedHandler mounted(faulty);
        MakeFolder("source");
        MakeFile("source/free1", "1");
        MakeFile("source/stuck", "s");
        MakeFile("source/free2", "2");
        FileSystemEntry source = Here("source"), destination = There("destination");
        CHECK(!source.Move(destination, kCopyMoveFlagNone));
        const char* names[] = {"free1", "stuck", "free2"};
        for (const char* name : names)
        {
            CHECK(IsFile(std::string("source/") + name));
            CHECK(m_Other.IsFile(std::string("destination/") + name));
        }
        CHECK(IsFile("source.tmp/stuck"));
        CHECK(!Exists("source.tmp/free1"));
    }

    TEST_FIXTURE(CopyMoveFixture, MoveByCopying_ReportsACopyBackThatFails)
    {
        FaultyLocalFileSystem faulty(Root());
        faulty.m_FailDeleteOf = "/stuck";
        faulty.m_FailWriteOf = "/source/";
        MountedHandler mounted(faulty);
        MakeFolder("source");
        MakeFile("source/stuck", "s");
        MakeFile("source/free", "f");
        FileSystemEntry source = Here("source"), destination = There("destination");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Error while rolling data back");
        CHECK(!source.Move(destination, kCopyMoveFlagNone));
        CHECK(m_Other.IsFile("destination/free") && m_Other.IsFile("destination/stuck"));
    }

    TEST_FIXTURE(CopyMoveFixture, MoveByCopying_FailsWhenTheTemporaryPathIsTaken)
    {
        MakeSampleTree(*this, "source");
        MakeFolder("source.tmp");
        MakeFile("source.tmp/left", "left over");
        FileSystemEntry source = Here("source"), destination = Here("destination");
        CHECK(!source.MoveByCopying(destination, kCopyMoveFlagNone));
        CHECK(!Exists("destination"));
        CHECK(HoldsSampleTree(*this, "source"));
        CHECK_EQUAL(std::string("left over"), Contents("source.tmp/left"));
    }
}

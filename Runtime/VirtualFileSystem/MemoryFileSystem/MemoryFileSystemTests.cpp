#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

namespace
{
std::vector<uint8_t> MemoryFileSystemPattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 13 + (i >> 10));
    return bytes;
}

// One instance under the file system's own root, and entries bound to it.
struct MemoryFileSystemFixture
{
    MemoryFileSystem fs;

    MemoryFileSystemFixture() : fs(kMemoryFileSystemMountPoint) {}

    FileSystemEntry Entry(const char* path) { return FileSystemEntry(path, fs); }

    bool WriteFile(const char* path, const void* bytes, size_t size)
    {
        FileSystemEntry entry = Entry(path);
        uint64_t written = 0;
        const bool ok = fs.Open(entry, kWritePermission, kNormalBehavior) && fs.Write(entry, size, bytes, &written) &&
                        written == size;
        fs.Close(entry);
        return ok;
    }
    bool WriteFile(const char* path, const std::string& text) { return WriteFile(path, text.data(), text.size()); }

    std::string ReadFile(const char* path)
    {
        FileSystemEntry entry = Entry(path);
        if (!fs.Open(entry, kReadPermission, kNormalBehavior))
            return "<not opened>";
        std::string text(static_cast<size_t>(fs.Size(entry)), '\0');
        uint64_t read = 0;
        fs.Read(entry, 0, text.size(), &text[0], &read);
        fs.Close(entry);
        text.resize(static_cast<size_t>(read));
        return text;
    }

    // The listed paths, in order.
    std::vector<std::string> List(const char* path, bool recursive, FileEnumerationFlag flags = kEnumerateAll)
    {
        dynamic_array<FileEntryInfo> list;
        void* cookie = nullptr;
        fs.Enumerate(path, &list, recursive, &cookie, flags);
        std::vector<std::string> paths;
        for (const FileEntryInfo& info : list)
            paths.push_back(std::string(info.m_path) + (info.m_isDir ? "/" : ""));
        return paths;
    }

    // Every existing path of the table, as listed from the root.
    std::vector<std::string> Everything() { return List("", true); }
};

std::string JoinedPaths(const std::vector<std::string>& paths)
{
    std::string text;
    for (const std::string& path : paths)
        text += (text.empty() ? "" : " ") + path;
    return text;
}
} // namespace

UNIT_TEST_SUITE(MemoryFileSystem)
{
    TEST_FIXTURE(MemoryFileSystemFixture, NewInstance_HoldsOnlyTheRoot_UnderEverySpellingOfIt)
    {
        CHECK(fs.IsEmpty());
        CHECK_EQUAL(std::string("mem:"), std::string(fs.GetRoot().c_str()));
        for (const char* root : {"", "/", "mem:", "mem:/"})
        {
            CHECK(fs.Exists(Entry(root)));
            CHECK(fs.IsDir(Entry(root)));
        }
        FileSystemEntry root = Entry("mem:/");
        CHECK(!fs.Delete(root, true));
        FileSystemEntry file = Entry("x");
        CHECK(fs.CreateAsFile(file));
        CHECK(!fs.IsEmpty());
        CHECK_EQUAL(std::string("Memory"), std::string(fs.Name()));
    }

    PARAMETRIC_TEST_SOURCE(Key_IsTheCaseFoldedPathBelowTheRoot, (const char*, const char*))
    {
        testCase.WithValues("mem:/Foo/Bar/", "foo/bar");
        testCase.WithValues("mem:", "");
        testCase.WithValues("/", "");
        testCase.WithValues("//Foo", "foo");
        testCase.WithValues("a//", "a/");        // one trailing '/' only
        testCase.WithValues("A//./B", "a//./b"); // nothing else is normalised
        testCase.WithValues("MEM:/x", "mem:/x"); // the root is found case-sensitively
        testCase.WithValues("x/mem:/Y", "y");    // anywhere in the path
        testCase.WithValues("A\\B\xC3\x84", "a\\b\xC3\x84");
    }

    PARAMETRIC_TEST(Key_IsTheCaseFoldedPathBelowTheRoot, (const char* path, const char* key))
    {
        MemoryFileSystem fs(kMemoryFileSystemMountPoint);
        core::string computed;
        fs.GetRelativeCaseInsensitivePath(path, computed);
        CHECK_EQUAL(std::string(key), std::string(computed.c_str()));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, PathsDifferingInLetterCase_NameOneNode_ListedInTheCaseMade)
    {
        CHECK(WriteFile("Folder/File.TXT", "abc"));
        CHECK(fs.Exists(Entry("folder/file.txt")));
        CHECK_EQUAL(std::string("abc"), ReadFile("FOLDER/FILE.txt"));
        CHECK(!fs.CreateAsFile(Entry("folder/FILE.TXT").Data()));
        CHECK_EQUAL(std::string("Folder/File.TXT"), JoinedPaths(Everything()));
        // Absolute paths are listed with the root in front.
        CHECK_EQUAL(std::string("mem:/Folder/File.TXT"), JoinedPaths(List("mem:/", true)));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, CreateAsDirAndFile_RefuseAnExistingNode_AndMakeNoParents)
    {
        FileSystemEntry dir = Entry("test");
        CHECK(fs.CreateAsDir(dir));
        CHECK(fs.IsDir(dir));
        CHECK(!fs.CreateAsDir(dir));
        CHECK(!fs.CreateAsFile(dir));

        FileSystemEntry file = Entry("test.dat");
        CHECK(fs.CreateAsFile(file));
        CHECK(fs.Exists(file));
        CHECK(!fs.IsDir(file));
        CHECK(!fs.IsHidden(file));
        CHECK(!fs.CreateAsFile(file));
        CHECK(!fs.CreateAsDir(file));
        // A leading '/' of the directory's path is dropped first.
        FileSystemEntry slashed = Entry("/test");
        CHECK(!fs.CreateAsDir(slashed));

        FileSystemEntry nestedDir = Entry("other/sub");
        FileSystemEntry nestedFile = Entry("other/sub.dat");
        CHECK(fs.CreateAsDir(nestedDir));
        CHECK(fs.CreateAsFile(nestedFile));
        CHECK(!fs.Exists(Entry("other")));
        core::string parent;
        CHECK(!fs.Parent(nestedFile, parent));
        CHECK_EQUAL(std::string("other"), std::string(parent.c_str()));
        CHECK(!fs.IsDir(Entry("missing")));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, OpenForReading_FindsOnlyWhatExists)
    {
        FileSystemEntry missing = Entry("missing");
        missing.m_error = kFileSystemErrorNotFound;
        CHECK(!fs.Open(missing, kReadPermission, kNormalBehavior));
        CHECK_NULL(missing.m_file);
        CHECK_EQUAL(kFileSystemErrorNotFound, missing.m_error);
        CHECK(fs.Close(missing));
        CHECK(!fs.Exists(missing));
        CHECK(!fs.Open(missing, static_cast<FilePermission>(7), kNormalBehavior));
        CHECK(!fs.Exists(missing));

        // A directory opens for reading as an empty file.
        FileSystemEntry dir = Entry("dir");
        fs.CreateAsDir(dir);
        CHECK(fs.Open(dir, kReadPermission, kNormalBehavior));
        CHECK_EQUAL(0u, fs.Size(dir));
        CHECK(fs.Close(dir));
        CHECK(!fs.Open(dir, kWritePermission, kNormalBehavior));
    }

    PARAMETRIC_TEST_SOURCE(OpenForWriting_LocksTheNodeUntilEveryHolderHasClosed, (FilePermission))
    {
        testCase.WithName("Write").WithValues(kWritePermission);
        testCase.WithName("ReadWrite").WithValues(kReadWritePermission);
        testCase.WithName("Append").WithValues(kAppendPermission);
    }

    PARAMETRIC_TEST(OpenForWriting_LocksTheNodeUntilEveryHolderHasClosed, (FilePermission permission))
    {
        MemoryFileSystemFixture fixture;
        MemoryFileSystem& fs = fixture.fs;
        FileSystemEntry reader = fixture.Entry("file");
        FileSystemEntry writer = fixture.Entry("FILE");
        FileSystemEntry other = fixture.Entry("file");
        // Missing: created by the open.
        CHECK(fs.Open(writer, permission, kNormalBehavior));
        CHECK(fs.IsLocked(writer));
        for (FilePermission any : {kReadPermission, kWritePermission, kReadWritePermission, kAppendPermission})
            CHECK(!fs.Open(other, any, kNormalBehavior));
        CHECK(fs.Write(writer, 3, "abc", nullptr));
        CHECK(fs.Close(writer));
        CHECK(!fs.IsLocked(writer));

        // A reader open before the writer keeps the node open after it.
        CHECK(fs.Open(reader, kReadPermission, kNormalBehavior));
        CHECK(fs.Open(writer, permission, kNormalBehavior));
        CHECK(fs.Write(writer, 1, "!", nullptr));
        CHECK(fs.Close(writer));
        CHECK(fs.IsLocked(writer));
        CHECK(!fs.Open(other, kReadPermission, kNormalBehavior));
        char seen[8] = {};
        uint64_t read = 0;
        CHECK(fs.Read(reader, 0, sizeof(seen), seen, &read));
        CHECK(fs.Close(reader));
        CHECK(!fs.IsLocked(writer));

        // What each permission did with the old content.
        const std::string expected = permission == kWritePermission       ? "!"
                                     : permission == kReadWritePermission ? "!bc"
                                                                          : "abc!";
        CHECK_EQUAL(expected, std::string(seen, static_cast<size_t>(read)));
        CHECK_EQUAL(expected, fixture.ReadFile("file"));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, LargeFile_ThroughAReadWriteOpen_ReadsBack)
    {
        const std::vector<uint8_t> bytes = MemoryFileSystemPattern(2 << 20, 1);
        FileSystemEntry entry = Entry("big.bin");
        CHECK(fs.Open(entry, kReadWritePermission, kNormalBehavior));
        uint64_t written = 0;
        CHECK(fs.Write(entry, bytes.size(), bytes.data(), &written));
        CHECK_EQUAL(bytes.size(), written);
        CHECK_EQUAL(bytes.size(), fs.Size(entry));
        CHECK_EQUAL(bytes.size(), fs.Position(entry));
        CHECK(fs.Seek(entry, -16, kFileOriginEnd));
        CHECK_EQUAL(bytes.size() - 16, fs.Position(entry));
        CHECK(fs.Seek(entry, 0, kFileOriginBegin));
        std::vector<uint8_t> back(bytes.size());
        uint64_t read = 0;
        CHECK(fs.Read(entry, back.size(), back.data(), &read));
        CHECK_EQUAL(bytes.size(), read);
        CHECK(back == bytes);
        CHECK(fs.Close(entry));
        CHECK_EQUAL(bytes.size(), fs.Size(entry));
        // No open file: the open-file operations refuse.
        CHECK(!fs.Read(entry, 1, back.data(), &read));
        CHECK(!fs.Seek(entry, 0, kFileOriginBegin));
        CHECK_EQUAL(0u, fs.Position(entry));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, Delete_RemovesWhatItNames_AndADirectoryOnlyWithRecursion)
    {
        CHECK(!fs.Delete(Entry("missing").Data(), true));
        WriteFile("file", "x");
        CHECK(fs.Delete(Entry("file").Data(), false));
        CHECK(!fs.Exists(Entry("file")));

        fs.CreateAsDir(Entry("folder").Data());
        WriteFile("folder/file", "x");
        CHECK(!fs.Delete(Entry("folder").Data(), false));
        CHECK_EQUAL(std::string("folder/ folder/file"), JoinedPaths(Everything()));
        CHECK(fs.Delete(Entry("folder").Data(), true));
        CHECK(fs.IsEmpty());

        // Siblings whose names continue the directory's are not inside it.
        fs.CreateAsDir(Entry("empty").Data());
        for (const char* sibling : {"empty.x", "empty-x", "emptyx"})
            WriteFile(sibling, "x");
        CHECK(fs.Delete(Entry("empty").Data(), false));
        CHECK_EQUAL(std::string("empty-x empty.x emptyx"), JoinedPaths(Everything()));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, Copy_SharesTheBytes_AndTheFirstWriterTakesAPrivateCopy)
    {
        const std::vector<uint8_t> bytes = MemoryFileSystemPattern(2 << 20, 2);
        const std::string original(bytes.begin(), bytes.end());
        CHECK(WriteFile("source", original));
        CHECK_EQUAL(1, fs.GetFileRefCount("source"));
        FileSystemEntry source = Entry("source");
        FileSystemEntry copy = Entry("copy");
        CHECK(fs.Copy(source, copy));
        CHECK_EQUAL(2, fs.GetFileRefCount("source"));
        CHECK_EQUAL(2, fs.GetFileRefCount("copy"));
        CHECK_EQUAL(original, ReadFile("copy"));

        CHECK(WriteFile("copy", "test"));
        CHECK_EQUAL(1, fs.GetFileRefCount("source"));
        CHECK_EQUAL(1, fs.GetFileRefCount("copy"));
        CHECK_EQUAL(original, ReadFile("source"));

        // And the other way round.
        CHECK(fs.Copy(source, copy));
        CHECK(WriteFile("source", "changed"));
        CHECK_EQUAL(original, ReadFile("copy"));
        CHECK_EQUAL(std::string("changed"), ReadFile("source"));

        FileSystemEntry empty = Entry("empty");
        fs.CreateAsFile(empty);
        FileSystemEntry emptyCopy = Entry("empty copy");
        CHECK(fs.Copy(empty, emptyCopy));
        CHECK(fs.Exists(emptyCopy));
        CHECK_EQUAL(0u, fs.Size(emptyCopy));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, Copy_FromWhatCannotBeCopied_FailsAndCreatesNothing)
    {
        fs.CreateAsDir(Entry("dir").Data());
        WriteFile("busy", "x");
        FileSystemEntry writer = Entry("busy");
        fs.Open(writer, kAppendPermission, kNormalBehavior);
        WriteFile("target", "old");
        FileSystemEntry target = Entry("target");
        FileSystemEntry targetWriter = Entry("target");
        fs.Open(targetWriter, kReadWritePermission, kNormalBehavior);
        const std::string before = JoinedPaths(Everything());

        FileSystemEntry destination = Entry("destination");
        for (const char* source : {"missing", "dir", "busy"})
        {
            FileSystemEntry from = Entry(source);
            CHECK(!fs.Copy(from, destination));
        }
        // Onto a file open for writing: its writer would keep stale data.
        WriteFile("plain", "plain");
        FileSystemEntry plain = Entry("plain");
        const std::string withPlain = JoinedPaths(Everything());
        CHECK(!fs.Copy(plain, target));
        CHECK_EQUAL(withPlain, JoinedPaths(Everything()));
        fs.Close(writer);
        fs.Close(targetWriter);
        CHECK_EQUAL(std::string("old"), ReadFile("target"));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, AtomicMove_CarriesATreeToItsNewPath)
    {
        fs.CreateAsDir(Entry("From").Data());
        WriteFile("From/Child", "child");
        WriteFile("From/Sub/Deep", "deep");
        fs.CreateAsDir(Entry("From/Sub").Data());
        WriteFile("From-sibling", "stays");
        FileSystemEntry hidden = Entry("From/Child");
        fs.SetFlags(hidden, kAllFileFlags, kFileFlagHidden);

        FileSystemEntry from = Entry("From");
        FileSystemEntry to = Entry("To");
        CHECK(fs.AtomicMove(from, to));
        CHECK_EQUAL(std::string("From-sibling To/ To/Child To/Sub/ To/Sub/Deep"), JoinedPaths(Everything()));
        CHECK_EQUAL(std::string("child"), ReadFile("To/Child"));
        CHECK_EQUAL(std::string("deep"), ReadFile("to/sub/deep"));
        CHECK(fs.IsHidden(Entry("To/Child")));

        // An existing file at the destination is replaced.
        WriteFile("other", "other");
        FileSystemEntry child = Entry("To/Child");
        FileSystemEntry other = Entry("other");
        CHECK(fs.AtomicMove(other, child));
        CHECK_EQUAL(std::string("other"), ReadFile("To/Child"));
        CHECK(!fs.Exists(other));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, AtomicMove_ThatCannotComplete_ChangesNothing)
    {
        fs.CreateAsDir(Entry("a").Data());
        WriteFile("a/file", "x");
        fs.CreateAsDir(Entry("a/b").Data());
        fs.CreateAsDir(Entry("dir").Data());
        WriteFile("busy", "x");
        FileSystemEntry writer = Entry("busy");
        fs.Open(writer, kReadWritePermission, kNormalBehavior);
        const std::string before = JoinedPaths(Everything());

        struct Case
        {
            const char* from;
            const char* to;
        };
        const Case cases[] = {
            {"a", "dir"},       // onto an existing directory
            {"a", "A"},         // onto itself
            {"", "elsewhere"},  // the root
            {"mem:/", "x"},     // the root, absolute
            {"a", "a/c"},       // into its own subtree
            {"a", "A/b/c/d"},   // deeper into it, in another case
            {"missing", "x"},   // nothing to move
            {"a/file", "busy"}, // onto a file open for writing
            {"busy", "moved"},  // a file open for writing
        };
        for (const Case& c : cases)
        {
            FileSystemEntry from = Entry(c.from);
            FileSystemEntry to = Entry(c.to);
            CHECK_MSG(!fs.AtomicMove(from, to), c.to);
            CHECK_EQUAL(before, JoinedPaths(Everything()));
        }
        fs.Close(writer);
        // A name that merely continues the source's is not inside it.
        FileSystemEntry from = Entry("a");
        FileSystemEntry to = Entry("a-copy");
        CHECK(fs.AtomicMove(from, to));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, SetFlags_ClearsTheMaskThenSetsTheFlags)
    {
        FileSystemEntry missing = Entry("missing");
        CHECK(!fs.SetFlags(missing, kAllFileFlags, kFileFlagHidden));
        FileSystemEntry file = Entry("file");
        fs.CreateAsFile(file);
        CHECK(fs.SetFlags(file, kAllFileFlags, kFileFlagHidden));
        CHECK(fs.IsHidden(file));
        CHECK(fs.SetFlags(file, kFileFlagHidden, 0));
        CHECK(!fs.IsHidden(file));
        // Listed as not hidden all the same.
        fs.SetFlags(file, 0, kFileFlagHidden);
        CHECK(fs.IsHidden(file));
        CHECK_EQUAL(std::string("file"), JoinedPaths(List("", false, kSkipHiddenFiles)));
    }

    PARAMETRIC_TEST_SOURCE(Enumerate_ListsByKeyPrefix, (const char*, bool, FileEnumerationFlag, const char*))
    {
        testCase.WithValues("test", false, kEnumerateAll, "test/testfile test/testfolder/");
        testCase.WithValues("test", true, kEnumerateAll, "test/testfile test/testfolder/ test/testfolder/testfile");
        testCase.WithValues("test", true, kSkipDirectories | kSkipHiddenDirectories,
                            "test/testfile test/testfolder/testfile");
        testCase.WithValues("test", true, kSkipFiles, "test/testfolder/");
        testCase.WithValues("mem:/test", false, kEnumerateAll, "mem:/test/testfile mem:/test/testfolder/");
        testCase.WithValues("", false, kEnumerateAll, "test/ test.dat");
        testCase.WithValues("test/testfile", true, kEnumerateAll, "");
    }

    PARAMETRIC_TEST(Enumerate_ListsByKeyPrefix,
                    (const char* path, bool recursive, FileEnumerationFlag flags, const char* expected))
    {
        MemoryFileSystemFixture fixture;
        fixture.fs.CreateAsDir(fixture.Entry("test").Data());
        fixture.WriteFile("test/testfile", "x");
        fixture.fs.CreateAsDir(fixture.Entry("test/testfolder").Data());
        fixture.WriteFile("test/testfolder/testfile", "x");
        fixture.WriteFile("test.dat", "x");
        CHECK_EQUAL(std::string(expected), JoinedPaths(fixture.List(path, recursive, flags)));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, Enumerate_OfAMissingDirectory_FailsAppendingNothing)
    {
        dynamic_array<FileEntryInfo> list;
        void* cookie = nullptr;
        CHECK(!fs.Enumerate("missing", &list, true, &cookie, kEnumerateAll));
        CHECK(list.empty());
        CHECK(fs.Enumerate("", &list, true, &cookie, kEnumerateAll));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, Enumerate_LeavesOutAPathThatDoesNotFit_NeverCutsIt)
    {
        // 1034 characters fit with "mem:/" in front; 1035 do not.
        const std::string fits(kMaxPathLength - 5, 'a');
        const std::string tooLong(kMaxPathLength - 4, 'b');
        fs.FindNodeOrCreate(fits.c_str(), false);
        fs.FindNodeOrCreate(tooLong.c_str(), false);
        dynamic_array<FileEntryInfo> list;
        void* cookie = nullptr;
        CHECK(!fs.Enumerate("mem:/", &list, false, &cookie, kEnumerateAll));
        CHECK_EQUAL(1u, list.size());
        CHECK_EQUAL("mem:/" + fits, std::string(list[0].m_path));
        // Without the root both fit.
        CHECK(fs.Enumerate("", &list, false, &cookie, kEnumerateAll));
        CHECK_EQUAL(3u, list.size());
    }

    TEST_FIXTURE(MemoryFileSystemFixture, FileFromData_IsServedAndLockedInPlace)
    {
        char buffer[] = "borrowed bytes";
        CHECK(fs.CreateFileFromData("mem:/data.bin", buffer, 14, false));
        CHECK_EQUAL(std::string("borrowed bytes"), ReadFile("data.bin"));
        CHECK_EQUAL(1, fs.GetFileRefCount("data.bin"));

        void* bytes = nullptr;
        uint64_t size = 0;
        CHECK(fs.LockFileData("data.bin", &bytes, &size));
        CHECK(bytes == buffer);
        CHECK_EQUAL(14u, size);
        CHECK(fs.UnlockFileData("data.bin", &bytes));
        CHECK(!fs.LockFileData("missing", &bytes, &size));
        CHECK(!fs.UnlockFileData("missing", &bytes));

        // A file open on the old contents keeps them.
        FileSystemEntry reader = Entry("data.bin");
        fs.Open(reader, kReadPermission, kNormalBehavior);
        CHECK_EQUAL(2, fs.GetFileRefCount("data.bin"));
        void* owned = KAVEX_MALLOC(kMemFile, 3);
        memcpy(owned, "new", 3);
        CHECK(fs.CreateFileFromData("data.bin", owned, 3, true));
        CHECK_EQUAL(14u, fs.Size(reader));
        CHECK_EQUAL(std::string("new"), ReadFile("data.bin"));
        fs.Close(reader);
        CHECK_EQUAL(0, fs.GetFileRefCount("missing"));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, LockedData_UnlocksWhileAnotherThreadWaitsInTheTable)
    {
        // An open for writing holds the table and waits for the data that
        // this thread has locked; unlocking must not need the table.
        WriteFile("file", "content");
        void* bytes = nullptr;
        uint64_t size = 0;
        CHECK(fs.LockFileData("file", &bytes, &size));
        volatile Kavex::atomic_word opened = 0;
        FileSystemEntry writer = Entry("file");
        Thread thread;
        struct Opener
        {
            MemoryFileSystem* fs;
            FileSystemEntry* entry;
            volatile Kavex::atomic_word* opened;
            static void* Run(void* argument)
            {
                Opener* self = static_cast<Opener*>(argument);
                const bool ok = self->fs->Open(*self->entry, kWritePermission, kNormalBehavior);
                atomic_store_explicit(self->opened, ok ? 1 : 2, Kavex::memory_order_release);
                return nullptr;
            }
        } opener = {&fs, &writer, &opened};
        thread.Run(Opener::Run, &opener);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CHECK_EQUAL(0, atomic_load_explicit(&opened, Kavex::memory_order_acquire));
        CHECK_EQUAL(std::string("content"), std::string(static_cast<char*>(bytes), static_cast<size_t>(size)));
        CHECK(fs.UnlockFileData("file", &bytes));
        thread.WaitForExit(false);
        CHECK_EQUAL(1, atomic_load_explicit(&opened, Kavex::memory_order_acquire));
        fs.Close(writer);
        CHECK_EQUAL(0u, fs.Size(writer));
        CHECK(!fs.UnlockFileData("file", &bytes));
    }

    TEST_FIXTURE(MemoryFileSystemFixture, DeletedOrMovedWhileOpen_TheOpenFileKeepsWorking)
    {
        WriteFile("file", "content");
        FileSystemEntry open = Entry("file");
        CHECK(fs.Open(open, kReadWritePermission, kNormalBehavior));
        FileSystemEntry file = Entry("file");
        FileSystemEntry moved = Entry("moved");
        CHECK(!fs.AtomicMove(file, moved));
        CHECK(fs.Delete(file, false));
        CHECK(fs.Write(open, 0, 1, "C", nullptr));
        char back[7] = {};
        uint64_t read = 0;
        CHECK(fs.Read(open, 0, 7, back, &read));
        CHECK_EQUAL(std::string("Content"), std::string(back, 7));
        CHECK(fs.Close(open));
        CHECK(!fs.Exists(file));
    }
}

INTEGRATION_TEST_SUITE(MemoryFileSystem)
{
    TEST(MountedByTheFileSystem_ServesMemPaths)
    {
        FileSystem& system = GetFileSystem();
        MemoryFileSystem* memory = system.MountMemoryFileSystem();
        CHECK_NOT_NULL(memory);
        {
            FileSystemEntry entry("mem:/MountedTest/file.txt");
            CHECK(entry.IsSet());
            CHECK(entry.m_handler == memory);
            FileAccessor writer;
            CHECK(writer.Open(entry, kWritePermission, kNormalBehavior));
            uint64_t written = 0;
            CHECK(writer.Write(5, "hello", &written));
            CHECK(writer.Close());
            CHECK(FileSystemEntry("MEM:/mountedtest/FILE.txt").m_handler != memory);
            CHECK(FileSystemEntry("mem:/mountedtest/FILE.txt").Exists());
            CHECK_EQUAL(5u, entry.Size());
            CHECK(entry.Delete(false));
        }
        system.UnmountMemoryFileSystem();
        CHECK(FileSystemEntry("mem:/MountedTest/file.txt").m_handler != memory);
    }
}

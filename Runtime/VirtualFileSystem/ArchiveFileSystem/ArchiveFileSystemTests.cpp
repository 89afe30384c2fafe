#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

namespace
{
struct ArchivedNode
{
    const char* path;
    std::string contents;
    bool directory;
};

// An archive of the nodes, written by the real creator: LZ4 chunks small
// enough that larger files span several blocks.
bool WriteArchiveOfNodes(const core::string& path, const std::vector<ArchivedNode>& nodes)
{
    ArchiveStorageCreator creator;
    if (!creator.Initialize(path, true) || !creator.BeginBlock(kCompressionLz4, kCompressionLevelFastest, 4096))
        return false;
    for (const ArchivedNode& node : nodes)
    {
        const ArchiveStorageHeader::NodeFlags flags =
            node.directory ? ArchiveStorageHeader::kNodeDirectory : ArchiveStorageHeader::kNodeSerializedFile;
        if (!creator.AppendData(core::string(node.path), flags, node.contents.data(), node.contents.size()))
            return false;
    }
    return creator.Finalize();
}

std::string PatternText(size_t size, unsigned seed)
{
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i)
        text[i] = static_cast<char>('a' + (i * 7 + seed + i / 97) % 26);
    return text;
}

// Archives in the test's own folder, and a file system mounted on its "Data"
// folder.
struct ArchiveFileSystemFixture : TestFixtureWithFileSystemSupport
{
    core::string dataFolder;
    ArchiveFileSystem archives;

    ArchiveFileSystemFixture()
        : dataFolder(AppendPathName(GetTemporaryRoot(), core::string("Data"))), archives((dataFolder + "/").c_str())
    {
        CreateDirectory(dataFolder);
    }

    core::string InData(const char* name) const { return AppendPathName(dataFolder, core::string(name)); }

    core::string WriteArchive(const char* name, const std::vector<ArchivedNode>& nodes)
    {
        const core::string path = InData(name);
        CHECK(WriteArchiveOfNodes(path, nodes));
        return path;
    }

    // Opens the file of the path through this file system.
    bool OpenFile(FileAccessor& accessor, const core::string& path)
    {
        FileSystemEntry entry(path.c_str(), archives);
        return accessor.Open(entry, kReadPermission, kNormalBehavior);
    }

    // The whole file the path names, read through this file system.
    std::string ReadThrough(const core::string& path)
    {
        FileSystemEntry entry(path.c_str(), archives);
        FileAccessor accessor;
        if (!accessor.Open(entry, kReadPermission, kNormalBehavior))
            return "<not opened>";
        std::string text(static_cast<size_t>(accessor.Size()), '\0');
        uint64_t read = 0;
        if (!text.empty() && !accessor.Read(0, text.size(), &text[0], &read))
            return "<not read>";
        accessor.Close();
        text.resize(static_cast<size_t>(read));
        return text;
    }

    std::vector<std::string> List(const char* path, bool recursive, FileEnumerationFlag flags = kEnumerateAll)
    {
        dynamic_array<FileEntryInfo> list(kMemTempAlloc);
        void* cookie = nullptr;
        std::vector<std::string> names;
        if (!archives.Enumerate(path, &list, recursive, &cookie, flags))
            names.push_back("<false>");
        for (const FileEntryInfo& info : list)
            names.push_back(std::string(info.m_path) + (info.m_isDir ? "/" : ""));
        return names;
    }

    ArchiveStorageReader* StorageOf(const char* path) const
    {
        const ArchiveFileSystem::ArchiveItem* item = archives.FindItemByPath(path);
        return item != nullptr ? item->storage : nullptr;
    }
};

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}

const std::vector<ArchivedNode> kBundleNodes = {
    {"globalgamemanagers", "managers", false},
    {"Sub", "", true},
    {"Sub/level0", PatternText(10000, 1), false},
    {"empty", "", false},
};
} // namespace

INTEGRATION_TEST_SUITE(ArchiveFileSystem)
{
    TEST_FIXTURE(ArchiveFileSystemFixture, MountedArchive_ServesItsNodesByExactName)
    {
        const core::string archive = WriteArchive("data.kavex3d", kBundleNodes);
        CHECK_EQUAL(std::string("Archive"), std::string(archives.Name()));
        CHECK(!archives.HasMountedArchives());
        CHECK(archives.MountArchive(archive.c_str(), nullptr));
        CHECK(archives.HasMountedArchives());

        struct Case
        {
            core::string path;
            bool exists;
            bool isDir;
            uint64_t size;
        };
        const Case cases[] = {
            {InData("globalgamemanagers"), true, false, 8},
            {core::string("globalgamemanagers"), true, false, 8},   // relative to the archive
            {core::string("/globalgamemanagers"), true, false, 8},  // one leading '/' is skipped
            {dataFolder + "//globalgamemanagers", false, false, 0}, // only one
            {InData("Sub"), true, true, 0},
            {InData("Sub/level0"), true, false, 10000},
            {InData("sub/LEVEL0"), false, false, 0}, // names keep their letter case
            {InData("empty"), true, false, 0},
            {dataFolder, false, false, 0}, // the mount point itself
            {InData("missing"), false, false, 0},
        };
        for (const Case& c : cases)
        {
            FileSystemEntry entry(c.path.c_str(), archives);
            CHECK_MSG(entry.Exists() == c.exists, c.path.c_str());
            CHECK_MSG(entry.IsDir() == c.isDir, c.path.c_str());
            CHECK_EQUAL(c.size, entry.Size());
        }
        CHECK_EQUAL(std::string("managers"), ReadThrough(InData("globalgamemanagers")));
        CHECK_EQUAL(PatternText(10000, 1), ReadThrough(InData("Sub/level0")));
        CHECK_EQUAL(std::string(""), ReadThrough(InData("empty")));
        // The folder's item opens too; it holds nothing.
        CHECK_EQUAL(std::string(""), ReadThrough(InData("Sub")));

        // The prefix test has no separator check.
        CHECK_EQUAL(std::string("X/f"), std::string(archives.GetLocalPath((dataFolder + "X/f").c_str())));
        CHECK(archives.CanHandle((dataFolder + "X/f").c_str()));
        CHECK(!archives.CanHandle("/elsewhere/globalgamemanagers"));

        core::string parent;
        FileSystemEntry level(InData("Sub/level0").c_str(), archives);
        CHECK(archives.Parent(level, parent));
        CHECK_EQUAL(std::string(InData("Sub").c_str()), std::string(parent.c_str()));
        CHECK_EQUAL(std::string(InData("x").c_str()), std::string(archives.ToAbsolute("x").c_str()));
    }

    TEST_FIXTURE(ArchiveFileSystemFixture, MountPrefix_NamesTheItemsAndASecondMountOfThePathIsRefused)
    {
        const core::string archive = WriteArchive("bundle.kavex3d", kBundleNodes);
        CHECK(archives.MountArchive(archive.c_str(), "bundle/"));
        CHECK(!archives.MountArchive(archive.c_str(), nullptr));
        CHECK(FileSystemEntry(InData("bundle/Sub/level0").c_str(), archives).Exists());
        CHECK(!FileSystemEntry(InData("Sub/level0").c_str(), archives).Exists());
        CHECK(archives.UnmountArchive(archive.c_str()));
        CHECK(!archives.UnmountArchive(archive.c_str()));
        CHECK(!FileSystemEntry(InData("bundle/Sub/level0").c_str(), archives).Exists());
        CHECK(!archives.HasMountedArchives());
    }

    TEST_FIXTURE(ArchiveFileSystemFixture, OpenFile_ReadsWithinItsNodeAndRefusesWrites)
    {
        const core::string archive = WriteArchive("data.kavex3d", kBundleNodes);
        CHECK(archives.MountArchive(archive.c_str(), nullptr));
        FileSystemEntry level(InData("Sub/level0").c_str(), archives);

        FileAccessor writer;
        CHECK(!writer.Open(level, kWritePermission, kNormalBehavior));
        CHECK(!writer.Open(level, kReadWritePermission, kNormalBehavior));
        CHECK(!writer.Open(level, kAppendPermission, kNormalBehavior));
        CHECK_EQUAL(kFileSystemErrorNone, writer.GetEntry().m_error);
        FileAccessor missing;
        CHECK(!OpenFile(missing, InData("missing")));

        FileAccessor reader;
        CHECK(reader.Open(level, kReadPermission, kNormalBehavior));
        const std::string expected = PatternText(10000, 1);
        char buffer[64] = {};
        uint64_t read = 1;
        // Reads are cut at the node's end; at its end they give 0 bytes and
        // true; past it false.
        CHECK(reader.Read(9990, sizeof(buffer), buffer, &read));
        CHECK_EQUAL(10u, read);
        CHECK_EQUAL(expected.substr(9990), std::string(buffer, 10));
        CHECK_EQUAL(10000u, reader.Position());
        CHECK(reader.Read(10000, sizeof(buffer), buffer, &read));
        CHECK_EQUAL(0u, read);
        CHECK(!reader.Read(10001, sizeof(buffer), buffer, &read));
        CHECK_EQUAL(10000u, reader.Position());

        uint64_t written = 0;
        CHECK(!reader.Write(1, "x", &written));
        CHECK(!reader.Write(0, 1, "x", &written));
        CHECK(!reader.SetLength(0));
        CHECK_EQUAL(10000u, reader.Size());
        CHECK(reader.Close());
        CHECK(!archives.Close(level)); // never opened itself
        CHECK(!level.Delete(false));
        CHECK(level.Exists());
    }

    TEST_FIXTURE(ArchiveFileSystemFixture, RefusedOperations_AnswerNo_AndOnlyTheAtomicWritesRecordNotSupported)
    {
        const core::string archive = WriteArchive("data.kavex3d", kBundleNodes);
        CHECK(archives.MountArchive(archive.c_str(), nullptr));
        // Each runs on an item, or on a path that names none (the second
        // entry); true when the answer is anything but no.
        typedef bool (*Operation)(ArchiveFileSystem&, FileSystemEntry&, FileSystemEntry&);
        struct Case
        {
            const char* name;
            Operation run;
            FileSystemError error;
        };
        const Case cases[] = {
            {"IsHidden", [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&) { return a.IsHidden(i); },
             kFileSystemErrorNone},
            {"IsSymLink", [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&) { return a.IsSymLink(i); },
             kFileSystemErrorNone},
            {"LastModified",
             [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&) { return a.LastModified(i) != DateTime(); },
             kFileSystemErrorNone},
            {"IsLocked", [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&) { return a.IsLocked(i); },
             kFileSystemErrorNone},
            {"HasFastHash",
             [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&)
             {
                 Hash128 hash;
                 return a.HasFastHash(i, hash);
             },
             kFileSystemErrorNone},
            {"SetFlags",
             [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&)
             { return a.SetFlags(i, kAllFileFlags, kAllFileFlags); },
             kFileSystemErrorNone},
            {"CreateAsFile",
             [](ArchiveFileSystem& a, FileSystemEntry&, FileSystemEntry& n) { return a.CreateAsFile(n); },
             kFileSystemErrorNone},
            {"CreateAsDir", [](ArchiveFileSystem& a, FileSystemEntry&, FileSystemEntry& n) { return a.CreateAsDir(n); },
             kFileSystemErrorNone},
            {"Delete", [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&) { return a.Delete(i, true); },
             kFileSystemErrorNone},
            {"MoveToTrash", [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&) { return a.MoveToTrash(i); },
             kFileSystemErrorNone},
            {"Target",
             [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&)
             {
                 FileSystemEntry target;
                 return a.Target(i, target);
             },
             kFileSystemErrorNone},
            {"Lock", [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&) { return a.Lock(i, kExclusive); },
             kFileSystemErrorNone},
            {"Copy", [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry& n) { return a.Copy(i, n); },
             kFileSystemErrorNone},
            {"GetAssetGUID",
             [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&) { return a.GetAssetGUID(i).IsValid(); },
             kFileSystemErrorNone},
            {"MakeLocal",
             [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&) { return a.MakeLocal(i, true); },
             kFileSystemErrorNone},
            {"Touch", [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&) { return a.Touch(i); },
             kFileSystemErrorNone},
            {"AtomicMove",
             [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry& n) { return a.AtomicMove(i, n); },
             kFileSystemErrorNotSupported},
            {"CreateFileWithContentAtomically",
             [](ArchiveFileSystem& a, FileSystemEntry& i, FileSystemEntry&)
             { return a.CreateFileWithContentAtomically(i, "x", 1); },
             kFileSystemErrorNotSupported},
        };
        for (const Case& c : cases)
        {
            FileSystemEntry item(InData("Sub/level0").c_str(), archives);
            FileSystemEntry absent(InData("new").c_str(), archives);
            CHECK_MSG(!c.run(archives, item, absent), c.name);
            CHECK_MSG(item.m_error == c.error, c.name);
            CHECK_MSG(absent.m_error == kFileSystemErrorNone, c.name);
        }
        CHECK(!FileSystemEntry(InData("new").c_str(), archives).Exists());
        CHECK_EQUAL(PatternText(10000, 1), ReadThrough(InData("Sub/level0")));
    }

    TEST_FIXTURE(ArchiveFileSystemFixture, Seek_RefusesTargetsAtOrPastTheEnd)
    {
        const core::string archive = WriteArchive("data.kavex3d", kBundleNodes);
        CHECK(archives.MountArchive(archive.c_str(), nullptr));
        struct Case
        {
            int64_t offset;
            FileOrigin origin;
            bool accepted;
            uint64_t position; // afterwards; the start is 2
        };
        // From the end the offset is added to the size, as everywhere in the
        // file system.
        const Case cases[] = {
            {0, kFileOriginBegin, true, 0},    {7, kFileOriginBegin, true, 7},     {8, kFileOriginBegin, false, 2},
            {-1, kFileOriginBegin, false, 2},  {3, kFileOriginCurrent, true, 5},   {6, kFileOriginCurrent, false, 2},
            {-2, kFileOriginCurrent, true, 0}, {-3, kFileOriginCurrent, false, 2}, {-1, kFileOriginEnd, true, 7},
            {-8, kFileOriginEnd, true, 0},     {0, kFileOriginEnd, false, 2},      {1, kFileOriginEnd, false, 2},
            {-9, kFileOriginEnd, false, 2},
        };
        for (const Case& c : cases)
        {
            FileAccessor reader;
            CHECK(OpenFile(reader, InData("globalgamemanagers")));
            CHECK(reader.Seek(2, kFileOriginBegin));
            CHECK_EQUAL(c.accepted, reader.Seek(c.offset, c.origin));
            CHECK_EQUAL(c.position, reader.Position());
            char next = 0;
            uint64_t read = 0;
            CHECK(reader.Read(1, &next, &read));
            CHECK_EQUAL(c.position < 8 ? 1u : 0u, read);
            CHECK_EQUAL("managers"[c.position], next);
        }
    }

    TEST_FIXTURE(ArchiveFileSystemFixture, Enumerate_WalksTheRunOfNamesBelowAFolder)
    {
        const core::string archive = WriteArchive("data.kavex3d", {{"a", "", true},
                                                                   {"a/b", "", true},
                                                                   {"a/b/c", "1", false},
                                                                   {"a/.hidden", "2", false},
                                                                   {"a/CVS", "", true},
                                                                   {"a/keep~", "3", false},
                                                                   {"a/notes.TMP", "4", false},
                                                                   {"a-b", "5", false},
                                                                   {"ab", "6", false},
                                                                   {"z", "7", false}});
        CHECK(archives.MountArchive(archive.c_str(), nullptr));
        struct Case
        {
            const char* path; // relative to the archive
            bool recursive;
            uint32_t flags;
            const char* expected;
        };
        // Byte order puts "a-b" before "a/..." and capitals before small
        // letters.
        const Case cases[] = {
            {"a", false, kEnumerateAll, "a-b a/.hidden a/CVS/ a/b/ a/keep~ a/notes.TMP ab"},
            {"a/", false, kEnumerateAll, "a-b a/.hidden a/CVS/ a/b/ a/keep~ a/notes.TMP ab"},
            {"a", true, kEnumerateAll, "a-b a/.hidden a/CVS/ a/b/ a/b/c a/keep~ a/notes.TMP ab"},
            {"a/b", false, kEnumerateAll, "a/b/c"},
            {"", false, kEnumerateAll, "a/ a-b ab z"},
            {"", true, kSkipFiles, "a/ a/CVS/ a/b/"},
            {"a", false, kSkipHiddenFiles | kSkipFiles, "a/CVS/ a/b/"}, // items are never hidden
            {"a", false, kSkipDirectories, "a-b a/.hidden a/keep~ a/notes.TMP ab"},
            {"a", false, kSkipBlacklist, "a-b a/b/ a/notes.TMP ab"},
            {"a", false, kSkipTmp, "a-b a/.hidden a/CVS/ a/b/ a/keep~ ab"},
            {"a/b/c", false, kEnumerateAll, ""}, // a file: nothing below it
            {"missing", false, kEnumerateAll, "<false>"},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(std::string(c.expected),
                        Joined(List(c.path, c.recursive, static_cast<FileEnumerationFlag>(c.flags))));
        // An absolute path gives names with the archive's folder before them.
        CHECK_EQUAL(std::string(InData("a/b/c").c_str()), Joined(List(InData("a/b").c_str(), false)));
        CHECK(archives.UnmountArchive(archive.c_str()));
        CHECK_EQUAL(std::string("<false>"), Joined(List(dataFolder.c_str(), false)));
    }

    TEST_FIXTURE(ArchiveFileSystemFixture, SeveralArchives_TheLaterMountWinsAndUnmountingEitherRemovesTheName)
    {
        const core::string first = WriteArchive("first.kavex3d", {{"shared", "first", false}, {"one", "1", false}});
        const core::string second = WriteArchive("second.kavex3d", {{"shared", "second", false}, {"two", "2", false}});
        CHECK(archives.MountArchive(first.c_str(), nullptr));
        CHECK(archives.MountArchive(second.c_str(), nullptr));
        CHECK_EQUAL(std::string("second"), ReadThrough(InData("shared")));
        CHECK_EQUAL(std::string("1"), ReadThrough(InData("one")));
        CHECK_EQUAL(std::string("2"), ReadThrough(InData("two")));

        CHECK(archives.UnmountArchive(first.c_str()));
        CHECK(!FileSystemEntry(InData("shared").c_str(), archives).Exists());
        CHECK(!FileSystemEntry(InData("one").c_str(), archives).Exists());
        CHECK_EQUAL(std::string("2"), ReadThrough(InData("two")));
    }

    TEST_FIXTURE(ArchiveFileSystemFixture, OpenFiles_HoldTheArchiveFileOpenAndOutliveAnUnmount)
    {
        const core::string archive = WriteArchive("data.kavex3d", kBundleNodes);
        CHECK(archives.MountArchive(archive.c_str(), nullptr));
        ArchiveStorageReader* storage = StorageOf(InData("Sub/level0").c_str());
        CHECK_NOT_NULL(storage);
        if (storage == nullptr)
            return;
        // A mounted storage without open files keeps no file open.
        CHECK_EQUAL(0, storage->GetStorageUsageCount());
        storage->Retain(); // to watch it across the unmount

        FileAccessor first;
        FileAccessor second;
        CHECK(OpenFile(first, InData("Sub/level0")));
        CHECK(OpenFile(second, InData("globalgamemanagers")));
        CHECK_EQUAL(2, storage->GetStorageUsageCount());
        CHECK(archives.UnmountArchive(archive.c_str()));
        CHECK(!FileSystemEntry(InData("Sub/level0").c_str(), archives).Exists());

        const std::string expected = PatternText(10000, 1);
        std::string back(expected.size(), '\0');
        uint64_t read = 0;
        CHECK(first.Read(0, back.size(), &back[0], &read));
        CHECK_EQUAL(expected, back);
        CHECK(first.Close());
        CHECK_EQUAL(1, storage->GetStorageUsageCount());
        CHECK(second.Close());
        CHECK_EQUAL(0, storage->GetStorageUsageCount());
        // Only the watcher's reference is left.
        CHECK_EQUAL(1, storage->GetRefCount());
        storage->Release();
    }

    TEST_FIXTURE(ArchiveFileSystemFixture, CallersStorage_IsMountedAsItIsAndStaysTheCallers)
    {
        const core::string archive = WriteArchive("data.kavex3d", kBundleNodes);
        ArchiveStorageReader* storage = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        CHECK_EQUAL(ArchiveStorageHeader::kReadOk, storage->Initialize(archive, 0));
        storage->SetMountPrefix(core::string("mine/"));
        CHECK(archives.MountArchive(storage));
        CHECK_EQUAL(1, storage->GetStorageUsageCount()); // as the caller left it
        CHECK_EQUAL(std::string("managers"), ReadThrough(InData("mine/globalgamemanagers")));
        CHECK(archives.UnmountArchive(storage));
        CHECK(archives.UnmountArchive(storage)); // not mounted: nothing happens
        CHECK(!archives.HasMountedArchives());
        CHECK_EQUAL(1, storage->GetRefCount());
        storage->MakeStorageUnused();
        storage->Release();
    }

    TEST_FIXTURE(ArchiveFileSystemFixture, MemoryArchive_IsServedUntilUnmountedAndOwnedBytesGoWithIt)
    {
        const core::string archive = WriteArchive("data.kavex3d", kBundleNodes);
        FileAccessor file;
        CHECK(file.Open(archive.c_str(), kReadPermission, kNormalBehavior));
        const size_t size = static_cast<size_t>(file.Size());
        void* owned = KAVEX_MALLOC(kMemFile, size);
        std::vector<char> borrowed(size);
        uint64_t read = 0;
        CHECK(file.Read(0, size, owned, &read));
        memcpy(borrowed.data(), owned, size);
        file.Close();

        CHECK(archives.MountArchiveFromMemory(borrowed.data(), size, false));
        CHECK(!archives.MountArchiveFromMemory(borrowed.data(), size, false));
        // An empty archive folder begins every path.
        CHECK(archives.CanHandle("/anywhere/at/all"));
        CHECK(archives.IsAbsoluteFilePath("relative"));
        CHECK_EQUAL(std::string("managers"), ReadThrough(core::string("globalgamemanagers")));
        CHECK(archives.UnmountArchiveFromMemory(borrowed.data()));
        CHECK(!archives.UnmountArchiveFromMemory(borrowed.data()));
        CHECK(!archives.CanHandle("/anywhere/at/all"));

        // Ownership: the bytes are freed with the mount (a leak otherwise).
        CHECK(archives.MountArchiveFromMemory(owned, size, true));
        CHECK_EQUAL(PatternText(10000, 1), ReadThrough(core::string("Sub/level0")));
        CHECK(archives.UnmountArchiveFromMemory(owned));
    }

    TEST_FIXTURE(ArchiveFileSystemFixture, UnreadableArchives_AreNotMounted)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unable to open archive file");
        CHECK(!archives.MountArchive(InData("missing.kavex3d").c_str(), nullptr));
        CreateFile(InData("damaged.kavex3d"), "KavexFS\0 but nothing after it");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unable to read header from archive file");
        CHECK(!archives.MountArchive(InData("damaged.kavex3d").c_str(), nullptr));
        const char garbage[] = "not an archive at all, only text";
        CHECK(!archives.MountArchiveFromMemory(garbage, sizeof(garbage), false));
        CHECK(!archives.HasMountedArchives());
        CHECK(!archives.CanHandle("/anywhere"));
    }
}

namespace
{
// Threads that open, read and close files of a storage while the main
// thread mounts and unmounts it, lists and sizes its items: every path takes
// the file system's lock before the storage's, so the thread sanitizer sees
// one lock order only.
struct ArchiveFileSystemConcurrencyFixture : ArchiveFileSystemFixture
{
    static const int kReaders = 3;
    ArchiveStorageReader* storage;
    volatile Kavex::atomic_word stop;
    volatile Kavex::atomic_word mismatches;
    volatile Kavex::atomic_word reads;

    ArchiveFileSystemConcurrencyFixture() : storage(nullptr), stop(0), mismatches(0), reads(0) {}

    static void* ReadLoop(void* user)
    {
        ArchiveFileSystemConcurrencyFixture& self = *static_cast<ArchiveFileSystemConcurrencyFixture*>(user);
        const std::string expected = PatternText(10000, 1);
        std::string back(expected.size(), '\0');
        while (atomic_load_explicit(&self.stop, Kavex::memory_order_acquire) == 0)
        {
            FileAccessor reader;
            if (!self.OpenFile(reader, self.InData("Sub/level0")))
                continue; // unmounted just now
            uint64_t read = 0;
            if (!reader.Read(0, back.size(), &back[0], &read) || back != expected)
                Kavex::atomic_fetch_add_explicit(&self.mismatches, 1, Kavex::memory_order_relaxed);
            Kavex::atomic_fetch_add_explicit(&self.reads, 1, Kavex::memory_order_relaxed);
            reader.Close();
        }
        return nullptr;
    }

    // Returns once the readers have counted more than `count` reads; the
    // archive is mounted meanwhile, so they do. A reader that never gets
    // there hangs the entry into its timeout instead of passing unseen.
    void WaitForReadsBeyond(Kavex::atomic_word count)
    {
        while (atomic_load_explicit(&reads, Kavex::memory_order_acquire) <= count)
            Thread::Sleep(0.001);
    }
};
} // namespace

INTEGRATION_TEST_SUITE(ArchiveFileSystemThreads)
{
    TEST_FIXTURE(ArchiveFileSystemConcurrencyFixture, OpenReadAndUnmount_OnSeveralThreads_KeepOneLockOrder)
    {
        const core::string archive = WriteArchive("data.kavex3d", kBundleNodes);
        storage = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        CHECK_EQUAL(ArchiveStorageHeader::kReadOk, storage->Initialize(archive, 0));
        storage->MakeStorageUnused();
        CHECK(archives.MountArchive(storage));

        Thread threads[kReaders];
        for (Thread& thread : threads)
            thread.Run(ReadLoop, this);
        // The readers must overlap the unmounting: wait for them to read the
        // mounted archive before the first round and again every 50 rounds,
        // however late the scheduler lets them in.
        WaitForReadsBeyond(0);
        for (int round = 0; round < 200; ++round)
        {
            const Kavex::atomic_word readsBefore = atomic_load_explicit(&reads, Kavex::memory_order_acquire);
            CHECK(archives.UnmountArchive(storage));
            dynamic_array<FileEntryInfo> list(kMemTempAlloc);
            void* cookie = nullptr;
            archives.Enumerate(dataFolder.c_str(), &list, true, &cookie, kEnumerateAll);
            CHECK(archives.MountArchive(storage));
            archives.Size(FileSystemEntry(InData("globalgamemanagers").c_str(), archives));
            // Unmounting and remounting by path releases and remakes a
            // storage of this file system's own beside the caller's.
            CHECK(archives.MountArchive(archive.c_str(), "again/"));
            CHECK(archives.UnmountArchive(archive.c_str()));
            if (round % 50 == 49)
                WaitForReadsBeyond(readsBefore);
        }
        atomic_store_explicit(&stop, 1, Kavex::memory_order_release);
        for (Thread& thread : threads)
            thread.WaitForExit(false);
        CHECK_EQUAL(0, static_cast<int>(mismatches));
        CHECK(archives.UnmountArchive(storage));
        CHECK_EQUAL(0, storage->GetStorageUsageCount());
        storage->Release();
    }
}

UNIT_TEST_SUITE(IFileAdapter)
{
    TEST(AdapterWithoutOwnership_ForwardsToTheFile_AndLeavesItOpen)
    {
        MemoryFile file(kMemFile, nullptr, kReadWritePermission);
        file.Write(0, 6, "abcdef", nullptr);
        FileEntryData data;
        data.m_dataHandler = KAVEX_NEW(IFileAdapter, kMemFile)(&file, kMemFile, false);
        FileSystemEntry entry(data);
        CHECK_EQUAL(6u, entry.Size());

        FileAccessor accessor;
        CHECK(accessor.Open(entry, kReadPermission, kNormalBehavior));
        CHECK(accessor.GetEntry().m_file == &file);
        char back[3] = {};
        uint64_t read = 0;
        CHECK(accessor.Read(2, 3, back, &read));
        CHECK_EQUAL(0, memcmp(back, "cde", 3));
        CHECK_EQUAL(5u, accessor.Position());
        uint64_t written = 0;
        CHECK(accessor.Write(1, "!", &written));
        CHECK(accessor.SetLength(4));
        CHECK_EQUAL(4u, accessor.Size());
        CHECK(accessor.Close());
        CHECK_NULL(accessor.GetEntry().m_file);
        CHECK_NULL(accessor.GetEntry().m_dataHandler);
        CHECK(file.IsOpen());
        CHECK_EQUAL(4u, file.Size());
    }
}

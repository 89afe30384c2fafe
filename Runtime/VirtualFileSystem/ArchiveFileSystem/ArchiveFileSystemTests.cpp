#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

namespace
{
// An archive on the local disk, in the test's own folder.
struct ArchiveFixture : TestFixtureWithFileSystemSupport
{
    core::string dataFolder;
    core::string archivePath;

    ArchiveFixture()
    {
        dataFolder = AppendPathName(GetTemporaryRoot(), core::string("Data"));
        CreateDirectory(dataFolder);
        archivePath = AppendPathName(dataFolder, core::string("data.kavex3d"));
    }

    core::string InData(const char* name) const { return AppendPathName(dataFolder, core::string(name)); }

    static std::string ReadThrough(FileSystemEntry& entry)
    {
        FileAccessor accessor;
        if (!accessor.Open(entry, kReadPermission, kNormalBehavior))
            return "<not opened>";
        std::string text(static_cast<size_t>(accessor.Size()), '\0');
        uint64_t read = 0;
        if (!text.empty())
            accessor.Read(0, text.size(), &text[0], &read);
        accessor.Close();
        text.resize(static_cast<size_t>(read));
        return text;
    }

    void WriteBytes(const std::vector<uint8_t>& bytes) const
    {
        FileAccessor accessor;
        uint64_t written = 0;
        accessor.Open(archivePath.c_str(), kWritePermission, kNormalBehavior);
        accessor.Write(bytes.size(), bytes.data(), &written);
        accessor.Close();
    }
};

// The container's bytes, field by field, for corrupted variants.
struct ArchiveBytes
{
    std::vector<uint8_t> bytes;
    ArchiveBytes& Raw(const void* data, size_t size)
    {
        const uint8_t* in = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), in, in + size);
        return *this;
    }
    ArchiveBytes& U32(uint32_t value) { return Raw(&value, sizeof(value)); }
    ArchiveBytes& U64(uint64_t value) { return Raw(&value, sizeof(value)); }
    ArchiveBytes& Text(const char* text) { return Raw(text, strlen(text)); }
};
} // namespace

INTEGRATION_TEST_SUITE(ArchiveFileSystem)
{
    TEST_FIXTURE(ArchiveFixture, MountedArchive_ServesItsFilesBelowTheRootAndPrefix)
    {
        const ArchiveFileSystem::NamedContents files = {
            {"globalgamemanagers", "managers"}, {"Sub/level0", "level"}, {"empty", ""}};
        CHECK(ArchiveFileSystem::WriteArchive(archivePath.c_str(), files));
        ArchiveFileSystem archive(dataFolder.c_str());
        CHECK_EQUAL(std::string("Archive"), std::string(archive.Name()));
        CHECK(!archive.CanHandle(InData("globalgamemanagers").c_str()));
        CHECK(archive.MountArchive(archivePath.c_str(), nullptr));
        CHECK(archive.MountArchive(archivePath.c_str(), "bundle"));

        for (const char* name : {"globalgamemanagers", "Sub/level0", "empty", "bundle/Sub/level0"})
            CHECK_MSG(archive.CanHandle(InData(name).c_str()), name);
        for (const char* name : {"missing", "Sub", "data.kavex3d"})
            CHECK_MSG(!archive.CanHandle(InData(name).c_str()), name);

        FileSystemEntry managers(InData("globalgamemanagers").c_str(), archive);
        CHECK(managers.Exists());
        CHECK(!managers.IsDir());
        CHECK_EQUAL(8u, managers.Size());
        CHECK_EQUAL(std::string("managers"), ReadThrough(managers));
        FileSystemEntry level(InData("bundle/sub/LEVEL0").c_str(), archive);
        CHECK_EQUAL(std::string("level"), ReadThrough(level));
        FileSystemEntry empty(InData("empty").c_str(), archive);
        CHECK_EQUAL(std::string(""), ReadThrough(empty));

        // Read-only.
        FileAccessor writer;
        CHECK(!writer.Open(managers, kWritePermission, kNormalBehavior));
        FileAccessor reader;
        CHECK(reader.Open(managers, kReadPermission, kNormalBehavior));
        uint64_t written = 0;
        CHECK(!reader.Write(1, "x", &written));
        CHECK(!reader.SetLength(0));
        CHECK(reader.Seek(-3, kFileOriginEnd));
        CHECK_EQUAL(5u, reader.Position());
        CHECK(reader.Close());
        CHECK(!managers.Delete(false));
        CHECK(managers.Exists());
    }

    TEST_FIXTURE(ArchiveFixture, MountedHandler_AnswersForItsPathsOnly)
    {
        CHECK(ArchiveFileSystem::WriteArchive(archivePath.c_str(), {{"inside.txt", "archived"}}));
        CreateFile(InData("outside.txt"), "on disk");
        ArchiveFileSystem archive(dataFolder.c_str());
        CHECK(archive.MountArchive(archivePath.c_str(), nullptr));
        FileSystem& system = GetFileSystem();
        CHECK(system.MountHandler(&archive));
        {
            FileSystemEntry inside(InData("inside.txt").c_str());
            FileSystemEntry outside(InData("outside.txt").c_str());
            CHECK(inside.m_handler == &archive);
            CHECK(outside.m_handler != &archive);
            CHECK_EQUAL(std::string("archived"), ReadThrough(inside));
            CHECK_EQUAL(std::string("on disk"), ReadThrough(outside));
        }
        CHECK(system.UnmountHandler(&archive));
    }

    PARAMETRIC_TEST_SOURCE(MalformedArchive_IsRefusedWhole, (const char*, int))
    {
        const char* names[] = {"empty file",    "wrong magic",       "no count",          "count past the bytes",
                               "name past end", "size past the end", "missing file body", "trailing bytes"};
        for (int i = 0; i < 8; ++i)
            testCase.WithName(names[i]).WithValues(names[i], i);
    }

    PARAMETRIC_TEST(MalformedArchive_IsRefusedWhole, (const char* what, int variant))
    {
        ArchiveFixture fixture;
        ArchiveBytes archive;
        switch (variant)
        {
            case 0:
                break;
            case 1:
                archive.Text("KVXARC02").U32(0);
                break;
            case 2:
                archive.Text("KVXARC01");
                break;
            case 3:
                archive.Text("KVXARC01").U32(1000000);
                break;
            case 4:
                archive.Text("KVXARC01").U32(1).U32(50).Text("short").U64(0);
                break;
            case 5:
                archive.Text("KVXARC01").U32(1).U32(1).Text("a").U64(~0ull);
                break;
            case 6:
                archive.Text("KVXARC01").U32(2).U32(1).Text("a").U64(1).Text("A").U32(1).Text("b").U64(4);
                break;
            default:
                archive.Text("KVXARC01").U32(1).U32(1).Text("a").U64(1).Text("A").Text("junk");
                break;
        }
        fixture.WriteBytes(archive.bytes);
        ArchiveFileSystem handler(fixture.dataFolder.c_str());
        CHECK_MSG(!handler.MountArchive(fixture.archivePath.c_str(), nullptr), what);
        CHECK_MSG(!handler.CanHandle(fixture.InData("a").c_str()), what);
    }

    TEST_FIXTURE(ArchiveFixture, MissingArchive_IsNotMounted)
    {
        ArchiveFileSystem archive(dataFolder.c_str());
        CHECK(!archive.MountArchive(InData("missing.kavex3d").c_str(), nullptr));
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

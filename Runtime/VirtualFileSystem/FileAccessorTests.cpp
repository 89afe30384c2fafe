#include <cstring>
#include <dirent.h>
#include <string>

#include "Runtime/Testing/FileSystemChecks.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemTestHandler.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

namespace
{
int OpenDescriptorCount()
{
    int count = 0;
    if (DIR* folder = opendir("/proc/self/fd"))
    {
        while (readdir(folder) != nullptr)
            ++count;
        closedir(folder);
    }
    return count;
}

const float kFiveFloats[5] = {-3.4028235e38f, -1.0f, 0.0f, 42.0f, 3.4028235e38f};

class AccessorFixture : public TestFixtureWithFileSystemSupport
{
public:
    core::string Absolute(const char* relative) const { return GetTemporaryRoot() + "/" + relative; }

    // Writes the five floats count times at the current position.
    void WriteFloats(const char* relative, int count)
    {
        FileAccessor writer;
        CHECK(writer.Open(Absolute(relative).c_str(), kWritePermission, kNormalBehavior));
        for (int i = 0; i < count; ++i)
        {
            uint64_t written = 0;
            CHECK(writer.Write(sizeof(kFiveFloats), kFiveFloats, &written));
            CHECK_EQUAL(sizeof(kFiveFloats), written);
        }
        CHECK(writer.Close());
    }
};

// Both the local disk and the test handler: seeking is the same everywhere.
void CheckSeeksOfATenByteFile(FileAccessor& accessor, const char* where)
{
    struct Case
    {
        int64_t offset;
        FileOrigin origin;
        bool succeeds;
        uint64_t position; // afterwards
    };
    const Case cases[] = {
        {3, kFileOriginBegin, true, 3},  {2, kFileOriginCurrent, true, 5}, {-4, kFileOriginEnd, true, 6},
        {0, kFileOriginEnd, true, 10},   {4, kFileOriginEnd, true, 14},    // past the end, as lseek allows
        {-11, kFileOriginEnd, false, 14}, {-1, kFileOriginBegin, false, 14}, // before the start: refused, unmoved
        {-14, kFileOriginCurrent, true, 0},
    };
    for (const Case& c : cases)
    {
        CHECK_MSG(c.succeeds == accessor.Seek(c.offset, c.origin), where);
        CHECK_MSG(c.position == accessor.Position(), where);
    }
    // A read after seeking from the end starts there.
    CHECK(accessor.Seek(-3, kFileOriginEnd));
    char tail[4] = {};
    uint64_t read = 0;
    CHECK(accessor.Read(3, tail, &read));
    CHECK_EQUAL(3u, read);
    CHECK_EQUAL(std::string("789"), std::string(tail));
}
} // namespace

INTEGRATION_TEST_SUITE(FileAccessor)
{
    TEST_FIXTURE(AccessorFixture, WrittenFloats_ReadBackBitForBit)
    {
        WriteFloats("floats.bin", 1);
        FileSystemEntry entry(Absolute("floats.bin"));
        CHECK_EQUAL(20u, entry.Size());
        FileAccessor reader;
        CHECK(reader.Open(entry, kReadPermission, kNormalBehavior));
        CHECK_EQUAL(20u, reader.Size());
        float values[5] = {};
        uint64_t read = 0;
        CHECK(reader.Read(sizeof(values), values, &read));
        CHECK_EQUAL(20u, read);
        CHECK_EQUAL(0, memcmp(values, kFiveFloats, sizeof(values)));
    }

    TEST_FIXTURE(AccessorFixture, ReadAtTheCurrentPosition_FailsAtTheEnd)
    {
        WriteFloats("twice.bin", 2);
        CHECK_EQUAL(40u, FileSystemEntry(Absolute("twice.bin")).Size());
        FileAccessor reader;
        CHECK(reader.Open(Absolute("twice.bin").c_str(), kReadPermission, kNormalBehavior));
        for (int i = 0; i < 2; ++i)
        {
            float values[5] = {};
            uint64_t read = 0;
            CHECK(reader.Read(sizeof(values), values, &read));
            CHECK_EQUAL(20u, read);
            CHECK_EQUAL(0, memcmp(values, kFiveFloats, sizeof(values)));
        }
        float more[5];
        uint64_t read = 99;
        CHECK(!reader.Read(sizeof(more), more, &read));
        CHECK_EQUAL(0u, read);
        // At an offset, the end is no failure: nothing is there to read.
        CHECK(reader.Read(40, sizeof(more), more, &read));
        CHECK_EQUAL(0u, read);
        CHECK(reader.Read(1000, sizeof(more), more, &read));
        CHECK_EQUAL(0u, read);
    }

    TEST_FIXTURE(AccessorFixture, TwoAccessors_KeepPositionsOfTheirOwn)
    {
        CreateFile("ab.txt", "ab");
        FileAccessor first;
        FileAccessor second;
        CHECK(first.Open(Absolute("ab.txt").c_str(), kReadPermission, kNormalBehavior));
        CHECK(second.Open(Absolute("ab.txt").c_str(), kReadPermission, kNormalBehavior));
        char expected[] = "ab";
        for (int i = 0; i < 2; ++i)
        {
            char a = 0;
            char b = 0;
            uint64_t read = 0;
            CHECK(first.Read(1, &a, &read));
            CHECK_EQUAL(1u, read);
            CHECK(second.Read(1, &b, &read));
            CHECK_EQUAL(1u, read);
            CHECK_EQUAL(expected[i], a);
            CHECK_EQUAL(expected[i], b);
        }
    }

    TEST_FIXTURE(AccessorFixture, OffsetWrites_LandWhereAsked)
    {
        FileAccessor accessor;
        CHECK(accessor.Open(Absolute("sparse.bin").c_str(), kReadWritePermission, kNormalBehavior));
        uint64_t written = 0;
        CHECK(accessor.Write(100, 4, "tail", &written));
        CHECK_EQUAL(4u, written);
        CHECK(accessor.Write(0, 4, "head", &written));
        CHECK_EQUAL(104u, accessor.Size());
        CHECK(accessor.SetLength(102));
        CHECK(accessor.Close());
        CHECK_EQUAL(102u, FileSystemEntry(Absolute("sparse.bin")).Size());

        // Read-write never empties what is there; append writes at the end.
        CHECK(accessor.Open(Absolute("sparse.bin").c_str(), kReadWritePermission, kNormalBehavior));
        CHECK_EQUAL(102u, accessor.Size());
        CHECK(accessor.Close());
        CHECK(accessor.Open(Absolute("sparse.bin").c_str(), kAppendPermission, kNormalBehavior));
        CHECK(accessor.Write(2, "!!", &written));
        CHECK_EQUAL(104u, accessor.Position());

        // Opening again without a close closes the file first: no handle is
        // left behind however often it happens.
        const int before = OpenDescriptorCount();
        for (int i = 0; i < 20; ++i)
            CHECK(accessor.Open(Absolute("sparse.bin").c_str(), kReadPermission, kNormalBehavior));
        CHECK(OpenDescriptorCount() <= before + 1);
        CHECK_EQUAL(104u, accessor.Size());
    }

    TEST_FIXTURE(AccessorFixture, SeekFromTheEnd_FollowsPosix)
    {
        CreateFile("ten.txt", "0123456789");
        FileAccessor local;
        CHECK(local.Open(Absolute("ten.txt").c_str(), kReadPermission, kNormalBehavior));
        CheckSeeksOfATenByteFile(local, "local");

        FileSystemTestHandler handler("test:");
        handler.AddFile("test:/ten.txt", "0123456789");
        FileSystemEntry entry("test:/ten.txt", handler);
        FileAccessor other;
        CHECK(other.Open(entry, kReadPermission, kNormalBehavior));
        CheckSeeksOfATenByteFile(other, "test handler");

        MemoryFileSystem memory("seek:/");
        char digits[] = "0123456789";
        CHECK(memory.CreateFileFromData("seek:/ten.txt", digits, 10, false));
        FileSystemEntry inMemory("seek:/ten.txt", memory);
        FileAccessor fromMemory;
        CHECK(fromMemory.Open(inMemory, kReadPermission, kNormalBehavior));
        CheckSeeksOfATenByteFile(fromMemory, "memory");
    }

    TEST_FIXTURE(AccessorFixture, FailedOpens_StillMarkTheAccessorOpened)
    {
        FileAccessor never;
        CHECK(never.Close()); // never opened

        FileAccessor missing;
        CHECK(!missing.Open(Absolute("missing.txt").c_str(), kReadPermission, kNormalBehavior));
        CHECK(missing.IsOpened());
        CHECK_EQUAL(kFileSystemErrorNotFound, missing.LastError());
        CHECK(missing.Close()); // the local disk finds nothing open

        FileSystemEntry unset;
        FileAccessor unbound;
        CHECK(!unbound.Open(unset, kReadPermission, kNormalBehavior));
        CHECK(!unbound.Close()); // opened, and no data handler to close it
        uint64_t read = 0;
        char c;
        CHECK(!unbound.Read(1, &c, &read));
        CHECK(!unbound.Seek(0, kFileOriginBegin));
        CHECK_EQUAL(0u, unbound.Size());

        // An overlong path is refused with its reason, not cut and opened.
        FileAccessor overlong;
        const core::string path = GetTemporaryRoot() + "/" + core::string(kMaxPathLength, 'x');
        CHECK(!overlong.Open(path.c_str(), kWritePermission, kNormalBehavior));
        CHECK_EQUAL(kFileSystemErrorPathTooLong, overlong.LastError());
    }

    TEST(DataHandlerWithoutHandler_CanBeOpened)
    {
        // As the entries made from memory files: file access, no queries.
        FileSystemTestHandler handler("test:");
        handler.AddFile("test:/data", "payload");
        FileEntryData data;
        data.StorePath("test:/data");
        data.m_dataHandler = &handler;
        FileSystemEntry entry(data);
        CHECK(!entry.IsSet());
        CHECK(!entry.Exists());
        CHECK_EQUAL(7u, entry.Size());
        FileAccessor accessor;
        CHECK(accessor.Open(entry, kReadPermission, kNormalBehavior));
        char text[8] = {};
        uint64_t read = 0;
        CHECK(accessor.Read(7, text, &read));
        CHECK_EQUAL(std::string("payload"), std::string(text));
        CHECK(accessor.Close());
    }

    TEST(SampleMetadata_IsLengthPathAndValueInMachineOrder)
    {
        const uint64_t size = 0x0102030405060708ull;
        uint8_t bytes[32];
        memset(bytes, 0xEE, sizeof(bytes));
        CHECK_EQUAL(4u + 5u + 8u, WrittenFileSampleMetadataSize("/a/bc", sizeof(size)));
        WriteFileSampleMetadata(bytes, "/a/bc", &size, sizeof(size));
        uint32_t length = 0;
        memcpy(&length, bytes, 4);
        CHECK_EQUAL(5u, length);
        CHECK_EQUAL(0, memcmp(bytes + 4, "/a/bc", 5)); // no terminator
        uint64_t value = 0;
        memcpy(&value, bytes + 9, 8);
        CHECK_EQUAL(size, value);
        CHECK_EQUAL(0xEE, bytes[17]); // nothing written past the end

        // An open carries the path alone.
        CHECK_EQUAL(4u, WrittenFileSampleMetadataSize("", 0));
        WriteFileSampleMetadata(bytes, "", nullptr, 0);
        memcpy(&length, bytes, 4);
        CHECK_EQUAL(0u, length);
    }
}

#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

namespace
{
const char kTenBytes[] = "0123456789";

std::vector<uint8_t> MemoryFilePattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 29 + (i >> 11));
    return bytes;
}

// A file of the given permission over data that holds "0123456789".
struct TenByteFile
{
    MemoryFileData* data;
    MemoryFile file;

    explicit TenByteFile(FilePermission permission)
        : data(KAVEX_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 4)), file(kMemFile, data, permission)
    {
        data->Write(0, 10, kTenBytes);
    }
    ~TenByteFile() { data->Release(); }
};
} // namespace

UNIT_TEST_SUITE(MemoryFile)
{
    PARAMETRIC_TEST_SOURCE(Permission_DecidesWhatIsAllowed_AndRefusalsLeaveTheCountAlone, (FilePermission, bool, bool))
    {
        testCase.WithName("Read").WithValues(kReadPermission, true, false);
        testCase.WithName("Write").WithValues(kWritePermission, false, true);
        testCase.WithName("ReadWrite").WithValues(kReadWritePermission, true, true);
        testCase.WithName("Append").WithValues(kAppendPermission, false, true);
    }

    PARAMETRIC_TEST(Permission_DecidesWhatIsAllowed_AndRefusalsLeaveTheCountAlone,
                    (FilePermission permission, bool reads, bool writes))
    {
        TenByteFile ten(permission);
        const uint64_t kUntouched = 12345;
        char buffer[4] = {};
        uint64_t count = kUntouched;
        CHECK_EQUAL(reads, ten.file.Read(0, 4, buffer, &count));
        CHECK_EQUAL(reads ? 4u : kUntouched, count);
        count = kUntouched;
        CHECK_EQUAL(reads, ten.file.Read(4, buffer, &count));
        CHECK_EQUAL(reads ? 4u : kUntouched, count);

        count = kUntouched;
        CHECK_EQUAL(writes, ten.file.Write(0, 2, "ab", &count));
        CHECK_EQUAL(writes ? 2u : kUntouched, count);
        count = kUntouched;
        CHECK_EQUAL(writes, ten.file.Write(2, "cd", &count));
        CHECK_EQUAL(writes ? 2u : kUntouched, count);
        CHECK_EQUAL(writes, ten.file.SetLength(6));
        CHECK_EQUAL(writes ? 6u : 10u, ten.file.Size());

        // Whatever the permission.
        CHECK(ten.file.Seek(1, kFileOriginBegin));
        CHECK(ten.file.Flush());
    }

    TEST(ReadAtOrPastTheEnd_SucceedsWithNothing_AndKeepsThePosition)
    {
        TenByteFile ten(kReadPermission);
        char buffer[16] = {};
        uint64_t read = 99;
        CHECK(ten.file.Read(3, 2, buffer, &read));
        CHECK_EQUAL(5u, ten.file.Position());
        for (uint64_t offset : {10u, 11u, 1000u})
        {
            read = 99;
            CHECK(ten.file.Read(offset, 4, buffer, &read));
            CHECK_EQUAL(0u, read);
            CHECK_EQUAL(5u, ten.file.Position());
        }
        // More than remains: what remained, and the position at the end.
        CHECK(ten.file.Read(7, 16, buffer, &read));
        CHECK_EQUAL(3u, read);
        CHECK_EQUAL(0, memcmp(buffer, "789", 3));
        CHECK_EQUAL(10u, ten.file.Position());
        CHECK(ten.file.Read(4, buffer, nullptr));
    }

    TEST(SeekFollowsLseek_FromEveryOrigin)
    {
        TenByteFile ten(kReadWritePermission);
        struct Case
        {
            int64_t offset;
            FileOrigin origin;
            bool succeeds;
            uint64_t position; // afterwards
        };
        const Case cases[] = {
            {3, kFileOriginBegin, true, 3},    {2, kFileOriginCurrent, true, 5},   {-4, kFileOriginEnd, true, 6},
            {0, kFileOriginEnd, true, 10},     {4, kFileOriginEnd, true, 14},      {-11, kFileOriginEnd, false, 14},
            {-1, kFileOriginBegin, false, 14}, {-14, kFileOriginCurrent, true, 0}, {-1, kFileOriginCurrent, false, 0},
            {10, kFileOriginBegin, true, 10},  {11, kFileOriginBegin, true, 11},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.succeeds, ten.file.Seek(c.offset, c.origin));
            CHECK_EQUAL(c.position, ten.file.Position());
        }
        char tail[4] = {};
        CHECK(ten.file.Seek(-3, kFileOriginEnd));
        uint64_t read = 0;
        CHECK(ten.file.Read(3, tail, &read));
        CHECK_EQUAL(std::string("789"), std::string(tail));

        // A write past the end leaves zeros before it.
        CHECK(ten.file.Seek(2, kFileOriginEnd));
        CHECK(ten.file.Write(1, "!", nullptr));
        char all[13] = {};
        CHECK(ten.file.Read(0, 13, all, &read));
        CHECK_EQUAL(13u, read);
        CHECK_EQUAL(0, memcmp(all, "0123456789\0\0!", 13));
    }

    TEST(WholeBuffer_WrittenAtThePosition_ReadsBack)
    {
        MemoryFile file(kMemFile, nullptr, kReadWritePermission);
        CHECK(file.IsOpen());
        CHECK_EQUAL(0u, file.Size());
        const std::vector<uint8_t> bytes = MemoryFilePattern(2 << 20);
        uint64_t written = 0;
        CHECK(file.Write(bytes.size(), bytes.data(), &written));
        CHECK_EQUAL(bytes.size(), written);
        CHECK_EQUAL(bytes.size(), file.Size());
        CHECK(file.Seek(0, kFileOriginBegin));
        std::vector<uint8_t> back(bytes.size());
        uint64_t read = 0;
        CHECK(file.Read(back.size(), back.data(), &read));
        CHECK_EQUAL(bytes.size(), read);
        CHECK(back == bytes);
    }

    TEST(ClosedFile_RefusesAccessButKeepsItsPosition)
    {
        TenByteFile ten(kReadWritePermission);
        CHECK(ten.file.Seek(7, kFileOriginBegin));
        CHECK_EQUAL(2, ten.data->GetRefCount());
        CHECK(ten.file.Close());
        CHECK_EQUAL(1, ten.data->GetRefCount());
        CHECK(!ten.file.IsOpen());
        char buffer[4];
        uint64_t count = 5;
        CHECK(!ten.file.Read(0, 4, buffer, &count));
        CHECK(!ten.file.Write(0, 4, "abcd", &count));
        CHECK_EQUAL(5u, count);
        CHECK(!ten.file.Seek(0, kFileOriginBegin));
        CHECK(!ten.file.SetLength(0));
        CHECK_EQUAL(0u, ten.file.Size());
        CHECK_EQUAL(7u, ten.file.Position());
        CHECK(ten.file.Close());
        CHECK(ten.file.Flush());
        CHECK_EQUAL(10u, ten.data->Size());
    }

    TEST(FilesOverOneData_SeeEachOthersWrites_WithTheirOwnPositions)
    {
        TenByteFile ten(kReadWritePermission);
        MemoryFile reader(kMemFile, ten.data, kReadPermission);
        CHECK_EQUAL(3, ten.data->GetRefCount());
        CHECK(ten.file.Write(10, 3, "abc", nullptr));
        char buffer[3] = {};
        uint64_t read = 0;
        CHECK(reader.Read(10, 3, buffer, &read));
        CHECK_EQUAL(0, memcmp(buffer, "abc", 3));
        CHECK_EQUAL(13u, reader.Position());
        CHECK_EQUAL(13u, ten.file.Position());
        CHECK(reader.Seek(0, kFileOriginBegin));
        CHECK_EQUAL(13u, ten.file.Position());
    }

    PARAMETRIC_TEST_SOURCE(EntryOverABuffer_IsServedByItsOwnPermission, (FilePermission, bool))
    {
        testCase.WithName("ReadOnlyBorrowed").WithValues(kReadPermission, false);
        testCase.WithName("ReadOnlyOwned").WithValues(kReadPermission, true);
        testCase.WithName("ReadWriteBorrowed").WithValues(kReadWritePermission, false);
    }

    PARAMETRIC_TEST(EntryOverABuffer_IsServedByItsOwnPermission, (FilePermission permission, bool owned))
    {
        char borrowed[10];
        memcpy(borrowed, kTenBytes, 10);
        void* buffer = owned ? KAVEX_MALLOC(kMemFile, 10) : borrowed;
        memcpy(buffer, kTenBytes, 10);
        FileSystemEntry entry = MemoryFile::CreateFileSystemEntry(kMemFile, permission, buffer, 10, owned);
        CHECK(!entry.IsSet());
        CHECK(!entry.Exists());
        CHECK_EQUAL(10u, entry.Size());

        FileAccessor accessor;
        // The accessor's permission plays no part.
        CHECK(accessor.Open(entry, kWritePermission, kNormalBehavior));
        CHECK_EQUAL(10u, accessor.Size());
        char back[10] = {};
        uint64_t read = 0;
        CHECK(accessor.Read(0, 10, back, &read));
        CHECK_EQUAL(10u, read);
        CHECK_EQUAL(0, memcmp(back, kTenBytes, 10));

        uint64_t written = 0;
        const bool writable = permission != kReadPermission;
        CHECK_EQUAL(writable, accessor.Write(8, 4, "WXYZ", &written));
        // A borrowed block is a fixed window: only what fits is stored.
        CHECK_EQUAL(writable ? 2u : 0u, written);
        CHECK_EQUAL(10u, accessor.Size());
        CHECK(accessor.Close());
        if (!owned)
            CHECK_EQUAL(0, memcmp(borrowed + 8, writable ? "WX" : "89", 2));
    }
}

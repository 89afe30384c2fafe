#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

#include <cstring>
#include <random>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
// The kinds that keep bytes of their own; both must behave alike as stores.
enum StoreKind
{
    kStoreSingleBlock,
    kStoreMultiBlocks
};

const char* StoreKindName(StoreKind kind)
{
    return kind == kStoreSingleBlock ? "SingleBlock" : "MultiBlocks";
}

// Small blocks, so that a few hundred bytes already span several of them.
const size_t kSmallBlockSize = 64;

MemoryFileData* NewStore(StoreKind kind)
{
    if (kind == kStoreSingleBlock)
        return KAVEX_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, 0, false);
    return KAVEX_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, kSmallBlockSize);
}

std::vector<uint8_t> StorePattern(size_t size, uint8_t seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i * 7 + (i >> 8));
    return bytes;
}

std::vector<uint8_t> ReadWholeStore(const MemoryFileData& data)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(data.Size()));
    const uint64_t read = data.Read(0, bytes.size(), bytes.data());
    bytes.resize(static_cast<size_t>(read));
    return bytes;
}

bool AllZeroIn(const std::vector<uint8_t>& bytes, size_t from, size_t to)
{
    for (size_t i = from; i < to; ++i)
    {
        if (bytes[i] != 0)
            return false;
    }
    return true;
}

void EmitStoreKinds(Testing::TestCaseEmitter<StoreKind>& testCase)
{
    for (StoreKind kind : {kStoreSingleBlock, kStoreMultiBlocks})
        testCase.WithName(StoreKindName(kind)).WithValues(kind);
}

// Releases the data a test made, also when a check fails.
struct MemoryFileDataFixture
{
    std::vector<MemoryFileData*> made;
    MemoryFileData* Keep(MemoryFileData* data)
    {
        made.push_back(data);
        return data;
    }
    MemoryFileData* Make(StoreKind kind) { return Keep(NewStore(kind)); }
    ~MemoryFileDataFixture()
    {
        for (MemoryFileData* data : made)
            data->Release();
    }
};
} // namespace

UNIT_TEST_SUITE(MemoryFileData)
{
    PARAMETRIC_TEST_SOURCE(ReadsAreClampedToTheSize_AndNothingPastTheEnd, (StoreKind))
    {
        EmitStoreKinds(testCase);
    }

    PARAMETRIC_TEST(ReadsAreClampedToTheSize_AndNothingPastTheEnd, (StoreKind kind))
    {
        MemoryFileDataFixture fixture;
        MemoryFileData* data = fixture.Make(kind);
        const std::vector<uint8_t> bytes = StorePattern(200, 1);
        CHECK_EQUAL(200u, data->Write(0, bytes.size(), bytes.data()));

        uint8_t buffer[300];
        memset(buffer, 0xEE, sizeof(buffer));
        CHECK_EQUAL(50u, data->Read(150, 100, buffer));
        CHECK_ARRAY_EQUAL(bytes.data() + 150, buffer, 50);
        CHECK_EQUAL(0xEE, buffer[50]);
        // At the end and far past it nothing is copied (no wrapped count).
        CHECK_EQUAL(0u, data->Read(200, 10, buffer));
        CHECK_EQUAL(0u, data->Read(10000, 10, buffer));
        CHECK_EQUAL(0u, data->Read(UINT64_MAX - 4, 10, buffer));
        CHECK_EQUAL(0xEE, buffer[60]);
    }

    PARAMETRIC_TEST_SOURCE(ShrinkThenGrow_ShowsZerosPastTheShrink, (StoreKind))
    {
        EmitStoreKinds(testCase);
    }

    PARAMETRIC_TEST(ShrinkThenGrow_ShowsZerosPastTheShrink, (StoreKind kind))
    {
        MemoryFileDataFixture fixture;
        MemoryFileData* data = fixture.Make(kind);
        const std::vector<uint8_t> bytes = StorePattern(300, 3);
        data->Write(0, bytes.size(), bytes.data());

        // 130 lies inside a kept block of the multi-block store and inside
        // the kept capacity of the single block.
        data->SetLength(130);
        CHECK_EQUAL(130u, data->Size());
        data->SetLength(300);
        const std::vector<uint8_t> back = ReadWholeStore(*data);
        CHECK_EQUAL(300u, back.size());
        CHECK_ARRAY_EQUAL(bytes.data(), back.data(), 130);
        CHECK(AllZeroIn(back, 130, 300));
    }

    PARAMETRIC_TEST_SOURCE(WriteStartingPastTheEnd_LeavesAZeroGap, (StoreKind))
    {
        EmitStoreKinds(testCase);
    }

    PARAMETRIC_TEST(WriteStartingPastTheEnd_LeavesAZeroGap, (StoreKind kind))
    {
        MemoryFileDataFixture fixture;
        MemoryFileData* data = fixture.Make(kind);
        const std::vector<uint8_t> bytes = StorePattern(100, 5);
        data->Write(0, bytes.size(), bytes.data());
        data->SetLength(10);
        CHECK_EQUAL(4u, data->Write(150, 4, "abcd"));
        const std::vector<uint8_t> back = ReadWholeStore(*data);
        CHECK_EQUAL(154u, back.size());
        CHECK(AllZeroIn(back, 10, 150));
        CHECK_EQUAL(0, memcmp(back.data() + 150, "abcd", 4));
    }

    PARAMETRIC_TEST_SOURCE(Clone_IsIndependentOfItsSource, (StoreKind))
    {
        EmitStoreKinds(testCase);
    }

    PARAMETRIC_TEST(Clone_IsIndependentOfItsSource, (StoreKind kind))
    {
        MemoryFileDataFixture fixture;
        MemoryFileData* data = fixture.Make(kind);
        const std::vector<uint8_t> bytes = StorePattern(150, 7);
        data->Write(0, bytes.size(), bytes.data());
        MemoryFileData* clone = fixture.Keep(data->Clone());
        CHECK_NOT_NULL(clone);
        CHECK_EQUAL(1, clone->GetRefCount());
        CHECK(clone->GetLabel() == kMemFile);

        clone->Write(10, 3, "xyz");
        clone->SetLength(400);
        data->Write(0, 1, "!");
        CHECK(ReadWholeStore(*data)[10] == bytes[10]);
        CHECK_EQUAL(150u, data->Size());
        const std::vector<uint8_t> cloned = ReadWholeStore(*clone);
        CHECK_EQUAL(bytes[0], cloned[0]);
        CHECK_EQUAL(0, memcmp(cloned.data() + 10, "xyz", 3));
        CHECK(AllZeroIn(cloned, 150, 400));
    }

    PARAMETRIC_TEST_SOURCE(LockOnEmptyData_GivesNullAndSucceeds, (StoreKind))
    {
        EmitStoreKinds(testCase);
    }

    PARAMETRIC_TEST(LockOnEmptyData_GivesNullAndSucceeds, (StoreKind kind))
    {
        MemoryFileDataFixture fixture;
        MemoryFileData* data = fixture.Make(kind);
        void* bytes = &fixture;
        CHECK(data->Lock(&bytes));
        CHECK_NULL(bytes);
        data->Unlock(bytes);
    }

    PARAMETRIC_TEST_SOURCE(Release_DestroysAtTheLastReference, (StoreKind))
    {
        EmitStoreKinds(testCase);
    }

    PARAMETRIC_TEST(Release_DestroysAtTheLastReference, (StoreKind kind))
    {
        // The leak and use-after-free checks of the sanitizer builds see the
        // rest; here the count itself.
        MemoryFileData* data = NewStore(kind);
        data->Write(0, 4, "abcd");
        data->Retain();
        CHECK_EQUAL(2, data->GetRefCount());
        data->Release();
        CHECK_EQUAL(1, data->GetRefCount());
        CHECK_EQUAL(4u, data->Size());
        data->Release();
    }

    PARAMETRIC_TEST_SOURCE(ReadsRacingAShrink_NeverCopyPastTheSize, (StoreKind))
    {
        EmitStoreKinds(testCase);
    }

    PARAMETRIC_TEST(ReadsRacingAShrink_NeverCopyPastTheSize, (StoreKind kind))
    {
        // The reader's clamp and copy must see one size: a clamp taken before
        // the lock copies from blocks that a shrink has just freed.
        MemoryFileDataFixture fixture;
        MemoryFileData* data = fixture.Make(kind);
        const std::vector<uint8_t> bytes = StorePattern(4096, 9);
        data->Write(0, bytes.size(), bytes.data());
        volatile Kavex::atomic_word done = 0;
        volatile Kavex::atomic_word wrongReads = 0;
        RunOnThreads(2,
                     [&](unsigned index)
                     {
                         if (index == 0)
                         {
                             for (int round = 0; round < 2000; ++round)
                             {
                                 data->SetLength(16);
                                 data->Write(0, bytes.size(), bytes.data());
                             }
                             atomic_store_explicit(&done, 1, Kavex::memory_order_release);
                             return;
                         }
                         uint8_t buffer[2048];
                         while (atomic_load_explicit(&done, Kavex::memory_order_acquire) == 0)
                         {
                             const uint64_t read = data->Read(1024, sizeof(buffer), buffer);
                             if ((read != 0 && read != sizeof(buffer)) ||
                                 memcmp(buffer, bytes.data() + 1024, read) != 0)
                                 atomic_fetch_add_explicit(&wrongReads, 1, Kavex::memory_order_relaxed);
                         }
                     });
        CHECK_EQUAL(0, atomic_load_explicit(&wrongReads, Kavex::memory_order_relaxed));
    }

    TEST(MultiBlocks_RandomPieces_WriteAndReadBackTheSameBytes)
    {
        MemoryFileDataFixture fixture;
        MultiBlocksMemoryFileData* data = static_cast<MultiBlocksMemoryFileData*>(
            fixture.Keep(KAVEX_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 1024)));
        const size_t kTotal = 131072;
        const std::vector<uint8_t> bytes = StorePattern(kTotal, 11);
        std::mt19937 random(14);
        std::uniform_int_distribution<size_t> piece(0, 4095);

        size_t written = 0;
        bool everyWriteStoredItsSize = true;
        while (written < kTotal)
        {
            size_t n = piece(random);
            if (n > kTotal - written)
                n = kTotal - written;
            everyWriteStoredItsSize &= data->Write(written, n, bytes.data() + written) == n;
            written += n;
        }
        CHECK(everyWriteStoredItsSize);
        CHECK_EQUAL(kTotal, data->Size());

        std::vector<uint8_t> back(kTotal);
        size_t read = 0;
        while (read < kTotal)
            read += static_cast<size_t>(data->Read(read, piece(random), back.data() + read));
        CHECK_EQUAL(kTotal, read);
        CHECK(back == bytes);
        CHECK(ReadWholeStore(*data) == bytes);

        data->SetLength(1);
        CHECK_EQUAL(1u, data->Size());
        CHECK_EQUAL(1u, data->GetBlockCount());
        CHECK(ReadWholeStore(*data)[0] == bytes[0]);
    }

    TEST(MultiBlocks_TableCoversTheEnd_AndUnwrittenBlocksReadAsZeros)
    {
        MemoryFileDataFixture fixture;
        MultiBlocksMemoryFileData* data = static_cast<MultiBlocksMemoryFileData*>(
            fixture.Keep(KAVEX_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 1024)));
        // An end on a block boundary leaves one empty entry past it.
        data->Write(0, 2048, StorePattern(2048, 1).data());
        CHECK_EQUAL(3u, data->GetBlockCount());
        // A zero-length write past the end moves the end, storing nothing.
        CHECK_EQUAL(0u, data->Write(5000, 0, nullptr));
        CHECK_EQUAL(5000u, data->Size());
        data->SetLength(10000);
        const std::vector<uint8_t> back = ReadWholeStore(*data);
        CHECK(AllZeroIn(back, 2048, 10000));
    }

    TEST(MultiBlocks_Lock_GivesTheFirstBlockOrAWholeCopy)
    {
        MemoryFileDataFixture fixture;
        MemoryFileData* data = fixture.Keep(KAVEX_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 1024));
        const std::vector<uint8_t> bytes = StorePattern(3000, 2);
        data->Write(0, 1000, bytes.data());

        void* first = nullptr;
        CHECK(data->Lock(&first));
        CHECK_ARRAY_EQUAL(bytes.data(), static_cast<uint8_t*>(first), 1000);
        data->Unlock(first);
        // The block itself: a second lock gives the same, still valid, block.
        void* again = nullptr;
        data->Lock(&again);
        CHECK(again == first);
        data->Unlock(again);

        data->Write(1000, 2000, bytes.data() + 1000);
        void* copy = nullptr;
        CHECK(data->Lock(&copy));
        CHECK(copy != first);
        CHECK_ARRAY_EQUAL(bytes.data(), static_cast<uint8_t*>(copy), 3000);
        // Changes through the copy are not written back.
        static_cast<uint8_t*>(copy)[0] ^= 0xFF;
        data->Unlock(copy);
        CHECK(ReadWholeStore(*data) == bytes);
    }

    TEST(MultiBlocks_LockOnOneBlockThatWasNeverWritten_GivesZeros)
    {
        MemoryFileDataFixture fixture;
        MemoryFileData* data = fixture.Keep(KAVEX_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, 1024));
        data->SetLength(100);
        void* bytes = nullptr;
        CHECK(data->Lock(&bytes));
        CHECK_NOT_NULL(bytes);
        std::vector<uint8_t> seen(static_cast<uint8_t*>(bytes), static_cast<uint8_t*>(bytes) + 100);
        data->Unlock(bytes);
        CHECK(AllZeroIn(seen, 0, 100));
    }

    TEST(SingleBlock_BorrowedBuffer_IsAFixedWindowUntilSetLengthGrowsIt)
    {
        MemoryFileDataFixture fixture;
        uint8_t buffer[16];
        memset(buffer, '.', sizeof(buffer));
        SingleBlockMemoryFileData* data = static_cast<SingleBlockMemoryFileData*>(
            fixture.Keep(KAVEX_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, buffer, sizeof(buffer), false)));
        CHECK(data->IsBorrowed());
        CHECK_EQUAL(16u, data->Size());

        CHECK_EQUAL(4u, data->Write(12, 8, "ABCDEFGH"));
        CHECK_EQUAL(0, memcmp(buffer + 12, "ABCD", 4));
        CHECK_EQUAL(0u, data->Write(16, 8, "ABCDEFGH"));
        CHECK_EQUAL(16u, data->Size());

        data->SetLength(32);
        CHECK(!data->IsBorrowed());
        CHECK_EQUAL(8u, data->Write(16, 8, "ABCDEFGH"));
        // The caller's buffer is no longer used.
        data->Write(0, 1, "#");
        CHECK_EQUAL('.', buffer[0]);
        const std::vector<uint8_t> back = ReadWholeStore(*data);
        CHECK_EQUAL(32u, back.size());
        CHECK_EQUAL(0, memcmp(back.data() + 12, "ABCDABCDEFGH", 12));
    }

    TEST(SingleBlock_OwnedBlock_GrowsByDoublingAndKeepsItsContent)
    {
        MemoryFileDataFixture fixture;
        void* block = KAVEX_MALLOC(kMemFile, 10);
        memcpy(block, "0123456789", 10);
        SingleBlockMemoryFileData* data = static_cast<SingleBlockMemoryFileData*>(
            fixture.Keep(KAVEX_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, block, 10, true)));
        CHECK(!data->IsBorrowed());
        CHECK_EQUAL(2u, data->Write(10, 2, "ab"));
        CHECK_EQUAL(20u, data->GetCapacity());
        CHECK_EQUAL(30u, data->Write(12, 30, StorePattern(30, 0).data()));
        CHECK_EQUAL(42u, data->GetCapacity());
        CHECK_EQUAL(0, memcmp(ReadWholeStore(*data).data(), "0123456789ab", 12));
        // A shrink keeps the capacity.
        data->SetLength(5);
        CHECK_EQUAL(42u, data->GetCapacity());
    }

    TEST(SingleBlock_ReservedSize_StartsEmpty)
    {
        MemoryFileDataFixture fixture;
        SingleBlockMemoryFileData* data = static_cast<SingleBlockMemoryFileData*>(
            fixture.Keep(KAVEX_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, 64, false)));
        CHECK_EQUAL(0u, data->Size());
        CHECK_EQUAL(64u, data->GetCapacity());
        CHECK_EQUAL(0u, data->Write(0, 0, "x"));
    }
}

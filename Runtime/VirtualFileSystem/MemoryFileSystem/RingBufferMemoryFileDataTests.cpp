#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"

#include <chrono>
#include <cstring>
#include <random>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
const uint8_t kEightBytes[8] = {0, 1, 2, 3, 4, 5, 6, 7};

const uint8_t* Pattern24()
{
    static const uint8_t bytes[24] = {0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11,
                                      12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23};
    return bytes;
}

// One ring buffer per test, switched to non-blocking and released at the
// end, so that no thread of a failed test stays waiting.
struct RingBufferFixture
{
    RingBufferMemoryFileData* ring;

    RingBufferFixture() : ring(KAVEX_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile)) {}
    ~RingBufferFixture()
    {
        ring->SetBlocking(false);
        ring->Release();
    }
    void Configure(size_t blockSize, bool blocking, bool growable)
    {
        ring->SetBlockSize(blockSize);
        ring->SetBlocking(blocking);
        ring->SetGrowable(growable);
    }
};

// Runs one call on a thread of its own and tells when it has returned.
struct RingCallOnThread
{
    std::function<uint64_t()> call;
    volatile Kavex::atomic_word returned = 0;
    uint64_t result = 0;
    Thread thread;

    explicit RingCallOnThread(std::function<uint64_t()> f) : call(std::move(f)) { thread.Run(Entry, this); }
    ~RingCallOnThread() { thread.WaitForExit(false); }
    bool Returned() const { return atomic_load_explicit(&returned, Kavex::memory_order_acquire) != 0; }
    static void* Entry(void* argument)
    {
        RingCallOnThread* self = static_cast<RingCallOnThread*>(argument);
        self->result = self->call();
        atomic_store_explicit(&self->returned, 1, Kavex::memory_order_release);
        return nullptr;
    }
};

// Streams `total` bytes from a writer to a reader in random pieces of 1 to
// maxPiece bytes, the reader consuming after every read; non-blocking sides
// retry their short operations. Returns whether the reader got every byte.
bool StreamRandomPieces(RingBufferMemoryFileData& ring, size_t total, size_t maxPiece, unsigned seed)
{
    std::vector<uint8_t> source(total);
    for (size_t i = 0; i < total; ++i)
        source[i] = static_cast<uint8_t>((i * 131) ^ (i >> 9));
    std::vector<uint8_t> received(total);
    RunOnThreads(2,
                 [&](unsigned index)
                 {
                     std::mt19937 random(seed + index);
                     std::uniform_int_distribution<size_t> piece(1, maxPiece);
                     size_t done = 0;
                     unsigned vainTries = 0;
                     while (done < total)
                     {
                         size_t n = piece(random);
                         if (n > total - done)
                             n = total - done;
                         const size_t before = done;
                         if (index == 0)
                         {
                             done += static_cast<size_t>(ring.Write(0, n, source.data() + done));
                             if (done == total)
                                 ring.NotifyWriteDone();
                         }
                         else
                         {
                             done += static_cast<size_t>(ring.Read(done, n, received.data() + done));
                             ring.ConsumeReadBytes(done);
                         }
                         // A side that keeps getting nowhere sleeps a moment: on a
                         // loaded machine the two sides may share one processor,
                         // and a yield would hand it to any other program for a
                         // whole time slice.
                         if (done != before)
                             vainTries = 0;
                         else if (++vainTries % 256 == 0)
                             std::this_thread::sleep_for(std::chrono::microseconds(20));
                     }
                 });
    return received == source && ring.Size() == total;
}
} // namespace

UNIT_TEST_SUITE(RingBufferMemoryFileData)
{
    TEST_FIXTURE(RingBufferFixture, ConsumedBlocks_AreReusedWithoutGrowing)
    {
        Configure(8, false, false);
        CHECK_EQUAL(8u, ring->Write(0, 8, kEightBytes));
        ring->ConsumeReadBytes(8);
        CHECK_EQUAL(8u, ring->Write(0, 8, kEightBytes));
        CHECK_EQUAL(8u, ring->Write(0, 8, kEightBytes));
        CHECK_EQUAL(8u, ring->Write(0, 8, kEightBytes));
        CHECK_EQUAL(8u, ring->Write(0, 8, kEightBytes));
        CHECK_EQUAL(4u, ring->GetAllocatedBlocksCount());
    }

    TEST_FIXTURE(RingBufferFixture, BlocksSpanningWrites_ReadBackByStreamOffset)
    {
        // 7-byte blocks: every write of 8 straddles a block edge.
        Configure(7, false, false);
        CHECK_EQUAL(8u, ring->Write(0, 8, kEightBytes));
        ring->ConsumeReadBytes(8);
        CHECK_EQUAL(8u, ring->Write(0, 8, kEightBytes));
        ring->NotifyWriteDone();
        CHECK_EQUAL(16u, ring->Size());
        uint8_t back[8] = {};
        CHECK_EQUAL(8u, ring->Read(8, 8, back));
        CHECK_ARRAY_EQUAL(kEightBytes, back, 8);
        // Bytes given back are gone.
        CHECK_EQUAL(0u, ring->Read(0, 8, back));
        CHECK_EQUAL(0u, ring->Read(6, 2, back));
    }

    PARAMETRIC_TEST_SOURCE(NonBlockingWriter_StopsAtTheBlockLimitOnlyWhenNotGrowable, (bool))
    {
        testCase.WithName("Growable").WithValues(true);
        testCase.WithName("Limited").WithValues(false);
    }

    PARAMETRIC_TEST(NonBlockingWriter_StopsAtTheBlockLimitOnlyWhenNotGrowable, (bool growable))
    {
        RingBufferFixture fixture;
        RingBufferMemoryFileData* ring = fixture.ring;
        fixture.Configure(4, false, growable);
        const size_t kAllocatedAfter[3] = {2, 4, growable ? 6u : 4u};
        for (int i = 0; i < 3; ++i)
        {
            CHECK_EQUAL(growable || i < 2 ? 8u : 0u, ring->Write(0, 8, kEightBytes));
            CHECK_EQUAL(kAllocatedAfter[i], ring->GetAllocatedBlocksCount());
        }
        ring->NotifyWriteDone();
        const size_t kept = growable ? 24 : 16;
        uint8_t back[24] = {};
        CHECK_EQUAL(kept, ring->Read(0, 24, back));
        for (size_t copy = 0; copy < kept / 8; ++copy)
            CHECK_ARRAY_EQUAL(kEightBytes, back + copy * 8, 8);
    }

    TEST_FIXTURE(RingBufferFixture, PartialBlock_CountsOnlyOncePublished)
    {
        Configure(8, false, true);
        CHECK_EQUAL(5u, ring->Write(0, 5, kEightBytes));
        CHECK_EQUAL(0u, ring->Size());
        uint8_t back[8] = {};
        CHECK_EQUAL(0u, ring->Read(0, 5, back));
        ring->NotifyWriteDone();
        CHECK_EQUAL(5u, ring->Size());
        CHECK_EQUAL(5u, ring->Read(0, 8, back));
        CHECK_ARRAY_EQUAL(kEightBytes, back, 5);
        CHECK_EQUAL(0u, ring->Write(0, 8, kEightBytes));
        // Consuming past the partial block gives back nothing it cannot.
        ring->ConsumeReadBytes(100);
        CHECK_EQUAL(5u, ring->Size());
    }

    TEST_FIXTURE(RingBufferFixture, StreamOperations_WithoutMeaningHereAreRefused)
    {
        Configure(8, false, true);
        ring->Write(0, 8, kEightBytes);
        void* bytes = &bytes;
        CHECK(!ring->Lock(&bytes));
        CHECK(bytes == &bytes);
        CHECK_NULL(ring->Clone());
        ring->SetLength(1);
        CHECK_EQUAL(8u, ring->Size());
        ring->SetBlockSize(64);
        CHECK_EQUAL(8u, ring->GetBlockSize());
        // The limit only rises.
        ring->SetGrowable(false);
        ring->SetMaxAllocatedBlocksCount(1);
        CHECK_EQUAL(24u, ring->Write(0, 24, Pattern24()));
        CHECK_EQUAL(4u, ring->GetAllocatedBlocksCount());
        CHECK_EQUAL(0u, ring->Write(0, 8, kEightBytes));
    }

    TEST_FIXTURE(RingBufferFixture, BlockingWriter_WaitsForTheReaderToConsume)
    {
        Configure(2, true, true);
        {
            RingCallOnThread write([this] { return ring->Write(0, 8, kEightBytes) + ring->Write(0, 8, kEightBytes); });
            CHECK(WaitUntil([&] { return write.Returned(); }));
            CHECK_EQUAL(16u, write.result);
        }
        CHECK_EQUAL(8u, ring->GetAllocatedBlocksCount());

        ring->SetGrowable(false);
        RingCallOnThread write([this] { return ring->Write(0, 1, kEightBytes); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CHECK(!write.Returned());
        uint8_t back[16] = {};
        CHECK_EQUAL(8u, ring->Read(0, 8, back));
        ring->ConsumeReadBytes(8);
        CHECK(WaitUntil([&] { return write.Returned(); }));
        CHECK_EQUAL(1u, write.result);
        CHECK_EQUAL(8u, ring->GetAllocatedBlocksCount());

        ring->NotifyWriteDone();
        CHECK_EQUAL(0u, ring->Write(0, 1, kEightBytes));
        CHECK_EQUAL(17u, ring->Size());
        CHECK_EQUAL(9u, ring->Read(8, 16, back));
        CHECK_ARRAY_EQUAL(kEightBytes, back, 8);
        CHECK_EQUAL(0, back[8]);
        ring->ConsumeReadBytes(17);
    }

    TEST_FIXTURE(RingBufferFixture, BlockingReader_ReturnsWhatWasPublishedOnceWritingIsDone)
    {
        Configure(4, true, true);
        RingCallOnThread read(
            [this]
            {
                uint8_t back[64];
                return ring->Read(0, sizeof(back), back);
            });
        CHECK_EQUAL(6u, ring->Write(0, 6, kEightBytes));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CHECK(!read.Returned());
        ring->NotifyWriteDone();
        const bool returned = WaitUntil([&] { return read.Returned(); });
        CHECK(returned);
        if (!returned)
            ring->SetBlocking(false);
        CHECK(WaitUntil([&] { return read.Returned(); }));
        CHECK_EQUAL(6u, read.result);

        // A read at the end of a finished stream does not wait either.
        uint8_t back[4];
        CHECK_EQUAL(0u, ring->Read(6, 4, back));
    }

    TEST_FIXTURE(RingBufferFixture, SetBlockingFalse_WakesAWaitingReaderAndWriter)
    {
        Configure(4, true, false);
        // Four blocks of 4 are the limit and the reader consumes nothing:
        // the writer waits after 16 bytes, and so does the reader, which
        // wants 32.
        RingCallOnThread read(
            [this]
            {
                uint8_t back[32];
                return ring->Read(0, sizeof(back), back);
            });
        RingCallOnThread write([this] { return ring->Write(0, 24, Pattern24()); });
        CHECK(WaitUntil([this] { return ring->Size() == 16; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        CHECK(!read.Returned());
        CHECK(!write.Returned());
        ring->SetBlocking(false);
        CHECK(WaitUntil([&] { return read.Returned() && write.Returned(); }));
        CHECK_EQUAL(16u, write.result);
        CHECK_EQUAL(16u, read.result);
    }

    PARAMETRIC_TEST_SOURCE(RandomPieces_ArriveWhole, (bool))
    {
        testCase.WithName("Blocking").WithValues(true);
        testCase.WithName("NonBlocking").WithValues(false);
    }

    PARAMETRIC_TEST(RandomPieces_ArriveWhole, (bool blocking))
    {
        RingBufferFixture fixture;
        fixture.Configure(16384, blocking, false);
        CHECK(StreamRandomPieces(*fixture.ring, 1 << 20, 16383, 3));
        // A reader that keeps up leaves some of the limit unused.
        CHECK(fixture.ring->GetAllocatedBlocksCount() <= 4u);
    }
}

STRESS_TEST_SUITE(RingBufferMemoryFileDataStress)
{
    PARAMETRIC_TEST_SOURCE(RandomPieces_ArriveWhole, (size_t, bool))
    {
        for (size_t blockSize : {size_t(1), size_t(3), size_t(4096), size_t(65536)})
        {
            testCase.WithValues(blockSize, true);
            testCase.WithValues(blockSize, false);
        }
    }

    PARAMETRIC_TEST(RandomPieces_ArriveWhole, (size_t blockSize, bool blocking))
    {
        // A blocking read waits for whole pieces without consuming, so a
        // piece spans at most 5 blocks, below the limit of 8.
        const size_t total = blockSize < 16 ? (1 << 16) : (16 << 20);
        for (unsigned round = 0; round < 4; ++round)
        {
            RingBufferFixture fixture;
            fixture.Configure(blockSize, blocking, false);
            fixture.ring->SetMaxAllocatedBlocksCount(8);
            CHECK(StreamRandomPieces(*fixture.ring, total, blockSize * 4, round));
        }
    }
}

#include "Runtime/Threads/ThreadedChainedStreamBuffer.h"

#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/ContainerAllocationFailureTesting.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
const uint32_t kChainCommand = 10179;
const uint32_t kFirstCommand = 100000;
const unsigned kReserve = 256;
volatile int g_LiveBlocks;
unsigned g_BlockSize = 1024;

char* AllocateBlock(unsigned size)
{
    atomic_fetch_add_explicit(&g_LiveBlocks, 1, Kavex::memory_order_relaxed);
    return static_cast<char*>(KAVEX_MALLOC_ALIGNED(kMemDefault, size, 16));
}

void ReleaseBlock(void* block, unsigned)
{
    atomic_fetch_sub_explicit(&g_LiveBlocks, 1, Kavex::memory_order_relaxed);
    KAVEX_FREE(kMemDefault, block);
}

// What the render command client does when an item does not fit: move the
// unsubmitted bytes and the item to a new block at the same position modulo
// 16 and leave a chain record where the reader will look next.
void ChainToNewBlock(ThreadedStreamBuffer* base, unsigned& pos, unsigned& end)
{
    ThreadedChainedStreamBuffer& buffer = *static_cast<ThreadedChainedStreamBuffer*>(base);
    const uint32_t submitted = atomic_load_explicit(&buffer.m_Shared.writerPos, Kavex::memory_order_relaxed);
    const unsigned unsubmitted = pos - submitted;
    const unsigned item = end - pos;
    const unsigned phase = submitted % 16;
    unsigned size = phase + unsubmitted + item + buffer.m_WriterReserve;
    if (size < g_BlockSize)
        size = g_BlockSize;
    char* block = AllocateBlock(size);
    memcpy(block + phase, buffer.m_WriterBuffer + submitted, unsubmitted);

    const unsigned reserve = buffer.m_WriterReserve;
    buffer.m_Writer.pos = submitted;
    buffer.m_WriterReserve = 0;
    buffer.WriteValueType<uint32_t>(kChainCommand);
    buffer.WriteValueType<char*>(block);  // 8 bytes with 64-bit pointers
    buffer.WriteValueType<uint32_t>(phase);
    buffer.WriteValueType<uint32_t>(size);
    buffer.WriteValueType<uint32_t>(phase + unsubmitted);
    buffer.m_WriterReserve = reserve;

    buffer.SwitchWriterBlock(block, size, phase + unsubmitted, phase);
    pos = phase + unsubmitted;
    end = pos + item;
}

struct ChainedFixture
{
    ThreadedChainedStreamBuffer buffer;

    ChainedFixture()
    {
        g_LiveBlocks = 0;
        buffer.Create(ThreadedStreamBuffer::kModeChained, 0, kMemDefault);
        char* first = AllocateBlock(g_BlockSize);
        buffer.m_Buffer = first;
        buffer.m_ReaderBuffer = first;
        buffer.m_WriterBuffer = first;
        buffer.m_ReaderBufferSize = g_BlockSize;
        buffer.m_WriterBufferSize = g_BlockSize;
        buffer.m_BufferSize = g_BlockSize;
        buffer.m_Reader.Reset();
        buffer.m_Writer.Reset();
        buffer.m_Shared.Reset();
        buffer.m_Writer.end = g_BlockSize;
        buffer.m_WriterReserve = kReserve;
        buffer.m_ChainFunction = ChainToNewBlock;
        buffer.m_ReleaseFunction = ReleaseBlock;
    }
    ~ChainedFixture()
    {
        buffer.SetNewChainBuffer(nullptr, 0, 0, 0);
        buffer.Destroy();
    }

    // Reads the next command identifier, following chain records.
    uint32_t ReadCommand()
    {
        uint32_t command = buffer.ReadValueType<uint32_t>();
        while (command == kChainCommand)
        {
            char* block = buffer.ReadValueType<char*>();
            const uint32_t phase = buffer.ReadValueType<uint32_t>();
            const uint32_t size = buffer.ReadValueType<uint32_t>();
            const uint32_t copiedEnd = buffer.ReadValueType<uint32_t>();
            buffer.SetNewChainBuffer(block, phase, size, copiedEnd);
            command = buffer.ReadValueType<uint32_t>();
        }
        return command;
    }
};

void WriteWithoutChainFunction()
{
    ThreadedChainedStreamBuffer buffer;
    buffer.Create(ThreadedStreamBuffer::kModeChained, 0, kMemDefault);
    buffer.WriteValueType<uint32_t>(1);
}
} // namespace

UNIT_TEST_SUITE(ThreadedStreamBufferTests)
{
    TEST(Chained_SimulatedPositions_MatchTheWrites)
    {
        CHECK_EQUAL(12, ThreadedChainedStreamBuffer::SimulateGetWriteDataPointer(0, 12, 4));
        CHECK_EQUAL(48, ThreadedChainedStreamBuffer::SimulateGetWriteDataPointer(20, 4, 16));
        CHECK_EQUAL(4, ThreadedChainedStreamBuffer::SimulateWriteStreamingData(0, 0, 4, 4096));
        CHECK_EQUAL(5012, ThreadedChainedStreamBuffer::SimulateWriteStreamingData(0, 5000, 4, 4096));

        // Against a real recording, for both streaming forms of alignment.
        struct Case
        {
            int start;
            unsigned size, alignment, chunkSize;
        };
        const Case cases[] = {{0, 5000, 4, 4096}, {4, 5001, 16, 1000}, {8, 130, 64, 64}, {12, 0, 16, 64}, {4, 3, 8, 2}};
        std::vector<char> data(6000, 1);
        for (const Case& c : cases)
        {
            ThreadedStreamBuffer recording(ThreadedStreamBuffer::kModeGrowable, 0, kMemDefault);
            recording.GetWriteDataPointer(c.start, 4);
            recording.WriteStreamingData(data.data(), c.size, c.alignment, c.chunkSize);
            CHECK_EQUAL(static_cast<int>(recording.GetCurrentSize()),
                        ThreadedChainedStreamBuffer::SimulateWriteStreamingData(c.start, c.size, c.alignment,
                                                                                c.chunkSize));
        }
    }

    TEST_FIXTURE(ChainedFixture, Chained_GroupFillingTheSpaceLeft_MovesToANewBlock_OneByteLessStays)
    {
        CHECK_EQUAL(g_BlockSize / 2, buffer.GetMaxNonStreamSize());
        buffer.WriteValueType<uint32_t>(1);
        const char* first = buffer.m_WriterBuffer;
        const unsigned left = g_BlockSize - kReserve - 4;
        buffer.BeginGroupedCommands(left - 1);
        buffer.EndGroupedCommands();
        CHECK(first == buffer.m_WriterBuffer);
        buffer.BeginGroupedCommands(left);
        CHECK(first != buffer.m_WriterBuffer);
        memset(buffer.GetWriteDataPointer(left, 4), 7, left);  // the whole group fits the new block
        buffer.EndGroupedCommands();
        CHECK(first != buffer.m_WriterBuffer);
        buffer.WriteSubmitData();

        CHECK_EQUAL(1u, ReadCommand());
        CHECK_EQUAL(7, static_cast<const char*>(buffer.GetReadDataPointer(left, 4))[left - 1]);
        CHECK_EQUAL(1, static_cast<int>(g_LiveBlocks));  // the first block went back
    }

    TEST_FIXTURE(ChainedFixture, Chained_ItemThatDoesNotFit_TakesTheUnsubmittedBytesAlong_AtTheSamePhase)
    {
        buffer.WriteValueType<uint32_t>(1);
        buffer.WriteValueType<uint32_t>(2);
        buffer.WriteSubmitData();
        buffer.WriteValueType<uint32_t>(3);  // unsubmitted
        buffer.WriteValueType<uint32_t>(4);
        const unsigned oldPos = buffer.m_Writer.pos;
        char* item = static_cast<char*>(buffer.GetWriteDataPointer(800, 16));
        CHECK(item < buffer.m_WriterBuffer + buffer.m_WriterBufferSize);
        CHECK_EQUAL(ThreadedStreamBuffer::AlignUp(oldPos, 16) % 16,
                    static_cast<unsigned>(item - buffer.m_WriterBuffer) % 16);
        memset(item, 9, 800);

        CHECK_EQUAL(1u, ReadCommand());
        CHECK_EQUAL(2u, ReadCommand());
        // The new block is still the writer's: nothing is readable before the
        // next submit, though the copied bytes lie there already.
        const uint32_t chain = buffer.ReadValueType<uint32_t>();
        CHECK_EQUAL(kChainCommand, chain);
        char* block = buffer.ReadValueType<char*>();
        const uint32_t phase = buffer.ReadValueType<uint32_t>();
        const uint32_t size = buffer.ReadValueType<uint32_t>();
        const uint32_t copiedEnd = buffer.ReadValueType<uint32_t>();
        CHECK_EQUAL(phase + 8, copiedEnd);
        buffer.SetNewChainBuffer(block, phase, size, copiedEnd);
        CHECK(!buffer.HasDataToRead());
        buffer.WriteSubmitData();
        CHECK(buffer.HasDataToRead());
        CHECK_EQUAL(3u, ReadCommand());
        CHECK_EQUAL(4u, ReadCommand());
        const char* readItem = static_cast<const char*>(buffer.GetReadDataPointer(800, 16));
        CHECK(readItem == item);
        CHECK_EQUAL(9, readItem[799]);
    }

    TEST_FIXTURE(ChainedFixture, Chained_ReaderBehindTheWriter_ReadsWholeBlocksTheWriterLeft)
    {
        // Three blocks written before the reader starts; the middle one is no
        // longer the writer's when the reader reaches it.
        uint32_t next = 0;
        while (g_LiveBlocks < 3)
        {
            buffer.WriteValueType<uint32_t>(next++);
            buffer.WriteSubmitData();
        }
        for (int extra = 0; extra < 5; ++extra)
        {
            buffer.WriteValueType<uint32_t>(next++);
            buffer.WriteSubmitData();
        }
        for (uint32_t expected = 0; expected < next; ++expected)
            CHECK_EQUAL(expected, ReadCommand());
        CHECK(!buffer.HasDataToRead());
        CHECK_EQUAL(1, static_cast<int>(g_LiveBlocks));
    }

    TEST_FIXTURE(ChainedFixture, Chained_CommandsFromAnotherThread_ArriveWhole_AndBlocksAreRecycled)
    {
        const uint32_t kCommands = 20000;
        std::thread writer(
            [this]
            {
                for (uint32_t i = 0; i < kCommands; ++i)
                {
                    const unsigned size = (i * 37) % 600;
                    buffer.WriteValueType<uint32_t>(kFirstCommand + i); // never the chain command
                    const int start = static_cast<int>(buffer.m_Writer.pos);
                    const int groupEnd = ThreadedChainedStreamBuffer::SimulateGetWriteDataPointer(
                        ThreadedChainedStreamBuffer::SimulateGetWriteDataPointer(start, 4, 4), size, 16);
                    buffer.BeginGroupedCommands(static_cast<unsigned>(groupEnd - start));
                    buffer.WriteValueType<uint32_t>(size);
                    memset(buffer.GetWriteDataPointer(size, 16), static_cast<int>(i & 0xFF), size);
                    buffer.EndGroupedCommands();
                    if (i % 4 == 0)
                        buffer.WriteSubmitData();
                }
                buffer.WriteSubmitData();
            });
        uint32_t mismatches = 0;
        for (uint32_t i = 0; i < kCommands; ++i)
        {
            mismatches += ReadCommand() != kFirstCommand + i;
            const uint32_t size = buffer.ReadValueType<uint32_t>();
            const unsigned char* data = static_cast<const unsigned char*>(buffer.GetReadDataPointer(size, 16));
            for (uint32_t b = 0; b < size; ++b)
                mismatches += data[b] != (i & 0xFF);
            buffer.ReadReleaseData();
        }
        writer.join();
        CHECK_EQUAL(0u, mismatches);
        CHECK_EQUAL(1, static_cast<int>(g_LiveBlocks));
    }

    TEST(Chained_WithoutAChainFunction_RunningOutOfTheBlockIsFatal)
    {
        const FatalFailureOutcome outcome = RunInChildExpectingFatalFailure(WriteWithoutChainFunction);
        CHECK(outcome.aborted);
        CHECK(outcome.fatalMessages.find("has no chain function") != std::string::npos);
    }

    TEST(Chained_DestroyAfterTheReaderDetached_FreesTheSemaphores)
    {
        const size_t before = GetMemoryManager().GetAllocatedMemory(kMemThread);
        {
            ChainedFixture fixture;
        }
        CHECK_EQUAL(before, GetMemoryManager().GetAllocatedMemory(kMemThread));
    }
}

#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/ContainerAllocationFailureTesting.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"

namespace
{
size_t OffsetIn(const void* object, const void* field)
{
    return static_cast<size_t>(static_cast<const char*>(field) - static_cast<const char*>(object));
}

size_t Offset(const ThreadedStreamBuffer& buffer, const void* item)
{
    return OffsetIn(buffer.GetBuffer(), item);
}

// Runs a function on a thread of its own until Join.
class Side
{
public:
    template<typename F>
    explicit Side(F function) : m_Function(new F(function)), m_Call(&Call<F>), m_Delete(&Delete<F>)
    {
        m_Thread.Run(&Entry, this);
    }
    ~Side() { Join(); }
    void Join()
    {
        if (m_Function != nullptr)
        {
            m_Thread.WaitForExit(false);
            m_Delete(m_Function);
            m_Function = nullptr;
        }
    }

private:
    template<typename F>
    static void Call(void* f)
    {
        (*static_cast<F*>(f))();
    }
    template<typename F>
    static void Delete(void* f)
    {
        delete static_cast<F*>(f);
    }
    static void* Entry(void* self)
    {
        Side* side = static_cast<Side*>(self);
        side->m_Call(side->m_Function);
        return nullptr;
    }
    void* m_Function;
    void (*m_Call)(void*);
    void (*m_Delete)(void*);
    Thread m_Thread;
};

void FillPattern(std::vector<unsigned char>& bytes, unsigned seed)
{
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>(seed + i * 13 + (i >> 8));
}

struct ProducerState
{
    const std::vector<unsigned char>* source;
    size_t offset;
    unsigned calls;
};

bool ProduceFromVector(void* dst, unsigned capacity, unsigned& written, void* userData)
{
    ProducerState& state = *static_cast<ProducerState*>(userData);
    ++state.calls;
    // Deliver less than the area now and then, as a real producer does.
    const size_t want = (state.calls % 3 == 0) ? capacity / 2 + 1 : capacity;
    const size_t left = state.source->size() - state.offset;
    written = static_cast<unsigned>(left < want ? left : want);
    if (written > 0)
        memcpy(dst, state.source->data() + state.offset, written);
    state.offset += written;
    return state.offset < state.source->size();
}

void ConsumeIntoVector(const void* data, unsigned size, void* userData)
{
    std::vector<unsigned char>& out = *static_cast<std::vector<unsigned char>*>(userData);
    const unsigned char* bytes = static_cast<const unsigned char*>(data);
    out.insert(out.end(), bytes, bytes + size);
}

volatile int g_WaitHookBalance;
volatile int g_WaitHookCalls;
void CountingWaitHook(bool waiting)
{
    atomic_fetch_add_explicit(&g_WaitHookBalance, waiting ? 1 : -1, Kavex::memory_order_seq_cst);
    atomic_fetch_add_explicit(&g_WaitHookCalls, 1, Kavex::memory_order_seq_cst);
}

void WriteOversizedItem()
{
    ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 32, kMemDefault);
    buffer.WriteValueType<uint64_t>(1);
    buffer.GetWriteDataPointer(28, 4);  // 8 unsubmitted + 28 never fit in 32
}

void ReadPastTheEndOfAView()
{
    const uint32_t words[2] = {1, 2};
    ThreadedStreamBuffer view;
    view.CreateReadOnly(words, sizeof(words));
    view.ReadValueType<uint32_t>();
    view.ReadValueType<uint32_t>();
    view.ReadValueType<uint32_t>();
}
} // namespace

UNIT_TEST_SUITE(ThreadedStreamBufferTests)
{
    TEST(HotFields_EachBeginACacheLineOfTheirOwn)
    {
        ThreadedStreamBuffer buffer;
        const size_t offsets[] = {OffsetIn(&buffer, &buffer.m_Shared.readerPos),
                                  OffsetIn(&buffer, &buffer.m_Shared.writerPos),
                                  OffsetIn(&buffer, &buffer.m_Reader), OffsetIn(&buffer, &buffer.m_Writer)};
        for (size_t i = 0; i < 4; ++i)
        {
            CHECK_EQUAL(0u, offsets[i] % 64);
            if (i > 0)
                CHECK(offsets[i] >= offsets[i - 1] + 64);
        }
        // The reader's and the writer's block fields share their side's line.
        CHECK(OffsetIn(&buffer, &buffer.m_ReaderBuffer) < offsets[2] + 64);
        CHECK(OffsetIn(&buffer, &buffer.m_WriterBuffer) < offsets[3] + 64);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(&buffer) % 64);
    }

    TEST(Growable_ItemsTakeWholeUnitsAndAlign_AndReadBackThroughAView)
    {
        ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0, kMemDefault);
        CHECK_EQUAL(0u, buffer.GetCurrentSize());
        const bool flags[3] = {true, false, true};
        for (bool flag : flags)
        {
            buffer.WriteValueType(flag);
            CHECK_EQUAL(0u, buffer.GetCurrentSize() % 4);
        }
        CHECK_EQUAL(12u, buffer.GetCurrentSize());

        unsigned char bytes16[16];
        unsigned char bytes64[64];
        for (int i = 0; i < 64; ++i)
            bytes64[i] = static_cast<unsigned char>(i);
        memcpy(bytes16, bytes64, 16);
        void* item16 = buffer.GetWriteDataPointer(16, 16);
        memcpy(item16, bytes16, 16);
        CHECK_EQUAL(0u, Offset(buffer, item16) % 16);
        CHECK_EQUAL(0u, buffer.GetCurrentSize() % 16);
        void* item64 = buffer.GetWriteDataPointer(64, 64);
        memcpy(item64, bytes64, 64);
        CHECK_EQUAL(0u, Offset(buffer, item64) % 64);
        CHECK_EQUAL(0u, buffer.GetCurrentSize() % 64);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(buffer.GetBuffer()) % 64);

        ThreadedStreamBuffer view;
        view.CreateReadOnly(buffer.GetBuffer(), buffer.GetCurrentSize());
        for (bool flag : flags)
            CHECK_EQUAL(flag, view.ReadValueType<bool>());
        const void* read16 = view.GetReadDataPointer(16, 16);
        CHECK_EQUAL(0u, Offset(view, read16) % 16);
        CHECK_ARRAY_EQUAL(bytes16, static_cast<const unsigned char*>(read16), 16);
        const void* read64 = view.GetReadDataPointer(64, 64);
        CHECK_EQUAL(0u, Offset(view, read64) % 64);
        CHECK_ARRAY_EQUAL(bytes64, static_cast<const unsigned char*>(read64), 64);
        CHECK(!view.HasDataToRead());
    }

    TEST(Growable_GrowsByTheStepOrToTheItem_KeepingContents_AndResetKeepsTheMemory)
    {
        ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0, kMemDefault);
        buffer.WriteValueType<uint32_t>(0xA1B2C3D4u);
        CHECK_EQUAL(8192, buffer.ClampToWriteBufferSize(1 << 30));  // first growth: the step
        memset(buffer.GetWriteDataPointer(8000, 4), 0x5A, 8000);
        buffer.WriteValueType<uint32_t>(77);  // 8008 of 8192: still fits
        CHECK_EQUAL(8192, buffer.ClampToWriteBufferSize(1 << 30));
        buffer.GetWriteDataPointer(200, 4);  // 8208: one more step
        CHECK_EQUAL(16384, buffer.ClampToWriteBufferSize(1 << 30));
        buffer.GetWriteDataPointer(40000, 4);  // beyond size + step: the item's end
        CHECK_EQUAL(8208u + 40000u, buffer.GetCurrentSize());
        CHECK_EQUAL(static_cast<int>(buffer.GetCurrentSize()), buffer.ClampToWriteBufferSize(1 << 30));
        CHECK_EQUAL(0, buffer.ClampToWriteBufferSize(-5));

        uint32_t first;
        memcpy(&first, buffer.GetBuffer(), 4);
        CHECK_EQUAL(0xA1B2C3D4u, first);
        CHECK_EQUAL(0x5A, static_cast<unsigned char>(buffer.GetBuffer()[4 + 7999]));

        const char* memory = buffer.GetBuffer();
        buffer.ResetGrowable();
        CHECK_EQUAL(0u, buffer.GetCurrentSize());
        buffer.GetWriteDataPointer(30000, 4);
        CHECK(memory == buffer.GetBuffer());
    }

    TEST(ReadOnlyView_ReportsDataUntilTheLastItemIsRead)
    {
        ThreadedStreamBuffer recording(ThreadedStreamBuffer::kModeGrowable, 0, kMemDefault);
        recording.WriteValueType<uint16_t>(123);
        recording.WriteValueType<uint32_t>(456);
        recording.WriteValueType<uint64_t>(789, 8);

        ThreadedStreamBuffer view;
        view.CreateReadOnly(recording.GetBuffer(), recording.GetCurrentSize());
        CHECK(view.HasDataToRead());
        CHECK_EQUAL(123, view.ReadValueType<uint16_t>());
        CHECK(view.HasDataToRead());
        CHECK_EQUAL(456u, view.ReadValueType<uint32_t>());
        CHECK(view.HasDataToRead());
        CHECK_EQUAL(789u, view.ReadValueType<uint64_t>(8));
        CHECK(!view.HasDataToRead());
        view.Destroy();  // a view frees nothing it does not own
        CHECK_EQUAL(456u, *reinterpret_cast<const uint32_t*>(recording.GetBuffer() + 4));
    }

    TEST(Threaded_DataIsInvisibleUntilSubmitted)
    {
        ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 256, kMemDefault);
        CHECK(!buffer.HasDataToRead());
        buffer.WriteValueType<uint32_t>(42);
        buffer.WriteValueType(true);
        CHECK(!buffer.HasDataToRead());
        buffer.WriteSubmitData();
        CHECK(buffer.HasDataToRead());
        CHECK_EQUAL(42u, buffer.ReadValueType<uint32_t>());
        CHECK(buffer.HasDataToRead());
        CHECK_EQUAL(true, buffer.ReadValueType<bool>());
        CHECK(!buffer.HasDataToRead());
        CHECK_EQUAL(0u, buffer.GetMaxNonStreamSize());
        CHECK_EQUAL(0u, buffer.GetCurrentSize());
    }

    TEST(Threaded_ItemEndingAtTheBlockEndStaysThere_TheNextOneStartsAtZero_OnBothSides)
    {
        ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 64, kMemDefault);
        buffer.GetWriteDataPointer(56, 4);
        buffer.WriteSubmitData();
        buffer.GetReadDataPointer(56, 4);
        buffer.ReadReleaseData();

        void* tail = buffer.GetWriteDataPointer(8, 4);  // ends exactly at 64
        CHECK_EQUAL(56u, Offset(buffer, tail));
        buffer.WriteSubmitData();
        CHECK(tail == buffer.GetReadDataPointer(8, 4));
        buffer.ReadReleaseData();

        uint32_t* wrapped = static_cast<uint32_t*>(buffer.GetWriteDataPointer(8, 4));
        CHECK_EQUAL(0u, Offset(buffer, wrapped));
        wrapped[0] = 5;
        buffer.WriteSubmitData();
        const void* read = buffer.GetReadDataPointer(8, 4);
        CHECK(read == wrapped);
        buffer.ReadReleaseData();

        // An aligned item is padded first; when the padding and the item cross
        // the end, both sides skip the rest of the block.
        buffer.GetWriteDataPointer(44, 4);  // 8..52
        buffer.WriteSubmitData();
        buffer.GetReadDataPointer(44, 4);
        buffer.ReadReleaseData();
        void* aligned = buffer.GetWriteDataPointer(8, 16);  // 64..80 would cross: 0..16
        CHECK_EQUAL(0u, Offset(buffer, aligned));
        buffer.WriteSubmitData();
        CHECK(aligned == buffer.GetReadDataPointer(8, 16));
        buffer.ReadReleaseData();
        CHECK(!buffer.HasDataToRead());
    }

    TEST(Threaded_SmallRingCarriesValuesBetweenThreads_InOrder_BlockingOnBothSides)
    {
        ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 32, kMemDefault);
        g_WaitHookBalance = 0;
        g_WaitHookCalls = 0;
        buffer.SetReaderWaitHook(CountingWaitHook);
        buffer.SetWriterWaitHook(CountingWaitHook);
        const uint32_t kCount = 100;
        {
            Side producer(
                [&buffer]
                {
                    for (uint32_t i = 0; i < kCount; ++i)
                    {
                        buffer.WriteValueType<uint32_t>(i * 3 + 1);
                        buffer.WriteSubmitData();
                    }
                });
            std::vector<uint32_t> received;
            for (uint32_t i = 0; i < kCount; ++i)
            {
                received.push_back(buffer.ReadValueType<uint32_t>());
                buffer.ReadReleaseData();
            }
            producer.Join();
            for (uint32_t i = 0; i < kCount; ++i)
                CHECK_EQUAL(i * 3 + 1, received[i]);
        }
        CHECK(!buffer.HasDataToRead());
        CHECK_EQUAL(0, static_cast<int>(g_WaitHookBalance));
        CHECK_EQUAL(0, static_cast<int>(g_WaitHookCalls) % 2);
        CHECK(buffer.GetReaderWaitTime() >= 0.0);
        CHECK(buffer.GetWriterWaitTime() >= 0.0);
    }

    TEST(Streaming_PayloadLargerThanTheBuffer_PassesInChunks_ForEachAlignment)
    {
        struct Case
        {
            unsigned size, alignment, chunkSize;
        };
        const Case cases[] = {{5000, 4, 64}, {5003, 16, 48}, {4096, 64, 64}, {1, 4, 64}, {0, 16, 64}};
        for (const Case& c : cases)
        {
            ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 256, kMemDefault);
            std::vector<unsigned char> source(c.size);
            FillPattern(source, c.size);
            std::vector<unsigned char> target(c.size + 1, 0xEE);
            {
                Side writer([&] {
                    buffer.WriteStreamingData(source.data(), c.size, c.alignment, c.chunkSize);
                    buffer.WriteValueType<uint32_t>(0xC0FFEE);
                    buffer.WriteSubmitData();
                });
                buffer.ReadStreamingData(target.data(), c.size, c.alignment, c.chunkSize);
                CHECK_EQUAL(0xC0FFEEu, buffer.ReadValueType<uint32_t>());
                buffer.ReadReleaseData();
            }
            CHECK(std::equal(source.begin(), source.end(), target.begin()));
            CHECK_EQUAL(0xEE, target[c.size]);
        }
    }

    TEST(Streaming_IntoNoDestination_ConsumesAndReleases)
    {
        ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 128, kMemDefault);
        std::vector<unsigned char> source(1000);
        FillPattern(source, 3);
        {
            Side writer([&] {
                buffer.WriteStreamingData(source.data(), 1000, 4, 32);
                buffer.WriteValueType<uint32_t>(99);
                buffer.WriteSubmitData();
            });
            buffer.ReadStreamingData(nullptr, 1000, 4, 32);
            CHECK_EQUAL(99u, buffer.ReadValueType<uint32_t>());
            buffer.ReadReleaseData();
        }
        CHECK(!buffer.HasDataToRead());
    }

    TEST(Streaming_ProducerRecords_ReachTheConsumerWhole_AndCountTheBytes)
    {
        const unsigned sizes[] = {0, 1, 100, 3000};
        for (unsigned size : sizes)
        {
            ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 256, kMemDefault);
            std::vector<unsigned char> source(size);
            FillPattern(source, size + 1);
            ProducerState state = {&source, 0, 0};
            std::vector<unsigned char> received;
            size_t total = 0;
            {
                Side writer([&] {
                    buffer.WriteStreamingData(ProduceFromVector, &state, 16, 100);
                    buffer.WriteValueType<uint32_t>(7);
                    buffer.WriteSubmitData();
                });
                total = buffer.ReadStreamingData(ConsumeIntoVector, &received, 16, 100);
                CHECK_EQUAL(7u, buffer.ReadValueType<uint32_t>());
                buffer.ReadReleaseData();
            }
            CHECK_EQUAL(size, total);
            CHECK(source == received);
        }
    }

    TEST(Streaming_ProducerRecordLayout_IsCountAreaMarkerAndFlag)
    {
        ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeGrowable, 0, kMemDefault);
        std::vector<unsigned char> source(10);
        FillPattern(source, 0);
        ProducerState state = {&source, 0, 0};
        buffer.WriteValueType<uint32_t>(0);  // the record aligns past this word
        buffer.WriteStreamingData(ProduceFromVector, &state, 16, 20);
        // 4 bytes, padding to 16, record alignUp(20 + 4, 16) = 32, marker, flag.
        CHECK_EQUAL(16u + 32u + 8u, buffer.GetCurrentSize());
        const uint32_t* words = reinterpret_cast<const uint32_t*>(buffer.GetBuffer());
        CHECK_EQUAL(10u, words[4]);
        CHECK_EQUAL(ThreadedStreamBuffer::kStreamingMarker, words[12]);
        CHECK_EQUAL(0u, words[13] & 0xFF);
    }

    TEST(Failures_AreFatal_WhereGoingOnWouldHangOrOverrun)
    {
        struct Case
        {
            void (*body)();
            const char* message;
        };
        const Case cases[] = {{WriteOversizedItem, "does not fit in the threaded stream buffer"},
                              {ReadPastTheEndOfAView, "Reading past the end"}};
        for (const Case& c : cases)
        {
            const FatalFailureOutcome outcome = RunInChildExpectingFatalFailure(c.body);
            CHECK(outcome.aborted);
            CHECK(!outcome.returned);
            CHECK(outcome.fatalMessages.find(c.message) != std::string::npos);
        }
    }

    TEST(Destroy_ReleasesMemoryAndSemaphores_AndMayBeRepeated)
    {
        const size_t before = GetMemoryManager().GetAllocatedMemory(kMemThread);
        {
            ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, 0, kMemThread);
            CHECK(GetMemoryManager().GetAllocatedMemory(kMemThread) > before);
            buffer.Destroy();
            CHECK_EQUAL(before, GetMemoryManager().GetAllocatedMemory(kMemThread));
            buffer.Create(ThreadedStreamBuffer::kModeThreaded, 1024, kMemThread);
            buffer.Destroy();
            buffer.Destroy();
            CHECK_EQUAL(ThreadedStreamBuffer::kModeReadOnly, buffer.GetMode());
            CHECK(buffer.GetBuffer() == nullptr);
        }
        CHECK_EQUAL(before, GetMemoryManager().GetAllocatedMemory(kMemThread));
    }
}

STRESS_TEST_SUITE(ThreadedStreamBufferStressTests)
{
    // Random items, alignments and submit points through small rings; the
    // reader checks every byte, so a lost wake-up hangs and a race shows.
    TEST(RandomItems_CrossSmallRings_ByteExact)
    {
        const unsigned ringSizes[] = {512, 4096};
        for (unsigned ringSize : ringSizes)
        {
            ThreadedStreamBuffer buffer(ThreadedStreamBuffer::kModeThreaded, ringSize, kMemDefault);
            buffer.m_SpinCount = 50;  // block often
            const unsigned kItems = 100000;
            const unsigned alignments[] = {4, 4, 8, 16, 64};
            auto itemOf = [&](unsigned i, unsigned& size, unsigned& alignment) {
                unsigned x = i * 2654435761u;
                alignment = alignments[(x >> 7) % 5];
                size = 1 + (x >> 13) % 40;
            };
            Side writer([&] {
                for (unsigned i = 0; i < kItems; ++i)
                {
                    unsigned size, alignment;
                    itemOf(i, size, alignment);
                    unsigned char* p = static_cast<unsigned char*>(buffer.GetWriteDataPointer(size, alignment));
                    for (unsigned b = 0; b < size; ++b)
                        p[b] = static_cast<unsigned char>(i + b);
                    buffer.WriteSubmitData();
                }
            });
            unsigned mismatches = 0;
            for (unsigned i = 0; i < kItems; ++i)
            {
                unsigned size, alignment;
                itemOf(i, size, alignment);
                const unsigned char* p = static_cast<const unsigned char*>(buffer.GetReadDataPointer(size, alignment));
                if ((reinterpret_cast<uintptr_t>(p) % alignment) != 0)
                    ++mismatches;
                for (unsigned b = 0; b < size; ++b)
                    mismatches += p[b] != static_cast<unsigned char>(i + b);
                if (i % 3 != 0)
                    buffer.ReadReleaseData();
            }
            buffer.ReadReleaseData();
            writer.Join();
            CHECK_EQUAL(0u, mismatches);
        }
    }
}

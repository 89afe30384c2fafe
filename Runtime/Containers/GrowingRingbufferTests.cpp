#include "Runtime/Containers/GrowingRingbuffer.h"

#include <chrono>
#include <cstdint>
#include <thread>

#include "Runtime/Containers/RingbufferTemplates.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/ThreadTestUtility.h"

using namespace RingbufferTemplates;

namespace
{
struct Value
{
    uint32_t index, twice, thrice;
    static Value Make(uint32_t i) { return Value{i, 2 * i, 3 * i}; }
    bool IsValid(uint32_t i) const { return index == i && twice == 2 * i && thrice == 3 * i; }
};
static_assert(sizeof(Value) == 12, "the values are 12 bytes");

struct GrowingFixture
{
    GrowingFixture() : buffer(kMemDefault, GrowingRingbuffer::kNoMaximumSize, 24) {}

    // Offset of p in node `node` of the chain.
    size_t OffsetIn(size_t node, const void* p) const
    {
        return static_cast<const uint8_t*>(p) - buffer.GetNode(node)->GetStorage();
    }

    size_t NextWriteOffset(size_t node)
    {
        size_t amount = 1;
        return OffsetIn(node, buffer.WritePtr(&amount));
    }

    // Peeks and consumes the next value; checks it and where it was.
    void ConsumeAt(uint32_t expected, size_t expectedOffset)
    {
        const Value* value = nullptr;
        CHECK(PeekValueFromRingBuffer(buffer, value));
        if (value == nullptr)
            return;
        CHECK(value->IsValid(expected));
        CHECK_EQUAL(expectedOffset, OffsetIn(0, value));
        buffer.ReadPtrUpdate(value, sizeof(Value));
    }

    GrowingRingbuffer buffer;
};

// A side of a writer-and-reader test that cannot go on spins a while, then
// sleeps a moment: on a loaded machine the two sides may share one
// processor, and a side that only spins keeps the other from running for
// its whole time slice.
void GrowingRingbufferBackOff(unsigned& vainTries)
{
    if (++vainTries % 1024 == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}
} // namespace

UNIT_TEST_SUITE(GrowingRingbufferTests)
{
    TEST_FIXTURE(GrowingFixture, FullNode_GetsASuccessorAsLargeAsTheAllocation)
    {
        CHECK_EQUAL(1u, buffer.GetNodeCount());
        CHECK_EQUAL(32u, buffer.GetAllocatedSize());

        CHECK(WriteValueToRingBuffer(buffer, Value::Make(0)));
        CHECK(WriteValueToRingBuffer(buffer, Value::Make(1)));
        CHECK_EQUAL(24u, NextWriteOffset(0));
        // 8 bytes are too few: padding fills the node, which gets a successor.
        CHECK(WriteValueToRingBuffer(buffer, Value::Make(2)));
        CHECK_EQUAL(2u, buffer.GetNodeCount());
        CHECK_EQUAL(32u, buffer.GetNode(1)->GetSize());
        CHECK_EQUAL(64u, buffer.GetAllocatedSize());
        CHECK_EQUAL(12u, NextWriteOffset(1));
        CHECK_EQUAL(44u, buffer.GetAvailableSize());

        ConsumeAt(0, 0);
        ConsumeAt(1, 12);
        // Skipping the padding frees the first node.
        ConsumeAt(2, 0);
        CHECK_EQUAL(1u, buffer.GetNodeCount());
        CHECK_EQUAL(32u, buffer.GetAllocatedSize());
        CHECK_EQUAL(0u, buffer.GetAvailableSize());
    }

    TEST_FIXTURE(GrowingFixture, WrappedNode_GrowsAndKeepsTheOrder)
    {
        CHECK(WriteValueToRingBuffer(buffer, Value::Make(100)));
        ConsumeAt(100, 0);

        CHECK(WriteValueToRingBuffer(buffer, Value::Make(0)));
        CHECK(WriteValueToRingBuffer(buffer, Value::Make(1)));
        // The second went to 0 after 8 bytes of padding and filled the node.
        CHECK_EQUAL(2u, buffer.GetNodeCount());
        CHECK_EQUAL(64u, buffer.GetAllocatedSize());

        for (uint32_t i = 2; i < 5; ++i)
            CHECK(WriteValueToRingBuffer(buffer, Value::Make(i)));
        CHECK_EQUAL(3u, buffer.GetNodeCount());
        CHECK_EQUAL(64u, buffer.GetNode(2)->GetSize());
        CHECK_EQUAL(128u, buffer.GetAllocatedSize());

        ConsumeAt(0, 12);
        ConsumeAt(1, 0);
        ConsumeAt(2, 0);
        ConsumeAt(3, 12);
        ConsumeAt(4, 0);
        CHECK_EQUAL(1u, buffer.GetNodeCount());
        CHECK_EQUAL(64u, buffer.GetAllocatedSize());
        const Value* none = nullptr;
        CHECK(!PeekValueFromRingBuffer(buffer, none));
    }

    TEST(MaximumSize_BoundsTheStoredBytes_WithoutGrowingFurther)
    {
        GrowingRingbuffer buffer(kMemDefault, 48, 24);
        uint32_t written = 0;
        while (WriteValueToRingBuffer(buffer, Value::Make(written)))
            ++written;
        CHECK_EQUAL(3u, written);
        CHECK_EQUAL(44u, buffer.GetAvailableSize());
        size_t amount = 100;
        buffer.WritePtr(&amount);
        CHECK_EQUAL(4u, amount);

        // Alternate reading one value and writing while the buffer takes
        // more: every value comes back in order, the stored bytes never pass
        // the maximum, and once the newest node is larger than the maximum
        // it never fills, so the chain stops growing.
        uint32_t read = 0;
        for (int round = 0; round < 1000; ++round)
        {
            Value value;
            CHECK_EQUAL(1u, ReadValuesFromRingBuffer(buffer, &value, 1, 1));
            CHECK(value.IsValid(read));
            ++read;
            while (WriteValueToRingBuffer(buffer, Value::Make(written)))
                ++written;
            CHECK(buffer.GetAvailableSize() <= 48u);
            CHECK(buffer.GetAllocatedSize() <= 128u);
        }
        CHECK(written > 1000u);
    }

    TEST(OneWriterAndOneReader_PassEveryValueInOrder)
    {
        const uint32_t maximumSizes[] = {GrowingRingbuffer::kNoMaximumSize, 100};
        for (uint32_t maximumSize : maximumSizes)
        {
            GrowingRingbuffer buffer(kMemDefault, maximumSize, 24);
            const uint32_t kCount = 100000;
            volatile int failures = 0;
            volatile int stuck = 0;
            RunOnThreads(
                2,
                [&](unsigned thread)
                {
                    if (thread == 0)
                    {
                        unsigned vainTries = 0;
                        for (uint32_t i = 0; i < kCount && !atomic_load_explicit(&stuck, Kavex::memory_order_seq_cst);)
                            if (WriteValueToRingBuffer(buffer, Value::Make(i)))
                                ++i;
                            else
                                GrowingRingbufferBackOff(vainTries);
                        return;
                    }
                    // A reader that finds nothing for very long gives up rather
                    // than hang the run. Long is wall time, as WaitUntil counts
                    // it: a count of empty looks would also run out while a
                    // loaded machine keeps the writer waiting.
                    long idle = 0;
                    unsigned vainTries = 0;
                    std::chrono::steady_clock::time_point idleSince;
                    for (uint32_t i = 0; i < kCount;)
                    {
                        const Value* value = nullptr;
                        if (!PeekValueFromRingBuffer(buffer, value))
                        {
                            if (idle++ == 0)
                                idleSince = std::chrono::steady_clock::now();
                            else if (idle % 4096 == 0 && std::chrono::steady_clock::now() - idleSince >
                                                             std::chrono::duration<double>(kWaitUntilTimeoutSeconds))
                            {
                                atomic_store_explicit(&stuck, 1, Kavex::memory_order_seq_cst);
                                return;
                            }
                            GrowingRingbufferBackOff(vainTries);
                            continue;
                        }
                        idle = 0;
                        if (!value->IsValid(i))
                            atomic_fetch_add_explicit(&failures, 1, Kavex::memory_order_seq_cst);
                        buffer.ReadPtrUpdate(value, sizeof(Value));
                        ++i;
                    }
                });
            CHECK_EQUAL(0, atomic_load_explicit(&failures, Kavex::memory_order_seq_cst));
            CHECK_EQUAL(0, atomic_load_explicit(&stuck, Kavex::memory_order_seq_cst));
            CHECK_EQUAL(0u, buffer.GetAvailableSize());
            CHECK_EQUAL(1u, buffer.GetNodeCount());
        }
    }

    TEST(NotifyingGrowingBuffer_WakesAWaitingReader)
    {
        RNotificationSupport<GrowingRingbuffer> buffer(kMemDefault, 64u, 16u);
        const uint32_t kCount = 20000;
        volatile int failures = 0;
        RunOnThreads(2,
                     [&](unsigned thread)
                     {
                         if (thread == 0)
                         {
                             for (uint32_t i = 0; i < kCount;)
                             {
                                 if (WriteValueToRingBuffer(buffer, Value::Make(i)))
                                     ++i;
                                 else
                                     buffer.WaitForSpace();
                             }
                             return;
                         }
                         for (uint32_t i = 0; i < kCount;)
                         {
                             buffer.WaitForData();
                             const Value* value = nullptr;
                             if (!PeekValueFromRingBuffer(buffer, value))
                                 continue;
                             if (!value->IsValid(i))
                                 atomic_fetch_add_explicit(&failures, 1, Kavex::memory_order_seq_cst);
                             buffer.ReadPtrUpdate(value, sizeof(Value));
                             ++i;
                         }
                     });
        CHECK_EQUAL(0, atomic_load_explicit(&failures, Kavex::memory_order_seq_cst));
    }
}

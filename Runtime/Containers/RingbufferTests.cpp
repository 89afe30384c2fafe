#include "Runtime/Containers/Ringbuffer.h"

#include <chrono>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Containers/RingbufferTemplates.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/ThreadTestUtility.h"

using namespace RingbufferTemplates;

namespace
{
size_t ReadOffset(Ringbuffer& buffer)
{
    size_t amount = 1;
    return static_cast<const uint8_t*>(buffer.ReadPtr(&amount)) - buffer.GetStorage();
}

size_t WriteOffset(Ringbuffer& buffer)
{
    size_t amount = 1;
    return static_cast<uint8_t*>(buffer.WritePtr(&amount)) - buffer.GetStorage();
}

void FillWithInts(Ringbuffer& buffer, int count)
{
    for (int i = 0; i < count; ++i)
        CHECK(WriteValueToRingBuffer(buffer, i));
}

int ReadInt(Ringbuffer& buffer)
{
    int value = -1;
    CHECK_EQUAL(1u, ReadValuesFromRingBuffer(buffer, &value, 1, 1));
    return value;
}

// A side of a writer-and-reader test that cannot go on spins a while, then
// sleeps a moment: on a loaded machine the two sides may share one
// processor, and a side that only spins keeps the other from running for
// its whole time slice.
void RingbufferBackOff(unsigned& vainTries)
{
    if (++vainTries % 1024 == 0)
        std::this_thread::sleep_for(std::chrono::microseconds(50));
}
} // namespace

UNIT_TEST_SUITE(RingbufferValueArrayTests)
{
    TEST(Size_IsRoundedUpToAPowerOfTwo)
    {
        const size_t cases[][2] = {{0, 1},
                                   {1, 1},
                                   {2, 2},
                                   {3, 4},
                                   {24, 32},
                                   {32, 32},
                                   {33, 64},
                                   {1000, 1024},
                                   {size_t(1) << 31, size_t(1) << 31},
                                   {(size_t(1) << 31) + 1, size_t(1) << 31}};
        for (const auto& c : cases)
            CHECK_EQUAL(c[1], static_cast<size_t>(Ringbuffer::RoundUpSize(c[0])));
        Ringbuffer buffer(kMemDefault, 24);
        CHECK_EQUAL(32u, buffer.GetSize());
        CHECK_EQUAL(32u, buffer.GetFreeSize());
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(buffer.GetStorage()) % 16);
    }

    TEST(FullOrEmptyBuffer_TransfersNothing)
    {
        Ringbuffer buffer(kMemDefault, 64);
        double doubles[4] = {1, 2, 3, 4};
        CHECK_EQUAL(0u, ReadValuesFromRingBuffer(buffer, doubles, 4, 1));
        const double* peeked = nullptr;
        CHECK(!PeekValueFromRingBuffer(buffer, peeked));

        FillWithInts(buffer, 16);
        CHECK_EQUAL(0u, buffer.GetFreeSize());
        CHECK_EQUAL(0u, WriteValuesToRingBuffer(buffer, doubles, 4, 1));
        CHECK(!WriteValueToRingBuffer(buffer, 5));
        CHECK_EQUAL(64u, buffer.GetAvailableSize());
    }

    TEST(ValueArray_PadsTheEndOfTheStorage_NotTheLastFreeBytes)
    {
        Ringbuffer buffer(kMemDefault, 16);
        const uint8_t byte = 0;
        CHECK(WriteValueToRingBuffer(buffer, byte));
        uint8_t readByte = 1;
        CHECK_EQUAL(1u, ReadValuesFromRingBuffer(buffer, &readByte, 1, 1));
        CHECK_EQUAL(0, readByte);

        const unsigned values[4] = {10, 11, 12, 13};
        CHECK_EQUAL(3u, WriteValuesToRingBuffer(buffer, values, 4, 1));
        // 10, 11, 12 at 1, 5 and 9; 13..15 are padding. The byte free at 0
        // stays free: padded, it would run into the next value.
        CHECK_EQUAL(1u, buffer.GetFreeSize());
        CHECK_EQUAL(0u, WriteOffset(buffer));
        const unsigned* peeked = nullptr;
        for (unsigned i = 0; i < 3; ++i)
        {
            CHECK(PeekValueFromRingBuffer(buffer, peeked));
            CHECK_EQUAL(1 + 4 * i, static_cast<const uint8_t*>(static_cast<const void*>(peeked)) - buffer.GetStorage());
            unsigned value; // misaligned in the storage
            memcpy(&value, peeked, sizeof(value));
            CHECK_EQUAL(10 + i, value);
            buffer.ReadPtrUpdate(peeked, sizeof(unsigned));
        }

        // The next value goes to offset 0 and is read as written.
        CHECK(WriteValueToRingBuffer(buffer, 42u));
        unsigned next = 0;
        CHECK_EQUAL(1u, ReadValuesFromRingBuffer(buffer, &next, 1, 1));
        CHECK_EQUAL(42u, next);
        CHECK_EQUAL(0u, buffer.GetAvailableSize());
    }

    TEST(NearlyFullBuffer_LeavesTheShortStretchFreeForTheNextValue)
    {
        Ringbuffer buffer(kMemDefault, 16);
        CHECK(WriteValueToRingBuffer(buffer, uint8_t(0)));
        uint8_t byte;
        CHECK_EQUAL(1u, ReadValuesFromRingBuffer(buffer, &byte, 1, 1));

        // 10, 11 and 12 at 1, 5 and 9, padding at 13..15; the single free
        // byte at 0 is too short for 13 and must stay unpublished.
        for (unsigned value = 10; value < 13; ++value)
            CHECK(WriteValueToRingBuffer(buffer, value));
        CHECK(!WriteValueToRingBuffer(buffer, 13u));
        CHECK_EQUAL(1u, buffer.GetFreeSize());

        unsigned value = 0;
        CHECK_EQUAL(1u, ReadValuesFromRingBuffer(buffer, &value, 1, 1));
        CHECK_EQUAL(10u, value);
        CHECK(WriteValueToRingBuffer(buffer, 13u));
        for (unsigned expected = 11; expected < 14; ++expected)
        {
            CHECK_EQUAL(1u, ReadValuesFromRingBuffer(buffer, &value, 1, 1));
            CHECK_EQUAL(expected, value);
        }
        CHECK_EQUAL(0u, buffer.GetAvailableSize());
    }

    TEST(TupleThatDoesNotFitBeforeTheEnd_LeavesPadding)
    {
        Ringbuffer buffer(kMemDefault, 16);
        const unsigned values[6] = {1, 2, 3, 4, 5, 6};
        CHECK_EQUAL(3u, WriteValuesToRingBuffer(buffer, values, 6, 3));
        CHECK_EQUAL(0u, buffer.GetFreeSize());
        unsigned read[6] = {};
        CHECK_EQUAL(3u, ReadValuesFromRingBuffer(buffer, read, 6, 3));
        CHECK_EQUAL(3u, read[2]);
        CHECK_EQUAL(0u, buffer.GetAvailableSize());
    }

    TEST(ArrayAcrossTheEnd_IsSplitIntoTwoSpans)
    {
        Ringbuffer buffer(kMemDefault, 16);
        CHECK(WriteValueToRingBuffer(buffer, 7));
        CHECK_EQUAL(7, ReadInt(buffer));
        CHECK_EQUAL(16u, buffer.GetFreeSize());
        size_t amount = 16;
        buffer.WritePtr(&amount);
        CHECK_EQUAL(12u, amount);

        const int values[4] = {0, 1, 2, 3};
        CHECK_EQUAL(4u, WriteValuesToRingBuffer(buffer, values, 4, 1));
        CHECK_EQUAL(0u, buffer.GetFreeSize());
        for (int i = 0; i < 4; ++i)
        {
            CHECK_EQUAL(i == 3 ? 0u : 4u + 4 * i, ReadOffset(buffer));
            CHECK_EQUAL(i, ReadInt(buffer));
        }
    }

    TEST(ReadingATupleLongerThanWhatRemains_DropsTheRemainder)
    {
        Ringbuffer buffer(kMemDefault, 32);
        const int values[8] = {0, 1, 2, 3, 4, 5, 6, 7};
        CHECK_EQUAL(8u, WriteValuesToRingBuffer(buffer, values, 8, 1));
        int read[6] = {};
        CHECK_EQUAL(6u, ReadValuesFromRingBuffer(buffer, read, 6, 3));
        CHECK_EQUAL(5, read[5]);
        CHECK_EQUAL(8u, buffer.GetAvailableSize());
        CHECK_EQUAL(0u, ReadValuesFromRingBuffer(buffer, read, 3, 3));
        CHECK_EQUAL(0u, buffer.GetAvailableSize());
        CHECK_EQUAL(6u, WriteValuesToRingBuffer(buffer, values, 6, 3));
        CHECK_EQUAL(6u, ReadValuesFromRingBuffer(buffer, read, 6, 3));
        CHECK_EQUAL(5, read[5]);
    }

    TEST(ReadAcrossTheEnd_ConsumesStretchesShorterThanATupleAsPadding)
    {
        struct Case
        {
            int readFirst; // ints read from the full buffer of 0..15
            unsigned tupleSize;
            unsigned expectedCount;
            int expectedFirst;
        };
        // One int read and one written at 0: the int 15 at the end and the
        // int at 0 are each shorter than a tuple of two.
        // Two ints read and two written: all sixteen come back in order.
        const Case cases[] = {{1, 2, 14, 1}, {2, 1, 16, 2}};
        for (const Case& c : cases)
        {
            Ringbuffer buffer(kMemDefault, 64);
            FillWithInts(buffer, 16);
            for (int i = 0; i < c.readFirst; ++i)
                CHECK_EQUAL(i, ReadInt(buffer));
            for (int i = 0; i < c.readFirst; ++i)
                CHECK(WriteValueToRingBuffer(buffer, 16 + i));
            int read[16] = {};
            CHECK_EQUAL(c.expectedCount, ReadValuesFromRingBuffer(buffer, read, 16, c.tupleSize));
            for (unsigned i = 0; i < c.expectedCount; ++i)
                CHECK_EQUAL(c.expectedFirst + static_cast<int>(i), read[i]);
            CHECK_EQUAL(0u, buffer.GetAvailableSize());
        }
    }

    TEST(ReadOfMisalignedInts_ConsumesBothShortStretches)
    {
        Ringbuffer buffer(kMemDefault, 64);
        FillWithInts(buffer, 16);
        uint8_t byte = 0;
        CHECK_EQUAL(1u, ReadValuesFromRingBuffer(buffer, &byte, 1, 1));
        CHECK(WriteValueToRingBuffer(buffer, uint8_t(9)));
        CHECK_EQUAL(9, buffer.GetStorage()[0]);
        int read[16];
        CHECK_EQUAL(15u, ReadValuesFromRingBuffer(buffer, read, 16, 1));
        CHECK_EQUAL(0u, buffer.GetAvailableSize());
    }

    TEST(Counters_WrapAroundModulo2To32)
    {
        Ringbuffer buffer(kMemDefault, 1 << 16);
        // Bring both counters to 2^32 - 8, so that the write counter wraps
        // within the next array while the read counter does not.
        for (unsigned pass = 0; pass < (1u << 16); ++pass)
        {
            size_t amount = pass + 1 < (1u << 16) ? (1u << 16) : (1u << 16) - 8;
            void* p = buffer.WritePtr(&amount);
            buffer.WritePtrUpdate(p, amount);
            const void* q = buffer.ReadPtr(&amount);
            buffer.ReadPtrUpdate(q, amount);
        }
        CHECK_EQUAL((size_t(1) << 16) - 8, WriteOffset(buffer));
        const int values[4] = {1, 2, 3, 4};
        CHECK_EQUAL(4u, WriteValuesToRingBuffer(buffer, values, 4, 1));
        CHECK_EQUAL(16u, buffer.GetAvailableSize());
        int read[4] = {};
        CHECK_EQUAL(4u, ReadValuesFromRingBuffer(buffer, read, 4, 1));
        CHECK_EQUAL(4, read[3]);
        CHECK_EQUAL(size_t(1) << 16, buffer.GetFreeSize());
    }

    TEST(OneWriterAndOneReader_PassEveryValueInOrder)
    {
        struct Record
        {
            unsigned index, twice, thrice;
        };
        Ringbuffer buffer(kMemDefault, 64);
        const unsigned kCount = 100000;
        volatile int failures = 0;
        RunOnThreads(2,
                     [&](unsigned thread)
                     {
                         if (thread == 0)
                         {
                             unsigned vainTries = 0;
                             for (unsigned i = 0; i < kCount;)
                                 if (WriteValueToRingBuffer(buffer, Record{i, 2 * i, 3 * i}))
                                     ++i;
                                 else
                                     RingbufferBackOff(vainTries);
                         }
                         else
                         {
                             unsigned vainTries = 0;
                             for (unsigned i = 0; i < kCount;)
                             {
                                 const Record* record = nullptr;
                                 if (!PeekValueFromRingBuffer(buffer, record))
                                 {
                                     RingbufferBackOff(vainTries);
                                     continue;
                                 }
                                 if (record->index != i || record->twice != 2 * i || record->thrice != 3 * i)
                                     atomic_fetch_add_explicit(&failures, 1, Kavex::memory_order_seq_cst);
                                 buffer.ReadPtrUpdate(record, sizeof(Record));
                                 ++i;
                             }
                         }
                     });
        CHECK_EQUAL(0, atomic_load_explicit(&failures, Kavex::memory_order_seq_cst));
        CHECK_EQUAL(0u, buffer.GetAvailableSize());
    }

    TEST(NotifyingBuffer_WakesAWaitingReaderAndWriter)
    {
        RNotificationSupport<Ringbuffer> buffer(kMemDefault, 32);
        const int kCount = 20000;
        volatile int failures = 0;
        RunOnThreads(2,
                     [&](unsigned thread)
                     {
                         if (thread == 0)
                         {
                             int values[3];
                             for (int i = 0; i < kCount;)
                             {
                                 values[0] = i;
                                 values[1] = i + 1;
                                 values[2] = i + 2;
                                 const unsigned written = WriteValuesToRingBuffer(buffer, values, 3, 3);
                                 if (written == 0)
                                     buffer.WaitForSpace();
                                 else
                                     i += 3;
                             }
                         }
                         else
                         {
                             int values[3];
                             for (int i = 0; i < kCount;)
                             {
                                 buffer.WaitForData();
                                 const unsigned read = ReadValuesFromRingBuffer(buffer, values, 3, 3);
                                 if (read == 0)
                                     continue;
                                 if (values[0] != i || values[2] != i + 2)
                                     atomic_fetch_add_explicit(&failures, 1, Kavex::memory_order_seq_cst);
                                 i += 3;
                             }
                         }
                     });
        CHECK_EQUAL(0, atomic_load_explicit(&failures, Kavex::memory_order_seq_cst));
    }

    TEST(NeverWaits_ReleasesAWaitingReader)
    {
        RNotificationSupport<Ringbuffer> buffer(kMemDefault, 32);
        volatile int released = 0;
        RunOnThreads(2,
                     [&](unsigned thread)
                     {
                         if (thread == 0)
                         {
                             buffer.WaitForData();
                             atomic_store_explicit(&released, 1, Kavex::memory_order_seq_cst);
                         }
                         else
                             buffer.SetReaderNeverWaits(true);
                     });
        CHECK_EQUAL(1, atomic_load_explicit(&released, Kavex::memory_order_seq_cst));
        // With the flag set, waits on an empty or full buffer return at once.
        buffer.WaitForData();
        buffer.SetWriterNeverWaits(true);
        FillWithInts(buffer, 8);
        buffer.WaitForSpace();
    }
}

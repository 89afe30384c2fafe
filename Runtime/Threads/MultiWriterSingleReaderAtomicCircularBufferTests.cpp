#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

#include <cstring>
#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
const int kCapacity = 1024;

void FillPattern(unsigned char* bytes, int size, int seed)
{
    for (int i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(seed * 31 + i * 7 + 1);
}

bool Write(MultiWriterSingleReaderAtomicCircularBuffer& ring, const unsigned char* payload, int size)
{
    AtomicCircularBufferHandle* handle = ring.ReserveSpaceForData(size);
    if (handle == nullptr)
        return false;
    ring.CopyDataAndMakeAvailableForRead(handle, payload, 0, size);
    return true;
}

struct RingFixture
{
    MultiWriterSingleReaderAtomicCircularBuffer ring{kCapacity};
};
} // namespace

UNIT_TEST_SUITE(MultiWriterSingleReaderAtomicCircularBufferTestSuite)
{
    TEST_FIXTURE(RingFixture, FixedSizeRecords_FillAllButFourBytes_AndReadBackInOrder_AcrossTheEnd)
    {
        int value = 0;
        for (int pass = 0; pass < 4; ++pass)
        {
            const int first = value;
            int written = 0;
            while (Write(ring, reinterpret_cast<const unsigned char*>(&value), 4))
            {
                ++value;
                ++written;
            }
            CHECK_EQUAL(127, written); // 127 records of 8 bytes leave 8, of which 4 always stay free
            for (int expected = first; expected < value; ++expected)
            {
                CHECK_EQUAL(4, ring.GetNextPayloadSize());
                int read = -1;
                CHECK(ring.ReadNextPayload(reinterpret_cast<unsigned char*>(&read), sizeof(read)));
                CHECK_EQUAL(expected, read);
            }
            CHECK_EQUAL(0, ring.GetNextPayloadSize());
        }
    }

    TEST_FIXTURE(RingFixture, VariableSizeRecords_ReadBackByteForByte_AlsoWhenSplitByTheEnd)
    {
        int size = 0;
        unsigned char expected[200];
        unsigned char read[200];
        for (int pass = 0; pass < 10; ++pass)
        {
            std::vector<int> sizes;
            for (;;)
            {
                FillPattern(expected, size, size);
                if (!Write(ring, expected, size))
                    break;
                sizes.push_back(size);
                size = (size + 1) % 200;
            }
            CHECK(!sizes.empty());
            for (int written : sizes)
            {
                CHECK_EQUAL(written, ring.GetNextPayloadSize());
                FillPattern(expected, written, written);
                memset(read, 0xEE, sizeof(read));
                CHECK(ring.ReadNextPayload(read, sizeof(read)));
                CHECK_ARRAY_EQUAL(expected, read, written);
            }
        }
    }

    TEST_FIXTURE(RingFixture, PiecewiseCopies_PublishedWithoutSource_ReadBackIdentical)
    {
        // 200-byte payloads make 204-byte records: the sixth header takes the
        // last 4 bytes of the ring and its whole payload lies at the start.
        unsigned char expected[200];
        unsigned char read[200];
        for (int pass = 0; pass < 10; ++pass)
        {
            FillPattern(expected, 200, pass);
            AtomicCircularBufferHandle* handle = ring.ReserveSpaceForData(200);
            CHECK_NOT_NULL(handle);
            if (handle == nullptr)
                return;
            for (int offset = 0; offset < 200; offset += 8)
                ring.CopyDataToBuffer(handle, expected + offset, offset, 8);
            CHECK_EQUAL(0, ring.GetNextPayloadSize()); // not published yet
            ring.CopyDataAndMakeAvailableForRead(handle, nullptr, 0, 0);
            CHECK_EQUAL(200, ring.GetNextPayloadSize());
            CHECK(ring.ReadNextPayload(read, sizeof(read)));
            CHECK_ARRAY_EQUAL(expected, read, 200);
        }
    }

    TEST_FIXTURE(RingFixture, EmptyPayload_IsPublishedAndReadLikeAnyOther)
    {
        CHECK(Write(ring, nullptr, 0));
        int one = 1;
        CHECK(Write(ring, reinterpret_cast<const unsigned char*>(&one), 4));
        unsigned char destination[8];
        CHECK_EQUAL(0, ring.GetNextPayloadSize());
        CHECK(ring.ReadNextPayload(destination, sizeof(destination)));
        CHECK_EQUAL(4, ring.GetNextPayloadSize());
    }

    TEST_FIXTURE(RingFixture, EmptyRing_ReadsNothing_AndLeavesTheDestination)
    {
        unsigned char destination[4] = {9, 9, 9, 9};
        CHECK_EQUAL(0, ring.GetNextPayloadSize());
        CHECK(!ring.ReadNextPayload(destination, sizeof(destination)));
        for (unsigned char byte : destination)
            CHECK_EQUAL(9, byte);
    }

    TEST_FIXTURE(RingFixture, Reads_StayWithinTheDestinationsCapacity)
    {
        // A 5-byte payload fits a 5-byte destination: its padding is not
        // written past it.
        unsigned char payload[100];
        FillPattern(payload, sizeof(payload), 3);
        CHECK(Write(ring, payload, 5));
        unsigned char guarded[8];
        memset(guarded, 0xAA, sizeof(guarded));
        CHECK(ring.ReadNextPayload(guarded, 5));
        CHECK_ARRAY_EQUAL(payload, guarded, 5);
        CHECK_EQUAL(0xAA, guarded[5]);

        // A payload larger than the destination is consumed and reported,
        // and not copied; the next record reads as usual.
        CHECK(Write(ring, payload, 100));
        CHECK(Write(ring, payload, 4));
        memset(guarded, 0xAA, sizeof(guarded));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "dropped a payload of 100 bytes");
        CHECK(!ring.ReadNextPayload(guarded, 8));
        for (unsigned char byte : guarded)
            CHECK_EQUAL(0xAA, byte);
        CHECK_EQUAL(4, ring.GetNextPayloadSize());
        CHECK(ring.ReadNextPayload(guarded, 8));
        CHECK_ARRAY_EQUAL(payload, guarded, 4);
    }

    TEST_FIXTURE(RingFixture, ReservationsThatCannotFit_AreRefused)
    {
        CHECK_NULL(ring.ReserveSpaceForData(-1));
        CHECK_NULL(ring.ReserveSpaceForData(kCapacity - 4)); // its header would make it too large
        CHECK_NOT_NULL(ring.ReserveSpaceForData(kCapacity - 8));
    }

    TEST_FIXTURE(RingFixture, CopyOutsideTheReservedPayload_IsRefused)
    {
        unsigned char payload[16];
        FillPattern(payload, sizeof(payload), 1);
        AtomicCircularBufferHandle* first = ring.ReserveSpaceForData(8);
        AtomicCircularBufferHandle* second = ring.ReserveSpaceForData(8);
        ring.CopyDataToBuffer(second, payload, 0, 8);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "a copy reaches outside the reserved payload");
        ring.CopyDataToBuffer(first, payload + 8, 4, 8); // would run into the second record's header
        ring.CopyDataAndMakeAvailableForRead(first, payload, 0, 8);
        ring.CopyDataAndMakeAvailableForRead(second, nullptr, 0, 0);
        unsigned char read[8];
        CHECK(ring.ReadNextPayload(read, sizeof(read)));
        CHECK_EQUAL(8, ring.GetNextPayloadSize());
        CHECK(ring.ReadNextPayload(read, sizeof(read)));
        CHECK_ARRAY_EQUAL(payload, read, 8);
    }

    TEST(ManyWriters_OneReader_EveryRecordArrivesWholeAndInEachWritersOrder)
    {
        MultiWriterSingleReaderAtomicCircularBuffer ring(4096);
        const unsigned kWriters = 4;
        const int kRecordsPerWriter = 2000;
        struct Record
        {
            int writer;
            int sequence;
            unsigned char filler[56];
        };
        FunctionOnThreads writers(kWriters, [&](unsigned writer) {
            for (int sequence = 0; sequence < kRecordsPerWriter; ++sequence)
            {
                Record record;
                record.writer = static_cast<int>(writer);
                record.sequence = sequence;
                const int size = 8 + sequence % 57;
                FillPattern(record.filler, size - 8, sequence);
                AtomicCircularBufferHandle* handle;
                while ((handle = ring.ReserveSpaceForData(size)) == nullptr)
                    Thread::Sleep(0.0001);
                ring.CopyDataToBuffer(handle, reinterpret_cast<unsigned char*>(&record), 0, 8);
                ring.CopyDataAndMakeAvailableForRead(handle, record.filler, 8, size - 8);
            }
        });
        writers.StartWorkerThreads();
        int next[kWriters] = {};
        int received = 0;
        int wrong = 0;
        while (received < static_cast<int>(kWriters) * kRecordsPerWriter)
        {
            Record record;
            if (!ring.ReadNextPayload(reinterpret_cast<unsigned char*>(&record), sizeof(record)))
            {
                Thread::Sleep(0.0001);
                continue;
            }
            ++received;
            // Writers may publish between a size query and the read, so the
            // size comes from the record itself.
            const int size = 8 + (record.sequence >= 0 ? record.sequence % 57 : 0);
            unsigned char expected[56];
            FillPattern(expected, size - 8, record.sequence);
            if (record.writer < 0 || record.writer >= static_cast<int>(kWriters) ||
                record.sequence != next[record.writer] ||
                memcmp(expected, record.filler, size - 8) != 0)
                ++wrong;
            else
                ++next[record.writer];
        }
        writers.WaitForThreads();
        CHECK_EQUAL(0, wrong);
        CHECK_EQUAL(0, ring.GetNextPayloadSize());
    }
}

#include "Runtime/Containers/GrowableBuffer.h"

#include <cstdint>
#include <string>

#include "Runtime/Core/ContainerAllocationFailureTesting.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct ThreeInts
{
    int a, b, c;
};

struct alignas(64) CacheLine
{
    int first;
    char rest[60];
};

void EnlargeBeyondAnyAllocation()
{
    GrowableBuffer buffer(kMemUtility, 16, 16);
    buffer.EnlargeBuffer(0, size_t(1) << 32);
    buffer.data()[size_t(1) << 31] = 1; // reached only if the failure went unnoticed
}
} // namespace

UNIT_TEST_SUITE(GrowableBufferTests)
{
    TEST(NewBuffer_IsEmptyWithItsInitialCapacity)
    {
        GrowableBuffer buffer(kMemUtility, 256, 8192);
        CHECK_EQUAL(0u, buffer.size());
        CHECK_EQUAL(256u, buffer.capacity());
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(buffer.data()) % 64);
    }

    TEST(MixedValues_LandAtTheirAlignment_AndReadBackInOrder)
    {
        GrowableBuffer buffer(kMemUtility, 256, 8192);
        buffer.WriteValueType(-1337);
        buffer.WriteValueType(static_cast<char>(11));
        buffer.WriteValueType(7.5f);
        buffer.WriteValueType(ThreeInts{1, 2, 3});
        CHECK_EQUAL(24u, buffer.size());

        size_t readPos = 0;
        CHECK_EQUAL(-1337, buffer.ReadValueType<int>(readPos));
        CHECK_EQUAL(11, buffer.ReadValueType<char>(readPos));
        CHECK_EQUAL(5u, readPos);
        CHECK_EQUAL(7.5f, buffer.ReadValueType<float>(readPos));
        CHECK_EQUAL(12u, readPos);
        const ThreeInts record = buffer.ReadValueType<ThreeInts>(readPos);
        CHECK_EQUAL(1, record.a);
        CHECK_EQUAL(2, record.b);
        CHECK_EQUAL(3, record.c);
        CHECK_EQUAL(24u, readPos);
    }

    TEST(StrongerAlignments_UpTo64_VisitTheSameOffsetsWhenRead)
    {
        GrowableBuffer buffer(kMemUtility, 256, 8192);
        CacheLine line = {};
        line.first = 12345;
        buffer.WriteValueType(static_cast<char>(7));
        CHECK_EQUAL(1u, buffer.size());
        buffer.WriteValueType(static_cast<char>(8));
        CHECK_EQUAL(2u, buffer.size());
        buffer.WriteValueType(2.5);
        CHECK_EQUAL(16u, buffer.size());
        buffer.WriteValueType(-1337);
        CHECK_EQUAL(20u, buffer.size());
        buffer.WriteValueType(line);
        CHECK_EQUAL(128u, buffer.size());

        size_t readPos = 0;
        CHECK_EQUAL(7, buffer.ReadValueType<char>(readPos));
        CHECK_EQUAL(8, buffer.ReadValueType<char>(readPos));
        CHECK_EQUAL(2u, readPos);
        CHECK_EQUAL(2.5, buffer.ReadValueType<double>(readPos));
        CHECK_EQUAL(16u, readPos);
        CHECK_EQUAL(-1337, buffer.ReadValueType<int>(readPos));
        CHECK_EQUAL(20u, readPos);
        const CacheLine* inPlace = reinterpret_cast<const CacheLine*>(buffer.data() + 64);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(inPlace) % 64);
        CHECK_EQUAL(12345, buffer.ReadValueType<CacheLine>(readPos).first);
        CHECK_EQUAL(128u, readPos);
    }

    TEST(Growth_AddsTheStepOrTheWriteLengthWhicheverIsLarger)
    {
        GrowableBuffer stepWins(kMemUtility, 4, 16);
        stepWins.WriteValueType(1337);
        CHECK_EQUAL(4u, stepWins.size());
        CHECK_EQUAL(4u, stepWins.capacity());
        stepWins.WriteValueType(456);
        CHECK_EQUAL(8u, stepWins.size());
        CHECK_EQUAL(20u, stepWins.capacity());
        size_t readPos = 0;
        CHECK_EQUAL(1337, stepWins.ReadValueType<int>(readPos));
        CHECK_EQUAL(456, stepWins.ReadValueType<int>(readPos));

        GrowableBuffer lengthWins(kMemUtility, 4, 4);
        lengthWins.WriteValueType(12345);
        lengthWins.WriteValueType(23456);
        CHECK_EQUAL(8u, lengthWins.size());
        CHECK_EQUAL(8u, lengthWins.capacity());
        lengthWins.WriteValueType(13.5);
        CHECK_EQUAL(16u, lengthWins.size());
        CHECK_EQUAL(16u, lengthWins.capacity());
        readPos = 0;
        CHECK_EQUAL(12345, lengthWins.ReadValueType<int>(readPos));
        CHECK_EQUAL(23456, lengthWins.ReadValueType<int>(readPos));
        CHECK_EQUAL(13.5, lengthWins.ReadValueType<double>(readPos));
    }

    TEST(OneLargeArrayWrite_GrowsOnceToHoldIt)
    {
        GrowableBuffer buffer(kMemUtility, 8, 16);
        buffer.WriteValueType(static_cast<char>(1));
        int values[100];
        for (int i = 0; i < 100; ++i)
            values[i] = i * 3;
        buffer.WriteArrayType(values, 100);
        CHECK_EQUAL(404u, buffer.size());
        CHECK_EQUAL(8u + 400u, buffer.capacity()); // old capacity plus the write's length
        size_t readPos = 1;
        for (int i = 0; i < 100; ++i)
            CHECK_EQUAL(i * 3, buffer.ReadValueType<int>(readPos));
        CHECK_EQUAL(404u, readPos);
    }

    TEST(Copy_HasItsOwnStorageWithTheSameContents)
    {
        GrowableBuffer buffer(kMemUtility, 4, 16);
        buffer.WriteValueType(1);
        buffer.WriteValueType(2.0);
        GrowableBuffer copy(buffer);
        CHECK_EQUAL(buffer.size(), copy.size());
        CHECK_EQUAL(buffer.capacity(), copy.capacity());
        CHECK(copy.data() != buffer.data());
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(copy.data()) % 64);
        CHECK_EQUAL(0, memcmp(buffer.data(), copy.data(), buffer.size()));
        CHECK_EQUAL(kMemUtilityId, copy.GetMemoryLabel().identifier);

        copy.WriteValueType(3.0);
        CHECK_EQUAL(24u, copy.size());
        CHECK_EQUAL(16u, buffer.size());
        CHECK_EQUAL(36u, copy.capacity()); // the same grow step: 20 + 16
        CHECK_EQUAL(20u, buffer.capacity());
    }

    TEST(Clear_WritesFromOffsetZeroAndKeepsTheCapacity)
    {
        GrowableBuffer buffer(kMemUtility, 4, 16);
        buffer.WriteValueType(1);
        buffer.WriteValueType(2);
        const size_t capacity = buffer.capacity();
        const unsigned char* storage = buffer.data();
        buffer.clear();
        CHECK_EQUAL(0u, buffer.size());
        buffer.WriteValueType(static_cast<short>(99));
        CHECK_EQUAL(2u, buffer.size());
        CHECK_EQUAL(capacity, buffer.capacity());
        CHECK(storage == buffer.data());
        size_t readPos = 0;
        CHECK_EQUAL(99, buffer.ReadValueType<short>(readPos));
    }

    TEST(FailedGrowth_IsFatalAndNamesTheLabelAndSize)
    {
        const FatalFailureOutcome outcome = RunInChildExpectingFatalFailure(EnlargeBeyondAnyAllocation);
        CHECK(outcome.aborted);
        CHECK(!outcome.returned);
        CHECK(outcome.fatalMessages.find("4294967312 bytes") != std::string::npos);
        CHECK(outcome.fatalMessages.find("Utility") != std::string::npos);
    }
}

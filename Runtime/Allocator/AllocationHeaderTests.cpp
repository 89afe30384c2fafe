#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/AllocationHeader.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Serves nothing: only the base behaviour is under test.
class EmptyAllocator : public BaseAllocator
{
public:
    EmptyAllocator() : BaseAllocator("EmptyAllocator") {}
    void* Allocate(size_t, int) override { return nullptr; }
    void* Reallocate(void*, size_t, int) override { return nullptr; }
    void Deallocate(void*) override { ++deallocations; }
    bool Contains(const void*) const override { return false; }
    size_t GetPtrSize(const void*) const override { return 0; }
    ProfilerAllocationHeader* GetProfilerHeader(const void*) const override { return nullptr; }
    size_t GetRequestedPtrSize(const void*) const override { return 0; }
    int deallocations = 0;
};

int g_WalkCalls = 0;
void CountWalk(const void*, size_t, void* const*, size_t)
{
    ++g_WalkCalls;
}

alignas(256) uint8_t g_Raw[1024];
} // namespace

UNIT_TEST_SUITE(AllocationHeaderTests)
{
    TEST(Header_IsTwelveBytesWithTheProfilerHeaderLast)
    {
        CHECK_EQUAL(12, AllocationHeader::kHeaderSize);
        void* block = AllocationHeader::Init(g_Raw + 4, 100, 4);
        CHECK_EQUAL(static_cast<void*>(g_Raw + 16), block);
        CHECK_EQUAL(static_cast<void*>(static_cast<uint8_t*>(block) - 8),
                    static_cast<void*>(AllocationHeader::GetProfilerHeader(block)));
    }

    TEST(Init_OnAlignedRawMemory_WritesNoPadding)
    {
        memset(g_Raw, 0, sizeof(g_Raw));
        void* block = AllocationHeader::Init(g_Raw + 4, 33, 16);
        CHECK_EQUAL(static_cast<void*>(g_Raw + 16), block);
        CHECK(!AllocationHeader::HasPadding(block));
        CHECK_EQUAL(66u, AllocationHeader::GetSizeWord(block));
        CHECK_EQUAL(0, g_Raw[0]);
    }

    TEST(Init_SixteenOnSixteenAlignedRaw_PadsFourBytesHoldingFour)
    {
        memset(g_Raw, 0, sizeof(g_Raw));
        void* block = AllocationHeader::Init(g_Raw, 10, 16);
        CHECK_EQUAL(static_cast<void*>(g_Raw + 16), block);
        CHECK(AllocationHeader::HasPadding(block));
        CHECK_EQUAL(4u, AllocationHeader::GetPadding(block));
        uint32_t stored;
        memcpy(&stored, g_Raw, 4);
        CHECK_EQUAL(4u, stored);
        CHECK_EQUAL(21u, AllocationHeader::GetSizeWord(block));
    }

    TEST(Init_EveryAlignmentAndOffset_RoundTripsTheRawPointer)
    {
        for (size_t align = 4; align <= 256; align *= 2)
        {
            for (size_t offset = 0; offset < 64; offset += 4)
            {
                uint8_t* raw = g_Raw + offset;
                memset(g_Raw, 0, sizeof(g_Raw));
                const size_t size = 1000 - offset - align;
                void* block = AllocationHeader::Init(raw, size, align);
                const size_t padding = AllocationHeader::GetPadding(block);
                CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(block) % align);
                CHECK_EQUAL(static_cast<void*>(raw), AllocationHeader::GetRawPtr(block));
                CHECK_EQUAL(size, AllocationHeader::GetRequestedSize(block));
                CHECK(padding == 0 || padding >= 4);
                CHECK(padding + 12 + size <= AllocationHeader::CalculateNeededAllocationSize(size, align));
                for (size_t i = 0; i + 4 < padding; ++i)
                    CHECK_EQUAL(0xAA, raw[i]);
            }
        }
    }

    TEST(BaseAllocator_DefaultsDoNothingAndReportHealth)
    {
        EmptyAllocator allocator;
        int dummy;
        CHECK(!allocator.TryDeallocate(&dummy));
        CHECK_EQUAL(0, allocator.deallocations);

        int counts[3] = {7, 8, 9};
        allocator.GetFreeBlockCount(counts, 3);
        allocator.GetUsedBlockCount(counts, 3);
        CHECK_EQUAL(7, counts[0]);
        CHECK_EQUAL(9, counts[2]);

        g_WalkCalls = 0;
        allocator.WalkAllocations(CountWalk);
        CHECK_EQUAL(0, g_WalkCalls);
        CHECK(allocator.CheckIntegrity());
        CHECK(allocator.ValidateIntegrity(&dummy));
        CHECK(allocator.IsAssigned());
        CHECK(!allocator.IsDelayedRelease());
        CHECK(allocator.CanStompMemoryOnAlloc());
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(0, allocator.GetNumberOfAllocations());
        CHECK_EQUAL("EmptyAllocator", allocator.GetName());
    }

    TEST(BaseAllocator_ConsecutiveConstructionsGetConsecutiveIdentifiers)
    {
        EmptyAllocator first;
        EmptyAllocator second;
        CHECK_EQUAL(first.GetAllocatorIdentifier() + 1, second.GetAllocatorIdentifier());
        CHECK(first.GetAllocatorIdentifier() > 16);
    }
}

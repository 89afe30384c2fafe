#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/KavexDefaultAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Testing/Testing.h"

namespace
{
typedef KavexDefaultAllocator<LowLevelAllocator> DefaultAllocator;

// One node of each of the six page-table levels: two of 256 pointers, two
// of 128, one of 32 (each with a count word) and a 68-byte leaf.
const size_t kFirstBlockTableBytes = 2 * 257 * 8 + 2 * 129 * 8 + 33 * 8 + 68;
} // namespace

UNIT_TEST_SUITE(DefaultAllocator)
{
    TEST(OneBlock_CountsItsSizeAndOneNodePerLevel)
    {
        DefaultAllocator allocator("TestAlloc");
        void* p = allocator.Allocate(1024, 16);
        CHECK_NOT_NULL(p);
        CHECK_EQUAL(1024u, allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(1024u + 27u, allocator.GetReservedMemorySize());
        CHECK_EQUAL(27u + kFirstBlockTableBytes, allocator.GetBookKeepingMemorySize());
        CHECK_EQUAL(1, allocator.GetNumberOfAllocations());
        allocator.Deallocate(p);
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, allocator.GetBookKeepingMemorySize());
        CHECK_EQUAL(0u, allocator.GetReservedMemorySize());
        CHECK_EQUAL(1024u, allocator.GetPeakAllocatedMemorySize());
    }

    TEST(AlignedBlocks_SurviveReallocationAndLeaveNothingBehind)
    {
        DefaultAllocator allocator("TestAlloc");
        for (int cycle = 0; cycle < 100; ++cycle)
        {
            for (int align = 16; align <= 256; align *= 2)
            {
                const size_t size = 1024 + (cycle * 37 + align) % 1024;
                uint32_t* p = static_cast<uint32_t*>(allocator.Allocate(size, align));
                CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(p) % align);
                CHECK_EQUAL(size, allocator.GetAllocatedMemorySize());
                *p = 0xC0FFEE00u + align;

                const size_t newSize = 1024 + (cycle * 91 + align * 3) % 1024;
                p = static_cast<uint32_t*>(allocator.Reallocate(p, newSize, align));
                CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(p) % align);
                CHECK_EQUAL(0xC0FFEE00u + align, *p);
                CHECK_EQUAL(newSize, allocator.GetAllocatedMemorySize());
                CHECK_EQUAL(newSize, allocator.GetPtrSize(p));
                CHECK(allocator.Contains(p));
                allocator.Deallocate(p);
                CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
            }
        }
        CHECK_EQUAL(0u, allocator.GetBookKeepingMemorySize());
    }

    TEST(Contains_ResolvesSixteenByteUnitsOfLiveBlocks)
    {
        DefaultAllocator allocator("TestAlloc");
        std::vector<void*> blocks;
        for (int i = 0; i < 64; ++i)
            blocks.push_back(allocator.Allocate(16 + i * 100, 16));
        for (void* p : blocks)
        {
            CHECK(allocator.Contains(p));
            CHECK(allocator.Contains(static_cast<uint8_t*>(p) + 15));
            CHECK(!allocator.Contains(static_cast<uint8_t*>(p) + 16));
        }
        int local;
        CHECK(!allocator.Contains(&local));
        for (size_t i = 0; i < blocks.size(); i += 2)
            allocator.Deallocate(blocks[i]);
        for (size_t i = 0; i < blocks.size(); ++i)
            CHECK_EQUAL(i % 2 == 1, allocator.Contains(blocks[i]));
        CHECK(!allocator.TryDeallocate(blocks[0]));
        for (size_t i = 1; i < blocks.size(); i += 2)
            CHECK(allocator.TryDeallocate(blocks[i]));
        CHECK_EQUAL(0u, allocator.GetBookKeepingMemorySize());
        CHECK_EQUAL(0, allocator.GetNumberOfAllocations());
    }

    TEST(SizesBeyondTheHeaderField_AreRefused)
    {
        DefaultAllocator allocator("TestAlloc");
        CHECK_NULL(allocator.Allocate(size_t(1) << 31, 16));
        void* p = allocator.Allocate(8, 16);
        CHECK_NULL(allocator.Reallocate(p, size_t(1) << 32, 16));
        CHECK(allocator.Contains(p));
        CHECK_EQUAL(8u, allocator.GetRequestedPtrSize(p));
        allocator.Deallocate(p);
    }
}

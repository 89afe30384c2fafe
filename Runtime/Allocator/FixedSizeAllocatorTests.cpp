#include "Runtime/Allocator/FixedSizeAllocator.h"

#include <cstring>

#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(FixedSizeAllocator)
{
    TEST(Slots_AreHandedOutInOrderAndCounted)
    {
        FixedSizeAllocator<4> allocator(kMemDefault);
        CHECK_EQUAL(0u, allocator.capacity());
        uint32_t* first = static_cast<uint32_t*>(allocator.alloc());
        CHECK_EQUAL(255u * 4, allocator.capacity());
        CHECK_EQUAL(254u * 4, allocator.total_free());
        CHECK_EQUAL(4u, allocator.total_allocated());
        *first = 0xdeadbeef;
        uint8_t* second = static_cast<uint8_t*>(allocator.alloc());
        CHECK_EQUAL(reinterpret_cast<uint8_t*>(first) + 4, second);
        CHECK_EQUAL(0xdeadbeefu, *first);
        CHECK_EQUAL(253u * 4, allocator.total_free());
        CHECK_EQUAL(8u, allocator.total_allocated());

        allocator.reset();
        CHECK_EQUAL(255u * 4, allocator.capacity());
        CHECK_EQUAL(255u * 4, allocator.total_free());
        CHECK_EQUAL(0u, allocator.total_allocated());
        CHECK_EQUAL(static_cast<void*>(first), allocator.alloc());
    }

    TEST(FreedSlot_IsTheNextOneHandedOut)
    {
        FixedSizeAllocator<16> allocator(kMemDefault);
        void* slots[5];
        for (void*& slot : slots)
            slot = allocator.alloc();
        allocator.free(slots[3]);
        allocator.free(slots[1]);
        CHECK_EQUAL(slots[1], allocator.alloc());
        CHECK_EQUAL(slots[3], allocator.alloc());
        CHECK_EQUAL(5u * 16, allocator.total_allocated());
    }

    TEST(FullBlocks_AddBlocksAndFreesFindTheirBlock)
    {
        FixedSizeAllocator<4> allocator(kMemDefault);
        void* slots[600];
        for (void*& slot : slots)
            slot = allocator.alloc();
        CHECK_EQUAL(3u * 255 * 4, allocator.capacity());
        // Free one slot of the first block while the third is the hint.
        allocator.free(slots[10]);
        CHECK_EQUAL(599u * 4, allocator.total_allocated());
        // The allocation hint still has room; the first block's slot is
        // found once the later blocks are full.
        for (int i = 600; i < 765; ++i)
            allocator.alloc();
        CHECK_EQUAL(slots[10], allocator.alloc());
        CHECK_EQUAL(3u * 255 * 4, allocator.capacity());
        allocator.alloc();
        CHECK_EQUAL(4u * 255 * 4, allocator.capacity());
    }

    TEST(Destruction_FreesEveryBlock)
    {
        const size_t before = GetMemoryManager().GetAllocatedMemory(kMemDefault);
        {
            FixedSizeAllocator<16> allocator(kMemDefault);
            for (int i = 0; i < 300; ++i)
                allocator.alloc();
            allocator.reset(); // all slots free: the blocks are still released
        }
        CHECK_EQUAL(before, GetMemoryManager().GetAllocatedMemory(kMemDefault));
    }
}

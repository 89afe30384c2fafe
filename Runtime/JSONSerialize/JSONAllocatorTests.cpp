#include <cstdint>
#include <cstring>

#include "Runtime/JSONSerialize/JSONAllocator.h"
#include "Runtime/Testing/Testing.h"

UNIT_TEST_SUITE(JSONAllocator)
{
    TEST(Blocks_AreAligned_AndKeepTheirBytesWhenGrown)
    {
        JSONAllocator allocator;
        char* block = static_cast<char*>(allocator.Malloc(24));
        CHECK(block != nullptr);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(block) % 16);
        std::memcpy(block, "0123456789abcdefghijklm", 24);

        char* grown = static_cast<char*>(allocator.Realloc(block, 24, 4096));
        CHECK(grown != nullptr);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(grown) % 16);
        CHECK_EQUAL(0, std::memcmp(grown, "0123456789abcdefghijklm", 24));
        JSONAllocator::Free(grown);
    }

    TEST(ZeroSizes_AnswerNull_AndNullFreesNothing)
    {
        JSONAllocator allocator;
        CHECK(allocator.Malloc(0) == nullptr);
        void* block = allocator.Malloc(8);
        CHECK(allocator.Realloc(block, 8, 0) == nullptr);
        JSONAllocator::Free(nullptr);
    }
}

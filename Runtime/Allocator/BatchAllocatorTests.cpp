#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/BatchAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/Testing.h"

namespace
{
uintptr_t BatchTestAddress(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

struct Hierarchy
{
    int count;
    float* positions;
    int* parents;
    double* weights;
};
} // namespace

UNIT_TEST_SUITE(BatchAllocator)
{
    TEST(ChildArray_IsPlacedAfterItsStructureAndStoredInIt)
    {
        BatchAllocator batch;
        void* structure = nullptr;
        const size_t fieldOffset = 80;
        batch.AllocateInternal(&structure, -1, 92, 1, 4);
        batch.AllocateInternal(reinterpret_cast<void**>(fieldOffset), 0, 48, 3, 16);
        CHECK_EQUAL(0u, batch.GetEntryOffset(0));
        CHECK_EQUAL(96u, batch.GetEntryOffset(1));
        CHECK_EQUAL(96u + 144u, batch.GetTotalSize());
        CHECK_EQUAL(16u, batch.GetAlignment());

        batch.Commit(kMemDefault);
        CHECK_NOT_NULL(structure);
        CHECK_EQUAL(0u, BatchTestAddress(structure) % 16);
        char* array;
        memcpy(&array, static_cast<char*>(structure) + fieldOffset, sizeof(array));
        CHECK_EQUAL(BatchTestAddress(structure) + 96, BatchTestAddress(array));
        free_alloc_internal(structure, kMemDefault);
    }

    TEST(TypedPlan_WithCacheLinePadding)
    {
        BatchAllocator batch;
        Hierarchy* hierarchy = nullptr;
        batch.Allocate(hierarchy);
        batch.AllocateField<float>(0, offsetof(Hierarchy, positions), 30);
        batch.PadToCacheLine();
        batch.AllocateField<int>(0, offsetof(Hierarchy, parents), 10);
        batch.AllocateField<double>(0, offsetof(Hierarchy, weights), 5);
        CHECK_EQUAL(64u, batch.GetAlignment());
        CHECK_EQUAL(192u, batch.GetEntryOffset(2));
        CHECK_EQUAL(232u, batch.GetEntryOffset(3));

        batch.Commit(kMemDefault);
        CHECK_EQUAL(0u, BatchTestAddress(hierarchy) % 64);
        CHECK_EQUAL(BatchTestAddress(hierarchy) + sizeof(Hierarchy), BatchTestAddress(hierarchy->positions));
        CHECK_EQUAL(BatchTestAddress(hierarchy) + 192, BatchTestAddress(hierarchy->parents));
        CHECK_EQUAL(0u, BatchTestAddress(hierarchy->weights) % alignof(double));
        // Every array lies inside the one block.
        memset(hierarchy->positions, 0, 30 * sizeof(float));
        memset(hierarchy->parents, 0, 10 * sizeof(int));
        memset(hierarchy->weights, 0, 5 * sizeof(double));
        free_alloc_internal(hierarchy, kMemDefault);
    }

    TEST(PadToCacheLine_RoundsTheTotalAndRaisesTheAlignment)
    {
        BatchAllocator batch;
        char* byte = nullptr;
        batch.Allocate(byte);
        CHECK_EQUAL(4u, batch.GetAlignment());
        batch.PadToCacheLine();
        CHECK_EQUAL(64u, batch.GetTotalSize());
        CHECK_EQUAL(64u, batch.GetAlignment());
    }

    TEST(FirstEntry_AlwaysStartsTheBlock)
    {
        BatchAllocator batch;
        uint8_t* bytes = nullptr;
        double* values = nullptr;
        batch.AllocateInternal(reinterpret_cast<void**>(&bytes), -1, 1, 3, 16);
        batch.Allocate(values, 4);
        CHECK_EQUAL(0u, batch.GetEntryOffset(0));
        CHECK_EQUAL(8u, batch.GetEntryOffset(1));
        batch.Commit(kMemDefault);
        CHECK_EQUAL(0u, BatchTestAddress(bytes) % 16);
        CHECK_EQUAL(BatchTestAddress(bytes) + 8, BatchTestAddress(values));
        free_alloc_internal(bytes, kMemDefault);
    }

    TEST(EntriesBeyondThirtyTwo_AreRefused)
    {
        BatchAllocator batch;
        int* arrays[33];
        for (int i = 0; i < 32; ++i)
            batch.Allocate(arrays[i], 2);
        arrays[32] = reinterpret_cast<int*>(&batch);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureAssert, "BatchAllocator cannot plan more than 32");
        batch.Allocate(arrays[32], 2);
        CHECK_EQUAL(32, batch.GetEntryCount());
        CHECK_NULL(arrays[32]);
        batch.Commit(kMemDefault);
        CHECK_EQUAL(BatchTestAddress(arrays[0]) + 31 * 8, BatchTestAddress(arrays[31]));
        free_alloc_internal(arrays[0], kMemDefault);
    }

    TEST(FailedCommit_LeavesNullAndWritesNoField)
    {
        BatchAllocator batch;
        Hierarchy* hierarchy = reinterpret_cast<Hierarchy*>(&batch);
        batch.Allocate(hierarchy);
        batch.AllocateField<float>(0, offsetof(Hierarchy, positions), size_t(1) << 40);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Overflow in memory allocator.");
        batch.Commit(kMemDefault);
        CHECK_NULL(hierarchy);
    }
}

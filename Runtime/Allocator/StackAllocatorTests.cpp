#include <cstdint>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// An overflow allocator that has run out of memory.
class RefusingAllocator : public BaseAllocator
{
public:
    RefusingAllocator() : BaseAllocator("Refusing") {}
    void* Allocate(size_t, int) override { return nullptr; }
    void* Reallocate(void*, size_t, int) override { return nullptr; }
    void Deallocate(void*) override {}
    bool Contains(const void*) const override { return false; }
    size_t GetPtrSize(const void*) const override { return 0; }
    ProfilerAllocationHeader* GetProfilerHeader(const void*) const override { return nullptr; }
    size_t GetRequestedPtrSize(const void*) const override { return 0; }
};

struct StackFixture
{
    StackFixture() : stack(512, kMemTempOverflow, "TestStack") {}
    StackAllocator stack;
};

struct RefusingOverflowFixture
{
    RefusingOverflowFixture() : label(GetMemoryManager().AddCustomAllocator(&refusing)), stack(512, label, "TestStack")
    {
    }
    ~RefusingOverflowFixture() { GetMemoryManager().RemoveCustomAllocator(label); }
    RefusingAllocator refusing;
    MemLabelId label;
    StackAllocator stack;
};

std::vector<const void*> g_Walked;
void RecordWalk(const void* p, size_t, void* const*, size_t)
{
    g_Walked.push_back(p);
}

StackAllocator* CreateThreadStack(size_t size)
{
    void* memory = malloc_internal(sizeof(StackAllocator), 16, kMemManager, kAllocateOptionNone, __FILE__, __LINE__);
    return new (memory) StackAllocator(size, kMemTempOverflow, "ALLOC_TEMP_THREAD");
}

uintptr_t StackTestAddress(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}
} // namespace

UNIT_TEST_SUITE(StackAllocatorTests)
{
    TEST_FIXTURE(StackFixture, Counters_FollowEachRequestedSize)
    {
        const size_t sizes[] = {1, 17, 40, 64};
        for (size_t size : sizes)
        {
            void* p = stack.Allocate(size, 16);
            CHECK_EQUAL(size, stack.GetAllocatedMemorySize());
            CHECK_EQUAL(size, stack.GetPtrSize(p));
            CHECK_EQUAL(8u, stack.GetBookKeepingMemorySize());
            CHECK_EQUAL(1, stack.GetNumberOfAllocations());
            CHECK(stack.TryDeallocate(p));
            CHECK_EQUAL(0u, stack.GetAllocatedMemorySize());
            CHECK_EQUAL(0u, stack.GetBookKeepingMemorySize());
            CHECK_EQUAL(0, stack.GetNumberOfAllocations());
            CHECK(stack.IsEmpty());
        }
        CHECK_EQUAL(64u, stack.GetPeakAllocatedMemorySize());
        CHECK_EQUAL(512u, stack.GetReservedMemorySize());
        CHECK_NULL(stack.GetProfilerHeader(nullptr));
    }

    TEST_FIXTURE(StackFixture, Allocations_AreAlignedAndPackedBehindEightByteHeaders)
    {
        for (int align = 2; align <= 64; align *= 2)
        {
            void* p = stack.Allocate(1, align);
            CHECK_EQUAL(0u, StackTestAddress(p) % align);
            CHECK(stack.TryDeallocate(p));
        }
        // The header is two 32-bit words even with 64-bit pointers: at
        // alignment 8 each allocation of 8 bytes takes 16.
        char* a = static_cast<char*>(stack.Allocate(8, 8));
        char* b = static_cast<char*>(stack.Allocate(8, 8));
        char* c = static_cast<char*>(stack.Allocate(8, 8));
        CHECK_EQUAL(16, b - a);
        CHECK_EQUAL(16, c - b);
        // Above 8 the header area is the alignment.
        char* d = static_cast<char*>(stack.Allocate(8, 32));
        CHECK_EQUAL(0u, StackTestAddress(d) % 32);
        CHECK(d - (c + 8) >= 32);
        CHECK(d - (c + 8) < 64);
        stack.FreeAllAllocations();
    }

    TEST_FIXTURE(StackFixture, RequestsThatDoNotFit_GoToTheOverflowLabel)
    {
        void* a = stack.Allocate(200, 16);
        CHECK_EQUAL(200u, stack.GetAllocatedMemorySize());
        void* b = stack.Allocate(200, 16);
        CHECK_EQUAL(400u, stack.GetAllocatedMemorySize());
        void* c = stack.Allocate(200, 16);
        CHECK_NOT_NULL(c);
        CHECK_EQUAL(400u, stack.GetAllocatedMemorySize());
        CHECK(!stack.IsOverflowAllocation(a));
        CHECK(stack.IsOverflowAllocation(c));
        CHECK(stack.Contains(a));
        CHECK(stack.Contains(b));
        CHECK(stack.Contains(c));
        CHECK(stack.TryDeallocate(c));
        CHECK_EQUAL(400u, stack.GetAllocatedMemorySize());
        CHECK_EQUAL(2, stack.GetNumberOfAllocations());

        // Contains answers for everything the overflow label's allocator
        // holds, whoever allocated it.
        void* foreign = malloc_internal(64, 16, kMemTempOverflow, kAllocateOptionNone, __FILE__, __LINE__);
        CHECK(stack.Contains(foreign));
        free_alloc_internal(foreign, kMemTempOverflow);

        // A request of exactly the free space fits; one byte more does not.
        stack.FreeAllAllocations();
        void* whole = stack.Allocate(512 - 16, 16);
        CHECK(!stack.IsOverflowAllocation(whole));
        stack.TryDeallocate(whole);
        void* tooBig = stack.Allocate(512 - 15, 16);
        CHECK(stack.IsOverflowAllocation(tooBig));
        stack.TryDeallocate(tooBig);
    }

    TEST_FIXTURE(StackFixture, OutOfOrderFrees_AreTakenBackWithTheNewestAllocation)
    {
        void* a = stack.Allocate(32, 16);
        void* b = stack.Allocate(32, 16);
        void* c = stack.Allocate(32, 16);

        CHECK(stack.TryDeallocate(b));
        CHECK_EQUAL(64u, stack.GetAllocatedMemorySize());
        CHECK_EQUAL(2, stack.GetNumberOfAllocations());
        // b's space stays occupied below c.
        void* d = stack.Allocate(32, 16);
        CHECK(StackTestAddress(d) > StackTestAddress(c));
        CHECK(stack.TryDeallocate(d));

        // Freeing c takes back b as well: the next allocation lands where b
        // was.
        CHECK(stack.TryDeallocate(c));
        void* e = stack.Allocate(32, 16);
        CHECK_EQUAL(StackTestAddress(b), StackTestAddress(e));
        CHECK(stack.TryDeallocate(e));

        // In allocation order: the counters drop at once, the block empties
        // with the newest.
        void* f = stack.Allocate(32, 16);
        CHECK(stack.TryDeallocate(a));
        CHECK_EQUAL(32u, stack.GetAllocatedMemorySize());
        CHECK(!stack.IsEmpty());
        CHECK(stack.TryDeallocate(f));
        CHECK(stack.IsEmpty());
        CHECK_EQUAL(0u, stack.GetAllocatedMemorySize());

        // An address inside an empty block is not one of its allocations.
        CHECK(!stack.Contains(a));
        CHECK(stack.TryDeallocate(nullptr));
    }

    TEST_FIXTURE(StackFixture, Reallocate_GrowsTheNewestInPlaceAndMovesTheRest)
    {
        char* a = static_cast<char*>(stack.Allocate(16, 16));
        memset(a, 0x5A, 16);
        char* b = static_cast<char*>(stack.Allocate(16, 16));
        memset(b, 0x3C, 16);

        CHECK_EQUAL(StackTestAddress(b), StackTestAddress(stack.Reallocate(b, 100, 16)));
        CHECK_EQUAL(116u, stack.GetAllocatedMemorySize());
        CHECK_EQUAL(100u, stack.GetPtrSize(b));
        CHECK_EQUAL(116u, stack.GetPeakAllocatedMemorySize());

        // Shrinking at an alignment the address meets stays in place.
        CHECK_EQUAL(StackTestAddress(a), StackTestAddress(stack.Reallocate(a, 8, 16)));
        CHECK_EQUAL(8u, stack.GetPtrSize(a));
        CHECK_EQUAL(108u, stack.GetAllocatedMemorySize());

        // Growing an older allocation moves it and copies what it held.
        char* moved = static_cast<char*>(stack.Reallocate(a, 64, 16));
        CHECK(moved != a);
        CHECK(!stack.IsOverflowAllocation(moved));
        for (int i = 0; i < 8; ++i)
            CHECK_EQUAL(0x5A, moved[i]);
        CHECK_EQUAL(164u, stack.GetAllocatedMemorySize());
        CHECK_EQUAL(2, stack.GetNumberOfAllocations());

        // Growing past the block moves to the overflow allocator; the
        // overflow block stays there even once the block has room again.
        char* big = static_cast<char*>(stack.Reallocate(moved, 1000, 16));
        CHECK(stack.IsOverflowAllocation(big));
        for (int i = 0; i < 8; ++i)
            CHECK_EQUAL(0x5A, big[i]);
        CHECK(stack.TryDeallocate(b));
        CHECK(stack.IsEmpty());
        big = static_cast<char*>(stack.Reallocate(big, 16, 16));
        CHECK(stack.IsOverflowAllocation(big));
        CHECK_EQUAL(0x5A, big[0]);
        CHECK(stack.TryDeallocate(big));
        CHECK_EQUAL(0u, stack.GetAllocatedMemorySize());

        void* fresh = stack.Reallocate(nullptr, 24, 16);
        CHECK_EQUAL(24u, stack.GetAllocatedMemorySize());
        stack.TryDeallocate(fresh);
    }

    TEST_FIXTURE(RefusingOverflowFixture, FailedMove_LeavesTheOldAllocationWithItsOwner)
    {
        char* a = static_cast<char*>(stack.Allocate(400, 16));
        memset(a, 0x77, 400);
        void* b = stack.Allocate(16, 16);
        CHECK_NULL(stack.Allocate(200, 16));

        // A caller that gets null can still copy the owner's recorded size
        // and free the block through it.
        CHECK_NULL(stack.Reallocate(a, 600, 16));
        CHECK(stack.Contains(a));
        CHECK_EQUAL(400u, stack.GetPtrSize(a));
        CHECK_EQUAL(0x77, a[399]);
        CHECK_EQUAL(416u, stack.GetAllocatedMemorySize());
        CHECK(stack.TryDeallocate(b));
        CHECK(stack.TryDeallocate(a));
        CHECK(stack.IsEmpty());
    }

    TEST_FIXTURE(RefusingOverflowFixture, SizesBeyondTheSizeWord_NeverEnterTheBlock)
    {
        StackAllocator huge((size_t(1) << 31) + 4096, label, "HugeStack");
        CHECK_NULL(huge.Allocate(size_t(1) << 31, 16));
        void* p = huge.Allocate(16, 16);
        CHECK_NULL(huge.Reallocate(p, size_t(1) << 31, 16));
        CHECK_EQUAL(16u, huge.GetPtrSize(p));
        CHECK(huge.TryDeallocate(p));
        CHECK_EQUAL(0u, huge.GetAllocatedMemorySize());
    }

    TEST_FIXTURE(StackFixture, WalkAndFreeAll_SeeOnlyLiveAllocations)
    {
        void* a = stack.Allocate(10, 16);
        void* b = stack.Allocate(20, 16);
        void* c = stack.Allocate(30, 16);
        stack.TryDeallocate(b);

        g_Walked.clear();
        stack.WalkAllocations(RecordWalk);
        CHECK_EQUAL(2u, g_Walked.size());
        if (g_Walked.size() == 2)
        {
            CHECK_EQUAL(StackTestAddress(c), StackTestAddress(g_Walked[0]));
            CHECK_EQUAL(StackTestAddress(a), StackTestAddress(g_Walked[1]));
        }

        stack.FreeAllAllocations();
        CHECK(stack.IsEmpty());
        CHECK_EQUAL(0u, stack.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, stack.GetBookKeepingMemorySize());
        CHECK_EQUAL(0, stack.GetNumberOfAllocations());
        g_Walked.clear();
        stack.WalkAllocations(RecordWalk);
        CHECK(g_Walked.empty());
    }

    TEST_FIXTURE(StackFixture, BlockResizing_WaitsUntilTheBlockIsEmpty)
    {
        void* p = stack.Allocate(100, 16);
        stack.SetRequestedSize(2048);
        CHECK_EQUAL(512u, stack.GetBlockSize());
        stack.FrameMaintenance(false);
        CHECK_EQUAL(512u, stack.GetBlockSize());
        // Moving the block would leave p dangling.
        CHECK(!stack.SetBlockSize(4096));
        CHECK_EQUAL(512u, stack.GetBlockSize());
        CHECK(stack.Contains(p));

        stack.TryDeallocate(p);
        stack.FrameMaintenance(false);
        CHECK_EQUAL(2048u, stack.GetBlockSize());
        CHECK_EQUAL(2048u, stack.GetReservedMemorySize());
        CHECK(!stack.IsOverflowAllocation(p = stack.Allocate(1500, 16)));
        stack.TryDeallocate(p);

        // An immediate resize lasts until the next frame maintenance.
        CHECK(stack.SetBlockSize(256));
        CHECK_EQUAL(256u, stack.GetReservedMemorySize());
        CHECK_EQUAL(2048u, stack.GetRequestedBlockSize());
        stack.FrameMaintenance(false);
        CHECK_EQUAL(2048u, stack.GetBlockSize());

        // With the block empty a requested size applies at once.
        stack.SetRequestedSize(1024);
        CHECK_EQUAL(1024u, stack.GetBlockSize());
    }

    TEST(ThreadTempAllocator_ServesOnlyThreadsWithTheirOwnStack)
    {
        const bool managerHasOne = TLSAllocator<StackAllocator>::GetNumberOfInstances() > 0;
        if (managerHasOne)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Only one instance of the TLS allocator");
        TLSAllocator<StackAllocator> tls("ALLOC_TEMP_THREAD");

        // The checks run on threads the engine never set up, so the
        // manager's own thread allocators are untouched; results come back
        // to this thread for checking.
        struct Seen
        {
            bool bareAssigned, bareContains, bareTryDeallocate;
            void* bareAllocate;
            void* bareReallocate;
            bool assigned, fromStack, otherContainsIt, otherAssigned;
            size_t ptrSize, otherPtrSize, requestedSize, sumAllocated, sumReserved, sumBookKeeping;
            ProfilerAllocationHeader* profilerHeader;
            bool assignedAfterCleanup;
        } seen = {};

        std::thread first(
            [&]()
            {
                seen.bareAssigned = tls.IsAssigned();
                seen.bareAllocate = tls.Allocate(16, 16);
                int local;
                seen.bareReallocate = tls.Reallocate(&local, 16, 16);
                seen.bareTryDeallocate = tls.TryDeallocate(&local);
                seen.bareContains = tls.Contains(&local);

                StackAllocator* own = CreateThreadStack(4096);
                tls.ThreadInitialize(own);
                seen.assigned = tls.IsAssigned();
                void* p = tls.Allocate(300, 16);
                seen.fromStack = own->Contains(p) && !own->IsOverflowAllocation(p);
                seen.ptrSize = tls.GetPtrSize(p);
                seen.requestedSize = tls.GetRequestedPtrSize(p);
                seen.profilerHeader = tls.GetProfilerHeader(p);

                std::thread second(
                    [&]()
                    {
                        StackAllocator* other = CreateThreadStack(1024);
                        tls.ThreadInitialize(other);
                        void* q = tls.Allocate(100, 16);
                        seen.otherAssigned = tls.IsAssigned();
                        seen.otherContainsIt = tls.Contains(p);
                        seen.otherPtrSize = tls.GetPtrSize(p);
                        seen.sumAllocated = tls.GetAllocatedMemorySize();
                        seen.sumReserved = tls.GetReservedMemorySize();
                        seen.sumBookKeeping = tls.GetBookKeepingMemorySize();
                        tls.Deallocate(q);
                        tls.ThreadCleanup();
                    });
                second.join();

                tls.Deallocate(p);
                tls.ThreadCleanup();
                seen.assignedAfterCleanup = tls.IsAssigned();
            });
        first.join();

        CHECK(!seen.bareAssigned);
        CHECK_NULL(seen.bareAllocate);
        CHECK_NULL(seen.bareReallocate);
        CHECK(!seen.bareTryDeallocate);
        CHECK(!seen.bareContains);

        CHECK(seen.assigned);
        CHECK(seen.fromStack);
        CHECK_EQUAL(300u, seen.ptrSize);
        CHECK_EQUAL(300u, seen.requestedSize);
        CHECK_NULL(seen.profilerHeader);
        CHECK(seen.otherAssigned);
        CHECK(!seen.otherContainsIt);
        CHECK_EQUAL(300u, seen.otherPtrSize);
        CHECK_EQUAL(400u, seen.sumAllocated);
        CHECK_EQUAL(4096u + 1024u, seen.sumReserved);
        CHECK_EQUAL(16u, seen.sumBookKeeping);
        CHECK(!seen.assignedAfterCleanup);
        CHECK_EQUAL(0u, tls.GetReservedMemorySize());
        CHECK_EQUAL(0, tls.GetNumberOfAllocations());
    }

    TEST(SecondThreadTempAllocator_IsReportedAndStillBuilt)
    {
        const int before = TLSAllocator<StackAllocator>::GetNumberOfInstances();
        if (before > 0)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Only one instance of the TLS allocator");
        TLSAllocator<StackAllocator> first("First");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Only one instance of the TLS allocator is allowed because of TLS implementation");
        {
            TLSAllocator<StackAllocator> second("Second");
            CHECK_EQUAL(before + 2, TLSAllocator<StackAllocator>::GetNumberOfInstances());
            CHECK_EQUAL(0u, second.GetAllocatedMemorySize());
        }
        CHECK_EQUAL(before + 1, TLSAllocator<StackAllocator>::GetNumberOfInstances());
    }
}

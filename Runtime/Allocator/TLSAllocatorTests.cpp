#include <new>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

namespace
{
// A private thread allocator beside the memory manager's own; the manager's
// instance makes the second one report that only one is allowed.
struct PrivateTLSAllocatorFixture
{
    PrivateTLSAllocatorFixture() : tls(ExpectSecondInstanceError()) {}

    static const char* ExpectSecondInstanceError()
    {
        if (TLSAllocator<StackAllocator>::GetNumberOfInstances() > 0)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Only one instance of the TLS allocator");
        return "ALLOC_TEMP_THREAD";
    }

    StackAllocator* CreateThreadStack(size_t size)
    {
        void* memory =
            malloc_internal(sizeof(StackAllocator), 16, kMemManager, kAllocateOptionNone, __FILE__, __LINE__);
        return new (memory) StackAllocator(size, kMemTempOverflow, "ALLOC_TEMP_THREAD");
    }

    TLSAllocator<StackAllocator> tls;
};
} // namespace

UNIT_TEST_SUITE(TLSAllocator)
{
    // Each short-lived thread registers a stack, holds one allocation and
    // ends, which destroys the stack; meanwhile this thread sums every
    // thread's statistics. A sum must only ever see whole live stacks.
    TEST_FIXTURE(PrivateTLSAllocatorFixture, Statistics_ReadWhileThreadsStartAndEnd_CountOnlyLiveStacks)
    {
        constexpr int kStarters = 4;
        constexpr int kThreadsPerStarter = 40;
        constexpr size_t kStackSize = 4096;
        constexpr size_t kAllocation = 300;

        Kavex::atomic_word startersLeft = kStarters;
        std::vector<std::thread> starters;
        for (int s = 0; s < kStarters; ++s)
            starters.emplace_back(
                [&]()
                {
                    for (int t = 0; t < kThreadsPerStarter; ++t)
                    {
                        std::thread(
                            [&]()
                            {
                                tls.ThreadInitialize(CreateThreadStack(kStackSize));
                                void* p = tls.Allocate(kAllocation, 16);
                                tls.Deallocate(p);
                                tls.ThreadCleanup();
                            })
                            .join();
                    }
                    atomic_fetch_sub_explicit(&startersLeft, 1, Kavex::memory_order_seq_cst);
                });

        int reads = 0;
        bool onlyWholeStacks = true;
        while (atomic_load_explicit(&startersLeft, Kavex::memory_order_seq_cst) > 0)
        {
            const size_t allocated = tls.GetAllocatedMemorySize();
            const size_t reserved = tls.GetReservedMemorySize();
            const size_t bookKeeping = tls.GetBookKeepingMemorySize();
            onlyWholeStacks &= allocated % kAllocation == 0 && allocated <= kStarters * kAllocation;
            onlyWholeStacks &= reserved % kStackSize == 0 && reserved <= kStarters * kStackSize;
            onlyWholeStacks &= bookKeeping % StackAllocator::kHeaderSize == 0 &&
                               bookKeeping <= kStarters * StackAllocator::kHeaderSize;
            ++reads;
        }
        for (std::thread& starter : starters)
            starter.join();

        CHECK(reads > 0);
        CHECK(onlyWholeStacks);
        CHECK_EQUAL(0u, tls.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, tls.GetReservedMemorySize());
        CHECK_EQUAL(0u, tls.GetBookKeepingMemorySize());
    }
}

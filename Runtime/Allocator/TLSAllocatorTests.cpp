#include <cstdint>
#include <cstring>
#include <functional>
#include <new>
#include <thread>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"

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

// Runs a body on an engine thread, which owns a temporary stack of the given
// size that overflows to kMemTempOverflow. The body records what it sees;
// the test checks it afterwards, on its own thread.
void RunOnEngineThread(unsigned stackSize, const std::function<void(StackAllocator&)>& body)
{
    struct Run
    {
        const std::function<void(StackAllocator&)>* body;
        static void* Entry(void* run)
        {
            (*static_cast<Run*>(run)->body)(*TLSAllocator<StackAllocator>::GetCurrentAllocator());
            return nullptr;
        }
    } run = {&body};
    Thread thread;
    thread.SetName("TempStackTest");
    thread.SetTempAllocatorSize(stackSize);
    thread.Run(Run::Entry, &run);
    thread.WaitForExit(false);
}

size_t OverflowAllocated()
{
    return GetMemoryManager().GetAllocator(kMemTempOverflow)->GetAllocatedMemorySize();
}

uintptr_t Address(const void* p)
{
    return reinterpret_cast<uintptr_t>(p);
}

// Where an allocation at alignment 16 goes after a block of that size.
uintptr_t NextAfter(const void* p, size_t size)
{
    return ((Address(p) + size + 15) & ~uintptr_t(15)) + 16;
}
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
        volatile Kavex::atomic_word reads = 0;
        std::vector<std::thread> starters;
        for (int s = 0; s < kStarters; ++s)
            starters.emplace_back(
                [&]()
                {
                    Kavex::atomic_word readsSeen = 0;
                    for (int t = 0; t < kThreadsPerStarter; ++t)
                    {
                        // The sums must be read while threads start and end:
                        // every ten threads, wait for a read beyond the last
                        // one seen, however late the scheduler lets this
                        // thread in.
                        if (t % 10 == 0)
                        {
                            while (atomic_load_explicit(&reads, Kavex::memory_order_acquire) <= readsSeen)
                                Thread::Sleep(0.0001);
                            readsSeen = atomic_load_explicit(&reads, Kavex::memory_order_acquire);
                        }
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
            atomic_fetch_add_explicit(&reads, 1, Kavex::memory_order_release);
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

// kMemTempAlloc through the memory manager's entry points, on threads with
// and without a stack of their own.
INTEGRATION_TEST_SUITE(ThreadTempAllocation)
{
    // The overflow label is shared by the whole process: a thread of an
    // earlier test may still hold a temporary block of its own while this
    // one measures. Such a figure moves on its own, so the measurement is
    // repeated until one round sees no other thread move it; a block of
    // ours that is not given back fails every round.
    TEST(ThreadWithoutStack_ServesAndFreesThroughTheOverflowLabel)
    {
        MemoryManager& manager = GetMemoryManager();
        BaseAllocator* overflow = manager.GetAllocator(kMemTempOverflow);
        const int kRounds = 5;
        size_t before = 0, after = 0;
        for (int round = 0; round < kRounds; ++round)
        {
            before = OverflowAllocated();
            bool hasStack = true, ownedByOverflow = false, distinct = false, kept = false;
            size_t whileLive = 0;
            std::thread(
                [&]()
                {
                    hasStack = TLSAllocator<StackAllocator>::GetCurrentAllocator() != nullptr;
                    char* a = static_cast<char*>(KAVEX_MALLOC(kMemTempAlloc, 100));
                    void* empty = KAVEX_MALLOC(kMemTempAlloc, 0);
                    memset(a, 0x4D, 100);
                    a = static_cast<char*>(KAVEX_REALLOC_(kMemTempAlloc, a, 5000));
                    ownedByOverflow = manager.GetAllocatorContainingPtr(a) == overflow &&
                                      manager.GetAllocatorContainingPtr(empty) == overflow;
                    distinct = empty != nullptr && empty != a;
                    kept = a[0] == 0x4D && a[99] == 0x4D;
                    whileLive = OverflowAllocated();
                    KAVEX_FREE(kMemTempAlloc, empty);
                    KAVEX_FREE(kMemTempAlloc, a);
                })
                .join();
            CHECK(!hasStack);
            CHECK(ownedByOverflow);
            CHECK(distinct);
            CHECK(kept);
            after = OverflowAllocated();
            if (after == before)
            {
                CHECK(whileLive >= before + 5000);
                break;
            }
        }
        CHECK_EQUAL(before, after);
    }

    // A 4 KB stack takes a first block of size 0 (32 bytes with its header)
    // and seven of 500 bytes (528 each); the rest overflow. Whatever the order of the frees, the
    // stack ends empty, its next block at its first address again, and the
    // overflow allocator gets back what it gave.
    TEST(FullStack_OverflowsAndTakesItsBlocksBackInAnyOrder)
    {
        const int kBlocks = 12;
        const int orders[][kBlocks] = {
            {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}, // newest first
            {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, // oldest first
            {0, 2, 4, 6, 8, 10, 1, 3, 5, 7, 9, 11}, // every other one, twice
            {6, 5, 7, 4, 8, 3, 9, 2, 10, 1, 11, 0}, // from the boundary outwards
        };
        for (const int* order : orders)
        {
            int inStack = 0;
            bool sizesExact = true, counted = true, emptied = false, restarted = false, freedOverflow = false;
            RunOnEngineThread(4096,
                              [&](StackAllocator& stack)
                              {
                                  // Measured here: starting the thread allocates too.
                                  const size_t before = OverflowAllocated();
                                  void* blocks[kBlocks];
                                  size_t expected = 0;
                                  for (int i = 0; i < kBlocks; ++i)
                                  {
                                      // 500 bytes each, the first of size 0 (served as 1).
                                      const size_t size = i == 0 ? 0 : 500;
                                      blocks[i] = KAVEX_MALLOC(kMemTempAlloc, size);
                                      if (!stack.IsOverflowAllocation(blocks[i]))
                                      {
                                          ++inStack;
                                          expected += size == 0 ? 1 : size;
                                          sizesExact &= stack.GetPtrSize(blocks[i]) == (size == 0 ? 1 : size);
                                      }
                                  }
                                  counted = stack.GetAllocatedMemorySize() == expected &&
                                            stack.GetNumberOfAllocations() == inStack;
                                  const uintptr_t first = Address(blocks[0]);
                                  for (int i = 0; i < kBlocks; ++i)
                                      KAVEX_FREE(kMemTempAlloc, blocks[order[i]]);
                                  emptied = stack.IsEmpty() && stack.GetAllocatedMemorySize() == 0 &&
                                            stack.GetNumberOfAllocations() == 0;
                                  freedOverflow = OverflowAllocated() == before;
                                  void* again = KAVEX_MALLOC(kMemTempAlloc, 8);
                                  restarted = Address(again) == first;
                                  KAVEX_FREE(kMemTempAlloc, again);
                              });
            CHECK_EQUAL(8, inStack);
            CHECK(sizesExact);
            CHECK(counted);
            CHECK(emptied);
            CHECK(freedOverflow);
            CHECK(restarted);
        }
    }

    TEST(Reallocate_GrowsTheNewestInPlaceAndMovesAnOlderOne)
    {
        bool grewInPlace = false, shrankInPlace = false, movedInStack = false, movedOut = false;
        bool nextFollowsGrowth = false, contentsKept = true, emptied = false;
        size_t afterGrowth = 0, afterShrink = 0, afterMove = 0, afterMoveOut = 0;
        RunOnEngineThread(4096,
                          [&](StackAllocator& stack)
                          {
                              char* a = static_cast<char*>(KAVEX_MALLOC(kMemTempAlloc, 100));
                              char* b = static_cast<char*>(KAVEX_MALLOC(kMemTempAlloc, 100));
                              memset(a, 0x11, 100);
                              memset(b, 0x22, 100);

                              grewInPlace = KAVEX_REALLOC_(kMemTempAlloc, b, 300) == b;
                              afterGrowth = stack.GetAllocatedMemorySize();
                              // The fast path places the next block behind the grown one.
                              void* c = KAVEX_MALLOC(kMemTempAlloc, 16);
                              nextFollowsGrowth = Address(c) == NextAfter(b, 300);
                              KAVEX_FREE(kMemTempAlloc, c);

                              shrankInPlace = KAVEX_REALLOC_(kMemTempAlloc, a, 50) == a;
                              afterShrink = stack.GetAllocatedMemorySize();
                              char* moved = static_cast<char*>(KAVEX_REALLOC_(kMemTempAlloc, a, 200));
                              movedInStack = moved != a && !stack.IsOverflowAllocation(moved);
                              afterMove = stack.GetAllocatedMemorySize();
                              char* out = static_cast<char*>(KAVEX_REALLOC_(kMemTempAlloc, b, 8000));
                              movedOut = stack.IsOverflowAllocation(out);
                              afterMoveOut = stack.GetAllocatedMemorySize();
                              for (int i = 0; i < 50; ++i)
                                  contentsKept &= moved[i] == 0x11;
                              for (int i = 0; i < 100; ++i)
                                  contentsKept &= out[i] == 0x22;

                              KAVEX_FREE(kMemTempAlloc, out);
                              KAVEX_FREE(kMemTempAlloc, moved);
                              emptied = stack.IsEmpty() && stack.GetAllocatedMemorySize() == 0;
                          });
        CHECK(grewInPlace);
        CHECK_EQUAL(400u, afterGrowth);
        CHECK(nextFollowsGrowth);
        CHECK(shrankInPlace);
        CHECK_EQUAL(350u, afterShrink);
        CHECK(movedInStack);
        CHECK_EQUAL(500u, afterMove);
        CHECK(movedOut);
        CHECK_EQUAL(200u, afterMoveOut);
        CHECK(contentsKept);
        CHECK(emptied);
    }

    TEST(LabellessFree_TakesTemporaryBlocksBackInAnyOrder)
    {
        bool ownedByTemp = false, outOfOrderCounted = false, reused = false, emptied = false;
        RunOnEngineThread(4096,
                          [&](StackAllocator& stack)
                          {
                              MemoryManager& manager = GetMemoryManager();
                              void* a = KAVEX_MALLOC(kMemTempAlloc, 40);
                              void* b = KAVEX_MALLOC(kMemTempAlloc, 60);
                              void* c = KAVEX_MALLOC(kMemTempAlloc, 80);
                              ownedByTemp = manager.GetAllocatorContainingPtr(b) == manager.GetAllocator(kMemTempAlloc);
                              free_internal(b);
                              outOfOrderCounted = stack.GetAllocatedMemorySize() == 120 && !stack.IsEmpty();
                              free_internal(c);
                              // c's free took back b too.
                              void* d = KAVEX_MALLOC(kMemTempAlloc, 10);
                              reused = d == b;
                              free_internal(d);
                              free_internal(a);
                              emptied = stack.IsEmpty() && stack.GetAllocatedMemorySize() == 0;
                          });
        CHECK(ownedByTemp);
        CHECK(outOfOrderCounted);
        CHECK(reused);
        CHECK(emptied);
    }

    // Larger alignments take the full path; the inline path then goes on
    // from where that one left the top.
    TEST(Alignments_AboveSixteenAndTheFastPathShareOneTop)
    {
        uintptr_t a = 0, b = 0, c = 0;
        RunOnEngineThread(4096,
                          [&](StackAllocator&)
                          {
                              void* pa = KAVEX_MALLOC(kMemTempAlloc, 10);
                              void* pb = KAVEX_MALLOC_ALIGNED(kMemTempAlloc, 10, 64);
                              void* pc = KAVEX_MALLOC_ALIGNED(kMemTempAlloc, 10, 8);
                              a = Address(pa);
                              b = Address(pb);
                              c = Address(pc);
                              KAVEX_FREE(kMemTempAlloc, pc);
                              KAVEX_FREE(kMemTempAlloc, pb);
                              KAVEX_FREE(kMemTempAlloc, pa);
                          });
        CHECK_EQUAL(0u, b % 64);
        // 64 bytes of header area in front of b, after a's end rounded up.
        CHECK_EQUAL(((a + 10 + 63) & ~uintptr_t(63)) + 64, b);
        CHECK_EQUAL(NextAfter(reinterpret_cast<void*>(b), 10), c);
    }
}

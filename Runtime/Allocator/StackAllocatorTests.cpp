#include <algorithm>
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

uintptr_t AlignUp(uintptr_t value, size_t align)
{
    return (value + align - 1) & ~static_cast<uintptr_t>(align - 1);
}

// The layout rules written out plainly, to check the allocator's kept top
// and ready address against: a chain of allocations from the oldest, each
// at the top rounded up to its alignment plus a header area of 8 rounded up
// to it; a free of the newest takes back every freed one below it.
class StackModel
{
public:
    StackModel(uintptr_t block, size_t blockSize) : m_Block(block), m_End(block + blockSize) {}

    struct Entry
    {
        uintptr_t address;
        size_t size;
        bool freed;
    };

    uintptr_t Top() const { return m_Chain.empty() ? m_Block : m_Chain.back().address + m_Chain.back().size; }
    // The address an allocation gets, or 0 when it does not fit.
    uintptr_t Place(size_t size, size_t align) const
    {
        const size_t offset = AlignUp(Top(), align) - m_Block;
        const size_t blockSize = m_End - m_Block;
        const size_t needed = AlignUp(8, align) + AlignUp(size, align);
        if (offset >= blockSize || blockSize - offset < needed)
            return 0;
        return m_Block + offset + AlignUp(8, align);
    }
    void Push(uintptr_t p, size_t size)
    {
        m_Chain.push_back({p, size, false});
        m_Peak = std::max(m_Peak, Allocated());
    }
    int Find(uintptr_t p) const
    {
        for (size_t i = 0; i < m_Chain.size(); ++i)
            if (m_Chain[i].address == p && !m_Chain[i].freed)
                return static_cast<int>(i);
        return -1;
    }
    void Free(int index)
    {
        m_Chain[index].freed = true;
        while (!m_Chain.empty() && m_Chain.back().freed)
            m_Chain.pop_back();
    }
    // The in-place rule of a reallocation at alignment 16.
    bool ResizesInPlace(int index, size_t size) const
    {
        const Entry& e = m_Chain[index];
        const uintptr_t alignedTop = AlignUp(Top(), 16);
        const size_t freeSpace = alignedTop < m_End ? m_End - alignedTop : 0;
        const bool newest = index + 1 == static_cast<int>(m_Chain.size());
        return (e.size >= size || newest) && e.address % 16 == 0 && freeSpace + e.size > size;
    }
    void Resize(int index, size_t size)
    {
        m_Chain[index].size = size;
        m_Peak = std::max(m_Peak, Allocated());
    }
    size_t Allocated() const
    {
        size_t total = 0;
        for (const Entry& e : m_Chain)
            total += e.freed ? 0 : e.size;
        return total;
    }
    int Count() const
    {
        int count = 0;
        for (const Entry& e : m_Chain)
            count += e.freed ? 0 : 1;
        return count;
    }
    std::vector<uintptr_t> LiveNewestFirst() const
    {
        std::vector<uintptr_t> live;
        for (auto it = m_Chain.rbegin(); it != m_Chain.rend(); ++it)
            if (!it->freed)
                live.push_back(it->address);
        return live;
    }
    const std::vector<Entry>& Chain() const { return m_Chain; }
    size_t Peak() const { return m_Peak; }

private:
    uintptr_t m_Block;
    uintptr_t m_End;
    std::vector<Entry> m_Chain;
    size_t m_Peak = 0;
};

struct Lcg
{
    uint32_t state;
    uint32_t Next(uint32_t range)
    {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) % range;
    }
};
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

    // Allocations at mixed alignments through both entry points, frees
    // newest first and out of order, reallocations in place and moved: every
    // address, counter and the chain follow the plain model, and an
    // allocation that does not fit changes nothing in the block.
    TEST(RandomRequests_FollowTheModelOfTheLayout)
    {
        const size_t kBlockSize = 2048;
        StackAllocator stack(kBlockSize, kMemTempOverflow, "ModelStack");
        // The block comes from the system's malloc, aligned to 16: the first
        // allocation sits behind one header area.
        char* first = static_cast<char*>(stack.Allocate(1, 16));
        CHECK_EQUAL(0u, StackTestAddress(first) % 16);
        stack.TryDeallocate(first);
        StackModel model(StackTestAddress(first) - 16, kBlockSize);

        const size_t alignments[] = {16, 16, 16, 8, 32, 64};
        std::vector<void*> overflowed;
        Lcg random = {2024u};
        bool agrees = true;
        int step = 0;
        for (; step < 4000 && agrees; ++step)
        {
            const uint32_t action = random.Next(100);
            const std::vector<StackModel::Entry>& chain = model.Chain();
            if (action < 45 || model.Count() == 0)
            {
                const size_t size = 1 + random.Next(300);
                const size_t align = alignments[random.Next(6)];
                const uintptr_t expected = model.Place(size, align);
                const bool fast = align == 16 && random.Next(2) == 0;
                void* p = fast ? stack.AllocateInBlockAtFastAlignment(size) : stack.Allocate(size, align);
                if (expected != 0)
                {
                    agrees &= StackTestAddress(p) == expected;
                    model.Push(expected, size);
                }
                else if (fast)
                    agrees &= p == nullptr;
                else
                {
                    agrees &= stack.IsOverflowAllocation(p);
                    overflowed.push_back(p);
                }
            }
            else if (action < 80)
            {
                // The newest allocation most of the time, else any live one.
                int index = static_cast<int>(chain.size()) - 1;
                if (random.Next(10) < 3)
                    do
                        index = static_cast<int>(random.Next(static_cast<uint32_t>(chain.size())));
                    while (chain[index].freed);
                void* p = reinterpret_cast<void*>(chain[index].address);
                const bool newest = index + 1 == static_cast<int>(chain.size());
                agrees &= stack.FreeNewest(p) == newest;
                if (!newest)
                    agrees &= stack.TryDeallocate(p);
                model.Free(index);
            }
            else
            {
                int index;
                do
                    index = static_cast<int>(random.Next(static_cast<uint32_t>(chain.size())));
                while (chain[index].freed);
                const StackModel::Entry old = chain[index];
                const size_t size = 1 + random.Next(400);
                static_cast<char*>(reinterpret_cast<void*>(old.address))[0] = static_cast<char>(step);
                void* q = stack.Reallocate(reinterpret_cast<void*>(old.address), size, 16);
                agrees &= static_cast<char*>(q)[0] == static_cast<char>(step);
                if (model.ResizesInPlace(index, size))
                {
                    agrees &= StackTestAddress(q) == old.address;
                    model.Resize(index, size);
                }
                else
                {
                    const uintptr_t expected = model.Place(size, 16);
                    if (expected != 0)
                    {
                        agrees &= StackTestAddress(q) == expected;
                        model.Push(expected, size);
                    }
                    else
                    {
                        agrees &= stack.IsOverflowAllocation(q);
                        overflowed.push_back(q);
                    }
                    model.Free(model.Find(old.address));
                }
            }
            agrees &= stack.GetAllocatedMemorySize() == model.Allocated();
            agrees &= stack.GetNumberOfAllocations() == model.Count();
            agrees &= stack.GetBookKeepingMemorySize() == StackAllocator::kHeaderSize * static_cast<size_t>(model.Count());
            agrees &= stack.IsEmpty() == model.Chain().empty();
        }
        CHECK(agrees);
        CHECK_EQUAL(4000, step);
        CHECK_EQUAL(model.Peak(), stack.GetPeakAllocatedMemorySize());
        CHECK(overflowed.size() > 50); // the block was full often enough

        g_Walked.clear();
        stack.WalkAllocations(RecordWalk);
        const std::vector<uintptr_t> live = model.LiveNewestFirst();
        CHECK_EQUAL(live.size(), g_Walked.size());
        for (size_t i = 0; i < live.size() && i < g_Walked.size(); ++i)
            CHECK_EQUAL(live[i], StackTestAddress(g_Walked[i]));

        for (void* p : overflowed)
            stack.TryDeallocate(p);
        stack.FreeAllAllocations();
        // Empty again: the next allocation at either entry starts the block.
        CHECK_EQUAL(StackTestAddress(first), StackTestAddress(stack.AllocateInBlockAtFastAlignment(5)));
        stack.FreeAllAllocations();
        CHECK_EQUAL(StackTestAddress(first), StackTestAddress(stack.Allocate(5, 16)));
        stack.FreeAllAllocations();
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

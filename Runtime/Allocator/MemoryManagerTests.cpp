#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/KavexDefaultAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/MultiThreadedTestFixture.h"
#include "Runtime/Testing/Testing.h"

namespace
{
typedef KavexDefaultAllocator<LowLevelAllocator> DefaultAllocator;
typedef DynamicHeapAllocator<LowLevelAllocator> HeapAllocator;

// Registers an allocator under a custom label for one test.
template<typename Allocator>
class CustomAllocatorFixture
{
public:
    template<typename... Args>
    explicit CustomAllocatorFixture(Args... args) : allocator(args...)
    {
        label = GetMemoryManager().AddCustomAllocator(&allocator);
    }
    ~CustomAllocatorFixture() { GetMemoryManager().RemoveCustomAllocator(label); }

    Allocator allocator;
    MemLabelId label;
};

class DefaultAllocatorFixture : public CustomAllocatorFixture<DefaultAllocator>
{
public:
    DefaultAllocatorFixture() : CustomAllocatorFixture<DefaultAllocator>("TestAlloc") {}
};

class HeapAllocatorFixture : public CustomAllocatorFixture<HeapAllocator>
{
public:
    HeapAllocatorFixture() : CustomAllocatorFixture<HeapAllocator>(102400u, size_t(0), true, nullptr, "TestHeap") {}
};

class Base
{
public:
    virtual ~Base() {}
};

// Owns a megabyte of its own, allocated in its constructor.
class OwnsAMegabyte : public Base
{
public:
    OwnsAMegabyte() { data = KAVEX_MALLOC(kMemDefault, 1024 * 1024); }
    ~OwnsAMegabyte() override { KAVEX_FREE(kMemDefault, data); }
    void* data;
    char padding[100];
};

class CreateAndDeleteOnThreads : public MultiThreadedTestFixture
{
public:
    CreateAndDeleteOnThreads() : MultiThreadedTestFixture(4, GetStartProcessor()) {}
    void ThreadFunc(unsigned long) override
    {
        for (int i = 0; i < 100; ++i)
        {
            Base* object = KAVEX_NEW(OwnsAMegabyte, kMemDefault)();
            KAVEX_DELETE(object, kMemDefault);
        }
    }
};

class TempOnWorkerThread : public MultiThreadedTestFixture
{
public:
    TempOnWorkerThread() : MultiThreadedTestFixture(1, GetStartProcessor()) {}
    void ThreadFunc(unsigned long) override
    {
        // Far more than any thread's temporary stack holds.
        void* p = KAVEX_MALLOC(kMemTempAlloc, 8 * 1024 * 1024);
        owner = GetMemoryManager().GetAllocatorContainingPtr(p);
        KAVEX_FREE(kMemTempAlloc, p);
    }
    BaseAllocator* owner = nullptr;
};
// Allocated during static initialisation, before the memory manager routes
// labels: served by the fallback heap.
int* const g_EarlyBlock = new int(42);

// One thread switches the allocation log on and off while others allocate
// and free with their labels. The threshold is above every size used, so
// nothing is logged; the figures come back to where they were.
class LogSwitchWhileAllocating : public MultiThreadedTestFixture
{
public:
    LogSwitchWhileAllocating() : MultiThreadedTestFixture(3, -1) {}

    void ThreadFunc(unsigned long threadIndex) override
    {
        MemoryManager& manager = GetMemoryManager();
        if (threadIndex == 0)
        {
            for (int i = 0; i < 2000; ++i)
            {
                manager.StartLoggingAllocations(~static_cast<size_t>(0));
                manager.StopLoggingAllocations();
            }
            return;
        }
        for (int i = 0; i < 20000; ++i)
        {
            void* p = KAVEX_MALLOC(kMemDefault, 16 + (i % 8) * 16);
            KAVEX_FREE(kMemDefault, p);
        }
    }
};
} // namespace

INTEGRATION_TEST_SUITE(MemoryManager)
{
    TEST(SwitchingTheAllocationLogWhileThreadsAllocate_LogsNothingBelowTheThreshold)
    {
        MemoryManager& manager = GetMemoryManager();
        const size_t before = manager.GetAllocatedMemory(kMemDefault);
        {
            LogSwitchWhileAllocating run;
            run.Run();
        }
        CHECK_EQUAL(before, manager.GetAllocatedMemory(kMemDefault));
    }

    TEST(BlockFromBeforeStartUp_IsServedByTheFallbackAndFreedAfterIt)
    {
        CHECK_EQUAL(GetMemoryManager().GetFallbackAllocator(),
                    GetMemoryManager().GetAllocatorContainingPtr(g_EarlyBlock));
        CHECK_EQUAL(42, *g_EarlyBlock);
        int* again = new int(7);
        CHECK(GetMemoryManager().GetAllocatorContainingPtr(again) != GetMemoryManager().GetFallbackAllocator());
        delete again;
    }

    TEST(PointerFromTheCLibrary_GoesBackToTheSystem)
    {
        void* p = malloc(64);
        CHECK_NULL(GetMemoryManager().GetAllocatorContainingPtr(p));
        free_internal(p);
    }

    TEST(TemporaryReallocation_KeepsContentsAcrossTheStackAndItsOverflow)
    {
        struct Case
        {
            MemLabelId from;
            size_t first;
            size_t second;
        };
        const Case cases[] = {
            {kMemTempAlloc, 100, 200},              // inside the stack
            {kMemTempAlloc, 1000, 4 * 1024 * 1024}, // beyond the 1 MB stack
            {kMemTempAlloc, 4 * 1024 * 1024, 64},   // back from the overflow
            {kMemTempOverflow, 1000, 3000},
            {kMemTempJobAlloc, 1000, 3000},
        };
        for (const Case& c : cases)
        {
            uint8_t* p = static_cast<uint8_t*>(KAVEX_MALLOC(c.from, c.first));
            memset(p, 0x6B, c.first);
            p = static_cast<uint8_t*>(KAVEX_REALLOC_(c.from, p, c.second));
            const size_t kept = c.first < c.second ? c.first : c.second;
            CHECK(p[0] == 0x6B && p[kept - 1] == 0x6B);
            KAVEX_FREE(c.from, p);
        }
        CHECK_EQUAL(0u, GetMemoryManager().GetAllocatedMemory(kMemTempAlloc));
    }

    TEST(StartUp_RegistersTheDefaultAllocatorsInOrder)
    {
        MemoryManager& manager = GetMemoryManager();
        CHECK(manager.IsInitialized());
        const char* names[] = {"ALLOC_DEFAULT",  "ALLOC_TEMP_JOB", "ALLOC_GFX",        "ALLOC_CACHEOBJECTS",
                               "ALLOC_TYPETREE", "ALLOC_PROFILER", "ALLOC_TEMP_THREAD"};
        CHECK_EQUAL(7, manager.GetAllocatorCount());
        for (int i = 0; i < 7; ++i)
            CHECK_EQUAL(names[i], manager.GetAllocatorName(i));
        CHECK_EQUAL("Custom", manager.GetAllocatorName(7));
        CHECK_EQUAL("Custom", MemoryManager::GetMemcatName(MemLabelId{kNoRoot, static_cast<MemLabelIdentifier>(137)}));
        CHECK_EQUAL("Default", MemoryManager::GetMemcatName(kMemDefault));
    }

    TEST(CorrespondingThreadLabels)
    {
        struct Case
        {
            MemLabelId label;
            int threadIdentifier;
        };
        const Case cases[] = {
            {kMemTexture, 24}, {kMemDefault, 10}, {kMemTempAlloc, 2}, {kMemTypeTree, 75}, {kMemBootstrap, 10}};
        for (const Case& c : cases)
            CHECK_EQUAL(c.threadIdentifier, GetMemoryManager().GetCorrespondingThreadLabel(c.label).identifier);
    }

    TEST(LabelsAreRoutedToTheirAllocators)
    {
        MemoryManager& manager = GetMemoryManager();
        CHECK_EQUAL("ALLOC_GFX", manager.GetAllocator(kMemTexture)->GetName());
        CHECK_EQUAL("ALLOC_CACHEOBJECTS", manager.GetAllocator(kMemFile)->GetName());
        CHECK_EQUAL("ALLOC_PROFILER", manager.GetAllocator(kMemMemoryProfiler)->GetName());
        CHECK_EQUAL("ALLOC_DEFAULT_THREAD", manager.GetAllocator(kMemThread)->GetName());
        CHECK_EQUAL("ALLOC_GFX_THREAD", manager.GetAllocator(kMemGfxThread)->GetName());
        CHECK_EQUAL("ALLOC_FALLBACK", manager.GetAllocator(kMemBootstrap)->GetName());
        CHECK_EQUAL("ALLOC_TEMP_JOB", manager.GetAllocator(kMemTempJobAlloc)->GetName());
        CHECK_EQUAL("ALLOC_DEFAULT", manager.GetAllocator(kMemString)->GetName());

        void* texture = KAVEX_MALLOC(kMemTexture, 1000);
        CHECK_EQUAL(manager.GetAllocator(kMemTexture), manager.GetAllocatorContainingPtr(texture));
        KAVEX_FREE(kMemTexture, texture);
    }

    TEST(SizeZero_GivesDistinctBlocksAndLeavesTheTotalUnchanged)
    {
        MemoryManager& manager = GetMemoryManager();
        char* a = new char[0];
        char* b = new char[0];
        CHECK(a != b);
        delete[] a;
        delete[] b;

        const size_t before = manager.GetTotalAllocatedMemory();
        void* p = manager.Allocate(0, 16, kMemDefault);
        CHECK_NOT_NULL(p);
        manager.Deallocate(p);
        CHECK_EQUAL(before, manager.GetTotalAllocatedMemory());
    }

    TEST(PerLabelStatistics_FollowAllocationsAndFrees)
    {
        MemoryManager& manager = GetMemoryManager();
        const size_t bytes = manager.GetAllocatedMemory(kMemAnimation);
        const int count = manager.GetAllocCount(kMemAnimation);
        void* p = KAVEX_MALLOC(kMemAnimation, 3000);
        CHECK_EQUAL(bytes + 3000, manager.GetAllocatedMemory(kMemAnimation));
        CHECK_EQUAL(count + 1, manager.GetAllocCount(kMemAnimation));
        CHECK(manager.GetLargestAlloc(kMemAnimation) >= 3000);
        p = KAVEX_REALLOC_(kMemAnimation, p, 5000);
        CHECK_EQUAL(bytes + 5000, manager.GetAllocatedMemory(kMemAnimation));
        KAVEX_FREE(kMemAnimation, p);
        CHECK_EQUAL(bytes, manager.GetAllocatedMemory(kMemAnimation));
        CHECK_EQUAL(count, manager.GetAllocCount(kMemAnimation));
    }

    // Sizes on both sides of every bucket edge, freed in another order than
    // they were made, many times over, so that the calling thread's bucket
    // cache empties, refills and hands batches back: every block is counted
    // once whichever path takes or frees it.
    TEST(SmallBlocks_OnEveryPathOfTheBucketCache_KeepTheLabelStatisticsExact)
    {
        MemoryManager& manager = GetMemoryManager();
        const size_t sizes[] = {1, 8, 15, 16, 17, 32, 33, 63, 64, 65, 96, 97, 112, 113, 127, 128};
        const int kSizes = sizeof(sizes) / sizeof(sizes[0]);
        const int kRounds = 40; // blocks of a size outnumber what a cache keeps of a bucket
        const size_t bytes = manager.GetAllocatedMemory(kMemAnimation);
        const int count = manager.GetAllocCount(kMemAnimation);
        const size_t largest = manager.GetLargestAlloc(kMemAnimation);
        std::vector<void*> blocks;
        size_t expectedBytes = 0;
        for (int round = 0; round < kRounds; ++round)
            for (size_t size : sizes)
            {
                void* p = KAVEX_MALLOC(kMemAnimation, size);
                CHECK(p != nullptr);
                CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(p) & 15u);
                memset(p, 0x5a, size);
                blocks.push_back(p);
                expectedBytes += size;
            }
        // The label's allocator is the default one, whose small blocks the
        // buckets serve.
        CHECK(manager.GetAllocator(kMemAnimation) == manager.GetAllocator(kMemDefault));
        CHECK(manager.GetAllocatorContainingPtr(blocks[0]) == manager.GetAllocator(kMemDefault));
        CHECK_EQUAL(bytes + expectedBytes, manager.GetAllocatedMemory(kMemAnimation));
        CHECK_EQUAL(count + kRounds * kSizes, manager.GetAllocCount(kMemAnimation));
        CHECK(manager.GetLargestAlloc(kMemAnimation) >= (largest > 128 ? largest : 128));
        for (size_t i = 1; i < blocks.size(); i += 2)
            KAVEX_FREE(kMemAnimation, blocks[i]);
        CHECK_EQUAL(count + kRounds * kSizes / 2, manager.GetAllocCount(kMemAnimation));
        for (size_t i = 0; i < blocks.size(); i += 2)
            KAVEX_FREE(kMemAnimation, blocks[i]);
        CHECK_EQUAL(bytes, manager.GetAllocatedMemory(kMemAnimation));
        CHECK_EQUAL(count, manager.GetAllocCount(kMemAnimation));
    }

    TEST(PerLabelStatistics_StayExactWhenBlocksOutliveTheThreadsThatMadeThem)
    {
        MemoryManager& manager = GetMemoryManager();
        const size_t bytes = manager.GetAllocatedMemory(kMemAnimation);
        const int count = manager.GetAllocCount(kMemAnimation);
        std::vector<void*> blocks;
        // Each thread ends before its blocks are freed; later threads take
        // over the counters of earlier ones.
        for (int round = 0; round < 3; ++round)
        {
            std::thread maker(
                [&blocks]
                {
                    for (int i = 0; i < 10; ++i)
                        blocks.push_back(KAVEX_MALLOC(kMemAnimation, 100));
                });
            maker.join();
            CHECK_EQUAL(bytes + 1000 * (round + 1), manager.GetAllocatedMemory(kMemAnimation));
        }
        CHECK_EQUAL(count + 30, manager.GetAllocCount(kMemAnimation));

        blocks.push_back(KAVEX_MALLOC(kMemAnimation, 5000));
        std::thread freer(
            [&blocks]
            {
                for (void* p : blocks)
                    KAVEX_FREE(kMemAnimation, p);
            });
        freer.join();
        CHECK_EQUAL(bytes, manager.GetAllocatedMemory(kMemAnimation));
        CHECK_EQUAL(count, manager.GetAllocCount(kMemAnimation));
        // The main-heap block freed on the worker waits for the main thread.
        manager.FrameMaintenance(false);
    }

    TEST_FIXTURE(DefaultAllocatorFixture, CustomLabel_HonoursEveryAlignmentAndKeepsContents)
    {
        for (size_t align = 2; align <= 256; align *= 2)
        {
            uint32_t* p =
                static_cast<uint32_t*>(malloc_internal(1024, align, label, kAllocateOptionNone, __FILE__, __LINE__));
            CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(p) % (align < 16 ? 16 : align));
            *p = 0x12345678u;
            p = static_cast<uint32_t*>(
                realloc_internal(p, 1500, align, label, kAllocateOptionNone, __FILE__, __LINE__));
            CHECK_EQUAL(0x12345678u, *p);
            CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(p) % (align < 16 ? 16 : align));
            free_alloc_internal(p, label);
        }
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
    }

    TEST_FIXTURE(DefaultAllocatorFixture, CustomLabel_CountsAndFreesWithoutLabel)
    {
        void* p = malloc_internal(1024, 1, label, kAllocateOptionNone, __FILE__, __LINE__);
        CHECK_EQUAL(1024u, allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(&allocator, GetMemoryManager().GetAllocatorContainingPtr(p));
        free_internal(p);
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, allocator.GetBookKeepingMemorySize());
    }

    TEST(RemovedCustomLabel_HasNoAllocator)
    {
        DefaultAllocator allocator("TestAlloc");
        MemLabelId label = GetMemoryManager().AddCustomAllocator(&allocator);
        CHECK_EQUAL(static_cast<BaseAllocator*>(&allocator), GetMemoryManager().GetAllocator(label));
        GetMemoryManager().RemoveCustomAllocator(label);
        CHECK_NULL(GetMemoryManager().GetAllocator(label));
        // The freed slot is handed out again first.
        MemLabelId again = GetMemoryManager().AddCustomAllocator(&allocator);
        CHECK_EQUAL(label.identifier, again.identifier);
        GetMemoryManager().RemoveCustomAllocator(again);
    }

    TEST(LabelledNew_ObjectAndItsMegabyteAreReturnedExactly)
    {
        BaseAllocator* allocator = GetMemoryManager().GetAllocator(kMemDefault);
        const size_t before = allocator->GetAllocatedMemorySize();
        const size_t labelBefore = GetMemoryManager().GetAllocatedMemory(kMemDefault);
        OwnsAMegabyte* object = KAVEX_NEW(OwnsAMegabyte, kMemDefault)();
        CHECK(allocator->GetAllocatedMemorySize() >= before + sizeof(OwnsAMegabyte) + 1024 * 1024);
        KAVEX_DELETE(object, kMemDefault);
        CHECK_EQUAL(before, allocator->GetAllocatedMemorySize());

        Base* viaBase = KAVEX_NEW(OwnsAMegabyte, kMemDefault)();
        KAVEX_DELETE(viaBase, kMemDefault);
        CHECK_EQUAL(before, allocator->GetAllocatedMemorySize());
        CHECK_EQUAL(labelBefore, GetMemoryManager().GetAllocatedMemory(kMemDefault));
    }

    TEST_FIXTURE(CreateAndDeleteOnThreads, LabelledNewOnFourThreads_LeavesTheLabelWhereItWas)
    {
        const size_t before = GetMemoryManager().GetAllocatedMemory(kMemDefault);
        Run();
        CHECK_EQUAL(before, GetMemoryManager().GetAllocatedMemory(kMemDefault));
    }

    TEST(TemporaryAllocations_OverflowAndLeaveNothingAllocated)
    {
        MemoryManager& manager = GetMemoryManager();
        const size_t before = manager.GetAllocatedMemory(kMemTempAlloc);
        std::vector<void*> blocks;
        for (int i = 0; i < 1000; ++i)
            blocks.push_back(KAVEX_MALLOC(kMemTempAlloc, 128));
        for (void* p : blocks)
            KAVEX_FREE(kMemTempAlloc, p);
        blocks.clear();
        for (int i = 0; i < 256; ++i)
            blocks.push_back(KAVEX_MALLOC_ALIGNED(kMemTempAlloc, 16 * 1024, 32));
        int overflowed = 0;
        for (void* p : blocks)
        {
            CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(p) % 32);
            overflowed += manager.GetAllocatorContainingPtr(p) == manager.GetAllocator(kMemTempJobAlloc);
        }
        CHECK(overflowed > 0); // 4 MB do not fit the main thread's 1 MB stack
        for (void* p : blocks)
            KAVEX_FREE(kMemTempAlloc, p);
        CHECK_EQUAL(before, manager.GetAllocatedMemory(kMemTempAlloc));
    }

    TEST_FIXTURE(TempOnWorkerThread, TemporaryOverflow_OnAWorkerGoesToTheDefaultAllocator)
    {
        Run();
        CHECK_EQUAL(GetMemoryManager().GetAllocator(kMemDefault), owner);
    }

    TEST(OverflowedJobMemory_IsFoundAndFreedWithoutLabel)
    {
        // Larger than a job block: served inside a block of the overflow heap.
        MemoryManager& manager = GetMemoryManager();
        for (size_t size : {size_t(100), size_t(2 * 1024 * 1024)})
        {
            void* p = KAVEX_MALLOC(kMemTempJobAlloc, size);
            memset(p, 0x11, size);
            CHECK_EQUAL(manager.GetAllocator(kMemTempJobAlloc), manager.GetAllocatorContainingPtr(p));
            free_internal(p);
        }
    }

    TEST(TempAllocatorRequestedSize_RefusesLessThanAMegabyte)
    {
        MemoryManager& manager = GetMemoryManager();
        const size_t size = manager.GetTempAllocatorSize();
        CHECK(size > 0);
        CHECK(!manager.SetTempAllocatorRequestedSize(1048575));
        CHECK(manager.SetTempAllocatorRequestedSize(1048576));
        manager.SetTempAllocatorRequestedSize(size);
    }

    TEST(Reallocate_WithAnotherLabel_MovesTheContents)
    {
        char* p = static_cast<char*>(KAVEX_MALLOC(kMemTexture, 640)); // above the shared small-block sizes
        strcpy(p, "moved between allocators");
        char* q = static_cast<char*>(KAVEX_REALLOC_(kMemTypeTree, p, 1280));
        CHECK_EQUAL("moved between allocators", static_cast<const char*>(q));
        CHECK_EQUAL(GetMemoryManager().GetAllocator(kMemTypeTree), GetMemoryManager().GetAllocatorContainingPtr(q));
        KAVEX_FREE(kMemTypeTree, q);
    }

    TEST_FIXTURE(HeapAllocatorFixture, CustomHeap_GrowingBlockKeepsItsContents)
    {
        uint8_t* p = static_cast<uint8_t*>(malloc_internal(51200, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
        memset(p, 0x5A, 51200);
        p = static_cast<uint8_t*>(realloc_internal(p, 102400, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
        CHECK(p[0] == 0x5A && p[1023] == 0x5A && p[51200 - 1024] == 0x5A && p[51199] == 0x5A);
        memset(p, 0x3C, 102400);
        uint8_t* q = static_cast<uint8_t*>(malloc_internal(1024, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
        p = static_cast<uint8_t*>(realloc_internal(p, 103424, 16, label, kAllocateOptionNone, __FILE__, __LINE__));
        CHECK(p[0] == 0x3C && p[1023] == 0x3C && p[102400 - 1024] == 0x3C && p[102399] == 0x3C);
        free_internal(p);
        free_internal(q);
        CHECK_EQUAL(0u, allocator.GetAllocatedMemorySize());
        CHECK_EQUAL(0u, allocator.GetReservedMemorySize());
    }

    TEST(Calloc_OverflowingCount_ReturnsNullWithTheMessage)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Overflow in memory allocator.");
        CHECK_NULL(calloc_internal(size_t(1) << 20, size_t(1) << 20, 16, kMemDefault, kAllocateOptionNone, __FILE__,
                                   __LINE__));
        void* zeroed = calloc_internal(10, 100, 16, kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
        const char zeros[1000] = {};
        CHECK_EQUAL(0, memcmp(zeros, zeroed, 1000));
        KAVEX_FREE(kMemDefault, zeroed);
    }

    TEST(OversizedRequest_IsRefusedNotTruncated)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "Overflow in memory allocator.");
        CHECK_NULL(malloc_internal(size_t(1) << 31, 16, kMemDefault, kAllocateOptionReturnNullIfOutOfMemory, __FILE__,
                                   __LINE__));
    }

    TEST(ExternalAllocations_AreCountedOnceAndForgotten)
    {
        int a, b;
        const size_t before = MemoryManager::m_RegisteredGfxDriverMemory;
        register_external_gfx_deallocation(&a, __FILE__, __LINE__);
        CHECK_EQUAL(before, MemoryManager::m_RegisteredGfxDriverMemory);
        register_external_gfx_allocation(&a, 100, 0, __FILE__, __LINE__);
        register_external_gfx_allocation(&b, 50, 7, __FILE__, __LINE__);
        CHECK_EQUAL(before + 150, MemoryManager::m_RegisteredGfxDriverMemory);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "already registered");
        register_external_gfx_allocation(&a, 999, 0, __FILE__, __LINE__);
        CHECK_EQUAL(before + 150, MemoryManager::m_RegisteredGfxDriverMemory);
        register_external_gfx_deallocation(&a, __FILE__, __LINE__);
        register_external_gfx_deallocation(&b, __FILE__, __LINE__);
        CHECK_EQUAL(before, MemoryManager::m_RegisteredGfxDriverMemory);
    }
}

UNIT_TEST_SUITE(AlignUtilities)
{
    struct alignas(64) Wide
    {
        char c;
    };

    TEST(AlignOfPointee_EqualsTheTypesAlignment)
    {
        const double* d = nullptr;
        const Wide* w = nullptr;
        const char* c = nullptr;
        CHECK_EQUAL(alignof(double), KAVEX_ALIGN_OF(d));
        CHECK_EQUAL(64u, KAVEX_ALIGN_OF(w));
        CHECK_EQUAL(1u, KAVEX_ALIGN_OF(c));
    }
}

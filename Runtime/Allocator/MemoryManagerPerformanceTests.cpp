#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/DynamicHeapAllocator.h"
#include "Runtime/Allocator/LowLevelAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/MultiThreadedTestFixture.h"
#include "Runtime/Testing/PerformanceTestHelper.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Thread.h"

namespace
{
enum AllocatorKind
{
    kTempAlloc,
    kTempJobAlloc,
    kTempOverflow,
    kDefault,
    kTestAlloc,
    kCLibrary
};

const size_t kSizes[] = {134, 345, 763, 4768, 343, 245, 5643, 85335, 3453, 7843, 2346, 437, 3475, 289, 43743, 437};
const int kAllocationsPerIteration = 50;

typedef DynamicHeapAllocator<LowLevelAllocator> HeapAllocator;

// One allocation pattern over a memory label (or the C library): three
// blocks stay live underneath while each iteration makes 50 blocks, writes
// each one's index into it, and frees them oldest first after checking it.
class AllocationPattern
{
public:
    explicit AllocationPattern(AllocatorKind kind)
        : m_Kind(kind), m_Heap(102400u, size_t(0), true, nullptr, "TestAlloc"), m_Label(kMemDefault)
    {
        switch (kind)
        {
            case kTempAlloc:
                m_Label = kMemTempAlloc;
                break;
            case kTempJobAlloc:
                m_Label = kMemTempJobAlloc;
                break;
            case kTempOverflow:
                m_Label = kMemTempOverflow;
                break;
            case kTestAlloc:
                m_Label = GetMemoryManager().AddCustomAllocator(&m_Heap);
                break;
            default:
                break;
        }
    }
    ~AllocationPattern()
    {
        if (m_Kind == kTestAlloc)
            GetMemoryManager().RemoveCustomAllocator(m_Label);
    }

    void* Allocate(size_t size)
    {
        if (m_Kind == kCLibrary)
        {
            void* p = nullptr;
            return posix_memalign(&p, 16, size) == 0 ? p : nullptr;
        }
        return malloc_internal(size, 16, m_Label, kAllocateOptionNone, __FILE__, __LINE__);
    }

    void Free(void* p)
    {
        if (m_Kind == kCLibrary)
            free(p);
        else
            free_alloc_internal(p, m_Label);
    }

    // Returns the number of blocks whose index did not survive.
    int RunIterations(int iterations)
    {
        void* under[3] = {Allocate(128), Allocate(504), Allocate(1058)};
        void* blocks[kAllocationsPerIteration];
        int wrong = 0;
        size_t next = 0;
        for (int iteration = 0; iteration < iterations; ++iteration)
        {
            for (int i = 0; i < kAllocationsPerIteration; ++i)
            {
                blocks[i] = Allocate(kSizes[next++ % 16] + 4);
                memcpy(blocks[i], &i, sizeof(i));
            }
            for (int i = 0; i < kAllocationsPerIteration; ++i)
            {
                int stored;
                memcpy(&stored, blocks[i], sizeof(stored));
                wrong += stored != i;
                Free(blocks[i]);
            }
        }
        for (void* p : under)
            Free(p);
        return wrong;
    }

private:
    AllocatorKind m_Kind;
    HeapAllocator m_Heap;
    MemLabelId m_Label;
};

class PatternOnWorkers : public MultiThreadedTestFixture
{
public:
    PatternOnWorkers() : MultiThreadedTestFixture(GetSuggestedThreadsCount(), GetStartProcessor()) {}
    void ThreadFunc(unsigned long) override
    {
        AllocationPattern pattern(kind);
        atomic_fetch_add_explicit(&wrong, pattern.RunIterations(100), Kavex::memory_order_seq_cst);
    }
    AllocatorKind kind = kDefault;
    int wrong = 0;
};
} // namespace

PERFORMANCE_TEST_SUITE(MemoryManagerPerformance)
{
    PARAMETRIC_TEST_SOURCE(AllocationPattern_OnTheMainThread, (int))
    {
        for (int kind = kTempAlloc; kind <= kCLibrary; ++kind)
            testCase.WithValues(kind);
    }

    PARAMETRIC_TEST(AllocationPattern_OnTheMainThread, (int kind))
    {
        AllocationPattern pattern(static_cast<AllocatorKind>(kind));
        GetMemoryManager().FrameMaintenance(false);
        int wrong = 0;
        {
            PerformanceTestHelper helper(*UnitTest::CurrentTest::Details(), 1000, 0);
            while (helper.IsRunning())
                wrong += pattern.RunIterations(1);
        }
        GetMemoryManager().FrameMaintenance(false);
        CHECK_EQUAL(0, wrong);
    }

    PARAMETRIC_TEST_SOURCE(AllocationPattern_OnWorkerThreads, (int))
    {
        // Worker threads have no variant over the main thread's temporary
        // stack.
        for (int kind = kTempJobAlloc; kind <= kCLibrary; ++kind)
            testCase.WithValues(kind);
    }

    PARAMETRIC_TEST(AllocationPattern_OnWorkerThreads, (int kind))
    {
        PatternOnWorkers workers;
        workers.kind = static_cast<AllocatorKind>(kind);
        {
            PerformanceTestHelper helper(*UnitTest::CurrentTest::Details(), 1, 0);
            while (helper.IsRunning())
                workers.Run();
        }
        CHECK_EQUAL(0, workers.wrong);
    }
}

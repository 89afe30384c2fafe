#include "Runtime/Threads/ThreadSpecificValue.h"

#include <memory>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/PerformanceTestHelper.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadSharedObject.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
ThreadSpecificValue<int> g_Value;
ThreadSpecificValue<Semaphore*> g_Pointer;

enum Flags
{
    kFlagNone = 0,
    kFlagSet = 5
};
ThreadSpecificValue<Flags> g_Flags;

// Counts the instances of a class, to see destruction.
struct InstanceCounter
{
    static volatile Kavex::atomic_word live;
    InstanceCounter() { atomic_fetch_add_explicit(&live, 1, Kavex::memory_order_seq_cst); }
    ~InstanceCounter() { atomic_fetch_sub_explicit(&live, 1, Kavex::memory_order_seq_cst); }
};
volatile Kavex::atomic_word InstanceCounter::live = 0;

struct Shared : public ThreadSharedObject<Shared>, public InstanceCounter
{
    explicit Shared(MemLabelId label) : ThreadSharedObject<Shared>(label) {}
};

struct OrdinaryBase
{
    static volatile Kavex::atomic_word live;
    int value = 123;
    OrdinaryBase() { atomic_fetch_add_explicit(&live, 1, Kavex::memory_order_seq_cst); }
    virtual ~OrdinaryBase() { atomic_fetch_sub_explicit(&live, 1, Kavex::memory_order_seq_cst); }
};
volatile Kavex::atomic_word OrdinaryBase::live = 0;

// The shared-object part lies inside the object, after a polymorphic base.
struct SharedSecond : public OrdinaryBase, public ThreadSharedObject<SharedSecond>
{
    explicit SharedSecond(MemLabelId label) : ThreadSharedObject<SharedSecond>(label) {}
    int derived = 4567;
};

template<typename T>
T* NewShared(MemLabelId label)
{
    void* storage = KAVEX_MALLOC_ALIGNED(label, sizeof(T), 16);
    return new (storage) T(label);
}
} // namespace

UNIT_TEST_SUITE(ThreadSpecificValue)
{
    TEST(EachThreadSeesOnlyItsOwnValue_AndZeroUntilItSetsOne)
    {
        g_Value = 7;
        g_Flags = kFlagSet;
        Semaphore semaphore;
        g_Pointer = &semaphore;
        int otherSaw[3] = {-1, -1, -1};
        RunOnThreads(1,
                     [&](unsigned)
                     {
                         otherSaw[0] = g_Value;
                         otherSaw[1] = g_Flags;
                         otherSaw[2] = g_Pointer == nullptr ? 0 : 1;
                         g_Value = 99;
                     });
        CHECK_EQUAL(0, otherSaw[0]);
        CHECK_EQUAL(kFlagNone, otherSaw[1]);
        CHECK_EQUAL(0, otherSaw[2]);
        CHECK_EQUAL(7, static_cast<int>(g_Value));
        CHECK_EQUAL(kFlagSet, static_cast<Flags>(g_Flags));
        CHECK(static_cast<Semaphore*>(g_Pointer) == &semaphore);
        g_Value = 0;
        g_Flags = kFlagNone;
        g_Pointer = nullptr;
    }

    TEST(ThreadsCountingInTheSameValue_EachKeepItsOwnCount)
    {
        const unsigned kThreads = 8;
        int finals[kThreads] = {};
        int sumOfDifferences = 0;
        RunOnThreads(kThreads,
                     [&](unsigned index)
                     {
                         const int iterations = 20000 + static_cast<int>(index) * 1000;
                         for (int i = 0; i < iterations; ++i)
                             g_Value = g_Value + 1;
                         finals[index] = g_Value - iterations; // 0 when nobody else counted here
                     });
        for (int value : finals)
            sumOfDifferences += value;
        CHECK_EQUAL(0, sumOfDifferences);
    }

    TEST(ManyValues_BeyondTheSlotTable_StillWork)
    {
        // Values past the directly addressed slots fall back to a key.
        std::vector<std::unique_ptr<ThreadSpecificValue<intptr_t>>> values;
        for (int i = 0; i < thread_specific::kSlotCount + 8; ++i)
            values.emplace_back(new ThreadSpecificValue<intptr_t>());
        for (size_t i = 0; i < values.size(); ++i)
            *values[i] = static_cast<intptr_t>(i) + 1;
        bool othersZero = true;
        RunOnThreads(1,
                     [&](unsigned)
                     {
                         for (auto& value : values)
                             othersZero &= static_cast<intptr_t>(*value) == 0;
                     });
        CHECK(othersZero);
        for (size_t i = 0; i < values.size(); ++i)
            CHECK_EQUAL(static_cast<intptr_t>(i) + 1, static_cast<intptr_t>(*values[i]));
    }
}

UNIT_TEST_SUITE(ThreadSharedObject)
{
    TEST(RefCount_StartsAtOne_AndTheLastReleaseDestroys)
    {
        Shared* object = NewShared<Shared>(kMemDefault);
        CHECK_EQUAL(1, object->GetRefCount());
        CHECK_EQUAL(1, static_cast<int>(InstanceCounter::live));
        object->AddRef();
        CHECK_EQUAL(2, object->GetRefCount());
        object->Release();
        CHECK_EQUAL(1, object->GetRefCount());
        CHECK_EQUAL(1, static_cast<int>(InstanceCounter::live));
        object->Release();
        CHECK_EQUAL(0, static_cast<int>(InstanceCounter::live));
    }

    TEST(Memory_IsHeldUnderItsLabelUntilTheFinalRelease)
    {
        MemoryManager& manager = GetMemoryManager();
        const size_t before = manager.GetAllocatedMemory(kMemTest);
        SharedSecond* object = NewShared<SharedSecond>(kMemTest);
        CHECK(manager.GetAllocatedMemory(kMemTest) >= before + sizeof(SharedSecond));
        object->AddRef();
        RunOnThreads(1, [&](unsigned) { object->Release(); });
        CHECK(manager.GetAllocatedMemory(kMemTest) >= before + sizeof(SharedSecond));
        object->Release();
        CHECK_EQUAL(before, manager.GetAllocatedMemory(kMemTest));
    }

    TEST(StoresItsLabel)
    {
        for (MemLabelId label : {kMemDefault, kMemTest})
        {
            Shared* object = NewShared<Shared>(label);
            CHECK_EQUAL(label.identifier, object->GetMemoryLabel().identifier);
            object->Release();
        }
    }

    TEST(SharedPartAfterAnotherBase_KeepsBothParts_AndFreesTheWholeObject)
    {
        SharedSecond* object = NewShared<SharedSecond>(kMemTest);
        CHECK(static_cast<void*>(static_cast<ThreadSharedObject<SharedSecond>*>(object)) != static_cast<void*>(object));
        object->AddRef();
        CHECK_EQUAL(123, object->value);
        CHECK_EQUAL(4567, object->derived);
        object->Release();
        CHECK_EQUAL(1, static_cast<int>(OrdinaryBase::live));
        // Freeing the shared part's address instead of the object's would
        // trip the allocator (and the address sanitizer).
        object->Release();
        CHECK_EQUAL(0, static_cast<int>(OrdinaryBase::live));
    }

    TEST(ReleasesFromManyThreads_DestroyExactlyOnce)
    {
        for (int round = 0; round < 50; ++round)
        {
            Shared* object = NewShared<Shared>(kMemTest);
            for (int i = 0; i < 7; ++i)
                object->AddRef();
            RunOnThreads(8, [&](unsigned) { object->Release(); });
            CHECK_EQUAL(0, static_cast<int>(InstanceCounter::live));
        }
    }
}

namespace
{
int g_PlainGlobal;
int g_ByThreadId[65535];

int& SlotOfThisThread()
{
    return g_ByThreadId[(static_cast<uintptr_t>(Thread::GetCurrentThreadID()) & 0xFFFF) % 65535];
}

const unsigned kIterations = 10000000;

struct ThreadSpecificValueFixture : public MultiThreadedPerformanceTestFixture
{
    enum Kind
    {
        kGetTSV,
        kSetTSV,
        kGetGlobal,
        kSetGlobal,
        kGetArray,
        kSetArray
    };
    Kind kind = kGetTSV;
    const UnitTest::TestDetails* details = nullptr;
    volatile Kavex::atomic_word wrongReads = 0;

    ThreadSpecificValueFixture() : MultiThreadedPerformanceTestFixture(GetSuggestedThreadsCount(), GetStartProcessor())
    {
    }

    void Measure(Kind k)
    {
        kind = k;
        details = UnitTest::CurrentTest::Details();
        Run();
    }

    void ThreadFunc(unsigned long) override { MeasureOnThisThread(kind, *details, wrongReads); }

    static void MeasureOnThisThread(Kind kind, const UnitTest::TestDetails& details, volatile Kavex::atomic_word& wrong)
    {
        g_Value = 2;
        SlotOfThisThread() = 2;
        unsigned sum = 0; // wraps on long runs, which is defined for unsigned
        unsigned reads = 0;
        PerformanceTestHelper helper(details, kIterations, 0);
        while (helper.IsRunning())
        {
            switch (kind)
            {
                case kGetTSV:
                    sum += g_Value;
                    ++reads;
                    break;
                case kSetTSV:
                    g_Value = static_cast<int>(reads++ & 1) + 2;
                    break;
                case kGetGlobal:
                    sum += g_PlainGlobal;
                    break;
                case kSetGlobal:
                    g_PlainGlobal = static_cast<int>(reads++);
                    break;
                case kGetArray:
                    sum += SlotOfThisThread();
                    ++reads;
                    break;
                case kSetArray:
                    SlotOfThisThread() = static_cast<int>(reads++);
                    break;
            }
        }
        ConsumeValueInternal(&sum, sizeof(sum));
        if ((kind == kGetTSV || kind == kGetArray) && sum != 2 * reads)
            atomic_fetch_add_explicit(&wrong, 1, Kavex::memory_order_seq_cst);
        g_Value = 0;
    }
};
} // namespace

PERFORMANCE_TEST_SUITE(ThreadSpecificValuePerformance)
{
    typedef ThreadSpecificValueFixture F;

    TEST(ThreadSpecificValue_GetInt)
    {
        volatile Kavex::atomic_word wrong = 0;
        F::MeasureOnThisThread(F::kGetTSV, *UnitTest::CurrentTest::Details(), wrong);
        CHECK_EQUAL(0, static_cast<int>(wrong));
    }
    TEST(ThreadSpecificValue_SetInt)
    {
        volatile Kavex::atomic_word wrong = 0;
        F::MeasureOnThisThread(F::kSetTSV, *UnitTest::CurrentTest::Details(), wrong);
    }
    TEST(GlobalInt_GetInt)
    {
        volatile Kavex::atomic_word wrong = 0;
        F::MeasureOnThisThread(F::kGetGlobal, *UnitTest::CurrentTest::Details(), wrong);
    }
    TEST(GlobalInt_SetInt)
    {
        volatile Kavex::atomic_word wrong = 0;
        F::MeasureOnThisThread(F::kSetGlobal, *UnitTest::CurrentTest::Details(), wrong);
    }
    TEST(ArrayWithThreadID_GetInt)
    {
        volatile Kavex::atomic_word wrong = 0;
        F::MeasureOnThisThread(F::kGetArray, *UnitTest::CurrentTest::Details(), wrong);
        CHECK_EQUAL(0, static_cast<int>(wrong));
    }
    TEST(ArrayWithThreadID_SetInt)
    {
        volatile Kavex::atomic_word wrong = 0;
        F::MeasureOnThisThread(F::kSetArray, *UnitTest::CurrentTest::Details(), wrong);
    }

    TEST_FIXTURE(ThreadSpecificValueFixture, ThreadSpecificValue_GetInt_MT)
    {
        Measure(kGetTSV);
        CHECK_EQUAL(0, static_cast<int>(wrongReads));
    }
    TEST_FIXTURE(ThreadSpecificValueFixture, ThreadSpecificValue_SetInt_MT)
    {
        Measure(kSetTSV);
    }
    TEST_FIXTURE(ThreadSpecificValueFixture, GlobalInt_GetInt_MT)
    {
        Measure(kGetGlobal);
    }
    TEST_FIXTURE(ThreadSpecificValueFixture, GlobalInt_SetInt_MT)
    {
        Measure(kSetGlobal);
    }
    TEST_FIXTURE(ThreadSpecificValueFixture, ArrayWithThreadID_GetInt_MT)
    {
        Measure(kGetArray);
    }
    // Threads whose identifiers share their low bits would write one slot.
    TEST_FIXTURE(ThreadSpecificValueFixture, DISABLED_ArrayWithThreadID_SetInt_MT)
    {
        Measure(kSetArray);
    }
}

#include "Runtime/Core/AllocPtr.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct Record
{
    double d;
    int i;
};

// Every block the memory manager reports while a test runs is recorded and
// forgotten again when it is freed; at the end none may remain. The memory
// the allocators hold must also be back where it started.
struct AllocationTrackingFixture
{
    enum
    {
        kMaxBlocks = 256
    };

    AllocationTrackingFixture()
    {
        MemoryManager& manager = GetMemoryManager();
        m_SavedAllocationLog = manager.m_AllocationLogCallbacks;
        m_SavedDeallocationLog = manager.m_DeallocationLogCallbacks;
        manager.m_AllocationLogCallbacks.Clear();
        manager.m_DeallocationLogCallbacks.Clear();
        manager.m_AllocationLogCallbacks.Register(nullptr, OnAllocation, this);
        manager.m_DeallocationLogCallbacks.Register(nullptr, OnDeallocation, this);
        manager.StartLoggingAllocations(0);
        m_AllocatedAtStart = AllocatedBytes();
    }

    ~AllocationTrackingFixture()
    {
        MemoryManager& manager = GetMemoryManager();
        manager.StopLoggingAllocations();
        manager.m_AllocationLogCallbacks = m_SavedAllocationLog;
        manager.m_DeallocationLogCallbacks = m_SavedDeallocationLog;
        CHECK_EQUAL(0, m_LiveBlocks);
        CHECK_EQUAL(m_AllocatedAtStart, AllocatedBytes());
    }

    static size_t AllocatedBytes()
    {
        MemoryManager& manager = GetMemoryManager();
        return manager.GetFallbackAllocator()->GetAllocatedMemorySize() + manager.GetTotalAllocatedMemory() +
               manager.GetAllocatedMemory(kMemTempAlloc);
    }

    static void OnAllocation(const void* userData, void* p, size_t, const char*, const char*, int)
    {
        AllocationTrackingFixture* self = static_cast<AllocationTrackingFixture*>(const_cast<void*>(userData));
        if (self->m_LiveBlocks < kMaxBlocks)
            self->m_Blocks[self->m_LiveBlocks++] = p;
    }

    static void OnDeallocation(const void* userData, void* p, size_t, const char*)
    {
        AllocationTrackingFixture* self = static_cast<AllocationTrackingFixture*>(const_cast<void*>(userData));
        for (int i = 0; i < self->m_LiveBlocks; ++i)
        {
            if (self->m_Blocks[i] == p)
            {
                self->m_Blocks[i] = self->m_Blocks[--self->m_LiveBlocks];
                return;
            }
        }
    }

    decltype(MemoryManager::m_AllocationLogCallbacks) m_SavedAllocationLog;
    decltype(MemoryManager::m_DeallocationLogCallbacks) m_SavedDeallocationLog;
    void* m_Blocks[kMaxBlocks];
    int m_LiveBlocks = 0;
    size_t m_AllocatedAtStart = 0;
};

struct TempAllocDeletePolicy
{
    template<typename T>
    void operator()(T* p) const
    {
        KAVEX_DELETE(p, kMemTempAlloc);
    }
};

// Counts the releases it makes, so that tests see it was the one called.
struct CountingFreePolicy
{
    explicit CountingFreePolicy(const MemLabelId& l) : label(l) {}
    void operator()(void* p)
    {
        ++releases;
        free_alloc_internal(p, label);
    }
    MemLabelId label;
    int releases = 0;
};

int g_FunctionReleases = 0;
void GlobalDeleteInt(int* p)
{
    ++g_FunctionReleases;
    delete p;
}

core::AllocPtr<Record, KavexFreePolicy> MakeTenRecords(const MemLabelId& label)
{
    Record* records = static_cast<Record*>(KAVEX_MALLOC(label, 10 * sizeof(Record)));
    for (int i = 0; i < 10; ++i)
    {
        records[i].d = i;
        records[i].i = i;
    }
    return core::AllocPtr<Record, KavexFreePolicy>(records, KavexFreePolicy(label));
}

struct Base
{
    virtual ~Base() {}
    int base = 1;
};

int g_DerivedDestroyed = 0;
struct Derived : Base
{
    ~Derived() override { ++g_DerivedDestroyed; }
    double payload[4] = {1, 2, 3, 4};
};
} // namespace

UNIT_TEST_SUITE(AllocPtr)
{
    TEST_FIXTURE(AllocationTrackingFixture, DeletingANullHandle_DoesNothing)
    {
        core::AllocPtr<int, void (*)(int*)> null;
        CHECK(null.IsNull());
        null.Delete();
        null.Delete();
        CHECK(null.IsNull());

        g_FunctionReleases = 0;
        core::AllocPtr<int, void (*)(int*)> withPolicy(static_cast<int*>(nullptr), GlobalDeleteInt);
        withPolicy.Delete();
        CHECK_EQUAL(0, g_FunctionReleases);
    }

    TEST_FIXTURE(AllocationTrackingFixture, GlobalNewInt_ReleasedThroughGlobalDelete)
    {
        core::AllocPtr<int, GlobalDeletePolicy> p(new int(10));
        CHECK(!p.IsNull());
        CHECK_EQUAL(10, *p);
        p.Delete();
        CHECK(p.IsNull());
    }

    TEST_FIXTURE(AllocationTrackingFixture, MallocBlock_FreedThroughFreePolicyWithItsLabel)
    {
        int* block = static_cast<int*>(KAVEX_MALLOC_ALIGNED(kMemTempAlloc, 10 * sizeof(int), 16));
        core::AllocPtr<int, KavexFreePolicy> p(block, KavexFreePolicy(kMemTempAlloc));
        for (int i = 0; i < 10; ++i)
            p[i] = i;
        for (int i = 0; i < 10; ++i)
            CHECK_EQUAL(i, p[i]);
        CHECK_EQUAL(kMemTempAllocId, p.GetPolicy().label.identifier);
        p.Delete();
    }

    TEST_FIXTURE(AllocationTrackingFixture, LabelledNewRecord_ReleasedThroughLabelledDeletePolicy)
    {
        core::AllocPtr<Record, KavexDeletePolicy> p(KAVEX_NEW(Record, kMemTempAlloc){1.0, 10},
                                                    KavexDeletePolicy(kMemTempAlloc));
        CHECK_EQUAL(1.0, p->d);
        CHECK_EQUAL(10, (*p).i);
        p.Delete();
    }

    TEST_FIXTURE(AllocationTrackingFixture, HandleReturnedFromAFactory_IsReleasedByTheCaller)
    {
        core::AllocPtr<Record, KavexFreePolicy> records = MakeTenRecords(kMemUtility);
        for (int i = 0; i < 10; ++i)
        {
            CHECK_EQUAL(static_cast<double>(i), records[i].d);
            CHECK_EQUAL(i, records[i].i);
        }
        core::AllocPtr<Record, KavexFreePolicy> holder = records; // handed on; the holder deletes
        holder.Delete();
        CHECK(holder.IsNull());
    }

    TEST_FIXTURE(AllocationTrackingFixture, StatelessPolicyWithAFixedLabel_ReleasesTheRecord)
    {
        core::AllocPtr<Record, TempAllocDeletePolicy> p(KAVEX_NEW(Record, kMemTempAlloc){2.0, 20});
        CHECK_EQUAL(20, p->i);
        p.Delete();
    }

    TEST_FIXTURE(AllocationTrackingFixture, PoliciesByReference_ReleaseThroughTheReferredObject)
    {
        CountingFreePolicy counting(kMemUtility);
        void* block = KAVEX_MALLOC(kMemUtility, 24);
        core::AllocPtr<void, CountingFreePolicy&> byObject(block, counting);
        static_assert(sizeof(byObject) == 2 * sizeof(void*), "the handle stores only the reference");
        byObject.Delete();
        CHECK_EQUAL(1, counting.releases);

        g_FunctionReleases = 0;
        core::AllocPtr<int, void (&)(int*)> byFunction(new int(3), GlobalDeleteInt);
        core::AllocPtr<int, void (&)(int*)> copy = byFunction;
        CHECK_EQUAL(3, *copy);
        copy.Delete();
        CHECK_EQUAL(1, g_FunctionReleases);
    }

    TEST_FIXTURE(AllocationTrackingFixture, Factories_AllocateUnderTheLabelAndRelease)
    {
        core::AllocPtr<Record, KavexDeletePolicy> one = core::KavexNew<Record>(kMemUtility, Record{3.5, 35});
        CHECK_EQUAL(3.5, one->d);
        CHECK_EQUAL(kMemUtilityId, one.GetPolicy().label.identifier);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(one.Get()) % 16);

        core::AllocPtr<Record, KavexFreePolicy> ten = core::KavexMalloc<Record>(kMemUtility, 10);
        CHECK_EQUAL(0u, reinterpret_cast<uintptr_t>(ten.Get()) % 16);
        for (int i = 0; i < 10; ++i)
            ten[i] = Record{i * 0.5, i};
        for (int i = 0; i < 10; ++i)
            CHECK_EQUAL(i, ten[i].i);
        one.Delete();
        ten.Delete();
    }

    TEST_FIXTURE(AllocationTrackingFixture, VoidHandle_FreesItsBlock)
    {
        core::AllocPtr<void, KavexFreePolicy> p(KAVEX_MALLOC(kMemUtility, 40), KavexFreePolicy(kMemUtility));
        CHECK(!p.IsNull());
        p.Delete();
        CHECK(p.IsNull());
    }

    TEST_FIXTURE(AllocationTrackingFixture, BaseHandleToDerivedObject_RunsTheDerivedDestructor)
    {
        g_DerivedDestroyed = 0;
        core::AllocPtr<Base, KavexDeletePolicy> p(KAVEX_NEW(Derived, kMemUtility), KavexDeletePolicy(kMemUtility));
        CHECK(!p.IsNull());
        CHECK_EQUAL(1, p->base);
        p.Delete();
        CHECK_EQUAL(1, g_DerivedDestroyed);
    }
}

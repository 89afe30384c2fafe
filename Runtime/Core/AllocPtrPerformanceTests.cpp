#include "Runtime/Core/AllocPtr.h"
#include "Runtime/Testing/PerformanceTestHelper.h"
#include "Runtime/Testing/Testing.h"

namespace
{
const int kAllocationsPerPass = 50;

struct TempAllocFreePolicy
{
    void operator()(int* p) const { KAVEX_FREE(kMemTempAlloc, p); }
};

void FreeTempInt(int* p)
{
    KAVEX_FREE(kMemTempAlloc, p);
}

int* AllocateInt()
{
    return static_cast<int*>(KAVEX_MALLOC_ALIGNED(kMemTempAlloc, sizeof(int), 16));
}

template<typename Handle, typename MakeHandle>
void TimeHandles(const UnitTest::TestDetails& details, MakeHandle make)
{
    Handle handles[kAllocationsPerPass];
    PerformanceTestHelper helper(details, 10000, -1);
    while (helper.IsRunning())
    {
        for (int i = 0; i < kAllocationsPerPass; ++i)
            handles[i] = make(AllocateInt());
        for (int i = kAllocationsPerPass - 1; i >= 0; --i)
            handles[i].Delete();
    }
}
} // namespace

PERFORMANCE_TEST_SUITE(AllocPtr)
{
    TEST(RawPointers)
    {
        int* pointers[kAllocationsPerPass];
        PerformanceTestHelper helper(m_details, 10000, -1);
        while (helper.IsRunning())
        {
            for (int i = 0; i < kAllocationsPerPass; ++i)
                pointers[i] = AllocateInt();
            for (int i = kAllocationsPerPass - 1; i >= 0; --i)
                KAVEX_FREE(kMemTempAlloc, pointers[i]);
        }
    }

    TEST(StatelessPolicy)
    {
        typedef core::AllocPtr<int, TempAllocFreePolicy> Handle;
        TimeHandles<Handle>(m_details, [](int* p) { return Handle(p); });
    }

    TEST(LabelPolicy)
    {
        typedef core::AllocPtr<int, KavexFreePolicy> Handle;
        TimeHandles<Handle>(m_details, [](int* p) { return Handle(p, KavexFreePolicy(kMemTempAlloc)); });
    }

    TEST(FunctionPointerPolicy)
    {
        typedef core::AllocPtr<int, void (*)(int*)> Handle;
        TimeHandles<Handle>(m_details, [](int* p) { return Handle(p, FreeTempInt); });
    }
}

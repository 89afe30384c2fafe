#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/ConstructorUtility.h"
#include "Runtime/Testing/PerformanceTestHelper.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
const size_t kElementCount = 1048576;
const size_t kBufferBytes = 1048576;
const size_t kStructCount = kBufferBytes / 4;

struct alignas(16) NoDestructor32
{
    float v[8];
};

struct alignas(16) EmptyDestructor48
{
    ~EmptyDestructor48() {}
    float v[12];
};

struct StoresOnDestruction
{
    ~StoresOnDestruction()
    {
        for (float& f : v)
            f = 5.0f;
    }
    float v[4];
};

struct PlainInt
{
    int value;
};

struct ZeroingInt
{
    ZeroingInt() : value(0) {}
    int value;
};

struct EmptyConstructorInt
{
    EmptyConstructorInt() {}
    int value;
};

void InitZero(PlainInt& element)
{
    element.value = 0;
}

// A temporary block of the benchmark's byte size (too large for the stack).
template<typename T>
struct TempBuffer
{
    TempBuffer() : data(static_cast<T*>(KAVEX_MALLOC_ALIGNED(kMemTempAlloc, kStructCount * sizeof(T), alignof(T)))) {}
    ~TempBuffer() { KAVEX_FREE(kMemTempAlloc, data); }
    T* data;
};
} // namespace

PERFORMANCE_TEST_SUITE(ConstructorUtilityPerformance)
{
    TEST(DestructN_TypeWithoutDestructor)
    {
        dynamic_array<NoDestructor32, 16> array(kMemTempAlloc);
        array.resize_uninitialized(kElementCount);
        PerformanceTestHelper helper(m_details, 100, -1);
        while (helper.IsRunning())
            destruct_n(array.data(), array.size());
        ConsumeValueInternal(array.data(), sizeof(NoDestructor32));
    }

    TEST(DestructN_TypeWithEmptyDestructor)
    {
        dynamic_array<EmptyDestructor48, 16> array(kMemTempAlloc);
        array.resize_initialized(kElementCount, EmptyDestructor48());
        PerformanceTestHelper helper(m_details, 100, -1);
        while (helper.IsRunning())
            destruct_n(array.data(), array.size());
        ConsumeValueInternal(array.data(), sizeof(EmptyDestructor48));
    }

    TEST(DestructN_TypeWhoseDestructorStores)
    {
        dynamic_array<StoresOnDestruction> array(kMemTempAlloc);
        array.resize_uninitialized(kElementCount);
        PerformanceTestHelper helper(m_details, 100, -1);
        while (helper.IsRunning())
            destruct_n(array.data(), array.size());
        ConsumeValueInternal(array.data(), sizeof(StoresOnDestruction));
        array.resize_uninitialized(0);
    }

    TEST(CustomInitFunction_NoConstructor)
    {
        TempBuffer<PlainInt> buffer;
        PerformanceTestHelper helper(m_details, 100, -1);
        while (helper.IsRunning())
        {
            for (size_t i = 0; i < kStructCount; ++i)
                InitZero(buffer.data[i]);
        }
        ConsumeValueInternal(buffer.data, sizeof(PlainInt));
    }

    TEST(PlacementNewLoop_ZeroingConstructor)
    {
        TempBuffer<ZeroingInt> buffer;
        PerformanceTestHelper helper(m_details, 100, -1);
        while (helper.IsRunning())
        {
            for (size_t i = 0; i < kStructCount; ++i)
                new (buffer.data + i) ZeroingInt;
        }
        ConsumeValueInternal(buffer.data, sizeof(ZeroingInt));
    }

    TEST(ConstructN_ZeroingConstructor)
    {
        TempBuffer<ZeroingInt> buffer;
        PerformanceTestHelper helper(m_details, 100, -1);
        while (helper.IsRunning())
            construct_n(buffer.data, kStructCount);
        ConsumeValueInternal(buffer.data, sizeof(ZeroingInt));
    }

    TEST(ConstructN_NoConstructor)
    {
        TempBuffer<PlainInt> buffer;
        PerformanceTestHelper helper(m_details, 100, -1);
        while (helper.IsRunning())
            construct_n(buffer.data, kStructCount);
        ConsumeValueInternal(buffer.data, sizeof(PlainInt));
    }

    TEST(ConstructN_EmptyConstructor)
    {
        TempBuffer<EmptyConstructorInt> buffer;
        PerformanceTestHelper helper(m_details, 100, -1);
        while (helper.IsRunning())
            construct_n(buffer.data, kStructCount);
        ConsumeValueInternal(buffer.data, sizeof(EmptyConstructorInt));
    }

    TEST(AssignValueInitialised_NoConstructor)
    {
        TempBuffer<PlainInt> buffer;
        PerformanceTestHelper helper(m_details, 100, -1);
        while (helper.IsRunning())
        {
            for (size_t i = 0; i < kStructCount; ++i)
                buffer.data[i] = PlainInt();
        }
        ConsumeValueInternal(buffer.data, sizeof(PlainInt));
    }

    TEST(CopyConstructFromPrototype_ZeroingConstructor)
    {
        TempBuffer<ZeroingInt> buffer;
        const ZeroingInt prototype;
        PerformanceTestHelper helper(m_details, 100, -1);
        while (helper.IsRunning())
            construct_n(buffer.data, kStructCount, prototype);
        ConsumeValueInternal(buffer.data, sizeof(ZeroingInt));
    }

    TEST(AssignZeroToFloats)
    {
        TempBuffer<float> buffer;
        PerformanceTestHelper helper(m_details, 100, -1);
        while (helper.IsRunning())
        {
            for (size_t i = 0; i < kStructCount; ++i)
                buffer.data[i] = 0.0f;
        }
        ConsumeValueInternal(buffer.data, sizeof(float));
    }

    TEST(Memset_Reference)
    {
        unsigned char* data = static_cast<unsigned char*>(KAVEX_MALLOC_ALIGNED(kMemTempAlloc, kBufferBytes, 4));
        PerformanceTestHelper helper(m_details, 100, -1);
        while (helper.IsRunning())
            memset(data, 0, kBufferBytes);
        ConsumeValueInternal(data, 1);
        KAVEX_FREE(kMemTempAlloc, data);
    }
}

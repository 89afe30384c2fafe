#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Testing/PerformanceTestHelper.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

namespace
{
// Appends fill 16 KiB chunks; 65536 passes make 1 GiB.
const size_t kChunkBytes = 16 * 1024;
const unsigned kChunkPasses = 65536;
const size_t kLargeBytes = 100 * 1024 * 1024;

struct Vector3f
{
    float x, y, z;
};

struct alignas(16) int4
{
    int x, y, z, w;
};

template<typename T>
T MakeValue(size_t i)
{
    return static_cast<T>(i);
}
template<>
Vector3f MakeValue<Vector3f>(size_t i)
{
    const float f = static_cast<float>(i);
    return Vector3f{f, f + 1, f + 2};
}
template<>
int4 MakeValue<int4>(size_t i)
{
    const int v = static_cast<int>(i);
    return int4{v, v + 1, v + 2, v + 3};
}

template<typename T>
void TimePushBackDynamicArray(const UnitTest::TestDetails& details)
{
    const size_t count = kChunkBytes / sizeof(T);
    PerformanceTestHelper helper(details, kChunkPasses, -1);
    while (helper.IsRunning())
    {
        dynamic_array<T> array(kMemTempAlloc);
        for (size_t i = 0; i < count; ++i)
            array.push_back(MakeValue<T>(i));
        ConsumeValueInternal(array.data(), sizeof(T));
    }
}

template<typename T>
void TimePushBackReserved(const UnitTest::TestDetails& details)
{
    const size_t count = kChunkBytes / sizeof(T);
    PerformanceTestHelper helper(details, kChunkPasses, -1);
    while (helper.IsRunning())
    {
        dynamic_array<T> array(kMemTempAlloc);
        array.reserve(count);
        for (size_t i = 0; i < count; ++i)
            array.push_back(MakeValue<T>(i));
        ConsumeValueInternal(array.data(), sizeof(T));
    }
}

template<typename T>
void TimeIndexLoop(const UnitTest::TestDetails& details)
{
    const size_t count = kChunkBytes / sizeof(T);
    PerformanceTestHelper helper(details, kChunkPasses, -1);
    while (helper.IsRunning())
    {
        dynamic_array<T> array(kMemTempAlloc);
        array.resize_uninitialized(count);
        for (size_t i = 0; i < count; ++i)
            array[i] = MakeValue<T>(i);
        ConsumeValueInternal(array.data(), sizeof(T));
    }
}

template<typename T>
void TimePointerLoop(const UnitTest::TestDetails& details)
{
    const size_t count = kChunkBytes / sizeof(T);
    PerformanceTestHelper helper(details, kChunkPasses, -1);
    while (helper.IsRunning())
    {
        dynamic_array<T> array(kMemTempAlloc);
        array.resize_uninitialized(count);
        T* p = array.data();
        for (size_t i = 0; i < count; ++i)
            *p++ = MakeValue<T>(i);
        ConsumeValueInternal(array.data(), sizeof(T));
    }
}

template<typename T>
void TimeStdVector(const UnitTest::TestDetails& details)
{
    const size_t count = kChunkBytes / sizeof(T);
    PerformanceTestHelper helper(details, kChunkPasses, -1);
    while (helper.IsRunning())
    {
        std::vector<T> vector;
        for (size_t i = 0; i < count; ++i)
            vector.push_back(MakeValue<T>(i));
        ConsumeValueInternal(vector.data(), sizeof(T));
    }
}

// The 100 MiB passes are too long for a time limit: they run a fixed count.
// A block for the bandwidth tests, freed when the test ends.
struct BandwidthBuffer
{
    explicit BandwidthBuffer(size_t bytes) : data(kMemTempAlloc) { data.resize_initialized(bytes, 1); }
    dynamic_array<unsigned char, 64> data;
};

void TimeCopy(const UnitTest::TestDetails& details, size_t bytes, unsigned iterations, int timeLimit = -1)
{
    BandwidthBuffer source(bytes), destination(bytes);
    PerformanceTestHelper helper(details, iterations, timeLimit);
    while (helper.IsRunning())
        memcpy(destination.data.data(), source.data.data(), bytes);
    ConsumeValueInternal(destination.data.data(), 1);
}

template<typename T>
void TimeLoad(const UnitTest::TestDetails& details, size_t bytes, unsigned iterations, int timeLimit = -1)
{
    BandwidthBuffer buffer(bytes);
    const T* values = reinterpret_cast<const T*>(buffer.data.data());
    const size_t count = bytes / sizeof(T);
    T sum = 0;
    PerformanceTestHelper helper(details, iterations, timeLimit);
    while (helper.IsRunning())
    {
        for (size_t i = 0; i < count; ++i)
            sum += values[i];
    }
    ConsumeValueInternal(&sum, sizeof(sum));
}

template<typename T>
void TimeStore(const UnitTest::TestDetails& details, size_t bytes, unsigned iterations, int timeLimit = -1)
{
    BandwidthBuffer buffer(bytes);
    T* values = reinterpret_cast<T*>(buffer.data.data());
    const size_t count = bytes / sizeof(T);
    PerformanceTestHelper helper(details, iterations, timeLimit);
    while (helper.IsRunning())
    {
        for (size_t i = 0; i < count; ++i)
            values[i] = static_cast<T>(i);
    }
    ConsumeValueInternal(values, sizeof(T));
}
} // namespace

PERFORMANCE_TEST_SUITE(DynamicArray)
{
    TEST(ConstructAndDestroy_Empty)
    {
        PerformanceTestHelper helper(m_details, 1000000, -1);
        while (helper.IsRunning())
        {
            dynamic_array<int> array;
            ConsumeValueInternal(&array, sizeof(array));
        }
    }

    TEST(ConstructAndDestroy_WithBlock)
    {
        PerformanceTestHelper helper(m_details, 100000, -1);
        while (helper.IsRunning())
        {
            dynamic_array<int> array(kMemTempAlloc);
            array.reserve(64);
            ConsumeValueInternal(array.data(), sizeof(int));
        }
    }

    TEST(Copy_1024Ints)
    {
        dynamic_array<int> source(1024, 7);
        PerformanceTestHelper helper(m_details, 100000, -1);
        while (helper.IsRunning())
        {
            dynamic_array<int> copy(source, kMemTempAlloc);
            ConsumeValueInternal(copy.data(), sizeof(int));
        }
    }
}

PERFORMANCE_TEST_SUITE(Array_PushBack_U32_16KB_PerformanceTests)
{
    TEST(DynamicArray_PushBack)
    {
        TimePushBackDynamicArray<uint32_t>(m_details);
    }
    TEST(DynamicArray_PushBackReserved)
    {
        TimePushBackReserved<uint32_t>(m_details);
    }
    TEST(DynamicArray_IndexLoop)
    {
        TimeIndexLoop<uint32_t>(m_details);
    }
    TEST(DynamicArray_PointerLoop)
    {
        TimePointerLoop<uint32_t>(m_details);
    }
    TEST(StdVector_PushBack)
    {
        TimeStdVector<uint32_t>(m_details);
    }
}

PERFORMANCE_TEST_SUITE(Array_PushBack_Vector3f_16KB_Performance)
{
    TEST(DynamicArray_PushBack)
    {
        TimePushBackDynamicArray<Vector3f>(m_details);
    }
    TEST(DynamicArray_PushBackReserved)
    {
        TimePushBackReserved<Vector3f>(m_details);
    }
    TEST(DynamicArray_IndexLoop)
    {
        TimeIndexLoop<Vector3f>(m_details);
    }
    TEST(DynamicArray_PointerLoop)
    {
        TimePointerLoop<Vector3f>(m_details);
    }
    TEST(StdVector_PushBack)
    {
        TimeStdVector<Vector3f>(m_details);
    }
}

PERFORMANCE_TEST_SUITE(Array_Push_int4_16KB_Performance)
{
    TEST(DynamicArray_PushBack)
    {
        TimePushBackDynamicArray<int4>(m_details);
    }
    TEST(DynamicArray_PushBackReserved)
    {
        TimePushBackReserved<int4>(m_details);
    }
    TEST(DynamicArray_IndexLoop)
    {
        TimeIndexLoop<int4>(m_details);
    }
    TEST(DynamicArray_PointerLoop)
    {
        TimePointerLoop<int4>(m_details);
    }
    TEST(StdVector_PushBack)
    {
        TimeStdVector<int4>(m_details);
    }
}

PERFORMANCE_TEST_SUITE(Array_AssignLoopIndex)
{
    // The index loop over a sized array against the same loop through the
    // raw data pointer: the array's operator[] must cost nothing extra.
    TEST(DynamicArray_Index)
    {
        dynamic_array<uint32_t> array(kMemTempAlloc);
        array.resize_uninitialized(kChunkBytes / sizeof(uint32_t));
        PerformanceTestHelper helper(m_details, kChunkPasses, -1);
        while (helper.IsRunning())
        {
            for (size_t i = 0, n = array.size(); i < n; ++i)
                array[i] = static_cast<uint32_t>(i);
            ConsumeValueInternal(array.data(), sizeof(uint32_t));
        }
    }

    TEST(RawPointer_Index)
    {
        dynamic_array<uint32_t> array(kMemTempAlloc);
        array.resize_uninitialized(kChunkBytes / sizeof(uint32_t));
        uint32_t* data = array.data();
        const size_t n = array.size();
        PerformanceTestHelper helper(m_details, kChunkPasses, -1);
        while (helper.IsRunning())
        {
            for (size_t i = 0; i < n; ++i)
                data[i] = static_cast<uint32_t>(i);
            ConsumeValueInternal(data, sizeof(uint32_t));
        }
    }
}

PERFORMANCE_TEST_SUITE(MemoryBandwidthPerformance)
{
    TEST(Copy_16KB)
    {
        TimeCopy(m_details, kChunkBytes, kChunkPasses);
    }
    TEST(Copy_100MB)
    {
        TimeCopy(m_details, kLargeBytes, 5, 0);
    }
    TEST(Load_U32_16KB)
    {
        TimeLoad<uint32_t>(m_details, kChunkBytes, kChunkPasses);
    }
    TEST(Load_U32_100MB)
    {
        TimeLoad<uint32_t>(m_details, kLargeBytes, 5, 0);
    }
    TEST(Load_Float_16KB)
    {
        TimeLoad<float>(m_details, kChunkBytes, kChunkPasses);
    }
    TEST(Load_Float_100MB)
    {
        TimeLoad<float>(m_details, kLargeBytes, 5, 0);
    }
    TEST(Store_U32_16KB)
    {
        TimeStore<uint32_t>(m_details, kChunkBytes, kChunkPasses);
    }
    TEST(Store_U32_100MB)
    {
        TimeStore<uint32_t>(m_details, kLargeBytes, 5, 0);
    }
    TEST(Store_Float_16KB)
    {
        TimeStore<float>(m_details, kChunkBytes, kChunkPasses);
    }
    TEST(Store_Float_100MB)
    {
        TimeStore<float>(m_details, kLargeBytes, 5, 0);
    }
}

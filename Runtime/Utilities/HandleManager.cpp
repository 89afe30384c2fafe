#include "Runtime/Utilities/HandleManager.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/BitSetUtility.h"

namespace
{
const size_t kStorageAlignment = 16;

inline uint32_t BlockCount(int32_t capacity)
{
    return BitSetUtility::GetNumberOfBlocks(static_cast<uint32_t>(capacity));
}
} // namespace

HandleManager::HandleManager()
    : m_Capacity(0)
    , m_ValidHandlesEnd(0)
    , m_ScratchCounter(0)
    , m_FreeList(kMemDynamicArray)
    , m_BitSets(kMemDynamicArray)
    , m_PodArrays(kMemDynamicArray)
{
}

HandleManager::~HandleManager() {}

void HandleManager::Grow()
{
    const int32_t newCapacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
    for (const BitSetRegistration& bitSet : m_BitSets)
        GrowBitSet(bitSet.storage, m_Capacity, newCapacity);
    for (const PodArrayRegistration& array : m_PodArrays)
        GrowPodArray(array.elementSize, array.storage, m_Capacity, newCapacity);
    m_Capacity = newCapacity;
}

int32_t HandleManager::Allocate()
{
    int32_t handle;
    if (!m_FreeList.empty())
    {
        handle = m_FreeList.back();
        m_FreeList.resize_uninitialized(m_FreeList.size() - 1);
    }
    else
    {
        handle = m_ValidHandlesEnd;
        if (m_ValidHandlesEnd == m_Capacity)
            Grow();
        ++m_ValidHandlesEnd;
    }

    const uint32_t mask = 1u << (handle & 31);
    for (const BitSetRegistration& bitSet : m_BitSets)
    {
        uint32_t& word = (*bitSet.storage)[handle >> 5];
        if (bitSet.initValue)
        {
            word |= mask;
            ++*bitSet.counter;
        }
        else
        {
            word &= ~mask;
        }
    }
    for (const PodArrayRegistration& array : m_PodArrays)
        memcpy(static_cast<char*>(*array.storage) + static_cast<size_t>(handle) * array.elementSize, array.initValue,
               array.elementSize);
    return handle;
}

void HandleManager::Free(int32_t handle)
{
    AssertMsg(IsValidHandle(handle), "Free of a handle that is not allocated");
    const uint32_t mask = 1u << (handle & 31);
    for (const BitSetRegistration& bitSet : m_BitSets)
    {
        uint32_t& word = (*bitSet.storage)[handle >> 5];
        if (word & mask)
            --*bitSet.counter;
        word &= ~mask;
    }
    for (const PodArrayRegistration& array : m_PodArrays)
        memcpy(static_cast<char*>(*array.storage) + static_cast<size_t>(handle) * array.elementSize, array.freeValue,
               array.elementSize);
    m_FreeList.push_back(handle);
}

bool HandleManager::IsValidHandle(int32_t handle) const
{
    if (!IsInValidHandleRange(handle))
        return false;
    for (int32_t freed : m_FreeList)
        if (freed == handle)
            return false;
    return true;
}

void HandleManager::RegisterBitSet(uint32_t** storage, int32_t* counter, bool initValue)
{
    *storage = nullptr;
    if (counter != nullptr)
        *counter = 0;
    BitSetRegistration registration = {storage, counter != nullptr ? counter : &m_ScratchCounter, initValue};
    m_BitSets.push_back(registration);
}

void HandleManager::UnregisterBitSet(uint32_t** storage)
{
    for (size_t i = 0; i < m_BitSets.size(); ++i)
    {
        if (m_BitSets[i].storage != storage)
            continue;
        free_alloc_internal(*storage, kMemDefault);
        *storage = nullptr;
        m_BitSets[i] = m_BitSets.back();
        m_BitSets.resize_uninitialized(m_BitSets.size() - 1);
        return;
    }
}

void HandleManager::RegisterPodArray(uint32_t elementSize, void** storage, const void* initValue,
                                     const void* freeValue)
{
    *storage = nullptr;
    PodArrayRegistration registration = {elementSize, storage, initValue, freeValue};
    m_PodArrays.push_back(registration);
}

void HandleManager::UnregisterPodArray(void** storage)
{
    for (size_t i = 0; i < m_PodArrays.size(); ++i)
    {
        if (m_PodArrays[i].storage != storage)
            continue;
        free_alloc_internal(*storage, kMemDefault);
        *storage = nullptr;
        m_PodArrays[i] = m_PodArrays.back();
        m_PodArrays.resize_uninitialized(m_PodArrays.size() - 1);
        return;
    }
}

void HandleManager::SetHandleArrayInvalid(int32_t* handles, size_t count)
{
    memset(handles, 0xFF, count * sizeof(int32_t));
}

void HandleManager::GrowBitSet(uint32_t** storage, int32_t oldCapacity, int32_t newCapacity)
{
    const uint32_t newBlocks = BlockCount(newCapacity);
    if (BlockCount(oldCapacity) == newBlocks)
        return;
    *storage = static_cast<uint32_t*>(realloc_internal(*storage, newBlocks * sizeof(uint32_t), kStorageAlignment,
                                                       kMemDefault, kAllocateOptionNone, __FILE__, __LINE__));
}

void HandleManager::GrowPodArray(uint32_t elementSize, void** storage, int32_t, int32_t newCapacity)
{
    *storage = realloc_internal(*storage, static_cast<size_t>(newCapacity) * elementSize, kStorageAlignment,
                                kMemDefault, kAllocateOptionNone, __FILE__, __LINE__);
}

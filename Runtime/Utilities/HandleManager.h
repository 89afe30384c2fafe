#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// Hands out small integer handles (0, 1, 2, ...) and keeps every registered
// handle-indexed bit set and array of plain values sized to the handle
// range. Freed handles are reused, the most recently freed first.
//
// Register every array before the first Allocate; destroy the arrays before
// the manager.
class HandleManager
{
public:
    enum
    {
        kInvalidHandle = -1
    };

    HandleManager();
    ~HandleManager();

    HandleManager(const HandleManager&) = delete;
    HandleManager& operator=(const HandleManager&) = delete;

    int32_t Allocate();
    // The handle must be allocated; each allocation is freed once.
    void Free(int32_t handle);

    int32_t ValidHandlesEnd() const { return m_ValidHandlesEnd; }
    bool IsInValidHandleRange(int32_t handle) const { return handle >= 0 && handle < m_ValidHandlesEnd; }
    // Searches the free list: meant for checks, not for hot paths.
    bool IsValidHandle(int32_t handle) const;
    int32_t GetCapacity() const { return m_Capacity; }

    void RegisterBitSet(uint32_t** storage, int32_t* counter, bool initValue);
    void UnregisterBitSet(uint32_t** storage);
    void RegisterPodArray(uint32_t elementSize, void** storage, const void* initValue, const void* freeValue);
    void UnregisterPodArray(void** storage);

    static void SetHandleArrayInvalid(int32_t* handles, size_t count);
    static void GrowBitSet(uint32_t** storage, int32_t oldCapacity, int32_t newCapacity);
    static void GrowPodArray(uint32_t elementSize, void** storage, int32_t oldCapacity, int32_t newCapacity);

private:
    struct BitSetRegistration
    {
        uint32_t** storage;
        int32_t* counter;
        bool initValue;
    };

    struct PodArrayRegistration
    {
        uint32_t elementSize;
        void** storage;
        const void* initValue;
        const void* freeValue;
    };

    void Grow();

    int32_t m_Capacity;
    int32_t m_ValidHandlesEnd;
    int32_t m_ScratchCounter;
    dynamic_array<int32_t> m_FreeList;
    dynamic_array<BitSetRegistration> m_BitSets;
    dynamic_array<PodArrayRegistration> m_PodArrays;
};

class HandleIndexedBitSet
{
public:
    HandleIndexedBitSet(HandleManager& manager, bool initValue) : m_Manager(manager), m_Bits(nullptr)
    {
        m_Manager.RegisterBitSet(&m_Bits, nullptr, initValue);
    }
    ~HandleIndexedBitSet() { m_Manager.UnregisterBitSet(&m_Bits); }
    HandleIndexedBitSet(const HandleIndexedBitSet&) = delete;
    HandleIndexedBitSet& operator=(const HandleIndexedBitSet&) = delete;

    bool Get(int32_t handle) const { return (m_Bits[handle >> 5] >> (handle & 31)) & 1u; }
    void Set(int32_t handle, bool value)
    {
        const uint32_t mask = 1u << (handle & 31);
        if (value)
            m_Bits[handle >> 5] |= mask;
        else
            m_Bits[handle >> 5] &= ~mask;
    }
    const uint32_t* GetData() const { return m_Bits; }

private:
    HandleManager& m_Manager;
    uint32_t* m_Bits;
};

class HandleIndexedCountedBitSet
{
public:
    HandleIndexedCountedBitSet(HandleManager& manager, bool initValue) : m_Manager(manager), m_Bits(nullptr), m_Count(0)
    {
        m_Manager.RegisterBitSet(&m_Bits, &m_Count, initValue);
    }
    ~HandleIndexedCountedBitSet() { m_Manager.UnregisterBitSet(&m_Bits); }
    HandleIndexedCountedBitSet(const HandleIndexedCountedBitSet&) = delete;
    HandleIndexedCountedBitSet& operator=(const HandleIndexedCountedBitSet&) = delete;

    bool Get(int32_t handle) const { return (m_Bits[handle >> 5] >> (handle & 31)) & 1u; }
    void Set(int32_t handle, bool value)
    {
        if (Get(handle) == value)
            return;
        const uint32_t mask = 1u << (handle & 31);
        if (value)
        {
            m_Bits[handle >> 5] |= mask;
            ++m_Count;
        }
        else
        {
            m_Bits[handle >> 5] &= ~mask;
            --m_Count;
        }
    }
    int32_t GetCount() const { return m_Count; }

private:
    HandleManager& m_Manager;
    uint32_t* m_Bits;
    int32_t m_Count;
};

template<typename T>
class HandleIndexedPodArray
{
public:
    HandleIndexedPodArray(HandleManager& manager, const T& initValue, const T& freeValue)
        : m_Manager(&manager), m_Data(nullptr), m_InitValue(initValue), m_FreeValue(freeValue)
    {
        m_Manager->RegisterPodArray(sizeof(T), reinterpret_cast<void**>(&m_Data), &m_InitValue, &m_FreeValue);
    }
    ~HandleIndexedPodArray() { m_Manager->UnregisterPodArray(reinterpret_cast<void**>(&m_Data)); }
    HandleIndexedPodArray(const HandleIndexedPodArray&) = delete;
    HandleIndexedPodArray& operator=(const HandleIndexedPodArray&) = delete;

    T& operator[](int32_t handle) { return m_Data[handle]; }
    const T& operator[](int32_t handle) const { return m_Data[handle]; }
    T* data() { return m_Data; }

private:
    HandleManager* m_Manager;
    T* m_Data;
    T m_InitValue;
    T m_FreeValue;
};

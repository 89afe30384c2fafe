#pragma once

#include <cstdint>
#include <new>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicOps.h"

// The reference-counted block an object shares with its weak pointers. The
// object clears the block's pointer when it dies; the block lives until its
// last reference is released.
class WeakPtrSharedData
{
public:
    explicit WeakPtrSharedData(const MemLabelId& label) : m_Label(label), m_RefCount(1)
    {
        Kavex::AtomicIncrement(&s_GlobalCountBase);
    }
    virtual ~WeakPtrSharedData() { Kavex::AtomicDecrement(&s_GlobalCountBase); }
    virtual void* GetRawPtr() const = 0;

    void Retain() { Kavex::AtomicIncrement(&m_RefCount); }
    // Frees the block, under its own label, when this was the last reference.
    void Release()
    {
        if (Kavex::AtomicDecrement(&m_RefCount) == 0)
        {
            const MemLabelId label = m_Label;
            this->~WeakPtrSharedData();
            free_alloc_internal(this, label);
        }
    }
    int GetRefCount() const { return atomic_load_explicit(&m_RefCount, Kavex::memory_order_seq_cst); }
    const MemLabelId& GetMemoryLabel() const { return m_Label; }

    // Live blocks of every type.
    static volatile int s_GlobalCountBase;

private:
    MemLabelId m_Label;
    volatile int m_RefCount;
};

template<typename T>
class WeakPtr
{
public:
    class SharedData : public WeakPtrSharedData
    {
    public:
        SharedData(const MemLabelId& label, T* object) : WeakPtrSharedData(label), m_Object(object)
        {
            Kavex::AtomicIncrement(&s_GlobalCount);
        }
        ~SharedData() override { Kavex::AtomicDecrement(&s_GlobalCount); }
        void* GetRawPtr() const override { return m_Object; }
        T* Get() const { return m_Object; }
        void Clear() { m_Object = nullptr; }

        // Live blocks of this type.
        static volatile int s_GlobalCount;

    private:
        T* m_Object;
    };

    WeakPtr() : m_Data(nullptr) { Kavex::AtomicIncrement(&s_GlobalCount); }
    WeakPtr(const WeakPtr& other) : m_Data(other.m_Data)
    {
        Kavex::AtomicIncrement(&s_GlobalCount);
        if (m_Data != nullptr)
            m_Data->Retain();
    }
    ~WeakPtr()
    {
        Reset();
        Kavex::AtomicDecrement(&s_GlobalCount);
    }

    WeakPtr& operator=(const WeakPtr& other)
    {
        // Retain first: assigning a pointer to itself never frees the block.
        SharedData* data = other.m_Data;
        if (data != nullptr)
            data->Retain();
        if (m_Data != nullptr)
            m_Data->Release();
        m_Data = data;
        return *this;
    }

    // For the object's own member: makes the block, which starts with this
    // reference.
    void Create(T* object, const MemLabelId& label)
    {
        void* block = malloc_internal(sizeof(SharedData), 16, label, kAllocateOptionNone, __FILE__, __LINE__);
        SharedData* data = new (block) SharedData(label, object);
        Reset();
        m_Data = data;
    }

    // For the object's destructor: holders now read null.
    void ObjectDestroyed()
    {
        if (m_Data == nullptr)
            return;
        m_Data->Clear();
        Reset();
    }

    void Reset()
    {
        if (m_Data != nullptr)
            m_Data->Release();
        m_Data = nullptr;
    }

    T* Get() const { return m_Data != nullptr ? static_cast<T*>(m_Data->GetRawPtr()) : nullptr; }
    T* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    SharedData* GetSharedData() const { return m_Data; }

    // Live weak pointers of this type.
    static volatile int s_GlobalCount;

private:
    SharedData* m_Data;
};

template<typename T>
volatile int WeakPtr<T>::SharedData::s_GlobalCount = 0;
template<typename T>
volatile int WeakPtr<T>::s_GlobalCount = 0;

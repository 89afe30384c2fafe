#pragma once

#include <type_traits>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// Base of objects that several threads hold at once: an atomic reference
// count (1 after construction) and the label the object was allocated
// under. The derived class T derives from ThreadSharedObject<T>; holders
// call Release, and the one whose release drops the count to 0 destroys the
// object and frees the storage of the whole T.
//
// An object is allocated with 16-byte alignment under its label and
// constructed with the same label; nobody deletes it directly.
template<typename T>
class ThreadSharedObject
{
public:
    explicit ThreadSharedObject(MemLabelId label) : m_Label(label), m_RefCount(1) {}

    void AddRef() const { Kavex::atomic_retain(&m_RefCount); }

    void Release() const
    {
        if (!Kavex::atomic_release(&m_RefCount))
            return;
        // Copied first: the destructor may overwrite the object's fields.
        const MemLabelId label = m_Label;
        const T* object = static_cast<const T*>(this);
        // The storage starts at the complete object, which for a polymorphic
        // T may lie before the T part.
        const void* storage = CompleteObject(object);
        object->~T();
        FreeThreadSharedObjectStorage(const_cast<void*>(storage), label);
    }

    int GetRefCount() const { return m_RefCount; }
    const MemLabelId& GetMemoryLabel() const { return m_Label; }

protected:
    ~ThreadSharedObject() {}

private:
    static const void* CompleteObject(const T* object)
    {
        if constexpr (std::is_polymorphic<T>::value)
            return dynamic_cast<const void*>(object);
        else
            return object;
    }
    static void FreeThreadSharedObjectStorage(void* storage, MemLabelId label) { free_alloc_internal(storage, label); }

    MemLabelId m_Label;
    mutable volatile Kavex::atomic_word m_RefCount;
};

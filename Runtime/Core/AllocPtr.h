#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/ContainerAllocationFailure.h"

// Release by free_alloc_internal under the label; no destructor runs (raw
// storage, void blocks).
struct KavexFreePolicy
{
    KavexFreePolicy() : label(kMemDefault) {}
    explicit KavexFreePolicy(const MemLabelId& l) : label(l) {}

    template<typename T>
    void operator()(T* p) const
    {
        free_alloc_internal(const_cast<void*>(static_cast<const volatile void*>(p)), label);
    }

    MemLabelId label;
};

// Release as KAVEX_DELETE does: destructor, then free under the label.
struct KavexDeletePolicy
{
    KavexDeletePolicy() : label(kMemDefault) {}
    explicit KavexDeletePolicy(const MemLabelId& l) : label(l) {}

    template<typename T>
    void operator()(T* p) const
    {
        delete_internal(p, label);
    }

    MemLabelId label;
};

// Release through the global delete operator.
struct GlobalDeletePolicy
{
    template<typename T>
    void operator()(T* p) const
    {
        delete p;
    }
};

namespace core
{
namespace alloc_ptr_detail
{
// Holds the policy so that a stateless class policy takes no storage, a
// stateful one or a function pointer is stored by value, and a reference
// is stored as a pointer (which keeps the handle assignable).
template<typename Policy, bool kEmptyClass = std::is_class<Policy>::value&& std::is_empty<Policy>::value &&
                                             !std::is_final<Policy>::value>
struct PolicyHolder : private Policy
{
    PolicyHolder() = default;
    explicit PolicyHolder(const Policy& policy) : Policy(policy) {}
    template<typename P>
    void Release(P* p)
    {
        static_cast<Policy&> (*this)(p);
    }
    Policy& Get() { return *this; }
};

template<typename Policy>
struct PolicyHolder<Policy, false>
{
    PolicyHolder() : m_Policy() {}
    explicit PolicyHolder(const Policy& policy) : m_Policy(policy) {}
    template<typename P>
    void Release(P* p)
    {
        m_Policy(p);
    }
    Policy& Get() { return m_Policy; }
    Policy m_Policy;
};

template<typename Policy>
struct PolicyHolder<Policy&, false>
{
    PolicyHolder() : m_Policy(nullptr) {}
    explicit PolicyHolder(Policy& policy) : m_Policy(&policy) {}
    template<typename P>
    void Release(P* p)
    {
        (*m_Policy)(p);
    }
    Policy& Get() { return *m_Policy; }
    Policy* m_Policy;
};
} // namespace alloc_ptr_detail

// A pointer paired with the policy that releases what it points to. A plain
// value: copies share the block, going out of scope releases nothing, and
// exactly one holder ends the block's life with Delete().
template<typename T, typename Policy>
class AllocPtr : private alloc_ptr_detail::PolicyHolder<Policy>
{
    typedef alloc_ptr_detail::PolicyHolder<Policy> Holder;

public:
    AllocPtr() : Holder(), m_Ptr(nullptr) {}

    template<typename U, typename = typename std::enable_if<std::is_convertible<U*, T*>::value>::type>
    explicit AllocPtr(U* p) : Holder(), m_Ptr(p)
    {
    }

    template<typename U, typename = typename std::enable_if<std::is_convertible<U*, T*>::value>::type>
    AllocPtr(U* p, Policy policy) : Holder(policy), m_Ptr(p)
    {
    }

    bool IsNull() const { return m_Ptr == nullptr; }

    // The policy is never called with null.
    void Delete()
    {
        if (m_Ptr != nullptr)
            Holder::Release(m_Ptr);
        m_Ptr = nullptr;
    }

    T* Get() const { return m_Ptr; }
    T* operator->() const { return m_Ptr; }

    template<typename U = T>
    typename std::enable_if<!std::is_void<U>::value, U&>::type operator*() const
    {
        return *m_Ptr;
    }

    template<typename U = T>
    typename std::enable_if<!std::is_void<U>::value, U&>::type operator[](size_t index) const
    {
        return m_Ptr[index];
    }

    typename std::remove_reference<Policy>::type& GetPolicy() { return Holder::Get(); }

private:
    T* m_Ptr;
};
static_assert(sizeof(AllocPtr<int, GlobalDeletePolicy>) == sizeof(int*), "a stateless policy takes no room");
static_assert(sizeof(AllocPtr<int, KavexFreePolicy>) == sizeof(MemLabelId) + 4 + sizeof(int*),
              "a label policy is a label, padding to the pointer, and the pointer");
static_assert(sizeof(AllocPtr<int, void (*)(int*)>) == 2 * sizeof(void*), "a function pointer and the pointer");
static_assert(std::is_trivially_copyable<AllocPtr<int, KavexFreePolicy>>::value, "a plain value");

// One T made with the labelled operator new (16-byte aligned); the handle
// deletes it under the same label.
template<typename T, typename... Args>
AllocPtr<T, KavexDeletePolicy> KavexNew(const MemLabelId& label, Args&&... args)
{
    T* p = new (label, 16, __FILE__, __LINE__) T(std::forward<Args>(args)...);
    return AllocPtr<T, KavexDeletePolicy>(p, KavexDeletePolicy(label));
}

// Raw storage for count elements of T (16-byte aligned, not constructed);
// the handle frees it under the same label.
template<typename T>
AllocPtr<T, KavexFreePolicy> KavexMalloc(const MemLabelId& label, size_t count)
{
    void* p = malloc_internal(ContainerByteSize(count, sizeof(T)), 16, label, kAllocateOptionNone, __FILE__, __LINE__);
    return AllocPtr<T, KavexFreePolicy>(static_cast<T*>(p), KavexFreePolicy(label));
}
} // namespace core

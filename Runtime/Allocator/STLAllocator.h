#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"

// Allocator for standard-library containers. It carries the allocation root
// that was current when it was made (or that of the allocator it was copied
// from), and allocates under that root and the label identifier.
template<typename T, MemLabelIdentifier kLabel = kMemSTLId, size_t kAlign = 16>
class stl_allocator
{
public:
    typedef T value_type;
    typedef T* pointer;
    typedef const T* const_pointer;
    typedef size_t size_type;
    typedef ptrdiff_t difference_type;
    template<typename U>
    struct rebind
    {
        typedef stl_allocator<U, kLabel, kAlign> other;
    };

    stl_allocator() : m_RootReference(get_current_allocation_root_reference_internal()) {}
    explicit stl_allocator(AllocationRootWithSalt root) : m_RootReference(root) {}
    template<typename U>
    stl_allocator(const stl_allocator<U, kLabel, kAlign>& other) : m_RootReference(other.GetRootReference())
    {
    }

    T* allocate(size_t n)
    {
        return static_cast<T*>(malloc_internal(n * sizeof(T), kAlign, GetLabel(), kAllocateOptionNone, __FILE__,
                                               __LINE__));
    }
    void deallocate(T* p, size_t) { free_alloc_internal(p, GetLabel()); }

    MemLabelId GetLabel() const
    {
        MemLabelId label = {m_RootReference, kLabel};
        return label;
    }
    AllocationRootWithSalt GetRootReference() const { return m_RootReference; }

    template<typename U>
    bool operator==(const stl_allocator<U, kLabel, kAlign>& other) const
    {
        return m_RootReference.m_Salt == other.GetRootReference().m_Salt &&
               m_RootReference.m_RootReferenceIndex == other.GetRootReference().m_RootReferenceIndex;
    }
    template<typename U>
    bool operator!=(const stl_allocator<U, kLabel, kAlign>& other) const
    {
        return !(*this == other);
    }

private:
    AllocationRootWithSalt m_RootReference;
};

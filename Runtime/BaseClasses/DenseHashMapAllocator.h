#pragma once

#include <cstddef>
#include <new>

#include "Runtime/Allocator/STLAllocator.h"

// The engine's container allocator with the members the open-addressing
// tables of the sparsehash library ask for beyond the standard minimum.
template<typename T, MemLabelIdentifier kLabel>
class DenseHashMapAllocator : public stl_allocator<T, kLabel>
{
public:
    typedef T& reference;
    typedef const T& const_reference;
    template<typename U>
    struct rebind
    {
        typedef DenseHashMapAllocator<U, kLabel> other;
    };

    DenseHashMapAllocator() = default;
    template<typename U>
    DenseHashMapAllocator(const DenseHashMapAllocator<U, kLabel>& other) : stl_allocator<T, kLabel>(other)
    {
    }

    size_t max_size() const { return size_t(-1) / sizeof(T); }
    template<typename U, typename... Args>
    void construct(U* p, Args&&... args)
    {
        new (p) U(static_cast<Args&&>(args)...);
    }
    template<typename U>
    void destroy(U* p)
    {
        p->~U();
    }
};

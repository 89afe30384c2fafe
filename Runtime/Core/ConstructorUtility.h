#pragma once

#include <cstddef>
#include <new>
#include <type_traits>

// Explicit construction and destruction of elements in raw storage, for the
// containers that manage their own blocks. The loops are kept free of checks
// and out-of-line calls so that the optimiser can turn a construction of
// plain elements into one block fill and drop a destruction that does
// nothing.

// True when default construction of T runs no code: no user-provided default
// constructor in T, its bases or its members.
template<typename T>
struct has_trivial_constructor : std::integral_constant<bool, std::is_trivially_default_constructible<T>::value>
{
};

// Runs the destructor of count elements from first, first element first.
template<typename T>
inline void destruct_n(T* first, size_t count)
{
    if constexpr (!std::is_trivially_destructible<T>::value)
    {
        for (size_t i = 0; i != count; ++i)
            first[i].~T();
    }
    else
    {
        (void)first;
        (void)count;
    }
}

// Value-initialises count elements in place, in index order: a type with a
// constructor gets it (an empty one leaves the bytes as they were), a type
// without any constructor gets its members zeroed.
template<typename T>
inline void construct_n(T* first, size_t count)
{
    for (size_t i = 0; i != count; ++i)
        new (static_cast<void*>(first + i)) T();
}

// Copy-constructs count elements in place from one prototype, in index order.
template<typename T>
inline void construct_n(T* first, size_t count, const T& prototype)
{
    for (size_t i = 0; i != count; ++i)
        new (static_cast<void*>(first + i)) T(prototype);
}

// Copy-constructs count elements in place from a source range, in index
// order; plain types are copied as bytes.
template<typename T>
inline void copy_construct_n(T* destination, const T* source, size_t count)
{
    if constexpr (std::is_trivially_copy_constructible<T>::value)
    {
        if (count != 0)
            __builtin_memcpy(static_cast<void*>(destination), static_cast<const void*>(source), count * sizeof(T));
    }
    else
    {
        for (size_t i = 0; i != count; ++i)
            new (static_cast<void*>(destination + i)) T(source[i]);
    }
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/ConstructorUtility.h"
#include "Runtime/Core/ContainerAllocationFailure.h"
#include "Runtime/Logging/Assertions.h"

// How a resize that needs more room than the capacity chooses the new
// capacity.
enum ResizePolicy
{
    kResizeDoubling = 0,             // the larger of the requested size and twice the capacity
    kResizeDouble = kResizeDoubling, // older name of the same policy
    kResizeExact = 1                 // exactly the requested size
};

// The engine's growable contiguous array. Unlike the standard vector it
// carries its own memory label, relocates its elements bitwise (element types
// must survive a byte move), can borrow a block it does not own (the top bit
// of the capacity word says so) and grows exactly wherever the final size is
// known. Positions and indices are checked by assertions only.
template<typename T, size_t kAlign = alignof(T)>
class dynamic_array
{
public:
    typedef T value_type;
    typedef T* iterator;
    typedef const T* const_iterator;
    typedef T& reference;
    typedef const T& const_reference;
    typedef size_t size_type;

    static constexpr size_t kAlignment = kAlign;
    static constexpr size_t kBorrowedBit = ~(SIZE_MAX >> 1);
    static constexpr size_t kCapacityMask = SIZE_MAX >> 1;

    dynamic_array() : m_data(nullptr), m_label(SetCurrentMemoryOwner(kMemDynamicArray)), m_size(0), m_capacity(0) {}

    explicit dynamic_array(const MemLabelId& label)
        : m_data(nullptr), m_label(SetCurrentMemoryOwner(label)), m_size(0), m_capacity(0)
    {
    }

    // Plain element types are left uninitialised; others are
    // default-constructed.
    explicit dynamic_array(size_t n) : dynamic_array()
    {
        if (n > capacity())
            grow_to(n);
        if constexpr (!has_trivial_constructor<T>::value)
            construct_n(m_data, n);
        m_size = n;
    }

    dynamic_array(size_t n, const T& value) : dynamic_array() { resize_initialized(n, value, kResizeExact); }

    dynamic_array(const dynamic_array& other)
        : m_data(nullptr), m_label(SetCurrentMemoryOwner(other.m_label)), m_size(0), m_capacity(0)
    {
        copy_from(other);
    }

    dynamic_array(const dynamic_array& other, const MemLabelId& label)
        : m_data(nullptr), m_label(SetCurrentMemoryOwner(label)), m_size(0), m_capacity(0)
    {
        copy_from(other);
    }

    ~dynamic_array()
    {
        if (owns_data() && m_data != nullptr)
        {
            destruct_n(m_data, m_size);
            free_alloc_internal(m_data, m_label);
        }
    }

    // Keeps this array's label.
    dynamic_array& operator=(const dynamic_array& other)
    {
        if (this != &other)
            assign(other.begin(), other.end());
        return *this;
    }

    void assign(const T* first, const T* last)
    {
        const size_t count = static_cast<size_t>(last - first);
        destruct_n(m_data, m_size);
        m_size = 0;
        if (count > capacity())
            grow_to(count);
        copy_construct_n(m_data, first, count);
        m_size = count;
    }

    // Adopts [first, last) without owning it: it is never reallocated or
    // freed, and the first growth past its end copies the elements out.
    void assign_external(T* first, T* last)
    {
        clear();
        const size_t count = static_cast<size_t>(last - first);
        m_data = first;
        m_size = count;
        m_capacity = count | kBorrowedBit;
    }

    // As above with room up to capacityEnd: a fixed scratch buffer that code
    // appends into without allocating until it is full.
    void assign_external(T* first, T* last, T* capacityEnd)
    {
        clear();
        m_data = first;
        m_size = static_cast<size_t>(last - first);
        m_capacity = static_cast<size_t>(capacityEnd - first) | kBorrowedBit;
    }

    // Each owned block is booked to the allocation root of the array that
    // holds it afterwards; borrowed blocks belong to nobody's root.
    void swap(dynamic_array& other)
    {
        if (m_data != nullptr && owns_data())
            transfer_ownership(m_data, m_label, other.m_label.rootReference);
        if (other.m_data != nullptr && other.owns_data())
            transfer_ownership(other.m_data, other.m_label, m_label.rootReference);
        T* data = m_data;
        m_data = other.m_data;
        other.m_data = data;
        const MemLabelId label = m_label;
        m_label = other.m_label;
        other.m_label = label;
        const size_t size = m_size;
        m_size = other.m_size;
        other.m_size = size;
        const size_t capacityWord = m_capacity;
        m_capacity = other.m_capacity;
        other.m_capacity = capacityWord;
    }

    // Only while the array holds no block.
    void set_memory_label(const MemLabelId& label) { m_label = label; }
    const MemLabelId& get_memory_label() const { return m_label; }

    void reserve(size_t n)
    {
        if (n > capacity())
            grow_to(n);
    }

    // Sets the size without constructing or destroying anything; for plain
    // element types that are then filled through data().
    void resize_uninitialized(size_t n, ResizePolicy policy = kResizeExact)
    {
        if (n > capacity())
            grow_to(policy == kResizeDouble ? larger(n, 2 * capacity()) : n);
        m_size = n;
    }

    // Copy-constructs value into added slots or destroys the removed ones.
    // Shrinking keeps the capacity.
    void resize_initialized(size_t n, const T& value, ResizePolicy policy = kResizeExact)
    {
        if (n > capacity())
            grow_to(policy == kResizeDouble ? larger(n, 2 * capacity()) : n);
        if (n > m_size)
            construct_n(m_data + m_size, n - m_size, value);
        else
            destruct_n(m_data + n, m_size - n);
        m_size = n;
    }

    // Frees an owned block; a borrowed one is simply forgotten.
    void clear()
    {
        if (owns_data() && m_data != nullptr)
        {
            destruct_n(m_data, m_size);
            free_alloc_internal(m_data, m_label);
        }
        m_data = nullptr;
        m_size = 0;
        m_capacity = 0;
    }

    size_t size() const { return m_size; }
    size_t capacity() const { return m_capacity & kCapacityMask; }
    bool empty() const { return m_size == 0; }
    bool owns_data() const { return (m_capacity & kBorrowedBit) == 0; }

    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    T* data() { return m_data; }
    const T* data() const { return m_data; }

    T& operator[](size_t index)
    {
        Assert(index < m_size);
        return m_data[index];
    }
    const T& operator[](size_t index) const
    {
        Assert(index < m_size);
        return m_data[index];
    }
    T& front()
    {
        Assert(m_size != 0);
        return m_data[0];
    }
    const T& front() const
    {
        Assert(m_size != 0);
        return m_data[0];
    }
    T& back()
    {
        Assert(m_size != 0);
        return m_data[m_size - 1];
    }
    const T& back() const
    {
        Assert(m_size != 0);
        return m_data[m_size - 1];
    }

    // The value must not lie inside this array: growth may move the block.
    void push_back(const T& value)
    {
        AssertMsg(&value < m_data || &value >= m_data + m_size, "push_back of an element of the array itself");
        if (m_size + 1 > capacity())
            grow();
        new (static_cast<void*>(m_data + m_size)) T(value);
        ++m_size;
    }

    T& push_back_construct()
    {
        if (m_size + 1 > capacity())
            grow();
        T* element = new (static_cast<void*>(m_data + m_size)) T();
        ++m_size;
        return *element;
    }

    // The append growth step: twice the capacity, or 1 from nothing.
    void grow()
    {
        const size_t c = capacity();
        grow_to(c == 0 ? 1 : 2 * c);
    }

    T* insert(T* pos, const T& value) { return insert(pos, static_cast<size_t>(1), value); }

    T* insert(T* pos, const T* first, const T* last)
    {
        const size_t count = static_cast<size_t>(last - first);
        T* gap = open_gap(pos, count);
        copy_construct_n(gap, first, count);
        return gap;
    }

    T* insert(T* pos, size_t count, const T& value)
    {
        T* gap = open_gap(pos, count);
        construct_n(gap, count, value);
        return gap;
    }

    T* erase(T* pos) { return erase(pos, pos + 1); }

    T* erase(T* first, T* last)
    {
        Assert(m_data <= first && first <= last && last <= m_data + m_size);
        const size_t count = static_cast<size_t>(last - first);
        destruct_n(first, count);
        const size_t tail = static_cast<size_t>(end() - last);
        if (tail != 0)
            memmove(static_cast<void*>(first), static_cast<const void*>(last), tail * sizeof(T));
        m_size -= count;
        return first;
    }

private:
    static size_t larger(size_t a, size_t b) { return a > b ? a : b; }

    void copy_from(const dynamic_array& other)
    {
        if (other.m_size == 0)
            return;
        grow_to(other.m_size);
        copy_construct_n(m_data, other.m_data, other.m_size);
        m_size = other.m_size;
    }

    // Makes room for count elements at pos and returns the (possibly moved)
    // gap; the tail moves up with one byte move.
    T* open_gap(T* pos, size_t count)
    {
        Assert(m_data <= pos && pos <= m_data + m_size);
        const size_t index = static_cast<size_t>(pos - m_data);
        if (count == 0)
            return m_data + index;
        const size_t needed = m_size + count;
        if (needed > capacity())
            grow_to(larger(needed, 2 * capacity()));
        T* gap = m_data + index;
        const size_t tail = m_size - index;
        if (tail != 0)
            memmove(static_cast<void*>(gap + count), static_cast<const void*>(gap), tail * sizeof(T));
        m_size = needed;
        return gap;
    }

    // Every growth comes here. Elements move bitwise with the block; a
    // borrowed block is copied out and left untouched.
    __attribute__((noinline)) void grow_to(size_t newCapacity)
    {
        const size_t bytes =
            newCapacity > kCapacityMask ? static_cast<size_t>(-1) : ContainerByteSize(newCapacity, sizeof(T));
        T* block;
        if (owns_data())
        {
            block = static_cast<T*>(
                realloc_internal(m_data, bytes, kAlign, m_label, kAllocateOptionNone, __FILE__, __LINE__));
            if (block == nullptr)
                FatalContainerAllocationFailure(m_label, bytes, __FILE__, __LINE__);
        }
        else
        {
            block = static_cast<T*>(malloc_internal(bytes, kAlign, m_label, kAllocateOptionNone, __FILE__, __LINE__));
            if (block == nullptr)
                FatalContainerAllocationFailure(m_label, bytes, __FILE__, __LINE__);
            if (m_size != 0)
                memcpy(static_cast<void*>(block), static_cast<const void*>(m_data), m_size * sizeof(T));
        }
        m_data = block;
        m_capacity = newCapacity;
    }

    T* m_data;
    MemLabelId m_label;
    size_t m_size;
    size_t m_capacity; // top bit: the block is borrowed
};

// Finds value in [first, last), sorted ascending by operator<. Returns the
// first element equal to it, or null when there is none.
template<typename T>
const T* BinarySearch(const T* first, const T* last, const T& value)
{
    size_t count = static_cast<size_t>(last - first);
    while (count > 0)
    {
        const size_t half = count >> 1;
        if (first[half] < value)
        {
            first += half + 1;
            count -= half + 1;
        }
        else
        {
            count = half;
        }
    }
    if (first != last && *first == value)
        return first;
    return nullptr;
}

template<typename T>
T* BinarySearch(T* first, T* last, const T& value)
{
    return const_cast<T*>(BinarySearch(static_cast<const T*>(first), static_cast<const T*>(last), value));
}

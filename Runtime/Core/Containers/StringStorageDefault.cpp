#include "Runtime/Core/Containers/StringStorageDefault.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"

namespace core
{
// Every block of a string reports this allocation site.
static const char* const kStringStorageSource = "Runtime/Core/Containers/StringStorageDefault";

// A string has no state without storage: a request the memory manager
// refuses stops the program with the label and the size rather than
// writing through null.
static void StringAllocationFailed(size_t characters, size_t characterSize, const MemLabelId& label)
{
    char message[256];
    snprintf(message, sizeof(message),
             "Could not allocate memory for a string of %zu characters (%zu bytes each) under label %s", characters,
             characterSize, GetMemLabelName(label.identifier));
    FatalErrorString(message);
    abort();
}

// Bytes of a block of n characters and its terminator; n never exceeds
// max_size(), so the product cannot wrap.
template<typename TChar>
static size_t BlockBytes(size_t n, const MemLabelId& label)
{
    if (n > StringStorageDefault<TChar>::max_size())
        StringAllocationFailed(n, sizeof(TChar), label);
    return (n + 1) * sizeof(TChar);
}

template<typename TChar>
TChar* StringStorageDefault<TChar>::allocate_block(size_type n)
{
    void* block = malloc_internal(BlockBytes<TChar>(n, m_label), 16, m_label, kAllocateOptionNone, kStringStorageSource,
                                  __LINE__);
    if (block == nullptr)
        StringAllocationFailed(n, sizeof(TChar), m_label);
    return static_cast<TChar*>(block);
}

template<typename TChar>
void StringStorageDefault<TChar>::free_block(TChar* block)
{
    free_alloc_internal(block, m_label);
}

template<typename TChar>
void StringStorageDefault<TChar>::reallocate(size_type n)
{
    const size_type internalCapacity = get_internal_capacity();
    if (m_data == nullptr)
    {
        if (n <= internalCapacity)
            return;
        TChar* block = allocate_block(n);
        memcpy(block, m_internal, (m_size + 1) * sizeof(TChar));
        m_data = block;
        m_capacity = n;
    }
    else if (m_capacity != 0)
    {
        if (n > internalCapacity)
        {
            void* block = realloc_internal(m_data, BlockBytes<TChar>(n, m_label), 16, m_label, kAllocateOptionNone,
                                           kStringStorageSource, __LINE__);
            if (block == nullptr)
                StringAllocationFailed(n, sizeof(TChar), m_label);
            m_data = static_cast<TChar*>(block);
            m_capacity = n;
        }
        else
        {
            TChar* block = m_data;
            m_data = nullptr;
            memcpy(m_internal, block, (m_size + 1) * sizeof(TChar));
            free_block(block);
        }
    }
    else
    {
        // External characters are copied, never written; their terminator
        // is not relied upon.
        const TChar* external = m_data;
        if (n <= internalCapacity)
        {
            m_data = nullptr;
            memcpy(m_internal, external, m_size * sizeof(TChar));
        }
        else
        {
            TChar* block = allocate_block(n);
            memcpy(block, external, m_size * sizeof(TChar));
            m_data = block;
            m_capacity = n;
        }
        owned_data()[m_size] = 0;
    }
}

template<typename TChar>
TChar* StringStorageDefault<TChar>::resize_uninitialized(size_type n)
{
    if (capacity() < n)
        reallocate(n);
    else
        make_owned();
    set_size(n);
    return owned_data();
}

template<typename TChar>
void StringStorageDefault<TChar>::assign(const TChar* s, size_type n)
{
    if (owns_data())
    {
        TChar* current = owned_data();
        if (s >= current && s < current + m_size)
        {
            // A part of the string's own text: move it down in place.
            const size_type k = n < m_size ? n : m_size;
            if (s != current)
                memmove(current, s, k * sizeof(TChar));
            set_size(k);
            return;
        }
        if (capacity() >= n)
        {
            if (n != 0) // an empty source may be a null pointer
                memcpy(current, s, n * sizeof(TChar));
            set_size(n);
            return;
        }
        if (m_data != nullptr)
            free_block(m_data);
    }
    if (n > get_internal_capacity())
    {
        m_data = allocate_block(n);
        m_capacity = n;
    }
    else
    {
        m_data = nullptr;
    }
    memcpy(owned_data(), s, n * sizeof(TChar));
    set_size(n);
}

template<typename TChar>
void StringStorageDefault<TChar>::assign(const StringStorageDefault& other)
{
    if (this == &other)
        return;
    if (other.is_external())
    {
        refer_to(other.m_data, other.m_size);
        return;
    }
    assign(other.c_str(), other.m_size);
}

template<typename TChar>
void StringStorageDefault<TChar>::replace(size_type pos, size_type n, const TChar* src, size_type len)
{
    AssertMsg(pos <= m_size, "a string edit at a position past the end of the string");
    make_owned();
    if (n > m_size - pos)
        n = m_size - pos;

    // A source inside the string would be moved by the edit: copy it first,
    // on the stack when it is small.
    enum
    {
        kStackBytes = 2000
    };
    alignas(TChar) char stackCopy[kStackBytes];
    void* heapCopy = nullptr;
    const TChar* current = owned_data();
    if (src != nullptr && len != 0 && src >= current && src <= current + m_size)
    {
        const size_t bytes = len * sizeof(TChar);
        void* copy = stackCopy;
        if (bytes + alignof(TChar) - 1 >= kStackBytes)
        {
            heapCopy = malloc_internal(bytes, alignof(TChar), kMemTempAlloc, kAllocateOptionNone, kStringStorageSource,
                                       __LINE__);
            if (heapCopy == nullptr)
                StringAllocationFailed(len, sizeof(TChar), kMemTempAlloc);
            copy = heapCopy;
        }
        memcpy(copy, src, bytes);
        src = static_cast<const TChar*>(copy);
    }

    const size_type tail = m_size - pos - n;
    if (n > len)
    {
        TChar* data = owned_data();
        memmove(data + pos + len, data + pos + n, tail * sizeof(TChar));
    }
    const size_type newSize = m_size - n + len;
    if (capacity() < newSize)
        grow(newSize);
    set_size(newSize);
    TChar* data = owned_data();
    if (n < len)
        memmove(data + pos + len, data + pos + n, tail * sizeof(TChar));
    if (src != nullptr)
        memcpy(data + pos, src, len * sizeof(TChar));

    if (heapCopy != nullptr)
        free_alloc_internal(heapCopy, kMemTempAlloc);
}

template<typename TChar>
void StringStorageDefault<TChar>::swap(StringStorageDefault& other)
{
    if (this == &other)
        return;
    if (m_label.identifier == other.m_label.identifier && m_data != nullptr && other.m_data != nullptr)
    {
        // Blocks change hands only between strings of one allocator; the
        // profiler books each block under the root of its new holder.
        if (m_capacity != 0)
            transfer_ownership(m_data, m_label, other.m_label.rootReference);
        if (other.m_capacity != 0)
            transfer_ownership(other.m_data, other.m_label, m_label.rootReference);
        TChar* data = m_data;
        m_data = other.m_data;
        other.m_data = data;
        const size_type size = m_size;
        m_size = other.m_size;
        other.m_size = size;
        const size_type capacity = m_capacity;
        m_capacity = other.m_capacity;
        other.m_capacity = capacity;
        return;
    }
    StringStorageDefault temporary(kMemTempAlloc);
    temporary.assign(*this);
    assign(other);
    other.assign(temporary);
}

template class StringStorageDefault<char>;
template class StringStorageDefault<wchar_t>;
} // namespace core

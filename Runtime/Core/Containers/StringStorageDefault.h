#pragma once

#include <cstddef>

#include "Runtime/Allocator/MemoryLabels.h"

namespace core
{
// The representation under core::basic_string. A string is in one of three
// states, told apart by m_data and m_capacity alone:
//   inline:   m_data null; the text and its terminator live in m_internal.
//   heap:     m_data is an owned block of m_capacity + 1 characters.
//   external: m_data points at characters owned elsewhere; m_capacity is 0.
// The storage never writes into or frees external characters: every member
// that changes the text first moves it into storage of its own.
//
// The record holds no pointer into itself, so a string survives being moved
// bytewise, as the engine's containers do when they grow.
template<typename TChar>
class StringStorageDefault
{
public:
    typedef TChar value_type;
    typedef size_t size_type;

    static constexpr size_type npos = static_cast<size_type>(-1);

    // 16 bytes of text for char (15 characters and the terminator), eight
    // characters for the wider types.
    enum
    {
        kInternalBufferLength = sizeof(TChar) == 1 ? 16 : 8
    };

    static constexpr size_type get_internal_capacity() { return kInternalBufferLength - 1; }
    static constexpr size_type max_size() { return npos / sizeof(TChar) - 1; }

    explicit StringStorageDefault(const MemLabelId& label) : m_data(nullptr), m_size(0), m_label(label)
    {
        m_internal[0] = 0;
    }
    ~StringStorageDefault()
    {
        if (m_data != nullptr && m_capacity != 0)
            free_block(m_data);
    }

    StringStorageDefault(const StringStorageDefault&) = delete;
    StringStorageDefault& operator=(const StringStorageDefault&) = delete;

    const TChar* c_str() const { return m_data != nullptr ? m_data : m_internal; }
    size_type size() const { return m_size; }
    size_type capacity() const
    {
        if (m_data == nullptr)
            return get_internal_capacity();
        return m_capacity != 0 ? m_capacity : m_size;
    }
    bool owns_data() const { return m_data == nullptr || m_capacity != 0; }
    const MemLabelId& get_memory_label() const { return m_label; }

    // Moves the text into storage of capacity n (n >= size()): inline up to
    // the internal capacity, otherwise a block of exactly n characters.
    void reallocate(size_type n);
    // Replaces the text by n characters at s, reusing the current storage
    // when it is owned and large enough.
    void assign(const TChar* s, size_type n);
    // Copies another string's text, or refers to its characters when they
    // are external.
    void assign(const StringStorageDefault& other);
    // Replaces n characters at pos by len characters from src; with a null
    // src the caller fills the len characters at pos itself.
    void replace(size_type pos, size_type n, const TChar* src, size_type len);
    // Exchanges the texts; each string keeps its label.
    void swap(StringStorageDefault& other);

protected:
    bool is_external() const { return m_data != nullptr && m_capacity == 0; }
    // Called before any change of the text.
    void make_owned()
    {
        if (is_external())
            reallocate(m_size);
    }
    // The writable characters; only for a string that owns its storage.
    TChar* owned_data() { return m_data != nullptr ? m_data : m_internal; }
    void set_size(size_type n)
    {
        m_size = n;
        owned_data()[n] = 0;
    }
    // Sets the size to n, growing to exactly n when the capacity is short
    // and taking ownership of external characters; the added characters are
    // not initialised. Returns the characters.
    TChar* resize_uninitialized(size_type n);
    // Growth of appends, inserts and replaces: at least doubles the capacity.
    void grow(size_type needed)
    {
        const size_type doubled = capacity() * 2;
        reallocate(doubled > needed ? doubled : needed);
    }
    void release()
    {
        if (m_data != nullptr && m_capacity != 0)
            free_block(m_data);
        m_data = nullptr;
        m_internal[0] = 0;
        m_size = 0;
    }
    void refer_to(const TChar* s, size_type n)
    {
        if (m_data != nullptr && m_capacity != 0)
            free_block(m_data);
        m_data = const_cast<TChar*>(s);
        m_capacity = 0;
        m_size = n;
    }

private:
    TChar* allocate_block(size_type n);
    void free_block(TChar* block);

    TChar* m_data;
    union
    {
        size_type m_capacity;
        TChar m_internal[kInternalBufferLength];
    };
    size_type m_size;
    MemLabelId m_label;
};

extern template class StringStorageDefault<char>;
extern template class StringStorageDefault<wchar_t>;
} // namespace core

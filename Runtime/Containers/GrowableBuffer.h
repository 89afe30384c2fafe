#pragma once

#include <cstddef>
#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"

// A labelled byte buffer that typed values are appended to, each at its
// natural alignment, and read back from in the same order through a read
// position the reader keeps. It grows by at least the grow step, so long
// streams of small records reallocate rarely. The storage is 64-byte
// aligned, which makes an offset aligned for T an address aligned for T.
class GrowableBuffer
{
public:
    enum
    {
        kStorageAlignment = 64
    };

    GrowableBuffer(const MemLabelId& label, size_t initialSize, size_t growStep);
    GrowableBuffer(const GrowableBuffer& other);
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;
    ~GrowableBuffer();

    // Grows the storage for a write that occupies the bytes [from, to).
    void EnlargeBuffer(size_t from, size_t to);

    size_t capacity() const { return m_Capacity; }
    size_t size() const { return m_Size; }
    unsigned char* data() { return m_Data; }
    const unsigned char* data() const { return m_Data; }
    const MemLabelId& GetMemoryLabel() const { return m_Label; }

    // Empties the buffer and keeps its storage.
    void clear() { m_Size = 0; }

    template<typename T>
    void WriteValueType(const T& value)
    {
        WriteBytes(&value, sizeof(T), alignof(T));
    }

    template<typename T>
    void WriteArrayType(const T* values, size_t count)
    {
        WriteBytes(values, sizeof(T) * count, alignof(T));
    }

    // Reads do not check the position against the size.
    template<typename T>
    T ReadValueType(size_t& readPos) const
    {
        readPos = AlignOffset(readPos, alignof(T));
        T value;
        memcpy(static_cast<void*>(&value), m_Data + readPos, sizeof(T));
        readPos += sizeof(T);
        return value;
    }

private:
    static size_t AlignOffset(size_t offset, size_t align) { return (offset + align - 1) & ~(align - 1); }

    void WriteBytes(const void* bytes, size_t length, size_t align)
    {
        const size_t start = AlignOffset(m_Size, align);
        const size_t end = start + length;
        if (m_Capacity < end)
            EnlargeBuffer(start, end);
        m_Size = end;
        if (length != 0)
            memcpy(m_Data + start, bytes, length);
    }

    MemLabelId m_Label;
    unsigned char* m_Data;
    size_t m_Capacity;
    size_t m_Size;
    size_t m_GrowStep;
};

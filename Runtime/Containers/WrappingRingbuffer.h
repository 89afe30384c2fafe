#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// Passes variable-length blocks from one writer thread to one reader thread
// without locks, keeping every block contiguous: a block that does not fit
// before the end of the storage is placed at its start, and the reader
// follows the writer there. Positions are offsets in the storage. While the
// wrap count is 1 the data runs from the read position to the wrap end and
// then from 0 to the write position; otherwise from the read position to
// the write position.
//
// The reader reads blocks of the lengths that were written, in the same
// order; a block may be written or read only when the whole of it is
// granted.
class WrappingRingbuffer
{
public:
    // The capacity is size rounded up to a power of two; a size of 0 gives 1
    // byte and sizes above 2^31 give 2^31 bytes.
    WrappingRingbuffer(const MemLabelId& label, size_t size);
    ~WrappingRingbuffer();

    // Where a block of *amount bytes would go; *amount becomes the smaller
    // of the request and the room there.
    void* WritePtr(size_t* amount) const;
    void WritePtrUpdate(void* ptr, size_t amount);
    // Where the next block is; *amount becomes the smaller of the request
    // and the bytes available there.
    const void* ReadPtr(size_t* amount) const;
    void ReadPtrUpdate(const void* ptr, size_t amount);

    size_t GetSize() const { return m_Size; }
    const uint8_t* GetStorage() const { return m_Data; }

    WrappingRingbuffer(const WrappingRingbuffer&) = delete;
    WrappingRingbuffer& operator=(const WrappingRingbuffer&) = delete;

private:
    template<typename T>
    static T Load(const volatile T& value)
    {
        return atomic_load_explicit(&value, Kavex::memory_order_seq_cst);
    }

    uint8_t* m_Data;
    bool m_OwnsStorage;
    MemLabelId m_Label;
    uint32_t m_Size;
    volatile uint32_t m_ReadPosition;
    volatile uint32_t m_WritePosition;
    volatile int32_t m_WrapCount;
    volatile uint32_t m_WrapEnd;
};

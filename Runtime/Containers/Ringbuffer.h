#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// A lock-free byte ring between one writer thread and one reader thread.
// The capacity is a power of two and the two counters run free (modulo
// 2^32), so all bytes are usable and positions are masks of the counters.
// Each side copies its bytes before it moves its own counter with a
// full-barrier atomic add; a span handed out by WritePtr or ReadPtr stays
// the caller's until it publishes or consumes it.
class Ringbuffer
{
public:
    // The capacity is size rounded up to a power of two; a size of 0 gives 1
    // byte and sizes above 2^31 give 2^31 bytes.
    Ringbuffer(const MemLabelId& label, size_t size);
    ~Ringbuffer();

    // Where the next bytes go; *amount becomes the smaller of the request
    // and the contiguous free bytes there.
    void* WritePtr(size_t* amount) const;
    void WritePtrUpdate(void* ptr, size_t amount);
    // Where the next stored bytes are; *amount becomes the smaller of the
    // request and the contiguous stored bytes there.
    // Publishes a stretch too short for a value as padding that the reader
    // skips. The reader can tell padding from data only where the stretch
    // runs to the end of the storage; anywhere else nothing is published and
    // the result is false.
    bool WritePadding(void* ptr, size_t amount);
    const void* ReadPtr(size_t* amount) const;
    void ReadPtrUpdate(const void* ptr, size_t amount);

    size_t GetFreeSize() const { return m_Size - Stored(); }
    size_t GetAvailableSize() const { return Stored(); }
    size_t GetSize() const { return m_Size; }
    const uint8_t* GetStorage() const { return m_Data; }

    static uint32_t RoundUpSize(size_t size);

    Ringbuffer(const Ringbuffer&) = delete;
    Ringbuffer& operator=(const Ringbuffer&) = delete;

protected:
    uint32_t LoadRead() const { return atomic_load_explicit(&m_Read, Kavex::memory_order_seq_cst); }
    uint32_t LoadWrite() const { return atomic_load_explicit(&m_Write, Kavex::memory_order_seq_cst); }
    uint32_t Stored() const { return LoadWrite() - LoadRead(); }

    uint8_t* m_Data;
    bool m_OwnsStorage;
    MemLabelId m_Label;
    uint32_t m_Size;
    volatile uint32_t m_Read;
    volatile uint32_t m_Write;
};

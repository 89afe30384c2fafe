#include "Runtime/Threads/MultiWriterSingleReaderAtomicCircularBuffer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

struct AtomicCircularBufferHandle
{
    int32_t size;
};

MultiWriterSingleReaderAtomicCircularBuffer::MultiWriterSingleReaderAtomicCircularBuffer(int capacity)
    : m_Buffer(nullptr), m_BufferEnd(nullptr), m_Capacity(0), m_ReadOffset(0), m_CommittedOffset(0),
      m_ReserveOffset(0)
{
    // The offsets are reduced with capacity - 1.
    if (capacity < 4 || (capacity & (capacity - 1)) != 0)
    {
        ErrorString("MultiWriterSingleReaderAtomicCircularBuffer: the capacity must be a power of two of at least 4 bytes");
        return;
    }
    void* storage = nullptr;
    if (posix_memalign(&storage, 16, static_cast<size_t>(capacity)) != 0)
        return;
    m_Buffer = static_cast<unsigned char*>(storage);
    m_BufferEnd = m_Buffer + capacity;
    m_Capacity = capacity;
}

MultiWriterSingleReaderAtomicCircularBuffer::~MultiWriterSingleReaderAtomicCircularBuffer()
{
    free(m_Buffer);
}

AtomicCircularBufferHandle* MultiWriterSingleReaderAtomicCircularBuffer::ReserveSpaceForData(int size)
{
    if (size < 0 || size > m_Capacity - 4)
        return nullptr;
    const int need = RecordSize(size);
    const int mask = m_Capacity - 1;
    for (;;)
    {
        int write = atomic_load_explicit(&m_ReserveOffset, Kavex::memory_order_relaxed);
        const int read = atomic_load_explicit(&m_ReadOffset, Kavex::memory_order_acquire);
        const int free = read > write ? read - write : m_Capacity - write + read;
        if (need > free - 4)
            return nullptr;
        const int next = (write + need) & mask;
        if (atomic_compare_exchange_strong_explicit(&m_ReserveOffset, &write, next, Kavex::memory_order_seq_cst,
                                                    Kavex::memory_order_seq_cst))
        {
            AtomicCircularBufferHandle* handle = reinterpret_cast<AtomicCircularBufferHandle*>(m_Buffer + write);
            handle->size = size;
            return handle;
        }
    }
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyIn(unsigned char* destination, const unsigned char* source,
                                                         int size)
{
    if (destination >= m_BufferEnd)
    {
        memcpy(m_Buffer + (destination - m_BufferEnd), source, size);
        return;
    }
    const int first = static_cast<int>(m_BufferEnd - destination) < size ? static_cast<int>(m_BufferEnd - destination) : size;
    memcpy(destination, source, first);
    if (size > first)
        memcpy(m_Buffer, source + first, size - first);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyOut(unsigned char* destination, const unsigned char* source,
                                                          int size) const
{
    if (source >= m_BufferEnd)
    {
        memcpy(destination, m_Buffer + (source - m_BufferEnd), size);
        return;
    }
    const int first = static_cast<int>(m_BufferEnd - source) < size ? static_cast<int>(m_BufferEnd - source) : size;
    memcpy(destination, source, first);
    if (size > first)
        memcpy(destination + first, m_Buffer, size - first);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyDataToBuffer(AtomicCircularBufferHandle* handle,
                                                                   const unsigned char* source, int offset, int size)
{
    // A copy outside the reserved payload would overwrite the records that
    // follow it.
    if (offset < 0 || size < 0 || size > handle->size - offset)
    {
        ErrorString("MultiWriterSingleReaderAtomicCircularBuffer: a copy reaches outside the reserved payload");
        return;
    }
    CopyIn(reinterpret_cast<unsigned char*>(handle) + 4 + offset, source, size);
}

void MultiWriterSingleReaderAtomicCircularBuffer::CopyDataAndMakeAvailableForRead(AtomicCircularBufferHandle* handle,
                                                                                  const unsigned char* source,
                                                                                  int offset, int size)
{
    if (source != nullptr && size > 0)
        CopyDataToBuffer(handle, source, offset, size);

    const int mask = m_Capacity - 1;
    const int recordSize = RecordSize(handle->size);
    const int handleOffset = static_cast<int>(reinterpret_cast<unsigned char*>(handle) - m_Buffer);
    int committed = atomic_load_explicit(&m_CommittedOffset, Kavex::memory_order_acquire);
    for (;;)
    {
        // Records become visible in reservation order: wait for the writers
        // that reserved before this one.
        while (committed != handleOffset)
        {
            timespec pause = {0, 1000};
            nanosleep(&pause, nullptr);
            committed = atomic_load_explicit(&m_CommittedOffset, Kavex::memory_order_acquire);
        }
        if (atomic_compare_exchange_strong_explicit(&m_CommittedOffset, &committed, (committed + recordSize) & mask,
                                                    Kavex::memory_order_seq_cst, Kavex::memory_order_seq_cst))
            return;
    }
}

int MultiWriterSingleReaderAtomicCircularBuffer::GetNextPayloadSize() const
{
    const int read = atomic_load_explicit(&m_ReadOffset, Kavex::memory_order_relaxed);
    if (read == atomic_load_explicit(&m_CommittedOffset, Kavex::memory_order_acquire))
        return 0;
    return reinterpret_cast<const AtomicCircularBufferHandle*>(m_Buffer + read)->size;
}

bool MultiWriterSingleReaderAtomicCircularBuffer::ReadNextPayload(unsigned char* destination, int destinationCapacity)
{
    const int read = atomic_load_explicit(&m_ReadOffset, Kavex::memory_order_relaxed);
    if (read == atomic_load_explicit(&m_CommittedOffset, Kavex::memory_order_acquire))
        return false;
    const int size = reinterpret_cast<const AtomicCircularBufferHandle*>(m_Buffer + read)->size;
    const int rounded = (size + 3) & ~3;
    const int next = (read + rounded + 4) & (m_Capacity - 1);
    if (size > destinationCapacity)
    {
        atomic_store_explicit(&m_ReadOffset, next, Kavex::memory_order_release);
        char message[160];
        snprintf(message, sizeof(message),
                 "MultiWriterSingleReaderAtomicCircularBuffer: dropped a payload of %d bytes that does not fit a "
                 "destination of %d bytes",
                 size, destinationCapacity);
        ErrorString(message);
        return false;
    }
    // The padding is copied as well, as far as the destination has room.
    const int copy = rounded < destinationCapacity ? rounded : destinationCapacity;
    CopyOut(destination, m_Buffer + read + 4, copy);
    atomic_store_explicit(&m_ReadOffset, next, Kavex::memory_order_release);
    return true;
}

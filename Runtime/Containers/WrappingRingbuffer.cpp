#include "Runtime/Containers/WrappingRingbuffer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/Ringbuffer.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

WrappingRingbuffer::WrappingRingbuffer(const MemLabelId& label, size_t size)
    : m_Data(nullptr), m_OwnsStorage(true), m_Label(label), m_Size(Ringbuffer::RoundUpSize(size)), m_ReadPosition(0),
      m_WritePosition(0), m_WrapCount(0), m_WrapEnd(0)
{
    m_Data = static_cast<uint8_t*>(KAVEX_MALLOC_ALIGNED(m_Label, m_Size, 16));
}

WrappingRingbuffer::~WrappingRingbuffer()
{
    if (m_OwnsStorage)
        KAVEX_FREE(m_Label, m_Data);
}

void* WrappingRingbuffer::WritePtr(size_t* amount) const
{
    const size_t request = *amount;
    const int32_t wrapCount = Load(m_WrapCount);
    const uint32_t write = Load(m_WritePosition);
    const uint32_t read = Load(m_ReadPosition);

    size_t room;
    uint32_t position = write;
    if (wrapCount != 0)
    {
        // One byte always stays free before the reader, which has not yet
        // followed to the start.
        room = write < read ? read - write - 1 : 0;
    }
    else if (read > write)
        room = 0;
    else
    {
        const size_t endRoom = m_Size - write;
        const size_t startRoom = read < write ? read : m_Size; // the whole storage when empty
        room = endRoom;
        if (endRoom < request && startRoom >= request)
        {
            position = 0;
            room = startRoom;
        }
    }
    *amount = request < room ? request : room;
    return m_Data + position;
}

void WrappingRingbuffer::WritePtrUpdate(void* ptr, size_t amount)
{
    const uint32_t position = static_cast<uint32_t>(static_cast<uint8_t*>(ptr) - m_Data);
    const uint32_t write = Load(m_WritePosition);
    if (position == 0 && write != 0)
    {
        // The wrap end and the zero write position are in place before the
        // wrap count tells the reader to look at them.
        atomic_store_explicit(&m_WrapEnd, write, Kavex::memory_order_seq_cst);
        atomic_store_explicit(&m_WritePosition, 0u, Kavex::memory_order_seq_cst);
        atomic_fetch_add_explicit(&m_WrapCount, 1, Kavex::memory_order_seq_cst);
    }
    atomic_fetch_add_explicit(&m_WritePosition, static_cast<uint32_t>(amount), Kavex::memory_order_seq_cst);
}

const void* WrappingRingbuffer::ReadPtr(size_t* amount) const
{
    const uint32_t read = Load(m_ReadPosition);
    // The wrap count and the write position must belong together: a write
    // position read after a restart the wrap count does not show yet would
    // make the start of the storage look like data after the read position.
    // Only the writer raises the count, so reading it unchanged on both
    // sides of the write position proves the pair consistent.
    int32_t wrapCount;
    uint32_t write;
    do
    {
        wrapCount = Load(m_WrapCount);
        write = Load(m_WritePosition);
    } while (wrapCount != Load(m_WrapCount));

    size_t available;
    uint32_t position = read;
    if (wrapCount != 0)
    {
        const uint32_t wrapEnd = Load(m_WrapEnd);
        if (read < wrapEnd || write == 0)
            available = wrapEnd > read ? wrapEnd - read : 0;
        else
        {
            // Everything before the wrap end is read: follow the writer.
            position = 0;
            available = write;
        }
    }
    else
        available = read < write ? write - read : 0;

    *amount = *amount < available ? *amount : available;
    return m_Data + position;
}

void WrappingRingbuffer::ReadPtrUpdate(const void* ptr, size_t amount)
{
    const uint32_t position = static_cast<uint32_t>(static_cast<const uint8_t*>(ptr) - m_Data);
    const uint32_t read = Load(m_ReadPosition);
    if (position == 0 && read != 0)
    {
        atomic_store_explicit(&m_ReadPosition, 0u, Kavex::memory_order_seq_cst);
        atomic_fetch_sub_explicit(&m_WrapCount, 1, Kavex::memory_order_seq_cst);
    }
    atomic_fetch_add_explicit(&m_ReadPosition, static_cast<uint32_t>(amount), Kavex::memory_order_seq_cst);
}

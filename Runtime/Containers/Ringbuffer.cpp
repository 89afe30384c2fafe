#include "Runtime/Containers/Ringbuffer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

uint32_t Ringbuffer::RoundUpSize(size_t size)
{
    const size_t kLargest = size_t(1) << 31;
    if (size <= 1)
        return 1;
    if (size >= kLargest)
        return static_cast<uint32_t>(kLargest);
    // 1 << the highest set bit of 2 * size - 1.
    const size_t bits = 2 * size - 1;
    return static_cast<uint32_t>(size_t(1) << (63 - __builtin_clzll(bits)));
}

Ringbuffer::Ringbuffer(const MemLabelId& label, size_t size)
    : m_Data(nullptr), m_OwnsStorage(true), m_Label(label), m_Size(RoundUpSize(size)), m_Read(0), m_Write(0)
{
    m_Data = static_cast<uint8_t*>(KAVEX_MALLOC_ALIGNED(m_Label, m_Size, 16));
}

Ringbuffer::~Ringbuffer()
{
    if (m_OwnsStorage)
        KAVEX_FREE(m_Label, m_Data);
}

void* Ringbuffer::WritePtr(size_t* amount) const
{
    const uint32_t write = LoadWrite();
    const uint32_t position = write & (m_Size - 1);
    size_t granted = *amount;
    const size_t toEnd = m_Size - position;
    const size_t free = m_Size - (write - LoadRead());
    if (granted > toEnd)
        granted = toEnd;
    if (granted > free)
        granted = free;
    *amount = granted;
    return m_Data + position;
}

void Ringbuffer::WritePtrUpdate(void*, size_t amount)
{
    atomic_fetch_add_explicit(&m_Write, static_cast<uint32_t>(amount), Kavex::memory_order_seq_cst);
}

bool Ringbuffer::WritePadding(void* ptr, size_t amount)
{
    if (static_cast<uint8_t*>(ptr) + amount != m_Data + m_Size)
        return false;
    WritePtrUpdate(ptr, amount);
    return true;
}

const void* Ringbuffer::ReadPtr(size_t* amount) const
{
    const uint32_t read = LoadRead();
    const uint32_t position = read & (m_Size - 1);
    size_t granted = *amount;
    const size_t toEnd = m_Size - position;
    const size_t stored = LoadWrite() - read;
    if (granted > toEnd)
        granted = toEnd;
    if (granted > stored)
        granted = stored;
    *amount = granted;
    return m_Data + position;
}

void Ringbuffer::ReadPtrUpdate(const void*, size_t amount)
{
    atomic_fetch_add_explicit(&m_Read, static_cast<uint32_t>(amount), Kavex::memory_order_seq_cst);
}

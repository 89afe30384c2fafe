#include "Runtime/Containers/GrowableBuffer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/ContainerAllocationFailure.h"

GrowableBuffer::GrowableBuffer(const MemLabelId& label, size_t initialSize, size_t growStep)
    : m_Label(label), m_Data(nullptr), m_Capacity(initialSize), m_Size(0), m_GrowStep(growStep)
{
    m_Data = static_cast<unsigned char*>(
        malloc_internal(initialSize, kStorageAlignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Data == nullptr)
        FatalContainerAllocationFailure(m_Label, initialSize, __FILE__, __LINE__);
}

GrowableBuffer::GrowableBuffer(const GrowableBuffer& other)
    : m_Label(other.m_Label), m_Data(nullptr), m_Capacity(other.m_Capacity), m_Size(other.m_Size),
      m_GrowStep(other.m_GrowStep)
{
    m_Data = static_cast<unsigned char*>(
        malloc_internal(m_Capacity, kStorageAlignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (m_Data == nullptr)
        FatalContainerAllocationFailure(m_Label, m_Capacity, __FILE__, __LINE__);
    if (m_Size != 0)
        memcpy(m_Data, other.m_Data, m_Size);
}

GrowableBuffer::~GrowableBuffer()
{
    if (m_Data != nullptr)
        free_alloc_internal(m_Data, m_Label);
}

void GrowableBuffer::EnlargeBuffer(size_t from, size_t to)
{
    // Growing by the write's own length when it exceeds the step lets one
    // write of any size succeed with one reallocation.
    const size_t length = to - from;
    size_t newCapacity;
    if (__builtin_add_overflow(m_Capacity, length > m_GrowStep ? length : m_GrowStep, &newCapacity))
        newCapacity = static_cast<size_t>(-1);
    if (newCapacity < to)
        newCapacity = to;
    unsigned char* block = static_cast<unsigned char*>(
        realloc_internal(m_Data, newCapacity, kStorageAlignment, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    if (block == nullptr)
        FatalContainerAllocationFailure(m_Label, newCapacity, __FILE__, __LINE__);
    m_Data = block;
    m_Capacity = newCapacity;
}

#include "Runtime/Serialize/SerializationCaching/MemoryCacheWriter.h"

#include "Runtime/Logging/Assertions.h"

MemoryCacheWriter::MemoryCacheWriter(dynamic_array<uint8_t>& data, size_t blockSize)
    : m_Data(data), m_BlockSize(blockSize)
{
    Assert(blockSize != 0 && blockSize % 4 == 0);
}

void MemoryCacheWriter::LockCacheBlock(size_t block, unsigned char** begin, unsigned char** end)
{
    const size_t needed = (block + 1) * m_BlockSize;
    if (m_Data.size() < needed)
        m_Data.resize_uninitialized(needed, kResizeDoubling);
    *begin = m_Data.data() + block * m_BlockSize;
    *end = *begin + m_BlockSize;
}

bool MemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Data.resize_uninitialized(size);
    return true;
}

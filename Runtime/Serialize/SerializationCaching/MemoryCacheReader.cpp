#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/Assertions.h"

MemoryCacheReader::MemoryCacheReader(const dynamic_array<uint8_t>& data, size_t blockSize)
    : MemoryCacheReader(data.data(), data.size(), blockSize)
{
}

MemoryCacheReader::MemoryCacheReader(const void* data, size_t size, size_t blockSize)
    : m_Data(static_cast<const uint8_t*>(data)), m_Size(size), m_BlockSize(blockSize)
{
    Assert(blockSize != 0 && blockSize % 4 == 0);
}

bool MemoryCacheReader::DirectRead(void* data, size_t position, size_t size)
{
    if (position > m_Size || size > m_Size - position)
        return false;
    if (size != 0)
        memcpy(data, m_Data + position, size);
    return true;
}

void MemoryCacheReader::LockCacheBlock(size_t block, unsigned char** begin, unsigned char** end)
{
    const size_t start = std::min(block * m_BlockSize, m_Size);
    const size_t length = std::min(m_BlockSize, m_Size - start);
    *begin = const_cast<uint8_t*>(m_Data) + start;
    *end = *begin + length;
}

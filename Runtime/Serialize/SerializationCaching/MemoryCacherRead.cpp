#include "Runtime/Serialize/SerializationCaching/MemoryCacherRead.h"

#include <algorithm>

#include "Runtime/Logging/Assertions.h"

MemoryCacherReadBlocks::MemoryCacherReadBlocks(unsigned char** blocks, int length, size_t blockSize)
    : m_BlockArray(blocks), m_Length(length), m_BlockSize(blockSize)
{
    Assert(blockSize != 0 && blockSize % 4 == 0 && length >= 0);
}

bool MemoryCacherReadBlocks::DirectRead(void* data, size_t position, size_t size)
{
    ReadFileCache(*this, data, position, size);
    return position <= GetFileLength() && size <= GetFileLength() - position;
}

void MemoryCacherReadBlocks::LockCacheBlock(size_t block, unsigned char** begin, unsigned char** end)
{
    *begin = m_BlockArray[block];
    const long long left = static_cast<long long>(m_Length) - static_cast<long long>(block * m_BlockSize);
    *end = *begin + std::max<long long>(0, std::min<long long>(left, static_cast<long long>(m_BlockSize)));
}

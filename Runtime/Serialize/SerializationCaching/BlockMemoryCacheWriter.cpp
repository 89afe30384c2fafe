#include "Runtime/Serialize/SerializationCaching/BlockMemoryCacheWriter.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label, size_t blockSize)
    : m_Label(label), m_BlockSize(blockSize), m_Size(0), m_Blocks(label)
{
    Assert(blockSize != 0 && blockSize % 4 == 0);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (unsigned char* block : m_Blocks)
        KAVEX_FREE(m_Label, block);
}

void BlockMemoryCacheWriter::EnsureBlocks(size_t count)
{
    while (m_Blocks.size() < count)
        m_Blocks.push_back(static_cast<unsigned char*>(KAVEX_MALLOC_ALIGNED(m_Label, m_BlockSize, 16)));
}

void BlockMemoryCacheWriter::LockCacheBlock(size_t block, unsigned char** begin, unsigned char** end)
{
    EnsureBlocks(block + 1);
    *begin = m_Blocks[block];
    *end = *begin + m_BlockSize;
}

bool BlockMemoryCacheWriter::CompleteWriting(size_t size)
{
    m_Size = size;
    EnsureBlocks(size / m_BlockSize + 1);
    return true;
}

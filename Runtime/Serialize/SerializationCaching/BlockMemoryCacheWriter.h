#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Serialize/SerializationCaching/CacheWriterBase.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// A block sink that keeps what is written as separately allocated blocks
// (nothing is moved as it grows), to be read back through
// MemoryCacherReadBlocks. It always holds the block that starts at the end
// of the data, so a reader positioned at the end can lock it.
class BlockMemoryCacheWriter : public CacheWriterBase
{
public:
    explicit BlockMemoryCacheWriter(MemLabelId label, size_t blockSize = 256);
    ~BlockMemoryCacheWriter() override;
    BlockMemoryCacheWriter(const BlockMemoryCacheWriter&) = delete;
    BlockMemoryCacheWriter& operator=(const BlockMemoryCacheWriter&) = delete;

    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(size_t block, unsigned char** begin, unsigned char** end) override;
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return core::string("none"); }

    // The blocks, for MemoryCacherReadBlocks; valid until the writer is
    // written again or destroyed.
    unsigned char** GetCacheBlocks() { return m_Blocks.data(); }
    // The size told by CompleteWriting.
    size_t GetFileLength() const { return m_Size; }

private:
    void EnsureBlocks(size_t count);

    MemLabelId m_Label;
    size_t m_BlockSize;
    size_t m_Size;
    dynamic_array<unsigned char*> m_Blocks;
};

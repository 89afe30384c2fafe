#pragma once

#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

// A block source over data that already lies in memory as an array of
// equally sized blocks (what BlockMemoryCacheWriter produces). The array
// holds an entry for every block up to and including block length /
// blockSize: a reader positioned exactly at the end locks the block that
// starts there. Nothing is allocated or copied; path name "none".
class MemoryCacherReadBlocks : public CacheReaderBase
{
public:
    // `blocks` (not owned) outlives the source.
    MemoryCacherReadBlocks(unsigned char** blocks, int length, size_t blockSize);

    bool DirectRead(void* data, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, unsigned char** begin, unsigned char** end) override;
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return core::string("none"); }
    size_t GetFileLength() const override { return static_cast<size_t>(m_Length); }
    void* GetAddressOfMemory() override { return m_BlockArray[0]; }

private:
    unsigned char** m_BlockArray;
    int m_Length;
    size_t m_BlockSize;
};

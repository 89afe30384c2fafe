#pragma once

#include <cstdint>

#include "Runtime/Serialize/SerializationCaching/CacheWriterBase.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// A block sink that writes into a dynamic_array of bytes in blocks of 256
// bytes; path name "MemoryStream". The array grows a block at a time while
// it is written and is sized to the bytes written by CompleteWriting. The
// array outlives the writer; its earlier contents are overwritten.
class MemoryCacheWriter : public CacheWriterBase
{
public:
    static const size_t kDefaultBlockSize = 256;

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& data, size_t blockSize = kDefaultBlockSize);

    bool CompleteWriting(size_t size) override;
    void LockCacheBlock(size_t block, unsigned char** begin, unsigned char** end) override;
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return core::string("MemoryStream"); }
    void* GetAddressOfMemory() override { return m_Data.data(); }

private:
    dynamic_array<uint8_t>& m_Data;
    size_t m_BlockSize;
};

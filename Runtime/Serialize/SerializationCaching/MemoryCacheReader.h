#pragma once

#include <cstdint>

#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// A block source over bytes in memory (a dynamic_array, or any run of
// bytes that outlives the reader), served in blocks of 256 bytes; path name
// "MemoryStream". Nothing is copied: blocks point into the bytes.
class MemoryCacheReader : public CacheReaderBase
{
public:
    static const size_t kDefaultBlockSize = 256;

    explicit MemoryCacheReader(const dynamic_array<uint8_t>& data, size_t blockSize = kDefaultBlockSize);
    MemoryCacheReader(const void* data, size_t size, size_t blockSize = kDefaultBlockSize);

    bool DirectRead(void* data, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, unsigned char** begin, unsigned char** end) override;
    void UnlockCacheBlock(size_t) override {}
    size_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return core::string("MemoryStream"); }
    size_t GetFileLength() const override { return m_Size; }
    void* GetAddressOfMemory() override { return const_cast<uint8_t*>(m_Data); }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_BlockSize;
};

#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializationCaching/CacheWriterBase.h"

void* CacheReaderBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void* CacheWriterBase::GetAddressOfMemory()
{
    ErrorString("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

bool CacheWriterBase::WriteHeaderAndCloseFile(void*, size_t, size_t)
{
    return false;
}

void ReadFileCache(CacheReaderBase& source, void* data, size_t position, size_t size)
{
    if (size == 0)
        return;
    unsigned char* out = static_cast<unsigned char*>(data);
    const size_t blockSize = source.GetCacheSize();
    const size_t end = position + size;
    for (size_t block = position / blockSize; block <= (end - 1) / blockSize; ++block)
    {
        unsigned char* begin = nullptr;
        unsigned char* blockEnd = nullptr;
        source.LockCacheBlock(block, &begin, &blockEnd);
        const size_t blockStart = block * blockSize;
        const size_t from = std::max(position, blockStart);
        const size_t to = std::min(end, blockStart + blockSize);
        const size_t available = blockStart + static_cast<size_t>(blockEnd - begin);
        const size_t copyEnd = std::min(to, std::max(available, from));
        if (copyEnd > from)
            memcpy(out + (from - position), begin + (from - blockStart), copyEnd - from);
        if (to > copyEnd)
            memset(out + (copyEnd - position), 0, to - copyEnd);
        source.UnlockCacheBlock(block);
    }
}

core::string GetNicePath(CacheReaderBase& source)
{
    return source.GetPathName();
}

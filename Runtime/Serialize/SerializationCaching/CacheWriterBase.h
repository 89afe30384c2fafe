#pragma once

#include <cstddef>

#include "Runtime/Core/Containers/String.h"

// A sink of bytes taken in fixed-size blocks, created on demand by
// LockCacheBlock. A cursor (CachedWriter) keeps exactly one block locked
// and tells the sink the final size with CompleteWriting.
class CacheWriterBase
{
public:
    virtual ~CacheWriterBase() {}

    // Told the final number of bytes written; true on success.
    virtual bool CompleteWriting(size_t size) = 0;
    // Sinks that own a file write a header and close it; the base does
    // nothing and answers false.
    virtual bool WriteHeaderAndCloseFile(void* header, size_t headerPosition, size_t headerSize);
    // Writable storage for block `block`, [*begin, *end), growing the sink
    // as needed; valid until UnlockCacheBlock.
    virtual void LockCacheBlock(size_t block, unsigned char** begin, unsigned char** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    // Block size in bytes, a multiple of 4.
    virtual size_t GetCacheSize() const = 0;
    virtual core::string GetPathName() const = 0;
    // The sink's bytes when they lie in memory as one run; the base logs an
    // error and answers null.
    virtual void* GetAddressOfMemory();
};

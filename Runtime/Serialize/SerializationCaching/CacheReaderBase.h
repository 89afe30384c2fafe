#pragma once

#include <cstddef>

#include "Runtime/Core/Containers/String.h"

// A source of bytes served in fixed-size blocks: block i covers the
// absolute positions i * GetCacheSize() up to (i + 1) * GetCacheSize(); the
// last block of a source is short. Cursors (CachedReader) lock one block at
// a time and read large runs of whole blocks with DirectRead.
//
// A block that a source fails to provide in full (a failed or short read
// of its file) is handed out shorter than it should be, down to empty; the
// cursor reads that as a failure of the whole read, never as data.
class CacheReaderBase
{
public:
    virtual ~CacheReaderBase() {}

    // Copies `size` bytes at absolute `position` into `data`, bypassing the
    // blocks. False when the bytes could not all be read (`data` may then
    // hold anything).
    virtual bool DirectRead(void* data, size_t position, size_t size) = 0;
    // Makes block `block` available until UnlockCacheBlock: [*begin, *end)
    // are its readable bytes. A block at or past the end is empty.
    virtual void LockCacheBlock(size_t block, unsigned char** begin, unsigned char** end) = 0;
    virtual void UnlockCacheBlock(size_t block) = 0;
    // The block size in bytes, a multiple of 4, constant for the source's
    // life.
    virtual size_t GetCacheSize() const = 0;
    // For messages.
    virtual core::string GetPathName() const = 0;
    // Total number of bytes in the source.
    virtual size_t GetFileLength() const = 0;
    // The source's bytes when they lie in memory as one run; the base logs
    // an error and answers null.
    virtual void* GetAddressOfMemory();
};

// Reads [position, position + size) through block locks, one block after
// the other, each locked and unlocked once. With size 0 nothing is locked.
// Bytes the source could not provide (past its end, or of a failed block)
// read as zeros.
void ReadFileCache(CacheReaderBase& source, void* data, size_t position, size_t size);

// The source's path, for messages.
core::string GetNicePath(CacheReaderBase& source);

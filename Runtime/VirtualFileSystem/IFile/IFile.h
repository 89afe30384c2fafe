#pragma once

#include <cstdint>

#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

// An open file: reads and writes at an offset or at the current position,
// seeks, length, flush and close. Every open of the memory file system gives
// one, and the archive reader takes one as its source. Whoever owns a file
// destroys it through this interface.
//
// Bool results mean success. bytesRead and bytesWritten may be null; a
// refused call leaves them untouched. The forms with an offset come before
// those at the current position.
class IFile
{
public:
    virtual ~IFile() {}

    virtual bool IsOpen() const = 0;
    virtual bool Close() = 0;
    virtual bool Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Write(uint64_t offset, uint64_t size, const void* buffer, uint64_t* bytesWritten) = 0;
    virtual bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten) = 0;
    // From the end, offset is added to the size, as lseek(SEEK_END) does.
    virtual bool Seek(int64_t offset, FileOrigin origin) = 0;
    virtual uint64_t Position() const = 0;
    virtual bool SetLength(uint64_t length) = 0;
    virtual uint64_t Size() const = 0;
    virtual bool Flush() = 0;
};

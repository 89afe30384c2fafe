#pragma once

#include <cstdint>

// What a path on the local disk names, asked without opening it: a FIFO
// or a device opened for reading can block for ever, so a loader that
// reads whole files asks first. Links are followed. Any thread.
enum LocalFileKind : int32_t
{
    kLocalFileMissing = 0, // nothing there, or its status cannot be read
    kLocalFileRegular = 1,
    kLocalFileDirectory = 2,
    kLocalFileFifo = 3,
    kLocalFileDevice = 4, // a character or block device
    kLocalFileSocket = 5,
    kLocalFileOther = 6,
};

// The kind of the path; for a regular file its size in bytes goes to *size
// (when given), else 0.
LocalFileKind GetLocalFileKind(const char* path, uint64_t* size);
// "missing", "a regular file", "a directory", "a FIFO", "a device",
// "a socket", "of an unknown kind".
const char* LocalFileKindName(LocalFileKind kind);

#include "Runtime/VirtualFileSystem/LocalFileKind.h"

#include <sys/stat.h>

LocalFileKind GetLocalFileKind(const char* path, uint64_t* size)
{
    if (size != nullptr)
        *size = 0;
    struct stat info;
    if (path == nullptr || stat(path, &info) != 0)
        return kLocalFileMissing;
    if (S_ISREG(info.st_mode))
    {
        if (size != nullptr)
            *size = info.st_size > 0 ? static_cast<uint64_t>(info.st_size) : 0;
        return kLocalFileRegular;
    }
    if (S_ISDIR(info.st_mode))
        return kLocalFileDirectory;
    if (S_ISFIFO(info.st_mode))
        return kLocalFileFifo;
    if (S_ISCHR(info.st_mode) || S_ISBLK(info.st_mode))
        return kLocalFileDevice;
    if (S_ISSOCK(info.st_mode))
        return kLocalFileSocket;
    return kLocalFileOther;
}

const char* LocalFileKindName(LocalFileKind kind)
{
    switch (kind)
    {
        case kLocalFileMissing:
            return "missing";
        case kLocalFileRegular:
            return "a regular file";
        case kLocalFileDirectory:
            return "a directory";
        case kLocalFileFifo:
            return "a FIFO";
        case kLocalFileDevice:
            return "a device";
        case kLocalFileSocket:
            return "a socket";
        default:
            return "of an unknown kind";
    }
}

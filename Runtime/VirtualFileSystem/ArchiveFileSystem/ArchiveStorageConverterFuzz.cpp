// libFuzzer target: outside bytes fed to the archive converter in pieces of
// random sizes, converted on the caller's thread into a file of the memory
// file system. The first input byte picks the target's compression and the seed
// of the piece sizes; the rest is the incoming archive. Every outcome is
// allowed except a crash, a hang or an allocation beyond the input's size.

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
struct FuzzTargetListener : IArchiveStorageConverterListener
{
    core::string targetPath;
    CompressionType type = kCompressionLz4;

    bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader*) override
    {
        return converter->InitializeTargetArchive(targetPath, type, 16384);
    }
    bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter*, ArchiveStorageReader*) override
    {
        return true;
    }
};

core::string g_FuzzTargetPath;
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    FileSystem::Start();
    GetFileSystem().MountMemoryFileSystem();
    g_FuzzTargetPath = kMemoryFileSystemMountPoint "converter-fuzz-target";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    FuzzTargetListener listener;
    listener.targetPath = g_FuzzTargetPath;
    listener.type = (data[0] & 1) != 0 ? kCompressionNone : kCompressionLz4;
    uint32_t random = data[0] * 2654435761u + 1;
    {
        ArchiveStorageConverter converter(&listener, false);
        size_t at = 1;
        while (at < size)
        {
            random = random * 1664525u + 1013904223u;
            const size_t piece = 1 + (random >> 8) % 4096;
            const size_t take = piece < size - at ? piece : size - at;
            if (converter.ProcessData(data + at, take) < 0)
                break;
            at += take;
        }
        converter.FinalizeTargetArchive();
    }
    GetFileSystem().Delete(g_FuzzTargetPath.c_str(), false);
    return 0;
}

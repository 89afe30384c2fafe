#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    return 0;
}

// Opens the input as an archive through a memory file and reads every node
// whole, then in two halves, so that reads across blocks and the window
// logic of streamed blocks run on damaged data as well.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFileData* bytes =
        KAVEX_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, const_cast<uint8_t*>(data), size, false);
    MemoryFile* file = KAVEX_NEW(MemoryFile, kMemFile)(kMemFile, bytes, kReadPermission);
    bytes->Release();
    FileSystemEntry entry = CreateFileSystemEntryFromFile(file, kMemFile, true);

    ArchiveStorageReader* reader = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    if (reader->Initialize(entry, 0) == ArchiveStorageHeader::kReadOk)
    {
        uint8_t buffer[4096];
        for (const ArchiveStorageHeader::Node& node : reader->GetDirectoryInfo().nodes)
        {
            uint64_t done = 0;
            const uint64_t half = node.size / 2;
            while (done < node.size)
            {
                const uint64_t step = done < half ? half - done : node.size - done;
                const uint64_t want = step < sizeof(buffer) ? step : sizeof(buffer);
                uint64_t read = 0;
                if (!reader->Read(node.offset + done, want, buffer, &read) || read == 0)
                    break;
                if (read > want)
                    __builtin_trap();
                done += read;
            }
        }
    }
    else if (reader->GetStorageUsageCount() != 0)
        __builtin_trap(); // a failed open leaves no use behind
    reader->Release();
    return 0;
}

// libFuzzer target: outside bytes fed to a bundle's stream operation in
// pieces of random sizes, converted on the feeding thread into a folder of
// the memory file system, then finalized, which opens the new archive and,
// when asked, checks its CRC. The first input byte seeds the piece sizes and
// (bit 0) asks for a CRC check against the next four bytes; the rest is the
// incoming archive. Every outcome is allowed except a crash, a hang or an
// allocation beyond the input's size.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The caching manager's switches are read: its cache root must not be
    // the user's.
    setenv("XDG_CACHE_HOME", "/tmp/kavex-bundle-stream-fuzz", 1);
    MemoryManager::StaticInitialize();
    RegisterRuntimeInitializeAndCleanup::ExecuteInitializations();
    FileSystem::Start();
    // Kept mounted between inputs; each operation counts its own mount.
    GetFileSystem().MountMemoryFileSystem();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 5)
        return 0;
    AssetBundleLoadFromStreamAsyncOperation* operation =
        NewAsyncOperation<AssetBundleLoadFromStreamAsyncOperation>(kMemDefault);
    operation->m_NameForMessages = "fuzz";
    if ((data[0] & 1) != 0)
        operation->m_ExpectedCrc =
            uint32_t(data[1]) | uint32_t(data[2]) << 8 | uint32_t(data[3]) << 16 | uint32_t(data[4]) << 24;
    uint32_t random = data[0] * 2654435761u + 1;
    bool fed = true;
    size_t at = 5;
    while (fed && at < size)
    {
        random = random * 1664525u + 1013904223u;
        const size_t piece = 1 + (random >> 8) % 8192;
        const size_t take = piece < size - at ? piece : size - at;
        fed = operation->FeedStream(data + at, take);
        at += take;
    }
    if (fed)
        operation->FinalizeStream();
    // Both references: the last deletes the folder and the storage.
    operation->Release();
    operation->Release();
    return 0;
}

#pragma once

#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

// A home of its own (HOME and XDG_CACHE_HOME inside the test's folder), a
// cache folder in the platform root and helpers that lay out versions the
// way downloads leave them. Caches opened through the fixture are released
// at its end; lock holders standing for other processes are let go.
class BundleCacheFixture : public TestFixtureWithFileSystemSupport
{
public:
    BundleCacheFixture() : root(Cache::GetPlatformCachePath()), cacheFolder(AppendPathName(root, "TestCache"))
    {
        CreateDirectoryRecursive(cacheFolder);
    }

    ~BundleCacheFixture() override
    {
        for (Cache* cache : caches)
            cache->Release();
        for (FileSystemEntry* holder : holders)
        {
            holder->Lock(kNoLock);
            delete holder;
        }
    }

    static core::string HashText(int n) { return Hash128ToString(Hash128(static_cast<uint32_t>(n), 0u, 0u, 0u)); }

    // "<folder>/<name>/<hash text of n>" with a data file of `bytes` bytes
    // and, unless lastUsed is negative, our entry information file.
    core::string MakeVersion(const core::string& folder, const core::string& name, int n, long lastUsed,
                             size_t bytes = 100)
    {
        const core::string version = AppendPathName(AppendPathName(folder, name), HashText(n));
        CreateFile(AppendPathName(version, "__data"), core::string(bytes, 'x'));
        if (lastUsed >= 0)
            CachingManager::WriteInfoFile(version, std::vector<core::string>(1, core::string("__data")), lastUsed);
        return version;
    }

    // A cache over the folder whose index has been read on its thread.
    Cache* OpenCache(const core::string& folder, bool readOnly = false)
    {
        Cache* cache = KAVEX_NEW(Cache, kMemDefault)(kMemDefault);
        cache->SetPath(folder);
        cache->SetName(GetLastPathNameComponent(folder));
        cache->SetReadOnly(readOnly);
        cache->ReadCacheIndex(true);
        WaitUntilReady(*cache);
        caches.push_back(cache);
        return cache;
    }

    static bool WaitUntilReady(const Cache& cache)
    {
        for (int i = 0; i < 20000 && !cache.IsReady(); ++i)
            Thread::Sleep(0.001);
        return cache.IsReady();
    }

    // Locks "<folder>/__lock" through an open file of its own, as another
    // process holding the version loaded would.
    void HoldLock(const core::string& folder)
    {
        FileSystemEntry* holder = new FileSystemEntry(AppendPathName(folder, "__lock"));
        holder->CreateAsFile();
        holder->Lock(kExclusive);
        holders.push_back(holder);
    }

    static long Now() { return CachingManager::GenerateTimeStamp(); }

    core::string root;
    core::string cacheFolder;
    std::vector<Cache*> caches;
    std::vector<FileSystemEntry*> holders;
};

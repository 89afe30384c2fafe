#pragma once

#include <cstdint>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The caches of downloaded bundles that the player searches, in order. One
// is the default cache (under the platform cache root, named after the
// application), which cannot be removed; one is the current cache, which
// receives new downloads. Queries span all caches; a version stored under
// the older flat SHA-1 layout in the default cache is moved into the
// current cache when it is asked for.
//
// Threads: the list, the default and the current cache are changed by the
// main thread; other threads (loading operations, downloads) only read them
// and call the caches' own operations, which lock. Each entry of the list
// holds one reference on its cache.
class CachingManager
{
public:
    // The largest maximum disk space, the default one's.
    static constexpr int64_t kUnlimitedDiskSpace = INT64_MAX;

    CachingManager();
    ~CachingManager();
    CachingManager(const CachingManager&) = delete;
    CachingManager& operator=(const CachingManager&) = delete;

    // Dispose, then the default cache of the application (its index read on
    // its thread), expired caches of the root deleted, the temporary
    // folder cleared, compression on.
    void Reset();
    // Releases every cache of the global index and of this list.
    void Dispose();
    void SetDefaultCache(const core::string& identifier, int64_t maximumDiskSpace);
    // Opens a cache over the folder (backslashes read as slashes), appends
    // it to the list and returns its handle.
    int AddCachePath(const core::string& path, bool readOnly);
    // False, with a warning, for the default cache.
    bool RemoveCacheAt(int index);
    void MoveCacheBefore(Cache* cache, Cache* target);
    void MoveCacheAfter(Cache* cache, Cache* target);
    Cache* GetCacheByHandle(int handle) const;
    int GetCacheIndexByHandle(int handle) const;
    Cache* GetCacheByPath(const core::string& path) const;
    Cache* GetCacheAt(int index) const { return m_Caches[index]; }
    int GetCacheCount() const { return static_cast<int>(m_Caches.size()); }
    Cache* GetCurrentCache() const { return m_CurrentCache; }
    Cache* GetDefaultCache() const { return m_DefaultCache; }
    // A read-only cache is refused with an error; false then.
    bool SetCurrentCache(Cache* cache);
    // Every cache has read its index (true for none).
    bool GetIsReady() const;
    bool GetCompressionEnabled() const { return m_CompressionEnabled; }
    void SetCompressionEnabled(bool enabled) { m_CompressionEnabled = enabled; }

    // The first cache in list order that holds the version; folder and
    // files receive its version folder and data file names. The cache may
    // be null when it is not wanted.
    bool IsCached(const core::string& url, const core::string& name, const Hash128& hash, Cache** cache,
                  core::string& folder, std::vector<core::string>& files);
    bool IsCached(const core::string& url, const core::string& name, const Hash128& hash);
    // Writes the entry information file with the current time and gives the
    // entry that time; false when the version is not cached.
    bool MarkAsUsed(const core::string& url, const core::string& name, const Hash128& hash);
    // Appends the hashes of the name's versions in all caches, ascending.
    void GetCachedVersions(const core::string& name, dynamic_array<Hash128>& out) const;
    bool ClearCache();
    bool ClearCachedVersion(const CachedAssetBundle& bundle);
    bool ClearCachedVersions(const core::string& name, const Hash128& hash, bool keepHash);
    void DidUnloadAssetBundle(const core::string& folder);

    static long GenerateTimeStamp();
    // "<root>/Temp/<GUID>", created; the empty string, with an error, when
    // the temporary folder cannot be made.
    static core::string GetTempFolder();
    // Deletes the temporary folders no download holds: a folder with a
    // locked "__lock" stays.
    static void ClearTempFolder();
    static bool MoveFolderToCacheFolder(const core::string& source, const core::string& destination);
    static bool MigrateCacheFiles(const core::string& source, const core::string& destination);

    // The entry information file of a version folder: "-1", the time, the
    // number of files and their names (each cut to a clean last component),
    // one a line. Returns the characters written, 0 on failure.
    static size_t WriteInfoFile(const core::string& folder, const std::vector<core::string>& files, long time);
    static size_t WriteInfoFile(const core::string& folder, const std::vector<core::string>& files);
    // Reads it; time and files may be null. See ParseInfoFile.
    static bool ReadInfoFile(const core::string& folder, long* time, std::vector<core::string>* files);
    // The reading rules over the file's text: a negative first line, a time
    // and a count; with files requested, a fourth line and the count's
    // names (the names that exist are copied even when some are missing).
    static bool ParseInfoFile(const core::string& text, long* time, std::vector<core::string>* files);
    // True when the folder holds an entry information file as we write it:
    // the count matches the names and every name is a clean single
    // component. Only such folders are adopted or deleted as versions.
    static bool HasOwnInfoFile(const core::string& folder);
    static bool IsOwnInfoText(const core::string& text);

private:
    int IndexOf(const Cache* cache) const;
    Cache* OpenCache(const core::string& name, const core::string& path, int64_t maximumDiskSpace, bool readOnly);

    dynamic_array<Cache*> m_Caches;
    Cache* m_DefaultCache;
    Cache* m_CurrentCache;
    bool m_CompressionEnabled;
};

// The index of every cache folder of this system in the platform cache
// root: a folder counts only when it holds our cache information file, so
// folders of anyone else are never opened, written or deleted.
class GlobalCachingManager
{
public:
    GlobalCachingManager();
    ~GlobalCachingManager();
    GlobalCachingManager(const GlobalCachingManager&) = delete;
    GlobalCachingManager& operator=(const GlobalCachingManager&) = delete;

    // Read on the first call and kept.
    const std::vector<Cache*>& GetCacheIndices();
    // A cache for every cache folder of the root other than "Temp"; expired
    // ones are deleted (unless a file in them is locked) instead.
    static void ReadCacheIndices(std::vector<Cache*>& out, bool threaded);
    static void ClearAllExpiredCaches();
    void RebuildAllCaches() { Dispose(); }
    void Dispose();

private:
    std::vector<Cache*>* m_Caches;
};

// Created on first use (the caching manager with Reset).
CachingManager& GetCachingManager();
GlobalCachingManager& GetGlobalCachingManager();

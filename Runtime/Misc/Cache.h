#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/vector_set.h"

class FileSystemEntry;

// The identity of one cached bundle version: the bundle's name and the
// version hash it was downloaded with.
struct CachedAssetBundle
{
    core::string name;
    Hash128 hash;
};

// One folder of downloaded bundle versions on disk.
//
// Layout below the cache folder: "<base name>/<32 hex digits of the hash>"
// per version, each holding its data files, the entry information file
// "__info" (written by CachingManager::WriteInfoFile) and, while the version
// is loaded, "__lock" held with an exclusive flock. The cache folder holds
// the cache information file "__info" ("<expiration>\n1\n<oldest>\n").
//
// Ownership of the disk: the cache only adopts (indexes) and deletes
// version folders that hold a valid entry information file of ours, and it
// never deletes a folder in which any file is locked, by this process or
// another (expiry included). Names that come from downloads are checked
// (URLToCachePath): "." and ".." components, a leading "/" and NUL bytes
// are refused, so no path built here leaves the cache folder.
//
// Sizes are counted in 64 bits: a version of 2 GiB or more is added and
// reclaimed whole.
//
// Threads: opening a cache starts its "ReadCacheIndex" thread, which walks
// the folder and adds the versions it finds; the cache is usable meanwhile.
// Every operation may be called from any thread; the lock guards the
// entries, the bytes used and the loaded versions. Reference counted: the
// last Release destroys the cache, which stops its thread and releases its
// lock files.
class Cache
{
public:
    // The default (and highest) expiration delay: 150 days, in seconds.
    static constexpr int kMaxExpirationDelay = 12960000;
    // The format number on line 2 of the cache information file.
    static constexpr int kCacheInfoFormat = 1;

    struct CacheEntry
    {
        core::string path; // the version folder, full path
        uint64_t size;     // bytes of its files
        int timestamp;     // time of last use, seconds since 1970; 0 when unknown
    };

    explicit Cache(MemLabelId label);
    Cache(const Cache&) = delete;
    Cache& operator=(const Cache&) = delete;

    // Stops the index thread and releases the lock files. Through Release
    // only.
    ~Cache();

    void Retain();
    // The last release destroys the cache.
    void Release();

    // The relative version folder "<base>/<hash text>" of a download; the
    // base is the name without its extension, or, for an empty name, the
    // URL's last component cut before "?" and without its extension. The
    // empty string when the base is refused (see the class comment).
    static core::string URLToCachePath(const core::string& url, const core::string& name, const Hash128& hash);
    // The older layout: the SHA-1 text of the URL's last component (cut
    // before "?") followed by the hash text when the hash is set.
    static core::string URLToPath(const core::string& url, const Hash128& hash);
    // True when the relative path stays inside the folder it is joined to:
    // not empty, no NUL, no leading "/", no "." or ".." component.
    static bool IsSafeRelativePath(const core::string& relative);
    // The last component of a file name from outside ("a/b/c" gives "c");
    // the empty string for an empty, ".", ".." or NUL-holding last part.
    static core::string CleanLastPathComponent(const core::string& name);

    // "${XDG_CACHE_HOME:-$HOME/.cache}/kavex3d/AssetBundles" (an XDG value
    // that is not absolute is ignored); empty when neither is set.
    static core::string GetPlatformCachePath();
    // The folder when it exists or could be created with its parents, else
    // empty. Creations of all caches are serialised by one process lock.
    static core::string CreateCachePath(const core::string& folder);
    // The current time in whole seconds since 1970.
    static int64_t Now();

    core::string GetFullCacheFolder(const core::string& relative, bool create) const;

    // Opens the cache: reads the cache information file and, threaded,
    // starts the index thread (not threaded: ready at once, no entries).
    void ReadCacheIndex(bool threaded);
    // Reads a cache information file. True when line 1 exists and either
    // no line 2 follows or line 2 is at least 1 with a line 3.
    static bool ReadCacheInfoFile(const core::string& folder, int64_t& expiration, int64_t& second);
    // The same rules over the text of such a file.
    static bool ParseCacheInfo(const core::string& text, int64_t& expiration, int64_t& second);
    // True when the folder holds a cache information file exactly as this
    // cache writes it (three decimal lines, format 1): only such folders
    // are adopted as caches of this system.
    static bool HasOwnCacheInfoFile(const core::string& folder);
    // The caller holds the lock. Silent when it cannot write.
    void WriteCacheInfoFile(bool refresh);

    // Clamped to kMaxExpirationDelay with an error; rewrites the cache
    // information file with a fresh expiration time.
    void SetExpirationDelay(int seconds);
    void SetMaximumDiskSpaceAvailable(int64_t bytes);

    // Indexes the version folder, or deletes it when its time of last use
    // is older than the delay (read-write caches only; never a folder in
    // which a file is locked).
    void AddToCache(const core::string& folder, uint64_t size);
    void UpdateTimestamp(const core::string& folder, int timestamp);
    // The caller holds the lock.
    void RemoveCacheFile(const core::string& folder);

    // True when the relative version folder holds a readable entry
    // information file; folder and files receive what it names.
    bool IsCached(const core::string& relative, core::string& folder, std::vector<core::string>& files) const;
    void GetCachedVersions(const core::string& name, vector_set<Hash128>& hashes) const;

    // The clearing operations: true at once for a read-only cache; false
    // when something they would delete is in use.
    bool ClearCache();
    bool ClearCachedVersion(const CachedAssetBundle& bundle);
    bool ClearCachedVersions(const core::string& name, const Hash128& hash, bool keepHash);

    // Delete least recently used versions (never loaded or locked ones)
    // until the limit, or the limit and the disk, leave the bytes free.
    bool FreeSpace(uint64_t bytes);
    bool FreeUsableSpace(uint64_t bytes);
    uint64_t GetCachingDiskSpaceFreeAndUsable();

    // Creates and locks "__lock" in the version folder; once per folder.
    void DidLoadAssetBundle(const core::string& folder);
    // Releases and deletes it; false when the folder is not loaded here.
    bool DidUnloadAssetBundle(const core::string& folder);

    int GetHandle() const { return m_Handle; }
    bool IsReadOnly() const { return m_ReadOnly; }
    void SetReadOnly(bool readOnly) { m_ReadOnly = readOnly; }
    bool IsReady() const { return Kavex::atomic_load_explicit(&m_Ready, Kavex::memory_order_acquire) != 0; }
    const core::string& GetName() const { return m_Name; }
    void SetName(const core::string& name) { m_Name = name; }
    const core::string& GetPath() const { return m_Path; }
    void SetPath(const core::string& path) { m_Path = path; }
    int64_t GetExpirationTime() const { return m_ExpirationTime; }
    int GetExpirationDelay() const { return m_ExpirationDelay; }
    int64_t GetMaximumDiskSpace() const;
    uint64_t GetBytesUsed() const;
    // A copy of the entries, oldest first.
    std::vector<CacheEntry> GetEntries() const;
    Mutex& GetLock() const { return m_Lock; }

private:
    struct OlderFirst
    {
        bool operator()(const CacheEntry& a, const CacheEntry& b) const { return a.timestamp < b.timestamp; }
    };
    typedef std::multiset<CacheEntry, OlderFirst> Entries;

    static void* IndexThreadEntry(void* cache);
    void RunIndexThread();
    void SetReady(bool ready) { Kavex::atomic_store_explicit(&m_Ready, ready ? 1 : 0, Kavex::memory_order_release); }
    // The four tests of reclaiming space; the caller holds the lock.
    bool IsDeletable(const CacheEntry& entry) const;
    // Strictly below the cache folder.
    bool IsInsideCacheFolder(const core::string& folder) const;
    // Deletes the version folder when it is ours and nothing in it is
    // locked; then removes name folders left empty up to the cache folder.
    bool DeleteVersionFolder(const core::string& folder) const;
    void StopIndexThread();

    MemLabelId m_Label;
    volatile Kavex::atomic_word m_RefCount;
    int m_Handle;
    bool m_ReadOnly;
    core::string m_Name;
    core::string m_Path;
    int64_t m_ExpirationTime;
    uint64_t m_BytesUsed;
    int64_t m_MaximumDiskSpace;
    int m_ExpirationDelay;
    Thread m_IndexThread;
    mutable Mutex m_Lock;
    volatile Kavex::atomic_word m_Ready;
    Entries m_Entries;
    std::map<core::string, FileSystemEntry*> m_LoadedVersions;
};

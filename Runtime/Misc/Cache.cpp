#include "Runtime/Misc/Cache.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "PlatformDependent/CommonWebPlugin/GenerateHash.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/NumberConversion.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
const char* const kCacheInfoFileName = "__info";
const char* const kLockFileName = "__lock";
// The folder of ours under the user's cache base. Not the base's
// "kavex3d" itself: earlier builds kept persistent game data there, in
// folders named after the company, and a company called "Temp" must never
// lose its saves to the clearing of temporary downloads.
const char* const kCacheRootBelowBase = "kavex3d/AssetBundles";
// The attribute bits the information files carry (don't index, reserved).
const uint32_t kInfoFileFlags = kFileFlagDontIndex | kFileFlagReserved;

volatile Kavex::atomic_word s_NextCacheHandle = 0;

Mutex& CachePathCreationMutex()
{
    static Mutex mutex;
    return mutex;
}

bool IsUnsignedDecimal(const core::string& text)
{
    if (text.empty() || text.size() > 20)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
        if (text.c_str()[i] < '0' || text.c_str()[i] > '9')
            return false;
    return true;
}

// The value a line of the cache information file holds: written as the
// unsigned form of a sign-extended 64-bit number.
int64_t ParseCacheInfoNumber(const core::string& text)
{
    if (!text.empty() && text.c_str()[0] == '-')
        return StringToInt(text.c_str());
    return static_cast<int64_t>(strtoull(text.c_str(), nullptr, 10));
}

// The URL's last component cut before its first "?", backslashes read as
// slashes.
core::string UrlLastComponent(const core::string& url)
{
    core::string path = url;
    for (size_t i = 0; i < path.size(); ++i)
        if (path.c_str()[i] == '\\')
            path.at(i) = '/';
    core::string last = GetLastPathNameComponent(path);
    const size_t query = last.find('?');
    if (query != core::string::npos)
        last = last.substr(0, query);
    return last;
}

struct CachedFolderSize
{
    core::string path;
    uint64_t size;
};

// Every folder below `folder` that directly holds files with content, with
// the bytes of those files. Links are not followed, so nothing outside the
// cache folder is reached.
bool CollectCachedFolders(const core::string& folder, std::vector<CachedFolderSize>& result, bool topLevel)
{
    std::set<core::string> items;
    const FileEnumerationFlag flags = topLevel ? (kSkipHiddenFiles | kSkipFiles) : kEnumerateAll;
    if (!GetFolderContentsAtPath(folder, flags, items, kFullPath, core::string()))
        return false;
    uint64_t total = 0;
    for (const core::string& item : items)
    {
        if (IsSymlink(item))
            continue;
        if (IsDirectoryCreated(item))
            CollectCachedFolders(item, result, false);
        else
            total += GetFileLength(item);
    }
    if (total > 0)
        result.push_back(CachedFolderSize{folder, total});
    return true;
}
} // namespace

Cache::Cache(MemLabelId label)
    : m_Label(label), m_RefCount(1),
      m_Handle(Kavex::atomic_fetch_add_explicit(&s_NextCacheHandle, 1, Kavex::memory_order_relaxed)), m_ReadOnly(false),
      m_ExpirationTime(INT_MAX), m_BytesUsed(0), m_MaximumDiskSpace(INT64_MAX), m_ExpirationDelay(kMaxExpirationDelay),
      m_Ready(0)
{
    m_IndexThread.SetName("ReadCacheIndex");
}

Cache::~Cache()
{
    SetReady(true);
    // Joined even when it has finished: an ended thread is still to be
    // collected (a no-op when none was started).
    m_IndexThread.WaitForExit(true);
    Mutex::AutoLock lock(m_Lock);
    for (auto& loaded : m_LoadedVersions)
    {
        loaded.second->Lock(kNoLock);
        loaded.second->Delete(false);
        delete loaded.second;
    }
    m_LoadedVersions.clear();
    m_Entries.clear();
}

void Cache::Retain()
{
    Kavex::atomic_retain(&m_RefCount);
}

void Cache::Release()
{
    if (Kavex::atomic_release(&m_RefCount))
    {
        const MemLabelId label = m_Label;
        KAVEX_DELETE(this, label);
    }
}

bool Cache::IsSafeRelativePath(const core::string& relative)
{
    if (relative.empty() || relative.c_str()[0] == '/' || relative.find('\0') != core::string::npos)
        return false;
    size_t start = 0;
    while (start <= relative.size())
    {
        size_t end = relative.find('/', start);
        if (end == core::string::npos)
            end = relative.size();
        const core::string part = relative.substr(start, end - start);
        if (part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

core::string Cache::CleanLastPathComponent(const core::string& name)
{
    if (name.find('\0') != core::string::npos)
        return core::string();
    const core::string last = GetLastPathNameComponent(name);
    if (last.empty() || last == "." || last == "..")
        return core::string();
    return last;
}

core::string Cache::URLToCachePath(const core::string& url, const core::string& name, const Hash128& hash)
{
    const core::string base =
        !name.empty() ? DeletePathNameExtension(name) : DeletePathNameExtension(UrlLastComponent(url));
    if (!IsSafeRelativePath(base))
        return core::string();
    return AppendPathName(base, Hash128ToString(hash));
}

core::string Cache::URLToPath(const core::string& url, const Hash128& hash)
{
    core::string text = UrlLastComponent(url);
    if (hash.IsValid())
        text += Hash128ToString(hash);
    return GenerateHash(reinterpret_cast<const uint8_t*>(text.c_str()), text.size());
}

core::string Cache::GetPlatformCachePath()
{
    core::string base;
    const char* xdg = getenv("XDG_CACHE_HOME");
    if (xdg != nullptr && xdg[0] == '/')
        base = xdg;
    else
    {
        const char* home = getenv("HOME");
        if (home == nullptr || home[0] == '\0')
            return core::string();
        base = AppendPathName(home, ".cache");
    }
    return AppendPathName(base, kCacheRootBelowBase);
}

core::string Cache::CreateCachePath(const core::string& folder)
{
    if (folder.empty())
        return core::string();
    Mutex::AutoLock lock(CachePathCreationMutex());
    if (IsDirectoryCreated(folder) || CreateDirectoryRecursive(folder))
        return folder;
    return core::string();
}

int64_t Cache::Now()
{
    return static_cast<int64_t>(time(nullptr));
}

core::string Cache::GetFullCacheFolder(const core::string& relative, bool create) const
{
    // Without a folder of its own (no home) the cache has nothing on disk:
    // a relative path must never land in the current directory.
    if (m_Path.empty())
        return core::string();
    const core::string folder = AppendPathName(m_Path, relative);
    return create ? CreateCachePath(folder) : folder;
}

void Cache::ReadCacheIndex(bool threaded)
{
    m_IndexThread.WaitForExit(true);
    m_ExpirationTime = Now() + m_ExpirationDelay;
    int64_t second = 0;
    ReadCacheInfoFile(m_Path, m_ExpirationTime, second);
    if (!threaded)
    {
        SetReady(true);
        return;
    }
    SetReady(false);
    {
        Mutex::AutoLock lock(m_Lock);
        m_BytesUsed = 0;
        m_Entries.clear();
    }
    m_IndexThread.Run(IndexThreadEntry, this);
}

void* Cache::IndexThreadEntry(void* cache)
{
    static_cast<Cache*>(cache)->RunIndexThread();
    return nullptr;
}

void Cache::RunIndexThread()
{
    std::vector<CachedFolderSize> folders;
    if (!m_Path.empty())
        CollectCachedFolders(m_Path, folders, true);
    std::sort(folders.begin(), folders.end(),
              [](const CachedFolderSize& a, const CachedFolderSize& b) { return a.path < b.path; });
    for (const CachedFolderSize& folder : folders)
    {
        if (IsReady())
            return; // the cache is being destroyed
        // Only versions of ours are adopted: a folder without our entry
        // information file is no version, whatever else the folder holds.
        if (CachingManager::HasOwnInfoFile(folder.path))
            AddToCache(folder.path, folder.size);
        if (m_IndexThread.IsQuitSignaled())
            break;
    }
    Mutex::AutoLock lock(m_Lock);
    WriteCacheInfoFile(false);
    SetReady(true);
}

bool Cache::ParseCacheInfo(const core::string& text, int64_t& expiration, int64_t& second)
{
    std::vector<core::string> lines;
    Split(text, '\n', lines);
    if (lines.empty())
        return false;
    expiration = ParseCacheInfoNumber(lines[0]);
    if (lines.size() < 2)
        return true;
    if (StringToInt(lines[1].c_str()) < kCacheInfoFormat || lines.size() < 3)
        return false;
    second = ParseCacheInfoNumber(lines[2]);
    return true;
}

bool Cache::ReadCacheInfoFile(const core::string& folder, int64_t& expiration, int64_t& second)
{
    core::string text;
    if (!ReadStringFromFile(text, AppendPathName(folder, kCacheInfoFileName)))
        return false;
    return ParseCacheInfo(text, expiration, second);
}

bool Cache::HasOwnCacheInfoFile(const core::string& folder)
{
    core::string text;
    if (!ReadStringFromFile(text, AppendPathName(folder, kCacheInfoFileName)) || text.size() > 64)
        return false;
    // Byte for byte what WriteCacheInfoFile writes: no empty lines, no
    // signs, nothing after the third line.
    std::vector<core::string> lines;
    Split(text, '\n', lines);
    return lines.size() == 3 && text == lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" &&
           IsUnsignedDecimal(lines[0]) && lines[1] == "1" && IsUnsignedDecimal(lines[2]);
}

void Cache::WriteCacheInfoFile(bool refresh)
{
    if (m_ReadOnly || m_Path.empty() || !IsDirectoryCreated(m_Path))
        return;
    if (refresh)
        m_ExpirationTime = Now() + m_ExpirationDelay;
    const unsigned long long oldest =
        m_Entries.empty() ? 0ull : static_cast<unsigned long long>(static_cast<int64_t>(m_Entries.begin()->timestamp));
    const core::string text =
        Format("%llu\n%d\n%llu\n", static_cast<unsigned long long>(m_ExpirationTime), kCacheInfoFormat, oldest);
    // Replaced durably: a crash leaves the old expiration or the new one,
    // never a short file that would read as a foreign folder.
    const core::string path = AppendPathName(m_Path, kCacheInfoFileName);
    core::string error;
    if (!ReplaceFileDurably(path, text.c_str(), text.size(), kSharedFileMode, &error))
    {
        WarningString(Format("Cache information could not be written: %s", error.c_str()));
        return;
    }
    SetFileFlags(path, kInfoFileFlags, kInfoFileFlags);
}

void Cache::SetExpirationDelay(int seconds)
{
    m_ExpirationDelay = seconds;
    if (seconds > kMaxExpirationDelay)
    {
        ErrorString(Format("Cache expiration may not be higher then %d", kMaxExpirationDelay));
        m_ExpirationDelay = kMaxExpirationDelay;
    }
    Mutex::AutoLock lock(m_Lock);
    WriteCacheInfoFile(true);
}

void Cache::SetMaximumDiskSpaceAvailable(int64_t bytes)
{
    Mutex::AutoLock lock(m_Lock);
    m_MaximumDiskSpace = bytes;
}

int64_t Cache::GetMaximumDiskSpace() const
{
    Mutex::AutoLock lock(m_Lock);
    return m_MaximumDiskSpace;
}

uint64_t Cache::GetBytesUsed() const
{
    Mutex::AutoLock lock(m_Lock);
    return m_BytesUsed;
}

std::vector<Cache::CacheEntry> Cache::GetEntries() const
{
    Mutex::AutoLock lock(m_Lock);
    return std::vector<CacheEntry>(m_Entries.begin(), m_Entries.end());
}

void Cache::AddToCache(const core::string& folder, uint64_t size)
{
    long lastUsed = 0;
    if (!CachingManager::ReadInfoFile(folder, &lastUsed, nullptr))
        lastUsed = 0;
    // An expired version goes, unless a file in it is locked: the loaded
    // version of another process keeps its folder until that process lets
    // it go. Such a version is indexed like any other.
    if (lastUsed > 0 && lastUsed < Now() - m_ExpirationDelay && !m_ReadOnly && IsInsideCacheFolder(folder) &&
        !IsFileOrDirectoryInUse(folder))
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    Mutex::AutoLock lock(m_Lock);
    m_BytesUsed += size;
    m_Entries.insert(CacheEntry{folder, size, static_cast<int>(lastUsed)});
}

void Cache::UpdateTimestamp(const core::string& folder, int timestamp)
{
    Mutex::AutoLock lock(m_Lock);
    for (Entries::iterator it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->path != folder)
            continue;
        CacheEntry entry = *it;
        m_Entries.erase(it);
        entry.timestamp = timestamp;
        m_Entries.insert(entry);
        return;
    }
}

void Cache::RemoveCacheFile(const core::string& folder)
{
    for (Entries::iterator it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if (it->path == folder)
        {
            m_BytesUsed -= it->size;
            m_Entries.erase(it);
            return;
        }
    }
}

bool Cache::IsCached(const core::string& relative, core::string& folder, std::vector<core::string>& files) const
{
    files.clear();
    if (!IsSafeRelativePath(relative))
        return false;
    folder = GetFullCacheFolder(relative, false);
    return !folder.empty() && CachingManager::ReadInfoFile(folder, nullptr, &files);
}

void Cache::GetCachedVersions(const core::string& name, vector_set<Hash128>& hashes) const
{
    const core::string base = DeletePathNameExtension(name);
    if (m_Path.empty() || !IsSafeRelativePath(base))
        return;
    dynamic_array<FileEntryInfo> folders(kMemDynamicArray);
    GetFileSystem().Enumerate(AppendPathName(m_Path, base).c_str(), &folders, false, kSkipHiddenFiles | kSkipFiles);
    for (const FileEntryInfo& info : folders)
        hashes.insert(StringToHash128(GetLastPathNameComponent(core::string(info.m_path))));
}

bool Cache::IsInsideCacheFolder(const core::string& folder) const
{
    return !m_Path.empty() && folder.size() > m_Path.size() + 1 && BeginsWith(folder, (m_Path + "/").c_str());
}

bool Cache::DeleteVersionFolder(const core::string& folder) const
{
    if (!IsInsideCacheFolder(folder) || !CachingManager::HasOwnInfoFile(folder) || IsFileOrDirectoryInUse(folder))
        return false;
    if (!DeleteFileOrDirectory(folder))
        return false;
    // The name folders that held only this version go too, up to the cache
    // folder (never it).
    core::string parent = DeleteLastPathNameComponent(folder);
    while (parent.size() > m_Path.size() && BeginsWith(parent, (m_Path + "/").c_str()) && IsDirectoryEmpty(parent))
    {
        GetFileSystem().Delete(parent.c_str(), false);
        parent = DeleteLastPathNameComponent(parent);
    }
    return true;
}

void Cache::StopIndexThread()
{
    if (!IsReady())
        m_IndexThread.SignalQuit();
    m_IndexThread.WaitForExit(false);
}

bool Cache::ClearCache()
{
    if (m_ReadOnly)
        return true;
    StopIndexThread();
    Mutex::AutoLock lock(m_Lock);
    if (!m_LoadedVersions.empty())
        return false;
    if (!m_Path.empty() && IsDirectoryCreated(m_Path))
    {
        if (IsFileOrDirectoryInUse(m_Path))
            return false;
        // Version by version, never the folder whole: a cache may sit over
        // a folder that holds other things too, and only our versions are
        // ours to delete.
        std::vector<CachedFolderSize> folders;
        CollectCachedFolders(m_Path, folders, true);
        for (const CachedFolderSize& folder : folders)
            if (CachingManager::HasOwnInfoFile(folder.path) && !DeleteVersionFolder(folder.path))
                return false;
    }
    m_BytesUsed = 0;
    m_Entries.clear();
    CreateCachePath(m_Path);
    return true;
}

bool Cache::ClearCachedVersion(const CachedAssetBundle& bundle)
{
    if (m_ReadOnly)
        return true;
    const core::string relative = URLToCachePath(core::string(), bundle.name, bundle.hash);
    if (relative.empty())
        return true; // a refused name names no version of this cache
    const core::string folder = GetFullCacheFolder(relative, false);
    Mutex::AutoLock lock(m_Lock);
    if (folder.empty() || !IsDirectoryCreated(folder) || !CachingManager::HasOwnInfoFile(folder))
        return true;
    if (m_LoadedVersions.count(folder) != 0 || IsFileOrDirectoryInUse(folder))
    {
        WarningString(Format("AssetBundle '%s' with hash '%s' is still in use. ", bundle.name.c_str(),
                             Hash128ToString(bundle.hash).c_str()));
        return false;
    }
    RemoveCacheFile(folder);
    DeleteVersionFolder(folder);
    return true;
}

bool Cache::ClearCachedVersions(const core::string& name, const Hash128& hash, bool keepHash)
{
    if (m_ReadOnly)
        return true;
    const core::string base = DeletePathNameExtension(name);
    if (m_Path.empty() || !IsSafeRelativePath(base))
        return true;
    const core::string folder = AppendPathName(m_Path, base);
    Mutex::AutoLock lock(m_Lock);
    dynamic_array<FileEntryInfo> listed(kMemDynamicArray);
    GetFileSystem().Enumerate(folder.c_str(), &listed, false, kSkipHiddenFiles | kSkipFiles);
    // In byte-wise order, so that which versions go before one in use
    // stops the walk does not depend on the directory's order.
    std::set<core::string> versions;
    for (const FileEntryInfo& info : listed)
        versions.insert(core::string(info.m_path));
    for (const core::string& version : versions)
    {
        const core::string hashText = GetLastPathNameComponent(version);
        if (keepHash && StringToHash128(hashText) == hash)
            continue;
        if (IsSymlink(version) || !CachingManager::HasOwnInfoFile(version))
            continue;
        if (m_LoadedVersions.count(version) != 0 || IsFileOrDirectoryInUse(version))
        {
            WarningString(Format("AssetBundle '%s' with hash '%s' is still in use. ", name.c_str(), hashText.c_str()));
            return false;
        }
        RemoveCacheFile(version);
        DeleteVersionFolder(version);
    }
    return true;
}

bool Cache::IsDeletable(const CacheEntry& entry) const
{
    return IsDirectoryCreated(entry.path) && m_LoadedVersions.count(entry.path) == 0 &&
           !IsFileOrDirectoryInUse(entry.path) && DeleteVersionFolder(entry.path);
}

bool Cache::FreeSpace(uint64_t bytes)
{
    Mutex::AutoLock lock(m_Lock);
    const int64_t wanted = static_cast<int64_t>(bytes);
    Entries::iterator it = m_Entries.begin();
    while (m_MaximumDiskSpace - static_cast<int64_t>(m_BytesUsed) < wanted && it != m_Entries.end())
    {
        if (IsDeletable(*it))
        {
            m_BytesUsed -= it->size;
            it = m_Entries.erase(it);
        }
        else
            ++it;
    }
    return m_MaximumDiskSpace - static_cast<int64_t>(m_BytesUsed) >= wanted;
}

bool Cache::FreeUsableSpace(uint64_t bytes)
{
    Mutex::AutoLock lock(m_Lock);
    uint64_t available = GetCachingDiskSpaceFreeAndUsable();
    Entries::iterator it = m_Entries.begin();
    while (available < bytes && it != m_Entries.end())
    {
        if (IsDeletable(*it))
        {
            m_BytesUsed -= it->size;
            available += it->size;
            it = m_Entries.erase(it);
        }
        else
            ++it;
    }
    return available >= bytes;
}

uint64_t Cache::GetCachingDiskSpaceFreeAndUsable()
{
    Mutex::AutoLock lock(m_Lock);
    const int64_t used = static_cast<int64_t>(m_BytesUsed);
    const uint64_t allowed = used < m_MaximumDiskSpace ? static_cast<uint64_t>(m_MaximumDiskSpace - used) : 0;
    const core::string root = CreateCachePath(GetPlatformCachePath());
    uint64_t free = 0;
    if (!root.empty() && GetFileSystem().GetAvailableDiskSpace(root.c_str(), free) && free < allowed)
        return free;
    return allowed;
}

void Cache::DidLoadAssetBundle(const core::string& folder)
{
    Mutex::AutoLock lock(m_Lock);
    if (m_LoadedVersions.count(folder) != 0)
        return;
    FileSystemEntry* lockFile = new FileSystemEntry(AppendPathName(folder, kLockFileName));
    m_LoadedVersions[folder] = lockFile;
    lockFile->CreateAsFile();
    lockFile->Lock(kExclusive);
}

bool Cache::DidUnloadAssetBundle(const core::string& folder)
{
    FileSystemEntry* lockFile = nullptr;
    {
        Mutex::AutoLock lock(m_Lock);
        std::map<core::string, FileSystemEntry*>::iterator it = m_LoadedVersions.find(folder);
        if (it == m_LoadedVersions.end())
            return false;
        lockFile = it->second;
        m_LoadedVersions.erase(it);
    }
    lockFile->Lock(kNoLock);
    lockFile->Delete(false);
    delete lockFile;
    return true;
}

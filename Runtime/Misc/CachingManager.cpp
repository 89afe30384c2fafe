#include "Runtime/Misc/CachingManager.h"

#include <set>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/Logging/LogAssert.h"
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
const char* const kEntryInfoFileName = "__info";
const char* const kTempLockFileName = "__lock";
const char* const kTempFolderName = "Temp";
const uint32_t kTempFolderAttempts = 100;
const uint32_t kEntryInfoFileFlags = kFileFlagDontIndex | kFileFlagReserved;
// An entry information file is a few lines; anything much larger is not
// one of ours and is not read into memory.
const uint64_t kMaxEntryInfoFileSize = 1 << 20;

bool IsDecimal(const core::string& text, bool allowSign)
{
    size_t i = allowSign && !text.empty() && text.c_str()[0] == '-' ? 1 : 0;
    if (i == text.size() || text.size() - i > 10)
        return false;
    for (; i < text.size(); ++i)
        if (text.c_str()[i] < '0' || text.c_str()[i] > '9')
            return false;
    return true;
}

core::string BackslashesToSlashes(const core::string& path)
{
    core::string result = path;
    for (size_t i = 0; i < result.size(); ++i)
        if (result.c_str()[i] == '\\')
            result.at(i) = '/';
    return result;
}
} // namespace

CachingManager::CachingManager()
    : m_Caches(kMemDynamicArray), m_DefaultCache(nullptr), m_CurrentCache(nullptr), m_CompressionEnabled(true)
{
}

CachingManager::~CachingManager()
{
    Dispose();
}

void CachingManager::Reset()
{
    Dispose();
    SetDefaultCache(GetDefaultApplicationIdentifierForCache(), kUnlimitedDiskSpace);
    GlobalCachingManager::ClearAllExpiredCaches();
    ClearTempFolder();
    m_CompressionEnabled = true;
}

void CachingManager::Dispose()
{
    GetGlobalCachingManager().Dispose();
    for (Cache* cache : m_Caches)
        cache->Release();
    m_Caches.clear();
    m_DefaultCache = nullptr;
    m_CurrentCache = nullptr;
}

Cache* CachingManager::OpenCache(const core::string& name, const core::string& path, int64_t maximumDiskSpace,
                                 bool readOnly)
{
    Cache* cache = KAVEX_NEW(Cache, kMemDefault)(kMemDefault);
    cache->SetReadOnly(readOnly);
    cache->SetName(name);
    cache->SetPath(path);
    cache->SetMaximumDiskSpaceAvailable(maximumDiskSpace);
    cache->ReadCacheIndex(true);
    m_Caches.push_back(cache);
    return cache;
}

void CachingManager::SetDefaultCache(const core::string& identifier, int64_t maximumDiskSpace)
{
    const core::string root = Cache::GetPlatformCachePath();
    // Without a root there is no folder at all (the identifier alone would
    // be relative to the current directory); an identifier that would
    // leave the root is not used as a folder.
    const core::string folder = root.empty() || identifier.empty() || !Cache::IsSafeRelativePath(identifier)
                                    ? root
                                    : AppendPathName(root, identifier);
    m_DefaultCache = OpenCache(identifier, folder, maximumDiskSpace, false);
    m_CurrentCache = m_DefaultCache;
}

int CachingManager::AddCachePath(const core::string& path, bool readOnly)
{
    const core::string folder = BackslashesToSlashes(path);
    return OpenCache(GetLastPathNameComponent(folder), folder, kUnlimitedDiskSpace, readOnly)->GetHandle();
}

bool CachingManager::RemoveCacheAt(int index)
{
    if (index < 0 || index >= GetCacheCount())
        return false;
    Cache* cache = m_Caches[index];
    if (cache == m_DefaultCache)
    {
        WarningString("Cannot remove the default cache.");
        return false;
    }
    if (cache == m_CurrentCache)
        m_CurrentCache = m_DefaultCache;
    m_Caches.erase(m_Caches.begin() + index);
    cache->Release();
    return true;
}

int CachingManager::IndexOf(const Cache* cache) const
{
    for (size_t i = 0; i < m_Caches.size(); ++i)
        if (m_Caches[i] == cache)
            return static_cast<int>(i);
    return -1;
}

void CachingManager::MoveCacheBefore(Cache* cache, Cache* target)
{
    const int from = IndexOf(cache);
    if (from < 0 || IndexOf(target) < 0 || cache == target)
        return;
    m_Caches.erase(m_Caches.begin() + from);
    m_Caches.insert(m_Caches.begin() + IndexOf(target), cache);
}

void CachingManager::MoveCacheAfter(Cache* cache, Cache* target)
{
    const int from = IndexOf(cache);
    if (from < 0 || IndexOf(target) < 0 || cache == target)
        return;
    m_Caches.erase(m_Caches.begin() + from);
    m_Caches.insert(m_Caches.begin() + IndexOf(target) + 1, cache);
}

Cache* CachingManager::GetCacheByHandle(int handle) const
{
    const int index = GetCacheIndexByHandle(handle);
    return index < 0 ? nullptr : m_Caches[index];
}

int CachingManager::GetCacheIndexByHandle(int handle) const
{
    for (size_t i = 0; i < m_Caches.size(); ++i)
        if (m_Caches[i]->GetHandle() == handle)
            return static_cast<int>(i);
    return -1;
}

Cache* CachingManager::GetCacheByPath(const core::string& path) const
{
    const core::string wanted = BackslashesToSlashes(path);
    for (Cache* cache : m_Caches)
        if (StrICmp(cache->GetPath().c_str(), wanted.c_str()) == 0)
            return cache;
    return nullptr;
}

bool CachingManager::SetCurrentCache(Cache* cache)
{
    if (cache == nullptr)
        return false;
    if (cache->IsReadOnly())
    {
        ErrorString(Format("The input cache '%s' is readonly.", cache->GetPath().c_str()));
        return false;
    }
    m_CurrentCache = cache;
    return true;
}

bool CachingManager::GetIsReady() const
{
    for (Cache* cache : m_Caches)
        if (!cache->IsReady())
            return false;
    return true;
}

bool CachingManager::IsCached(const core::string& url, const core::string& name, const Hash128& hash, Cache** cache,
                              core::string& folder, std::vector<core::string>& files)
{
    const core::string relative = Cache::URLToCachePath(url, name, hash);
    if (relative.empty())
        return false;
    for (Cache* candidate : m_Caches)
    {
        if (candidate->IsCached(relative, folder, files))
        {
            if (cache != nullptr)
                *cache = candidate;
            return true;
        }
    }
    if (url.empty() || m_DefaultCache == nullptr || m_CurrentCache == nullptr)
        return false;
    const core::string legacy = Cache::URLToPath(url, hash);
    core::string legacyFolder;
    if (!m_DefaultCache->IsCached(legacy, legacyFolder, files))
        return false;
    folder = AppendPathName(m_CurrentCache->GetPath(), relative);
    if (!MigrateCacheFiles(legacyFolder, folder))
        return false;
    if (cache != nullptr)
        *cache = m_CurrentCache;
    return true;
}

bool CachingManager::IsCached(const core::string& url, const core::string& name, const Hash128& hash)
{
    core::string folder;
    std::vector<core::string> files;
    return IsCached(url, name, hash, nullptr, folder, files);
}

bool CachingManager::MarkAsUsed(const core::string& url, const core::string& name, const Hash128& hash)
{
    Cache* cache = nullptr;
    core::string folder;
    std::vector<core::string> files;
    if (!IsCached(url, name, hash, &cache, folder, files))
        return false;
    const long now = GenerateTimeStamp();
    WriteInfoFile(folder, files, now);
    cache->UpdateTimestamp(folder, static_cast<int>(now));
    return true;
}

void CachingManager::GetCachedVersions(const core::string& name, dynamic_array<Hash128>& out) const
{
    vector_set<Hash128> hashes;
    for (Cache* cache : m_Caches)
        cache->GetCachedVersions(name, hashes);
    for (const Hash128& hash : hashes)
        out.push_back(hash);
}

bool CachingManager::ClearCache()
{
    for (Cache* cache : m_Caches)
        if (!cache->ClearCache())
            return false;
    GetGlobalCachingManager().Dispose();
    return true;
}

bool CachingManager::ClearCachedVersion(const CachedAssetBundle& bundle)
{
    for (Cache* cache : m_Caches)
        if (!cache->ClearCachedVersion(bundle))
            return false;
    return true;
}

bool CachingManager::ClearCachedVersions(const core::string& name, const Hash128& hash, bool keepHash)
{
    for (Cache* cache : m_Caches)
        if (!cache->ClearCachedVersions(name, hash, keepHash))
            return false;
    return true;
}

void CachingManager::DidUnloadAssetBundle(const core::string& folder)
{
    for (Cache* cache : m_Caches)
        if (cache->DidUnloadAssetBundle(folder))
            return;
}

long CachingManager::GenerateTimeStamp()
{
    return static_cast<long>(Cache::Now());
}

core::string CachingManager::GetTempFolder()
{
    const core::string root = Cache::GetPlatformCachePath();
    const core::string temp =
        root.empty() ? core::string() : Cache::CreateCachePath(AppendPathName(root, kTempFolderName));
    if (temp.empty())
    {
        ErrorString("Failed to get Caching Temp directory!");
        return core::string();
    }
    return CreateUniqueTempDirectory(temp + "/", kTempFolderAttempts);
}

void CachingManager::ClearTempFolder()
{
    const core::string root = Cache::GetPlatformCachePath();
    if (root.empty())
        return;
    const core::string temp = AppendPathName(root, kTempFolderName);
    if (!IsDirectoryCreated(temp))
        return;
    std::set<core::string> items;
    GetFolderContentsAtPath(temp, items, kFullPath, core::string());
    for (const core::string& item : items)
    {
        if (IsFileCreated(AppendPathName(item, kTempLockFileName)) && IsFileOrDirectoryInUse(item))
            continue;
        DeleteFileOrDirectory(item);
    }
}

bool CachingManager::MoveFolderToCacheFolder(const core::string& source, const core::string& destination)
{
    FileSystemEntry to(destination);
    if (to.Exists())
    {
        ErrorString(
            Format("Unable to move cache file '%s' to '%s': destination exists", source.c_str(), destination.c_str()));
        return false;
    }
    FileSystemEntry from(source);
    if (from.Move(to, kCopyMoveFlagNone))
    {
        SetFileFlags(destination, kFileFlagTemporary, 0);
        return true;
    }
    ErrorString(Format("Unable to move cache file '%s' to '%s': error code - %d", source.c_str(), destination.c_str(),
                       static_cast<int>(from.m_error)));
    return false;
}

bool CachingManager::MigrateCacheFiles(const core::string& source, const core::string& destination)
{
    if (IsDirectoryCreated(destination) && !DeleteFileOrDirectory(destination))
        return false;
    const core::string parent = DeleteLastPathNameComponent(destination);
    if (!parent.empty() && !IsDirectoryCreated(parent))
        CreateDirectoryRecursive(parent);
    return MoveFolderToCacheFolder(source, destination);
}

size_t CachingManager::WriteInfoFile(const core::string& folder, const std::vector<core::string>& files, long time)
{
    core::string text = IntToString(-1) + "\n";
    text += Format("%ld\n", time);
    text += Format("%d\n", static_cast<int>(files.size()));
    for (const core::string& name : files)
        text += Cache::CleanLastPathComponent(name) + "\n";
    // A version whose folder is gone has nothing to describe. Otherwise the
    // file is replaced durably: a crash leaves the old entry or the new one,
    // never a short one that would make the version look foreign.
    if (!IsDirectoryCreated(folder))
        return 0;
    const core::string path = AppendPathName(folder, kEntryInfoFileName);
    core::string error;
    if (!ReplaceFileDurably(path, text.c_str(), text.size(), kSharedFileMode, &error))
    {
        WarningString(Format("Cache entry information could not be written: %s", error.c_str()));
        return 0;
    }
    SetFileFlags(path, kEntryInfoFileFlags, kEntryInfoFileFlags);
    return text.size();
}

size_t CachingManager::WriteInfoFile(const core::string& folder, const std::vector<core::string>& files)
{
    return WriteInfoFile(folder, files, GenerateTimeStamp());
}

bool CachingManager::ParseInfoFile(const core::string& text, long* time, std::vector<core::string>* files)
{
    std::vector<core::string> lines;
    Split(text, '\n', lines);
    if (lines.empty() || StringToInt(lines[0].c_str()) >= 0)
        return false;
    if (lines.size() < 2)
        return false;
    if (time != nullptr)
        *time = StringToInt(lines[1].c_str());
    if (lines.size() < 3)
        return false;
    if (files == nullptr)
        return true;
    const int count = StringToInt(lines[2].c_str());
    // The count comes from the file: the list never grows past the lines
    // that are there to fill it.
    const size_t available = lines.size() - 3;
    files->resize(count <= 0 ? 0 : (static_cast<size_t>(count) < available ? static_cast<size_t>(count) : available));
    if (lines.size() < 4)
        return false;
    if (count <= 0)
        return true;
    for (size_t i = 0; i < files->size(); ++i)
        (*files)[i] = lines[3 + i];
    return static_cast<size_t>(count) <= available;
}

bool CachingManager::ReadInfoFile(const core::string& folder, long* time, std::vector<core::string>* files)
{
    const core::string path = AppendPathName(folder, kEntryInfoFileName);
    if (!IsFileCreated(path) || GetFileLength(path) > kMaxEntryInfoFileSize)
        return false;
    core::string text;
    if (!ReadStringFromFile(text, path))
        return false;
    return ParseInfoFile(text, time, files);
}

bool CachingManager::IsOwnInfoText(const core::string& text)
{
    std::vector<core::string> lines;
    Split(text, '\n', lines);
    if (lines.size() < 3 || !IsDecimal(lines[0], true) || lines[0].c_str()[0] != '-' || !IsDecimal(lines[1], true) ||
        !IsDecimal(lines[2], false))
        return false;
    const int count = StringToInt(lines[2].c_str());
    if (count < 0 || lines.size() != 3 + static_cast<size_t>(count))
        return false;
    for (size_t i = 3; i < lines.size(); ++i)
        if (Cache::CleanLastPathComponent(lines[i]) != lines[i])
            return false;
    return true;
}

bool CachingManager::HasOwnInfoFile(const core::string& folder)
{
    const core::string path = AppendPathName(folder, kEntryInfoFileName);
    if (!IsFileCreated(path) || GetFileLength(path) > kMaxEntryInfoFileSize)
        return false;
    core::string text;
    return ReadStringFromFile(text, path) && IsOwnInfoText(text);
}

GlobalCachingManager::GlobalCachingManager() : m_Caches(nullptr) {}

GlobalCachingManager::~GlobalCachingManager()
{
    Dispose();
}

const std::vector<Cache*>& GlobalCachingManager::GetCacheIndices()
{
    if (m_Caches == nullptr)
    {
        m_Caches = new std::vector<Cache*>();
        ReadCacheIndices(*m_Caches, true);
    }
    return *m_Caches;
}

void GlobalCachingManager::ReadCacheIndices(std::vector<Cache*>& out, bool threaded)
{
    out.clear();
    const core::string root = Cache::GetPlatformCachePath();
    if (root.empty() || !IsDirectoryCreated(root))
        return;
    std::set<core::string> items;
    GetFolderContentsAtPath(root, items, kFullPath, core::string());
    for (const core::string& item : items)
    {
        const core::string name = GetLastPathNameComponent(item);
        // Only folders that carry our cache information file are caches of
        // this system; anything else in the root is never opened (which
        // would write into it) nor deleted.
        if (name == kTempFolderName || IsSymlink(item) || !IsDirectoryCreated(item) ||
            !Cache::HasOwnCacheInfoFile(item))
            continue;
        Cache* cache = KAVEX_NEW(Cache, kMemDefault)(kMemDefault);
        cache->SetName(name);
        cache->SetPath(item);
        cache->ReadCacheIndex(threaded);
        if (cache->GetExpirationTime() < Cache::Now())
        {
            // A cache in which another process holds a loaded version stays
            // until that process lets it go.
            if (!IsFileOrDirectoryInUse(item))
            {
                cache->Release();
                DeleteFileOrDirectory(item);
                continue;
            }
        }
        out.push_back(cache);
    }
}

void GlobalCachingManager::ClearAllExpiredCaches()
{
    std::vector<Cache*> caches;
    ReadCacheIndices(caches, false);
    for (Cache* cache : caches)
        cache->Release();
}

void GlobalCachingManager::Dispose()
{
    if (m_Caches == nullptr)
        return;
    for (Cache* cache : *m_Caches)
        cache->Release();
    delete m_Caches;
    m_Caches = nullptr;
}

CachingManager& GetCachingManager()
{
    // Never destroyed: its caches' threads may still be reading when static
    // destruction runs; the player disposes it on shutdown.
    static CachingManager* manager = []
    {
        CachingManager* created = new CachingManager();
        created->Reset();
        return created;
    }();
    return *manager;
}

GlobalCachingManager& GetGlobalCachingManager()
{
    static GlobalCachingManager* manager = new GlobalCachingManager();
    return *manager;
}

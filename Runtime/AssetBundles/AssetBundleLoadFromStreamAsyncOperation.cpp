#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"

#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

const char* const AssetBundleLoadFromStreamAsyncOperation::kCachedArchiveFilename = "__data";
const char* const AssetBundleLoadFromStreamAsyncOperation::kLockFilename = "__lock";
const char* const AssetBundleLoadFromStreamAsyncOperation::kDefaultFolderStem = "KavexAssetBundle";

namespace
{
// Bits set on a folder while the stream writes it; the caching manager
// clears the first once the folder is in the cache.
const uint32_t kStreamFolderFlagsMask = 3;
const uint32_t kStreamFolderFlags = 3;

// Share of the preload manager's progress in the stream's progress; the
// rest is the conversion's.
const float kStreamPreloadProgressShare = 0.1f;

ThreadPriority ConverterPriorityOf(int priority)
{
    if (priority <= kThreadPriorityLowest)
        return kThreadPriorityLowest;
    if (priority >= kThreadPriorityHighest)
        return kThreadPriorityHighest;
    return static_cast<ThreadPriority>(priority);
}
} // namespace

AssetBundleLoadFromStreamAsyncOperation::AssetBundleLoadFromStreamAsyncOperation(MemLabelId label)
    : AssetBundleLoadFromAsyncOperation(label), m_CachePath(kMemString), m_BlockingFeed(false), m_Cache(nullptr),
      m_Converter(nullptr), m_ConversionProgress(0.0f)
{
}

AssetBundleLoadFromStreamAsyncOperation::~AssetBundleLoadFromStreamAsyncOperation()
{
    if (m_Converter != nullptr)
    {
        KAVEX_DELETE(m_Converter, kMemFile);
        m_Converter = nullptr;
    }
    CloseLockFile();
    ReleaseCache();
}

void AssetBundleLoadFromStreamAsyncOperation::ReleaseCache()
{
    if (m_Cache != nullptr)
    {
        m_Cache->Release();
        m_Cache = nullptr;
    }
}

void AssetBundleLoadFromStreamAsyncOperation::CloseLockFile()
{
    // Closing releases the lock with the file.
    if (m_LockFile.IsValid())
        m_LockFile.Close();
}

bool AssetBundleLoadFromStreamAsyncOperation::FeedStream(const void* data, size_t count)
{
    if (GetResult() != kAssetBundleLoadResultSuccess || m_Storage != nullptr)
        return false;
    if (m_Converter == nullptr)
    {
        m_Converter = KAVEX_NEW(ArchiveStorageConverter, kMemFile)(this, m_BlockingFeed);
        m_Converter->SetPriority(ConverterPriorityOf(GetPriority()));
    }
    if (data != nullptr && count != 0 && m_Converter->ProcessData(data, count) < 0)
    {
        // A listener may have set a more telling result already.
        SetResult(kAssetBundleLoadResultFailedDecompression);
        return false;
    }
    m_ConversionProgress = m_Converter->GetProgress();
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter,
                                                                                  ArchiveStorageReader*)
{
    if (!TryInitializeDiskCache() && !TryInitializeMemoryCache())
    {
        SetResult(kAssetBundleLoadResultFailedCache);
        return false;
    }
    SetFileFlags(m_StoragePath, kStreamFolderFlagsMask, kStreamFolderFlags);

    if (!m_LockFile.Open(AppendPathName(m_StoragePath, kLockFilename), kWritePermission, File::kNormalBehavior))
    {
        SetResult(kAssetBundleLoadResultFailedCache);
        return false;
    }
    // Only a marker for the temporary area's cleaning: its outcome is not
    // needed to go on.
    m_LockFile.Lock(kFileLockExclusive, false);

    const CompressionType type = GetCachingManager().GetCompressionEnabled() ? kCompressionLz4 : kCompressionNone;
    if (!converter->InitializeTargetArchive(AppendPathName(m_StoragePath, kCachedArchiveFilename), type,
                                            kConvertedBlockSize))
    {
        SetResult(kAssetBundleLoadResultFailedDecompression);
        return false;
    }
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter* converter,
                                                                                     ArchiveStorageReader*)
{
    const ArchiveStorageHeader::DirectoryInfo* directory = converter->GetDirectoryInfo();
    if (directory != nullptr && IsDirectoryInfoValid(*directory))
        return true;
    SetResult(kAssetBundleLoadResultNotValidAssetBundle);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::TryInitializeDiskCache()
{
    if (m_CachePath.empty())
        return false;
    Cache* cache = GetCachingManager().GetCurrentCache();
    if (cache == nullptr)
        return false;
    ReleaseCache();
    cache->Retain();
    m_Cache = cache;

    const core::string entry = m_Cache->GetFullCacheFolder(m_CachePath, false);
    if (IsDirectoryCreated(entry) && !DeleteFileOrDirectory(entry))
    {
        DebugStringToFile(Format("Couldn't remove existing cached file '%s'.", entry.c_str()), 0, __FILE__, __LINE__,
                          kLogFlagScriptingWarning);
        return false;
    }
    const uint64_t needed = m_Converter != nullptr ? m_Converter->GetUncompressedArchiveSize() : 0;
    if (m_Cache->GetCachingDiskSpaceFreeAndUsable() < needed && !m_Cache->FreeUsableSpace(needed))
    {
        DebugStringToFile(Format("Not enough space in cache to write file '%s'.", entry.c_str()), 0, __FILE__, __LINE__,
                          kLogFlagScriptingWarning);
        return false;
    }
    const core::string temp = CachingManager::GetTempFolder();
    if (temp.empty() || !CreateDirectory(temp))
    {
        DebugStringToFile(Format("Couldn't create temporary cache directory '%s'!", temp.c_str()), 0, __FILE__,
                          __LINE__, kLogFlagScriptingWarning);
        return false;
    }
    m_StoragePath = temp;
    m_StorageIsCached = true;
    return true;
}

bool AssetBundleLoadFromStreamAsyncOperation::TryInitializeMemoryCache()
{
    m_CachePath.clear();
    // Balanced by the base destruction or by the bundle's unload.
    GetFileSystem().MountMemoryFileSystem();
    m_StoragePath = CreateTempOutputDirectory(kMemoryFileSystemMountPoint);
    if (m_StoragePath.empty())
    {
        GetFileSystem().UnmountMemoryFileSystem();
        return false;
    }
    m_StorageIsCached = false;
    return true;
}

core::string AssetBundleLoadFromStreamAsyncOperation::CreateTempOutputDirectory(const core::string& base)
{
    core::string stem(kDefaultFolderStem);
    const ArchiveStorageHeader::DirectoryInfo* directory =
        m_Converter != nullptr ? m_Converter->GetDirectoryInfo() : nullptr;
    if (directory != nullptr && !directory->nodes.empty())
    {
        // Node paths come from outside: only a clean last component may
        // name a folder.
        const core::string clean = Cache::CleanLastPathComponent(directory->nodes[0].path);
        if (!clean.empty())
            stem = clean;
    }
    return CreateUniqueTempDirectory(AppendPathName(base, stem), kTempDirectoryAttempts);
}

bool AssetBundleLoadFromStreamAsyncOperation::FinalizeStream()
{
    if (GetResult() != kAssetBundleLoadResultSuccess || m_Storage != nullptr)
        return false;
    if (FinalizeArchiveCreator())
    {
        m_ConversionProgress = 1.0f;
        return true;
    }
    SetResult(kAssetBundleLoadResultFailedDecompression);
    return false;
}

bool AssetBundleLoadFromStreamAsyncOperation::FinalizeArchiveCreator()
{
    if (m_Converter == nullptr)
        return false;
    uint32_t crc = 0;
    const bool finalized = m_Converter->FinalizeTargetArchive(&crc);
    KAVEX_DELETE(m_Converter, kMemFile);
    m_Converter = nullptr;
    if (!finalized || m_StoragePath.empty())
        return false;

    const core::string archive = AppendPathName(m_StoragePath, kCachedArchiveFilename);
    if (m_ExpectedCrc != 0)
    {
        if (crc == 0)
        {
            // Read the new archive back once: the check runs over its data.
            if (InitializeAssetBundleStorage(archive, 0) != kStorageReady)
                return false;
            DeleteStorage();
        }
        else if (crc != m_ExpectedCrc)
        {
            SetResult(kAssetBundleLoadResultNotMatchingCrc,
                      Format("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'",
                             m_ExpectedCrc, crc, m_NameForMessages.c_str()));
            return false;
        }
        // Checked: the final opening does not check again.
        m_ExpectedCrc = 0;
    }
    if (!MoveFilesToCachePath())
        return false;
    return InitializeAssetBundleStorage(AppendPathName(m_StoragePath, kCachedArchiveFilename), 0) == kStorageReady;
}

bool AssetBundleLoadFromStreamAsyncOperation::MoveFilesToCachePath()
{
    if (m_CachePath.empty())
        return true;
    CloseLockFile();
    DeleteFileOrDirectory(AppendPathName(m_StoragePath, kLockFilename));

    Cache* cache = m_Cache != nullptr ? m_Cache : GetCachingManager().GetCurrentCache();
    const core::string root = cache != nullptr ? cache->GetFullCacheFolder(core::string(), true) : core::string();
    if (root.empty())
    {
        SetResult(kAssetBundleLoadResultFailedCache,
                  Format("Couldn't create cache folder '%s' when caching AssetBundle '%s'.", m_StoragePath.c_str(),
                         m_NameForMessages.c_str()));
        return false;
    }
    const core::string entry = cache->GetFullCacheFolder(m_CachePath, false);
    const core::string parent = DeleteLastPathNameComponent(entry);
    if (!IsDirectoryCreated(parent) && !CreateDirectoryRecursive(parent))
        return false;
    if (!CachingManager::MoveFolderToCacheFolder(m_StoragePath, entry))
    {
        SetResult(kAssetBundleLoadResultFailedCache,
                  Format("Couldn't move cache data '%s' into place '%s' when caching AssetBundle '%s'.",
                         m_StoragePath.c_str(), entry.c_str(), m_NameForMessages.c_str()));
        return false;
    }
    // The temporary folder is gone: from here the entry is the storage.
    m_StoragePath = entry;
    const std::vector<core::string> files(1, core::string(kCachedArchiveFilename));
    const size_t infoBytes = CachingManager::WriteInfoFile(entry, files);
    if (infoBytes == 0)
    {
        SetResult(kAssetBundleLoadResultFailedCache,
                  Format("Couldn't write cache header file when caching AssetBundle '%s'.", m_NameForMessages.c_str()));
        return false;
    }
    cache->DidLoadAssetBundle(entry);
    cache->AddToCache(entry, infoBytes + GetFileLength(AppendPathName(entry, kCachedArchiveFilename)));
    m_StorageIsCached = true;
    ReleaseCache();
    return true;
}

float AssetBundleLoadFromStreamAsyncOperation::GetProgress()
{
    if (GetAssetBundleInstanceID() != 0)
        return 1.0f;
    return kStreamPreloadProgressShare * PreloadManagerOperation::GetProgress() +
           (1.0f - kStreamPreloadProgressShare) * m_ConversionProgress;
}

void AssetBundleLoadFromStreamAsyncOperation::SetPriority(int priority)
{
    PreloadManagerOperation::SetPriority(priority);
    if (m_Converter != nullptr)
        m_Converter->SetPriority(ConverterPriorityOf(priority));
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetDownloadedBytes() const
{
    return m_Converter != nullptr ? m_Converter->GetOriginalArchiveSize() : 0;
}

uint64_t AssetBundleLoadFromStreamAsyncOperation::GetExpectedStreamSize() const
{
    return GetDownloadedBytes();
}

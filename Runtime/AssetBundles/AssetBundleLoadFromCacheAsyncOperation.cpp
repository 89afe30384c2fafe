#include "Runtime/AssetBundles/AssetBundleLoadFromCacheAsyncOperation.h"

#include <vector>

#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

AssetBundleLoadFromCacheAsyncOperation::AssetBundleLoadFromCacheAsyncOperation(MemLabelId label,
                                                                               const core::string& url)
    : AssetBundleLoadFromStreamAsyncOperation(label), m_Url(url)
{
    m_NameForMessages = url;
    m_BlockingFeed = true;
}

bool AssetBundleLoadFromCacheAsyncOperation::LoadCachedArchive()
{
    if (m_CachePath.empty())
        return false;
    Cache* cache = nullptr;
    core::string folder;
    std::vector<core::string> files;
    if (!GetCachingManager().IsCached(m_Url, m_CachedAssetBundle.name, m_CachedAssetBundle.hash, &cache, folder,
                                      files) ||
        cache == nullptr)
    {
        // An incomplete or stale entry is in the way of the download.
        if (!folder.empty())
            DeleteFileOrDirectory(folder);
        return false;
    }
    const long time = CachingManager::GenerateTimeStamp();
    CachingManager::WriteInfoFile(folder, files, time);
    cache->UpdateTimestamp(folder, static_cast<int>(time));
    if (InitializeAssetBundleStorage(AppendPathName(folder, kCachedArchiveFilename), 0) != kStorageReady)
    {
        DeleteFileOrDirectory(folder);
        return false;
    }
    cache->DidLoadAssetBundle(folder);
    m_StoragePath = folder;
    m_StorageIsCached = true;
    return true;
}

void AssetBundleLoadFromCacheAsyncOperation::Execute()
{
    m_CachePath = Cache::URLToCachePath(m_Url, m_CachedAssetBundle.name, m_CachedAssetBundle.hash);
    GetBackgroundJobQueue()->ScheduleJobInternal(LoadCachedArchiveJob, this, BackgroundJobQueue::JobFence());
}

void AssetBundleLoadFromCacheAsyncOperation::ExecuteSynchronously()
{
    m_CachePath = Cache::URLToCachePath(m_Url, m_CachedAssetBundle.name, m_CachedAssetBundle.hash);
    LoadCachedArchive();
    IntegrateImmediately();
}

void AssetBundleLoadFromCacheAsyncOperation::LoadCachedArchiveJob(void* data)
{
    AssetBundleLoadFromCacheAsyncOperation* operation = static_cast<AssetBundleLoadFromCacheAsyncOperation*>(data);
    if (operation->GetResult() != kAssetBundleLoadResultCancelled)
        operation->LoadCachedArchive();
    operation->IntegrateWithPreloadManager();
}

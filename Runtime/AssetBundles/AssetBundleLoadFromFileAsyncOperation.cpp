#include "Runtime/AssetBundles/AssetBundleLoadFromFileAsyncOperation.h"

#include <algorithm>

#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

AssetBundleLoadFromFileAsyncOperation::AssetBundleLoadFromFileAsyncOperation(MemLabelId label)
    : AssetBundleLoadFromStreamAsyncOperation(label), m_Offset(0), m_Path(kMemString)
{
}

void AssetBundleLoadFromFileAsyncOperation::SetPath(const core::string& path)
{
    m_Path = path;
    m_NameForMessages = GetLastPathNameComponent(path);
}

void AssetBundleLoadFromFileAsyncOperation::Execute()
{
    GetBackgroundJobQueue()->ScheduleJobInternal(LoadArchiveJob, this, BackgroundJobQueue::JobFence());
}

void AssetBundleLoadFromFileAsyncOperation::LoadArchiveJob(void* data)
{
    AssetBundleLoadFromFileAsyncOperation* operation = static_cast<AssetBundleLoadFromFileAsyncOperation*>(data);
    if (operation->GetResult() != kAssetBundleLoadResultCancelled &&
        operation->LoadArchive() == kStorageNeedsConversion)
    {
        // The in-flight reference goes on with the conversion.
        GetBackgroundJobQueue()->ScheduleJobInternal(ConvertArchiveJob, operation, BackgroundJobQueue::JobFence());
        return;
    }
    operation->IntegrateWithPreloadManager();
}

void AssetBundleLoadFromFileAsyncOperation::ConvertArchiveJob(void* data)
{
    AssetBundleLoadFromFileAsyncOperation* operation = static_cast<AssetBundleLoadFromFileAsyncOperation*>(data);
    if (operation->GetResult() != kAssetBundleLoadResultCancelled)
        operation->ConvertArchive();
    operation->IntegrateWithPreloadManager();
}

void AssetBundleLoadFromFileAsyncOperation::ExecuteSynchronously()
{
    if (LoadArchive() == kStorageNeedsConversion)
        ConvertArchive();
    IntegrateImmediately();
}

int AssetBundleLoadFromFileAsyncOperation::LoadArchive()
{
    return InitializeAssetBundleStorage(m_Path, m_Offset);
}

bool AssetBundleLoadFromFileAsyncOperation::ConvertArchive()
{
    FileAccessor file;
    if (!file.Open(m_Path.c_str(), kReadPermission, kNormalBehavior))
        return false;
    // A file that cannot be positioned at the archive would feed the wrong
    // bytes.
    const uint64_t size = file.Size();
    if (m_Offset > size || !file.Seek(static_cast<int64_t>(m_Offset), kFileOriginBegin))
    {
        file.Close();
        SetResult(kAssetBundleLoadResultFailedRead);
        return false;
    }
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    buffer.resize_uninitialized(static_cast<size_t>(std::min<uint64_t>(size, kConvertReadSize)));
    m_BlockingFeed = false;

    bool result = false;
    for (;;)
    {
        uint64_t read = 0;
        if (buffer.empty() || !file.Read(buffer.size(), buffer.data(), &read) || read == 0)
        {
            result = FinalizeStream();
            break;
        }
        if (!FeedStream(buffer.data(), static_cast<size_t>(read)))
            break;
    }
    file.Close();
    return result;
}

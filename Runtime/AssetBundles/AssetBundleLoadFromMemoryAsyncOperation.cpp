#include "Runtime/AssetBundles/AssetBundleLoadFromMemoryAsyncOperation.h"

#include "Runtime/Jobs/BackgroundJobQueue.h"

AssetBundleLoadFromMemoryAsyncOperation::AssetBundleLoadFromMemoryAsyncOperation(MemLabelId label)
    : AssetBundleLoadFromStreamAsyncOperation(label)
{
    m_NameForMessages = "Memory";
    m_BlockingFeed = true;
}

void AssetBundleLoadFromMemoryAsyncOperation::Execute(const void* data, size_t count)
{
    if (FeedStream(data, count))
        GetBackgroundJobQueue()->ScheduleJobInternal(FinalizeJob, this, BackgroundJobQueue::JobFence());
    else
        IntegrateWithPreloadManager();
}

void AssetBundleLoadFromMemoryAsyncOperation::ExecuteSynchronously(const void* data, size_t count)
{
    if (FeedStream(data, count))
        FinalizeStream();
    IntegrateImmediately();
}

void AssetBundleLoadFromMemoryAsyncOperation::FinalizeJob(void* data)
{
    AssetBundleLoadFromMemoryAsyncOperation* operation = static_cast<AssetBundleLoadFromMemoryAsyncOperation*>(data);
    if (operation->GetResult() != kAssetBundleLoadResultCancelled)
        operation->FinalizeStream();
    operation->IntegrateWithPreloadManager();
}

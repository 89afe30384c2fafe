#pragma once

#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"
#include "Runtime/Misc/Cache.h"

// A bundle version from the disk cache: LoadCachedArchive opens the version
// when the cache holds it; otherwise the operation is fed like a stream and
// leaves the converted archive in the cache entry of the version.
class AssetBundleLoadFromCacheAsyncOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    // The URL is also the name in messages; feeding blocks.
    AssetBundleLoadFromCacheAsyncOperation(MemLabelId label, const core::string& url);

    // Opens "__data" of the cached version (refreshing its time of use);
    // an entry that cannot be opened, or a stale candidate, is deleted so
    // that the caller downloads again. False without a cache path.
    bool LoadCachedArchive() override;

    // Main thread: computes the cache path and runs LoadCachedArchive on a
    // background job, which then hands the operation to the preload
    // manager with the in-flight reference.
    void Execute();
    // Main thread: the same at once, ending with IntegrateImmediately.
    void ExecuteSynchronously();
    static void LoadCachedArchiveJob(void* operation);

    CachedAssetBundle m_CachedAssetBundle;
    core::string m_Url;

protected:
    ~AssetBundleLoadFromCacheAsyncOperation() override {}
};

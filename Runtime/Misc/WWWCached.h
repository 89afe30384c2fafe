#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/Cache.h"
#include "Runtime/WebRequest/WWW.h"

class AssetBundle;

// A load of one bundle version from the disk cache, as the cached download
// drives it. The asset bundle operations provide it (the load from the
// cache runs on a background job and is integrated by the preload manager).
// Reference counted; created with one reference.
class WWWCachedCacheLoad
{
public:
    // Result codes the cached download tells apart; every other code means
    // "not served from the cache".
    enum Result
    {
        kResultSuccess = 0,
        kResultIncompatible = 6,
        kResultAlreadyLoaded = 7,
    };

    virtual void Release() = 0;
    virtual bool IsDone() = 0;
    virtual int GetResult() = 0;
    // The loaded bundle's instance ID; 0 when there is none.
    virtual int GetAssetBundleInstanceID() = 0;
    virtual core::string GetResultMessage() = 0;
    // The archive's stored size.
    virtual size_t GetSize() = 0;
    virtual void SetPriority(int priority) = 0;

protected:
    virtual ~WWWCachedCacheLoad() {}
};

// What the cached download needs of the asset bundle code, installed by it.
// A missing function: no load from the cache is started (the version is
// downloaded), no bundle is found, every bundle is compatible, nothing is
// extracted or unloaded, and waiting integrates nothing.
struct WWWCachedServices
{
    WWWCachedCacheLoad* (*startCacheLoad)(const core::string& url, const CachedAssetBundle& bundle, uint32_t crc,
                                          int priority);
    AssetBundle* (*getAssetBundle)(int instanceID);
    // False, with the message in error, when the bundle cannot be used.
    bool (*testCompatibility)(AssetBundle& bundle, const core::string& url, core::string& error);
    AssetBundle* (*extractAssetBundle)(WWW& download);
    void (*unloadAssetBundle)(AssetBundle& bundle, bool unloadAllObjects);
    // One round of the preload manager's main-thread integration.
    void (*updatePreloading)();
};

// Installs the services (copied; null: none) and returns nothing. Main
// thread, before any cached download is made.
void SetWWWCachedServices(const WWWCachedServices* services);

// A download whose only product is a bundle from the disk cache: it loads
// the version from the cache, or downloads it into the cache and then loads
// it from there; when it cannot be cached, the bundle comes from a plain
// download. The raw bytes are never handed out.
//
// Main thread only; the loads from the cache run on background jobs.
class WWWCached : public WWW
{
public:
    WWWCached(const core::string& url, const CachedAssetBundle& bundle, uint32_t crc);

    // Starts the inner download (caching it when asked); the previous one
    // is released.
    void StartDownload(bool cache);
    // Moves the state on; true once the bundle can be taken or the
    // download has failed.
    bool IsDoneImpl();
    // Waits for the end; the bundle, or null.
    AssetBundle* GetAssetBundle();

    const uint8_t* GetData() override;
    const uint8_t* GetPartialData() override;
    size_t GetSize() override;
    size_t GetPartialSize() override { return GetSize(); }
    double GetETA() override;
    void Cancel() override;
    float GetProgress() override;
    const char* GetError() override;
    const char* GetUrl() override { return m_Url.c_str(); }
    bool HasDownloadedOrMayBlock() override;
    void BlockUntilDone() override;
    Type GetType() const override { return kTypeCached; }
    KavexWebStream* GetKavexWebStream() override;
    void SetThreadPriority(int priority) override;
    bool IsDownloadingDone() override { return IsDoneImpl(); }

    // The inner download while there is one (tests follow it).
    WWW* GetDownload() const { return m_Download; }
    bool HasCacheLoad() const { return m_CacheOperation != nullptr; }

protected:
    ~WWWCached() override;

private:
    void StartCacheLoad();
    void ReleaseCacheLoad();
    void ReleaseDownload();
    // The cache load has a bundle without failure.
    bool CacheLoadHasBundle();

    core::string m_Url;
    bool m_DownloadCached;
    bool m_Done;
    WWW* m_Download;
    WWWCachedCacheLoad* m_CacheOperation;
    bool m_AssetBundleTaken;
};

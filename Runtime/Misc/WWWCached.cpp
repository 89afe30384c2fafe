#include "Runtime/Misc/WWWCached.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Threads/Thread.h"

namespace
{
WWWCachedServices s_WWWCachedServices = {};

// Seconds between the checks of a blocking wait.
const double kWWWCachedWaitInterval = 0.05;

void UpdatePreloadingForCachedDownload()
{
    if (s_WWWCachedServices.updatePreloading != nullptr)
        s_WWWCachedServices.updatePreloading();
}

AssetBundle* AssetBundleOfInstanceID(int instanceID)
{
    if (instanceID == 0 || s_WWWCachedServices.getAssetBundle == nullptr)
        return nullptr;
    return s_WWWCachedServices.getAssetBundle(instanceID);
}
} // namespace

void SetWWWCachedServices(const WWWCachedServices* services)
{
    s_WWWCachedServices = services != nullptr ? *services : WWWCachedServices{};
}

WWWCached::WWWCached(const core::string& url, const CachedAssetBundle& bundle, uint32_t crc)
    : WWW(false, bundle, crc), m_Url(url), m_DownloadCached(false), m_Done(false), m_Download(nullptr),
      m_CacheOperation(nullptr), m_AssetBundleTaken(false)
{
    StartCacheLoad();
}

WWWCached::~WWWCached()
{
    ReleaseCacheLoad();
    ReleaseDownload();
}

void WWWCached::StartCacheLoad()
{
    ReleaseCacheLoad();
    if (s_WWWCachedServices.startCacheLoad != nullptr)
        m_CacheOperation = s_WWWCachedServices.startCacheLoad(m_Url, m_CachedAssetBundle, m_CRC, GetThreadPriority());
}

void WWWCached::ReleaseCacheLoad()
{
    if (m_CacheOperation != nullptr)
    {
        m_CacheOperation->Release();
        m_CacheOperation = nullptr;
    }
}

void WWWCached::ReleaseDownload()
{
    if (m_Download != nullptr)
    {
        m_Download->Release();
        m_Download = nullptr;
    }
}

void WWWCached::StartDownload(bool cache)
{
    ReleaseDownload();
    printf_console("starting www download: %s\n", m_Url.c_str());
    m_Download = WWW::Create(m_Url, nullptr, 0, nullptr, cache, m_CachedAssetBundle, m_CRC);
    m_Download->SetThreadPriority(GetThreadPriority());
}

bool WWWCached::CacheLoadHasBundle()
{
    return m_CacheOperation != nullptr && m_CacheOperation->IsDone() &&
           m_CacheOperation->GetResult() == WWWCachedCacheLoad::kResultSuccess &&
           m_CacheOperation->GetAssetBundleInstanceID() != 0;
}

bool WWWCached::IsDoneImpl()
{
    if (m_Done)
        return true;

    if (m_Download == nullptr)
    {
        if (m_CacheOperation != nullptr && !m_CacheOperation->IsDone())
            return false;
        if (m_CacheOperation != nullptr)
        {
            const int result = m_CacheOperation->GetResult();
            const int instanceID = m_CacheOperation->GetAssetBundleInstanceID();
            if (result == WWWCachedCacheLoad::kResultSuccess && instanceID != 0)
            {
                AssetBundle* bundle = AssetBundleOfInstanceID(instanceID);
                if (bundle == nullptr || s_WWWCachedServices.testCompatibility == nullptr)
                    return true;
                core::string error;
                if (s_WWWCachedServices.testCompatibility(*bundle, m_Url, error))
                    return true;
                SetError(error);
                m_Done = true;
                return false;
            }
            if (result == WWWCachedCacheLoad::kResultIncompatible || result == WWWCachedCacheLoad::kResultAlreadyLoaded)
            {
                SetError(m_CacheOperation->GetResultMessage());
                m_Done = true;
                ReleaseCacheLoad();
                return false;
            }
        }
        // Not in the cache (or no load from it could be started): download,
        // into the cache when the current cache knows its contents already.
        // A version that was downloaded into the cache once and still does
        // not load from there is downloaded plainly.
        Cache* current = GetCachingManager().GetCurrentCache();
        StartDownload(!m_DownloadCached && current != nullptr && current->IsReady());
        ReleaseCacheLoad();
        return false;
    }

    if (!m_Download->IsDone())
        return false;
    const bool cached = m_Download->IsCached();
    const char* downloadError = m_Download->GetError();
    const core::string error = downloadError != nullptr ? core::string(downloadError) : core::string();
    if (cached && error.empty())
    {
        m_DownloadCached = true;
        printf_console("loading from cache: %s\n", m_Url.c_str());
        ReleaseDownload();
        StartCacheLoad();
        return false;
    }
    if (cached && m_Download->HasWebStreamError())
    {
        StartDownload(false);
        return false;
    }
    if (!error.empty())
    {
        SetError(error);
        m_Done = true;
        ReleaseDownload();
        return false;
    }
    return true;
}

AssetBundle* WWWCached::GetAssetBundle()
{
    BlockUntilDone();
    if (m_Download != nullptr)
        return s_WWWCachedServices.extractAssetBundle != nullptr ? s_WWWCachedServices.extractAssetBundle(*m_Download)
                                                                 : nullptr;
    if (m_CacheOperation != nullptr)
    {
        m_AssetBundleTaken = true;
        return AssetBundleOfInstanceID(m_CacheOperation->GetAssetBundleInstanceID());
    }
    return nullptr;
}

const uint8_t* WWWCached::GetData()
{
    ErrorString("WWWCached data can only be accessed using the assetBundle property!");
    return nullptr;
}

const uint8_t* WWWCached::GetPartialData()
{
    return GetData();
}

size_t WWWCached::GetSize()
{
    return m_CacheOperation != nullptr ? m_CacheOperation->GetSize() : 0;
}

double WWWCached::GetETA()
{
    if (m_DownloadCached || CacheLoadHasBundle())
        return 0.0;
    return m_Download != nullptr ? m_Download->GetETA() : 0.0;
}

float WWWCached::GetProgress()
{
    if (m_DownloadCached || CacheLoadHasBundle())
        return 1.0f;
    return m_Download != nullptr ? m_Download->GetProgress() : 0.0f;
}

const char* WWWCached::GetError()
{
    Mutex::AutoLock lock(m_ErrorMutex);
    if (!m_Error.empty())
        return m_Error.c_str();
    return m_Download != nullptr ? m_Download->GetError() : nullptr;
}

KavexWebStream* WWWCached::GetKavexWebStream()
{
    return m_Download != nullptr ? m_Download->GetKavexWebStream() : nullptr;
}

void WWWCached::SetThreadPriority(int priority)
{
    WWW::SetThreadPriority(priority);
    if (m_CacheOperation != nullptr)
        m_CacheOperation->SetPriority(priority);
    if (m_Download != nullptr)
        m_Download->SetThreadPriority(priority);
}

void WWWCached::BlockUntilDone()
{
    while (!IsDone())
    {
        if (m_Download != nullptr)
            m_Download->BlockUntilDone();
        else if (m_CacheOperation != nullptr)
            UpdatePreloadingForCachedDownload();
        Thread::Sleep(kWWWCachedWaitInterval);
    }
}

void WWWCached::Cancel()
{
    if (m_Download != nullptr)
        m_Download->Cancel();
    if (m_CacheOperation != nullptr && !m_AssetBundleTaken)
    {
        while (!m_CacheOperation->IsDone())
        {
            UpdatePreloadingForCachedDownload();
            Thread::Sleep(kWWWCachedWaitInterval);
        }
        AssetBundle* bundle = AssetBundleOfInstanceID(m_CacheOperation->GetAssetBundleInstanceID());
        if (bundle != nullptr && s_WWWCachedServices.unloadAssetBundle != nullptr)
            s_WWWCachedServices.unloadAssetBundle(*bundle, true);
    }
    m_Done = true;
}

bool WWWCached::HasDownloadedOrMayBlock()
{
    if (const char* error = GetError())
    {
        ErrorString(core::string("You are trying to load data from a www stream which had the following error when "
                                 "downloading.\n") +
                    error);
        return false;
    }
    return m_Download != nullptr ? m_Download->HasDownloadedOrMayBlock() : true;
}

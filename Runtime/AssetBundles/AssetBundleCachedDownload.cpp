#include "Runtime/AssetBundles/AssetBundleCachedDownload.h"

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromCacheAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleUtility.h"
#include "Runtime/Misc/WWWCached.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

namespace
{
// A cached download's load from the disk cache, over a cache load
// operation whose creator's reference it holds.
class CachedDownloadCacheLoad : public WWWCachedCacheLoad
{
public:
    explicit CachedDownloadCacheLoad(AssetBundleLoadFromCacheAsyncOperation* operation) : m_Operation(operation) {}

    void Release() override { KAVEX_DELETE(this, kMemDefault); }
    bool IsDone() override { return m_Operation->IsDone(); }
    int GetResult() override { return static_cast<int>(m_Operation->GetResult()); }
    int GetAssetBundleInstanceID() override { return m_Operation->GetAssetBundleInstanceID(); }
    core::string GetResultMessage() override { return m_Operation->GetResultStr(); }
    size_t GetSize() override { return static_cast<size_t>(m_Operation->GetSize()); }
    void SetPriority(int priority) override { m_Operation->SetPriority(priority); }

    ~CachedDownloadCacheLoad() override { m_Operation->Release(); }

private:
    AssetBundleLoadFromCacheAsyncOperation* m_Operation;
};

WWWCachedCacheLoad* StartCachedDownloadCacheLoad(const core::string& url, const CachedAssetBundle& bundle, uint32_t crc,
                                                 int priority)
{
    AssetBundleLoadFromCacheAsyncOperation* operation =
        NewAsyncOperation<AssetBundleLoadFromCacheAsyncOperation>(kMemDefault, url);
    operation->m_CachedAssetBundle = bundle;
    operation->m_ExpectedCrc = crc;
    operation->SetPriority(priority);
    operation->Execute();
    return KAVEX_NEW(CachedDownloadCacheLoad, kMemDefault)(operation);
}

AssetBundle* CachedDownloadBundleOfID(int instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = ReadObjectFromPersistentManager(instanceID);
    return dynamic_pptr_cast<AssetBundle*>(object);
}

bool CachedDownloadTestCompatibility(AssetBundle& bundle, const core::string& url, core::string& error)
{
    return TestAssetBundleCompatibility(bundle, url, error);
}

void CachedDownloadUpdatePreloading()
{
    GetPreloadManager().UpdatePreloading();
}

void InstallCachedDownloadServicesAtStartup(void*)
{
    InstallCachedDownloadServices();
}

void RemoveCachedDownloadServices(void*)
{
    SetWWWCachedServices(nullptr);
}

RegisterRuntimeInitializeAndCleanup s_CachedDownloadServicesCallbacks(InstallCachedDownloadServicesAtStartup,
                                                                      RemoveCachedDownloadServices);
} // namespace

AssetBundle* ExtractAssetBundle(WWW& download)
{
    if (!download.HasDownloadedOrMayBlock())
        return nullptr;
    download.BlockUntilDone();
    if (download.GetType() == WWW::kTypeCached)
        return static_cast<WWWCached&>(download).GetAssetBundle();
    // A plain download's bundle is loaded by its web stream, which this
    // player does not make yet: a plain download carries no bundle.
    return nullptr;
}

void InstallCachedDownloadServices()
{
    const WWWCachedServices services = {
        StartCachedDownloadCacheLoad, CachedDownloadBundleOfID, CachedDownloadTestCompatibility,
        ExtractAssetBundle,           UnloadAssetBundle,        CachedDownloadUpdatePreloading};
    SetWWWCachedServices(&services);
}

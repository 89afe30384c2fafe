#include "Runtime/Misc/WWWCached.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/CacheTestFixture.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Testing/Testing.h"

namespace
{
// Stand-ins for bundles: the cached download only passes them on.
char s_BundleFromCache;
char s_BundleFromDownload;
AssetBundle* const kBundleFromCache = reinterpret_cast<AssetBundle*>(&s_BundleFromCache);
AssetBundle* const kBundleFromDownload = reinterpret_cast<AssetBundle*>(&s_BundleFromDownload);
const int kCachedBundleInstanceID = 4242;

std::string& WWWCachedConsole()
{
    static std::string text;
    return text;
}

LogEntryHandler s_RunnerLogEntryHandler = nullptr;

// Records each console line and hands it on to the runner's handler.
bool CaptureWWWCachedConsole(LogType type, const char* format, va_list args)
{
    char line[1024];
    va_list copy;
    va_copy(copy, args);
    vsnprintf(line, sizeof(line), format, copy);
    va_end(copy);
    WWWCachedConsole() += line;
    return s_RunnerLogEntryHandler != nullptr ? s_RunnerLogEntryHandler(type, format, args) : true;
}

// A load from the cache that answers from the caching manager: done at once
// with the bundle when the version is cached, "not cached" (1) otherwise,
// unless the test forces a result. Holding it open keeps it running.
class FakeCacheLoad : public WWWCachedCacheLoad
{
public:
    void Release() override
    {
        if (--references == 0)
            delete this;
    }
    bool IsDone() override { return done; }
    int GetResult() override { return result; }
    int GetAssetBundleInstanceID() override { return instanceID; }
    core::string GetResultMessage() override { return message; }
    size_t GetSize() override { return 1234; }
    void SetPriority(int value) override { priority = value; }

    int references = 1;
    bool done = true;
    int result = 1;
    int instanceID = 0;
    int priority = -1;
    core::string message;
};

struct WWWCachedScript
{
    int forcedResult = -1; // -1: ask the caching manager
    bool holdOpen = false;
    bool compatible = true;
    std::vector<FakeCacheLoad*> loads; // every load started, kept alive by one reference each
    std::vector<AssetBundle*> unloaded;
    int preloadingRounds = 0;
};

WWWCachedScript& Script()
{
    static WWWCachedScript script;
    return script;
}

WWWCachedCacheLoad* StartFakeCacheLoad(const core::string& url, const CachedAssetBundle& bundle, uint32_t, int priority)
{
    FakeCacheLoad* load = new FakeCacheLoad();
    load->priority = priority;
    load->done = !Script().holdOpen;
    if (Script().forcedResult >= 0)
    {
        load->result = Script().forcedResult;
        load->message = "another AssetBundle with the same files is already loaded";
    }
    else if (GetCachingManager().IsCached(url, bundle.name, bundle.hash))
    {
        load->result = WWWCachedCacheLoad::kResultSuccess;
        load->instanceID = kCachedBundleInstanceID;
    }
    load->references = 2; // the download's and the script's
    Script().loads.push_back(load);
    return load;
}

AssetBundle* FakeBundleOfID(int instanceID)
{
    return instanceID == kCachedBundleInstanceID ? kBundleFromCache : nullptr;
}

bool FakeCompatibility(AssetBundle&, const core::string&, core::string& error)
{
    if (!Script().compatible)
        error = "The AssetBundle is not compatible with this player";
    return Script().compatible;
}

AssetBundle* FakeExtract(WWW&)
{
    return kBundleFromDownload;
}

void FakeUnload(AssetBundle& bundle, bool)
{
    Script().unloaded.push_back(&bundle);
}

void FakeUpdatePreloading()
{
    ++Script().preloadingRounds;
    for (FakeCacheLoad* load : Script().loads)
        load->done = true;
}

class RecordingTransport : public WWWTransport
{
public:
    WWW* CreateDownload(const WWWRequest& request) override
    {
        WWWFakeDownload* download = new WWWFakeDownload(request);
        download->Retain();
        downloads.push_back(download);
        return download;
    }
    ~RecordingTransport() override
    {
        for (WWWFakeDownload* download : downloads)
            download->Release();
    }
    std::vector<WWWFakeDownload*> downloads;
};

// The caching manager reset into the test's home, the fake services and
// transport installed, the console captured.
class WWWCachedFixture : public BundleCacheFixture
{
public:
    WWWCachedFixture() : previousTransport(SetWWWTransport(&transport))
    {
        Script() = WWWCachedScript();
        WWWCachedConsole().clear();
        const WWWCachedServices services = {StartFakeCacheLoad, FakeBundleOfID, FakeCompatibility,
                                            FakeExtract,        FakeUnload,     FakeUpdatePreloading};
        SetWWWCachedServices(&services);
        GetCachingManager().Reset();
        WaitUntilReady(*GetCachingManager().GetCurrentCache());
        s_RunnerLogEntryHandler = GetLogEntryHandler();
        SetLogEntryHandler(CaptureWWWCachedConsole);
    }
    ~WWWCachedFixture() override
    {
        SetLogEntryHandler(s_RunnerLogEntryHandler);
        if (www != nullptr)
            www->Release();
        for (FakeCacheLoad* load : Script().loads)
            load->Release();
        Script().loads.clear();
        SetWWWCachedServices(nullptr);
        SetWWWTransport(previousTransport);
        GetCachingManager().Dispose();
    }

    // Stores the version in the current cache, as a cached download does.
    void StoreInCurrentCache() { MakeVersion(GetCachingManager().GetCurrentCache()->GetPath(), "b", 1, Now()); }

    WWWCached* Make()
    {
        www = new WWWCached(url, bundle, 77);
        return www;
    }

    const core::string url = "http://host/files/b.bundle?v=1";
    const CachedAssetBundle bundle{"", Hash128(1u, 0u, 0u, 0u)};
    RecordingTransport transport;
    WWWTransport* previousTransport;
    WWWCached* www = nullptr;
};
} // namespace

UNIT_TEST_SUITE(WWWCached)
{
    TEST_FIXTURE(WWWCachedFixture, CachedVersion_CompletesWithoutADownload)
    {
        StoreInCurrentCache();
        WWWCached* cached = Make();
        CHECK(cached->IsDone());
        CHECK_EQUAL(1.0f, cached->GetProgress());
        CHECK_EQUAL(0.0, cached->GetETA());
        CHECK_EQUAL(1234u, cached->GetSize());
        CHECK(cached->GetAssetBundle() == kBundleFromCache);
        CHECK(cached->GetError() == nullptr);
        CHECK_EQUAL(0u, transport.downloads.size());
        CHECK_EQUAL(WWW::kTypeCached, cached->GetType());
    }

    TEST_FIXTURE(WWWCachedFixture, MissingVersion_IsDownloadedIntoTheCacheAndLoadedFromThere)
    {
        WWWCached* cached = Make();
        CHECK(!cached->IsDone());
        CHECK_EQUAL(1u, transport.downloads.size());
        WWWFakeDownload* download = transport.downloads[0];
        CHECK(download->GetRequest().cache);
        CHECK_EQUAL(url, download->GetRequest().url);
        CHECK_EQUAL(77u, download->GetRequest().crc);
        CHECK_EQUAL("starting www download: " + std::string(url.c_str()) + "\n", WWWCachedConsole());
        CHECK(!cached->IsDone());

        StoreInCurrentCache();
        download->Finish(true, "");
        CHECK(!cached->IsDone()); // the download has gone; the bundle is loaded from the cache
        CHECK(cached->GetDownload() == nullptr);
        CHECK(WWWCachedConsole().find("loading from cache: " + std::string(url.c_str()) + "\n") != std::string::npos);
        CHECK(cached->IsDone());
        CHECK_EQUAL(1.0f, cached->GetProgress());
        CHECK(cached->GetAssetBundle() == kBundleFromCache);
        CHECK_EQUAL(1u, transport.downloads.size());
    }

    TEST_FIXTURE(WWWCachedFixture, CurrentCacheStillIndexing_DownloadsWithoutCaching)
    {
        Cache* closed = KAVEX_NEW(Cache, kMemDefault)(kMemDefault); // never opened: not ready
        CHECK(GetCachingManager().SetCurrentCache(closed));
        WWWCached* cached = Make();
        CHECK(!cached->IsDone());
        CHECK(!transport.downloads[0]->GetRequest().cache);
        transport.downloads[0]->Finish(false, "");
        CHECK(cached->IsDone());
        CHECK(cached->GetAssetBundle() == kBundleFromDownload);
        GetCachingManager().SetCurrentCache(GetCachingManager().GetDefaultCache());
        closed->Release();
    }

    TEST_FIXTURE(WWWCachedFixture, CachedDownloadThatStillMisses_IsDownloadedOncePlainly)
    {
        WWWCached* cached = Make();
        cached->IsDone();
        transport.downloads[0]->Finish(true, ""); // claims the cache, but nothing is there
        CHECK(!cached->IsDone());
        CHECK(!cached->IsDone());
        CHECK_EQUAL(2u, transport.downloads.size());
        CHECK(!transport.downloads[1]->GetRequest().cache);
    }

    TEST_FIXTURE(WWWCachedFixture, WebStreamFailure_RetriesWithoutCaching)
    {
        WWWCached* cached = Make();
        cached->IsDone();
        transport.downloads[0]->Finish(true, "feeding failed", true);
        CHECK(!cached->IsDone());
        CHECK_EQUAL(2u, transport.downloads.size());
        CHECK(!transport.downloads[1]->GetRequest().cache);
        CHECK(cached->GetError() == nullptr);
    }

    TEST_FIXTURE(WWWCachedFixture, DownloadError_BecomesTheError)
    {
        WWWCached* cached = Make();
        cached->IsDone();
        transport.downloads[0]->Finish(false, "404 Not Found");
        CHECK(!cached->IsDone());
        CHECK(cached->IsDone());
        CHECK_EQUAL("404 Not Found", cached->GetError());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "had the following error when downloading.\n404 Not Found");
        CHECK(!cached->HasDownloadedOrMayBlock());
        CHECK(cached->GetAssetBundle() == nullptr);
    }

    PARAMETRIC_TEST_SOURCE(CacheLoadRefusal_EndsWithItsMessage, (int))
    {
        testCase.WithName("Incompatible").WithValues(6);
        testCase.WithName("AlreadyLoaded").WithValues(7);
    }
    PARAMETRIC_TEST_FIXTURE(WWWCachedFixture, CacheLoadRefusal_EndsWithItsMessage, (int result))
    {
        Script().forcedResult = result;
        WWWCached* cached = Make();
        CHECK(!cached->IsDone());
        CHECK(cached->IsDone());
        CHECK_EQUAL("another AssetBundle with the same files is already loaded", cached->GetError());
        CHECK_EQUAL(0u, transport.downloads.size());
    }

    TEST_FIXTURE(WWWCachedFixture, IncompatibleCachedBundle_Fails)
    {
        StoreInCurrentCache();
        Script().compatible = false;
        WWWCached* cached = Make();
        CHECK(!cached->IsDone());
        CHECK(cached->IsDone());
        CHECK_EQUAL("The AssetBundle is not compatible with this player", cached->GetError());
    }

    TEST_FIXTURE(WWWCachedFixture, Cancel_UnloadsOnlyABundleNotYetTaken)
    {
        StoreInCurrentCache();
        Script().holdOpen = true;
        WWWCached* cached = Make();
        cached->Cancel(); // waits, integrating, for the load to end
        CHECK(Script().preloadingRounds > 0);
        CHECK_EQUAL(1u, Script().unloaded.size());
        CHECK(cached->IsDone());

        WWWCached* taken = new WWWCached(url, bundle, 77);
        CHECK(taken->GetAssetBundle() == kBundleFromCache);
        taken->Cancel();
        CHECK_EQUAL(1u, Script().unloaded.size());
        taken->Release();
    }

    TEST_FIXTURE(WWWCachedFixture, RawData_IsNeverHandedOut)
    {
        StoreInCurrentCache();
        WWWCached* cached = Make();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "WWWCached data can only be accessed using the assetBundle property!");
        CHECK(cached->GetData() == nullptr);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "WWWCached data can only be accessed using the assetBundle property!");
        CHECK(cached->GetPartialData() == nullptr);
    }

    TEST_FIXTURE(WWWCachedFixture, ThreadPriority_ReachesTheLoadAndTheDownload)
    {
        WWWCached* cached = Make();
        CHECK_EQUAL(2, cached->GetThreadPriority());
        CHECK_EQUAL(2, Script().loads[0]->priority);
        cached->SetThreadPriority(4);
        CHECK_EQUAL(4, Script().loads[0]->priority);
        cached->IsDone();
        CHECK_EQUAL(4, transport.downloads[0]->GetThreadPriority());
        cached->SetThreadPriority(1);
        CHECK_EQUAL(1, transport.downloads[0]->GetThreadPriority());
    }

    TEST(Create_WithoutATransportFailsAtOnce)
    {
        WWWTransport* previous = SetWWWTransport(nullptr);
        WWW* download = WWW::Create("http://host/x", nullptr, 0, nullptr, false, CachedAssetBundle(), 0);
        CHECK(download->IsDone());
        CHECK(download->GetError() != nullptr);
        CHECK(download->GetData() == nullptr);
        download->Release();
        SetWWWTransport(previous);
    }
}

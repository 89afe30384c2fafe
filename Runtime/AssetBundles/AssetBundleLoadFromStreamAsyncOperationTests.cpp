#include "Runtime/AssetBundles/AssetBundleLoadFromStreamAsyncOperation.h"

#include <set>
#include <string>

#include "Runtime/AssetBundles/AssetBundleArchiveTestFixtures.h"
#include "Runtime/AssetBundles/AssetBundleCachedDownload.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromCacheAsyncOperation.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromMemoryAsyncOperation.h"
#include "Runtime/Misc/CacheTestFixture.h"
#include "Runtime/Misc/WWWCached.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// The stream operation with its output folder in view.
class StreamProbeOperation : public AssetBundleLoadFromStreamAsyncOperation
{
public:
    explicit StreamProbeOperation(MemLabelId label) : AssetBundleLoadFromStreamAsyncOperation(label) {}
    using AssetBundleLoadFromStreamAsyncOperation::m_StorageIsCached;
    using AssetBundleLoadFromStreamAsyncOperation::m_StoragePath;
    bool HasConverter() const { return m_Converter != nullptr; }
};

// Streams, memory blocks and cached versions, with a disk cache of the
// test's own as the caching manager's current cache (its index thread is
// joined at the end).
struct BundleStreamFixture : BundleArchiveFixtureOver<BundleCacheFixture>
{
    std::vector<AsyncOperation*> operations;
    const core::string url{"https://example.com/bundles/s1.bundle"};
    CachedAssetBundle version;

    BundleStreamFixture()
    {
        GetCachingManager().Reset();
        WaitUntilReady(*GetCachingManager().GetCurrentCache());
        version.name = "s1";
        version.hash = Hash128(7u, 0u, 0u, 0u);
    }

    ~BundleStreamFixture() override
    {
        for (AsyncOperation* operation : operations)
        {
            WaitUntilOnlyTheCreatorHolds(*operation);
            operation->Release();
        }
        // Bundles first: unloading a cached one tells the caching manager.
        UnloadLoadedBundles();
        GetCachingManager().Dispose();
    }

    template<class T, class... Args>
    T* Make(Args&&... args)
    {
        T* operation = NewAsyncOperation<T>(kMemDefault, std::forward<Args>(args)...);
        operations.push_back(operation);
        return operation;
    }

    // Feeds the bytes in pieces, then finalizes and integrates at once.
    StreamProbeOperation* Stream(const std::string& bytes, size_t piece, const core::string& cachePath = "",
                                 uint32_t crc = 0)
    {
        StreamProbeOperation* operation = Make<StreamProbeOperation>();
        operation->m_NameForMessages = "stream";
        operation->m_CachePath = cachePath;
        operation->m_ExpectedCrc = crc;
        bool fed = true;
        for (size_t at = 0; fed && at < bytes.size(); at += piece)
            fed = operation->FeedStream(bytes.data() + at, std::min(piece, bytes.size() - at));
        if (fed)
            operation->FinalizeStream();
        operation->IntegrateImmediately();
        TakeBundle(*operation);
        return operation;
    }

    core::string CachePath() const { return Cache::URLToCachePath(url, version.name, version.hash); }
    core::string EntryFolder() const
    {
        return GetCachingManager().GetCurrentCache()->GetFullCacheFolder(CachePath(), false);
    }

    static AssetBundle* BundleOf(const AssetBundleLoadFromAsyncOperation& operation)
    {
        return dynamic_pptr_cast<AssetBundle*>(Object::IDToPointer(operation.GetAssetBundleInstanceID()));
    }

    static size_t CountEntries(const core::string& folder)
    {
        std::set<core::string> names;
        GetFolderContentsAtPath(folder, names, kFullPath, core::string());
        return names.size();
    }
};
} // namespace

UNIT_TEST_SUITE(BundleLoading)
{
    TEST_FIXTURE(BundleStreamFixture, MemoryBlock_LoadsThroughAFolderUnderMemNamedAfterItsFirstNode)
    {
        const std::vector<Node> nodes = BundleNodes("m");
        for (ArchiveForm form : {kLz4Chunks, kLzmaStream})
            for (int async = 0; async < 2; ++async)
            {
                const std::string bytes = ArchiveBytes(form, nodes);
                AssetBundleLoadFromMemoryAsyncOperation* operation = Make<AssetBundleLoadFromMemoryAsyncOperation>();
                if (async)
                {
                    operation->Execute(bytes.data(), bytes.size());
                    WaitUntilOnlyTheCreatorHolds(*operation);
                }
                else
                    operation->ExecuteSynchronously(bytes.data(), bytes.size());
                AssetBundle* bundle = TakeBundle(*operation);
                CHECK_EQUAL(0u, operation->GetResult());
                CHECK(bundle != nullptr);
                if (bundle == nullptr)
                    continue;
                CHECK(BeginsWith(bundle->m_StoragePath.c_str(), "mem:/CAB-m"));
                CHECK_EQUAL(1.0f, operation->GetProgress());
                CHECK(FileSystemEntry("archive:/CAB-m/CAB-m.resS").Exists());
                const core::string folder = bundle->m_StoragePath;
                Unload(bundle);
                CHECK(!IsDirectoryCreated(folder));
            }
        // Nothing went into the disk cache.
        CHECK(!IsDirectoryCreated(EntryFolder()));
    }

    TEST_FIXTURE(BundleStreamFixture, EmptyByteBlock_FailsInFinalizeWithDecompressionFailure)
    {
        AssetBundleLoadFromMemoryAsyncOperation* operation = Make<AssetBundleLoadFromMemoryAsyncOperation>();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Failed to decompress data for the AssetBundle 'Memory'.");
        operation->ExecuteSynchronously(nullptr, 0);
        CHECK_EQUAL(9u, operation->GetResult());
        CHECK_EQUAL(0, operation->GetAssetBundleInstanceID());
    }

    TEST_FIXTURE(BundleStreamFixture, FeedingNothing_CreatesTheConverterAndPassesNothing)
    {
        StreamProbeOperation* operation = Make<StreamProbeOperation>();
        const char byte = 'K';
        CHECK(operation->FeedStream(nullptr, 0));
        CHECK(operation->HasConverter());
        CHECK(operation->FeedStream(&byte, 0));
        CHECK_EQUAL(0u, operation->GetDownloadedBytes());
        CHECK_EQUAL(0u, operation->GetResult());
        CHECK_EQUAL(0.0f, operation->GetProgress());
        operation->Release();
        operations.pop_back();
        operation->Release();
    }

    TEST_FIXTURE(BundleStreamFixture, DirectoryWithoutSerializedFile_FailsAsSoonAsItIsReadAndStopsTheFeed)
    {
        std::vector<Node> nodes = BundleNodes("v");
        nodes[0].flags = 0;
        const std::string bytes = ArchiveBytes(kLz4Chunks, nodes);
        StreamProbeOperation* operation = Make<StreamProbeOperation>();
        operation->m_NameForMessages = "v.bundle";
        // The index ends within the first 4 KiB; the rest never gets in.
        const size_t piece = 4096;
        size_t at = 0;
        bool fed = true;
        for (; fed && at < bytes.size(); at += piece)
            fed = operation->FeedStream(bytes.data() + at, std::min(piece, bytes.size() - at));
        CHECK(!fed);
        CHECK(at < bytes.size());
        // The size the incoming header gives, before the rest arrived.
        CHECK_EQUAL(static_cast<uint64_t>(bytes.size()), operation->GetExpectedStreamSize());
        CHECK_EQUAL(4u, operation->GetResult());
        CHECK_EQUAL("The 'v.bundle' file is not a valid AssetBundle.", std::string(operation->GetResultStr().c_str()));
        CHECK(!operation->FeedStream(bytes.data(), 1));
        CHECK(!operation->FinalizeStream());
        CHECK_EQUAL(4u, operation->GetResult());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "The 'v.bundle' file is not a valid AssetBundle.");
        operation->IntegrateImmediately();
    }

    TEST_FIXTURE(BundleStreamFixture, TemporaryFolder_IsNamedByACleanLastComponentOfTheFirstNode)
    {
        const struct
        {
            const char* node;
            const char* folderStart;
        } cases[] = {
            {"CAB-plain", "mem:/CAB-plain"}, {"../../escape", "mem:/escape"},   {"/rooted/name", "mem:/name"},
            {"..", "mem:/KavexAssetBundle"}, {"dir/", "mem:/KavexAssetBundle"},
        };
        for (const auto& c : cases)
        {
            // Past the first 32 KiB the index is readable while fed.
            std::vector<Node> nodes = BundleNodes("f", 200000);
            nodes[0].path = c.node;
            const std::string bytes = ArchiveBytes(kLz4Chunks, nodes);
            StreamProbeOperation* operation = Make<StreamProbeOperation>();
            CHECK(operation->FeedStream(bytes.data(), bytes.size()));
            CHECK_EQUAL(c.folderStart, std::string(operation->m_StoragePath.c_str()).substr(0, strlen(c.folderStart)));
            CHECK_EQUAL(std::string("mem:/"), std::string(operation->m_StoragePath.c_str(), 5));
            CHECK(operation->m_StoragePath.find("..") == core::string::npos);
            // Held locked while written.
            CHECK(IsFileOrDirectoryInUse(AppendPathName(operation->m_StoragePath, "__lock")));
            // The in-flight reference: nothing is integrated here.
            operation->Cancel();
            operation->IntegrateImmediately();
        }
    }

    TEST_FIXTURE(BundleStreamFixture, StreamCrc_IsCheckedOnceOverTheNewArchive)
    {
        const std::vector<Node> nodes = BundleNodes("k");
        const uint32_t crc = DataStreamCrc(kLz4Chunks, nodes);
        const std::string bytes = ArchiveBytes(kLz4Chunks, nodes);
        AssetBundleLoadFromStreamAsyncOperation* right = Stream(bytes, 50000, "", crc);
        CHECK(BundleOf(*right) != nullptr);
        // The final opening runs without the check.
        CHECK_EQUAL(0u, right->m_ExpectedCrc);
        Unload(BundleOf(*right));

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "CRC Mismatch. Provided ");
        AssetBundleLoadFromStreamAsyncOperation* wrong = Stream(bytes, 50000, "", crc ^ 1);
        CHECK_EQUAL(2u, wrong->GetResult());
        CHECK(BundleOf(*wrong) == nullptr);
        CHECK(!IsRegistered("k"));
    }

    TEST_FIXTURE(BundleStreamFixture, CachedStream_LeavesTheArchiveInTheCacheEntryAndLoadsFromThereAgain)
    {
        const std::vector<Node> nodes = BundleNodes("s1");
        const std::string bytes = ArchiveBytes(kLzmaStream, nodes);
        Cache* cache = GetCachingManager().GetCurrentCache();
        const core::string entry = EntryFolder();

        StreamProbeOperation* streamed = Stream(bytes, 30000, CachePath());
        AssetBundle* bundle = BundleOf(*streamed);
        CHECK(bundle != nullptr);
        if (bundle == nullptr)
            return;
        CHECK_EQUAL(std::string(entry.c_str()), std::string(bundle->m_StoragePath.c_str()));
        CHECK(bundle->m_StorageIsCached);
        CHECK(IsFileCreated(AppendPathName(entry, "__data")));
        CHECK(CachingManager::HasOwnInfoFile(entry));
        // The cache holds the version's lock while it is loaded; the
        // temporary area is empty again.
        CHECK(IsFileOrDirectoryInUse(AppendPathName(entry, "__lock")));
        CHECK_EQUAL(0u, CountEntries(AppendPathName(root, "Temp")));
        bool counted = false;
        for (const Cache::CacheEntry& e : cache->GetEntries())
            if (e.path == entry)
                counted = e.size == GetFileLength(AppendPathName(entry, "__data")) +
                                        GetFileLength(AppendPathName(entry, "__info"));
        CHECK(counted);

        // Unloading tells the cache: the lock goes, the version stays.
        Unload(bundle);
        CHECK(!IsFileOrDirectoryInUse(AppendPathName(entry, "__lock")));
        CHECK(IsFileCreated(AppendPathName(entry, "__data")));

        // A cache operation finds it without a byte fed.
        AssetBundleLoadFromCacheAsyncOperation* again = Make<AssetBundleLoadFromCacheAsyncOperation>(url);
        again->m_CachedAssetBundle = version;
        again->ExecuteSynchronously();
        AssetBundle* cached = TakeBundle(*again);
        CHECK(cached != nullptr);
        CHECK_EQUAL(0u, again->GetDownloadedBytes());
        if (cached != nullptr)
            CHECK_EQUAL(std::string(entry.c_str()), std::string(cached->m_StoragePath.c_str()));
        Unload(cached);
    }

    TEST_FIXTURE(BundleStreamFixture, CachedVersionThatCannotBeOpened_IsDeletedSoTheCallerDownloadsAgain)
    {
        const std::string bytes = ArchiveBytes(kLz4Chunks, BundleNodes("s1"));
        Unload(BundleOf(*Stream(bytes, bytes.size(), CachePath())));
        const core::string entry = EntryFolder();
        CreateFile(AppendPathName(entry, "__data"), "broken");

        AssetBundleLoadFromCacheAsyncOperation* operation = Make<AssetBundleLoadFromCacheAsyncOperation>(url);
        operation->m_CachedAssetBundle = version;
        operation->m_CachePath = CachePath();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "");
        CHECK(!operation->LoadCachedArchive());
        CHECK(!IsDirectoryCreated(entry));
        CHECK_EQUAL(0u, operation->GetResult());
        operation->IntegrateImmediately();
    }

    TEST_FIXTURE(BundleStreamFixture, TooLittleCacheSpace_WarnsOnceAndLoadsFromMemory)
    {
        GetCachingManager().GetCurrentCache()->SetMaximumDiskSpaceAvailable(1);
        const std::string bytes = ArchiveBytes(kLz4Chunks, BundleNodes("s1"));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "Not enough space in cache to write file '");
        StreamProbeOperation* operation = Stream(bytes, bytes.size(), CachePath());
        AssetBundle* bundle = BundleOf(*operation);
        CHECK(bundle != nullptr);
        if (bundle != nullptr)
        {
            CHECK(BeginsWith(bundle->m_StoragePath.c_str(), "mem:/"));
            CHECK(!bundle->m_StorageIsCached);
        }
        CHECK(operation->m_CachePath.empty());
        CHECK(!IsDirectoryCreated(EntryFolder()));
    }

    TEST_FIXTURE(BundleStreamFixture, CachedDownload_ServesTheCachedVersionThroughTheLoadOperations)
    {
        InstallCachedDownloadServices();
        const std::string bytes = ArchiveBytes(kLz4Chunks, BundleNodes("s1"));
        Unload(BundleOf(*Stream(bytes, bytes.size(), CachePath())));

        WWWCached* download = new WWWCached(url, version, 0);
        CHECK(download->HasCacheLoad());
        AssetBundle* bundle = ExtractAssetBundle(*download);
        CHECK(bundle != nullptr);
        CHECK(download->GetError() == nullptr);
        if (bundle != nullptr)
        {
            loaded.push_back(bundle->GetInstanceID());
            CHECK_EQUAL("s1", std::string(bundle->m_AssetBundleName.c_str()));
            CHECK(bundle->m_StorageIsCached);
            CHECK_EQUAL(1.0f, download->GetProgress());
        }
        download->Release();
    }
}

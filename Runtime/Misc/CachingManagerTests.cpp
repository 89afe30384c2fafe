#include "Runtime/Misc/CachingManager.h"

#include <cstdlib>

#include "Runtime/File/ApplicationDataPaths.h"
#include "Runtime/Misc/CacheTestFixture.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
class CachingManagerFixture : public BundleCacheFixture
{
public:
    // The names of the manager's caches in list order.
    core::string Order() const
    {
        core::string text;
        for (int i = 0; i < manager.GetCacheCount(); ++i)
            text += (i ? " " : "") + manager.GetCacheAt(i)->GetName();
        return text;
    }

    bool WaitUntilAllReady() const
    {
        for (int i = 0; i < 20000 && !manager.GetIsReady(); ++i)
            Thread::Sleep(0.001);
        return manager.GetIsReady();
    }

    Cache* Add(const char* name, bool readOnly = false)
    {
        const int handle = manager.AddCachePath(AppendPathName(root, name), readOnly);
        WaitUntilAllReady();
        return manager.GetCacheByHandle(handle);
    }

    CachingManager manager;
};

const Hash128 kVersionHash(1u, 0u, 0u, 0u);
} // namespace

UNIT_TEST_SUITE(CachingManager)
{
    TEST_FIXTURE(CachingManagerFixture, Reset_LeavesTheDefaultCacheCurrentAndUnlimited)
    {
        manager.AddCachePath(cacheFolder, false);
        manager.SetCompressionEnabled(false);
        manager.Reset();
        CHECK(WaitUntilAllReady());
        CHECK_EQUAL(1, manager.GetCacheCount());
        Cache* cache = manager.GetDefaultCache();
        CHECK(cache != nullptr);
        CHECK(cache == manager.GetCurrentCache());
        CHECK_EQUAL(CachingManager::kUnlimitedDiskSpace, cache->GetMaximumDiskSpace());
        CHECK_EQUAL(AppendPathName(root, GetDefaultApplicationIdentifierForCache()), cache->GetPath());
        CHECK(manager.GetCompressionEnabled());
    }

    TEST_FIXTURE(CachingManagerFixture, Reset_DeletesOnlyOurExpiredCachesAndUnheldTempFolders)
    {
        const char* expired = "100\n1\n0\n";
        CreateFile(AppendPathName(root, "Old/__info"), expired);
        MakeVersion(AppendPathName(root, "Old"), "a", 1, Now());
        CreateFile(AppendPathName(root, "Held/__info"), expired);
        HoldLock(MakeVersion(AppendPathName(root, "Held"), "a", 1, Now()));
        CreateFile(AppendPathName(root, "Fresh/__info"), "2147483647\n1\n0\n");
        CreateFile(AppendPathName(root, "Foreign/data"), "not a cache");
        CreateFile(AppendPathName(root, "Garbage/__info"), "100\n1\n0\nextra\n");
        CreateFile(AppendPathName(root, "Temp/unheld/part"), "x");
        CreateFile(AppendPathName(root, "Temp/released/__lock"), "");
        CreateFile(AppendPathName(root, "Temp/held/part"), "x");
        HoldLock(AppendPathName(root, "Temp/held"));

        manager.Reset();

        CHECK(!IsDirectoryCreated(AppendPathName(root, "Old")));
        CHECK(IsDirectoryCreated(AppendPathName(root, "Held")));
        CHECK(IsDirectoryCreated(AppendPathName(root, "Fresh")));
        CHECK(IsFileCreated(AppendPathName(root, "Foreign/data")));
        CHECK(IsFileCreated(AppendPathName(root, "Garbage/__info")));
        CHECK(!IsDirectoryCreated(AppendPathName(root, "Temp/unheld")));
        CHECK(!IsDirectoryCreated(AppendPathName(root, "Temp/released")));
        CHECK(IsDirectoryCreated(AppendPathName(root, "Temp/held")));
        WaitUntilAllReady();
    }

    TEST_FIXTURE(CachingManagerFixture, GlobalIndex_ListsOurCachesOnly)
    {
        CreateFile(AppendPathName(root, "B/__info"), "2147483647\n1\n0\n");
        CreateFile(AppendPathName(root, "A/__info"), "2147483647\n1\n0\n");
        CreateFile(AppendPathName(root, "Temp/__info"), "2147483647\n1\n0\n");
        CreateFile(AppendPathName(root, "Other/file"), "x");
        GlobalCachingManager global;
        const std::vector<Cache*>& caches = global.GetCacheIndices();
        CHECK_EQUAL(2u, caches.size());
        for (Cache* cache : caches)
            CHECK(WaitUntilReady(*cache));
        CHECK_EQUAL("A", caches[0]->GetName());
        CHECK_EQUAL("B", caches[1]->GetName());
        CHECK(&caches == &global.GetCacheIndices());
        CHECK(!IsFileCreated(AppendPathName(root, "Other/__info")));
    }

    TEST_FIXTURE(CachingManagerFixture, RemoveCacheAt_RefusesTheDefaultAndFallsBackFromTheCurrent)
    {
        manager.SetDefaultCache("Default", 1000);
        Cache* a = Add("A");
        CHECK(manager.SetCurrentCache(a));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "Cannot remove the default cache.");
        CHECK(!manager.RemoveCacheAt(0));
        CHECK_EQUAL("Default A", Order());
        CHECK(manager.RemoveCacheAt(1));
        CHECK_EQUAL("Default", Order());
        CHECK(manager.GetCurrentCache() == manager.GetDefaultCache());
        CHECK_EQUAL(1000, manager.GetDefaultCache()->GetMaximumDiskSpace());
    }

    TEST_FIXTURE(CachingManagerFixture, MoveCache_ReordersTheSearch)
    {
        Cache* a = Add("A");
        Cache* b = Add("B");
        Cache* c = Add("C");
        manager.MoveCacheBefore(a, a);
        CHECK_EQUAL("A B C", Order());
        manager.MoveCacheAfter(a, c);
        CHECK_EQUAL("B C A", Order());
        manager.MoveCacheBefore(a, b);
        CHECK_EQUAL("A B C", Order());
        manager.MoveCacheAfter(c, a);
        CHECK_EQUAL("A C B", Order());
        Cache* stranger = KAVEX_NEW(Cache, kMemDefault)(kMemDefault);
        manager.MoveCacheBefore(stranger, a);
        manager.MoveCacheAfter(b, stranger);
        CHECK_EQUAL("A C B", Order());
        stranger->Release();
    }

    TEST_FIXTURE(CachingManagerFixture, Lookups_ByHandleAndPath)
    {
        const core::string folder = AppendPathName(root, "Shared");
        const int first = manager.AddCachePath(folder, false);
        const int second = manager.AddCachePath(folder, false);
        CHECK(first != second);
        CHECK_EQUAL(1, manager.GetCacheIndexByHandle(second));
        CHECK_EQUAL(-1, manager.GetCacheIndexByHandle(second + 100));
        CHECK(manager.GetCacheByHandle(second + 100) == nullptr);
        core::string variant = folder;
        for (size_t i = 0; i < variant.size(); ++i)
            if (variant.c_str()[i] == '/')
                variant.at(i) = '\\';
        variant.at(variant.size() - 1) = 'D';
        CHECK(manager.GetCacheByPath(variant) == manager.GetCacheByHandle(first));
        CHECK(manager.GetCacheByPath(folder + "x") == nullptr);
        CHECK(WaitUntilAllReady());
    }

    TEST_FIXTURE(CachingManagerFixture, SetCurrentCache_RefusesAReadOnlyCache)
    {
        manager.SetDefaultCache("Default", CachingManager::kUnlimitedDiskSpace);
        Cache* readOnly = Add("Frozen", true);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "is readonly.");
        CHECK(!manager.SetCurrentCache(readOnly));
        CHECK(manager.GetCurrentCache() == manager.GetDefaultCache());
    }

    TEST(GetIsReady_IsTrueForNoCaches)
    {
        CachingManager empty;
        CHECK(empty.GetIsReady());
    }

    TEST_FIXTURE(CachingManagerFixture, IsCached_AnswersTheFirstCacheInListOrder)
    {
        Cache* a = Add("A");
        Cache* b = Add("B");
        MakeVersion(a->GetPath(), "x", 1, Now());
        MakeVersion(b->GetPath(), "x", 1, Now());
        Cache* found = nullptr;
        core::string folder;
        std::vector<core::string> files;
        CHECK(manager.IsCached("http://host/x.bundle", "", kVersionHash, &found, folder, files));
        CHECK(found == a);
        manager.MoveCacheBefore(b, a);
        CHECK(manager.IsCached("", "x", kVersionHash, &found, folder, files));
        CHECK(found == b);
        CHECK_EQUAL(AppendPathName(b->GetPath(), "x/" + HashText(1)), folder);
        CHECK_EQUAL(1u, files.size());
        CHECK(!manager.IsCached("", "x", Hash128(2u, 0u, 0u, 0u)));
    }

    TEST_FIXTURE(CachingManagerFixture, IsCached_MovesALegacyVersionIntoTheCurrentCache)
    {
        manager.SetDefaultCache("Default", CachingManager::kUnlimitedDiskSpace);
        Cache* current = Add("Current");
        manager.SetCurrentCache(current);
        const core::string url = "http://host/dir/x.bundle?v=1";
        const core::string legacy =
            AppendPathName(manager.GetDefaultCache()->GetPath(), Cache::URLToPath(url, kVersionHash));
        CreateFile(AppendPathName(legacy, "__data"), "bundle");
        CachingManager::WriteInfoFile(legacy, std::vector<core::string>(1, core::string("__data")), Now());

        Cache* found = nullptr;
        core::string folder;
        std::vector<core::string> files;
        CHECK(manager.IsCached(url, "", kVersionHash, &found, folder, files));
        CHECK(found == current);
        CHECK_EQUAL(AppendPathName(current->GetPath(), "x/" + HashText(1)), folder);
        CHECK(IsFileCreated(AppendPathName(folder, "__data")));
        CHECK(!IsDirectoryCreated(legacy));
        // Found in the new layout from then on.
        CHECK(manager.IsCached(url, "", kVersionHash));
    }

    TEST_FIXTURE(CachingManagerFixture, MarkAsUsed_RefreshesTheTimeOfACachedVersion)
    {
        Cache* a = Add("A");
        CHECK(!manager.MarkAsUsed("", "x", kVersionHash));
        CHECK(!IsDirectoryCreated(AppendPathName(a->GetPath(), "x")));

        const core::string version = MakeVersion(a->GetPath(), "x", 1, Now() - 5000);
        a->AddToCache(version, 10);
        CHECK(manager.MarkAsUsed("", "x.bundle", kVersionHash));
        long time = 0;
        std::vector<core::string> files;
        CHECK(CachingManager::ReadInfoFile(version, &time, &files));
        CHECK(time >= Now() - 5);
        CHECK_EQUAL(1u, files.size());
        CHECK_EQUAL(time, a->GetEntries()[0].timestamp);
    }

    TEST_FIXTURE(CachingManagerFixture, ClearCache_StopsAtTheFirstCacheThatRefuses)
    {
        Cache* caches[3] = {Add("A"), Add("B"), Add("C")};
        core::string versions[3];
        for (int i = 0; i < 3; ++i)
            versions[i] = MakeVersion(caches[i]->GetPath(), "x", 1, Now());
        caches[1]->DidLoadAssetBundle(versions[1]);
        CHECK(!manager.ClearCache());
        CHECK(!IsDirectoryCreated(versions[0]));
        CHECK(IsDirectoryCreated(versions[1]));
        CHECK(IsDirectoryCreated(versions[2]));
        caches[1]->DidUnloadAssetBundle(versions[1]);
        CHECK(manager.ClearCache());
        CHECK(!IsDirectoryCreated(versions[2]));
    }

    TEST_FIXTURE(CachingManagerFixture, GetCachedVersions_MergesAllCachesInHashOrder)
    {
        Cache* a = Add("A");
        Cache* b = Add("B");
        MakeVersion(a->GetPath(), "x", 3, Now());
        MakeVersion(a->GetPath(), "x", 1, Now());
        MakeVersion(b->GetPath(), "x", 1, Now());
        MakeVersion(b->GetPath(), "x", 2, Now());
        dynamic_array<Hash128> hashes(kMemDynamicArray);
        manager.GetCachedVersions("x.bundle", hashes);
        CHECK_EQUAL(3u, hashes.size());
        for (size_t i = 1; i < hashes.size(); ++i)
            CHECK(hashes[i - 1] < hashes[i]);
    }

    TEST_FIXTURE(CachingManagerFixture, TempFolder_IsMovedIntoTheCacheOnce)
    {
        const core::string temp = CachingManager::GetTempFolder();
        CHECK(BeginsWith(temp, (AppendPathName(root, "Temp") + "/").c_str()));
        CHECK(IsDirectoryCreated(temp));
        CreateFile(AppendPathName(temp, "__data"), "bundle");
        const core::string destination = AppendPathName(cacheFolder, "x/" + HashText(1));
        CHECK(CachingManager::MigrateCacheFiles(temp, destination));
        CHECK(IsFileCreated(AppendPathName(destination, "__data")));
        CHECK(!IsDirectoryCreated(temp));

        const core::string second = CachingManager::GetTempFolder();
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "destination exists");
        CHECK(!CachingManager::MoveFolderToCacheFolder(second, destination));
        CHECK(IsDirectoryCreated(second));
    }

    TEST_FIXTURE(CachingManagerFixture, GetTempFolder_FailsWithoutAHome)
    {
        unsetenv("XDG_CACHE_HOME");
        unsetenv("HOME");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Failed to get Caching Temp directory!");
        CHECK_EQUAL(core::string(), CachingManager::GetTempFolder());
    }

    TEST_FIXTURE(CachingManagerFixture, WithoutAHome_NothingLandsInTheCurrentDirectory)
    {
        unsetenv("XDG_CACHE_HOME");
        unsetenv("HOME");
        // Versions of ours where a cache folder of "" would resolve to.
        const core::string identifier = GetDefaultApplicationIdentifierForCache();
        const core::string stray = MakeVersion(GetTemporaryRoot(), "x", 1, Now() - Cache::kMaxExpirationDelay - 100);
        const core::string strayUnder = MakeVersion(AppendPathName(GetTemporaryRoot(), identifier), "x", 1, Now());
        manager.Reset();
        CHECK(WaitUntilAllReady());
        CHECK_EQUAL(0u, manager.GetDefaultCache()->GetEntries().size());
        CHECK(!manager.IsCached("", "x", kVersionHash));
        CHECK(manager.ClearCache());
        CHECK(manager.ClearCachedVersion(CachedAssetBundle{"x", kVersionHash}));
        CHECK(manager.ClearCachedVersions("x", Hash128(), false));
        CHECK(IsDirectoryCreated(stray));
        CHECK(IsDirectoryCreated(strayUnder));
        CHECK(!IsFileCreated(AppendPathName(GetTemporaryRoot(), "__info")));
    }

    // The text of an entry information file; whether reading succeeds with
    // and without the file names, and how many names it gives.
    PARAMETRIC_TEST_SOURCE(ParseInfoFile_FollowsTheLineRules, (const char*, bool, bool, int))
    {
        testCase.WithName("NoNamesLine").WithValues("-1\n100\n0\n", false, true, 0);
        testCase.WithName("PositiveFirstLine").WithValues("1\n100\n0\n", false, false, 0);
        testCase.WithName("NoCount").WithValues("-1\n100\n", false, false, 0);
        testCase.WithName("OneName").WithValues("-1\n100\n1\n__data\n", true, true, 1);
        testCase.WithName("ZeroWithALine").WithValues("-1\n100\n0\nx\n", true, true, 0);
        testCase.WithName("MissingName").WithValues("-1\n100\n2\n__data\n", false, true, 1);
        testCase.WithName("ExtraLines").WithValues("-1\n100\n1\na\nb\n", true, true, 1);
        testCase.WithName("HugeCount").WithValues("-1\n100\n2000000000\na\n", false, true, 1);
        testCase.WithName("Empty").WithValues("", false, false, 0);
    }
    PARAMETRIC_TEST(ParseInfoFile_FollowsTheLineRules, (const char* text, bool withNames, bool withoutNames, int count))
    {
        std::vector<core::string> files(5, core::string("stale"));
        long time = 0;
        CHECK_EQUAL(withNames, CachingManager::ParseInfoFile(text, &time, &files));
        CHECK_EQUAL(withoutNames, CachingManager::ParseInfoFile(text, nullptr, nullptr));
        if (withoutNames)
        {
            CHECK_EQUAL(100, time);
            CHECK_EQUAL(static_cast<size_t>(count), files.size());
        }
    }

    PARAMETRIC_TEST_SOURCE(IsOwnInfoText_AcceptsOnlyWhatWeWrite, (const char*, bool))
    {
        testCase.WithValues("-1\n100\n1\n__data\n", true);
        testCase.WithValues("-1\n100\n0\n", true);
        testCase.WithValues("-1\n100\n2\n__data\n", false);
        testCase.WithValues("-1\n100\n1\n../escape\n", false);
        testCase.WithValues("-1\n100\n1\n..\n", false);
        testCase.WithValues("-1\n10x\n1\n__data\n", false);
        testCase.WithValues("1\n100\n0\n", false);
        testCase.WithValues("-1\n100\n-1\n", false);
    }
    PARAMETRIC_TEST(IsOwnInfoText_AcceptsOnlyWhatWeWrite, (const char* text, bool own))
    {
        CHECK_EQUAL(own, CachingManager::IsOwnInfoText(text));
    }

    TEST_FIXTURE(BundleCacheFixture, WriteInfoFile_RoundTripsAndCutsNamesToTheirLastComponent)
    {
        const core::string folder = AppendPathName(cacheFolder, "v");
        CreateDirectoryRecursive(folder);
        std::vector<core::string> names;
        names.push_back("__data");
        names.push_back("../../outside");
        const size_t written = CachingManager::WriteInfoFile(folder, names, 1234);
        CHECK_EQUAL(core::string("-1\n1234\n2\n__data\noutside\n").size(), written);
        long time = 0;
        std::vector<core::string> files;
        CHECK(CachingManager::ReadInfoFile(folder, &time, &files));
        CHECK_EQUAL(1234, time);
        CHECK_EQUAL(2u, files.size());
        CHECK_EQUAL("outside", files[1]);
        CHECK(CachingManager::HasOwnInfoFile(folder));
        CHECK_EQUAL(0u, CachingManager::WriteInfoFile(AppendPathName(cacheFolder, "missing/v"), names, 1));
    }
}

#include "Runtime/Misc/Cache.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/Misc/CacheTestFixture.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/NumberConversion.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// The folders of the cache's entries, oldest first, each as "<name>/<n>"
// where n is the first hash word.
core::string DescribeEntries(const Cache& cache)
{
    core::string text;
    for (const Cache::CacheEntry& entry : cache.GetEntries())
    {
        const core::string hashText = GetLastPathNameComponent(entry.path);
        const core::string name = GetLastPathNameComponent(DeleteLastPathNameComponent(entry.path));
        if (!text.empty())
            text += " ";
        text += name + "/" + IntToString(static_cast<int>(StringToHash128(hashText).hashData.words[0]));
    }
    return text;
}

// A child process that holds an exclusive flock on the file until told to
// stop: the lock of another player that has the version loaded.
struct LockHoldingProcess
{
    pid_t pid = -1;
    int release[2] = {-1, -1};

    bool Start(const core::string& path)
    {
        int ready[2];
        if (pipe(ready) != 0 || pipe(release) != 0)
            return false;
        pid = fork();
        if (pid == 0)
        {
            const int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
            const char ok = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? 'y' : 'n';
            (void)!write(ready[1], &ok, 1);
            char byte;
            (void)!read(release[0], &byte, 1);
            _exit(0);
        }
        close(ready[1]);
        char ok = 'n';
        const bool started = pid > 0 && read(ready[0], &ok, 1) == 1 && ok == 'y';
        close(ready[0]);
        return started;
    }

    ~LockHoldingProcess()
    {
        if (pid > 0)
        {
            const char byte = 'q';
            (void)!write(release[1], &byte, 1);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        close(release[0]);
        close(release[1]);
    }
};
} // namespace

UNIT_TEST_SUITE(AssetBundleCache)
{
    PARAMETRIC_TEST_SOURCE(URLToCachePath_NamesTheVersionFolder, (const char*, const char*, const char*))
    {
        testCase.WithValues("http://host/a/b.dat?v=2", "", "b");
        testCase.WithValues("http://host/a/b.dat?v=2", "dir/b.dat", "dir/b");
        testCase.WithValues("http:\\\\host\\a\\c.kavex3d", "", "c");
        testCase.WithValues("http://host/a/plain", "", "plain");
        // Names from downloads never leave the cache folder.
        testCase.WithName("ParentName").WithValues("", "../evil", "");
        testCase.WithName("ParentInside").WithValues("", "a/../../evil", "");
        testCase.WithName("Absolute").WithValues("", "/etc/evil", "");
        testCase.WithName("Dot").WithValues("", "./a", "");
        testCase.WithName("UrlParent").WithValues("http://host/..", "", "");
        testCase.WithName("UrlParentQuery").WithValues("http://host/..?x=1", "", "");
        testCase.WithName("Empty").WithValues("", "", "");
    }
    PARAMETRIC_TEST(URLToCachePath_NamesTheVersionFolder, (const char* url, const char* name, const char* base))
    {
        const Hash128 hash(1u, 2u, 3u, 4u);
        const core::string expected = *base == '\0' ? core::string() : core::string(base) + "/" + Hash128ToString(hash);
        CHECK_EQUAL(expected, Cache::URLToCachePath(url, name, hash));
    }

    TEST(URLToCachePath_RefusesNulInName)
    {
        const core::string name("a\0/../../b", 10);
        CHECK_EQUAL(core::string(), Cache::URLToCachePath("", name, Hash128(1u, 0u, 0u, 0u)));
        CHECK_EQUAL(core::string(), Cache::CleanLastPathComponent(core::string("x\0y", 3)));
    }

    PARAMETRIC_TEST_SOURCE(CleanLastPathComponent_KeepsOnlyAPlainName, (const char*, const char*))
    {
        testCase.WithValues("__data", "__data");
        testCase.WithValues("../../etc/passwd", "passwd");
        testCase.WithValues("/abs/name.tmp", "name.tmp");
        testCase.WithValues("a/..", "");
        testCase.WithValues("a/.", "");
        testCase.WithValues("dir/", "");
        testCase.WithValues("", "");
    }
    PARAMETRIC_TEST(CleanLastPathComponent_KeepsOnlyAPlainName, (const char* name, const char* expected))
    {
        CHECK_EQUAL(core::string(expected), Cache::CleanLastPathComponent(name));
    }

    TEST(URLToPath_IsTheSHA1OfTheLastComponentAndHash)
    {
        // Digests computed independently of the engine.
        CHECK_EQUAL("2bf69a3bb6c5c3ec7e24f734fa8aeddbc1edd8bb", Cache::URLToPath("http://host/x/b.dat?v=1", Hash128()));
        CHECK_EQUAL("9d7fa4a53470fc2a94e3be18e30680a17678f4c5",
                    Cache::URLToPath("http://host/b.dat", StringToHash128("0123456789abcdef0123456789abcdef")));
    }

    TEST_FIXTURE(BundleCacheFixture, GetPlatformCachePath_FollowsXdgThenHome)
    {
        CHECK_EQUAL(AppendPathName(GetTemporaryRoot(), "home/.cache/kavex3d/AssetBundles"),
                    Cache::GetPlatformCachePath());
        setenv("XDG_CACHE_HOME", "relative/cache", 1); // not absolute: ignored
        CHECK_EQUAL(AppendPathName(GetTemporaryRoot(), "home/.cache/kavex3d/AssetBundles"),
                    Cache::GetPlatformCachePath());
        unsetenv("XDG_CACHE_HOME");
        setenv("HOME", "", 1);
        CHECK_EQUAL(core::string(), Cache::GetPlatformCachePath());
    }

    PARAMETRIC_TEST_SOURCE(ReadCacheInfoFile_FollowsTheLineRules, (const char*, bool, int))
    {
        testCase.WithName("SingleLine").WithValues("123", true, 123);
        testCase.WithName("FormatZero").WithValues("123\n0\n", false, 123);
        testCase.WithName("FormatWithoutThird").WithValues("123\n1\n", false, 123);
        testCase.WithName("Complete").WithValues("123\n1\n77\n", true, 123);
        testCase.WithName("EmptyLinesDropped").WithValues("\n\n123\n\n1\n\n77", true, 123);
        testCase.WithName("Empty").WithValues("", false, -5);
    }
    PARAMETRIC_TEST(ReadCacheInfoFile_FollowsTheLineRules, (const char* text, bool valid, int expiration))
    {
        int64_t readExpiration = -5;
        int64_t second = 0;
        CHECK_EQUAL(valid, Cache::ParseCacheInfo(text, readExpiration, second));
        CHECK_EQUAL(expiration, readExpiration);
    }

    PARAMETRIC_TEST_SOURCE(HasOwnCacheInfoFile_AcceptsOnlyWhatTheCacheWrites, (const char*, bool))
    {
        testCase.WithValues("2147483647\n1\n0\n", true);
        testCase.WithValues("18446744073709551615\n1\n1700000000\n", true);
        testCase.WithValues("123", false);
        testCase.WithValues("123\n1\n0", false);
        testCase.WithValues("123\n1\n0\nmore\n", false);
        testCase.WithValues("123\n2\n0\n", false);
        testCase.WithValues("-5\n1\n0\n", false);
        testCase.WithValues("123\n\n1\n0\n", false);
        testCase.WithValues("12a\n1\n0\n", false);
    }
    PARAMETRIC_TEST_FIXTURE(BundleCacheFixture, HasOwnCacheInfoFile_AcceptsOnlyWhatTheCacheWrites,
                            (const char* text, bool own))
    {
        CreateFile(AppendPathName(cacheFolder, "__info"), text);
        CHECK_EQUAL(own, Cache::HasOwnCacheInfoFile(cacheFolder));
    }

    TEST_FIXTURE(BundleCacheFixture, IndexThread_AdoptsOnlyOurVersionsAndDeletesExpiredOnes)
    {
        const long now = Now();
        const core::string fresh = MakeVersion(cacheFolder, "a", 1, now - 10, 100);
        const core::string older = MakeVersion(cacheFolder, "a", 2, now - 20, 30);
        const core::string foreign = MakeVersion(cacheFolder, "b", 1, -1, 50); // no entry information
        const core::string expired = MakeVersion(cacheFolder, "c", 1, now - Cache::kMaxExpirationDelay - 100);
        const core::string unknownTime = MakeVersion(cacheFolder, "d", 1, 0, 7);
        CreateFile(AppendPathName(cacheFolder, "e/1/empty"), ""); // only an empty file: no version

        Cache* cache = OpenCache(cacheFolder);

        CHECK(cache->IsReady());
        CHECK_EQUAL("d/1 a/2 a/1", DescribeEntries(*cache));
        // Every file counts, the entry information included.
        CHECK_EQUAL(GetFileLength(AppendPathName(fresh, "__info")) + GetFileLength(AppendPathName(older, "__info")) +
                        GetFileLength(AppendPathName(unknownTime, "__info")) + 137,
                    cache->GetBytesUsed());
        CHECK(!IsDirectoryCreated(expired));
        CHECK(IsDirectoryCreated(foreign));
        // The cache information file is written back, oldest entry 0.
        int64_t expiration = 0, oldest = -1;
        CHECK(Cache::ReadCacheInfoFile(cacheFolder, expiration, oldest));
        CHECK_EQUAL(0, oldest);
        CHECK(Cache::HasOwnCacheInfoFile(cacheFolder));
    }

    TEST_FIXTURE(BundleCacheFixture, IndexThread_CacheIsUsableWhileTheIndexIsRead)
    {
        const int kVersions = 150;
        for (int n = 1; n <= kVersions; ++n)
            MakeVersion(cacheFolder, "v" + IntToString(n % 7), n, Now() - n, 10);
        Cache* cache = KAVEX_NEW(Cache, kMemDefault)(kMemDefault);
        caches.push_back(cache);
        cache->SetPath(cacheFolder);
        cache->ReadCacheIndex(true);
        // Work on the cache from this thread while its index thread adds.
        const core::string loaded = AppendPathName(cacheFolder, "v1/" + HashText(1));
        cache->DidLoadAssetBundle(loaded);
        for (int round = 0; round < 20; ++round)
        {
            cache->UpdateTimestamp(loaded, static_cast<int>(Now()));
            cache->GetCachingDiskSpaceFreeAndUsable();
            cache->GetEntries();
        }
        CHECK(WaitUntilReady(*cache));
        uint64_t sum = 0;
        for (const Cache::CacheEntry& entry : cache->GetEntries())
            sum += entry.size;
        CHECK_EQUAL(static_cast<size_t>(kVersions), cache->GetEntries().size());
        CHECK_EQUAL(sum, cache->GetBytesUsed());

        // Clearing while a second read runs stops that read first.
        cache->DidUnloadAssetBundle(loaded);
        cache->ReadCacheIndex(true);
        CHECK(cache->ClearCache());
        CHECK(cache->IsReady());
        CHECK_EQUAL(0u, cache->GetEntries().size());
        CHECK_EQUAL(0u, cache->GetBytesUsed());
        CHECK(!IsDirectoryCreated(loaded));
    }

    TEST_FIXTURE(BundleCacheFixture, IndexThread_EmptyCacheFolderHasNoEntries)
    {
        CreateFile(AppendPathName(cacheFolder, "__info"), "2147483647\n1\n0\n");
        Cache* cache = OpenCache(cacheFolder);
        CHECK_EQUAL(0u, cache->GetEntries().size());
        CHECK_EQUAL(0u, cache->GetBytesUsed());
        CHECK_EQUAL(2147483647, cache->GetExpirationTime());
    }

    TEST_FIXTURE(BundleCacheFixture, ReadCacheIndex_WithoutInfoFileExpiresAfterTheDelay)
    {
        Cache* cache = OpenCache(cacheFolder);
        CHECK(cache->GetExpirationTime() >= Now() + Cache::kMaxExpirationDelay - 5);
        CHECK(cache->GetExpirationTime() <= Now() + Cache::kMaxExpirationDelay);
    }

    TEST_FIXTURE(BundleCacheFixture, Expiry_SparesAVersionLockedByAnotherOpenFile)
    {
        const long old = Now() - Cache::kMaxExpirationDelay - 100;
        const core::string locked = MakeVersion(cacheFolder, "a", 1, old);
        const core::string unlocked = MakeVersion(cacheFolder, "a", 2, old);
        HoldLock(locked);

        Cache* cache = OpenCache(cacheFolder);

        CHECK(IsDirectoryCreated(locked));
        CHECK(!IsDirectoryCreated(unlocked));
        CHECK_EQUAL("a/1", DescribeEntries(*cache));
    }

    TEST_FIXTURE(BundleCacheFixture, Expiry_SparesAVersionLockedByAnotherProcess)
    {
        const long old = Now() - Cache::kMaxExpirationDelay - 100;
        const core::string locked = MakeVersion(cacheFolder, "a", 1, old);
        LockHoldingProcess other;
        CHECK(other.Start(AppendPathName(locked, "__lock")));

        Cache* cache = OpenCache(cacheFolder);

        CHECK(IsDirectoryCreated(locked));
        CHECK_EQUAL("a/1", DescribeEntries(*cache));
        // Nor may reclaiming space take it.
        cache->SetMaximumDiskSpaceAvailable(0);
        CHECK(!cache->FreeSpace(1));
        CHECK(IsDirectoryCreated(locked));
    }

    TEST_FIXTURE(BundleCacheFixture, ReadOnlyCache_DeletesAndWritesNothing)
    {
        const core::string expired = MakeVersion(cacheFolder, "a", 1, Now() - Cache::kMaxExpirationDelay - 100);
        Cache* cache = OpenCache(cacheFolder, true);

        CHECK_EQUAL("a/1", DescribeEntries(*cache));
        CHECK(cache->ClearCache());
        CHECK(cache->ClearCachedVersion(CachedAssetBundle{"a", Hash128(1u, 0u, 0u, 0u)}));
        CHECK(cache->ClearCachedVersions("a", Hash128(), false));
        CHECK(IsDirectoryCreated(expired));
        CHECK(!IsFileCreated(AppendPathName(cacheFolder, "__info")));
    }

    PARAMETRIC_TEST_SOURCE(SetExpirationDelay_IsLimited, (int, int, bool))
    {
        testCase.WithValues(12960001, 12960000, true);
        testCase.WithValues(12960000, 12960000, false);
        testCase.WithValues(0, 0, false);
    }
    PARAMETRIC_TEST_FIXTURE(BundleCacheFixture, SetExpirationDelay_IsLimited, (int seconds, int stored, bool logs))
    {
        Cache* cache = OpenCache(cacheFolder);
        if (logs)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                         "Cache expiration may not be higher then 12960000");
        cache->SetExpirationDelay(seconds);
        CHECK_EQUAL(stored, cache->GetExpirationDelay());
        int64_t expiration = 0, second = 0;
        CHECK(Cache::ReadCacheInfoFile(cacheFolder, expiration, second));
        CHECK(expiration >= Now() + stored - 5 && expiration <= Now() + stored);
    }

    TEST_FIXTURE(BundleCacheFixture, SetExpirationDelay_ZeroExpiresEveryDatedVersionAtTheNextRead)
    {
        MakeVersion(cacheFolder, "a", 1, Now() - 10);
        MakeVersion(cacheFolder, "a", 2, 0);
        Cache* cache = OpenCache(cacheFolder);
        CHECK_EQUAL("a/2 a/1", DescribeEntries(*cache));
        cache->SetExpirationDelay(0);
        cache->ReadCacheIndex(true);
        CHECK(WaitUntilReady(*cache));
        CHECK_EQUAL("a/2", DescribeEntries(*cache));
    }

    TEST_FIXTURE(BundleCacheFixture, Entries_KeepTimeOrderAndInsertionOrderForTies)
    {
        Cache* cache = OpenCache(cacheFolder);
        const long base = Now() - 1000;
        const core::string a = MakeVersion(cacheFolder, "a", 1, base + 50);
        const core::string b = MakeVersion(cacheFolder, "a", 2, base + 50);
        const core::string c = MakeVersion(cacheFolder, "a", 3, base + 40);
        cache->AddToCache(a, 10);
        cache->AddToCache(b, 20);
        cache->AddToCache(c, 30);
        CHECK_EQUAL("a/3 a/1 a/2", DescribeEntries(*cache));
        cache->UpdateTimestamp(a, base + 50); // taken out and put back after its ties
        CHECK_EQUAL("a/3 a/2 a/1", DescribeEntries(*cache));
        cache->UpdateTimestamp(AppendPathName(cacheFolder, "none"), 1);
        CHECK_EQUAL(60u, cache->GetBytesUsed());
        {
            Mutex::AutoLock lock(cache->GetLock());
            cache->RemoveCacheFile(b);
        }
        CHECK_EQUAL("a/3 a/1", DescribeEntries(*cache));
        CHECK_EQUAL(40u, cache->GetBytesUsed());
    }

    TEST_FIXTURE(BundleCacheFixture, LargeVersions_AreCountedIn64Bits)
    {
        Cache* cache = OpenCache(cacheFolder);
        const uint64_t kThreeGiB = 3ull << 30;
        const core::string big = MakeVersion(cacheFolder, "a", 1, Now() - 20);
        cache->AddToCache(big, kThreeGiB);
        cache->AddToCache(MakeVersion(cacheFolder, "a", 2, Now() - 10), 10);
        CHECK_EQUAL(kThreeGiB + 10, cache->GetBytesUsed());
        cache->SetMaximumDiskSpaceAvailable(static_cast<int64_t>(kThreeGiB));
        CHECK(cache->FreeSpace(1)); // the big one goes first and frees its whole size
        CHECK_EQUAL(10u, cache->GetBytesUsed());
        CHECK(!IsDirectoryCreated(big));
    }

    // Three versions used 990, 980 and 970 seconds ago, of 100, 200 and 300 bytes;
    // `held` has bit n set when version n + 1 is loaded here (bits 0 to 2)
    // or locked by another holder (bits 4 to 6). The outcome is "+" (enough
    // room afterwards) or "-", then the versions that remain.
    PARAMETRIC_TEST_SOURCE(FreeSpace_DeletesLeastRecentlyUsedFirst, (int, int, int, const char*))
    {
        testCase.WithName("EnoughRoom").WithValues(600, 0, 0, "+a/1 a/2 a/3");
        testCase.WithName("Oldest").WithValues(600, 100, 0, "+a/2 a/3");
        testCase.WithName("TwoOldest").WithValues(600, 250, 0, "+a/3");
        testCase.WithName("All").WithValues(600, 600, 0, "+");
        testCase.WithName("TooMuch").WithValues(600, 601, 0, "-");
        testCase.WithName("LoadedSkipped").WithValues(600, 100, 1, "+a/1 a/3");
        testCase.WithName("LockedSkipped").WithValues(600, 100, 16, "+a/1 a/3");
        testCase.WithName("AllHeld").WithValues(100, 0, 1 | 32 | 4, "-a/1 a/2 a/3");
    }
    PARAMETRIC_TEST_FIXTURE(BundleCacheFixture, FreeSpace_DeletesLeastRecentlyUsedFirst,
                            (int maximum, int bytes, int held, const char* outcome))
    {
        Cache* cache = OpenCache(cacheFolder);
        core::string versions[3];
        for (int i = 0; i < 3; ++i)
        {
            versions[i] = MakeVersion(cacheFolder, "a", i + 1, Now() - 1000 + 10 * (i + 1));
            cache->AddToCache(versions[i], 100 * (i + 1));
            if (held & (1 << i))
                cache->DidLoadAssetBundle(versions[i]);
            if (held & (16 << i))
                HoldLock(versions[i]);
        }
        cache->SetMaximumDiskSpaceAvailable(maximum);

        const bool enough = cache->FreeSpace(bytes);
        const core::string remaining = DescribeEntries(*cache);
        CHECK_EQUAL(core::string(outcome), core::string(enough ? "+" : "-") + remaining);
        for (int i = 0; i < 3; ++i)
            CHECK_EQUAL(remaining.find(IntToString(i + 1)) != core::string::npos, IsDirectoryCreated(versions[i]));
        for (int i = 0; i < 3; ++i)
            cache->DidUnloadAssetBundle(versions[i]);
    }

    TEST_FIXTURE(BundleCacheFixture, FreeSpace_LeavesFoldersThatAreNotOurs)
    {
        Cache* cache = OpenCache(cacheFolder);
        const core::string foreign = MakeVersion(cacheFolder, "a", 1, -1);
        cache->AddToCache(foreign, 100); // entered, but without our information file
        cache->SetMaximumDiskSpaceAvailable(0);
        CHECK(!cache->FreeSpace(1));
        CHECK(IsDirectoryCreated(foreign));
    }

    TEST_FIXTURE(BundleCacheFixture, GetCachingDiskSpaceFreeAndUsable_IsTheRoomUnderTheLimit)
    {
        Cache* cache = OpenCache(cacheFolder);
        cache->AddToCache(MakeVersion(cacheFolder, "a", 1, Now() - 10), 500);
        cache->SetMaximumDiskSpaceAvailable(400);
        CHECK_EQUAL(0u, cache->GetCachingDiskSpaceFreeAndUsable());
        cache->SetMaximumDiskSpaceAvailable(1500);
        CHECK_EQUAL(1000u, cache->GetCachingDiskSpaceFreeAndUsable());
        // The limit and the disk: nothing to delete when the limit allows.
        CHECK(cache->FreeUsableSpace(1000));
        CHECK(!cache->FreeUsableSpace(1600));
        CHECK_EQUAL(0u, cache->GetEntries().size());
    }

    TEST_FIXTURE(BundleCacheFixture, DidLoadAssetBundle_HoldsOneLockFileUntilUnloaded)
    {
        Cache* cache = OpenCache(cacheFolder);
        const core::string version = MakeVersion(cacheFolder, "a", 1, Now());
        const core::string lockFile = AppendPathName(version, "__lock");
        cache->DidLoadAssetBundle(version);
        cache->DidLoadAssetBundle(version);
        CHECK(IsFileCreated(lockFile));
        CHECK(IsFileOrDirectoryInUse(version));

        CHECK(cache->DidUnloadAssetBundle(version));
        CHECK(!IsFileCreated(lockFile));
        CHECK(!IsFileOrDirectoryInUse(version));
        CHECK(!cache->DidUnloadAssetBundle(version));
    }

    TEST_FIXTURE(BundleCacheFixture, Destructor_ReleasesLockFiles)
    {
        Cache* cache = OpenCache(cacheFolder);
        caches.clear();
        const core::string version = MakeVersion(cacheFolder, "a", 1, Now());
        cache->DidLoadAssetBundle(version);
        cache->Release();
        CHECK(!IsFileCreated(AppendPathName(version, "__lock")));
        CHECK(!IsFileOrDirectoryInUse(version));
    }

    TEST_FIXTURE(BundleCacheFixture, ClearCachedVersion_RefusesALoadedVersion)
    {
        Cache* cache = OpenCache(cacheFolder);
        const core::string version = MakeVersion(cacheFolder, "a", 1, Now());
        const CachedAssetBundle bundle{"a.bundle", Hash128(1u, 0u, 0u, 0u)};
        cache->AddToCache(version, 100);
        cache->DidLoadAssetBundle(version);
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureWarning,
            "AssetBundle 'a.bundle' with hash '01000000000000000000000000000000' is still in use. ");
        CHECK(!cache->ClearCachedVersion(bundle));
        CHECK(IsDirectoryCreated(version));

        cache->DidUnloadAssetBundle(version);
        CHECK(cache->ClearCachedVersion(bundle));
        CHECK(!IsDirectoryCreated(version));
        CHECK(!IsDirectoryCreated(AppendPathName(cacheFolder, "a"))); // the emptied name folder goes too
        CHECK_EQUAL(0u, cache->GetEntries().size());
        CHECK(cache->ClearCachedVersion(bundle)); // nothing left: done
    }

    TEST_FIXTURE(BundleCacheFixture, ClearCachedVersions_KeepsTheGivenHashAndStopsAtAVersionInUse)
    {
        Cache* cache = OpenCache(cacheFolder);
        for (int n = 1; n <= 4; ++n)
            MakeVersion(cacheFolder, "a", n, Now());
        CHECK(cache->ClearCachedVersions("a.bundle", Hash128(3u, 0u, 0u, 0u), true));
        CHECK(!IsDirectoryCreated(AppendPathName(cacheFolder, "a/" + HashText(1))));
        CHECK(IsDirectoryCreated(AppendPathName(cacheFolder, "a/" + HashText(3))));
        CHECK(!IsDirectoryCreated(AppendPathName(cacheFolder, "a/" + HashText(4))));

        // In listing order (bytewise): 05 goes, 06 is in use and stops the
        // walk, 07 stays.
        for (int n = 5; n <= 7; ++n)
            MakeVersion(cacheFolder, "a", n, Now());
        HoldLock(AppendPathName(cacheFolder, "a/" + HashText(6)));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureWarning, "is still in use");
        CHECK(!cache->ClearCachedVersions("a", Hash128(), false));
        CHECK(!IsDirectoryCreated(AppendPathName(cacheFolder, "a/" + HashText(5))));
        CHECK(IsDirectoryCreated(AppendPathName(cacheFolder, "a/" + HashText(6))));
        CHECK(IsDirectoryCreated(AppendPathName(cacheFolder, "a/" + HashText(7))));
    }

    TEST_FIXTURE(BundleCacheFixture, ClearCache_DeletesOurVersionsOnly)
    {
        const core::string version = MakeVersion(cacheFolder, "a", 1, Now());
        const core::string foreign = MakeVersion(cacheFolder, "b", 1, -1);
        CreateFile(AppendPathName(cacheFolder, "notes.txt"), "keep");
        Cache* cache = OpenCache(cacheFolder);

        CHECK(cache->ClearCache());
        CHECK(!IsDirectoryCreated(version));
        CHECK(IsDirectoryCreated(foreign));
        CHECK(IsFileCreated(AppendPathName(cacheFolder, "notes.txt")));
        CHECK_EQUAL(0u, cache->GetEntries().size());
        CHECK_EQUAL(0u, cache->GetBytesUsed());
    }

    TEST_FIXTURE(BundleCacheFixture, ClearCache_RefusesWhileAVersionIsLoadedOrLocked)
    {
        const core::string version = MakeVersion(cacheFolder, "a", 1, Now());
        Cache* cache = OpenCache(cacheFolder);
        cache->DidLoadAssetBundle(version);
        CHECK(!cache->ClearCache());
        cache->DidUnloadAssetBundle(version);
        HoldLock(version);
        CHECK(!cache->ClearCache());
        CHECK(IsDirectoryCreated(version));
        CHECK_EQUAL(1u, cache->GetEntries().size());
    }

    TEST_FIXTURE(BundleCacheFixture, HostileNames_NeverReachOutsideTheCache)
    {
        // A sibling of the cache folder that looks like a version of ours.
        const core::string outside = MakeVersion(root, "victim", 1, Now());
        Cache* cache = OpenCache(cacheFolder);
        const char* names[] = {"../victim", "../victim.bundle", "/abs", "..", "a/../../victim"};
        for (const char* name : names)
        {
            CHECK(cache->ClearCachedVersion(CachedAssetBundle{name, Hash128(1u, 0u, 0u, 0u)}));
            CHECK(cache->ClearCachedVersions(name, Hash128(), false));
            core::string folder;
            std::vector<core::string> files;
            CHECK(!cache->IsCached(AppendPathName(name, HashText(1)), folder, files));
            vector_set<Hash128> hashes;
            cache->GetCachedVersions(name, hashes);
            CHECK_EQUAL(0u, hashes.size());
        }
        CHECK(IsDirectoryCreated(outside));
    }

    TEST_FIXTURE(BundleCacheFixture, EntriesOutsideTheCacheFolder_AreNeverDeleted)
    {
        const core::string outside = MakeVersion(root, "victim", 1, Now() - Cache::kMaxExpirationDelay - 100);
        const core::string prefixed = MakeVersion(cacheFolder + "2", "victim", 1, Now());
        Cache* cache = OpenCache(cacheFolder);
        cache->AddToCache(outside, 10); // expired, but not ours to expire
        cache->AddToCache(prefixed, 10);
        cache->SetMaximumDiskSpaceAvailable(0);
        CHECK(!cache->FreeSpace(1));
        CHECK(IsDirectoryCreated(outside));
        CHECK(IsDirectoryCreated(prefixed));
    }

    TEST_FIXTURE(BundleCacheFixture, IsCachedAndVersions_ReadTheFolders)
    {
        Cache* cache = OpenCache(cacheFolder);
        MakeVersion(cacheFolder, "dir/a", 2, Now());
        MakeVersion(cacheFolder, "dir/a", 1, Now());
        MakeVersion(cacheFolder, "dir/a", 3, -1);
        core::string folder;
        std::vector<core::string> files(3);
        CHECK(cache->IsCached("dir/a/" + HashText(1), folder, files));
        CHECK_EQUAL(AppendPathName(cacheFolder, "dir/a/" + HashText(1)), folder);
        CHECK_EQUAL(1u, files.size());
        CHECK(!cache->IsCached("dir/a/" + HashText(3), folder, files));

        vector_set<Hash128> hashes;
        cache->GetCachedVersions("dir/a.bundle", hashes);
        CHECK_EQUAL(3u, hashes.size());
        CHECK(hashes.find(Hash128(2u, 0u, 0u, 0u)) != hashes.end());
    }
}

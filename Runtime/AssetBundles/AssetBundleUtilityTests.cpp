#include "Runtime/AssetBundles/AssetBundleUtility.h"

#include <string>

#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/AssetBundleTestFixtures.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// A bundle archive written by the real creator: the serialized file
// "CAB-1" and its resource file, mounted under "archive:/CAB-1/".
struct AssetBundleUnloadFixture : TestFixtureWithFileSystemSupport, AssetBundleFixture
{
    core::string stream{"archive:/CAB-1/CAB-1", kMemString};
    ArchiveStorageReader* storage = nullptr;

    ArchiveStorageReader* MountArchive()
    {
        const core::string archive = GetTemporaryRoot() + "/bundle.kavex3d";
        ArchiveStorageCreator creator;
        const std::string contents(64, 'x');
        CHECK(creator.Initialize(archive, true) &&
              creator.BeginBlock(kCompressionLz4, kCompressionLevelFastest, 4096) &&
              creator.AppendData(core::string("CAB-1"), ArchiveStorageHeader::kNodeSerializedFile, contents.data(),
                                 contents.size()) &&
              creator.AppendData(core::string("CAB-1.resS"), ArchiveStorageHeader::NodeFlags(0), contents.data(),
                                 contents.size()) &&
              creator.Finalize());
        storage = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        CHECK_EQUAL(ArchiveStorageHeader::kReadOk, storage->Initialize(archive, 0));
        storage->SetMountPrefix(core::string("CAB-1/"));
        GetAssetBundleFileSystem().AddArchive(storage);
        return storage;
    }

    static bool ExistsInBundles(const char* path) { return FileSystemEntry(path).Exists(); }
};
} // namespace

UNIT_TEST_SUITE(bundles)
{
    TEST_FIXTURE(AssetBundleUnloadFixture, Unload_OfABundleWithoutArchiveReportsAndOnlyUnregisters)
    {
        AssetBundle* bundle = MakeBundle("no-archive");
        GetAssetBundleManager()->RegisterAssetBundle(bundle);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Resource file has already been unloaded.");
        UnloadAssetBundle(*bundle, true);
        CHECK(Object::IDToPointer(bundle->GetInstanceID()) == bundle);
        AssetBundleManager::BundlesByName all;
        GetAssetBundleManager()->GetAllLoadedAssetBundles(all);
        ConstantString name;
        name = "no-archive";
        CHECK(all.find(name) == all.end());
    }

    TEST_FIXTURE(AssetBundleUnloadFixture, Unload_DestroysOrDetachesTheFilesObjectsAndLetsGoOfTheArchive)
    {
        for (int unloadAllObjects = 0; unloadAllObjects < 2; ++unloadAllObjects)
        {
            paths.push_back(stream);
            StoreObjects(stream, {1});
            const int assetID = manager.GetInstanceIDFromPathAndFileID(stream, 1);
            Object* asset = ReadObjectFromPersistentManager(assetID);
            CHECK(asset != nullptr && asset->IsPersistent());

            AssetBundle* bundle = MakeBundle("with-archive");
            bundle->m_Storage = MountArchive();
            storage->Retain();
            GetAssetBundleManager()->RegisterAssetBundle(bundle);
            const int bundleID = bundle->GetInstanceID();
            CHECK(ExistsInBundles("archive:/CAB-1/CAB-1.resS"));

            UnloadAssetBundle(*bundle, unloadAllObjects != 0);
            CHECK(Object::IDToPointer(bundleID) == nullptr);
            CHECK(!ExistsInBundles("archive:/CAB-1/CAB-1.resS"));
            CHECK_EQUAL(1, storage->GetRefCount());
            storage->Release();
            Object* left = Object::IDToPointer(assetID);
            if (unloadAllObjects)
                CHECK(left == nullptr);
            else
            {
                CHECK(left == asset && !asset->IsPersistent());
                if (left != nullptr)
                    DestroySingleObject(left);
            }
        }
    }

    TEST_FIXTURE(AssetBundleUnloadFixture, ScenePaths_NameTheSceneFileInsideTheFirstArchiveFilesFolder)
    {
        AssetBundle* bundle = MakeBundle("scenes");
        bundle->SetName("scenes");
        bundle->m_IsStreamedSceneAssetBundle = true;
        bundle->m_Container.insert(
            AssetBundle::AssetMap::value_type("assets/levels/forest.kavex", AssetBundle::AssetInfo()));
        bundle->m_Storage = MountArchive();
        GetAssetBundleManager()->RegisterAssetBundle(bundle);

        core::string scenePath(kMemString);
        core::string archivePath(kMemString);
        CHECK(GetAssetBundleManager()->GetAssetBundleScenePaths("forest", scenePath, archivePath));
        CHECK_EQUAL("assets/levels/forest.kavex", std::string(scenePath.c_str()));
        CHECK_EQUAL("archive:/CAB-1/BuildPlayer-forest", std::string(archivePath.c_str()));
        CHECK(GetAssetBundleManager()->GetAssetBundleScenePaths("Levels/Forest", scenePath, archivePath) == false);

        UnloadAssetBundle(*bundle, true);
    }

    TEST_FIXTURE(AssetBundleUnloadFixture, Unload_DeletesAConvertedCopyAndKeepsACachedOne)
    {
        // The process-wide caching manager, over a default cache in this
        // test's home; disposing it at the end joins its index thread.
        GetCachingManager().Reset();
        Cache* cache = GetCachingManager().GetCurrentCache();
        for (int i = 0; i < 20000 && !cache->IsReady(); ++i)
            Thread::Sleep(0.001);
        CHECK(cache->IsReady());
        for (int cached = 0; cached < 2; ++cached)
        {
            const core::string folder = cached ? cache->GetFullCacheFolder(core::string("copy/0123"), true)
                                               : GetTemporaryRoot() + "/converted-copy";
            CreateFile(folder + "/__data", "archive");
            if (cached)
            {
                // Loaded from the cache: the cache holds the version's lock.
                cache->DidLoadAssetBundle(folder);
                CHECK(IsFileOrDirectoryInUse(folder + "/__lock"));
            }
            AssetBundle* bundle = MakeBundle("copy");
            bundle->m_Storage = MountArchive();
            bundle->m_StoragePath = folder;
            bundle->m_StorageIsCached = cached != 0;
            // A converted copy lives under the memory file system its
            // loader mounted.
            if (!cached)
                GetFileSystem().MountMemoryFileSystem();
            UnloadAssetBundle(*bundle, true);
            CHECK_EQUAL(cached != 0, FileSystemEntry(folder.c_str()).Exists());
            CHECK(!IsFileOrDirectoryInUse(folder + "/__lock"));
        }
        GetCachingManager().Dispose();
    }

    TEST_FIXTURE(AssetBundleUnloadFixture, Unload_ClosesTheReadManagersHandleOfTheFilesSoTheArchiveCloses)
    {
        CHECK(GetAsyncReadManager() != nullptr);
        AssetBundle* bundle = MakeBundle("uploads");
        bundle->m_Storage = MountArchive();
        storage->Retain();
        const int usersBefore = storage->GetStorageUsageCount();
        // An upload's read leaves the file open in the read manager's cache.
        char bytes[16];
        AsyncReadCommand command;
        command.fileName = stream;
        command.buffer = bytes;
        command.size = sizeof(bytes);
        AsyncReadRequest(&command);
        AsyncReadWaitDone(&command);
        CHECK_EQUAL(AsyncReadCommand::kCompleted, command.status);
        CHECK(storage->GetStorageUsageCount() > usersBefore);

        UnloadAssetBundle(*bundle, true);
        CHECK_EQUAL(usersBefore, storage->GetStorageUsageCount());
        storage->Release();
    }
}

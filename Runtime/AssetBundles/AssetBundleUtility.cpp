#include "Runtime/AssetBundles/AssetBundleUtility.h"

#include <set>
#include <vector>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CachingManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllObjects)
{
    if (AssetBundleManager* manager = GetAssetBundleManager())
        manager->UnloadAssetBundle(&bundle);
    ArchiveStorageReader* storage = bundle.m_Storage;
    if (storage == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }

    // The streams of the archive's serialized files, as its loader named them.
    std::vector<core::string> streams;
    const core::string root = core::string(AssetBundle::kAssetBundleRootPath) + storage->GetMountPrefix();
    for (const ArchiveStorageHeader::Node& node : storage->GetDirectoryInfo().nodes)
        if ((node.flags & ArchiveStorageHeader::kNodeSerializedFile) != 0)
            streams.push_back(AppendPathName(root, node.path));

    PersistentManager& persistent = GetPersistentManager();
    const int bundleID = bundle.GetInstanceID();
    for (const core::string& stream : streams)
    {
        std::set<int> live;
        persistent.GetLoadedInstanceIDsAtPath(stream, &live);
        for (int instanceID : live)
        {
            // The bundle object goes last, after every file let go of it.
            if (instanceID == bundleID)
                continue;
            if (unloadAllObjects)
            {
                if (Object* object = Object::IDToPointer(instanceID))
                    DestroySingleObject(object);
            }
            else
                persistent.MakeObjectUnpersistent(instanceID, kDontDestroyFromFile);
        }
        persistent.RemoveObjectsFromPath(stream);
        // Uploads read through the read manager's cached handle, which
        // would keep the archive open after it is unmounted.
        AsyncReadForceCloseFile(stream);
    }

    const core::string storagePath = bundle.m_StoragePath;
    const bool storageIsCached = bundle.m_StorageIsCached;
    bundle.m_Storage = nullptr;
    DestroySingleObject(&bundle);

    for (const core::string& stream : streams)
        persistent.UnloadStream(stream, true);
    GetAssetBundleFileSystem().RemoveArchive(storage);
    storage->Release();

    // A converted copy is the bundle's own; a cached one belongs to the
    // disk cache, which keeps it for the next load.
    if (storagePath.empty())
        return;
    if (storageIsCached)
        GetCachingManager().DidUnloadAssetBundle(storagePath);
    else
    {
        GetFileSystem().Delete(storagePath.c_str(), true);
        GetFileSystem().UnmountMemoryFileSystem();
    }
}

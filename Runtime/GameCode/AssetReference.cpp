#include "Runtime/GameCode/AssetReference.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
enum
{
    kAssetReferenceEmptyKey = 0,
    kAssetReferenceDeletedKey = -1
};

RuntimeStatic<AssetReferenceStorage, false> gAssetReferenceStorage(kMemAssetReference, 16);
} // namespace

AssetReferenceStorage::AssetReferenceStorage()
{
    m_References.set_empty_key(kAssetReferenceEmptyKey);
    m_References.set_deleted_key(kAssetReferenceDeletedKey);
    m_References.set_resizing_parameters(0.2f, 0.5f);
    GlobalCallbacks::Get().garbageCollectSharedAssets.Register(nullptr, GarbageCollectCallback, this);
}

AssetReferenceStorage::~AssetReferenceStorage()
{
    GlobalCallbacks::Get().garbageCollectSharedAssets.Unregister(GarbageCollectCallback, this);
}

void AssetReferenceStorage::AddReference(int instanceID)
{
    Assert(instanceID != kAssetReferenceEmptyKey && instanceID != kAssetReferenceDeletedKey);
    ++m_References[instanceID];
}

void AssetReferenceStorage::ReleaseReference(int instanceID)
{
    ReferenceCounts::iterator found = m_References.find(instanceID);
    Assert(found != m_References.end());
    if (found == m_References.end())
        return;
    if (--found->second == 0)
        m_References.erase(found);
}

int AssetReferenceStorage::GetReferenceCount(int instanceID) const
{
    ReferenceCounts::const_iterator found = m_References.find(instanceID);
    return found != m_References.end() ? found->second : 0;
}

void AssetReferenceStorage::GarbageCollectCallback(const void* storage, GarbageCollectorThreadState& state)
{
    const AssetReferenceStorage& self = *static_cast<const AssetReferenceStorage*>(storage);
    for (const std::pair<const int, int>& entry : self.m_References)
        MarkInstanceIDAsRoot(entry.first, state);
}

AssetReferenceStorage* GetAssetReferenceStorage()
{
    return gAssetReferenceStorage.GetPointer();
}

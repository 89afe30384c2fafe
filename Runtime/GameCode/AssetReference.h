#pragma once

#include <cstdint>
#include <functional>
#include <sparsehash/dense_hash_map>

#include "Runtime/BaseClasses/DenseHashMapAllocator.h"
#include "Runtime/BaseClasses/InstanceIDToObjectMap.h"
#include "Runtime/BaseClasses/PPtr.h"

struct GarbageCollectorThreadState;

// The process-wide count of asset handles per instance ID. An entry exists
// exactly for the IDs at least one AssetReference holds, and its count is
// the number of such handles. The unused-asset collector asks it for roots
// while it marks, so a held asset is never collected as unused.
//
// Main thread only, no lock: handles are made, copied and dropped on the
// main thread, and the collector marks there.
class AssetReferenceStorage
{
public:
    // An empty table (32 buckets, kept between a fifth and half full) under
    // the allocation root current now; registers the collector's root
    // callback (refused with an error when the callback list is full).
    AssetReferenceStorage();
    // Removes exactly that registration.
    ~AssetReferenceStorage();
    AssetReferenceStorage(const AssetReferenceStorage&) = delete;
    AssetReferenceStorage& operator=(const AssetReferenceStorage&) = delete;

    // One handle more for the ID (an entry with count 1 when there was none).
    // The ID is not 0.
    void AddReference(int instanceID);
    // One handle less; the entry goes when its count reaches 0.
    void ReleaseReference(int instanceID);

    // The number of handles held for the ID; 0 when none.
    int GetReferenceCount(int instanceID) const;
    size_t GetEntryCount() const { return m_References.size(); }
    size_t GetBucketCount() const { return m_References.bucket_count(); }

    // Marks every held ID as a root of the collection.
    static void GarbageCollectCallback(const void* storage, GarbageCollectorThreadState& state);

private:
    typedef google::dense_hash_map<int, int, InstanceIDHashFunctor, std::equal_to<int>,
                                   DenseHashMapAllocator<std::pair<const int, int>, kMemAssetReferenceId>>
        ReferenceCounts;
    ReferenceCounts m_References;
};

// The global storage; null before the ordered initialisation and after the
// clean-up.
AssetReferenceStorage* GetAssetReferenceStorage();

// A handle that keeps an asset from being unloaded as unused for as long as
// it exists, even when no stored reference leads to the asset. 0 is the
// empty handle, which counts nothing. Main thread.
class AssetReference
{
public:
    AssetReference() : m_InstanceID(0) {}
    explicit AssetReference(PPtr<Object> asset) : m_InstanceID(asset.GetInstanceID()) { Retain(); }
    AssetReference(const AssetReference& other) : m_InstanceID(other.m_InstanceID) { Retain(); }
    AssetReference& operator=(const AssetReference& other)
    {
        if (m_InstanceID == other.m_InstanceID)
            return *this;
        Release();
        m_InstanceID = other.m_InstanceID;
        Retain();
        return *this;
    }
    ~AssetReference() { Release(); }

    int GetInstanceID() const { return m_InstanceID; }
    PPtr<Object> GetAsset() const { return PPtr<Object>(m_InstanceID); }

private:
    void Retain()
    {
        if (m_InstanceID != 0)
            GetAssetReferenceStorage()->AddReference(m_InstanceID);
    }
    void Release()
    {
        if (m_InstanceID != 0)
            GetAssetReferenceStorage()->ReleaseReference(m_InstanceID);
    }

    int32_t m_InstanceID;
};

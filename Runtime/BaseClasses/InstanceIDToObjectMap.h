#pragma once

#include <functional>
#include <sparsehash/dense_hash_map>

#include "Runtime/BaseClasses/DenseHashMapAllocator.h"
#include "Runtime/Core/Containers/HashMap.h"

class Object;

// Robert Jenkins' 32-bit integer hash of an instance ID (all 32 bits mixed).
struct InstanceIDHashFunctor
{
    size_t operator()(int instanceID) const { return core::hash<int>()(instanceID); }
};

// The map from instance ID to live object: an open-addressing table with
// triangular probing, -1 as its empty key and -2 as its deleted key (so
// those two are never instance IDs and never reach the table), doubling
// above half full and shrinking below a fifth. Buckets under kMemSTL.
class InstanceIdToObjectPtrHashMap
    : public google::dense_hash_map<int, Object*, InstanceIDHashFunctor, std::equal_to<int>,
                                    DenseHashMapAllocator<std::pair<const int, Object*>, kMemSTLId>>
{
public:
    enum
    {
        kEmptyKey = -1,
        kDeletedKey = -2
    };
    typedef google::dense_hash_map<int, Object*, InstanceIDHashFunctor, std::equal_to<int>,
                                   DenseHashMapAllocator<std::pair<const int, Object*>, kMemSTLId>>
        Base;

    // Room for bucketCount / 2 objects before the first doubling;
    // bucketCount is a power of two of at least 32.
    explicit InstanceIdToObjectPtrHashMap(int bucketCount) : Base(bucketCount / 2 - 1)
    {
        set_empty_key(kEmptyKey);
        set_deleted_key(kDeletedKey);
    }

    // -2 and -1 in one unsigned comparison.
    static bool IsReservedKey(int instanceID) { return static_cast<uint32_t>(instanceID) + 2u <= 1u; }

    // The object of an ID, or null.
    __attribute__((always_inline)) Object* Lookup(int instanceID) const
    {
        if (IsReservedKey(instanceID))
            return nullptr;
        const_iterator it = find(instanceID);
        return it != end() ? it->second : nullptr;
    }
};

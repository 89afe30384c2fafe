#include "Runtime/Core/Containers/HashMap.h"

#include <xxhash.h>

#include "Runtime/Core/ContainerAllocationFailure.h"
#include "Runtime/Core/Containers/String.h"

namespace core
{
uint32_t hash<core::string>::operator()(const core::string& key) const
{
    return XXH32(key.c_str(), key.size(), 0x8F37154Bu);
}

namespace hash_map_detail
{
alignas(64) const uint32_t kEmptyNode = kEmptyHash;

// Every bucket array reports this allocation site.
static const char* const kHashMapSource = "Runtime/Core/Containers/hash_map";

void BucketAllocationFailed(size_t buckets, size_t nodeSize, const MemLabelId& label)
{
    FatalContainerAllocationFailure(label, ContainerByteSize(buckets, nodeSize), kHashMapSource, __LINE__);
}

void* AllocateBuckets(size_t buckets, size_t nodeSize, size_t align, const MemLabelId& label)
{
    void* block = malloc_internal(ContainerByteSize(buckets, nodeSize), align, label, kAllocateOptionNone,
                                  kHashMapSource, __LINE__);
    if (block == nullptr)
        BucketAllocationFailed(buckets, nodeSize, label);
    return block;
}
} // namespace hash_map_detail
} // namespace core

#include "Runtime/Core/Containers/HashMap.h"

#include "Runtime/Core/ContainerAllocationFailure.h"
#include "Runtime/Core/Containers/String.h"

namespace core
{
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

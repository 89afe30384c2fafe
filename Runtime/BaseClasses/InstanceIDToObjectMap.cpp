#include "Runtime/BaseClasses/InstanceIDToObjectMap.h"

#include <algorithm>

#include "Runtime/Logging/Assertions.h"

namespace
{
typedef DenseHashMapAllocator<InstanceIdToObjectPtrHashMap::Bucket, kMemSTLId> InstanceIDBucketAllocator;
} // namespace

InstanceIdToObjectPtrHashMap::InstanceIdToObjectPtrHashMap(int bucketCount)
{
    size_t buckets = 32;
    while (buckets < static_cast<size_t>(bucketCount))
        buckets *= 2;
    m_MinimumBuckets = buckets;
    buckets = std::min<size_t>(buckets, kFirstBucketCount);
    m_Buckets = AllocateBuckets(buckets);
    m_Mask = buckets - 1;
}

InstanceIdToObjectPtrHashMap::~InstanceIdToObjectPtrHashMap()
{
    FreeBuckets(m_Buckets, bucket_count());
}

InstanceIdToObjectPtrHashMap::Bucket* InstanceIdToObjectPtrHashMap::AllocateBuckets(size_t count)
{
    Bucket* buckets = InstanceIDBucketAllocator().allocate(count);
    for (size_t i = 0; i < count; ++i)
        buckets[i] = Bucket{kEmptyKey, nullptr};
    return buckets;
}

void InstanceIdToObjectPtrHashMap::FreeBuckets(Bucket* buckets, size_t count)
{
    InstanceIDBucketAllocator().deallocate(buckets, count);
}

InstanceIdToObjectPtrHashMap::Bucket* InstanceIdToObjectPtrHashMap::FindBucket(int instanceID) const
{
    if (IsReservedKey(instanceID))
        return nullptr;
    size_t index = InstanceIDHashFunctor()(instanceID) & m_Mask;
    for (size_t probe = 1;; ++probe)
    {
        Bucket& bucket = m_Buckets[index];
        if (bucket.first == instanceID)
            return &bucket;
        if (bucket.first == kEmptyKey)
            return nullptr;
        index = (index + probe) & m_Mask;
    }
}

std::pair<InstanceIdToObjectPtrHashMap::iterator, bool>
InstanceIdToObjectPtrHashMap::insert(const std::pair<int, Object*>& entry)
{
    Assert(!IsReservedKey(entry.first));
    if (Bucket* present = FindBucket(entry.first))
        return std::make_pair(iterator(present, m_Buckets + bucket_count()), false);
    // One empty bucket must always be left, or a probe for a missing ID
    // would never end.
    if ((m_Size + m_Deleted + 1) * 2 > bucket_count())
    {
        size_t buckets = bucket_count();
        while ((m_Size + 1) * 2 > buckets)
            buckets *= 2;
        Rehash(buckets);
    }
    size_t index = InstanceIDHashFunctor()(entry.first) & m_Mask;
    for (size_t probe = 1; !IsReservedKey(m_Buckets[index].first); ++probe)
        index = (index + probe) & m_Mask;
    Bucket& bucket = m_Buckets[index];
    if (bucket.first == kDeletedKey)
        --m_Deleted;
    bucket = Bucket{entry.first, entry.second};
    ++m_Size;
    return std::make_pair(iterator(&bucket, m_Buckets + bucket_count()), true);
}

void InstanceIdToObjectPtrHashMap::erase(iterator it)
{
    if (it == end())
        return;
    Bucket& bucket = *it.m_At;
    bucket = Bucket{kDeletedKey, nullptr};
    --m_Size;
    ++m_Deleted;
    if (bucket_count() > m_MinimumBuckets && m_Size * 5 < bucket_count())
    {
        size_t buckets = bucket_count();
        while (buckets > m_MinimumBuckets && m_Size * 5 < buckets)
            buckets /= 2;
        Rehash(buckets);
    }
}

void InstanceIdToObjectPtrHashMap::Rehash(size_t bucketCount)
{
    Bucket* old = m_Buckets;
    const size_t oldCount = bucket_count();
    m_Buckets = AllocateBuckets(bucketCount);
    m_Mask = bucketCount - 1;
    m_Deleted = 0;
    for (size_t i = 0; i < oldCount; ++i)
    {
        if (IsReservedKey(old[i].first))
            continue;
        size_t index = InstanceIDHashFunctor()(old[i].first) & m_Mask;
        for (size_t probe = 1; m_Buckets[index].first != kEmptyKey; ++probe)
            index = (index + probe) & m_Mask;
        m_Buckets[index] = old[i];
    }
    FreeBuckets(old, oldCount);
}

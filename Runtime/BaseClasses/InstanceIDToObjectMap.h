#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sparsehash/dense_hash_map>
#include <utility>

#include "Runtime/BaseClasses/DenseHashMapAllocator.h"
#include "Runtime/Core/Containers/HashMap.h"

class Object;

// Robert Jenkins' 32-bit integer hash of an instance ID (all 32 bits mixed).
struct InstanceIDHashFunctor
{
    size_t operator()(int instanceID) const { return core::jenkins_int_hash()(instanceID); }
};

// The map from instance ID to live object: an open-addressing table of
// (ID, object) buckets with triangular probing, -1 as its empty key and -2
// as its deleted key (so those two are never instance IDs and never reach
// the table). It doubles when live and deleted buckets would pass half the
// table, and halves when live ones fall below a fifth, never below the size
// it was made with. A large size is room kept once reached, not memory
// taken at once: the table starts at kFirstBucketCount at most and grows to
// it, so that a process that holds few objects never fills (and faults in)
// buckets it does not use. Buckets under kMemSTL.
//
// Empty and deleted buckets hold a null object, so a lookup compares each
// bucket's key with the ID and with the empty key only: -1 and -2 find an
// empty or deleted bucket and so null, without a test of their own.
//
// Not thread-safe: the registry's contract (one writer) applies.
class InstanceIdToObjectPtrHashMap
{
public:
    enum
    {
        kEmptyKey = -1,
        kDeletedKey = -2
    };
    // The most buckets a table starts with, whatever size it was made with.
    static constexpr size_t kFirstBucketCount = 4096;

    struct Bucket
    {
        int first;
        Object* second;
    };

    template<class BucketType>
    class Iterator
    {
    public:
        Iterator(BucketType* at, BucketType* end) : m_At(at), m_End(end) { SkipFree(); }
        // A mutable iterator converts to a const one.
        template<class Other>
        Iterator(const Iterator<Other>& other) : m_At(other.m_At), m_End(other.m_End)
        {
        }
        BucketType& operator*() const { return *m_At; }
        BucketType* operator->() const { return m_At; }
        Iterator& operator++()
        {
            ++m_At;
            SkipFree();
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_At == other.m_At; }
        bool operator!=(const Iterator& other) const { return m_At != other.m_At; }

    private:
        friend class InstanceIdToObjectPtrHashMap;
        template<class>
        friend class Iterator;
        void SkipFree()
        {
            while (m_At != m_End && IsReservedKey(m_At->first))
                ++m_At;
        }
        BucketType* m_At;
        BucketType* m_End;
    };
    typedef Iterator<Bucket> iterator;
    typedef Iterator<const Bucket> const_iterator;

    // bucketCount (rounded up to a power of two of at least 32) is the size
    // the table never halves below once it has grown to it; it starts at
    // that size or kFirstBucketCount, the smaller.
    explicit InstanceIdToObjectPtrHashMap(int bucketCount);
    ~InstanceIdToObjectPtrHashMap();
    InstanceIdToObjectPtrHashMap(const InstanceIdToObjectPtrHashMap&) = delete;
    InstanceIdToObjectPtrHashMap& operator=(const InstanceIdToObjectPtrHashMap&) = delete;

    // -2 and -1 in one unsigned comparison.
    static bool IsReservedKey(int instanceID) { return static_cast<uint32_t>(instanceID) + 2u <= 1u; }

    size_t size() const { return m_Size; }
    bool empty() const { return m_Size == 0; }
    size_t bucket_count() const { return m_Mask + 1; }

    iterator begin() { return iterator(m_Buckets, m_Buckets + bucket_count()); }
    iterator end() { return iterator(m_Buckets + bucket_count(), m_Buckets + bucket_count()); }
    const_iterator begin() const { return const_iterator(m_Buckets, m_Buckets + bucket_count()); }
    const_iterator end() const { return const_iterator(m_Buckets + bucket_count(), m_Buckets + bucket_count()); }

    // The ID's bucket, or end(); end() for -1 and -2.
    iterator find(int instanceID)
    {
        Bucket* bucket = FindBucket(instanceID);
        return bucket != nullptr ? iterator(bucket, m_Buckets + bucket_count()) : end();
    }

    // Inserts unless the ID is present (then the present object stays);
    // true when it inserted. The ID must not be -1 or -2.
    std::pair<iterator, bool> insert(const std::pair<int, Object*>& entry);

    // Drops the bucket found by find.
    void erase(iterator it);

    // The object of an ID, or null.
    __attribute__((always_inline)) Object* Lookup(int instanceID) const
    {
        size_t index = InstanceIDHashFunctor()(instanceID) & m_Mask;
        for (size_t probe = 1;; ++probe)
        {
            const Bucket& bucket = m_Buckets[index];
            if (bucket.first == instanceID)
                return bucket.second;
            if (bucket.first == kEmptyKey)
                return nullptr;
            index = (index + probe) & m_Mask;
        }
    }

private:
    Bucket* FindBucket(int instanceID) const;
    // Rebuilds the table at bucketCount buckets, dropping deleted ones.
    void Rehash(size_t bucketCount);
    static Bucket* AllocateBuckets(size_t count);
    static void FreeBuckets(Bucket* buckets, size_t count);

    Bucket* m_Buckets = nullptr;
    size_t m_Mask = 0;
    size_t m_Size = 0;
    size_t m_Deleted = 0;
    size_t m_MinimumBuckets = 0;
};

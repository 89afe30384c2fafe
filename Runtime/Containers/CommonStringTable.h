#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"

// Finds the common buffer's copy of any of its strings. Built once, before
// other threads use it, and read-only afterwards: lookups take no lock.
class CommonStringTable
{
public:
    enum
    {
        kBucketCount = 20
    };

    struct Entry
    {
        uint32_t hash;
        const char* text; // into the common string buffer
    };

    explicit CommonStringTable(const MemLabelId& label);
    ~CommonStringTable();

    // The buffer's copy of text; text itself when it is null or already in
    // the buffer; null when text is not a common string.
    const char* FindCommonString(const char* text) const;

    // 32-bit FNV-1a over the bytes of text, without the terminator.
    static uint32_t Hash(const char* text);

    // Create and destroy the process-wide table; userData is not read. The
    // runtime's ordered initialisation runs them first and last (order 0).
    static void StaticInitialize(void* userData);
    static void StaticCleanup(void* userData);

    const MemLabelId& GetMemoryLabel() const { return m_Label; }
    size_t GetBucketSize(int bucket) const { return m_Buckets[bucket].size; }
    size_t GetBucketCapacity(int bucket) const { return m_Buckets[bucket].capacity; }
    const Entry& GetBucketEntry(int bucket, size_t index) const { return m_Buckets[bucket].data[index]; }

    CommonStringTable(const CommonStringTable&) = delete;
    CommonStringTable& operator=(const CommonStringTable&) = delete;

private:
    // A growable array of entries under the table's label: capacity 1 on the
    // first append, then doubling, and shrunk to its size once the table is
    // built.
    struct Bucket
    {
        Entry* data;
        size_t size;
        size_t capacity;
        bool ownsData;

        void PushBack(const Entry& entry, const MemLabelId& label);
        void ShrinkToFit(const MemLabelId& label);
        void Free(const MemLabelId& label);
    };

    MemLabelId m_Label;
    Bucket m_Buckets[kBucketCount];
};

// The process-wide table; it must exist.
CommonStringTable& GetCommonStringTable();
// The process-wide table, or null before StaticInitialize and after
// StaticCleanup.
CommonStringTable* GetCommonStringTablePtr();

#include "Runtime/Containers/CommonStringTable.h"

#include <cstring>
#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Containers/CommonString.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Utilities/RegisterRuntimeInitializeAndCleanup.h"

using namespace Kavex::CommonString;

static CommonStringTable* s_CommonStringTable = nullptr;

static RegisterRuntimeInitializeAndCleanup s_CommonStringTableCallbacks(CommonStringTable::StaticInitialize,
                                                                        CommonStringTable::StaticCleanup, 0, nullptr);

CommonStringTable& GetCommonStringTable()
{
    AssertMsg(s_CommonStringTable != nullptr, "The common string table is used before it exists or after its end");
    return *s_CommonStringTable;
}

CommonStringTable* GetCommonStringTablePtr()
{
    return s_CommonStringTable;
}

uint32_t CommonStringTable::Hash(const char* text)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p != 0; ++p)
    {
        hash ^= *p;
        hash *= 16777619u;
    }
    return hash;
}

void CommonStringTable::Bucket::PushBack(const Entry& entry, const MemLabelId& label)
{
    if (size == capacity)
    {
        const size_t newCapacity = capacity == 0 ? 1 : capacity * 2;
        data = static_cast<Entry*>(KAVEX_REALLOC_ALIGNED(label, data, newCapacity * sizeof(Entry), alignof(Entry)));
        capacity = newCapacity;
        ownsData = true;
    }
    data[size++] = entry;
}

void CommonStringTable::Bucket::ShrinkToFit(const MemLabelId& label)
{
    if (!ownsData || size == capacity)
        return;
    if (size == 0)
    {
        Free(label);
        return;
    }
    data = static_cast<Entry*>(KAVEX_REALLOC_ALIGNED(label, data, size * sizeof(Entry), alignof(Entry)));
    capacity = size;
}

void CommonStringTable::Bucket::Free(const MemLabelId& label)
{
    if (ownsData)
        KAVEX_FREE(label, data);
    data = nullptr;
    size = 0;
    capacity = 0;
    ownsData = false;
}

CommonStringTable::CommonStringTable(const MemLabelId& label) : m_Label(label)
{
    for (Bucket& bucket : m_Buckets)
        bucket = Bucket{nullptr, 0, 0, false};

    // The last string taken is the empty one just before the end.
    for (const char* text = BufferBegin; text < BufferEnd; text += strlen(text) + 1)
    {
        const Entry entry = {Hash(text), text};
        m_Buckets[entry.hash % kBucketCount].PushBack(entry, m_Label);
    }

    for (Bucket& bucket : m_Buckets)
        bucket.ShrinkToFit(m_Label);
}

CommonStringTable::~CommonStringTable()
{
    for (int i = kBucketCount - 1; i >= 0; --i)
        m_Buckets[i].Free(m_Label);
}

const char* CommonStringTable::FindCommonString(const char* text) const
{
    if (text == nullptr || IsBuiltinString(text))
        return text;

    const uint32_t hash = Hash(text);
    const Bucket& bucket = m_Buckets[hash % kBucketCount];
    for (size_t i = 0; i < bucket.size; ++i)
    {
        const Entry& entry = bucket.data[i];
        if (entry.hash == hash && strcmp(entry.text, text) == 0)
            return entry.text;
    }
    return nullptr;
}

void CommonStringTable::StaticInitialize(void*)
{
    const bool pushedDefault = push_allocation_root(kMemDefault, false);
    void* block = KAVEX_MALLOC_ALIGNED(kMemString, sizeof(CommonStringTable), 16);
    if (pushedDefault)
        pop_allocation_root();

    // Every constant string's heap text is charged to this root.
    const AllocationRootWithSalt root =
        assign_allocation_root(block, sizeof(CommonStringTable), kMemString, "SharedStrings", "");
    const MemLabelId label = {root, kMemStringId};

    const bool pushedTable = push_allocation_root(label, true);
    CommonStringTable* table = new (block) CommonStringTable(label);
    if (pushedTable)
        pop_allocation_root();

    s_CommonStringTable = table;
}

void CommonStringTable::StaticCleanup(void*)
{
    CommonStringTable* table = s_CommonStringTable;
    if (table == nullptr)
        return;
    table->~CommonStringTable();
    KAVEX_FREE(kMemString, table);
    s_CommonStringTable = nullptr;
}

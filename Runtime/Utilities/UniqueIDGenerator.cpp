#include "Runtime/Utilities/UniqueIDGenerator.h"

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
const uint32_t kIndexMask = 0x00FFFFFFu;
const uint32_t kVersionMask = 0xFF000000u;
} // namespace

UniqueIDGenerator::UniqueIDGenerator(const MemLabelId& label)
    : m_Label(SetCurrentMemoryOwner(label)), m_Entries(nullptr), m_Size(0), m_Capacity(0), m_FreeHead(1)
{
    PushEntry(kIndexMask);
}

UniqueIDGenerator::~UniqueIDGenerator()
{
    KAVEX_FREE(m_Label, m_Entries);
}

void UniqueIDGenerator::PushEntry(uint32_t entry)
{
    if (m_Size == m_Capacity)
    {
        const size_t capacity = m_Capacity == 0 ? 1 : m_Capacity * 2;
        m_Entries = static_cast<uint32_t*>(
            KAVEX_REALLOC_ALIGNED(m_Label, m_Entries, capacity * sizeof(uint32_t), alignof(uint32_t)));
        m_Capacity = capacity;
    }
    m_Entries[m_Size++] = entry;
}

UniqueSmallID UniqueIDGenerator::CreateID()
{
    if (m_FreeHead == m_Size)
        PushEntry((m_FreeHead + 1) & kIndexMask);
    const uint32_t n = m_FreeHead;
    const uint32_t e = m_Entries[n];
    m_FreeHead = e & kIndexMask;
    const uint32_t version = ((e >> 24) + 1) & 0xFF;
    m_Entries[n] = (version << 24) | (n & kIndexMask);
    return UniqueSmallID(m_Entries[n]);
}

void UniqueIDGenerator::DestroyIndex(uint32_t index)
{
    m_Entries[index] = (m_Entries[index] & kVersionMask) | (m_FreeHead & kIndexMask);
    m_FreeHead = index;
}

void UniqueIDGenerator::DestroyID(UniqueSmallID id)
{
    DestroyIndex(id.GetIndex());
}

void UniqueIDGenerator::DestroyAllIndices()
{
    for (size_t k = 1; k < m_Size; ++k)
        if ((m_Entries[k] & kIndexMask) == k)
            DestroyIndex(static_cast<uint32_t>(k));
}

void UniqueIDGenerator::Cleanup()
{
    KAVEX_FREE(m_Label, m_Entries);
    m_Entries = nullptr;
    m_Size = 0;
    m_Capacity = 0;
    m_FreeHead = 0xFFFFFFFFu;
}

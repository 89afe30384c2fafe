#include "Runtime/Utilities/UniqueIDGenerator.h"

namespace
{
const uint32_t kIndexMask = 0x00FFFFFFu;
const uint32_t kVersionMask = 0xFF000000u;
} // namespace

UniqueIDGenerator::UniqueIDGenerator(const MemLabelId& label) : m_Entries(label), m_FreeHead(1)
{
    m_Entries.push_back(kIndexMask);
}

UniqueIDGenerator::~UniqueIDGenerator() {}

UniqueSmallID UniqueIDGenerator::CreateID()
{
    if (m_FreeHead == m_Entries.size())
        m_Entries.push_back((m_FreeHead + 1) & kIndexMask);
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
    for (size_t k = 1; k < m_Entries.size(); ++k)
        if ((m_Entries[k] & kIndexMask) == k)
            DestroyIndex(static_cast<uint32_t>(k));
}

void UniqueIDGenerator::Cleanup()
{
    m_Entries.clear();
    m_FreeHead = 0xFFFFFFFFu;
}

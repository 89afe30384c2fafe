#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// A 24-bit reusable index and an 8-bit version; 0 is the null identifier.
struct UniqueSmallID
{
    uint32_t value;

    UniqueSmallID() : value(0) {}
    explicit UniqueSmallID(uint32_t v) : value(v) {}

    uint32_t GetIndex() const { return value & 0x00FFFFFFu; }
    uint32_t GetVersion() const { return value >> 24; }

    bool operator==(const UniqueSmallID& o) const { return value == o.value; }
    bool operator!=(const UniqueSmallID& o) const { return value != o.value; }
};

// Hands out identifiers whose indices are recycled last in, first out; the
// version changes on every reuse, so a stale identifier no longer exists.
// Entry k holds the version of index k and, in its low 24 bits, k itself
// while in use or the next free index while free. Entry 0 is reserved.
class UniqueIDGenerator
{
public:
    explicit UniqueIDGenerator(const MemLabelId& label);
    ~UniqueIDGenerator();

    UniqueIDGenerator(const UniqueIDGenerator&) = delete;
    UniqueIDGenerator& operator=(const UniqueIDGenerator&) = delete;

    UniqueSmallID CreateID();
    void DestroyID(UniqueSmallID id);
    uint32_t CreatePureIndex() { return CreateID().GetIndex(); }
    void DestroyPureIndex(uint32_t index) { DestroyIndex(index); }
    void DestroyAllIndices();
    bool Exists(UniqueSmallID id) const { return m_Entries[id.GetIndex()] == id.value; }
    // Frees the entries; only destruction may follow.
    void Cleanup();

    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    void DestroyIndex(uint32_t index);

    // One word per index ever created.
    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FreeHead;
};

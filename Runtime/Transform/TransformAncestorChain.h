#pragma once

#include <cstdint>

#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The slots from the root of a storage down to a given slot, for the
// operations that undo the levels root first. Collected in one walk up the
// parent chain, without recursion: chains up to kInlineDepth levels live on
// the stack, deeper ones in a temporary array.
class TransformAncestorChain
{
public:
    enum
    {
        kInlineDepth = 64
    };

    TransformAncestorChain(const TransformHierarchy& hierarchy, int slot) : m_Spill(kMemTempAlloc)
    {
        const int32_t* parents = hierarchy.parentIndices;
        int depth = 0;
        for (int i = slot; i >= 0; i = parents[i])
            depth++;
        m_Slots = m_Inline;
        if (depth > kInlineDepth)
        {
            m_Spill.resize_uninitialized(depth);
            m_Slots = m_Spill.data();
        }
        m_Count = depth;
        for (int i = slot; i >= 0; i = parents[i])
            m_Slots[--depth] = i;
    }

    // Root first; the last entry is the slot itself.
    const int* begin() const { return m_Slots; }
    const int* end() const { return m_Slots + m_Count; }
    int size() const { return m_Count; }

    TransformAncestorChain(const TransformAncestorChain&) = delete;
    TransformAncestorChain& operator=(const TransformAncestorChain&) = delete;

private:
    int m_Inline[kInlineDepth];
    dynamic_array<int> m_Spill;
    int* m_Slots;
    int m_Count;
};

#pragma once

#include <cstdint>

#include "Runtime/Threads/DoubleWordCompareExchange.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// The link record of the lock-free containers: a next link and three
// pointer-width data words. A record embeds one as its first member, or is
// a bare node whose data words point at the real object. While a node is in
// a container only the container touches `next`.
struct AtomicNode
{
    AtomicNode* next;
    void* data[3];

    // Sets next and returns the previous one; not atomic, for building
    // chains before they are published.
    AtomicNode* Link(AtomicNode* n)
    {
        AtomicNode* previous = next;
        next = n;
        return previous;
    }
};
static_assert(sizeof(AtomicNode) == 32, "AtomicNode is four pointer-width words: the link, then three data words");

namespace atomic_node_detail
{
// A node's link may be read by a thread whose view of the container is
// stale while its owner rewrites it; the swap that follows discards what the
// stale reader saw. Relaxed atomic accesses are plain moves on this
// processor and keep that benign race well defined.
inline AtomicNode* LoadNext(const AtomicNode* node)
{
    return atomic_load_explicit(&node->next, Kavex::memory_order_relaxed);
}
inline void StoreNext(AtomicNode* node, AtomicNode* next)
{
    atomic_store_explicit(&node->next, next, Kavex::memory_order_relaxed);
}
inline Kavex::DoubleWord MakeWord(AtomicNode* node, uint32_t tag)
{
    Kavex::DoubleWord word = {reinterpret_cast<uintptr_t>(node), tag};
    return word;
}
inline AtomicNode* WordNode(const Kavex::DoubleWord& word)
{
    return reinterpret_cast<AtomicNode*>(word.lo);
}
inline uint32_t WordTag(const Kavex::DoubleWord& word)
{
    return static_cast<uint32_t>(word.hi);
}
} // namespace atomic_node_detail

#pragma once

#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// A tagged list head: a chain of AtomicNodes plus a version number that the
// owner manages. Add keeps the tag, Clear takes the chain and bumps the tag,
// Touch takes the chain and sets the tag.
class AtomicList
{
public:
    void Init()
    {
        m_Word.lo = 0;
        m_Word.hi = 0;
    }

    int Tag() const
    {
        return static_cast<int>(static_cast<uint32_t>(atomic_load_explicit(&m_Word.hi, Kavex::memory_order_relaxed)));
    }
    AtomicNode* Peek() const
    {
        return reinterpret_cast<AtomicNode*>(atomic_load_explicit(&m_Word.lo, Kavex::memory_order_acquire));
    }

    // Two separate reads; a later Add or Clear validates the pair.
    AtomicNode* Load(int& tag) const
    {
        AtomicNode* head = Peek();
        tag = Tag();
        return head;
    }

    // Pushes a chain in front while the list's tag equals tag.
    bool Add(AtomicNode* first, AtomicNode* last, int tag);
    // Replaces the word with {null, tag} whatever it held; returns the chain.
    AtomicNode* Touch(int tag);
    // Only for a list that no other thread can see.
    void Reset(AtomicNode* head, int tag)
    {
        m_Word.lo = reinterpret_cast<uintptr_t>(head);
        m_Word.hi = static_cast<uint32_t>(tag);
    }
    // From exactly {head, tag} to {null, tag + 1}; head on success, else null.
    AtomicNode* Clear(AtomicNode* head, int tag);

    static void Relax() { Kavex::AtomicPause(); }

private:
    static Kavex::DoubleWord MakeWord(AtomicNode* head, int tag)
    {
        Kavex::DoubleWord word = {reinterpret_cast<uintptr_t>(head), static_cast<uint32_t>(tag)};
        return word;
    }

    volatile Kavex::DoubleWord m_Word; // {head, tag}
};
static_assert(sizeof(AtomicList) == 16, "AtomicList is one double word {head, tag}");

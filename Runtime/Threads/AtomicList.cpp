#include "Runtime/Threads/AtomicList.h"

using namespace atomic_node_detail;

bool AtomicList::Add(AtomicNode* first, AtomicNode* last, int tag)
{
    Kavex::DoubleWord current = DoubleWordLoad(&m_Word);
    while (static_cast<int>(WordTag(current)) == tag)
    {
        StoreNext(last, WordNode(current));
        if (DoubleWordCompareExchange(&m_Word, &current, MakeWord(first, tag)))
            return true;
    }
    return false;
}

AtomicNode* AtomicList::Touch(int tag)
{
    // First guess: a list its owner has just cleared.
    Kavex::DoubleWord current = MakeWord(nullptr, static_cast<int>(static_cast<uint32_t>(tag) - 1u));
    while (!DoubleWordCompareExchange(&m_Word, &current, MakeWord(nullptr, tag)))
    {
    }
    return WordNode(current);
}

AtomicNode* AtomicList::Clear(AtomicNode* head, int tag)
{
    Kavex::DoubleWord expected = MakeWord(head, tag);
    if (DoubleWordCompareExchange(&m_Word, &expected, MakeWord(nullptr, static_cast<int>(static_cast<uint32_t>(tag) + 1u))))
        return head;
    return nullptr;
}

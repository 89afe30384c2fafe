#pragma once

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/AtomicNode.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// Lock-free LIFO stack of AtomicNodes. The top and a change counter form one
// double word that changes only through a double-word compare-and-swap, so
// that a node popped and pushed back meanwhile (ABA) fails the swap of a
// thread that read the old top. The stack owns no nodes.
class AtomicStack
{
public:
    AtomicStack()
    {
        m_Top.lo = 0;
        m_Top.hi = 0;
    }
    ~AtomicStack() {}

    // A snapshot.
    bool IsEmpty() const { return atomic_load_explicit(&m_Top.lo, Kavex::memory_order_relaxed) == 0; }

    void Push(AtomicNode* node) { PushAll(node, node); }

    // Pushes a chain linked by the caller from first to last; first becomes
    // the top.
    void PushAll(AtomicNode* first, AtomicNode* last)
    {
        using namespace atomic_node_detail;
        Assert(first != nullptr && last != nullptr);
        Kavex::DoubleWord current = DoubleWordLoad(&m_Top);
        for (;;)
        {
            StoreNext(last, WordNode(current));
            if (DoubleWordCompareExchange(&m_Top, &current, MakeWord(first, WordTag(current) + 1)))
                return;
        }
    }

    // Null only when the stack is empty, never because of contention.
    AtomicNode* Pop()
    {
        using namespace atomic_node_detail;
        Kavex::DoubleWord current = DoubleWordLoad(&m_Top);
        for (;;)
        {
            AtomicNode* top = WordNode(current);
            if (top == nullptr)
                return nullptr;
            // Reading the link of a node that has left the stack meanwhile is
            // harmless: nodes are recycled, not returned to the system, and
            // the tag makes the swap fail.
            AtomicNode* next = LoadNext(top);
            if (DoubleWordCompareExchange(&m_Top, &current, MakeWord(next, WordTag(current) + 1)))
                return top;
        }
    }

    // Detaches the whole stack; the chain comes newest first.
    AtomicNode* PopAll()
    {
        using namespace atomic_node_detail;
        Kavex::DoubleWord current = DoubleWordLoad(&m_Top);
        for (;;)
        {
            AtomicNode* top = WordNode(current);
            if (top == nullptr)
                return nullptr;
            if (DoubleWordCompareExchange(&m_Top, &current, MakeWord(nullptr, WordTag(current) + 1)))
                return top;
        }
    }

    AtomicStack(const AtomicStack&) = delete;
    AtomicStack& operator=(const AtomicStack&) = delete;

private:
    volatile Kavex::DoubleWord m_Top; // {top, tag}
};
static_assert(sizeof(AtomicStack) == 16 && alignof(AtomicStack) == 16,
              "AtomicStack is one double word {top, tag}, aligned for the 16-byte swap");

AtomicStack* CreateAtomicStack();
void DestroyAtomicStack(AtomicStack* stack);

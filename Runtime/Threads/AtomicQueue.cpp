#include "Runtime/Threads/AtomicQueue.h"

#include <cstdlib>
#include <new>

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

using namespace atomic_node_detail;

AtomicNode* AllocateAtomicNode(MemLabelId)
{
    void* storage = nullptr;
    if (posix_memalign(&storage, 16, sizeof(AtomicNode)) != 0)
        return nullptr;
    return static_cast<AtomicNode*>(storage);
}

void FreeAtomicNode(AtomicNode* node, MemLabelId)
{
    free(node);
}

AtomicQueue::AtomicQueue(MemLabelId label) : m_Label(label)
{
    AtomicNode* dummy = AllocateAtomicNode(label);
    dummy->next = nullptr;
    m_Head.lo = reinterpret_cast<uintptr_t>(dummy);
    m_Head.hi = 0;
    m_Tail = dummy;
}

AtomicQueue::~AtomicQueue()
{
    FreeAtomicNode(m_Tail, m_Label);
}

bool AtomicQueue::IsEmpty() const
{
    const AtomicNode* dummy =
        reinterpret_cast<const AtomicNode*>(atomic_load_explicit(&m_Head.lo, Kavex::memory_order_acquire));
    return atomic_load_explicit(&dummy->next, Kavex::memory_order_acquire) == nullptr;
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    Assert(first != nullptr && last != nullptr);
    StoreNext(last, nullptr);
    AtomicNode* previous = atomic_exchange_explicit(&m_Tail, last, Kavex::memory_order_acq_rel);
    // Publishes the chain and everything written into its data words.
    atomic_store_explicit(&previous->next, first, Kavex::memory_order_release);
}

const AtomicNode* AtomicQueue::PeekFirst() const
{
    const AtomicNode* dummy =
        reinterpret_cast<const AtomicNode*>(atomic_load_explicit(&m_Head.lo, Kavex::memory_order_acquire));
    return atomic_load_explicit(&dummy->next, Kavex::memory_order_acquire);
}

AtomicNode* AtomicQueue::Dequeue()
{
    return DequeueIf(nullptr, nullptr);
}

AtomicNode* AtomicQueue::DequeueIf(bool (*accept)(const AtomicNode* carrier, void* context), void* context)
{
    Kavex::DoubleWord current = DoubleWordLoad(&m_Head);
    for (;;)
    {
        AtomicNode* head = WordNode(current);
        AtomicNode* next = atomic_load_explicit(&head->next, Kavex::memory_order_acquire);
        if (next == nullptr)
        {
            // The head read may be stale: another dequeuer may have handed
            // that node out already and its new owner cleared its link. Only
            // a head that is still current makes the queue empty.
            const Kavex::DoubleWord now = DoubleWordLoad(&m_Head);
            if (now.lo == current.lo && now.hi == current.hi)
                return nullptr;
            current = now;
            continue;
        }
        // Copied before the swap: once it succeeds, next is the new dummy and
        // another dequeuer may hand it out and reuse it at once.
        void* data0 = atomic_load_explicit(&next->data[0], Kavex::memory_order_relaxed);
        void* data1 = atomic_load_explicit(&next->data[1], Kavex::memory_order_relaxed);
        void* data2 = atomic_load_explicit(&next->data[2], Kavex::memory_order_relaxed);
        if (accept != nullptr && !accept(next, context))
        {
            // A refusal counts only for the element that is still first.
            const Kavex::DoubleWord now = DoubleWordLoad(&m_Head);
            if (now.lo == current.lo && now.hi == current.hi)
                return nullptr;
            current = now;
            continue;
        }
        if (DoubleWordCompareExchange(&m_Head, &current, MakeWord(next, WordTag(current) + 1)))
        {
            atomic_store_explicit(&head->data[0], data0, Kavex::memory_order_relaxed);
            atomic_store_explicit(&head->data[1], data1, Kavex::memory_order_relaxed);
            atomic_store_explicit(&head->data[2], data2, Kavex::memory_order_relaxed);
            return head;
        }
    }
}

AtomicQueue* CreateAtomicQueue(MemLabelId label)
{
    void* storage = nullptr;
    if (posix_memalign(&storage, alignof(AtomicQueue), sizeof(AtomicQueue)) != 0)
        return nullptr;
    return new (storage) AtomicQueue(label);
}

void DestroyAtomicQueue(AtomicQueue* queue, MemLabelId)
{
    if (queue != nullptr)
        queue->~AtomicQueue();
    free(queue);
}

#include "Runtime/Threads/AtomicQueue.h"

#include <cstdlib>
#include <new>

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
    const AtomicNode* dummy = reinterpret_cast<const AtomicNode*>(__atomic_load_n(&m_Head.lo, __ATOMIC_ACQUIRE));
    return __atomic_load_n(&dummy->next, __ATOMIC_ACQUIRE) == nullptr;
}

void AtomicQueue::EnqueueAll(AtomicNode* first, AtomicNode* last)
{
    StoreNext(last, nullptr);
    AtomicNode* previous = __atomic_exchange_n(&m_Tail, last, __ATOMIC_ACQ_REL);
    // Publishes the chain and everything written into its data words.
    __atomic_store_n(&previous->next, first, __ATOMIC_RELEASE);
}

AtomicNode* AtomicQueue::Dequeue()
{
    DoubleWord current = DoubleWordLoad(&m_Head);
    for (;;)
    {
        AtomicNode* head = WordNode(current);
        AtomicNode* next = __atomic_load_n(&head->next, __ATOMIC_ACQUIRE);
        if (next == nullptr)
        {
            // The head read may be stale: another dequeuer may have handed
            // that node out already and its new owner cleared its link. Only
            // a head that is still current makes the queue empty.
            const DoubleWord now = DoubleWordLoad(&m_Head);
            if (now.lo == current.lo && now.hi == current.hi)
                return nullptr;
            current = now;
            continue;
        }
        // Copied before the swap: once it succeeds, next is the new dummy and
        // another dequeuer may hand it out and reuse it at once.
        void* data0 = __atomic_load_n(&next->data[0], __ATOMIC_RELAXED);
        void* data1 = __atomic_load_n(&next->data[1], __ATOMIC_RELAXED);
        void* data2 = __atomic_load_n(&next->data[2], __ATOMIC_RELAXED);
        if (DoubleWordCompareExchange(&m_Head, &current, MakeWord(next, WordTag(current) + 1)))
        {
            __atomic_store_n(&head->data[0], data0, __ATOMIC_RELAXED);
            __atomic_store_n(&head->data[1], data1, __ATOMIC_RELAXED);
            __atomic_store_n(&head->data[2], data2, __ATOMIC_RELAXED);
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

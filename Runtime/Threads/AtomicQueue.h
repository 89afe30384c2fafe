#pragma once

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/AtomicNode.h"

// Lock-free FIFO queue of AtomicNodes with a dummy node at its head.
//
// Nodes are interchangeable carriers of three data words: Dequeue returns
// the previous dummy carrying the oldest element's data, and the node that
// was enqueued with those data stays behind as the new dummy. Every node
// that passes through must therefore be a bare node that can be recycled
// or freed under the queue's label, and the queue frees whichever node is
// the dummy when it is destroyed.
class AtomicQueue
{
public:
    explicit AtomicQueue(MemLabelId label);
    // Frees the node at the tail, which is the dummy of the empty queue.
    ~AtomicQueue();

    // A snapshot.
    bool IsEmpty() const;

    // Wait-free: one exchange and one store.
    void Enqueue(AtomicNode* node) { EnqueueAll(node, node); }
    void EnqueueAll(AtomicNode* first, AtomicNode* last);

    // A node carrying the oldest element's data words, or null when empty.
    // Returns null, or stops short, while an enqueuer sits between its tail
    // exchange and its link store.
    AtomicNode* Dequeue();

    // The node that carries the oldest element's data while it is still
    // queued, or null when empty. A snapshot for hints: the element may be
    // taken and its node reused at any moment, so only its data words and
    // link may be read, atomically.
    const AtomicNode* PeekFirst() const;

    // As Dequeue, but takes the oldest element only when accept(carrier,
    // context) is true, asked of the queued node that carries it before it
    // is taken. The answer must not turn from true to false while the
    // element stays queued (or be a mere preference): a refused element
    // stays first. Null when empty or refused.
    AtomicNode* DequeueIf(bool (*accept)(const AtomicNode* carrier, void* context), void* context);

    const MemLabelId& GetLabel() const { return m_Label; }

    AtomicQueue(const AtomicQueue&) = delete;
    AtomicQueue& operator=(const AtomicQueue&) = delete;

private:
    volatile Kavex::DoubleWord m_Head; // {dummy, tag}
    AtomicNode* volatile m_Tail;
    MemLabelId m_Label;
};

AtomicQueue* CreateAtomicQueue(MemLabelId label);
void DestroyAtomicQueue(AtomicQueue* queue, MemLabelId label);

// Allocates a bare node as the queue does for its dummy (16-byte aligned).
AtomicNode* AllocateAtomicNode(MemLabelId label);
void FreeAtomicNode(AtomicNode* node, MemLabelId label);

#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Containers/Ringbuffer.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

// A lock-free byte queue between one writer thread and one reader thread
// that grows without moving stored data: a chain of ring buffer nodes. When
// the newest node fills up, a node as large as everything allocated so far
// is linked behind it; the reader frees the nodes it has drained. An
// optional maximum bounds the stored bytes, padding included.
class GrowingRingbuffer
{
public:
    enum : uint32_t
    {
        kNoMaximumSize = 0xFFFFFFFFu
    };

    // The first node is minimumSize rounded up to a power of two.
    GrowingRingbuffer(const MemLabelId& label, uint32_t maximumSize, uint32_t minimumSize);
    ~GrowingRingbuffer();

    // The writer's side works on the newest node, the reader's on the
    // oldest.
    void* WritePtr(size_t* amount) const;
    void WritePtrUpdate(void* ptr, size_t amount);
    // Publishes a stretch too short for a value as padding that the reader
    // skips: one that runs to the end of the newest node, or one that takes
    // the node's last free bytes, after which the node gets a successor and
    // receives no more bytes. Otherwise nothing is published and the result
    // is false.
    bool WritePadding(void* ptr, size_t amount);
    const void* ReadPtr(size_t* amount);
    void ReadPtrUpdate(const void* ptr, size_t amount);

    size_t GetAvailableSize() const { return atomic_load_explicit(&m_StoredSize, Kavex::memory_order_seq_cst); }
    size_t GetAllocatedSize() const { return atomic_load_explicit(&m_AllocatedSize, Kavex::memory_order_seq_cst); }
    size_t GetMaximumSize() const { return m_MaximumSize; }

    // Nodes from the reader's to the writer's; for inspection while neither
    // side runs.
    size_t GetNodeCount() const;
    const Ringbuffer* GetNode(size_t index) const;

    GrowingRingbuffer(const GrowingRingbuffer&) = delete;
    GrowingRingbuffer& operator=(const GrowingRingbuffer&) = delete;

private:
    struct Node : Ringbuffer
    {
        Node(const MemLabelId& label, size_t size) : Ringbuffer(label, size), next(nullptr) {}
        bool IsDrained() const { return Stored() == 0; }
        bool IsFull() const { return Stored() == m_Size; }
        Node* Next() const { return atomic_load_explicit(&next, Kavex::memory_order_seq_cst); }

        Node* next; // the next newer node, set once by the writer
    };

    bool CanAppendNode() const;
    void AppendNode(Node* last);
    void ReleaseDrainedReadNode();

    uint32_t m_MaximumSize;
    uint32_t m_MinimumSize;
    MemLabelId m_Label;
    volatile uint32_t m_AllocatedSize;
    volatile uint32_t m_StoredSize;
    Node* m_ReadNode;
    Node* m_WriteNode;
};

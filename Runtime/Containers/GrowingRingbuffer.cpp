#include "Runtime/Containers/GrowingRingbuffer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

GrowingRingbuffer::GrowingRingbuffer(const MemLabelId& label, uint32_t maximumSize, uint32_t minimumSize)
    : m_MaximumSize(maximumSize), m_MinimumSize(minimumSize), m_Label(label), m_AllocatedSize(0), m_StoredSize(0),
      m_ReadNode(nullptr), m_WriteNode(nullptr)
{
    Node* node = new Node(m_Label, m_MinimumSize);
    m_ReadNode = node;
    m_WriteNode = node;
    m_AllocatedSize = static_cast<uint32_t>(node->GetSize());
}

GrowingRingbuffer::~GrowingRingbuffer()
{
    Node* node = m_ReadNode;
    while (node != nullptr)
    {
        Node* next = node->next;
        delete node;
        node = next;
    }
}

void* GrowingRingbuffer::WritePtr(size_t* amount) const
{
    void* p = m_WriteNode->WritePtr(amount);
    const size_t room = m_MaximumSize - static_cast<uint32_t>(GetAvailableSize());
    if (*amount > room)
        *amount = room;
    return p;
}

void GrowingRingbuffer::WritePtrUpdate(void* ptr, size_t amount)
{
    Node* node = m_WriteNode;
    node->WritePtrUpdate(ptr, amount);
    const uint32_t stored =
        atomic_fetch_add_explicit(&m_StoredSize, static_cast<uint32_t>(amount), Kavex::memory_order_seq_cst) +
        static_cast<uint32_t>(amount);
    if (node->IsFull() && stored != m_MaximumSize && CanAppendNode())
        AppendNode(node);
}

bool GrowingRingbuffer::WritePadding(void* ptr, size_t amount)
{
    Node* node = m_WriteNode;
    if (static_cast<const uint8_t*>(ptr) + amount == node->GetStorage() + node->GetSize())
    {
        WritePtrUpdate(ptr, amount);
        return true;
    }
    // A stretch short of the node's end is padding only when it fills the
    // node; one cut short by the maximum size stays free for the next value.
    if (amount != node->GetFreeSize() || !CanAppendNode())
        return false;
    node->WritePtrUpdate(ptr, amount);
    atomic_fetch_add_explicit(&m_StoredSize, static_cast<uint32_t>(amount), Kavex::memory_order_seq_cst);
    AppendNode(node);
    return true;
}

// The chain holds at most 2^32 - 1 bytes: beyond that the newest node stays
// the last one and writes wait for the reader.
bool GrowingRingbuffer::CanAppendNode() const
{
    return GetAllocatedSize() <= 0x7FFFFFFFu;
}

// The new node, as large as everything allocated now, is complete before
// the reader can reach it; the writer never returns to the old one.
void GrowingRingbuffer::AppendNode(Node* last)
{
    Node* next = new Node(m_Label, GetAllocatedSize());
    atomic_store_explicit(&last->next, next, Kavex::memory_order_release);
    m_WriteNode = next;
    atomic_fetch_add_explicit(&m_AllocatedSize, static_cast<uint32_t>(next->GetSize()), Kavex::memory_order_seq_cst);
}

// A drained node with a successor receives no more bytes.
void GrowingRingbuffer::ReleaseDrainedReadNode()
{
    Node* node = m_ReadNode;
    Node* next = node->Next();
    if (next == nullptr || !node->IsDrained())
        return;
    atomic_fetch_sub_explicit(&m_AllocatedSize, static_cast<uint32_t>(node->GetSize()), Kavex::memory_order_seq_cst);
    m_ReadNode = next;
    delete node;
}

const void* GrowingRingbuffer::ReadPtr(size_t* amount)
{
    // The reader may have drained the node before the writer linked its
    // successor; move on now rather than wait for a consume that never
    // comes.
    ReleaseDrainedReadNode();
    return m_ReadNode->ReadPtr(amount);
}

void GrowingRingbuffer::ReadPtrUpdate(const void* ptr, size_t amount)
{
    m_ReadNode->ReadPtrUpdate(ptr, amount);
    atomic_fetch_sub_explicit(&m_StoredSize, static_cast<uint32_t>(amount), Kavex::memory_order_seq_cst);
    ReleaseDrainedReadNode();
}

size_t GrowingRingbuffer::GetNodeCount() const
{
    size_t count = 0;
    for (const Node* node = m_ReadNode; node != nullptr; node = node->Next())
        ++count;
    return count;
}

const Ringbuffer* GrowingRingbuffer::GetNode(size_t index) const
{
    const Node* node = m_ReadNode;
    while (node != nullptr && index-- > 0)
        node = node->Next();
    return node;
}

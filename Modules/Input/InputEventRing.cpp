#include "Modules/Input/InputEventRing.h"

#include <cstring>

InputEventRing::InputEventRing() : m_Head(0), m_Tail(0)
{
    for (int i = 0; i < kSlotCount; ++i)
    {
        m_Slots[i].sequence = i;
        memset(m_Slots[i].bytes, 0, sizeof(m_Slots[i].bytes));
    }
}

bool InputEventRing::TryPush(const uint8_t* record, int size)
{
    if (size < kMinimumRecordBytes || size > kMaximumRecordBytes)
        return false;
    const int slots = SlotsFor(size);
    int64_t head = Kavex::atomic_load_explicit(&m_Head, Kavex::memory_order_relaxed);
    for (;;)
    {
        const int64_t last = head + slots - 1;
        const int64_t sequence =
            Kavex::atomic_load_explicit(&m_Slots[last % kSlotCount].sequence, Kavex::memory_order_acquire);
        if (sequence < last)
            return false; // the reader has not released that slot yet: full
        if (sequence > last)
        {
            // Another writer claimed past this head already; look again.
            head = Kavex::atomic_load_explicit(&m_Head, Kavex::memory_order_relaxed);
            continue;
        }
        if (Kavex::atomic_compare_exchange_weak_explicit(&m_Head, &head, head + slots, Kavex::memory_order_relaxed,
                                                         Kavex::memory_order_relaxed))
            break;
    }

    // Continuation slots first, the first slot's bytes last before its
    // publication.
    for (int i = 1; i < slots; ++i)
    {
        const int offset = i * kSlotPayloadBytes;
        const int bytes = size - offset < kSlotPayloadBytes ? size - offset : kSlotPayloadBytes;
        memcpy(m_Slots[(head + i) % kSlotCount].bytes, record + offset, bytes);
    }
    memcpy(m_Slots[head % kSlotCount].bytes, record, size < kSlotPayloadBytes ? size : kSlotPayloadBytes);
    Kavex::atomic_store_explicit(&m_Slots[head % kSlotCount].sequence, head + 1, Kavex::memory_order_release);
    return true;
}

int InputEventRing::TryPop(uint8_t* destination)
{
    Slot& first = m_Slots[m_Tail % kSlotCount];
    if (Kavex::atomic_load_explicit(&first.sequence, Kavex::memory_order_acquire) != m_Tail + 1)
        return 0;
    int32_t size;
    memcpy(&size, first.bytes + 4, sizeof(size));
    const int slots = SlotsFor(size);
    for (int i = 0; i < slots; ++i)
    {
        const int offset = i * kSlotPayloadBytes;
        const int bytes = size - offset < kSlotPayloadBytes ? size - offset : kSlotPayloadBytes;
        memcpy(destination + offset, m_Slots[(m_Tail + i) % kSlotCount].bytes, bytes);
    }
    // Released in position order (see the header): a writer that finds the
    // last slot of its claim free may rely on the ones before it.
    for (int i = 0; i < slots; ++i)
        Kavex::atomic_store_explicit(&m_Slots[(m_Tail + i) % kSlotCount].sequence, m_Tail + i + kSlotCount,
                                     Kavex::memory_order_release);
    m_Tail += slots;
    return size;
}

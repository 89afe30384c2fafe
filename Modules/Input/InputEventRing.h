#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/ExtendedAtomicOps.h"

// The queue that carries input event records from any number of producer
// threads to the main thread: a bounded ring of 64-byte slots, each a
// sequence word and 56 bytes of record. A record of n bytes takes
// ceil(n / 56) consecutive slots (one for the 20- to 36-byte records that
// make most of the traffic, five for the largest of 256 bytes).
//
// Slot protocol (positions are 64-bit and never wrap; slot = position mod
// kSlotCount):
//   sequence == position           free for the writer of that position
//   sequence == position + 1       the first slot of a published record
//   sequence == position + count   released by the reader for the next lap
// A writer claims positions [head, head + k) with one compare-and-swap of
// the head, and only when the last of those slots is free: the reader
// releases slots in position order, so the last one free means all are.
// It copies the record in, then publishes by storing the first slot's
// sequence (release); the reader acquires that word, so the continuation
// slots it copies next are complete. Records come out in claim order, so
// each producer's records keep their order.
//
// Threads: TryPush from any thread; TryPop from one reader thread at a time.
class InputEventRing
{
public:
    enum
    {
        kSlotBytes = 64,
        kSlotPayloadBytes = 56,
        kSlotCount = 64, // 4096 bytes of slots
        kMinimumRecordBytes = 8,
        kMaximumRecordBytes = 256
    };

    InputEventRing();

    // Copies a record of 8 to 256 bytes in, whose header holds `size` at
    // offset 4 (an int32); false (nothing claimed) when the ring has no room
    // for it now or the size is out of range.
    bool TryPush(const uint8_t* record, int size);
    // Copies the next published record to destination (room for
    // kMaximumRecordBytes) and frees its slots; returns its size, 0 when
    // none is published. The size comes from the record's own header
    // (offset 4), which TryPush was given.
    int TryPop(uint8_t* destination);

    InputEventRing(const InputEventRing&) = delete;
    InputEventRing& operator=(const InputEventRing&) = delete;

private:
    struct alignas(kSlotBytes) Slot
    {
        volatile int64_t sequence;
        uint8_t bytes[kSlotPayloadBytes];
    };
    static_assert(sizeof(Slot) == kSlotBytes, "a slot is one cache line");

    static int SlotsFor(int size) { return (size + kSlotPayloadBytes - 1) / kSlotPayloadBytes; }

    Slot m_Slots[kSlotCount];
    // Writers' claim position and the reader's position, on lines of their
    // own so that the reader does not bounce the writers' line.
    alignas(kSlotBytes) volatile int64_t m_Head;
    alignas(kSlotBytes) int64_t m_Tail;
};

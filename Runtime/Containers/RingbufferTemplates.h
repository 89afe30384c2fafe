#pragma once

#include <cstddef>
#include <cstring>
#include <utility>

#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Semaphore.h"

// Typed values over the span operations of a ring buffer (Ringbuffer,
// GrowingRingbuffer, or either with notification). A value is never split
// across the end of the storage: a stretch too short for it is published by
// the writer and consumed by the reader as padding, so both sides must
// agree on the value and tuple sizes of what they exchange.
//
// The reader takes any stretch shorter than a value for padding, so the
// writer publishes padding only where the reader will find it as a stretch
// of its own (WritePadding). A stretch that is short because the buffer is
// nearly full is left free: padded, it would run into the next value once
// the reader made room.
namespace RingbufferTemplates
{
template<typename T, class Buffer>
bool WriteValueToRingBuffer(Buffer& buffer, const T& value)
{
    for (;;)
    {
        size_t amount = sizeof(T);
        void* p = buffer.WritePtr(&amount);
        if (amount == 0)
            return false;
        if (amount == sizeof(T))
        {
            memcpy(p, &value, sizeof(T));
            buffer.WritePtrUpdate(p, sizeof(T));
            return true;
        }
        if (!buffer.WritePadding(p, amount))
            return false;
    }
}

// Points value at the next value inside the buffer without consuming it;
// consume it with ReadPtrUpdate(value, sizeof(T)).
template<typename T, class Buffer>
bool PeekValueFromRingBuffer(Buffer& buffer, const T*& value)
{
    for (;;)
    {
        size_t amount = sizeof(T);
        const void* p = buffer.ReadPtr(&amount);
        if (amount == 0)
            return false;
        if (amount == sizeof(T))
        {
            value = static_cast<const T*>(p);
            return true;
        }
        buffer.ReadPtrUpdate(p, amount);
    }
}

// Writes whole tuples of tupleSize values, in at most two spans; returns the
// number of values written.
template<typename T, class Buffer>
unsigned WriteValuesToRingBuffer(Buffer& buffer, const T* values, unsigned count, unsigned tupleSize)
{
    const size_t bytes = size_t(count) * sizeof(T);
    const size_t tuple = size_t(tupleSize) * sizeof(T);

    size_t granted = bytes;
    void* p = buffer.WritePtr(&granted);
    const size_t whole = granted - granted % tuple;
    memcpy(p, values, whole);
    if (whole == bytes)
    {
        buffer.WritePtrUpdate(p, bytes);
        return count;
    }
    // What follows the last whole tuple becomes padding where it may.
    if (whole > 0)
        buffer.WritePtrUpdate(p, whole);
    if (granted > whole && !buffer.WritePadding(static_cast<char*>(p) + whole, granted - whole))
        return static_cast<unsigned>(whole / sizeof(T));

    size_t granted2 = bytes - whole;
    void* p2 = buffer.WritePtr(&granted2);
    const size_t whole2 = granted2 - granted2 % tuple;
    if (whole2 == 0)
    {
        if (granted2 > 0)
            buffer.WritePadding(p2, granted2);
        return static_cast<unsigned>(whole / sizeof(T));
    }
    memcpy(p2, reinterpret_cast<const char*>(values) + whole, whole2);
    buffer.WritePtrUpdate(p2, whole2);
    return static_cast<unsigned>((whole + whole2) / sizeof(T));
}

// Reads whole tuples of tupleSize values, in at most two spans; a stretch
// shorter than one tuple is consumed and dropped. Returns the number of
// values read.
template<typename T, class Buffer>
unsigned ReadValuesFromRingBuffer(Buffer& buffer, T* values, unsigned count, unsigned tupleSize)
{
    const size_t bytes = size_t(count) * sizeof(T);
    const size_t tuple = size_t(tupleSize) * sizeof(T);

    size_t granted = bytes;
    const void* p = buffer.ReadPtr(&granted);
    const size_t whole = granted - granted % tuple;
    memcpy(values, p, whole);
    if (whole == bytes)
    {
        buffer.ReadPtrUpdate(p, bytes);
        return count;
    }
    buffer.ReadPtrUpdate(p, granted);

    size_t granted2 = bytes - whole;
    const void* p2 = buffer.ReadPtr(&granted2);
    const size_t whole2 = granted2 - granted2 % tuple;
    if (whole2 == 0)
    {
        buffer.ReadPtrUpdate(p2, granted2);
        return static_cast<unsigned>(whole / sizeof(T));
    }
    memcpy(reinterpret_cast<char*>(values) + whole, p2, whole2);
    buffer.ReadPtrUpdate(p2, whole2);
    return static_cast<unsigned>((whole + whole2) / sizeof(T));
}

// A ring buffer whose reader can wait for data and whose writer can wait
// for space. Each side announces that it waits before it checks the buffer
// a last time, and the other side signals after every publish or consume
// while someone waits, so no wake-up is lost. A wait returns once its
// condition holds or its side's never-waits flag is set; a signal left over
// from an earlier wait only makes it check again.
template<class Buffer>
class RNotificationSupport : public Buffer
{
public:
    template<typename... Args>
    explicit RNotificationSupport(Args&&... args)
        : Buffer(std::forward<Args>(args)...), m_ReaderNeverWaits(0), m_NoReaderWaiting(1), m_WriterNeverWaits(0),
          m_NoWriterWaiting(1)
    {
    }

    void WritePtrUpdate(void* ptr, size_t amount)
    {
        Buffer::WritePtrUpdate(ptr, amount);
        if (!Load(m_NoReaderWaiting))
            m_DataSemaphore.Signal();
    }

    bool WritePadding(void* ptr, size_t amount)
    {
        if (!Buffer::WritePadding(ptr, amount))
            return false;
        if (!Load(m_NoReaderWaiting))
            m_DataSemaphore.Signal();
        return true;
    }

    void ReadPtrUpdate(const void* ptr, size_t amount)
    {
        Buffer::ReadPtrUpdate(ptr, amount);
        if (!Load(m_NoWriterWaiting))
            m_SpaceSemaphore.Signal();
    }

    // The reader's wait: returns when bytes are stored.
    void WaitForData()
    {
        while (IsEmpty() && !Load(m_ReaderNeverWaits))
        {
            Store(m_NoReaderWaiting, false);
            if (IsEmpty() && !Load(m_ReaderNeverWaits))
                m_DataSemaphore.WaitForSignal();
            Store(m_NoReaderWaiting, true);
        }
    }

    // The writer's wait: returns when at least one byte is free.
    void WaitForSpace()
    {
        while (IsFull() && !Load(m_WriterNeverWaits))
        {
            Store(m_NoWriterWaiting, false);
            if (IsFull() && !Load(m_WriterNeverWaits))
                m_SpaceSemaphore.WaitForSignal();
            Store(m_NoWriterWaiting, true);
        }
    }

    // With the flag set the side's waits return at once; a wait in progress
    // is released.
    void SetReaderNeverWaits(bool neverWaits)
    {
        Store(m_ReaderNeverWaits, neverWaits);
        if (neverWaits)
            m_DataSemaphore.Signal();
    }

    void SetWriterNeverWaits(bool neverWaits)
    {
        Store(m_WriterNeverWaits, neverWaits);
        if (neverWaits)
            m_SpaceSemaphore.Signal();
    }

private:
    // The flags are words (0 or 1) that the reader and the writer share.
    static bool Load(const Kavex::atomic_word& flag)
    {
        return atomic_load_explicit(&flag, Kavex::memory_order_seq_cst) != 0;
    }
    static void Store(Kavex::atomic_word& flag, bool value)
    {
        atomic_store_explicit(&flag, value ? 1 : 0, Kavex::memory_order_seq_cst);
    }

    bool IsEmpty() const { return Buffer::GetAvailableSize() == 0; }
    bool IsFull() const
    {
        size_t amount = 1;
        Buffer::WritePtr(&amount);
        return amount == 0;
    }

    Kavex::atomic_word m_ReaderNeverWaits;
    Kavex::atomic_word m_NoReaderWaiting;
    Semaphore m_DataSemaphore;
    Kavex::atomic_word m_WriterNeverWaits;
    Kavex::atomic_word m_NoWriterWaiting;
    Semaphore m_SpaceSemaphore;
};
} // namespace RingbufferTemplates

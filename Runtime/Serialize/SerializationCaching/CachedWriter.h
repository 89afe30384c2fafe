#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialize/SerializationCaching/CacheWriterBase.h"

// A cursor that appends bytes to a block sink. From InitWrite to
// CompleteWriting it holds exactly the block that contains its position: a
// write that ends exactly at a block's end moves on to the next block at
// once. Writes that end before the locked block's end are one comparison
// and one copy (inline); the others go through UpdateWriteCache.
//
// The cursor's state is one ActiveWriter, the five fields a streamed
// writer carries a copy of; the operations work on any ActiveWriter.
// Belongs to one thread at a time.
class CachedWriter
{
public:
    struct ActiveWriter
    {
        uint8_t* m_WritePointer = nullptr;
        uint8_t* m_BlockBegin = nullptr;
        uint8_t* m_BlockEnd = nullptr; // first byte past the writable block
        size_t m_BlockIndex = 0;
        CacheWriterBase* m_Sink = nullptr; // not owned

        size_t GetPosition() const
        {
            return static_cast<size_t>(m_WritePointer - m_BlockBegin) + m_BlockIndex * m_Sink->GetCacheSize();
        }
    };

    // Starts at position 0 of `sink` (not owned; outlives the writing),
    // block 0 locked.
    void InitWrite(CacheWriterBase& sink) { InitActiveWriter(m_ActiveWriter, sink); }
    static void InitActiveWriter(ActiveWriter& writer, CacheWriterBase& sink);

    void Write(const void* data, size_t size) { Write(m_ActiveWriter, data, size); }
    static void Write(ActiveWriter& writer, const void* data, size_t size)
    {
        if (size < static_cast<size_t>(writer.m_BlockEnd - writer.m_WritePointer))
        {
            memcpy(writer.m_WritePointer, data, size);
            writer.m_WritePointer += size;
        }
        else
            WriteSlow(writer, data, size);
    }
    // One value of a trivially copyable type, through the fast path.
    template<class T>
    void Write(const T& data)
    {
        Write(m_ActiveWriter, data);
    }
    template<class T>
    static void Write(ActiveWriter& writer, const T& data)
    {
        if (writer.m_WritePointer + sizeof(T) < writer.m_BlockEnd)
        {
            memcpy(writer.m_WritePointer, &data, sizeof(T));
            writer.m_WritePointer += sizeof(T);
        }
        else
            UpdateWriteCache(writer, &data, sizeof(T));
    }
    // The slow path of writes of at most one block.
    void UpdateWriteCache(const void* data, size_t size) { UpdateWriteCache(m_ActiveWriter, data, size); }
    static void UpdateWriteCache(ActiveWriter& writer, const void* data, size_t size);

    // Pads with zero bytes to the next multiple of 4.
    void Align4Write() { Align4Write(m_ActiveWriter); }
    static void Align4Write(ActiveWriter& writer);

    size_t GetPosition() const { return m_ActiveWriter.GetPosition(); }
    // Moves to an absolute position (written bytes beyond it stay).
    void SetPosition(size_t position) { SetPosition(m_ActiveWriter, position); }
    static void SetPosition(ActiveWriter& writer, size_t position);

    // Unlocks the block and tells the sink the final size (the position);
    // the sink's answer.
    bool CompleteWriting() { return CompleteWriting(m_ActiveWriter); }
    static bool CompleteWriting(ActiveWriter& writer);

    ActiveWriter& GetActiveWriter() { return m_ActiveWriter; }
    const ActiveWriter& GetActiveWriter() const { return m_ActiveWriter; }
    CacheWriterBase* GetCacheWriter() const { return m_ActiveWriter.m_Sink; }

private:
    static void WriteSlow(ActiveWriter& writer, const void* data, size_t size);

    ActiveWriter m_ActiveWriter;
};

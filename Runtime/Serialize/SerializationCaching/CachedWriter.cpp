#include "Runtime/Serialize/SerializationCaching/CachedWriter.h"

#include <algorithm>

namespace
{
void LockWriterBlock(CachedWriter::ActiveWriter& writer, size_t block)
{
    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    writer.m_Sink->LockCacheBlock(block, &begin, &end);
    writer.m_BlockIndex = block;
    writer.m_BlockBegin = begin;
    writer.m_BlockEnd = end;
}

// Copies the part of [position, position + size) of `data` (which starts at
// `position`) that falls inside the writer's locked block.
void CopyIntoLockedBlock(CachedWriter::ActiveWriter& writer, const uint8_t* data, size_t position, size_t size)
{
    const size_t blockSize = writer.m_Sink->GetCacheSize();
    const size_t blockStart = writer.m_BlockIndex * blockSize;
    const size_t blockEnd = blockStart + static_cast<size_t>(writer.m_BlockEnd - writer.m_BlockBegin);
    const size_t from = std::max(position, blockStart);
    const size_t to = std::min(position + size, blockEnd);
    if (to > from)
        memcpy(writer.m_BlockBegin + (from - blockStart), data + (from - position), to - from);
}
} // namespace

void CachedWriter::InitActiveWriter(ActiveWriter& writer, CacheWriterBase& sink)
{
    writer.m_Sink = &sink;
    LockWriterBlock(writer, 0);
    writer.m_WritePointer = writer.m_BlockBegin;
}

void CachedWriter::WriteSlow(ActiveWriter& writer, const void* data, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const size_t blockSize = writer.m_Sink->GetCacheSize();
    while (size > 0)
    {
        const size_t chunk = std::min(blockSize, size);
        UpdateWriteCache(writer, in, chunk);
        in += chunk;
        size -= chunk;
    }
}

void CachedWriter::UpdateWriteCache(ActiveWriter& writer, const void* data, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(data);
    const size_t blockSize = writer.m_Sink->GetCacheSize();
    const size_t position = writer.GetPosition();
    CopyIntoLockedBlock(writer, in, position, size);
    const size_t end = position + size;
    const size_t block = end / blockSize;
    if (block != writer.m_BlockIndex)
    {
        writer.m_Sink->UnlockCacheBlock(writer.m_BlockIndex);
        LockWriterBlock(writer, block);
    }
    writer.m_WritePointer = writer.m_BlockBegin + (end - block * blockSize);
    CopyIntoLockedBlock(writer, in, position, size);
}

void CachedWriter::Align4Write(ActiveWriter& writer)
{
    const size_t offset = static_cast<size_t>(writer.m_WritePointer - writer.m_BlockBegin);
    const size_t padding = ((offset + 3) & ~size_t(3)) - offset;
    const uint8_t zero = 0;
    for (size_t i = 0; i < padding; ++i)
        Write(writer, zero);
}

void CachedWriter::SetPosition(ActiveWriter& writer, size_t position)
{
    const size_t blockSize = writer.m_Sink->GetCacheSize();
    const size_t block = position / blockSize;
    if (block != writer.m_BlockIndex)
    {
        writer.m_Sink->UnlockCacheBlock(writer.m_BlockIndex);
        LockWriterBlock(writer, block);
    }
    writer.m_WritePointer = writer.m_BlockBegin + (position - block * blockSize);
}

bool CachedWriter::CompleteWriting(ActiveWriter& writer)
{
    writer.m_Sink->UnlockCacheBlock(writer.m_BlockIndex);
    const size_t position = writer.GetPosition();
    return writer.m_Sink->CompleteWriting(position);
}

#include "Runtime/Serialize/Blobification/BlobWrite.h"

namespace
{
void ReverseBlobBytes(unsigned char* bytes, size_t size)
{
    for (size_t i = 0; i < size / 2; ++i)
    {
        const unsigned char byte = bytes[i];
        bytes[i] = bytes[size - 1 - i];
        bytes[size - 1 - i] = byte;
    }
}
} // namespace

bool IsBuildTarget64BitBlob(int platform)
{
    return platform == 19 || platform == 24 || platform == 25;
}

bool DoesBuildTargetSupportBlobification(int, uint32_t flags)
{
    return (flags & kTransferAllowBlobification) != 0;
}

BlobWrite::BlobWrite(dynamic_array<unsigned char, 16>& output, uint32_t flags, int platform)
    : m_Flags(flags), m_Output(output), m_Use64BitOffsets(IsBuildTarget64BitBlob(platform)),
      m_SwapEndian((flags & kTransferSwapEndian) != 0)
{
}

void BlobWrite::Push(unsigned long size, const void* source, unsigned long align)
{
    const uint32_t offset = BlobRoundUp(static_cast<uint32_t>(m_Output.size()), static_cast<uint32_t>(align));
    m_Contexts.push_back(TypeContext{offset, 0, source, static_cast<uint32_t>(size)});
    const size_t total = size_t(offset) + size;
    if (total > m_Output.capacity())
        m_Output.reserve(total);
    // The gap before the context and the context itself start as zeros.
    m_Output.resize_initialized(total, 0);
    m_PushNext = false;
}

void BlobWrite::AlignCursor(uint32_t align)
{
    TypeContext& context = m_Contexts.back();
    context.m_Cursor = BlobRoundUp(context.m_Offset + context.m_Cursor, align) - context.m_Offset;
}

void BlobWrite::WriteScalar(const void* value, size_t size)
{
    TypeContext& context = m_Contexts.back();
    unsigned char* at = m_Output.data() + context.m_Offset + context.m_Cursor;
    memcpy(at, value, size);
    if (m_SwapEndian)
        ReverseBlobBytes(at, size);
    context.m_Cursor += static_cast<uint32_t>(size);
}

void BlobWrite::WritePtrValueAtLocation(unsigned long offset, long long value)
{
    unsigned char* at = m_Output.data() + offset;
    if (m_Use64BitOffsets)
    {
        // Low half first; swapped, the whole 64-bit value is reversed, which
        // puts the reversed high half first.
        uint64_t wide = static_cast<uint64_t>(value);
        memcpy(at, &wide, 8);
        if (m_SwapEndian)
            ReverseBlobBytes(at, 8);
    }
    else
    {
        uint32_t narrow = static_cast<uint32_t>(static_cast<uint64_t>(value));
        memcpy(at, &narrow, 4);
        if (m_SwapEndian)
            ReverseBlobBytes(at, 4);
    }
}

void BlobWrite::TransferPtrImpl(bool hasTarget, ReduceCopyData* reduce, unsigned long align)
{
    m_PushNext = hasTarget;
    TypeContext& context = m_Contexts.back();
    const uint32_t pointerOffset = context.m_Offset + context.m_Cursor;
    const uint32_t targetOffset = BlobRoundUp(static_cast<uint32_t>(m_Output.size()), static_cast<uint32_t>(align));
    // The distance is signed and 32-bit; in a 64-bit blob the high half is
    // its sign, so that the pointer reads in place.
    const int64_t distance = hasTarget ? static_cast<int64_t>(static_cast<int32_t>(targetOffset - pointerOffset)) : 0;
    WritePtrValueAtLocation(pointerOffset, distance);
    if (reduce != nullptr)
    {
        if (hasTarget)
            *reduce = ReduceCopyData{pointerOffset, targetOffset, static_cast<uint32_t>(m_Output.size())};
        else
            *reduce = ReduceCopyData{kNoReduceOffset, kNoReduceOffset, kNoReduceOffset};
    }
    context.m_Cursor += m_Use64BitOffsets ? 8 : 4;
}

void BlobWrite::ReduceCopyImpl(const ReduceCopyData& reduce, unsigned long align)
{
    if (!m_ReduceCopy || reduce.m_DataOffset == kNoReduceOffset || reduce.m_DataOffset == 0)
        return;
    const size_t length = m_Output.size() - reduce.m_DataOffset;
    const unsigned char* copy = m_Output.data() + reduce.m_DataOffset;
    // An earlier run must survive the shrink whole: it ends before the bytes
    // the shrink drops.
    for (size_t at = 0; at + length <= reduce.m_SizeBefore; at += align)
    {
        if (memcmp(m_Output.data() + at, copy, length) != 0)
            continue;
        WritePtrValueAtLocation(reduce.m_PointerOffset, static_cast<int64_t>(static_cast<int32_t>(
                                                            static_cast<uint32_t>(at) - reduce.m_PointerOffset)));
        m_Output.resize_uninitialized(reduce.m_SizeBefore);
        return;
    }
}

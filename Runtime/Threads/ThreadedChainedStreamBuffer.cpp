#include "Runtime/Threads/ThreadedChainedStreamBuffer.h"

#include <cstdlib>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"

ThreadedChainedStreamBuffer::ThreadedChainedStreamBuffer()
{
    ThreadedChainedStreamBuffer::SetDefaults();
}

// Leaves the base's fields alone: the blocks are the owner's.
void ThreadedChainedStreamBuffer::SetDefaults()
{
    m_WriterReserve = 0;
    m_ChainFunction = nullptr;
    m_ReleaseFunction = nullptr;
    m_GroupOpen = false;
}

void ThreadedChainedStreamBuffer::Chain(unsigned& pos, unsigned& end)
{
    if (m_ChainFunction == nullptr)
    {
        // The item would run into the reserve or past the block.
        DebugStringToFile("A chained stream buffer ran out of its block and has no chain function.", 0, __FILE__,
                          __LINE__, kLogFlagError | kLogFlagFatal);
        abort();
    }
    m_ChainFunction(this, pos, end);
}

void ThreadedChainedStreamBuffer::SetNewChainBuffer(char* block, unsigned readPos, unsigned blockSize,
                                                    unsigned readEnd)
{
    if (m_Mode != kModeChained)
        return;
    if (m_ReaderBuffer != nullptr && m_ReleaseFunction != nullptr)
        m_ReleaseFunction(m_ReaderBuffer, m_ReaderBufferSize);
    m_ExchangeLock.WriteLock();
    const bool writersBlock = block == m_WriterBuffer;
    m_ExchangeLock.WriteUnlock();
    m_ReaderBuffer = block;
    m_ReaderBufferSize = blockSize;
    atomic_store_explicit(&m_Reader.pos, readPos, Kavex::memory_order_relaxed);
    m_Reader.end = writersBlock ? readPos : readEnd;
    atomic_store_explicit(&m_Reader.base, 0u, Kavex::memory_order_relaxed);
}

void ThreadedChainedStreamBuffer::ReserveBufferSpace(unsigned size)
{
    if (m_Mode != kModeChained)
        return;
    const int64_t left = int64_t(m_WriterBufferSize) - m_WriterReserve - m_Writer.pos;
    if (left > int64_t(size))
        return;
    unsigned pos = m_Writer.pos;
    unsigned end = pos + size;
    Chain(pos, end);
    m_Writer.pos = pos;
}

void ThreadedChainedStreamBuffer::BeginGroupedCommands(unsigned groupSize)
{
    m_GroupOpen = true;
    ReserveBufferSpace(groupSize);
}

void ThreadedChainedStreamBuffer::EndGroupedCommands()
{
    m_GroupOpen = false;
}

int ThreadedChainedStreamBuffer::SimulateGetWriteDataPointer(int pos, unsigned size, unsigned alignment)
{
    unsigned p = static_cast<unsigned>(pos);
    if (alignment > 4)
        p = AlignUp(p, alignment);
    return static_cast<int>(p + AlignUp(size, alignment > 4 ? alignment : 4));
}

int ThreadedChainedStreamBuffer::SimulateWriteStreamingData(int pos, unsigned size, unsigned alignment,
                                                            unsigned chunkSize)
{
    unsigned p = static_cast<unsigned>(pos);
    if (size == 0)
        return static_cast<int>(p + 4);
    if (alignment <= 4)
    {
        p += 4;
        for (unsigned offset = 0; offset < size; offset += chunkSize)
        {
            const unsigned n = size - offset < chunkSize ? size - offset : chunkSize;
            p += AlignUp(n, 4) + 4;
        }
        return static_cast<int>(p);
    }
    for (unsigned offset = 0; offset < size; offset += chunkSize)
    {
        const unsigned n = size - offset < chunkSize ? size - offset : chunkSize;
        p = AlignUp(p + 4, alignment) + AlignUp(n, alignment);
    }
    return static_cast<int>(p + 4);
}

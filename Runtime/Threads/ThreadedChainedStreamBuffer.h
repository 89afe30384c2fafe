#pragma once

#include "Runtime/Threads/ThreadedStreamBuffer.h"

// A threaded stream buffer in kModeChained: instead of wrapping around, the
// writer continues in a new block that the buffer's owner supplies through
// its chain function, which also leaves a chain record at the end of the old
// block. The reader reads up to the record, switches with SetNewChainBuffer
// and the old block goes back to the owner through the release function.
// Memory grows with the unread data instead of blocking the writer.
//
// The owner installs the first block (as owned memory, both sides' blocks
// and the nominal size), a writer reserve for the chain record and both
// functions before the first write; at shutdown it detaches the reader with
// a null block before Destroy, since the blocks are the owner's.
class ThreadedChainedStreamBuffer : public ThreadedStreamBuffer
{
public:
    // Called on the writer thread with the writer's position and the end of
    // an item that does not fit; returns them in the new block.
    typedef void (*ChainFunction)(ThreadedStreamBuffer* buffer, unsigned& pos, unsigned& end);
    // Gives a block the reader has finished back to the owner.
    typedef void (*ReleaseFunction)(void* block, unsigned size);

    ThreadedChainedStreamBuffer();

    void SetDefaults() override;
    void Chain(unsigned& pos, unsigned& end) override;

    // Reader: continues in `block` at readPos. When the block is still the
    // writer's, nothing may be read until the writer submits; otherwise up
    // to readEnd.
    void SetNewChainBuffer(char* block, unsigned readPos, unsigned blockSize, unsigned readEnd);

    // Writer: makes the next groupSize bytes land in one block.
    void BeginGroupedCommands(unsigned groupSize);
    void ReserveBufferSpace(unsigned size);
    void EndGroupedCommands();

    // The writer positions the write operations would leave, started at pos.
    static int SimulateGetWriteDataPointer(int pos, unsigned size, unsigned alignment);
    static int SimulateWriteStreamingData(int pos, unsigned size, unsigned alignment, unsigned chunkSize);

    // Writer (chain function): publishes pos in the writer's new block.
    void SetSharedWriterPos(unsigned pos) { PublishWriterPos(pos); }
    // Writer (chain function), after the chain record: the writer goes on
    // in `block` at writePos, published up to publishedPos. The reader
    // decides under the same lock whether its block is still the writer's.
    void SwitchWriterBlock(char* block, unsigned size, unsigned writePos, unsigned publishedPos)
    {
        m_ExchangeLock.WriteLock();
        m_WriterBuffer = block;
        m_WriterBufferSize = size;
        m_Writer.end = size;
        m_Writer.pos = writePos;
        SetSharedWriterPos(publishedPos);
        m_ExchangeLock.WriteUnlock();
    }

    ChainFunction m_ChainFunction;
    ReleaseFunction m_ReleaseFunction;

private:
    bool m_GroupOpen;
};

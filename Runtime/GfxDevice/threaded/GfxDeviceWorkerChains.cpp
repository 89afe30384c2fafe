#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include "Runtime/GfxDevice/threaded/GfxCommandStream.h"
#include "Runtime/Threads/ThreadedChainedStreamBuffer.h"

// The render thread's side of graphics jobs: it reads a job's chained queue
// where the ring says so, follows the queue from block to block, and comes
// back to the ring at the queue's end.

bool GfxDeviceWorker::RunChainCommand(GfxCommand command)
{
    ThreadedStreamBuffer& stream = GetCommandStream();
    switch (command)
    {
        case kGfxCmd_SwitchToAsyncStream:
        {
            ThreadedStreamBuffer* queue = ReadGfxPointer<ThreadedStreamBuffer*>(stream);
            if (queue != nullptr)
            {
                // What the ring held up to here is read.
                if (&stream == m_Ring)
                    m_Ring->ReadReleaseData();
                m_CurrentStream = queue;
            }
            return true;
        }
        case kGfxCmd_EndOfAsyncStream:
        {
            GfxDevice* client = ReadGfxPointer<GfxDevice*>(stream);
            m_CurrentStream = m_Ring;
            GfxDeviceClient::ReleaseClientDevice(client);
            return true;
        }
        case kGfxCmd_Chain:
        {
            char* block = ReadGfxPointer<char*>(stream);
            const uint32_t readPos = ReadGfxItem<uint32_t>(stream);
            const uint32_t blockSize = ReadGfxItem<uint32_t>(stream);
            const uint32_t readEnd = ReadGfxItem<uint32_t>(stream);
            if (block != nullptr && stream.GetMode() == ThreadedStreamBuffer::kModeChained)
                static_cast<ThreadedChainedStreamBuffer&>(stream).SetNewChainBuffer(block, readPos, blockSize,
                                                                                    readEnd);
            return true;
        }
        default:
            return false;
    }
}

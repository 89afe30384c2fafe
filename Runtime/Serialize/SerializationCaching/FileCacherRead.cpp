#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
const LogMessageFlags kFileCacherReadErrorFlags = static_cast<LogMessageFlags>(0x8011);
}

FileCacherRead::FileCacherRead(MemLabelId label, const core::string& path, size_t blockSize, bool prefetch)
    : m_Label(label), m_BlockSize(blockSize), m_FileSize(0), m_Prefetch(prefetch), m_SynchronousBlockReads(0)
{
    Assert(blockSize != 0 && blockSize % 4 == 0);
    m_Path = PathToAbsolutePath(path);
    FileSystemEntry entry(m_Path);
    // Positions in serialized files are 32-bit: a larger file is read only
    // up to what they can address.
    m_FileSize = static_cast<size_t>(std::min<uint64_t>(entry.Size(), 0xFFFFFFFFu));
    AllocateBlock(m_Blocks[0]);
    AllocateBlock(m_Blocks[1]);
}

FileCacherRead::~FileCacherRead()
{
    AsyncReadWaitDone(&m_Commands[0]);
    DeallocateBlock(m_Blocks[0]);
    AsyncReadWaitDone(&m_Commands[1]);
    DeallocateBlock(m_Blocks[1]);
    AsyncReadForceCloseFile(m_Path);
}

void FileCacherRead::AllocateBlock(CacheBlock& block)
{
    block.data = static_cast<uint8_t*>(KAVEX_MALLOC_ALIGNED(m_Label, m_BlockSize, 16));
}

void FileCacherRead::DeallocateBlock(CacheBlock& block)
{
    KAVEX_FREE(m_Label, block.data);
    block.data = nullptr;
}

bool FileCacherRead::Request(int block, AsyncReadCommand& command, CacheBlock& buffer, bool synchronous)
{
    const size_t start = static_cast<size_t>(block) * m_BlockSize;
    if (block < 0 || start >= m_FileSize)
        return false;
    command.fileName = m_Path;
    command.buffer = buffer.data;
    command.size = static_cast<uint32_t>(std::min(m_BlockSize, m_FileSize - start));
    command.offset = static_cast<uint32_t>(start);
    buffer.index = block;
    buffer.valid = 0;
    if (!synchronous)
    {
        AsyncReadRequest(&command);
        return true;
    }
    ++m_SynchronousBlockReads;
    SyncReadRequest(&command);
    return command.status == AsyncReadCommand::kCompleted;
}

int FileCacherRead::RequestBlock(int block)
{
    if (m_Blocks[0].index == block)
        return 0;
    if (m_Blocks[1].index == block)
        return 1;
    int slot;
    if (m_Commands[1].status != AsyncReadCommand::kInProgress)
        slot = 1;
    else if (m_Commands[0].status != AsyncReadCommand::kInProgress)
        slot = 0;
    else
    {
        AsyncReadWaitDone(&m_Commands[0]);
        slot = 0;
    }
    Request(block, m_Commands[slot], m_Blocks[slot], true);
    return slot;
}

void FileCacherRead::FinishSlot(int slot)
{
    AsyncReadCommand& command = m_Commands[slot];
    AsyncReadWaitDone(&command);
    CacheBlock& buffer = m_Blocks[slot];
    if (command.status == AsyncReadCommand::kCompleted)
        buffer.valid = command.size;
    else
    {
        // Read again on the next lock rather than keep stale bytes.
        buffer.valid = 0;
        buffer.index = -1;
    }
}

void FileCacherRead::LockCacheBlock(size_t block, unsigned char** begin, unsigned char** end)
{
    const int index = static_cast<int>(block);
    const int slot = RequestBlock(index);
    CacheBlock& buffer = m_Blocks[slot];
    // A block past the end reads nothing: it is handed out empty.
    const bool pastTheEnd = block * m_BlockSize >= m_FileSize;
    if (!pastTheEnd)
        FinishSlot(slot);
    buffer.locked = 1;
    *begin = buffer.data;
    *end = buffer.data + (pastTheEnd || buffer.index != index ? 0 : buffer.valid);

    if (m_Prefetch)
    {
        const int other = 1 - slot;
        const int next = index + 1;
        if (m_Commands[other].status != AsyncReadCommand::kInProgress && m_Blocks[other].index != next &&
            static_cast<size_t>(next) * m_BlockSize < m_FileSize)
            Request(next, m_Commands[other], m_Blocks[other], false);
    }
}

void FileCacherRead::UnlockCacheBlock(size_t block)
{
    const int index = static_cast<int>(block);
    if (m_Blocks[0].index == index && m_Blocks[0].locked)
        m_Blocks[0].locked = 0;
    else if (m_Blocks[1].index == index)
        m_Blocks[1].locked = 0;
}

bool FileCacherRead::DirectRead(void* data, size_t position, size_t size)
{
    if (position > m_FileSize || m_FileSize - position < size)
        DebugStringToFile("m_FileSize - position < size", 0, __FILE__, __LINE__, kFileCacherReadErrorFlags);
    AsyncReadCommand& command = m_Commands[2];
    command.fileName = m_Path;
    command.buffer = data;
    command.size = static_cast<uint32_t>(size);
    command.offset = static_cast<uint32_t>(position);
    SyncReadRequest(&command);
    return command.status == AsyncReadCommand::kCompleted;
}

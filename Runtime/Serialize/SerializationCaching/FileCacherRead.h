#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"

// A block source over a file on disk: two block buffers, filled through the
// asynchronous read manager. Without prefetch every block is read
// synchronously into slot 1 (slot 0 stays empty); with prefetch, locking a
// block queues the next one into the other slot, and locking that one then
// only waits for its read. Runs of whole blocks are read straight into the
// caller's memory (DirectRead). The file size is taken once, at
// construction.
//
// A failed or short block read hands the block out empty (the cursor fails
// its read) and forgets which block the slot held, so the next lock reads it
// again; bytes of a failed read are never served as data.
//
// One reading thread at a time; only a prefetch involves the read thread,
// which fills the slot whose command is in flight. Destruction waits for
// outstanding reads.
class FileCacherRead : public CacheReaderBase
{
public:
    struct CacheBlock
    {
        uint8_t* data = nullptr; // m_BlockSize bytes, 16-byte aligned, owned
        int32_t index = -1;      // the block held, -1 for none
        int32_t locked = 0;      // 1 while handed out (bookkeeping only)
        uint32_t valid = 0;      // the bytes the last read of the slot provided
    };

    FileCacherRead(MemLabelId label, const core::string& path, size_t blockSize, bool prefetch);
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    bool DirectRead(void* data, size_t position, size_t size) override;
    void LockCacheBlock(size_t block, unsigned char** begin, unsigned char** end) override;
    void UnlockCacheBlock(size_t block) override;
    size_t GetCacheSize() const override { return m_BlockSize; }
    core::string GetPathName() const override { return m_Path; }
    size_t GetFileLength() const override { return m_FileSize; }

    // The slot (0 or 1) holding or receiving `block`, read synchronously
    // when it is held by neither.
    int RequestBlock(int block);
    // Fills `command` for `block` into `buffer` and issues it; synchronous
    // requests answer whether the read completed in full, asynchronous ones
    // true. False without issuing anything for a block at or past the end.
    bool Request(int block, AsyncReadCommand& command, CacheBlock& buffer, bool synchronous);
    void AllocateBlock(CacheBlock& block);
    void DeallocateBlock(CacheBlock& block);
    void DebugLinearFileAccess(size_t, size_t) {}

    // For tests: the slots and the number of synchronous block reads so far.
    const CacheBlock& GetSlot(int slot) const { return m_Blocks[slot]; }
    int GetSynchronousBlockReads() const { return m_SynchronousBlockReads; }

private:
    // Waits for the slot's command and records what it provided.
    void FinishSlot(int slot);

    MemLabelId m_Label;
    size_t m_BlockSize;
    size_t m_FileSize;
    core::string m_Path;
    bool m_Prefetch;
    CacheBlock m_Blocks[2];
    AsyncReadCommand m_Commands[3];
    int m_SynchronousBlockReads;
};

#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

// The byte store behind a file that lives in memory, addressed by 64-bit
// offsets like a file and shared by reference counting: every memory file
// open on it and every memory file system node that names it holds one
// reference, and the last Release destroys it under the label it was made
// with. A new object carries one reference, its creator's.
//
// Every kind guards its contents itself, so holders on different threads
// see each operation whole. Reads are clamped to the data size under the
// kind's own lock: a read at or past the end copies nothing, and so does a
// read that races a shrinking SetLength. Bytes that no write has set read as
// zeros, also after a SetLength that shrank the data and grew it again.
class MemoryFileData
{
public:
    explicit MemoryFileData(const MemLabelId& label) : m_Label(label), m_RefCount(1) {}
    virtual ~MemoryFileData() {}

    // Direct access to the bytes. Returns false when the kind gives none;
    // otherwise stores the bytes (null for empty data) and keeps the data
    // locked for the calling thread until Unlock, which gets the same pointer.
    virtual bool Lock(void** data) = 0;
    virtual void Unlock(void* data) = 0;
    // Copies at most size bytes from offset; returns the count copied.
    virtual uint64_t Read(uint64_t offset, uint64_t size, void* buffer) const = 0;
    // Stores size bytes at offset; returns the count stored.
    virtual uint64_t Write(uint64_t offset, uint64_t size, const void* data) = 0;
    virtual void SetLength(uint64_t length) = 0;
    virtual uint64_t Size() const = 0;
    // An independent copy under kMemFile with one reference; null when the
    // kind cannot be copied.
    virtual MemoryFileData* Clone() const = 0;

    // Atomic; any thread.
    void Retain() { Kavex::atomic_retain(&m_RefCount); }
    // Atomic; the call that drops the last reference destroys the object.
    void Release();
    int GetRefCount() const { return atomic_load_explicit(&m_RefCount, Kavex::memory_order_acquire); }

    const MemLabelId& GetLabel() const { return m_Label; }

    MemoryFileData(const MemoryFileData&) = delete;
    MemoryFileData& operator=(const MemoryFileData&) = delete;

private:
    MemLabelId m_Label;
    volatile Kavex::atomic_word m_RefCount;
};

// The bytes in one contiguous block. The block may be a caller's buffer,
// borrowed (never freed, never written past its end: a fixed window) or
// taken over (freed with the data, booked to the data's allocation root).
// A borrowed block is copied into an owned one only when SetLength asks for
// more than it holds.
class SingleBlockMemoryFileData : public MemoryFileData
{
public:
    // With memory and a size the buffer's bytes are the content; without
    // memory but with a size, size bytes are reserved for an empty content.
    SingleBlockMemoryFileData(const MemLabelId& label, void* memory, size_t size, bool takeOwnership);
    ~SingleBlockMemoryFileData() override;

    bool Lock(void** data) override;
    void Unlock(void* data) override;
    uint64_t Read(uint64_t offset, uint64_t size, void* buffer) const override;
    // A borrowed block stores only what fits before its end; an owned block
    // grows to the larger of the end and twice its capacity.
    uint64_t Write(uint64_t offset, uint64_t size, const void* data) override;
    // The capacity never shrinks; growing past it reallocates exactly.
    void SetLength(uint64_t length) override;
    uint64_t Size() const override;
    MemoryFileData* Clone() const override;

    size_t GetCapacity() const;
    bool IsBorrowed() const;

private:
    // Makes room for at least `needed` bytes, keeping the content.
    void Reallocate(size_t capacity);

    MemLabelId m_BlockLabel;
    // The block: data size, capacity, and whether it is the caller's.
    uint8_t* m_Block;
    size_t m_Size;
    size_t m_Capacity;
    bool m_Borrowed;
    mutable Mutex m_Mutex;
};

// The bytes in a table of fixed-size blocks, allocated when first written;
// an entry that was never written reads as zeros. Stored bytes never move:
// growing only adds blocks and extends the table (by doubling).
class MultiBlocksMemoryFileData : public MemoryFileData
{
public:
    // The block size users of memory files create this kind with.
    static const size_t kDefaultBlockSize = 8192;
    // Table entries reserved at construction.
    static const size_t kInitialTableCapacity = 64;

    MultiBlocksMemoryFileData(const MemLabelId& label, size_t blockSize);
    ~MultiBlocksMemoryFileData() override;

    // Data of more than one block is copied into one buffer, so changes made
    // through it are not written back; data of at most one block gives the
    // first block itself.
    bool Lock(void** data) override;
    void Unlock(void* data) override;
    uint64_t Read(uint64_t offset, uint64_t size, void* buffer) const override;
    // Stores all of size; a write of 0 bytes past the end extends the data
    // size to offset.
    uint64_t Write(uint64_t offset, uint64_t size, const void* data) override;
    // Frees the blocks past the new end and clears the kept block's bytes
    // past it, so that growing again shows zeros.
    void SetLength(uint64_t length) override;
    uint64_t Size() const override;
    MemoryFileData* Clone() const override;

    size_t GetBlockSize() const { return m_BlockSize; }
    // Table entries, allocated or not.
    size_t GetBlockCount() const;

private:
    // Frees the blocks at `count` and above and sets the table length;
    // called with the mutex held.
    void AdjustBlocksCount(size_t count);
    uint8_t* AllocateBlock() const;

    MemLabelId m_BlockLabel;
    size_t m_BlockSize;
    dynamic_array<uint8_t*> m_Blocks;
    size_t m_Size;
    mutable Mutex m_Mutex;
};

#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationCaching/CacheReaderBase.h"
#include "Runtime/Serialize/SerializationCaching/ResourceImage.h"

// A cursor over the bytes [rangeBegin, rangeEnd) of a block source. Exactly
// one block is locked from InitRead to End; reads that fit in the rest of
// the locked block are one comparison and one copy (inline), everything
// else goes through the out-of-line slow paths, which check the range.
//
// Positions are absolute (from the start of the source). The cursor's
// position is always m_ReadPointer - m_BlockBegin + m_BlockIndex *
// m_BlockSize; after a direct read of whole blocks the pointer lies past
// the locked block, and the formula still holds.
//
// Failure: a read, skip or repositioning outside the range, or a block the
// source could not provide in full, logs "The file '<path>' is corrupted!
// Remove it and launch kavex again!\n[Position out of bounds!]" once (log
// flags 0x8011) and sets the failed state for good. From then on every slow
// path yields zeros and repositioning does nothing; reads still served by
// the fast path return the locked block's bytes. Callers look at
// IsFailed() or compare End() with the position they expected. Every
// bounds sum is computed in size_t (64 bits), so no 32-bit count can wrap
// a check.
//
// Belongs to one thread at a time; takes no locks.
class CachedReader
{
public:
    CachedReader();
    // Unlocks the block still locked when End was not called.
    ~CachedReader();
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // Starts reading `size` bytes at absolute `position` of `source` (not
    // owned; outlives the reading). Does not clear the failed state.
    void InitRead(CacheReaderBase& source, size_t position, size_t size);
    // Copies the group's three pointers (not owned).
    void InitResourceImages(ResourceImageGroup& group);

    // Moves to an absolute position inside the range (the range end
    // included).
    void SetPosition(size_t position);
    size_t GetPosition() const
    {
        return static_cast<size_t>(m_ReadPointer - m_BlockBegin) + static_cast<size_t>(m_BlockIndex) * m_BlockSize;
    }
    size_t GetRangeBegin() const { return m_RangeBegin; }
    size_t GetRangeEnd() const { return m_RangeEnd; }
    // Bytes from the position to the range end; 0 once the position lies
    // beyond it.
    size_t GetBytesLeft() const
    {
        const size_t position = GetPosition();
        return position < m_RangeEnd ? m_RangeEnd - position : 0;
    }

    // Reads any number of bytes (zeros when the read fails).
    void Read(void* data, size_t size)
    {
        // Compared as a distance: a stored size may be far larger than any
        // block, and the pointer may lie past the block after a direct read.
        if (m_ReadPointer <= m_BlockEnd && size <= static_cast<size_t>(m_BlockEnd - m_ReadPointer))
        {
            memcpy(data, m_ReadPointer, size);
            m_ReadPointer += size;
        }
        else
            ReadSlow(data, size);
    }
    // One value of a trivially copyable type, through the fast path.
    template<class T>
    void Read(T& data)
    {
        if (m_ReadPointer + sizeof(T) <= m_BlockEnd)
        {
            memcpy(&data, m_ReadPointer, sizeof(T));
            m_ReadPointer += sizeof(T);
        }
        else
            UpdateReadCache(&data, sizeof(T));
    }
    // The slow path of reads of at most one block that do not fit in the
    // rest of the locked block.
    void UpdateReadCache(void* data, size_t size);

    // Advances without copying; a skip beyond the range fails the reader
    // and leaves the pointer.
    void Skip(size_t size);
    // Advances to the next multiple of 4 (measured from the locked block's
    // start, a multiple of 4 since block sizes are).
    void Align4Read()
    {
        const size_t offset = static_cast<size_t>(m_ReadPointer - m_BlockBegin);
        m_ReadPointer = m_BlockBegin + ((offset + 3) & ~size_t(3));
    }

    // Finishes reading: checks the position, unlocks the block and returns
    // the final absolute position.
    size_t End();

    // The bounds check of (position, size) against the source's length and
    // the range (end past the source or the range, start before the range);
    // logs once and sets the failed state on the first failure.
    void OutOfBoundsError(size_t position, size_t size);
    // Bounds a stored element count (or string length) by the bytes left:
    // `count` elements of at least `minimumElementSize` bytes each must fit
    // before anything is allocated for them. False (the reader failed) when
    // they cannot.
    bool CheckCountFits(size_t count, size_t minimumElementSize);
    bool IsFailed() const { return m_Failed; }

    // Locks the current block and clamps its end to the range end.
    void LockCacheBlockBounded();

    // The bytes [offset, offset + size) of a side-file image, or null: when
    // the image is not loaded ("Resource image for '<path>' couldn't be
    // loaded!") and when the bytes do not lie inside the image (the reader
    // then fails: the reference is corrupt).
    uint8_t* FetchResourceImageData(ActiveResourceImage image, size_t offset, size_t size);
    ResourceImage* GetResourceImage(ActiveResourceImage image) const { return m_ResourceImages[image]; }

    core::string GetSerializedFilePathName() const;
    CacheReaderBase* GetCacheReader() const { return m_Source; }
    size_t GetBlockSize() const { return m_BlockSize; }

private:
    void ReadSlow(void* data, size_t size);
    // Unlocks the current block (when one is locked) and locks `block`,
    // failing the reader when the source hands it out short.
    void ChangeBlock(size_t block);
    void LockBlock(size_t block);
    void ReportCorrupted(const char* what);
    // The readable bytes of [position, position + size) in the locked block
    // go to `data` (offset by position - dataPosition).
    void CopyFromLockedBlock(uint8_t* data, size_t dataPosition, size_t position, size_t size);

    uint8_t* m_ReadPointer;
    uint8_t* m_BlockBegin;
    uint8_t* m_BlockEnd;
    CacheReaderBase* m_Source;
    ptrdiff_t m_BlockIndex; // -1: none locked
    size_t m_BlockSize;
    size_t m_RangeBegin;
    size_t m_RangeEnd;
    bool m_Failed;
    ResourceImage* m_ResourceImages[kNbResourceImages];
};

#include "Runtime/Serialize/SerializationCaching/CachedReader.h"

#include <algorithm>
#include <limits>

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// Error | fatal | crash: a corrupt file, reported with its path.
const LogMessageFlags kCachedReaderCorruptionFlags = static_cast<LogMessageFlags>(0x8011);

// The number of bytes a source must provide for `block`.
size_t ExpectedBlockLength(const CacheReaderBase& source, size_t block, size_t blockSize)
{
    const size_t length = source.GetFileLength();
    const size_t start = block * blockSize;
    return start < length ? std::min(blockSize, length - start) : 0;
}
} // namespace

CachedReader::CachedReader()
    : m_ReadPointer(nullptr), m_BlockBegin(nullptr), m_BlockEnd(nullptr), m_Source(nullptr), m_BlockIndex(-1),
      m_BlockSize(0), m_RangeBegin(0), m_RangeEnd(0), m_Failed(false), m_ResourceImages{nullptr, nullptr, nullptr}
{
}

CachedReader::~CachedReader()
{
    if (m_BlockIndex != -1 && m_Source != nullptr)
        m_Source->UnlockCacheBlock(static_cast<size_t>(m_BlockIndex));
}

void CachedReader::ReportCorrupted(const char* what)
{
    const core::string message = core::string("The file '") + GetSerializedFilePathName() +
                                 "' is corrupted! Remove it and launch kavex again!\n[" + what + "]";
    DebugStringToFile(message, 0, __FILE__, __LINE__, kCachedReaderCorruptionFlags);
    m_Failed = true;
}

void CachedReader::LockBlock(size_t block)
{
    m_BlockIndex = static_cast<ptrdiff_t>(block);
    unsigned char* begin = nullptr;
    unsigned char* end = nullptr;
    m_Source->LockCacheBlock(block, &begin, &end);
    m_BlockBegin = begin;
    m_BlockEnd = end;
    // A block the source could not read in full holds stale or unset bytes:
    // it is never read as data.
    if (static_cast<size_t>(m_BlockEnd - m_BlockBegin) < ExpectedBlockLength(*m_Source, block, m_BlockSize))
    {
        m_BlockEnd = m_BlockBegin;
        if (!m_Failed)
            ReportCorrupted("Block read failed!");
    }
}

void CachedReader::ChangeBlock(size_t block)
{
    if (m_BlockIndex != -1)
        m_Source->UnlockCacheBlock(static_cast<size_t>(m_BlockIndex));
    LockBlock(block);
}

void CachedReader::LockCacheBlockBounded()
{
    LockBlock(static_cast<size_t>(m_BlockIndex));
    uint8_t* rangeEnd = m_BlockBegin + (m_RangeEnd - static_cast<size_t>(m_BlockIndex) * m_BlockSize);
    if (rangeEnd < m_BlockEnd)
        m_BlockEnd = rangeEnd;
}

void CachedReader::InitRead(CacheReaderBase& source, size_t position, size_t size)
{
    m_Source = &source;
    m_BlockSize = source.GetCacheSize();
    Assert(m_BlockSize != 0 && m_BlockSize % 4 == 0);
    m_BlockIndex = static_cast<ptrdiff_t>(position / m_BlockSize);
    m_RangeBegin = position;
    m_RangeEnd = size <= std::numeric_limits<size_t>::max() - position ? position + size
                                                                         : std::numeric_limits<size_t>::max();
    LockCacheBlockBounded();
    OutOfBoundsError(position, 0);
    // A start past the source's end leaves the cursor on the (empty) block.
    m_ReadPointer = m_Failed ? m_BlockEnd : m_BlockBegin + (position - static_cast<size_t>(m_BlockIndex) * m_BlockSize);
}

void CachedReader::InitResourceImages(ResourceImageGroup& group)
{
    for (int i = 0; i < kNbResourceImages; ++i)
        m_ResourceImages[i] = group.resourceImages[i];
}

void CachedReader::OutOfBoundsError(size_t position, size_t size)
{
    if (m_Failed)
        return;
    const bool overflows = size > std::numeric_limits<size_t>::max() - position;
    const size_t end = overflows ? std::numeric_limits<size_t>::max() : position + size;
    // One message however many of the tests fail.
    if (overflows || end > m_Source->GetFileLength() || end > m_RangeEnd || position < m_RangeBegin)
        ReportCorrupted("Position out of bounds!");
}

bool CachedReader::CheckCountFits(size_t count, size_t minimumElementSize)
{
    if (m_Failed)
        return false;
    const size_t left = GetBytesLeft();
    if (minimumElementSize != 0 && count > left / minimumElementSize)
    {
        ReportCorrupted("Position out of bounds!");
        return false;
    }
    return true;
}

void CachedReader::SetPosition(size_t position)
{
    OutOfBoundsError(position, 0);
    if (m_Failed)
        return;
    const size_t block = position / m_BlockSize;
    if (static_cast<ptrdiff_t>(block) != m_BlockIndex)
        ChangeBlock(block);
    m_ReadPointer = m_BlockBegin + (position - block * m_BlockSize);
}

void CachedReader::CopyFromLockedBlock(uint8_t* data, size_t dataPosition, size_t position, size_t size)
{
    const size_t blockStart = static_cast<size_t>(m_BlockIndex) * m_BlockSize;
    const size_t readableEnd = blockStart + static_cast<size_t>(m_BlockEnd - m_BlockBegin);
    const size_t from = std::max(position, blockStart);
    const size_t to = std::min(position + size, readableEnd);
    if (to > from)
        memcpy(data + (from - dataPosition), m_BlockBegin + (from - blockStart), to - from);
}

void CachedReader::UpdateReadCache(void* data, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(data);
    const size_t position = GetPosition();
    OutOfBoundsError(position, size);
    if (m_Failed)
    {
        memset(out, 0, size);
        return;
    }
    SetPosition(position);
    CopyFromLockedBlock(out, position, position, size);
    if (m_ReadPointer <= m_BlockEnd && size <= static_cast<size_t>(m_BlockEnd - m_ReadPointer))
    {
        m_ReadPointer += size;
    }
    else
    {
        SetPosition(position + size);
        CopyFromLockedBlock(out, position, position, size);
    }
    // A block that failed on the way leaves no partial data behind.
    if (m_Failed)
        memset(out, 0, size);
}

void CachedReader::ReadSlow(void* data, size_t size)
{
    uint8_t* out = static_cast<uint8_t*>(data);
    size_t position = GetPosition();
    OutOfBoundsError(position, size);
    if (m_Failed)
    {
        memset(out, 0, size);
        return;
    }

    // The head, up to the next block boundary, from the locked block.
    if (position % m_BlockSize != 0)
    {
        if (static_cast<ptrdiff_t>(position / m_BlockSize) != m_BlockIndex)
            SetPosition(position);
        const size_t head = std::min(size, m_BlockSize - position % m_BlockSize);
        memset(out, 0, head);
        CopyFromLockedBlock(out, position, position, head);
        m_ReadPointer += head;
        position += head;
        out += head;
        size -= head;
    }

    // Whole blocks straight into the destination.
    const size_t wholeBlocks = (std::min(m_Source->GetFileLength(), position + size) - position) / m_BlockSize;
    if (wholeBlocks > 0 && !m_Failed)
    {
        const size_t bytes = wholeBlocks * m_BlockSize;
        if (!m_Source->DirectRead(out, position, bytes))
            ReportCorrupted("Block read failed!");
        m_ReadPointer += bytes;
        position += bytes;
        out += bytes;
        size -= bytes;
    }

    // The tail through the blocks.
    while (size > 0 && !m_Failed)
    {
        const size_t chunk = std::min(m_BlockSize, size);
        UpdateReadCache(out, chunk);
        out += chunk;
        size -= chunk;
    }
    if (m_Failed)
        memset(data, 0, static_cast<size_t>(out - static_cast<uint8_t*>(data)) + size);
}

void CachedReader::Skip(size_t size)
{
    if (m_ReadPointer <= m_BlockEnd && size <= static_cast<size_t>(m_BlockEnd - m_ReadPointer))
    {
        m_ReadPointer += size;
        return;
    }
    const size_t position = GetPosition();
    const size_t target = size <= std::numeric_limits<size_t>::max() - position ? position + size
                                                                                 : std::numeric_limits<size_t>::max();
    OutOfBoundsError(target, 0);
    if (m_Failed)
        return;
    SetPosition(target);
}

size_t CachedReader::End()
{
    const size_t position = GetPosition();
    OutOfBoundsError(position, 0);
    if (m_BlockIndex != -1)
        m_Source->UnlockCacheBlock(static_cast<size_t>(m_BlockIndex));
    m_BlockIndex = -1;
    return position;
}

uint8_t* CachedReader::FetchResourceImageData(ActiveResourceImage image, size_t offset, size_t size)
{
    ResourceImage* resource = m_ResourceImages[image];
    if (resource == nullptr)
    {
        ErrorString(core::string("Resource image for '") + GetSerializedFilePathName() + "' couldn't be loaded!");
        return nullptr;
    }
    // Offset and size come from the file: both are checked, in 64 bits.
    const uint64_t end = static_cast<uint64_t>(offset) + static_cast<uint64_t>(size);
    if (end < offset || end > resource->GetSize())
    {
        if (!m_Failed)
            ReportCorrupted("Resource image data out of bounds!");
        return nullptr;
    }
    return resource->GetData() + offset;
}

core::string CachedReader::GetSerializedFilePathName() const
{
    return m_Source != nullptr ? m_Source->GetPathName() : core::string();
}

#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/Assertions.h"

namespace
{
// The count a read of `size` bytes at `offset` may deliver from data of
// `dataSize` bytes: nothing at or past the end.
uint64_t ClampedReadCount(uint64_t offset, uint64_t size, uint64_t dataSize)
{
    if (offset >= dataSize)
        return 0;
    const uint64_t left = dataSize - offset;
    return size < left ? size : left;
}

// Caps a request so that offset + size does not wrap.
uint64_t CapToAddressable(uint64_t offset, uint64_t size)
{
    const uint64_t room = UINT64_MAX - offset;
    return size < room ? size : room;
}
} // namespace

void MemoryFileData::Release()
{
    if (Kavex::atomic_release(&m_RefCount))
    {
        const MemLabelId label = m_Label;
        delete_internal(this, label);
    }
}

// ---------------------------------------------------------------------------
// SingleBlockMemoryFileData

SingleBlockMemoryFileData::SingleBlockMemoryFileData(const MemLabelId& label, void* memory, size_t size,
                                                     bool takeOwnership)
    : MemoryFileData(label), m_BlockLabel(SetCurrentMemoryOwner(label)), m_Block(nullptr), m_Size(0), m_Capacity(0),
      m_Borrowed(false)
{
    if (memory != nullptr && size != 0)
    {
        m_Block = static_cast<uint8_t*>(memory);
        m_Size = size;
        m_Capacity = size;
        m_Borrowed = !takeOwnership;
        if (takeOwnership)
            transfer_ownership(memory, m_BlockLabel, m_BlockLabel.rootReference);
    }
    else if (size != 0)
    {
        Reallocate(size);
    }
}

SingleBlockMemoryFileData::~SingleBlockMemoryFileData()
{
    if (!m_Borrowed && m_Block != nullptr)
        KAVEX_FREE(m_BlockLabel, m_Block);
}

void SingleBlockMemoryFileData::Reallocate(size_t capacity)
{
    Assert(capacity >= m_Size);
    if (m_Borrowed || m_Block == nullptr)
    {
        uint8_t* block = static_cast<uint8_t*>(KAVEX_MALLOC_ALIGNED(m_BlockLabel, capacity, 16));
        if (m_Size != 0)
            memcpy(block, m_Block, m_Size);
        m_Block = block;
        m_Borrowed = false;
    }
    else
    {
        m_Block = static_cast<uint8_t*>(KAVEX_REALLOC_ALIGNED(m_BlockLabel, m_Block, capacity, 16));
    }
    m_Capacity = capacity;
}

bool SingleBlockMemoryFileData::Lock(void** data)
{
    m_Mutex.Lock();
    *data = m_Size != 0 ? m_Block : nullptr;
    return true;
}

void SingleBlockMemoryFileData::Unlock(void*)
{
    m_Mutex.Unlock();
}

uint64_t SingleBlockMemoryFileData::Read(uint64_t offset, uint64_t size, void* buffer) const
{
    Mutex::AutoLock lock(m_Mutex);
    const uint64_t count = ClampedReadCount(offset, size, m_Size);
    if (count != 0)
        memcpy(buffer, m_Block + offset, static_cast<size_t>(count));
    return count;
}

uint64_t SingleBlockMemoryFileData::Write(uint64_t offset, uint64_t size, const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    size = CapToAddressable(offset, size);
    if (m_Borrowed && offset + size > m_Capacity)
    {
        if (offset >= m_Capacity)
            return 0;
        size = m_Capacity - offset;
    }
    if (size == 0)
        return 0;

    const uint64_t end = offset + size;
    if (end > m_Size)
    {
        if (end > m_Capacity)
        {
            const size_t doubled = m_Capacity * 2;
            Reallocate(end > doubled ? static_cast<size_t>(end) : doubled);
        }
        // A write that starts past the end leaves a gap no write has set.
        if (offset > m_Size)
            memset(m_Block + m_Size, 0, static_cast<size_t>(offset - m_Size));
        m_Size = static_cast<size_t>(end);
    }
    memcpy(m_Block + offset, data, static_cast<size_t>(size));
    return size;
}

void SingleBlockMemoryFileData::SetLength(uint64_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    if (length > m_Capacity)
        Reallocate(static_cast<size_t>(length));
    // Room that a shrink gave up may still hold old bytes.
    if (length > m_Size)
        memset(m_Block + m_Size, 0, static_cast<size_t>(length - m_Size));
    m_Size = static_cast<size_t>(length);
}

uint64_t SingleBlockMemoryFileData::Size() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

MemoryFileData* SingleBlockMemoryFileData::Clone() const
{
    Mutex::AutoLock lock(m_Mutex);
    SingleBlockMemoryFileData* clone = KAVEX_NEW(SingleBlockMemoryFileData, kMemFile)(kMemFile, nullptr, m_Size, false);
    if (m_Size != 0)
    {
        memcpy(clone->m_Block, m_Block, m_Size);
        clone->m_Size = m_Size;
    }
    return clone;
}

size_t SingleBlockMemoryFileData::GetCapacity() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Capacity;
}

bool SingleBlockMemoryFileData::IsBorrowed() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Borrowed;
}

// ---------------------------------------------------------------------------
// MultiBlocksMemoryFileData

MultiBlocksMemoryFileData::MultiBlocksMemoryFileData(const MemLabelId& label, size_t blockSize)
    : MemoryFileData(label), m_BlockLabel(SetCurrentMemoryOwner(label)), m_BlockSize(blockSize), m_Blocks(m_BlockLabel),
      m_Size(0)
{
    Assert(blockSize != 0);
    m_Blocks.reserve(kInitialTableCapacity);
}

MultiBlocksMemoryFileData::~MultiBlocksMemoryFileData()
{
    for (uint8_t* block : m_Blocks)
    {
        if (block != nullptr)
            KAVEX_FREE(m_BlockLabel, block);
    }
}

uint8_t* MultiBlocksMemoryFileData::AllocateBlock() const
{
    return static_cast<uint8_t*>(KAVEX_MALLOC_ALIGNED(m_BlockLabel, m_BlockSize, 16));
}

void MultiBlocksMemoryFileData::AdjustBlocksCount(size_t count)
{
    for (size_t i = count; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] != nullptr)
            KAVEX_FREE(m_BlockLabel, m_Blocks[i]);
    }
    if (m_Blocks.size() > count)
    {
        m_Blocks.resize_uninitialized(count);
        return;
    }
    if (m_Blocks.capacity() < count)
    {
        const size_t doubled = m_Blocks.capacity() * 2;
        m_Blocks.reserve(count > doubled ? count : doubled);
    }
    m_Blocks.resize_initialized(count, nullptr, kResizeDoubling);
}

bool MultiBlocksMemoryFileData::Lock(void** data)
{
    m_Mutex.Lock();
    if (m_Size == 0)
    {
        *data = nullptr;
    }
    else if (m_Size > m_BlockSize)
    {
        void* copy = KAVEX_MALLOC_ALIGNED(m_BlockLabel, m_Size, 16);
        Read(0, m_Size, copy);
        *data = copy;
    }
    else
    {
        // Data of one block whose block was never written (it only grew by
        // SetLength) gets a zeroed block, so that the pointer covers the size.
        if (m_Blocks[0] == nullptr)
        {
            m_Blocks[0] = AllocateBlock();
            memset(m_Blocks[0], 0, m_BlockSize);
        }
        *data = m_Blocks[0];
    }
    return true;
}

void MultiBlocksMemoryFileData::Unlock(void* data)
{
    if (data != nullptr && (m_Blocks.empty() || data != m_Blocks[0]))
        KAVEX_FREE(m_BlockLabel, data);
    m_Mutex.Unlock();
}

uint64_t MultiBlocksMemoryFileData::Read(uint64_t offset, uint64_t size, void* buffer) const
{
    Mutex::AutoLock lock(m_Mutex);
    uint64_t left = ClampedReadCount(offset, size, m_Size);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    size_t index = static_cast<size_t>(offset / m_BlockSize);
    size_t inBlock = static_cast<size_t>(offset % m_BlockSize);
    uint64_t delivered = 0;
    while (left != 0 && index < m_Blocks.size())
    {
        const size_t room = m_BlockSize - inBlock;
        const size_t n = left < room ? static_cast<size_t>(left) : room;
        if (m_Blocks[index] != nullptr)
            memcpy(out + delivered, m_Blocks[index] + inBlock, n);
        else
            memset(out + delivered, 0, n);
        delivered += n;
        left -= n;
        ++index;
        inBlock = 0;
    }
    return delivered;
}

uint64_t MultiBlocksMemoryFileData::Write(uint64_t offset, uint64_t size, const void* data)
{
    Mutex::AutoLock lock(m_Mutex);
    size = CapToAddressable(offset, size);
    const size_t needed = static_cast<size_t>((offset + size) / m_BlockSize) + 1;
    if (m_Blocks.size() < needed)
        AdjustBlocksCount(needed);

    const uint8_t* in = static_cast<const uint8_t*>(data);
    size_t index = static_cast<size_t>(offset / m_BlockSize);
    size_t inBlock = static_cast<size_t>(offset % m_BlockSize);
    uint64_t stored = 0;
    while (stored < size)
    {
        const size_t room = m_BlockSize - inBlock;
        const uint64_t left = size - stored;
        const size_t n = left < room ? static_cast<size_t>(left) : room;
        uint8_t* block = m_Blocks[index];
        if (block == nullptr)
        {
            // Keep what this write does not cover zero: bytes past the data
            // size are always zero, so a later growth shows zeros.
            block = AllocateBlock();
            memset(block, 0, inBlock);
            memset(block + inBlock + n, 0, m_BlockSize - inBlock - n);
            m_Blocks[index] = block;
        }
        memcpy(block + inBlock, in + stored, n);
        stored += n;
        ++index;
        inBlock = 0;
    }
    if (offset + stored > m_Size)
        m_Size = static_cast<size_t>(offset + stored);
    return stored;
}

void MultiBlocksMemoryFileData::SetLength(uint64_t length)
{
    Mutex::AutoLock lock(m_Mutex);
    const size_t lastKept = static_cast<size_t>(length / m_BlockSize);
    AdjustBlocksCount(lastKept + 1);
    if (length < m_Size && m_Blocks[lastKept] != nullptr)
    {
        const size_t from = static_cast<size_t>(length % m_BlockSize);
        memset(m_Blocks[lastKept] + from, 0, m_BlockSize - from);
    }
    m_Size = static_cast<size_t>(length);
}

uint64_t MultiBlocksMemoryFileData::Size() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Size;
}

size_t MultiBlocksMemoryFileData::GetBlockCount() const
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Blocks.size();
}

MemoryFileData* MultiBlocksMemoryFileData::Clone() const
{
    Mutex::AutoLock lock(m_Mutex);
    MultiBlocksMemoryFileData* clone = KAVEX_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile, m_BlockSize);
    clone->AdjustBlocksCount(m_Blocks.size());
    for (size_t i = 0; i < m_Blocks.size(); ++i)
    {
        if (m_Blocks[i] != nullptr)
        {
            clone->m_Blocks[i] = clone->AllocateBlock();
            memcpy(clone->m_Blocks[i], m_Blocks[i], m_BlockSize);
        }
    }
    clone->m_Size = m_Size;
    return clone;
}

#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"

#include <cstring>
#include <thread>

#include "Runtime/Allocator/MemoryManager.h"

namespace
{
const Kavex::memory_order_acquire_t kRingAcquire = Kavex::memory_order_acquire;
const Kavex::memory_order_release_t kRingRelease = Kavex::memory_order_release;
} // namespace

RingBufferMemoryFileData::RingBufferMemoryFileData(const MemLabelId& label)
    : MemoryFileData(label), m_BlockLabel(SetCurrentMemoryOwner(label)), m_AllocatedBlocks(0),
      m_BlockSize(kDefaultBlockSize), m_MaxAllocatedBlocks(kDefaultMaxAllocatedBlocks), m_WriteBlockFill(0),
      m_WriteBlock(nullptr), m_ReleasedBytes(0), m_PublishedBytes(0), m_TotalPublishedBytes(0), m_ConsumeCount(0),
      m_ReaderWaitsFor(0), m_PublishedBlocks(m_BlockLabel), m_FreeBlocks(m_BlockLabel), m_Growable(1), m_WriteDone(0),
      m_WriterClosed(0), m_WriterNonBlocking(0), m_ReaderClosed(0), m_ReaderNonBlocking(0)
{
    m_PublishedBlocks.reserve(4);
    m_FreeBlocks.reserve(4);
}

RingBufferMemoryFileData::~RingBufferMemoryFileData()
{
    SetFlag(m_WriterNonBlocking, true);
    SetFlag(m_WriterClosed, true);
    m_WriterSemaphore.Signal();
    SetFlag(m_ReaderNonBlocking, true);
    SetFlag(m_ReaderClosed, true);
    m_ReaderSemaphore.Signal();

    if (m_WriteBlock != nullptr)
        KAVEX_FREE(m_BlockLabel, m_WriteBlock);
    for (uint8_t* block : m_PublishedBlocks)
        KAVEX_FREE(m_BlockLabel, block);
    for (uint8_t* block : m_FreeBlocks)
        KAVEX_FREE(m_BlockLabel, block);
}

void RingBufferMemoryFileData::SetBlockSize(size_t size)
{
    Mutex::AutoLock lock(m_FreeMutex);
    if (m_AllocatedBlocks == 0 && size != 0)
        atomic_store_explicit(&m_BlockSize, size, kRingRelease);
}

void RingBufferMemoryFileData::SetMaxAllocatedBlocksCount(size_t count)
{
    Mutex::AutoLock lock(m_FreeMutex);
    if (count > m_MaxAllocatedBlocks)
        m_MaxAllocatedBlocks = count;
}

void RingBufferMemoryFileData::SetGrowable(bool growable)
{
    SetFlag(m_Growable, growable);
}

void RingBufferMemoryFileData::SetBlocking(bool blocking)
{
    if (!blocking)
    {
        SetFlag(m_WriterNonBlocking, true);
        m_WriterSemaphore.Signal();
        SetFlag(m_ReaderNonBlocking, true);
        m_ReaderSemaphore.Signal();
        return;
    }
    m_WriterSemaphore.Reset();
    if (!Flag(m_WriterClosed))
        SetFlag(m_WriterNonBlocking, false);
    m_ReaderSemaphore.Reset();
    if (!Flag(m_ReaderClosed))
        SetFlag(m_ReaderNonBlocking, false);
}

bool RingBufferMemoryFileData::SpinUntilChanged(const volatile uint64_t& word, uint64_t seen,
                                                const volatile Kavex::atomic_word& nonBlocking,
                                                bool watchWriteDone) const
{
    for (unsigned round = 0; round < kSpinRounds; ++round)
    {
        for (unsigned i = 0; i < kSpinChecksPerRound; ++i)
        {
            if (atomic_load_explicit(&word, kRingAcquire) != seen || Flag(nonBlocking) ||
                (watchWriteDone && Flag(m_WriteDone)))
                return true;
            Kavex::AtomicPause();
        }
        std::this_thread::yield();
    }
    return false;
}

uint8_t* RingBufferMemoryFileData::GetNewWriteBlock()
{
    m_FreeMutex.Lock();
    for (;;)
    {
        if (!m_FreeBlocks.empty())
        {
            uint8_t* block = m_FreeBlocks.back();
            m_FreeBlocks.resize_uninitialized(m_FreeBlocks.size() - 1);
            m_FreeMutex.Unlock();
            return block;
        }
        if (Flag(m_Growable) || m_AllocatedBlocks < m_MaxAllocatedBlocks)
        {
            ++m_AllocatedBlocks;
            const size_t blockSize = atomic_load_explicit(&m_BlockSize, kRingAcquire);
            m_FreeMutex.Unlock();
            return static_cast<uint8_t*>(KAVEX_MALLOC_ALIGNED(m_BlockLabel, blockSize, 16));
        }
        const bool nonBlocking = Flag(m_WriterNonBlocking);
        const uint64_t consumed = atomic_load_explicit(&m_ConsumeCount, kRingAcquire);
        m_FreeMutex.Unlock();
        if (nonBlocking)
            return nullptr;
        // A consume that happens after the count was read bumps it.
        if (!SpinUntilChanged(m_ConsumeCount, consumed, m_WriterNonBlocking, false) && !Flag(m_WriterNonBlocking))
            m_WriterSemaphore.WaitForSignal();
        m_FreeMutex.Lock();
    }
}

void RingBufferMemoryFileData::PublishWriteBlock()
{
    Mutex::AutoLock lock(m_PublishedMutex);
    m_PublishedBlocks.push_back(m_WriteBlock);
    m_PublishedBytes += m_WriteBlockFill;
    atomic_store_explicit(&m_TotalPublishedBytes, m_TotalPublishedBytes + m_WriteBlockFill,
                          Kavex::memory_order_seq_cst);
}

uint64_t RingBufferMemoryFileData::Write(uint64_t, uint64_t size, const void* data)
{
    if (Flag(m_WriteDone))
        return 0;
    const size_t blockSize = atomic_load_explicit(&m_BlockSize, kRingAcquire);
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint64_t written = 0;
    while (written < size)
    {
        if (m_WriteBlock == nullptr)
        {
            m_WriteBlock = GetNewWriteBlock();
            m_WriteBlockFill = 0;
            if (m_WriteBlock == nullptr)
                break;
        }
        const size_t room = blockSize - m_WriteBlockFill;
        const uint64_t left = size - written;
        const size_t n = left < room ? static_cast<size_t>(left) : room;
        memcpy(m_WriteBlock + m_WriteBlockFill, in + written, n);
        m_WriteBlockFill += n;
        written += n;
        if (m_WriteBlockFill == blockSize)
        {
            PublishWriteBlock();
            m_WriteBlock = nullptr;
            m_WriteBlockFill = 0;
            const uint64_t waitsFor = atomic_load_explicit(&m_ReaderWaitsFor, Kavex::memory_order_seq_cst);
            if (waitsFor != 0 && !Flag(m_ReaderNonBlocking) &&
                atomic_load_explicit(&m_TotalPublishedBytes, kRingAcquire) >= waitsFor)
                m_ReaderSemaphore.Signal();
        }
    }
    return written;
}

uint64_t RingBufferMemoryFileData::Read(uint64_t offset, uint64_t size, void* buffer) const
{
    if (offset < atomic_load_explicit(&m_ReleasedBytes, kRingAcquire) || size == 0)
        return 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t copied = 0;
    while (copied < size)
    {
        const uint8_t* block = nullptr;
        uint64_t available = 0;
        uint64_t inBlock = 0;
        size_t blockSize = 0;
        bool writeDone = false;
        uint64_t published = 0;
        {
            Mutex::AutoLock lock(m_PublishedMutex);
            published = m_TotalPublishedBytes;
            blockSize = atomic_load_explicit(&m_BlockSize, kRingAcquire);
            const uint64_t held = offset + copied - m_ReleasedBytes;
            const uint64_t index = held / blockSize;
            if (index < m_PublishedBlocks.size())
                block = m_PublishedBlocks[static_cast<size_t>(index)];
            if (held < m_PublishedBytes)
            {
                const uint64_t wanted = size - copied;
                const uint64_t left = m_PublishedBytes - held;
                available = wanted < left ? wanted : left;
            }
            inBlock = held % blockSize;
            // Read under the lock that NotifyWriteDone sets it under: with it
            // set, what is not published now never will be.
            writeDone = Flag(m_WriteDone);
        }
        if (block != nullptr && available != 0)
        {
            const uint64_t room = blockSize - inBlock;
            const size_t n = static_cast<size_t>(available < room ? available : room);
            memcpy(out + copied, block + inBlock, n);
            copied += n;
            continue;
        }
        if (writeDone || Flag(m_ReaderNonBlocking))
            break;
        if (SpinUntilChanged(m_TotalPublishedBytes, published, m_ReaderNonBlocking, true))
            continue;
        atomic_store_explicit(&m_ReaderWaitsFor, offset + size, Kavex::memory_order_seq_cst);
        if (atomic_load_explicit(&m_TotalPublishedBytes, Kavex::memory_order_seq_cst) == published &&
            !Flag(m_WriteDone) && !Flag(m_ReaderNonBlocking))
            m_ReaderSemaphore.WaitForSignal();
        atomic_store_explicit(&m_ReaderWaitsFor, 0, kRingRelease);
    }
    return copied;
}

void RingBufferMemoryFileData::ConsumeReadBytes(uint64_t offset)
{
    const size_t blockSize = atomic_load_explicit(&m_BlockSize, kRingAcquire);
    if (offset < atomic_load_explicit(&m_ReleasedBytes, kRingAcquire) + blockSize)
        return;

    dynamic_array<uint8_t*> taken(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_PublishedMutex);
        size_t count = 0;
        uint64_t released = m_ReleasedBytes;
        // Only whole blocks go back: a partial last block is never full, and
        // an offset past Size() does not reach into bytes never published.
        while (count < m_PublishedBlocks.size() && offset >= released + blockSize && m_PublishedBytes >= blockSize)
        {
            released += blockSize;
            m_PublishedBytes -= blockSize;
            taken.push_back(m_PublishedBlocks[count]);
            ++count;
        }
        if (count != 0)
        {
            m_PublishedBlocks.erase(m_PublishedBlocks.begin(), m_PublishedBlocks.begin() + count);
            atomic_store_explicit(&m_ReleasedBytes, released, kRingRelease);
        }
    }
    if (taken.empty())
        return;
    {
        Mutex::AutoLock lock(m_FreeMutex);
        for (uint8_t* block : taken)
            m_FreeBlocks.push_back(block);
        atomic_store_explicit(&m_ConsumeCount, m_ConsumeCount + 1, kRingRelease);
    }
    if (!Flag(m_WriterNonBlocking))
        m_WriterSemaphore.Signal();
}

void RingBufferMemoryFileData::NotifyWriteDone()
{
    uint8_t* unused = nullptr;
    {
        Mutex::AutoLock lock(m_PublishedMutex);
        if (m_WriteBlock != nullptr && m_WriteBlockFill != 0)
            PublishWriteBlock();
        else
            unused = m_WriteBlock;
        SetFlag(m_WriteDone, true);
    }
    m_WriteBlock = nullptr;
    m_WriteBlockFill = 0;
    if (unused != nullptr)
    {
        Mutex::AutoLock lock(m_FreeMutex);
        m_FreeBlocks.push_back(unused);
    }
    if (!Flag(m_ReaderNonBlocking))
        m_ReaderSemaphore.Signal();
}

uint64_t RingBufferMemoryFileData::Size() const
{
    return atomic_load_explicit(&m_TotalPublishedBytes, kRingAcquire);
}

bool RingBufferMemoryFileData::Lock(void**)
{
    return false;
}

void RingBufferMemoryFileData::Unlock(void*) {}

void RingBufferMemoryFileData::SetLength(uint64_t) {}

MemoryFileData* RingBufferMemoryFileData::Clone() const
{
    return nullptr;
}

size_t RingBufferMemoryFileData::GetAllocatedBlocksCount() const
{
    Mutex::AutoLock lock(m_FreeMutex);
    return m_AllocatedBlocks;
}

size_t RingBufferMemoryFileData::GetBlockSize() const
{
    return atomic_load_explicit(&m_BlockSize, kRingAcquire);
}

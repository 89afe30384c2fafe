#include "Runtime/Threads/ThreadedStreamBuffer.h"

#include <cstdlib>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/ProcessMemoryBarrier.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/MonotonicClock.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/Semaphore.h"

namespace
{
const unsigned kBlockAlignment = 64;

uint32_t LoadShared(const uint32_t* p)
{
    return atomic_load_explicit(p, Kavex::memory_order_acquire);
}

void StoreShared(uint32_t* p, uint32_t value)
{
    atomic_store_explicit(p, value, Kavex::memory_order_release);
}

int32_t Difference(uint32_t a, uint32_t b)
{
    return static_cast<int32_t>(a - b);
}

// Consumes the other side's announcement that it waits; exactly one side
// succeeds for each announcement, and that side posts once.
void WakeIfWaiting(volatile Kavex::atomic_word* waiting, Semaphore* semaphore)
{
    if (Kavex::AtomicCompareExchange(waiting, 0, 1))
        semaphore->Signal();
}

// The same after a full barrier that follows the publishing store: a side
// that announces itself afterwards sees the new position (its own barrier
// comes between its announcement and its check), so an announcement not
// seen here needs no wake, and the locked exchange is only paid when the
// other side really sleeps or is about to.
void WakeIfSeenWaiting(volatile Kavex::atomic_word* waiting, Semaphore* semaphore)
{
    if (Kavex::atomic_load_explicit(waiting, Kavex::memory_order_relaxed) != 0)
        WakeIfWaiting(waiting, semaphore);
}

double SecondsSince(uint64_t startTicks)
{
    return static_cast<double>(MonotonicTicksToNanoseconds(GetMonotonicTicks() - startTicks)) * 1e-9;
}

// Going on would write outside the block or wait for ever; nothing sound is
// left to do.
[[noreturn]] void FatalStreamError(const char* message, int line)
{
    DebugStringToFile(message, 0, "Runtime/Threads/ThreadedStreamBuffer.cpp", line, kLogFlagError | kLogFlagFatal);
    abort();
}
} // namespace

void ThreadedStreamBuffer::SharedState::Reset()
{
    StoreShared(&readerPos, 0);
    StoreShared(&writerPos, 0);
}

void ThreadedStreamBuffer::BufferState::Reset()
{
    atomic_store_explicit(&pos, 0u, Kavex::memory_order_relaxed);
    end = 0;
    atomic_store_explicit(&base, 0u, Kavex::memory_order_relaxed);
}

ThreadedStreamBuffer::ThreadedStreamBuffer() : m_Mode(kModeReadOnly), m_Label(kMemDefault)
{
    m_Shared.Reset();
    m_Reader.Reset();
    m_Writer.Reset();
    ThreadedStreamBuffer::SetDefaults();
}

ThreadedStreamBuffer::ThreadedStreamBuffer(Mode mode, unsigned size, const MemLabelId& label) : ThreadedStreamBuffer()
{
    Create(mode, size, label);
}

ThreadedStreamBuffer::~ThreadedStreamBuffer()
{
    Destroy();
}

void ThreadedStreamBuffer::SetDefaults()
{
    m_Mode = kModeReadOnly;
    m_Buffer = nullptr;
    m_ReaderBuffer = nullptr;
    m_WriterBuffer = nullptr;
    m_ReaderBufferSize = 0;
    m_WriterBufferSize = 0;
    m_BufferSize = 0;
    m_GrowStepSize = kDefaultGrowStepSize;
    m_SpinCount = kDefaultSpinCount;
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    m_WriterWaiting = 0;
    m_ReaderWaiting = 0;
    m_LightFences = false;
    m_ReaderWaitHook = nullptr;
    m_WriterWaitHook = nullptr;
    m_ReaderIdleHook = nullptr;
    m_WriterReserve = 0;
    m_ReaderWaitTime = 0.0;
    m_WriterWaitTime = 0.0;
}

void ThreadedStreamBuffer::Chain(unsigned&, unsigned&)
{
}

void ThreadedStreamBuffer::Create(Mode mode, unsigned size, const MemLabelId& label)
{
    m_Mode = mode;
    m_Label = label;
#if defined(__SANITIZE_THREAD__)
    // The thread sanitizer models no fences: it sees the two sides meet
    // only through the full barrier's read-modify-write.
    m_LightFences = false;
#else
    m_LightFences = PrepareProcessWideMemoryBarrier();
#endif
    if (size > 0)
        m_Buffer = static_cast<char*>(KAVEX_MALLOC_ALIGNED(label, size, kBlockAlignment));
    m_Shared.Reset();
    m_Reader.Reset();
    m_Writer.Reset();
    m_ReaderBuffer = m_Buffer;
    m_WriterBuffer = m_Buffer;
    m_ReaderBufferSize = size;
    m_WriterBufferSize = size;
    m_Writer.end = size;
    if (mode == kModeThreaded || mode == kModeChained)
    {
        m_WriterSemaphore = KAVEX_NEW(Semaphore, kMemThread)();
        m_ReaderSemaphore = KAVEX_NEW(Semaphore, kMemThread)();
    }
}

void ThreadedStreamBuffer::CreateReadOnly(const void* data, unsigned size)
{
    m_Mode = kModeReadOnly;
    m_ReaderBuffer = static_cast<char*>(const_cast<void*>(data));
    m_ReaderBufferSize = size;
    m_Reader.Reset();
    m_Reader.end = size;
    m_Writer.Reset();
    StoreShared(&m_Shared.readerPos, 0);
    StoreShared(&m_Shared.writerPos, size);
}

void ThreadedStreamBuffer::ResetGrowable()
{
    m_Reader.Reset();
    m_Writer.Reset();
    m_Writer.end = m_WriterBufferSize;
}

void ThreadedStreamBuffer::Destroy()
{
    if (m_ReaderBuffer != nullptr)
    {
        if (m_Mode != kModeReadOnly)
            KAVEX_FREE(m_Label, m_ReaderBuffer);
        m_Reader.Reset();
        m_Writer.Reset();
    }
    // The semaphores go even when no block is left: a chained buffer has
    // given its last block back to its owner before it is destroyed.
    KAVEX_DELETE(m_WriterSemaphore, kMemThread);
    KAVEX_DELETE(m_ReaderSemaphore, kMemThread);
    m_WriterSemaphore = nullptr;
    m_ReaderSemaphore = nullptr;
    SetDefaults();
}

// The release store orders the data before the position; the barrier after
// it orders the store before the look at the other side's announcement.
void ThreadedStreamBuffer::PublishWriterPos(uint32_t pos)
{
    StoreShared(&m_Shared.writerPos, pos);
    OrderPublishBeforeLook();
    if (m_ReaderSemaphore != nullptr)
        WakeIfSeenWaiting(&m_ReaderWaiting, m_ReaderSemaphore);
}

// The light side of the fence pair: a side that publishes or releases and
// then looks whether the other waits. Either the other side, announcing
// itself and then passing the heavy side, sees the new position, or this
// side sees the announcement.
void ThreadedStreamBuffer::OrderPublishBeforeLook()
{
    if (m_LightFences)
        __asm__ __volatile__("" ::: "memory");
    else
        Kavex::FullMemoryBarrier();
}

// The heavy side: after its announcement a side about to block makes every
// other thread pass a full barrier before it looks at the position again.
void ThreadedStreamBuffer::OrderAnnouncementBeforeLook()
{
    Kavex::FullMemoryBarrier();
    if (m_LightFences)
        ProcessWideMemoryBarrier();
}

void ThreadedStreamBuffer::WriteSubmitData()
{
    PublishWriterPos(m_Writer.pos + m_Writer.base);
}

void ThreadedStreamBuffer::ReadReleaseData()
{
    StoreShared(&m_Shared.readerPos, m_Reader.pos + m_Reader.base);
    OrderPublishBeforeLook();
    if (m_WriterSemaphore != nullptr)
        WakeIfSeenWaiting(&m_WriterWaiting, m_WriterSemaphore);
}

void ThreadedStreamBuffer::SendWriteSignal()
{
    if (m_ReaderSemaphore != nullptr)
        WakeIfWaiting(&m_ReaderWaiting, m_ReaderSemaphore);
}

void ThreadedStreamBuffer::SendReadSignal()
{
    if (m_WriterSemaphore != nullptr)
        WakeIfWaiting(&m_WriterWaiting, m_WriterSemaphore);
}

bool ThreadedStreamBuffer::HasDataToRead() const
{
    const uint32_t pos = atomic_load_explicit(&m_Reader.pos, Kavex::memory_order_relaxed);
    const uint32_t base = atomic_load_explicit(&m_Reader.base, Kavex::memory_order_relaxed);
    Kavex::FullMemoryBarrier();
    return Difference(LoadShared(&m_Shared.writerPos), pos + base) > 0;
}

bool ThreadedStreamBuffer::HasReadAllPublished() const
{
    return Difference(LoadShared(&m_Shared.writerPos), m_Reader.pos + m_Reader.base) <= 0;
}

void ThreadedStreamBuffer::BlockWriter(uint32_t seenReaderPos)
{
    Kavex::AtomicIncrement(&m_WriterWaiting);
    OrderAnnouncementBeforeLook();
    // The reader moved on after the check: the wait below returns at once.
    if (LoadShared(&m_Shared.readerPos) != seenReaderPos)
        WakeIfWaiting(&m_WriterWaiting, m_WriterSemaphore);
    // A reader waiting for data must never sleep beside us.
    WakeIfWaiting(&m_ReaderWaiting, m_ReaderSemaphore);
    if (m_WriterWaitHook != nullptr)
        m_WriterWaitHook(true);
    const uint64_t start = GetMonotonicTicks();
    m_WriterSemaphore->WaitForSignal();
    m_WriterWaitTime += SecondsSince(start);
    if (m_WriterWaitHook != nullptr)
        m_WriterWaitHook(false);
}

void ThreadedStreamBuffer::BlockReader(uint32_t seenWriterPos)
{
    Kavex::AtomicIncrement(&m_ReaderWaiting);
    OrderAnnouncementBeforeLook();
    if (LoadShared(&m_Shared.writerPos) != seenWriterPos)
        WakeIfWaiting(&m_ReaderWaiting, m_ReaderSemaphore);
    WakeIfWaiting(&m_WriterWaiting, m_WriterSemaphore);
    if (m_ReaderWaitHook != nullptr)
        m_ReaderWaitHook(true);
    const uint64_t start = GetMonotonicTicks();
    m_ReaderSemaphore->WaitForSignal();
    m_ReaderWaitTime += SecondsSince(start);
    if (m_ReaderWaitHook != nullptr)
        m_ReaderWaitHook(false);
}

void ThreadedStreamBuffer::HandleWriteOverflow(unsigned& pos, unsigned& end)
{
    if (m_Mode == kModeGrowable)
    {
        if (end < pos)
            FatalStreamError("A growable stream buffer cannot grow beyond 4 GiB.", __LINE__);
        uint32_t newSize = m_WriterBufferSize + m_GrowStepSize;
        if (newSize < m_WriterBufferSize)
            newSize = end;
        if (newSize < end)
            newSize = end;
        m_Buffer = static_cast<char*>(KAVEX_REALLOC_ALIGNED(m_Label, m_Buffer, newSize, kBlockAlignment));
        m_ReaderBuffer = m_Buffer;
        m_WriterBuffer = m_Buffer;
        m_ReaderBufferSize = newSize;
        m_WriterBufferSize = newSize;
        m_Writer.end = newSize;
        return;
    }
    if (m_Mode == kModeChained)
    {
        Chain(pos, end);
        return;
    }
    if (m_Mode == kModeReadOnly || m_WriterSemaphore == nullptr)
        FatalStreamError("Writing to a stream buffer that has no room to write into.", __LINE__);

    // Ring: an item that would cross the block's end starts again at its
    // beginning; the bytes left over at the end are skipped.
    if (end > m_WriterBufferSize)
    {
        end -= pos;
        pos = 0;
        m_Writer.pos = 0;
        m_Writer.base += m_WriterBufferSize;
    }
    // The reader can release no further than what was submitted: when the
    // unsubmitted data and this item do not fit even then, both sides would
    // wake each other for ever.
    const int32_t reachable =
        Difference(m_ReaderBufferSize + LoadShared(&m_Shared.writerPos), m_Writer.base);
    if (static_cast<int32_t>(end) > reachable)
        FatalStreamError("The data written since the last submit does not fit in the threaded stream buffer.",
                         __LINE__);

    uint32_t spins = 0;
    for (;;)
    {
        const uint32_t r = LoadShared(&m_Shared.readerPos);
        m_Writer.end = static_cast<uint32_t>(
            Clamp(Difference(m_ReaderBufferSize + r, m_Writer.base), static_cast<int>(m_WriterBufferSize)));
        if (end <= m_Writer.end)
            return;
        if (spins < m_SpinCount)
        {
            ++spins;
            continue;
        }
        BlockWriter(r);
    }
}

void ThreadedStreamBuffer::HandleReadOverflow(unsigned& pos, unsigned& end)
{
    if (end > m_ReaderBufferSize)
    {
        end -= pos;
        pos = 0;
        atomic_store_explicit(&m_Reader.pos, 0u, Kavex::memory_order_relaxed);
        atomic_store_explicit(&m_Reader.base, m_Reader.base + m_ReaderBufferSize, Kavex::memory_order_relaxed);
    }
    uint32_t spins = 0;
    for (;;)
    {
        const uint32_t w = LoadShared(&m_Shared.writerPos);
        int32_t available = Difference(w, m_Reader.base);
        if (m_Mode == kModeChained)
        {
            m_ExchangeLock.WriteLock();
            // The writer has moved on to another block: all of this one is
            // readable.
            if (m_ReaderBuffer != m_WriterBuffer)
                available = static_cast<int32_t>(m_ReaderBufferSize);
            m_ExchangeLock.WriteUnlock();
        }
        m_Reader.end = static_cast<uint32_t>(Clamp(available, static_cast<int>(m_ReaderBufferSize)));
        if (end <= m_Reader.end)
            return;
        if (m_ReaderIdleHook != nullptr)
        {
            if (m_ReaderIdleHook())
            {
                spins = 0;
                continue;
            }
            Kavex::AtomicPause();
        }
        if (spins < m_SpinCount)
        {
            ++spins;
            continue;
        }
        if (m_ReaderSemaphore == nullptr)
            FatalStreamError("Reading past the end of the data of a stream buffer that has no writer thread.",
                             __LINE__);
        BlockReader(w);
    }
}

void ThreadedStreamBuffer::WriteStreamingData(const void* data, unsigned size, unsigned alignment, unsigned chunkSize)
{
    // A chunk of 0 bytes would never reach the end.
    Assert(chunkSize > 0 || size == 0);
    WriteValueType<uint32_t>(size);
    const char* bytes = static_cast<const char*>(data);
    for (unsigned offset = 0; offset < size; offset += chunkSize)
    {
        const unsigned n = size - offset < chunkSize ? size - offset : chunkSize;
        memcpy(GetWriteDataPointer(n, alignment), bytes + offset, n);
        WriteValueType<uint32_t>(kStreamingMarker);
        WriteSubmitData();
    }
    WriteSubmitData();
}

void ThreadedStreamBuffer::WriteStreamingData(StreamProducer producer, void* userData, unsigned alignment,
                                              unsigned chunkSize)
{
    bool more = true;
    while (more)
    {
        char* record = static_cast<char*>(GetWriteDataPointer(chunkSize + 4, alignment));
        unsigned written = 0;
        more = producer(record + 4, chunkSize, written, userData);
        // The reader trusts the count; it never covers more than the area.
        if (written > chunkSize)
            written = chunkSize;
        memcpy(record, &written, sizeof(written));
        WriteValueType<uint32_t>(kStreamingMarker);
        WriteValueType<uint32_t>(more ? 1u : 0u);
        WriteSubmitData();
    }
    WriteSubmitData();
}

void ThreadedStreamBuffer::ReadStreamingData(void* data, unsigned size, unsigned alignment, unsigned chunkSize)
{
    ReadValueType<uint32_t>();
    if (size == 0)
        return;
    Assert(chunkSize > 0);
    char* bytes = static_cast<char*>(data);
    for (unsigned offset = 0; offset < size; offset += chunkSize)
    {
        const unsigned n = size - offset < chunkSize ? size - offset : chunkSize;
        const void* src = GetReadDataPointer(n, alignment);
        if (bytes != nullptr)
            memcpy(bytes + offset, src, n);
        ReadValueType<uint32_t>();
        ReadReleaseData();
    }
}

size_t ThreadedStreamBuffer::ReadStreamingData(StreamConsumer consumer, void* userData, unsigned alignment,
                                               unsigned chunkSize)
{
    size_t total = 0;
    for (;;)
    {
        const char* record = static_cast<const char*>(GetReadDataPointer(chunkSize + 4, alignment));
        uint32_t written;
        memcpy(&written, record, sizeof(written));
        consumer(record + 4, written, userData);
        total += written;
        ReadValueType<uint32_t>();
        const bool more = (ReadValueType<uint32_t>() & 0xFF) != 0;
        ReadReleaseData();
        if (!more)
            return total;
    }
}

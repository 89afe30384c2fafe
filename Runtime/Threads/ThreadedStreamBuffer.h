#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"

class Semaphore;

// A stream of bytes from exactly one writer to exactly one reader. The writer
// reserves items, fills them in place and publishes them in batches with
// WriteSubmitData; the reader takes them in the same order, with the same
// sizes and alignments, and hands space back with ReadReleaseData. The stream
// carries no description of itself: both sides perform the same sequence of
// writes and reads.
//
// Reserving and taking an item are inline and cost one compare; everything
// that waits, wraps, grows or chains is in HandleWriteOverflow and
// HandleReadOverflow.
//
// Every item takes a whole number of 4-byte units: size rounded up to the
// larger of its alignment and 4. An alignment above 4 (a power of two up to
// 64) first moves the item's start up to a multiple of it.
//
// Positions are 32-bit counters that may wrap past 2^32; they are only ever
// compared through their difference as a signed 32-bit value, so blocks stay
// below 2 GiB.
class ThreadedStreamBuffer
{
public:
    enum Mode : int32_t
    {
        kModeThreaded = 0,  // ring buffer between two threads
        kModeReadOnly = 1,  // view of complete data owned by someone else
        kModeGrowable = 2,  // one thread, memory grows when full
        kModeChained = 4    // two threads, the owner supplies new blocks
    };

    // The positions up to which each side has made its progress visible.
    // Each lies on a cache line of its own: the reader writes one, the
    // writer the other.
    struct SharedState
    {
        alignas(64) uint32_t readerPos;
        alignas(64) uint32_t writerPos;
        void Reset();
    };

    // One side's view: the next byte (relative to the side's block), how far
    // it may go without asking, and the absolute offset of the block's start.
    struct BufferState
    {
        uint32_t pos;
        uint32_t end;
        uint32_t base;
        void Reset();
    };

    static constexpr uint32_t kDefaultGrowStepSize = 8192;
    static constexpr uint32_t kDefaultSpinCount = 10000;
    static constexpr uint32_t kStreamingMarker = 1234;

    ThreadedStreamBuffer();
    ThreadedStreamBuffer(Mode mode, unsigned size, const MemLabelId& label);
    virtual ~ThreadedStreamBuffer();

    void Create(Mode mode, unsigned size, const MemLabelId& label);
    void CreateReadOnly(const void* data, unsigned size);
    void ResetGrowable();
    void Destroy();
    virtual void SetDefaults();
    // Continues the writer in a new block; only the chained variant does
    // anything here.
    virtual void Chain(unsigned& pos, unsigned& end);

    // Writer side.
    void* GetWriteDataPointer(unsigned size, unsigned alignment)
    {
        Assert(IsSupportedAlignment(alignment));
        unsigned pos = m_Writer.pos;
        if (alignment > 4)
            pos = AlignUp(pos, alignment);
        unsigned end = pos + AlignUp(size, alignment > 4 ? alignment : 4);
        if (end + m_WriterReserve > m_Writer.end)
            HandleWriteOverflow(pos, end);
        m_Writer.pos = end;
        return m_WriterBuffer + pos;
    }

    // The alignment is left at 4 only for types aligned to at most 4 bytes.
    template<typename T>
    void WriteValueType(const T& value, unsigned alignment = 4)
    {
        void* dst = GetWriteDataPointer(sizeof(T), alignment);
        memcpy(dst, &value, sizeof(T));
    }

    void WriteSubmitData();
    void WriteStreamingData(const void* data, unsigned size, unsigned alignment, unsigned chunkSize);
    typedef bool (*StreamProducer)(void* dst, unsigned capacity, unsigned& written, void* userData);
    void WriteStreamingData(StreamProducer producer, void* userData, unsigned alignment, unsigned chunkSize);
    void SendWriteSignal();
    void HandleWriteOverflow(unsigned& pos, unsigned& end);

    // Reader side.
    const void* GetReadDataPointer(unsigned size, unsigned alignment)
    {
        Assert(IsSupportedAlignment(alignment));
        unsigned pos = m_Reader.pos;
        if (alignment > 4)
            pos = AlignUp(pos, alignment);
        unsigned end = pos + AlignUp(size, alignment > 4 ? alignment : 4);
        if (end > m_Reader.end)
            HandleReadOverflow(pos, end);
        // Another thread may read the position for a hint (HasDataToRead).
        atomic_store_explicit(&m_Reader.pos, end, Kavex::memory_order_relaxed);
        return m_ReaderBuffer + pos;
    }

    template<typename T>
    T ReadValueType(unsigned alignment = 4)
    {
        T value;
        memcpy(&value, GetReadDataPointer(sizeof(T), alignment), sizeof(T));
        return value;
    }

    void ReadReleaseData();
    void ReadStreamingData(void* data, unsigned size, unsigned alignment, unsigned chunkSize);
    typedef void (*StreamConsumer)(const void* data, unsigned size, void* userData);
    size_t ReadStreamingData(StreamConsumer consumer, void* userData, unsigned alignment, unsigned chunkSize);
    void SendReadSignal();
    bool HasDataToRead() const;
    // Whether the reader has read everything published so far, without a
    // barrier: a stale answer can only be a false true, since the
    // published position never goes back. For the reader's own thread.
    bool HasReadAllPublished() const;
    void HandleReadOverflow(unsigned& pos, unsigned& end);

    // Queries.
    Mode GetMode() const { return m_Mode; }
    const char* GetBuffer() const { return m_ReaderBuffer; }
    unsigned GetCurrentSize() const { return m_Mode == kModeGrowable ? m_Writer.pos : m_BufferSize; }
    unsigned GetMaxNonStreamSize() const { return m_BufferSize / 2; }
    int ClampToReadBufferSize(int size) const { return Clamp(size, static_cast<int>(m_ReaderBufferSize)); }
    int ClampToWriteBufferSize(int size) const { return Clamp(size, static_cast<int>(m_WriterBufferSize)); }

    // Seconds each side has spent blocked, for profiling.
    double GetReaderWaitTime() const { return m_ReaderWaitTime; }
    double GetWriterWaitTime() const { return m_WriterWaitTime; }
    // Only the writer adds to its waiting time, so only the writer resets it.
    void ResetWriterWaitTime() { m_WriterWaitTime = 0.0; }

    // Called with true just before a side blocks and with false after it
    // wakes.
    typedef void (*WaitHook)(bool waiting);
    // Consulted after every failed check while the reader spins; true
    // restarts the spin count.
    typedef bool (*IdleHook)();
    void SetReaderWaitHook(WaitHook hook) { m_ReaderWaitHook = hook; }
    void SetWriterWaitHook(WaitHook hook) { m_WriterWaitHook = hook; }
    void SetReaderIdleHook(IdleHook hook) { m_ReaderIdleHook = hook; }

    ThreadedStreamBuffer(const ThreadedStreamBuffer&) = delete;
    ThreadedStreamBuffer& operator=(const ThreadedStreamBuffer&) = delete;

    static unsigned AlignUp(unsigned value, unsigned alignment) { return (value + alignment - 1) & ~(alignment - 1); }
    // Up to 4 the alignment is 4; above it a power of two up to 64.
    static bool IsSupportedAlignment(unsigned alignment)
    {
        return alignment <= 4 || (alignment <= 64 && (alignment & (alignment - 1)) == 0);
    }

    // The fields stay open to the owner of a chained buffer, whose chain
    // function switches the writer's block.
    Mode m_Mode;
    char* m_Buffer;  // owned memory
    MemLabelId m_Label;
    uint32_t m_BufferSize;     // nominal size: the block size of a chained buffer
    uint32_t m_WriterReserve;  // kept free at the end of the writer's block
    ReadWriteSpinLock m_ExchangeLock;
    uint32_t m_GrowStepSize;
    uint32_t m_SpinCount;

    // Written only around blocking.
    alignas(64) Semaphore* m_WriterSemaphore;
    Semaphore* m_ReaderSemaphore;
    volatile Kavex::atomic_word m_WriterWaiting;
    volatile Kavex::atomic_word m_ReaderWaiting;
    // Publishing and releasing order their store before the look at the
    // other side's announcement for the compiler only; a side about to
    // block makes the order hold with a process-wide barrier. False where
    // the system has none: then both fence for real.
    bool m_LightFences;
    double m_ReaderWaitTime;
    double m_WriterWaitTime;

    SharedState m_Shared;

    alignas(64) BufferState m_Reader;
    uint32_t m_ReaderBufferSize;
    char* m_ReaderBuffer;

    alignas(64) BufferState m_Writer;
    uint32_t m_WriterBufferSize;
    char* m_WriterBuffer;

    alignas(64) WaitHook m_ReaderWaitHook;
    WaitHook m_WriterWaitHook;
    IdleHook m_ReaderIdleHook;

protected:
    void OrderPublishBeforeLook();
    void OrderAnnouncementBeforeLook();
    // The writer's shared position, stored with release order and ordered
    // before the look at the reader's announcement; then a reader that
    // announced it waits is woken.
    void PublishWriterPos(uint32_t pos);

private:
    static int Clamp(int value, int limit) { return value < 0 ? 0 : (value > limit ? limit : value); }
    void BlockWriter(uint32_t seenReaderPos);
    void BlockReader(uint32_t seenWriterPos);
};

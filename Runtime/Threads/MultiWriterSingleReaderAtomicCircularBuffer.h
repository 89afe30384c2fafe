#pragma once

#include "Runtime/Threads/ExtendedAtomicOps.h"

// A writer's handle to a reserved record: it points at the record's header
// inside the ring.
struct AtomicCircularBufferHandle;

// A byte ring that carries variable-size messages from any number of writer
// threads to exactly one reader. Each record is a 4-byte header holding the
// payload size, the payload, and padding up to a multiple of 4; payloads
// wrap at the end of the ring. One 4-byte unit always stays free, so equal
// read and write offsets mean empty. The capacity is a power of two.
class MultiWriterSingleReaderAtomicCircularBuffer
{
public:
    explicit MultiWriterSingleReaderAtomicCircularBuffer(int capacity);
    ~MultiWriterSingleReaderAtomicCircularBuffer();

    // Writers. A reserved record must be published: until it is, every
    // later record stays unpublished too.
    AtomicCircularBufferHandle* ReserveSpaceForData(int size);
    void CopyDataToBuffer(AtomicCircularBufferHandle* handle, const unsigned char* source, int offset, int size);
    // Copies (when source is set and size > 0), then publishes the record
    // once every record reserved before it is published.
    void CopyDataAndMakeAvailableForRead(AtomicCircularBufferHandle* handle, const unsigned char* source, int offset,
                                         int size);

    // The reader. GetNextPayloadSize is 0 when nothing is published (and for
    // a published empty payload). ReadNextPayload copies the payload rounded
    // up to 4 bytes, but never more than destinationCapacity bytes; a
    // payload larger than the destination is consumed, reported as an error
    // and not copied, and the call returns false.
    int GetNextPayloadSize() const;
    bool ReadNextPayload(unsigned char* destination, int destinationCapacity);

    int GetCapacity() const { return m_Capacity; }

    MultiWriterSingleReaderAtomicCircularBuffer(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;
    MultiWriterSingleReaderAtomicCircularBuffer& operator=(const MultiWriterSingleReaderAtomicCircularBuffer&) = delete;

private:
    static int RecordSize(int payloadSize) { return (payloadSize + 7) & ~3; }
    void CopyIn(unsigned char* destination, const unsigned char* source, int size);
    void CopyOut(unsigned char* destination, const unsigned char* source, int size) const;

    unsigned char* m_Buffer;
    unsigned char* m_BufferEnd;
    int m_Capacity;
    volatile Kavex::atomic_word m_ReadOffset;
    volatile Kavex::atomic_word m_CommittedOffset;
    volatile Kavex::atomic_word m_ReserveOffset;
};

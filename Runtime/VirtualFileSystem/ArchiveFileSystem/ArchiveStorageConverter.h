#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"

class ArchiveStorageConverter;
class ArchiveStorageCreator;
class ArchiveStorageReader;
class FileAccessor;
class MemoryFile;
class RingBufferMemoryFileData;

// Told by a converter what it learnt of its source, on the thread that runs
// the conversion (the feeder's, or the conversion thread). False from either
// aborts the conversion.
class IArchiveStorageConverterListener
{
public:
    // Header and blocks info are known: the moment to choose the target with
    // InitializeTargetArchive.
    virtual bool OnArchiveStorageBlocksInfoProcessed(ArchiveStorageConverter* converter,
                                                     ArchiveStorageReader* reader) = 0;
    virtual bool OnArchiveStorageDirectoryInfoProcessed(ArchiveStorageConverter* converter,
                                                        ArchiveStorageReader* reader) = 0;

protected:
    ~IArchiveStorageConverterListener() {}
};

// Takes an archive that arrives piece by piece (a download), parses its
// index as soon as enough bytes are there and writes a target archive while
// the rest arrives: an exact copy of the incoming bytes when the source's
// blocks already suit the wanted compression, else a new archive of LZ4
// chunks or of one uncompressed stream, with the blocks info at the end.
//
// The download is never held whole: received bytes are given back as soon
// as they are stored in the target, and with a conversion thread the
// incoming buffer is bounded once the target is chosen, so that a fast
// feeder waits for the conversion instead of filling memory.
//
// Without a conversion thread every ProcessData converts what it can on the
// caller's thread. With one, ProcessData only stores the bytes and wakes the
// thread; the thread sleeps on a semaphore whenever it has nothing to do
// (all stored, or the index still incomplete: the buffer grows then, so no
// delivery waits for it), never spins, and once the target is chosen waits
// inside the incoming buffer, which wakes it when a read's bytes arrive.
//
// Incoming bytes become readable a buffer block at a time (32 KiB); the
// last partial block once FinalizeTargetArchive ends the stream.
//
// One feeder thread calls ProcessData, InitializeTargetArchive (normally
// from the blocks-info notification) and FinalizeTargetArchive. The getters
// read fields that the conversion thread updates, for progress display only.
class ArchiveStorageConverter
{
public:
    // Results of ProcessData and of one conversion step.
    enum
    {
        kConversionDone = 0,
        kConversionNeedsData = 1,
        kConversionFailed = -1,
    };

    // With threaded, a conversion thread runs once bytes arrive and the
    // incoming buffer blocks its reader while bytes are missing.
    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    // Stops and joins the thread; an unfinished target stays on disk.
    ~ArchiveStorageConverter();

    // Stores the bytes; 0 or 1 to keep feeding, -1 when they could not be
    // taken or the conversion failed (and stays failed).
    int ProcessData(const void* bytes, size_t size);

    // Chooses copy or conversion for compression type (and the chunk size of
    // LZ4 chunks) and opens the target at path. False before the index is
    // parsed, once a target exists, or when the target cannot be opened.
    bool InitializeTargetArchive(const core::string& path, CompressionType type, uint32_t chunkSize);
    // Whether the source's blocks must be re-encoded to hold type: some
    // block is compressed and streamed, or (for LZ4) some block is neither
    // LZ4 nor LZ4HC, or (otherwise) some block is of another type.
    bool ArchiveRequiresConversion(CompressionType type) const;
    // Ends the stream, joins the thread and stores what is left. False when
    // the source was not complete or the target could not be completed; the
    // CRC is 0 (the blocks info of a converted target is at its end).
    bool FinalizeTargetArchive(uint32_t* crc = nullptr);

    bool IsHeaderProcessed() const;
    // Null before the index is parsed.
    const ArchiveStorageHeader::BlocksInfo* GetBlocksInfo() const;
    // Null while the directory is not known.
    const ArchiveStorageHeader::DirectoryInfo* GetDirectoryInfo() const;
    // The source header's size; 0 before the index is parsed.
    uint64_t GetOriginalArchiveSize() const;
    // What an uncompressed archive of the same content needs; 0 before the
    // index is parsed.
    uint64_t GetUncompressedArchiveSize() const;
    uint64_t GetProcessedArchiveSize() const;
    // Stored over total bytes; 0 before the index is parsed or when there is
    // nothing to store.
    float GetProgress() const;
    void SetPriority(ThreadPriority priority);

    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

private:
    int ReadHeaderFromMemoryFile();
    // Sets m_Failed for good on the first failure of a step.
    int DecompressAndStore();
    int DecompressAndStoreStep();
    static void* ConversionThreadFunc(void* userData);
    // Where the incoming bytes may be given back up to: the bytes a chunk
    // still being awaited starts with stay, so a read cut short by missing
    // bytes can be repeated whole.
    uint64_t SafeReleasePosition() const;
    // How far from processed (up to limit) the source's data stream can be
    // read with the bytes that have arrived.
    uint64_t ReadableEnd(uint64_t processed, uint64_t limit) const;
    // The directory notification, once; false when the listener refuses.
    bool NotifyDirectoryWhenKnown();
    void ReleaseIncoming(uint64_t position);
    void StopThread();

    IArchiveStorageConverterListener* m_Listener;
    RingBufferMemoryFileData* m_Incoming;
    uint64_t m_ReceivedBytes;
    uint64_t m_ReleasedBytes;
    MemoryFile* m_IncomingFile;
    ArchiveStorageReader* m_Source;
    uint64_t m_RequiredHeaderBytes;
    volatile Kavex::atomic_word m_HeaderProcessed;
    bool m_DirectoryNotified;
    volatile uint64_t m_ProcessedBytes;
    volatile uint64_t m_TotalBytes; // stored atomically: the getters read it
    FileAccessor* m_CopyTarget;
    ArchiveStorageCreator* m_Creator;
    dynamic_array<uint8_t> m_Buffer;
    uint32_t m_ChunkSize;
    Thread m_Thread;
    bool m_Threaded;
    bool m_ThreadStarted; // the feeder's; joined by StopThread
    volatile Kavex::atomic_word m_Failed;
    // Signalled for every delivery and for the quit request; the conversion
    // thread sleeps on it when it has nothing to do.
    Semaphore m_Wake;
};

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageConverter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/RingBufferMemoryFileData.h"

namespace
{
// 13 bytes hold the longest signature ("KavexArchive") with its NUL.
const uint64_t kConverterLongestSignatureBytes = 12;
const uint32_t kConverterCopyStep = 65536;
// The read step of a streamed target, which has no chunk size of its own.
const uint32_t kConverterStreamStep = 131072;

bool ConverterFlag(const volatile Kavex::atomic_word& flag)
{
    return atomic_load_explicit(&flag, Kavex::memory_order_acquire) != 0;
}

void SetConverterFlag(volatile Kavex::atomic_word& flag)
{
    atomic_store_explicit(&flag, 1, Kavex::memory_order_release);
}

bool IsLegacyStreamSignature(const core::string& signature)
{
    return signature == ArchiveStorageHeader::kSignatureWeb || signature == ArchiveStorageHeader::kSignatureRaw;
}
} // namespace

ArchiveStorageConverter::ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded)
    : m_Listener(listener), m_Incoming(nullptr), m_ReceivedBytes(0), m_ReleasedBytes(0), m_IncomingFile(nullptr),
      m_Source(nullptr), m_RequiredHeaderBytes(0), m_HeaderProcessed(0), m_DirectoryNotified(false),
      m_ProcessedBytes(0), m_TotalBytes(0), m_CopyTarget(nullptr), m_Creator(nullptr), m_Buffer(kMemFile),
      m_ChunkSize(0), m_Threaded(threaded), m_ThreadStarted(false), m_Failed(0)
{
    m_Incoming = KAVEX_NEW(RingBufferMemoryFileData, kMemFile)(kMemFile);
    m_Incoming->SetGrowable(true);
    m_Incoming->SetBlocking(threaded);
    // The memory file takes its own reference.
    m_IncomingFile = KAVEX_NEW(MemoryFile, kMemFile)(kMemFile, m_Incoming, kReadPermission);
    m_Incoming->Release();
    m_Thread.SetName("ArchiveConvert");
}

ArchiveStorageConverter::~ArchiveStorageConverter()
{
    m_Incoming->SetBlocking(false);
    StopThread();
    if (m_CopyTarget != nullptr)
        KAVEX_DELETE(m_CopyTarget, kMemFile);
    if (m_Creator != nullptr)
        KAVEX_DELETE(m_Creator, kMemFile);
    if (m_Source != nullptr)
    {
        m_Source->MakeStorageUnused();
        m_Source->Release();
    }
    KAVEX_DELETE(m_IncomingFile, kMemFile);
}

void ArchiveStorageConverter::StopThread()
{
    // Joined also when it ended on its own after a failure.
    if (!m_ThreadStarted)
        return;
    m_ThreadStarted = false;
    m_Thread.SignalQuit();
    m_Wake.Signal();
    m_Thread.WaitForExit(false);
}

// ---------------------------------------------------------------------------
// Feeding

int ArchiveStorageConverter::ProcessData(const void* bytes, size_t size)
{
    if (ConverterFlag(m_Failed))
        return kConversionFailed;
    const uint64_t taken = m_Incoming->Write(m_ReceivedBytes, size, bytes);
    if (taken < size)
        return kConversionFailed;
    m_ReceivedBytes += size;
    if (!m_Threaded)
        return DecompressAndStore();
    if (ConverterFlag(m_Failed))
        return kConversionFailed;
    if (!m_ThreadStarted)
        m_ThreadStarted = m_Thread.Run(ConversionThreadFunc, this);
    m_Wake.Signal();
    return kConversionDone;
}

void* ArchiveStorageConverter::ConversionThreadFunc(void* userData)
{
    ArchiveStorageConverter* converter = static_cast<ArchiveStorageConverter*>(userData);
    while (!converter->m_Thread.IsQuitSignaled())
    {
        if (converter->DecompressAndStore() == kConversionFailed)
        {
            // A feeder waiting for room must wake, and find none again.
            converter->m_Incoming->SetBlocking(false);
            converter->m_Incoming->ConsumeReadBytes(~0ull);
            break;
        }
        // All stored, or the index not yet complete: nothing to do until
        // the next delivery or the quit request.
        converter->m_Wake.WaitForSignal();
    }
    return nullptr;
}

// ---------------------------------------------------------------------------
// The source's index

int ArchiveStorageConverter::ReadHeaderFromMemoryFile()
{
    if (m_RequiredHeaderBytes == 0)
    {
        if (m_Incoming->Size() <= kConverterLongestSignatureBytes)
            return kConversionNeedsData;
        // A signature is a short text: without its end in the first bytes
        // the stream is no archive, however much of it comes.
        char start[kConverterLongestSignatureBytes + 1];
        uint64_t read = 0;
        if (!m_IncomingFile->Read(0, sizeof(start), start, &read) || read != sizeof(start) ||
            memchr(start, '\0', sizeof(start)) == nullptr)
            return kConversionFailed;
        if (!m_IncomingFile->Seek(0, kFileOriginBegin))
            return kConversionFailed;
        FileSystemEntry entry = CreateFileSystemEntryFromFile(m_IncomingFile, kMemTempAlloc, false);
        FileAccessor accessor;
        if (!accessor.Open(entry, kReadPermission, kNormalBehavior))
            return kConversionFailed;
        ArchiveStorageHeader::Header header;
        ArchiveStorageHeader::BlocksInfo blocksInfo;
        ArchiveStorageHeader::ReadResult result = ArchiveStorageHeader::ReadHeaderSignature(accessor, header);
        if (result == ArchiveStorageHeader::kReadOk)
        {
            if (IsLegacyStreamSignature(header.signature))
                result = ArchiveStorageHeader::ReadHeaderAndBlocksInfo(accessor, header, blocksInfo);
            else
                result = ArchiveStorageHeader::ReadHeader(accessor, header);
        }
        else
            result = ArchiveStorageHeader::kReadInvalid;
        accessor.Close();
        if (result != ArchiveStorageHeader::kReadOk)
            return result == ArchiveStorageHeader::kReadIncomplete ? kConversionNeedsData : kConversionFailed;
        m_RequiredHeaderBytes = ArchiveStorageHeader::GetSizeRequiredToParseHeaderAndBlocksInfo(header);
        // Blocks info at the end of an archive of unknown size: it can
        // never be found in a stream.
        if (m_RequiredHeaderBytes == 0)
            return kConversionFailed;
    }
    if (m_Incoming->Size() < m_RequiredHeaderBytes)
        return kConversionNeedsData;

    if (!m_IncomingFile->Seek(0, kFileOriginBegin))
        return kConversionFailed;
    ArchiveStorageReader* source = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
    // The entry's adapter lives as long as the source's open file, which
    // may be closed on another thread: not temporary memory.
    const ArchiveStorageHeader::ReadResult result =
        source->Initialize(CreateFileSystemEntryFromFile(m_IncomingFile, kMemFile, false), 0);
    if (result != ArchiveStorageHeader::kReadOk)
    {
        source->Release();
        return result == ArchiveStorageHeader::kReadIncomplete ? kConversionNeedsData : kConversionFailed;
    }
    m_Source = source;
    m_ReleasedBytes = m_IncomingFile->Position();
    atomic_store_explicit(&m_ProcessedBytes, 0, Kavex::memory_order_release);
    atomic_store_explicit(&m_TotalBytes, m_Source->GetUncompressedDataSize(), Kavex::memory_order_release);
    SetConverterFlag(m_HeaderProcessed);
    return kConversionDone;
}

// ---------------------------------------------------------------------------
// The target

bool ArchiveStorageConverter::ArchiveRequiresConversion(CompressionType type) const
{
    if (m_Source == nullptr)
        return false;
    const dynamic_array<ArchiveStorageHeader::StorageBlock>& blocks = m_Source->GetBlocksInfo().storageBlocks;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const CompressionType blockType = blocks[i].GetCompressionType();
        if (blocks[i].IsStreamed() && blockType != kCompressionNone)
            return true;
        if (type == kCompressionLz4)
        {
            if (blockType != kCompressionLz4 && blockType != kCompressionLz4HC)
                return true;
        }
        else if (blockType != type)
            return true;
    }
    return false;
}

bool ArchiveStorageConverter::InitializeTargetArchive(const core::string& path, CompressionType type,
                                                      uint32_t chunkSize)
{
    if (m_CopyTarget != nullptr || m_Creator != nullptr || m_Source == nullptr)
        return false;
    if (ArchiveRequiresConversion(type))
    {
        m_ChunkSize = chunkSize;
        m_Creator = KAVEX_NEW(ArchiveStorageCreator, kMemFile)();
        const bool begun =
            m_Creator->Initialize(path, false) &&
            (type == kCompressionNone ? m_Creator->BeginStreamBlock(type, kCompressionLevelFastest)
                                      : m_Creator->BeginBlock(type, kCompressionLevelFastest, chunkSize));
        if (!begun)
        {
            KAVEX_DELETE(m_Creator, kMemFile);
            m_Creator = nullptr;
            return false;
        }
        if (m_Threaded)
        {
            const uint64_t working = std::max<uint64_t>(chunkSize, 3ull * m_Source->GetMaxWorkingSize());
            const size_t blockSize = m_Incoming->GetBlockSize();
            m_Incoming->SetMaxAllocatedBlocksCount(static_cast<size_t>(working * 2 / blockSize + 2));
            m_Incoming->SetGrowable(false);
        }
        return true;
    }

    m_CopyTarget = KAVEX_NEW(FileAccessor, kMemFile)();
    if (!m_CopyTarget->Open(path.c_str(), kWritePermission, kNormalBehavior))
    {
        DebugStringToFile(Format("Unable to open archive file for writing: '%s'", path.c_str()), 0, __FILE__, __LINE__,
                          kLogFlagError);
        KAVEX_DELETE(m_CopyTarget, kMemFile);
        m_CopyTarget = nullptr;
        return false;
    }
    atomic_store_explicit(&m_TotalBytes, m_Source->GetHeader().size, Kavex::memory_order_release);
    return true;
}

// ---------------------------------------------------------------------------
// Converting

uint64_t ArchiveStorageConverter::SafeReleasePosition() const
{
    uint64_t position = m_IncomingFile->Position();
    const uint64_t processed = atomic_load_explicit(&m_ProcessedBytes, Kavex::memory_order_relaxed);
    if (m_Creator == nullptr || processed >= m_TotalBytes)
        return position;
    // A chunk is decoded whole: when its read came up short, it is read
    // again from its first stored byte, which must still be held. Streamed
    // blocks and raw blocks continue where they stopped.
    const dynamic_array<uint64_t>& starts = m_Source->GetUncompressedBlockOffsets();
    const size_t block = std::upper_bound(starts.begin(), starts.end(), processed) - starts.begin() - 1;
    const ArchiveStorageHeader::StorageBlock& stored = m_Source->GetBlocksInfo().storageBlocks[block];
    if (!stored.IsStreamed() && stored.GetCompressionType() != kCompressionNone)
        position = std::min(position, m_Source->GetDataOffset() + m_Source->GetStoredBlockOffsets()[block]);
    return position;
}

void ArchiveStorageConverter::ReleaseIncoming(uint64_t position)
{
    if (position <= m_ReleasedBytes)
        return;
    m_ReleasedBytes = position;
    m_Incoming->ConsumeReadBytes(position);
}

uint64_t ArchiveStorageConverter::ReadableEnd(uint64_t processed, uint64_t limit) const
{
    const dynamic_array<uint64_t>& starts = m_Source->GetUncompressedBlockOffsets();
    const dynamic_array<uint64_t>& stored = m_Source->GetStoredBlockOffsets();
    const dynamic_array<ArchiveStorageHeader::StorageBlock>& blocks = m_Source->GetBlocksInfo().storageBlocks;
    const uint64_t available = m_Incoming->Size();
    const uint64_t dataOffset = m_Source->GetDataOffset();
    size_t index = std::upper_bound(starts.begin(), starts.end(), processed) - starts.begin() - 1;
    uint64_t end = processed;
    for (; index < blocks.size() && end < limit; ++index)
    {
        const ArchiveStorageHeader::StorageBlock& block = blocks[index];
        const uint64_t storedStart = dataOffset + stored[index];
        if (block.GetCompressionType() == kCompressionNone)
        {
            // Raw bytes map one to one: as far as they have arrived.
            const uint64_t arrived = available > storedStart ? available - storedStart : 0;
            end = std::min(starts[index + 1], starts[index] + arrived);
            if (end < starts[index + 1])
                break;
        }
        else if (!block.IsStreamed())
        {
            // A chunk is decoded whole, once all its stored bytes are there.
            if (dataOffset + stored[index + 1] > available)
                break;
            end = starts[index + 1];
        }
        else
            end = starts[index + 1]; // a stream decodes what has arrived
    }
    return std::min(std::max(end, processed), limit);
}

bool ArchiveStorageConverter::NotifyDirectoryWhenKnown()
{
    if (m_DirectoryNotified || !m_Source->IsDirectoryKnown())
        return true;
    m_DirectoryNotified = true;
    return m_Listener == nullptr || m_Listener->OnArchiveStorageDirectoryInfoProcessed(this, m_Source);
}

int ArchiveStorageConverter::DecompressAndStore()
{
    // A failure stays: a refusal or a bad block is never retried.
    if (ConverterFlag(m_Failed))
        return kConversionFailed;
    const int result = DecompressAndStoreStep();
    if (result == kConversionFailed)
        SetConverterFlag(m_Failed);
    return result;
}

int ArchiveStorageConverter::DecompressAndStoreStep()
{
    if (!ConverterFlag(m_HeaderProcessed))
    {
        const int result = ReadHeaderFromMemoryFile();
        if (result != kConversionDone)
            return result;
        if (m_Listener != nullptr && !m_Listener->OnArchiveStorageBlocksInfoProcessed(this, m_Source))
            return kConversionFailed;
    }
    if (!NotifyDirectoryWhenKnown())
        return kConversionFailed;

    uint64_t processed = atomic_load_explicit(&m_ProcessedBytes, Kavex::memory_order_relaxed);
    if (m_CopyTarget != nullptr)
    {
        m_Buffer.resize_uninitialized(kConverterCopyStep);
        while (processed < m_TotalBytes)
        {
            const uint64_t step = std::min<uint64_t>(m_TotalBytes - processed, kConverterCopyStep);
            uint64_t read = 0;
            if (!m_IncomingFile->Read(processed, step, m_Buffer.data(), &read))
                return kConversionFailed;
            if (read == 0)
                return kConversionNeedsData;
            uint64_t written = 0;
            if (!m_CopyTarget->Write(read, m_Buffer.data(), &written) || written != read)
                return kConversionFailed;
            processed += read;
            atomic_store_explicit(&m_ProcessedBytes, processed, Kavex::memory_order_release);
            ReleaseIncoming(processed);
        }
        return kConversionDone;
    }
    if (processed >= m_TotalBytes)
        return kConversionDone;
    if (m_Creator == nullptr)
        return kConversionFailed;

    const uint32_t stepSize = m_ChunkSize != 0 ? m_ChunkSize : kConverterStreamStep;
    m_Buffer.resize_uninitialized(stepSize);
    while (processed < m_TotalBytes)
    {
        // Without a thread, never asks the reader for bytes that have not
        // arrived, so that a read is short only at a stream's own pace. The
        // conversion thread instead waits inside the incoming buffer, which
        // wakes it as soon as the bytes are there.
        const uint64_t limit = processed + std::min<uint64_t>(m_TotalBytes - processed, stepSize);
        const uint64_t end = m_Threaded ? limit : ReadableEnd(processed, limit);
        if (end == processed)
            return kConversionNeedsData;
        uint64_t read = 0;
        if (!m_Source->Read(processed, end - processed, m_Buffer.data(), &read))
            return kConversionFailed;
        if (!NotifyDirectoryWhenKnown())
            return kConversionFailed;
        if (read == 0)
            return kConversionNeedsData;
        if (!m_Creator->AppendData(m_Buffer.data(), read))
            return kConversionFailed;
        processed += read;
        atomic_store_explicit(&m_ProcessedBytes, processed, Kavex::memory_order_release);
        ReleaseIncoming(SafeReleasePosition());
    }
    return kConversionDone;
}

bool ArchiveStorageConverter::FinalizeTargetArchive(uint32_t* crc)
{
    m_Incoming->NotifyWriteDone();
    m_Incoming->SetBlocking(false);
    StopThread();
    if (ConverterFlag(m_Failed) || DecompressAndStore() != kConversionDone)
        return false;

    if (m_CopyTarget != nullptr)
    {
        const bool closed = m_CopyTarget->Close();
        KAVEX_DELETE(m_CopyTarget, kMemFile);
        m_CopyTarget = nullptr;
        if (!closed)
        {
            DebugStringToFile("Failed to close archive file after conversion", 0, __FILE__, __LINE__, kLogFlagError);
            return false;
        }
        if (crc != nullptr)
            *crc = 0;
        return true;
    }
    if (m_Creator == nullptr)
        return true;
    if (!m_Source->IsDirectoryKnown())
        return false;
    const dynamic_array<ArchiveStorageHeader::Node>& nodes = m_Source->GetDirectoryInfo().nodes;
    for (size_t i = 0; i < nodes.size(); ++i)
        m_Creator->AppendRawNode(nodes[i].path, static_cast<ArchiveStorageHeader::NodeFlags>(nodes[i].flags),
                                 nodes[i].offset, nodes[i].size);
    return m_Creator->Finalize(crc);
}

// ---------------------------------------------------------------------------
// Progress

bool ArchiveStorageConverter::IsHeaderProcessed() const
{
    return ConverterFlag(m_HeaderProcessed);
}

const ArchiveStorageHeader::BlocksInfo* ArchiveStorageConverter::GetBlocksInfo() const
{
    return IsHeaderProcessed() ? &m_Source->GetBlocksInfo() : nullptr;
}

const ArchiveStorageHeader::DirectoryInfo* ArchiveStorageConverter::GetDirectoryInfo() const
{
    return IsHeaderProcessed() && m_Source->IsDirectoryKnown() ? &m_Source->GetDirectoryInfo() : nullptr;
}

uint64_t ArchiveStorageConverter::GetOriginalArchiveSize() const
{
    return IsHeaderProcessed() ? m_Source->GetHeader().size : 0;
}

uint64_t ArchiveStorageConverter::GetUncompressedArchiveSize() const
{
    if (!IsHeaderProcessed())
        return 0;
    return ArchiveStorageHeader::GetHeaderSize(m_Source->GetHeader()) +
           ArchiveStorageHeader::GetBlocksInfoSize(m_Source->GetBlocksInfo()) +
           ArchiveStorageHeader::GetDirectoryInfoSize(m_Source->GetDirectoryInfo()) +
           atomic_load_explicit(&m_TotalBytes, Kavex::memory_order_acquire);
}

uint64_t ArchiveStorageConverter::GetProcessedArchiveSize() const
{
    return atomic_load_explicit(&m_ProcessedBytes, Kavex::memory_order_acquire);
}

float ArchiveStorageConverter::GetProgress() const
{
    const uint64_t total = atomic_load_explicit(&m_TotalBytes, Kavex::memory_order_acquire);
    if (!IsHeaderProcessed() || total == 0)
        return 0.0f;
    return static_cast<float>(GetProcessedArchiveSize()) / static_cast<float>(total);
}

void ArchiveStorageConverter::SetPriority(ThreadPriority priority)
{
    m_Thread.SetPriority(priority);
}

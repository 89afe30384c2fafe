#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Compression/LzmaDecompressor.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileData.h"

namespace archive_reader_detail
{
typedef ArchiveStorageHeader ASH;

// Blocks-info records below this size are decoded on the stack.
const uint32_t kStackBlocksInfoLimit = 2000;
// The legacy "KavexWeb" stream holds 8 bytes after its 5 property bytes
// that are not part of the stream.
const uint64_t kLegacyPropertyBytes = 5;
const uint64_t kLegacyLengthFieldBytes = 8;

// How far one compressed piece may expand, so that a damaged size field is
// refused before a buffer of that size is allocated. LZ4 cannot expand more
// than 255 times (one literal-length byte per 255 bytes of match); LZMA's
// range coder reaches a few thousand for runs of one byte.
uint64_t MaxDecodedSize(CompressionType type, uint64_t storedSize)
{
    switch (type)
    {
        case kCompressionLz4:
        case kCompressionLz4HC:
            return storedSize * 255 + 64;
        case kCompressionLzma:
            return storedSize * 8192 + 65536;
        default:
            return storedSize;
    }
}

// Pieces that claim more than this are measured from their stored bytes
// before their output buffer is allocated.
const uint64_t kMeasureDecodedAbove = 1 << 20;

// The size an LZ4 block decodes to, walked from its sequences without
// decoding: a token (literal length, match length), extension bytes of 255
// for long lengths, the literals, a 16-bit match offset. The last sequence
// holds literals only. False for a block that does not parse or that
// exceeds limit.
bool Lz4DecodedSize(const uint8_t* in, size_t size, uint64_t limit, uint64_t& decoded)
{
    size_t i = 0;
    uint64_t out = 0;
    while (i < size)
    {
        const uint8_t token = in[i++];
        uint64_t literals = token >> 4;
        if (literals == 15)
        {
            uint8_t more;
            do
            {
                if (i >= size)
                    return false;
                more = in[i++];
                literals += more;
            } while (more == 255);
        }
        if (literals > size - i)
            return false;
        i += size_t(literals);
        out += literals;
        if (i == size)
            break;
        if (size - i < 2)
            return false;
        const uint32_t offset = uint32_t(in[i]) | (uint32_t(in[i + 1]) << 8);
        i += 2;
        if (offset == 0 || offset > out)
            return false;
        uint64_t match = (token & 15) + 4;
        if ((token & 15) == 15)
        {
            uint8_t more;
            do
            {
                if (i >= size)
                    return false;
                more = in[i++];
                match += more;
            } while (more == 255);
        }
        out += match;
        if (out > limit)
            return false;
    }
    decoded = out;
    return true;
}

// An LZMA stream never reaches further back than the bytes it has produced,
// so a dictionary larger than the block is memory for nothing: the size in
// the property bytes (little-endian, after the first) is cut to the block's.
void CapLzmaDictionary(uint8_t* properties, size_t available, uint32_t blockSize)
{
    if (available < 5)
        return;
    const uint32_t dictionary = uint32_t(properties[1]) | (uint32_t(properties[2]) << 8) |
                                (uint32_t(properties[3]) << 16) | (uint32_t(properties[4]) << 24);
    const uint32_t cap = std::max<uint32_t>(blockSize, 4096);
    if (dictionary <= cap)
        return;
    for (int i = 0; i < 4; ++i)
        properties[1 + i] = uint8_t(cap >> (8 * i));
}

// Whether an LZMA piece really produces at least wanted bytes, found by
// decoding it into a small window whose dictionary grows with the output:
// the memory taken follows what the bytes produce, not what a size field
// claims. Decoding stops once wanted bytes are out, so whether the piece
// carries an end mark does not matter here; the real decoding checks the
// exact size.
const size_t kMeasureWindow = 64 * 1024;

bool LzmaProducesAtLeast(uint8_t* stored, size_t size, uint64_t wanted)
{
    if (size < kLegacyPropertyBytes)
        return false;
    CapLzmaDictionary(stored, size, wanted < UINT32_MAX ? uint32_t(wanted) : UINT32_MAX);
    const LzmaDecompressor measure{uint32_t(kMeasureWindow)};
    void* state = nullptr;
    if (!measure.DecompressStreamInit(&state))
        return false;
    // On the heap: readers also run on threads with small stacks.
    uint8_t* window = static_cast<uint8_t*>(KAVEX_MALLOC_NULL(kMemTempAlloc, kMeasureWindow));
    if (window == nullptr)
    {
        measure.DecompressStreamDeinit(state);
        return false;
    }
    size_t at = 0;
    uint64_t out = 0;
    while (out < wanted)
    {
        size_t in = size - at;
        size_t made = wanted - out < kMeasureWindow ? size_t(wanted - out) : kMeasureWindow;
        if (!measure.DecompressStream(state, stored + at, &in, window, &made, false))
            break;
        at += in;
        out += made;
        if (made == 0 && in == 0)
            break; // the end mark, or the input is used up
    }
    KAVEX_FREE(kMemTempAlloc, window);
    measure.DecompressStreamDeinit(state);
    return out >= wanted;
}

// False when the stored bytes cannot decode to size bytes: beyond what the
// codec can expand them to, or, for a large piece, not what its stored
// bytes produce. An LZMA piece may have its dictionary size cut to the
// piece's size in place, which does not change what it decodes to.
bool StoredBytesMayDecodeTo(CompressionType type, uint8_t* stored, size_t storedSize, uint64_t size)
{
    if (size > MaxDecodedSize(type, storedSize))
        return false;
    if (size <= kMeasureDecodedAbove)
        return true;
    uint64_t decoded = 0;
    switch (type)
    {
        case kCompressionLz4:
        case kCompressionLz4HC:
            return Lz4DecodedSize(stored, storedSize, size, decoded) && decoded == size;
        case kCompressionLzma:
            return LzmaProducesAtLeast(stored, storedSize, size);
        default:
            return true;
    }
}

// A chunk is stored raw when its type says none or when it did not shrink.
bool IsStoredRaw(const ASH::StorageBlock& block)
{
    return block.GetCompressionType() == kCompressionNone || block.compressedSize == block.uncompressedSize;
}

void DecompressorDelete(Decompressor* decompressor)
{
    if (decompressor != nullptr)
        KAVEX_DELETE(decompressor, kMemFile);
}
} // namespace archive_reader_detail

using namespace archive_reader_detail;

ArchiveStorageReader::CachedBlock::CachedBlock()
    : blockIndex(kInvalidBlockIndex), windowStart(0xFFFFFFFFu), data(kMemFile), readers(0), busy(1), lastUse(0),
      streamContext(nullptr), input(kMemFile), inputPosition(0), inputRead(0)
{
}

ArchiveStorageReader::ArchiveStorageReader(const MemLabelId& label)
    : m_Label(label), m_RefCount(1), m_UncompressedBlockOffsets(kMemFile), m_StoredBlockOffsets(kMemFile),
      m_MaxWorkingSize(0), m_DirectoryCollector(nullptr), m_DirectoryKnown(0), m_DataOffset(0), m_UsageCount(0),
      m_SkipLegacyLengthField(false), m_CachedBlocks(kMemFile), m_UseStamp(0)
{
    for (Decompressor*& decompressor : m_Decompressors)
        decompressor = nullptr;
}

ArchiveStorageReader::~ArchiveStorageReader()
{
    if (m_DirectoryCollector != nullptr)
        KAVEX_DELETE(m_DirectoryCollector, kMemFile);
    DestroyAllCachedBlocks();
    for (Decompressor*& decompressor : m_Decompressors)
    {
        DecompressorDelete(decompressor);
        decompressor = nullptr;
    }
    if (m_UsageCount > 0)
        m_File.Close();
}

void ArchiveStorageReader::Retain()
{
    Kavex::atomic_retain(&m_RefCount);
}

void ArchiveStorageReader::Release()
{
    if (Kavex::atomic_release(&m_RefCount))
    {
        const MemLabelId label = m_Label;
        KAVEX_DELETE(this, label);
    }
}

int32_t ArchiveStorageReader::GetRefCount() const
{
    return Kavex::atomic_load_explicit(&m_RefCount, Kavex::memory_order_acquire);
}

bool ArchiveStorageReader::IsDirectoryKnown() const
{
    return Kavex::atomic_load_explicit(&m_DirectoryKnown, Kavex::memory_order_acquire) != 0;
}

uint64_t ArchiveStorageReader::GetUncompressedDataSize() const
{
    return m_UncompressedBlockOffsets.empty() ? 0 : m_UncompressedBlockOffsets.back();
}

size_t ArchiveStorageReader::GetCachedBlockCount() const
{
    Mutex::AutoLock lock(m_CacheMutex);
    return m_CachedBlocks.size();
}

int32_t ArchiveStorageReader::GetStorageUsageCount() const
{
    Mutex::AutoLock lock(m_StorageMutex);
    return m_UsageCount;
}

ArchiveStorageHeader::ReadResult ArchiveStorageReader::Initialize(const core::string& path, uint64_t archiveOffset)
{
    FileSystemEntry entry(path.c_str());
    return Initialize(entry, archiveOffset);
}

ArchiveStorageHeader::ReadResult ArchiveStorageReader::Initialize(const FileSystemEntry& entry, uint64_t archiveOffset)
{
    m_FileEntry = entry;
    if (!MakeStorageUsed())
        return ASH::kReadInvalid;

    const ASH::ReadResult result = ReadHeader(archiveOffset);
    if (result != ASH::kReadOk)
    {
        if (result == ASH::kReadInvalid)
            ErrorString(Format("Unable to read header from archive file: %s", m_FileEntry.Path()));
        MakeStorageUnused();
        return result;
    }

    BuildOffsetTables();
    return ASH::kReadOk;
}

void ArchiveStorageReader::BuildOffsetTables()
{
    const dynamic_array<ASH::StorageBlock>& blocks = m_BlocksInfo.storageBlocks;
    m_UncompressedBlockOffsets.resize_uninitialized(blocks.size() + 1);
    m_StoredBlockOffsets.resize_uninitialized(blocks.size() + 1);
    m_UncompressedBlockOffsets[0] = 0;
    m_StoredBlockOffsets[0] = 0;
    uint32_t largestChunk = 0;
    float smallestRatio = 0.0f;
    bool anyRatio = false;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        const ASH::StorageBlock& block = blocks[i];
        m_UncompressedBlockOffsets[i + 1] = m_UncompressedBlockOffsets[i] + block.uncompressedSize;
        m_StoredBlockOffsets[i + 1] = m_StoredBlockOffsets[i] + block.compressedSize;
        if (!block.IsStreamed())
            largestChunk = std::max(largestChunk, block.compressedSize);
        // A block with an empty side has no ratio: it neither divides by zero
        // nor makes the estimate infinite.
        if (block.uncompressedSize != 0 && block.compressedSize != 0)
        {
            const float ratio = float(block.compressedSize) / float(block.uncompressedSize);
            if (!anyRatio || ratio < smallestRatio)
                smallestRatio = ratio;
            anyRatio = true;
        }
    }
    if (blocks.empty())
        m_MaxWorkingSize = 0;
    else
    {
        const float estimate = float(std::max<uint32_t>(largestChunk, 65536)) / (anyRatio ? smallestRatio : 1.0f);
        m_MaxWorkingSize = estimate >= 4294967295.0f ? 0xFFFFFFFFu : uint32_t(estimate);
    }
}

ArchiveStorageHeader::ReadResult ArchiveStorageReader::ReadHeader(uint64_t archiveOffset)
{
    if (!m_File.Seek(int64_t(archiveOffset), kFileOriginBegin))
        return ASH::kReadInvalid;
    if (ASH::ReadHeaderSignature(m_File, m_Header) != ASH::kReadOk)
        return ASH::kReadInvalid;

    ASH::ReadResult result;
    bool directoryKnown = false;
    if (m_Header.signature == ASH::kSignatureArchive || m_Header.signature == ASH::kSignatureRaw)
    {
        result = ASH::ReadAll(m_File, m_Header, m_BlocksInfo, m_DirectoryInfo);
        directoryKnown = result == ASH::kReadOk;
    }
    else if (m_Header.signature == ASH::kSignatureWeb)
    {
        result = ReadHeaderAndBlocksInfo_KavexWebAndKavexRaw(m_File, m_Header, m_BlocksInfo);
        directoryKnown = false;
    }
    else
    {
        result = ASH::ReadHeader(m_File, m_Header);
        if (result != ASH::kReadOk)
            return result;
        const uint64_t blocksInfoOffset = ASH::GetBlocksInfoOffset(m_Header);
        if (blocksInfoOffset == ~uint64_t(0) ||
            !m_File.Seek(int64_t(archiveOffset + blocksInfoOffset), kFileOriginBegin))
            return ASH::kReadIncomplete;

        const CompressionType type = m_Header.GetBlocksInfoCompressionType();
        if (type == kCompressionNone)
        {
            result = ReadBlocksAndDirectory(m_File);
            directoryKnown = IsDirectoryKnown();
        }
        else
        {
            const uint32_t storedSize = m_Header.compressedBlocksInfoSize;
            const uint32_t decodedSize = m_Header.uncompressedBlocksInfoSize;
            // The record must be in the file, and decode to no more than its
            // stored bytes can, before anything is allocated for it.
            const uint64_t fileSize = m_File.Size();
            const uint64_t position = m_File.Position();
            if (position > fileSize || storedSize > fileSize - position)
                return ASH::kReadIncomplete;
            if (decodedSize > MaxDecodedSize(type, storedSize))
                return ASH::kReadInvalid;
            Decompressor* decompressor = CreateDecompressor(type, kMemTempAlloc);
            if (decompressor == nullptr)
                return ASH::kReadInvalid;

            // Small records live on the stack; the stored bytes are read and
            // measured before the decoded buffer is taken.
            uint8_t storedOnStack[kStackBlocksInfoLimit];
            uint8_t decodedOnStack[kStackBlocksInfoLimit];
            uint8_t* stored = storedSize < kStackBlocksInfoLimit
                                  ? storedOnStack
                                  : static_cast<uint8_t*>(KAVEX_MALLOC_NULL(kMemTempAlloc, storedSize));
            uint8_t* decoded = nullptr;
            result = ASH::kReadIncomplete;
            uint64_t read = 0;
            if (stored != nullptr && m_File.Read(storedSize, stored, &read) && read == storedSize)
            {
                if (!StoredBytesMayDecodeTo(type, stored, storedSize, decodedSize))
                    result = ASH::kReadInvalid;
                else
                    decoded = decodedSize < kStackBlocksInfoLimit
                                  ? decodedOnStack
                                  : static_cast<uint8_t*>(KAVEX_MALLOC_NULL(kMemTempAlloc, decodedSize));
            }
            size_t inSize = storedSize;
            size_t outSize = decodedSize;
            if (decoded != nullptr && decompressor->DecompressMemory(stored, &inSize, decoded, &outSize) &&
                outSize == decodedSize)
            {
                FileSystemEntry record =
                    MemoryFile::CreateFileSystemEntry(kMemTempAlloc, kReadPermission, decoded, decodedSize, false);
                FileAccessor recordFile;
                if (recordFile.Open(record, kReadPermission, kNormalBehavior))
                    result = ReadBlocksAndDirectory(recordFile);
                recordFile.Close();
                directoryKnown = IsDirectoryKnown();
            }
            if (decoded != nullptr && decoded != decodedOnStack)
                KAVEX_FREE(kMemTempAlloc, decoded);
            if (stored != nullptr && stored != storedOnStack)
                KAVEX_FREE(kMemTempAlloc, stored);
            KAVEX_DELETE(decompressor, kMemTempAlloc);
        }
    }
    Kavex::atomic_store_explicit(&m_DirectoryKnown, directoryKnown ? 1 : 0, Kavex::memory_order_release);
    if (result != ASH::kReadOk)
        return result;

    m_DataOffset = archiveOffset + ASH::GetDataOffset(m_Header);
    if (!m_File.Seek(int64_t(m_DataOffset), kFileOriginBegin))
        return ASH::kReadIncomplete;
    if (m_Header.signature == ASH::kSignatureWeb && !m_BlocksInfo.storageBlocks.empty() &&
        m_BlocksInfo.storageBlocks[0].compressedSize > kLegacyLengthFieldBytes)
    {
        m_BlocksInfo.storageBlocks[0].compressedSize -= uint32_t(kLegacyLengthFieldBytes);
        m_SkipLegacyLengthField = true;
    }
    return ASH::kReadOk;
}

ArchiveStorageHeader::ReadResult ArchiveStorageReader::ReadBlocksAndDirectory(FileAccessor& file)
{
    ASH::ReadResult result = ASH::ReadBlocksInfo(file, m_Header, m_BlocksInfo);
    if (result != ASH::kReadOk)
        return result;
    bool known = true;
    if (m_Header.HasBlocksAndDirectoryInfoCombined())
    {
        result = ASH::ReadDirectoryInfo(file, m_Header, m_DirectoryInfo);
        known = result == ASH::kReadOk;
    }
    Kavex::atomic_store_explicit(&m_DirectoryKnown, known ? 1 : 0, Kavex::memory_order_release);
    return result;
}

bool ArchiveStorageReader::MakeStorageUsed()
{
    Mutex::AutoLock lock(m_StorageMutex);
    if (m_UsageCount == 0 && !m_File.Open(m_FileEntry, kReadPermission, kNormalBehavior))
    {
        ErrorString(Format("Unable to open archive file: %s", m_FileEntry.Path()));
        return false;
    }
    ++m_UsageCount;
    return true;
}

void ArchiveStorageReader::MakeStorageUnused()
{
    // The blocks go while the storage lock is held: a user arriving meanwhile
    // reopens the file and fills blocks only after they are gone.
    Mutex::AutoLock lock(m_StorageMutex);
    if (m_UsageCount == 0)
        return;
    if (--m_UsageCount == 0)
    {
        m_File.Close();
        DestroyAllCachedBlocks();
    }
}

bool ArchiveStorageReader::ReadFromStorage(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    Mutex::AutoLock lock(m_StorageMutex);
    if (!m_SkipLegacyLengthField)
        return m_File.Read(m_DataOffset + position, size, buffer, bytesRead);

    // The property bytes map to themselves; everything after them sits past
    // the 8-byte field that is not part of the stream.
    uint64_t total = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    if (position < kLegacyPropertyBytes)
    {
        const uint64_t head = std::min(size, kLegacyPropertyBytes - position);
        uint64_t got = 0;
        if (!m_File.Read(m_DataOffset + position, head, out, &got))
            return false;
        total += got;
        if (got < head)
        {
            *bytesRead = total;
            return true;
        }
        position += head;
        size -= head;
        out += head;
    }
    if (size > 0)
    {
        uint64_t got = 0;
        if (!m_File.Read(m_DataOffset + position + kLegacyLengthFieldBytes, size, out, &got))
            return false;
        total += got;
    }
    *bytesRead = total;
    return true;
}

bool ArchiveStorageReader::Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    const uint64_t total = GetUncompressedDataSize();
    // The end of the stream is a place a read may start at (the end of the
    // last node): it delivers nothing. Past it there is nothing to read.
    if (offset > total)
        return false;
    if (offset == total)
    {
        *bytesRead = 0;
        return true;
    }

    const dynamic_array<uint64_t>& starts = m_UncompressedBlockOffsets;
    const uint32_t blockCount = uint32_t(m_BlocksInfo.storageBlocks.size());
    uint32_t index = uint32_t(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t done = 0;
    for (; index < blockCount && done < size; ++index)
    {
        const uint64_t blockStart = starts[index];
        const uint64_t blockSize = starts[index + 1] - blockStart;
        const uint64_t inBlock = done == 0 ? offset - blockStart : 0;
        const uint64_t want = std::min(size - done, blockSize - inBlock);
        if (want == 0)
            continue; // an empty block
        uint64_t got = 0;
        if (!ReadBlock(index, inBlock, want, out + done, &got))
            return false;
        done += got;
        if (got < want)
            return false; // the block holds fewer bytes than it declares
    }

    if (done > 0 && !IsDirectoryKnown())
        TryToReadDirectoryFromBlockData(offset, buffer, done);
    *bytesRead = done;
    return true;
}

bool ArchiveStorageReader::ReadBlock(uint32_t index, uint64_t offsetInBlock, uint64_t size, uint8_t* buffer,
                                     uint64_t* bytesRead)
{
    const ASH::StorageBlock& info = m_BlocksInfo.storageBlocks[index];
    if (info.GetCompressionType() == kCompressionNone || (!info.IsStreamed() && IsStoredRaw(info)))
        return ReadFromStorage(m_StoredBlockOffsets[index] + offsetInBlock, size, buffer, bytesRead);

    CacheResult fill = kCacheDataAvailable;
    CachedBlock* block = AcquireCachedBlock(index, offsetInBlock);
    if (block == nullptr && !info.IsStreamed() && offsetInBlock == 0 && size == info.uncompressedSize)
    {
        // A read of a whole chunk that no cached block holds decodes straight
        // into the caller's buffer: caching it would only add a copy, since
        // the reader that asked for all of it will not ask again.
        fill = DecodeChunkInto(index, buffer);
        *bytesRead = fill == kCacheDataAvailable ? size : 0;
        return fill == kCacheDataAvailable;
    }
    if (block == nullptr)
        block = AcquireAndPrefillUnusedBlock(index, &fill);
    if (block == nullptr)
    {
        *bytesRead = 0;
        return fill >= 0;
    }

    uint64_t copied = 0;
    while (copied < size)
    {
        const uint64_t want = offsetInBlock + copied;
        const uint64_t windowEnd = uint64_t(block->windowStart) + block->data.size();
        if (want >= windowEnd)
        {
            // Only a streamed block moves its window; a chunk holds it all.
            if (!info.IsStreamed())
                break;
            fill = FillStreamCachedBlock(block);
            if (fill != kCacheDataAvailable)
                break;
            continue;
        }
        if (want < block->windowStart)
            break; // cannot happen: acquisition checks the window start
        const uint64_t n = std::min(size - copied, windowEnd - want);
        memcpy(buffer + copied, block->data.data() + (want - block->windowStart), size_t(n));
        copied += n;
    }
    ReleaseCachedBlock(block);
    *bytesRead = copied;
    return fill >= 0;
}

ArchiveStorageReader::CachedBlock* ArchiveStorageReader::AcquireCachedBlock(uint32_t index, uint64_t offsetInBlock)
{
    const bool streamed = m_BlocksInfo.storageBlocks[index].IsStreamed();
    m_CacheMutex.Lock();
    for (size_t i = 0; i < m_CachedBlocks.size(); ++i)
    {
        CachedBlock* block = m_CachedBlocks[i];
        if (block->blockIndex != index)
            continue;
        if (!streamed)
        {
            // The reader keeps the block from being re-assigned while its
            // fill is awaited.
            Kavex::atomic_fetch_add_explicit(&block->readers, 1, Kavex::memory_order_seq_cst);
            if (Kavex::atomic_load_explicit(&block->busy, Kavex::memory_order_seq_cst) != 0)
            {
                m_CacheMutex.Unlock();
                while (Kavex::atomic_load_explicit(&block->busy, Kavex::memory_order_seq_cst) != 0)
                    Thread::Sleep(0.0005);
                m_CacheMutex.Lock();
                if (block->blockIndex != index)
                {
                    // The fill failed and the block went back to no block.
                    Kavex::atomic_fetch_sub_explicit(&block->readers, 1, Kavex::memory_order_seq_cst);
                    m_CacheMutex.Unlock();
                    return nullptr;
                }
            }
            block->lastUse = ++m_UseStamp;
            m_CacheMutex.Unlock();
            return block;
        }

        int32_t expected = 0;
        if (Kavex::atomic_compare_exchange_strong_explicit(&block->busy, &expected, 1, Kavex::memory_order_seq_cst,
                                                           Kavex::memory_order_seq_cst))
        {
            if (block->windowStart <= offsetInBlock &&
                offsetInBlock <= uint64_t(block->windowStart) + block->data.size())
            {
                Kavex::atomic_fetch_add_explicit(&block->readers, 1, Kavex::memory_order_seq_cst);
                block->lastUse = ++m_UseStamp;
                m_CacheMutex.Unlock();
                return block;
            }
            Kavex::atomic_store_explicit(&block->busy, 0, Kavex::memory_order_seq_cst);
        }
    }
    m_CacheMutex.Unlock();
    return nullptr;
}

ArchiveStorageReader::CachedBlock* ArchiveStorageReader::AcquireAndPrefillUnusedBlock(uint32_t index,
                                                                                      CacheResult* fillResult)
{
    CachedBlock* chosen = nullptr;
    {
        Mutex::AutoLock lock(m_CacheMutex);
        for (size_t i = 0; i < m_CachedBlocks.size(); ++i)
        {
            CachedBlock* block = m_CachedBlocks[i];
            int32_t expected = 0;
            if (!Kavex::atomic_compare_exchange_strong_explicit(&block->busy, &expected, 1, Kavex::memory_order_seq_cst,
                                                                Kavex::memory_order_seq_cst))
                continue;
            if (Kavex::atomic_load_explicit(&block->readers, Kavex::memory_order_seq_cst) != 0 ||
                (chosen != nullptr && block->lastUse >= chosen->lastUse))
            {
                Kavex::atomic_store_explicit(&block->busy, 0, Kavex::memory_order_seq_cst);
                continue;
            }
            if (chosen != nullptr)
                Kavex::atomic_store_explicit(&chosen->busy, 0, Kavex::memory_order_seq_cst);
            chosen = block;
        }
        if (chosen == nullptr)
        {
            chosen = KAVEX_NEW(CachedBlock, kMemFile)();
            m_CachedBlocks.push_back(chosen);
        }
        ReinitCachedBlock(chosen, index);
        Kavex::atomic_store_explicit(&chosen->readers, 1, Kavex::memory_order_seq_cst);
    }

    const bool streamed = m_BlocksInfo.storageBlocks[index].IsStreamed();
    const CacheResult result = streamed ? FillStreamCachedBlock(chosen) : FillChunkCachedBlock(chosen);
    *fillResult = result;
    const bool ok = streamed ? result >= 0 : result == kCacheDataAvailable;
    if (!ok)
    {
        Mutex::AutoLock lock(m_CacheMutex);
        // A block of no block keeps no stream context: nothing would know
        // which decompressor ends it.
        if (chosen->streamContext != nullptr)
        {
            if (Decompressor* decompressor = GetDecompressor(m_BlocksInfo.storageBlocks[index].GetCompressionType()))
                decompressor->DecompressStreamDeinit(chosen->streamContext);
            chosen->streamContext = nullptr;
        }
        chosen->blockIndex = kInvalidBlockIndex;
        chosen->data.clear();
        Kavex::atomic_fetch_sub_explicit(&chosen->readers, 1, Kavex::memory_order_seq_cst);
        Kavex::atomic_store_explicit(&chosen->busy, 0, Kavex::memory_order_seq_cst);
        // A short chunk is a damaged archive, not an end of data.
        if (!streamed && result == kCacheEndOfData)
            *fillResult = kCacheReadFailed;
        return nullptr;
    }
    if (!streamed)
        Kavex::atomic_store_explicit(&chosen->busy, 0, Kavex::memory_order_seq_cst);
    return chosen;
}

void ArchiveStorageReader::ReinitCachedBlock(CachedBlock* block, uint32_t index)
{
    const ASH::StorageBlock& next = m_BlocksInfo.storageBlocks[index];
    if (block->streamContext != nullptr && block->blockIndex != kInvalidBlockIndex)
    {
        const ASH::StorageBlock& previous = m_BlocksInfo.storageBlocks[block->blockIndex];
        if (!next.IsStreamed() || next.GetCompressionType() != previous.GetCompressionType())
        {
            if (Decompressor* decompressor = GetDecompressor(previous.GetCompressionType()))
                decompressor->DecompressStreamDeinit(block->streamContext);
            block->streamContext = nullptr;
        }
    }
    block->blockIndex = index;
    block->windowStart = 0;
    block->data.resize_uninitialized(0);
    if (next.IsStreamed() && next.GetCompressionType() != kCompressionNone)
    {
        Decompressor* decompressor = GetDecompressor(next.GetCompressionType());
        if (decompressor == nullptr || !decompressor->DecompressStreamInit(&block->streamContext))
        {
            if (decompressor != nullptr && block->streamContext != nullptr)
                decompressor->DecompressStreamDeinit(block->streamContext);
            block->streamContext = nullptr;
        }
    }
    block->input.resize_uninitialized(0);
    block->inputPosition = 0;
    block->inputRead = 0;
    block->lastUse = ++m_UseStamp;
}

void ArchiveStorageReader::ReleaseCachedBlock(CachedBlock* block)
{
    const bool streamed = m_BlocksInfo.storageBlocks[block->blockIndex].IsStreamed();
    Kavex::atomic_fetch_sub_explicit(&block->readers, 1, Kavex::memory_order_seq_cst);
    if (streamed)
        Kavex::atomic_store_explicit(&block->busy, 0, Kavex::memory_order_seq_cst);
}

void ArchiveStorageReader::DestroyCachedBlock(CachedBlock* block)
{
    if (block->streamContext != nullptr && block->blockIndex != kInvalidBlockIndex)
    {
        const CompressionType type = m_BlocksInfo.storageBlocks[block->blockIndex].GetCompressionType();
        if (Decompressor* decompressor = GetDecompressor(type))
            decompressor->DecompressStreamDeinit(block->streamContext);
    }
    KAVEX_DELETE(block, kMemFile);
}

void ArchiveStorageReader::DestroyAllCachedBlocks()
{
    Mutex::AutoLock lock(m_CacheMutex);
    for (CachedBlock* block : m_CachedBlocks)
        DestroyCachedBlock(block);
    m_CachedBlocks.clear();
}

Decompressor* ArchiveStorageReader::GetDecompressor(CompressionType type)
{
    // A type the table has no slot for cannot be decoded: the factory says so.
    if (uint32_t(type) >= sizeof(m_Decompressors) / sizeof(m_Decompressors[0]))
        return CreateDecompressor(type, kMemFile);
    Mutex::AutoLock lock(m_DecompressorMutex);
    if (m_Decompressors[type] == nullptr)
        m_Decompressors[type] = CreateDecompressor(type, kMemFile);
    return m_Decompressors[type];
}

ArchiveStorageReader::CacheResult ArchiveStorageReader::ReadStoredBytes(uint64_t position, uint32_t size,
                                                                        dynamic_array<uint8_t>& into)
{
    // The buffer grows with the bytes that actually arrive, at most doubling,
    // so a forged stored size costs no more memory than the file holds.
    into.resize_uninitialized(0);
    uint64_t done = 0;
    while (done < size)
    {
        const uint64_t step = std::min<uint64_t>(size - done, std::max<uint64_t>(done, kStreamBufferSize));
        into.resize_uninitialized(size_t(done + step));
        uint64_t read = 0;
        if (!ReadFromStorage(position + done, step, into.data() + done, &read))
            return kCacheReadFailed;
        done += read;
        if (read < step)
        {
            into.resize_uninitialized(size_t(done));
            return kCacheEndOfData;
        }
    }
    return kCacheDataAvailable;
}

ArchiveStorageReader::CacheResult ArchiveStorageReader::FillChunkCachedBlock(CachedBlock* block)
{
    const ASH::StorageBlock& info = m_BlocksInfo.storageBlocks[block->blockIndex];
    const uint64_t storedAt = m_StoredBlockOffsets[block->blockIndex];
    if (IsStoredRaw(info))
    {
        const CacheResult read = ReadStoredBytes(storedAt, info.compressedSize, block->data);
        if (read != kCacheDataAvailable)
            return read;
        block->windowStart = 0;
        return kCacheDataAvailable;
    }

    Decompressor* decompressor = GetDecompressor(info.GetCompressionType());
    if (decompressor == nullptr)
        return kCacheDecompressionFailed;
    // The stored bytes come first: they are bounded by the file, and bound in
    // turn what the chunk may decode to.
    if (info.uncompressedSize > MaxDecodedSize(info.GetCompressionType(), info.compressedSize))
        return kCacheDecompressionFailed;
    const CacheResult read = ReadStoredBytes(storedAt, info.compressedSize, block->input);
    if (read != kCacheDataAvailable)
        return read;
    if (!StoredBytesMayDecodeTo(info.GetCompressionType(), block->input.data(), block->input.size(),
                                info.uncompressedSize))
        return kCacheDecompressionFailed;
    block->data.resize_uninitialized(info.uncompressedSize);
    size_t inSize = info.compressedSize;
    size_t outSize = info.uncompressedSize;
    if (!decompressor->DecompressMemory(block->input.data(), &inSize, block->data.data(), &outSize) ||
        outSize != info.uncompressedSize)
        return kCacheDecompressionFailed;
    block->windowStart = 0;
    return kCacheDataAvailable;
}

ArchiveStorageReader::CacheResult ArchiveStorageReader::DecodeChunkInto(uint32_t index, uint8_t* destination)
{
    const ASH::StorageBlock& info = m_BlocksInfo.storageBlocks[index];
    Decompressor* decompressor = GetDecompressor(info.GetCompressionType());
    if (decompressor == nullptr)
        return kCacheDecompressionFailed;
    if (info.uncompressedSize > MaxDecodedSize(info.GetCompressionType(), info.compressedSize))
        return kCacheDecompressionFailed;
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    CacheResult result = ReadStoredBytes(m_StoredBlockOffsets[index], info.compressedSize, stored);
    if (result == kCacheEndOfData)
        result = kCacheReadFailed; // a short chunk is a damaged archive
    if (result != kCacheDataAvailable)
        return result;
    size_t inSize = info.compressedSize;
    size_t outSize = info.uncompressedSize;
    if (!decompressor->DecompressMemory(stored.data(), &inSize, destination, &outSize) ||
        outSize != info.uncompressedSize)
        return kCacheDecompressionFailed;
    return kCacheDataAvailable;
}

ArchiveStorageReader::CacheResult ArchiveStorageReader::FillStreamCachedBlock(CachedBlock* block)
{
    const ASH::StorageBlock& info = m_BlocksInfo.storageBlocks[block->blockIndex];
    Decompressor* decompressor = GetDecompressor(info.GetCompressionType());
    if (decompressor == nullptr || block->streamContext == nullptr)
        return kCacheDecompressionFailed;

    block->windowStart += uint32_t(block->data.size());
    const uint32_t windowSize = std::min<uint32_t>(kStreamBufferSize, info.uncompressedSize - block->windowStart);
    const bool windowEndsBlock = uint64_t(block->windowStart) + windowSize == info.uncompressedSize;
    block->data.resize_uninitialized(windowSize);
    const uint64_t storedAt = m_StoredBlockOffsets[block->blockIndex];

    CacheResult result = kCacheDataAvailable;
    uint32_t produced = 0;
    while (produced < windowSize)
    {
        if (block->inputPosition == block->input.size() && block->inputRead < info.compressedSize)
        {
            const uint32_t step = std::min<uint32_t>(kStreamBufferSize, info.compressedSize - block->inputRead);
            block->input.resize_uninitialized(step);
            uint64_t read = 0;
            if (!ReadFromStorage(storedAt + block->inputRead, step, block->input.data(), &read))
            {
                result = kCacheReadFailed;
                break;
            }
            block->input.resize_uninitialized(size_t(read));
            if (block->inputRead == 0 && info.GetCompressionType() == kCompressionLzma)
                CapLzmaDictionary(block->input.data(), block->input.size(), info.uncompressedSize);
            block->inputRead += uint32_t(read);
            block->inputPosition = 0;
        }
        const bool allInput = block->inputRead == info.compressedSize;
        const size_t available = block->input.size() - block->inputPosition;
        size_t inSize = available;
        size_t outSize = windowSize - produced;
        // The stream must end exactly at the block's end: say so only for the
        // window that reaches it, once every stored byte has been handed in.
        if (!decompressor->DecompressStream(block->streamContext, block->input.data() + block->inputPosition, &inSize,
                                            block->data.data() + produced, &outSize, windowEndsBlock && allInput))
        {
            result = kCacheDecompressionFailed;
            break;
        }
        block->inputPosition += uint32_t(inSize);
        produced += uint32_t(outSize);
        if (inSize == 0 && outSize == 0)
        {
            result = kCacheEndOfData;
            break;
        }
    }
    block->data.resize_uninitialized(produced);
    return result;
}

void ArchiveStorageReader::TryToReadDirectoryFromBlockData(uint64_t offset, const void* bytes, uint64_t count)
{
    Mutex::AutoLock lock(m_DirectoryMutex);
    if (IsDirectoryKnown())
        return;
    if (offset == 0 && m_DirectoryCollector == nullptr)
    {
        MemoryFileData* data = KAVEX_NEW(SingleBlockMemoryFileData,
                                         kMemTempAlloc)(kMemTempAlloc, const_cast<void*>(bytes), size_t(count), false);
        MemoryFile file(kMemTempAlloc, data, kReadPermission);
        data->Release();
        if (TryReadDirectoryInfoFromFile(file))
            return;
    }

    if (m_DirectoryCollector == nullptr)
        m_DirectoryCollector = KAVEX_NEW(MemoryFile, kMemFile)(kMemFile, nullptr, kReadWritePermission);
    const uint64_t collected = m_DirectoryCollector->Size();
    if (offset != collected)
        return; // already held, or a gap that could not be filled
    uint64_t written = 0;
    m_DirectoryCollector->Write(offset, count, bytes, &written);
    if (TryReadDirectoryInfoFromFile(*m_DirectoryCollector))
    {
        KAVEX_DELETE(m_DirectoryCollector, kMemFile);
        m_DirectoryCollector = nullptr;
    }
}

bool ArchiveStorageReader::TryReadDirectoryInfoFromFile(IFile& file)
{
    FileSystemEntry entry = CreateFileSystemEntryFromFile(&file, kMemTempAlloc, false);
    FileAccessor accessor;
    bool ok = false;
    if (accessor.Open(entry, kReadPermission, kNormalBehavior) && accessor.Seek(0, kFileOriginBegin))
    {
        ASH::DirectoryInfo directory;
        if (ASH::ReadDirectoryInfo(accessor, m_Header, directory) == ASH::kReadOk)
        {
            m_DirectoryInfo.nodes.swap(directory.nodes);
            ok = true;
        }
    }
    accessor.Close();
    if (ok)
        Kavex::atomic_store_explicit(&m_DirectoryKnown, 1, Kavex::memory_order_release);
    return ok;
}

const ArchiveStorageHeader::Node* ArchiveStorageReader::FindNode(const char* path) const
{
    for (const ASH::Node& node : m_DirectoryInfo.nodes)
        if (node.path == path)
            return &node;
    return nullptr;
}

bool ArchiveStorageReader::Enumerate(const char* prefix, dynamic_array<FileEntryInfo>* list,
                                     FileEnumerationFlag flags) const
{
    if (list == nullptr)
        return false;
    const size_t prefixLength = prefix != nullptr ? strlen(prefix) : 0;
    bool matched = false;
    for (const ASH::Node& node : m_DirectoryInfo.nodes)
    {
        if (prefixLength != 0 && strncmp(node.path.c_str(), prefix, prefixLength) != 0)
        {
            if (matched)
                return true;
            continue;
        }
        matched = true;
        FileEntryInfo info;
        const size_t length = std::min(node.path.size(), kMaxPathLength);
        memcpy(info.m_path, node.path.c_str(), length);
        info.m_path[length] = 0;
        info.m_lastModified = DateTime();
        info.m_isDir = false;
        info.m_isSymLink = false;
        info.m_isHidden = false;
        const bool isDir = (node.flags & ASH::kNodeDirectory) != 0;
        const core::string name = GetLastPathNameComponent(node.path);
        if (!IsSkippedByEnumerationFlags(name.c_str(), isDir, false, flags))
            list->push_back(info);
    }
    return true;
}

bool ArchiveStorageReader::HasStreamBlocks() const
{
    for (const ASH::StorageBlock& block : m_BlocksInfo.storageBlocks)
        if (block.IsStreamed() && block.GetCompressionType() != kCompressionNone)
            return true;
    return false;
}

#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"

namespace archive_creator_detail
{
typedef ArchiveStorageHeader ASH;

const uint32_t kCopyPieceSize = 32768;
const uint32_t kLowFlagBits = 0x7F; // compression type and the combined bit

core::string TemporaryPathOf(const core::string& path)
{
    return path + ".tmp";
}
} // namespace archive_creator_detail

using namespace archive_creator_detail;

ArchiveStorageCreator::ArchiveStorageCreator()
    : m_ArchivePath(kMemFile), m_TotalUncompressed(0), m_TotalStored(0), m_Crc(0), m_Level(kCompressionLevelMaximum),
      m_ChunkSize(0xFFFFFFFFu), m_Compressor(nullptr), m_StreamContext(nullptr), m_Pending(kMemFile),
      m_PendingBorrowed(nullptr), m_PendingBorrowedSize(0), m_CompressedBuffer(kMemFile), m_BlockOpen(false)
{
    m_CurrentBlock.uncompressedSize = 0;
    m_CurrentBlock.compressedSize = 0;
    m_CurrentBlock.flags = 0;
}

ArchiveStorageCreator::~ArchiveStorageCreator()
{
    ReleaseCompressor();
}

void ArchiveStorageCreator::ReleaseCompressor()
{
    if (m_Compressor != nullptr)
    {
        if (m_StreamContext != nullptr)
            m_Compressor->CompressStreamDeinit(m_StreamContext);
        KAVEX_DELETE(m_Compressor, kMemFile);
    }
    m_Compressor = nullptr;
    m_StreamContext = nullptr;
}

bool ArchiveStorageCreator::BlocksInfoAtStart() const
{
    return (m_Header.flags & ASH::kArchiveBlocksInfoAtTheEnd) == 0;
}

bool ArchiveStorageCreator::ReserveHeader()
{
    return m_File.SetLength(ASH::GetHeaderSize(m_Header)) && m_File.Seek(0, kFileOriginEnd);
}

bool ArchiveStorageCreator::Initialize(const core::string& path, bool blocksInfoAtStart)
{
    m_File.Close();
    m_ArchivePath = path;
    m_NodeIndexByPath.clear();
    m_Header = ASH::Header();
    m_BlocksInfo.storageBlocks.clear();
    memset(m_BlocksInfo.dataHash, 0, sizeof(m_BlocksInfo.dataHash));
    m_DirectoryInfo.nodes.clear();
    m_TotalUncompressed = 0;
    m_TotalStored = 0;
    m_Pending.resize_uninitialized(0);
    m_PendingBorrowed = nullptr;
    m_PendingBorrowedSize = 0;
    m_BlockOpen = false;
    if (!blocksInfoAtStart)
        m_Header.flags |= ASH::kArchiveBlocksInfoAtTheEnd;
    m_Crc = blocksInfoAtStart ? CRCBegin() : 0;

    const core::string openedPath = blocksInfoAtStart ? TemporaryPathOf(path) : path;
    if (!m_File.Open(openedPath.c_str(), kWritePermission, kNormalBehavior))
    {
        ErrorString(Format("Unable to open archive file for writing: '%s'", openedPath.c_str()));
        return false;
    }
    if (!blocksInfoAtStart && !ReserveHeader())
    {
        ErrorString(Format("Unable to reserve header in the archive file: '%s'", m_ArchivePath.c_str()));
        return false;
    }
    return true;
}

bool ArchiveStorageCreator::BeginBlock(CompressionType type, CompressionLevel level, uint32_t chunkSize)
{
    if (chunkSize == 0)
        return false;
    return BeginAnyBlock(false, type, level, chunkSize);
}

bool ArchiveStorageCreator::BeginStreamBlock(CompressionType type, CompressionLevel level)
{
    return BeginAnyBlock(true, type, level, 0xFFFFFFFFu);
}

bool ArchiveStorageCreator::BeginAnyBlock(bool streamed, CompressionType type, CompressionLevel level,
                                          uint32_t chunkSize)
{
    if (m_BlockOpen && !StoreCurrentBlock(true))
        return false;

    if (m_Compressor != nullptr)
    {
        if (m_Compressor->GetType() != type)
            ReleaseCompressor();
        else if (m_StreamContext != nullptr)
        {
            // The next stream starts afresh at its own level.
            m_Compressor->CompressStreamDeinit(m_StreamContext);
            m_StreamContext = nullptr;
        }
    }

    m_ChunkSize = chunkSize;
    m_Level = level;
    if (type != kCompressionNone && m_Compressor == nullptr)
    {
        m_Compressor = CreateCompressor(type, kMemFile);
        if (m_Compressor == nullptr)
            return false;
    }
    if (streamed && m_Compressor != nullptr && m_StreamContext == nullptr &&
        !m_Compressor->CompressStreamInit(&m_StreamContext, level))
    {
        m_StreamContext = nullptr;
        return false;
    }

    m_CurrentBlock.uncompressedSize = 0;
    m_CurrentBlock.compressedSize = 0;
    m_CurrentBlock.flags =
        uint16_t((streamed ? ASH::kStorageBlockStreamed : 0) | (type & ASH::kStorageBlockCompressionTypeMask));
    m_BlockOpen = true;
    return true;
}

bool ArchiveStorageCreator::CheckBlockIsInitialized() const
{
    if (m_BlockOpen)
        return true;
    ErrorString(Format("BeginBlock must be called before adding any data to the archive '%s'!", m_ArchivePath.c_str()));
    return false;
}

bool ArchiveStorageCreator::AppendRawNode(const core::string& path, ArchiveStorageHeader::NodeFlags flags,
                                          uint64_t offset, uint64_t size)
{
    std::pair<NodeIndexMap::iterator, bool> entered =
        m_NodeIndexByPath.insert(std::make_pair(path, uint32_t(m_DirectoryInfo.nodes.size())));
    if (!entered.second)
    {
        ErrorString(Format("Node '%s' already exists in the archive", path.c_str()));
        return false;
    }
    // Compared by distance from the lower start, so that ranges near the top
    // of the offsets cannot wrap into an overlap or out of one. A zero-size
    // range overlaps nothing.
    for (const ASH::Node& node : m_DirectoryInfo.nodes)
    {
        const bool overlaps = node.offset < offset ? offset - node.offset < node.size && size != 0
                                                   : node.offset - offset < size && node.size != 0;
        if (overlaps)
        {
            ErrorString(
                Format("Node '%s' overlaps with existing node '%s' in the archive", path.c_str(), node.path.c_str()));
            return false;
        }
    }
    ASH::Node node;
    node.offset = offset;
    node.size = size;
    node.flags = flags;
    node.path = path;
    m_DirectoryInfo.nodes.push_back(node);
    return true;
}

bool ArchiveStorageCreator::AppendNode(const core::string& path, ArchiveStorageHeader::NodeFlags flags, uint64_t size)
{
    uint64_t offset = 0;
    if (!m_DirectoryInfo.nodes.empty())
        offset = m_DirectoryInfo.nodes.back().offset + m_DirectoryInfo.nodes.back().size;
    return AppendRawNode(path, flags, offset, size);
}

bool ArchiveStorageCreator::AppendData(const core::string& path, ArchiveStorageHeader::NodeFlags flags,
                                       const void* bytes, uint64_t size)
{
    return AppendNode(path, flags, size) && AppendData(bytes, size);
}

bool ArchiveStorageCreator::AppendData(const void* bytes, uint64_t size)
{
    if (!CheckBlockIsInitialized())
        return false;
    const uint8_t* in = static_cast<const uint8_t*>(bytes);
    if ((m_CurrentBlock.flags & ASH::kStorageBlockStreamed) != 0)
    {
        if (!m_Pending.empty())
        {
            ErrorString("Compression buffer must not be used for the streamed block!");
            return false;
        }
        m_PendingBorrowed = in;
        m_PendingBorrowedSize = size_t(size);
        const bool stored = StoreStream(false);
        m_PendingBorrowed = nullptr;
        m_PendingBorrowedSize = 0;
        return stored;
    }

    uint64_t left = size;
    while (left > 0)
    {
        const uint64_t n = std::min<uint64_t>(left, m_ChunkSize - m_Pending.size());
        if (m_Pending.empty() && n == m_ChunkSize)
        {
            // A whole chunk of the caller's bytes is stored without a copy.
            m_PendingBorrowed = in;
            m_PendingBorrowedSize = size_t(n);
            const bool stored = StoreChunk();
            m_PendingBorrowed = nullptr;
            m_PendingBorrowedSize = 0;
            if (!stored)
                return false;
        }
        else
        {
            m_Pending.insert(m_Pending.end(), in, in + n);
            if (m_Pending.size() == m_ChunkSize && !StoreChunk())
                return false;
        }
        in += n;
        left -= n;
    }
    return true;
}

bool ArchiveStorageCreator::StoreChunk()
{
    const uint8_t* bytes = m_PendingBorrowed != nullptr ? m_PendingBorrowed : m_Pending.data();
    const size_t size = m_PendingBorrowed != nullptr ? m_PendingBorrowedSize : m_Pending.size();
    if (size == 0)
        return true;
    if (BlocksInfoAtStart())
        m_Crc = CRCFeed(m_Crc, bytes, size);

    CompressionType used = kCompressionNone;
    const uint8_t* stored = bytes;
    size_t storedSize = size;
    if (m_Compressor != nullptr)
    {
        // Room for the input's size only: output that does not shrink is not
        // worth keeping, and the chunk is stored raw instead.
        m_CompressedBuffer.resize_uninitialized(size);
        size_t compressedSize = size;
        if (m_Compressor->CompressMemory(bytes, size, m_CompressedBuffer.data(), &compressedSize, m_Level) &&
            compressedSize < size)
        {
            used = m_Compressor->GetType();
            stored = m_CompressedBuffer.data();
            storedSize = compressedSize;
        }
    }

    uint64_t written = 0;
    if (!m_File.Write(storedSize, stored, &written) || written != storedSize)
    {
        ErrorString(Format("Failed to write compressed chunk to the archive '%s'!", m_ArchivePath.c_str()));
        return false;
    }
    m_TotalUncompressed += size;
    m_TotalStored += storedSize;
    ASH::StorageBlock block = m_CurrentBlock;
    block.uncompressedSize = uint32_t(size);
    block.compressedSize = uint32_t(storedSize);
    block.flags = uint16_t((block.flags & ~ASH::kStorageBlockCompressionTypeMask) | used);
    m_BlocksInfo.storageBlocks.push_back(block);
    m_CurrentBlock.uncompressedSize = 0;
    m_CurrentBlock.compressedSize = 0;
    m_Pending.resize_uninitialized(0);
    return true;
}

bool ArchiveStorageCreator::StoreStream(bool final)
{
    const uint8_t* bytes = m_PendingBorrowed != nullptr ? m_PendingBorrowed : m_Pending.data();
    size_t size = m_PendingBorrowed != nullptr ? m_PendingBorrowedSize : m_Pending.size();
    if (size == 0 && !final)
        return true;

    // A streamed block's size is a 32-bit field: a block that would grow past
    // it is closed at exactly the largest size and the rest begins the next
    // block of the same kind.
    while (uint64_t(m_CurrentBlock.uncompressedSize) + size > kMaxStreamBlockSize)
    {
        const size_t first = size_t(kMaxStreamBlockSize - m_CurrentBlock.uncompressedSize);
        if (!StoreStreamBytes(bytes, first, true))
            return false;
        bytes += first;
        size -= first;
        if (m_Compressor != nullptr)
        {
            if (m_StreamContext != nullptr)
                m_Compressor->CompressStreamDeinit(m_StreamContext);
            m_StreamContext = nullptr;
            if (!m_Compressor->CompressStreamInit(&m_StreamContext, m_Level))
            {
                m_StreamContext = nullptr;
                return false;
            }
        }
    }
    const bool stored = StoreStreamBytes(bytes, size, final);
    m_Pending.resize_uninitialized(0);
    return stored;
}

bool ArchiveStorageCreator::StoreStreamBytes(const uint8_t* bytes, size_t size, bool final)
{
    if (BlocksInfoAtStart())
        m_Crc = CRCFeed(m_Crc, bytes, size);

    uint64_t storedNow = 0;
    if (m_Compressor != nullptr)
    {
        m_CompressedBuffer.resize_uninitialized(kStreamBufferSize);
        size_t consumed = 0;
        for (;;)
        {
            size_t inSize = size - consumed;
            size_t outSize = kStreamBufferSize;
            const bool finish = final && inSize == 0;
            if (!m_Compressor->CompressStream(m_StreamContext, bytes + consumed, &inSize, m_CompressedBuffer.data(),
                                              &outSize, finish))
            {
                ErrorString(Format("Failed to compress stream when creating archive '%s'!", m_ArchivePath.c_str()));
                return false;
            }
            consumed += inSize;
            if (outSize > 0)
            {
                uint64_t written = 0;
                if (!m_File.Write(outSize, m_CompressedBuffer.data(), &written) || written != outSize)
                {
                    ErrorString(
                        Format("Failed to write compressed stream to the archive '%s'!", m_ArchivePath.c_str()));
                    return false;
                }
                storedNow += outSize;
            }
            if (consumed == size && (!final || (outSize == 0 && inSize == 0)))
                break;
        }
    }
    else if (size > 0)
    {
        uint64_t written = 0;
        if (!m_File.Write(size, bytes, &written) || written != size)
        {
            ErrorString(Format("Failed to write compressed stream to the archive '%s'!", m_ArchivePath.c_str()));
            return false;
        }
        storedNow = size;
    }

    m_TotalUncompressed += size;
    m_TotalStored += storedNow;
    m_CurrentBlock.uncompressedSize += uint32_t(size);
    m_CurrentBlock.compressedSize += uint32_t(storedNow);
    if (final && m_CurrentBlock.uncompressedSize > 0)
    {
        m_BlocksInfo.storageBlocks.push_back(m_CurrentBlock);
        m_CurrentBlock.uncompressedSize = 0;
        m_CurrentBlock.compressedSize = 0;
    }
    return true;
}

bool ArchiveStorageCreator::StoreCurrentBlock(bool final)
{
    if (!CheckBlockIsInitialized())
        return false;
    if ((m_CurrentBlock.flags & ASH::kStorageBlockStreamed) != 0)
        return StoreStream(final);
    return StoreChunk();
}

bool ArchiveStorageCreator::AppendDataFromFile(const core::string& sourcePath, const core::string& nodePath,
                                               ArchiveStorageHeader::NodeFlags flags)
{
    if (!CheckBlockIsInitialized())
        return false;
    if (IsDirectoryCreated(sourcePath))
        return AppendNode(nodePath, ArchiveStorageHeader::NodeFlags(flags | ASH::kNodeDirectory), 0);

    const uint64_t size = GetFileLength(sourcePath);
    if (!AppendNode(nodePath, flags, size))
        return false;
    FileAccessor source;
    if (!source.Open(sourcePath.c_str(), kReadPermission, kNormalBehavior))
        return false;
    if (size == 0)
        return true;

    const bool streamed = (m_CurrentBlock.flags & ASH::kStorageBlockStreamed) != 0;
    const uint64_t step = streamed ? kStreamBufferSize : m_ChunkSize;
    uint64_t left = size;
    while (left > 0)
    {
        const uint64_t n = std::min<uint64_t>(left, step - m_Pending.size());
        const size_t at = m_Pending.size();
        m_Pending.resize_uninitialized(at + size_t(n));
        uint64_t read = 0;
        if (!source.Read(n, m_Pending.data() + at, &read) || read != n)
        {
            ErrorString(Format("Failed to read data from file '%s' when adding to the archive '%s'!",
                               sourcePath.c_str(), m_ArchivePath.c_str()));
            return false;
        }
        left -= n;
        if ((streamed || m_Pending.size() == step) && !StoreCurrentBlock(false))
            return false;
    }
    return true;
}

bool ArchiveStorageCreator::StoreDirectory()
{
    const uint32_t size = ASH::GetBlocksInfoSize(m_BlocksInfo) + ASH::GetDirectoryInfoSize(m_DirectoryInfo);
    dynamic_array<uint8_t> record(kMemTempAlloc);
    record.resize_uninitialized(size);
    bool built = false;
    {
        FileSystemEntry entry =
            MemoryFile::CreateFileSystemEntry(kMemTempAlloc, kWritePermission, record.data(), size, false);
        FileAccessor recordFile;
        built = recordFile.Open(entry, kWritePermission, kNormalBehavior) &&
                ASH::WriteBlocksInfo(recordFile, m_BlocksInfo) && ASH::WriteDirectoryInfo(recordFile, m_DirectoryInfo);
        recordFile.Close();
    }
    uint64_t written = 0;
    if (!built || !m_File.Write(size, record.data(), &written) || written != size)
        return false;

    m_Header.flags = (m_Header.flags & ~kLowFlagBits) | ASH::kArchiveBlocksAndDirectoryInfoCombined;
    m_Header.compressedBlocksInfoSize = size;
    m_Header.uncompressedBlocksInfoSize = size;
    m_Header.size = ASH::GetHeaderSize(m_Header) + uint64_t(size) + m_TotalStored;
    return true;
}

bool ArchiveStorageCreator::Finalize(uint32_t* crc)
{
    const char* path = m_ArchivePath.c_str();
    if (!StoreCurrentBlock(true))
    {
        ErrorString(Format("Unable to process final block of to archive file: '%s'", path));
        return false;
    }
    m_BlockOpen = false;

    const bool atStart = BlocksInfoAtStart();
    const core::string temporaryPath = TemporaryPathOf(m_ArchivePath);
    if (atStart)
    {
        if (!m_File.Close())
        {
            ErrorString(Format("Failed to close temporary archive file: '%s'", temporaryPath.c_str()));
            return false;
        }
        if (!m_File.Open(path, kWritePermission, kNormalBehavior))
        {
            ErrorString(Format("Unable to open final archive file for writing: %s", path));
            return false;
        }
        if (!ReserveHeader())
        {
            ErrorString(Format("Unable to reserve header in the archive file: '%s'", path));
            return false;
        }
        m_Crc = CRCDone(m_Crc);
    }

    if (!StoreDirectory())
    {
        ErrorString(Format("Unable to write directory to archive file: '%s'", path));
        return false;
    }

    if (atStart)
    {
        FileAccessor temporary;
        if (!temporary.Open(temporaryPath.c_str(), kReadPermission, kNormalBehavior))
        {
            ErrorString(Format("Unable to open temporary archive file for reading: '%s'", temporaryPath.c_str()));
            return false;
        }
        dynamic_array<uint8_t> piece(kMemTempAlloc);
        piece.resize_uninitialized(kCopyPieceSize);
        uint64_t copied = 0;
        for (;;)
        {
            uint64_t read = 0;
            if (!temporary.Read(kCopyPieceSize, piece.data(), &read) || read == 0)
                break;
            uint64_t written = 0;
            if (!m_File.Write(read, piece.data(), &written) || written != read)
                break;
            copied += read;
        }
        if (copied != m_TotalStored)
        {
            ErrorString(Format("Copying data failed when creating archive file: '%s'", path));
            return false;
        }
        temporary.Close();
        FileSystemEntry(temporaryPath.c_str()).Delete(false);
    }

    if (!m_File.Seek(0, kFileOriginBegin))
    {
        ErrorString(Format("Unable to seek archive file: '%s'", path));
        return false;
    }
    if (!ASH::WriteHeader(m_File, m_Header))
    {
        ErrorString(Format("Unable to write header to archive file: '%s'", path));
        return false;
    }
    const uint64_t expected =
        ASH::GetHeaderSize(m_Header) + uint64_t(m_Header.compressedBlocksInfoSize) + m_TotalStored;
    const uint64_t actual = m_File.Size();
    if (actual != expected)
    {
        ErrorString(Format("Mismatching archive size: '%s'. Expected %llu, got %llu", path,
                           (unsigned long long)expected, (unsigned long long)actual));
        return false;
    }
    if (!m_File.Close())
    {
        ErrorString(Format("Failed to close archive file: '%s'", path));
        return false;
    }
    if (crc != nullptr)
        *crc = atStart ? m_Crc : 0;
    return true;
}

uint64_t ArchiveStorageCreator::GetEstimatedHeaderSize(uint32_t nodeCount, uint64_t totalSize, uint32_t blockSize)
{
    const uint64_t blocks = blockSize != 0 ? totalSize / blockSize : 0;
    return 1036 + 2104 * uint64_t(nodeCount) + 12 * blocks;
}

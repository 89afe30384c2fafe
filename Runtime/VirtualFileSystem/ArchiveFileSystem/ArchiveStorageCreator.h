#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

// Writes an archive in the current form: the caller declares nodes and feeds
// their bytes through blocks, each compressed chunk by chunk or written as
// one stream; Finalize writes the blocks-info and directory record
// (uncompressed, combined) and the header.
//
// With the blocks info at the start the data goes first to "<path>.tmp" and
// is copied behind the record at Finalize, and the CRC-32 of every appended
// byte is computed; with the blocks info at the end the header is reserved,
// the data follows it and the record ends the file (no CRC: 0).
//
// Calling order: Initialize, BeginBlock or BeginStreamBlock, any mix of node
// declarations, appends and further blocks, Finalize. Declared nodes and
// appended bytes are independent: the caller keeps them consistent.
//
// Every failure logs (where a message is named) and answers false; nothing
// is rolled back, and a failed archive stays on disk half written. One
// thread drives a creator at a time.
class ArchiveStorageCreator
{
public:
    // Output step of stream compression and read step of streamed file input.
    static constexpr uint32_t kStreamBufferSize = 131072;
    // A streamed block holds at most this many uncompressed bytes.
    static constexpr uint64_t kMaxStreamBlockSize = 0xFFFFFFFFull;

    ArchiveStorageCreator();
    ~ArchiveStorageCreator();

    // Opens the output; may be called again to start another archive.
    bool Initialize(const core::string& path, bool blocksInfoAtStart);
    // Stores the open block and begins a chunk block of chunkSize (at least
    // 1) bytes a chunk.
    bool BeginBlock(CompressionType type, CompressionLevel level, uint32_t chunkSize);
    // Stores the open block and begins a streamed block.
    bool BeginStreamBlock(CompressionType type, CompressionLevel level);

    // Declares a node at a place of the data stream; refuses a path already
    // declared and a range that overlaps a declared node (zero-size nodes
    // overlap nothing).
    bool AppendRawNode(const core::string& path, ArchiveStorageHeader::NodeFlags flags, uint64_t offset, uint64_t size);
    // Declares a node starting where the last declared node ends (0 first).
    bool AppendNode(const core::string& path, ArchiveStorageHeader::NodeFlags flags, uint64_t size);
    // Appends bytes to the data stream.
    bool AppendData(const void* bytes, uint64_t size);
    // AppendNode, then the bytes.
    bool AppendData(const core::string& path, ArchiveStorageHeader::NodeFlags flags, const void* bytes, uint64_t size);
    // A folder becomes a directory node of size 0; a file a node of its size
    // whose bytes are appended. Chunks span file boundaries.
    bool AppendDataFromFile(const core::string& sourcePath, const core::string& nodePath,
                            ArchiveStorageHeader::NodeFlags flags);

    // Completes and closes the archive; *crc (when given) receives the
    // CRC-32 of the appended bytes, or 0 for blocks info at the end.
    bool Finalize(uint32_t* crc = nullptr);

    // An upper estimate of header and index bytes.
    static uint64_t GetEstimatedHeaderSize(uint32_t nodeCount, uint64_t totalSize, uint32_t blockSize);

    const ArchiveStorageHeader::Header& GetHeader() const { return m_Header; }
    const ArchiveStorageHeader::BlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    const ArchiveStorageHeader::DirectoryInfo& GetDirectoryInfo() const { return m_DirectoryInfo; }
    uint64_t GetTotalUncompressed() const { return m_TotalUncompressed; }
    uint64_t GetTotalStored() const { return m_TotalStored; }

    ArchiveStorageCreator(const ArchiveStorageCreator&) = delete;
    ArchiveStorageCreator& operator=(const ArchiveStorageCreator&) = delete;

private:
    bool BeginAnyBlock(bool streamed, CompressionType type, CompressionLevel level, uint32_t chunkSize);
    bool StoreCurrentBlock(bool final);
    bool StoreChunk();
    bool StoreStream(bool final);
    bool StoreStreamBytes(const uint8_t* bytes, size_t size, bool final);
    bool StoreDirectory();
    bool CheckBlockIsInitialized() const;
    bool ReserveHeader();
    bool BlocksInfoAtStart() const;
    void ReleaseCompressor();
    void SetPendingBorrowed(const void* bytes, size_t size);

    typedef std::map<core::string, uint32_t, std::less<core::string>,
                     stl_allocator<std::pair<const core::string, uint32_t>, kMemFileId>>
        NodeIndexMap;

    core::string m_ArchivePath;
    FileAccessor m_File;
    NodeIndexMap m_NodeIndexByPath;
    ArchiveStorageHeader::Header m_Header;
    ArchiveStorageHeader::BlocksInfo m_BlocksInfo;
    ArchiveStorageHeader::DirectoryInfo m_DirectoryInfo;
    uint64_t m_TotalUncompressed;
    uint64_t m_TotalStored;
    uint32_t m_Crc;
    CompressionLevel m_Level;
    uint32_t m_ChunkSize;
    Compressor* m_Compressor;
    void* m_StreamContext;
    // Bytes appended but not stored; may point at the caller's bytes (when
    // m_PendingBorrowed is set) without owning them.
    dynamic_array<uint8_t> m_Pending;
    const uint8_t* m_PendingBorrowed;
    size_t m_PendingBorrowedSize;
    dynamic_array<uint8_t> m_CompressedBuffer;
    ArchiveStorageHeader::StorageBlock m_CurrentBlock;
    bool m_BlockOpen;
};

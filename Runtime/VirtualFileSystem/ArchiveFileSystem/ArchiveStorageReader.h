#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemTypes.h"

class IFile;
class MemoryFile;

// One archive inside a file, its index parsed once, serving reads of the
// uncompressed data stream at any offset from any thread.
//
// Blocks of compression type 0 are read straight from the file. Compressed
// chunks are decoded whole into a cached block that any number of readers
// then share read-only; a streamed block is decoded forward in windows of
// kStreamBufferSize bytes and belongs to one reader at a time (reading
// backwards restarts its stream). Cached blocks are reused least recently
// used first and the cache grows only while every block is in use.
//
// Locks: storageMutex serialises the file (open, close, positioned reads)
// and the use count; cacheMutex the cache list, block assignment and the use
// stamp. Neither is held while a block is decoded or copied. A block's
// readers and busy words change only through full-barrier atomics.
//
// Lifetime: reference counted from 1; Release of the last reference
// destroys the reader with its label. The header, blocks and directory are
// read-only once Initialize succeeded.
class ArchiveStorageReader
{
public:
    static constexpr uint32_t kInvalidBlockIndex = 0xFFFFFFFFu;
    static constexpr uint32_t kStreamBufferSize = 65536;

    enum CacheResult
    {
        kCacheDataAvailable = 0,
        kCacheEndOfData = 1, // also a short read of stored bytes
        kCacheDecompressionFailed = -1,
        kCacheReadFailed = -2,
    };

    struct CachedBlock
    {
        uint32_t blockIndex;  // kInvalidBlockIndex when it holds no block
        uint32_t windowStart; // offset inside the block of data[0]
        // The whole block for a chunk; a window of at most kStreamBufferSize
        // bytes for a streamed block.
        dynamic_array<uint8_t> data;
        Kavex::atomic_word readers;
        // 1 while being filled, or while one reader owns a streamed block.
        Kavex::atomic_word busy;
        uint32_t lastUse;
        void* streamContext;
        dynamic_array<uint8_t> input; // stored bytes read, not yet decoded
        uint32_t inputPosition;
        uint32_t inputRead; // stored bytes of the block read so far

        CachedBlock();
    };

    explicit ArchiveStorageReader(const MemLabelId& label);
    virtual ~ArchiveStorageReader();

    void Retain();
    // Destroys the reader with its label when the last reference goes.
    void Release();
    int32_t GetRefCount() const;
    const MemLabelId& GetMemoryLabel() const { return m_Label; }

    // The archive starting at archiveOffset inside the file. kReadOk leaves
    // the file open with one use counted; any other result leaves none, and
    // the reader unusable. Only kReadInvalid is logged.
    ArchiveStorageHeader::ReadResult Initialize(const core::string& path, uint64_t archiveOffset);
    ArchiveStorageHeader::ReadResult Initialize(const FileSystemEntry& entry, uint64_t archiveOffset);

    // Counts a user; the first opens the file (false when it cannot).
    bool MakeStorageUsed();
    // The last user closes the file and drops every cached block.
    void MakeStorageUnused();
    int32_t GetStorageUsageCount() const;

    // Reads up to size bytes of the data stream at offset. False for an
    // offset at or past the stream's end, a failed storage read or a failed
    // decompression (bytesRead is then left alone); true with the bytes
    // delivered otherwise, 0 for an empty read.
    bool Read(uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead);

    // The node whose path equals path exactly, or null.
    const ArchiveStorageHeader::Node* FindNode(const char* path) const;
    // Appends the nodes whose paths start with prefix (every node for an
    // empty one) that flags do not skip; nodes sharing a prefix are expected
    // to be contiguous. False without a list.
    bool Enumerate(const char* prefix, dynamic_array<FileEntryInfo>* list, FileEnumerationFlag flags) const;
    // True when some block is compressed and streamed.
    bool HasStreamBlocks() const;

    // Reads the blocks info and, when the header combines them, the
    // directory, from file positioned at the record.
    ArchiveStorageHeader::ReadResult ReadBlocksAndDirectory(FileAccessor& file);

    const ArchiveStorageHeader::Header& GetHeader() const { return m_Header; }
    const ArchiveStorageHeader::BlocksInfo& GetBlocksInfo() const { return m_BlocksInfo; }
    const ArchiveStorageHeader::DirectoryInfo& GetDirectoryInfo() const { return m_DirectoryInfo; }
    // Block count + 1 entries each: where each block starts, then the total.
    const dynamic_array<uint64_t>& GetUncompressedBlockOffsets() const { return m_UncompressedBlockOffsets; }
    const dynamic_array<uint64_t>& GetStoredBlockOffsets() const { return m_StoredBlockOffsets; }
    // The size of the whole uncompressed data stream.
    uint64_t GetUncompressedDataSize() const;
    // An estimate of the most bytes one chunk can decode to.
    uint32_t GetMaxWorkingSize() const { return m_MaxWorkingSize; }
    bool IsDirectoryKnown() const;
    const FileSystemEntry& GetFileEntry() const { return m_FileEntry; }
    // Absolute file position of the data area.
    uint64_t GetDataOffset() const { return m_DataOffset; }
    // How many blocks the cache holds (for tests and diagnostics).
    size_t GetCachedBlockCount() const;

    // Set by the archive file system that mounts the reader; never read here.
    const core::string& GetMountPrefix() const { return m_MountPrefix; }
    void SetMountPrefix(const core::string& prefix) { m_MountPrefix = prefix; }
    const core::string& GetArchiveFolder() const { return m_ArchiveFolder; }
    void SetArchiveFolder(const core::string& folder) { m_ArchiveFolder = folder; }

    ArchiveStorageReader(const ArchiveStorageReader&) = delete;
    ArchiveStorageReader& operator=(const ArchiveStorageReader&) = delete;

private:
    ArchiveStorageHeader::ReadResult ReadHeader(uint64_t archiveOffset);
    void BuildOffsetTables();
    bool ReadFromStorage(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool ReadBlock(uint32_t index, uint64_t offsetInBlock, uint64_t size, uint8_t* buffer, uint64_t* bytesRead);
    CachedBlock* AcquireCachedBlock(uint32_t index, uint64_t offsetInBlock);
    CachedBlock* AcquireAndPrefillUnusedBlock(uint32_t index, CacheResult* fillResult);
    void ReinitCachedBlock(CachedBlock* block, uint32_t index);
    void ReleaseCachedBlock(CachedBlock* block);
    void DestroyCachedBlock(CachedBlock* block);
    void DestroyAllCachedBlocks();
    CacheResult FillChunkCachedBlock(CachedBlock* block);
    CacheResult FillStreamCachedBlock(CachedBlock* block);
    CacheResult DecodeChunkInto(uint32_t index, uint8_t* destination);
    CacheResult ReadStoredBytes(uint64_t position, uint32_t size, dynamic_array<uint8_t>& into);
    Decompressor* GetDecompressor(CompressionType type);
    void TryToReadDirectoryFromBlockData(uint64_t offset, const void* bytes, uint64_t count);
    bool TryReadDirectoryInfoFromFile(IFile& file);

    MemLabelId m_Label;
    mutable Kavex::atomic_word m_RefCount;
    ArchiveStorageHeader::Header m_Header;
    ArchiveStorageHeader::BlocksInfo m_BlocksInfo;
    ArchiveStorageHeader::DirectoryInfo m_DirectoryInfo;
    dynamic_array<uint64_t> m_UncompressedBlockOffsets;
    dynamic_array<uint64_t> m_StoredBlockOffsets;
    uint32_t m_MaxWorkingSize;
    // Legacy directory discovery runs on whichever thread reads; it is
    // serialised by m_DirectoryMutex, and m_DirectoryKnown is published with
    // release order once the directory is complete.
    MemoryFile* m_DirectoryCollector;
    Kavex::atomic_word m_DirectoryKnown;
    Mutex m_DirectoryMutex;
    FileSystemEntry m_FileEntry;
    FileAccessor m_File;
    uint64_t m_DataOffset;
    int32_t m_UsageCount;
    mutable Mutex m_StorageMutex;
    core::string m_MountPrefix;
    core::string m_ArchiveFolder;
    bool m_SkipLegacyLengthField;
    dynamic_array<CachedBlock*> m_CachedBlocks;
    mutable Mutex m_CacheMutex;
    Decompressor* m_Decompressors[5];
    uint32_t m_UseStamp;
};

#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/Compression/Compression.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class FileAccessor;

// The byte layout of an archive: one file that packs named files ("nodes")
// into one uncompressed data stream, cut into storage blocks that are each
// stored raw or compressed. Node offsets and sizes address that stream, not
// the file; block i starts in it at the sum of the uncompressed sizes of the
// blocks before it, and its stored bytes start in the data area at the sum of
// their stored sizes.
//
// Current form ("KavexFS", version 6): header, blocks-info record, data area;
// or header, data area, blocks-info record with kArchiveBlocksInfoAtTheEnd.
// The blocks-info record is 16 bytes of hash, a block count and 10 bytes a
// block; with kArchiveBlocksAndDirectoryInfoCombined the directory (a node
// count, then per node offset, size, flags and path) follows it inside the
// same stored record, which may be compressed as one piece.
//
// Legacy forms, read only: "KavexWeb" (one LZMA stream whose first bytes
// hold the directory), "KavexRaw" (the same, uncompressed) and
// "KavexArchive" (a container with its own index at a position it names).
//
// Every integer is big-endian; strings are their bytes and one NUL, with no
// length prefix. Records follow one another without padding. Readers take an
// accessor positioned where the record starts and leave it after the last
// byte consumed; every count and string read is bounded by the bytes the
// file still holds, so a damaged count is refused before anything is
// allocated for it. The functions keep no state and may run on any thread.
class ArchiveStorageHeader
{
public:
    static constexpr uint32_t kVersion = 6;

    enum ReadResult
    {
        kReadOk = 0,
        // A read failed or came back short; on a stream still arriving, not
        // enough has arrived yet.
        kReadIncomplete = 1,
        // Unknown signature, unsupported version, inconsistent sizes, or a
        // form the function does not handle.
        kReadInvalid = -1,
    };

    enum HeaderFlags : uint32_t
    {
        kArchiveCompressionTypeMask = 0x3F,            // CompressionType of the blocks-info record
        kArchiveBlocksAndDirectoryInfoCombined = 0x40, // the directory follows the blocks info in one record
        kArchiveBlocksInfoAtTheEnd = 0x80,             // the record ends the file
        kArchiveLegacyWebSignature = 0x100,            // current form under the "KavexWeb" signature
    };

    enum StorageBlockFlags : uint16_t
    {
        kStorageBlockCompressionTypeMask = 0x3F,
        // One compression stream decoded progressively; without it the block
        // is a chunk decoded whole.
        kStorageBlockStreamed = 0x40,
    };

    enum NodeFlags : uint32_t
    {
        kNodeDirectory = 1,      // no data
        kNodeSerializedFile = 4, // an asset bundle needs at least one
    };

    struct Header
    {
        Header();

        // Written as it stands; on reading, the form as classified.
        core::string signature;
        uint32_t version;
        core::string engineVersion;
        core::string engineRevision;
        uint64_t size; // the whole archive, in bytes
        uint32_t compressedBlocksInfoSize;
        uint32_t uncompressedBlocksInfoSize;
        uint32_t flags; // HeaderFlags

        bool HasBlocksAndDirectoryInfoCombined() const { return (flags & kArchiveBlocksAndDirectoryInfoCombined) != 0; }
        CompressionType GetBlocksInfoCompressionType() const
        {
            return static_cast<CompressionType>(flags & kArchiveCompressionTypeMask);
        }
    };

    struct StorageBlock
    {
        uint32_t uncompressedSize;
        uint32_t compressedSize;
        uint16_t flags; // StorageBlockFlags

        CompressionType GetCompressionType() const
        {
            return static_cast<CompressionType>(flags & kStorageBlockCompressionTypeMask);
        }
        bool IsStreamed() const { return (flags & kStorageBlockStreamed) != 0; }
    };

    struct BlocksInfo
    {
        BlocksInfo();

        uint8_t dataHash[16]; // written as zeros; never interpreted
        dynamic_array<StorageBlock> storageBlocks;
    };

    struct Node
    {
        Node() : offset(0), size(0), flags(0) {}

        uint64_t offset; // in the uncompressed data stream
        uint64_t size;
        uint32_t flags; // NodeFlags
        core::string path;
    };

    struct DirectoryInfo
    {
        DirectoryInfo();

        dynamic_array<Node> nodes;
    };

    // The signatures, NUL-terminated on disk.
    static const char* const kSignatureCurrent; // "KavexFS"
    static const char* const kSignatureWeb;     // "KavexWeb"
    static const char* const kSignatureRaw;     // "KavexRaw"
    static const char* const kSignatureArchive; // "KavexArchive"
    // All four, for code that recognises an archive by its first bytes.
    static const char* const kAllSignatures[4];

    // True when the file's first string is one of the four signatures.
    static bool IsArchiveFile(FileAccessor& file);

    // Reads the signature and classifies it: "KavexArchive" and "KavexRaw"
    // get kArchiveBlocksAndDirectoryInfoCombined, "KavexWeb" followed by
    // version 6 becomes the current form with kArchiveLegacyWebSignature
    // (the accessor is put back after the signature).
    static ReadResult ReadHeaderSignature(FileAccessor& file, Header& header);
    // The current form's fields after the signature.
    static ReadResult ReadHeader(FileAccessor& file, Header& header);
    static ReadResult ReadBlocksInfo(FileAccessor& file, const Header& header, BlocksInfo& blocksInfo);
    // The legacy layout for "KavexWeb" and "KavexRaw", kReadInvalid for
    // "KavexArchive", the current layout otherwise.
    static ReadResult ReadDirectoryInfo(FileAccessor& file, const Header& header, DirectoryInfo& directory);

    static bool CanReadHeaderAndBlocksInfo(const Header& header);
    static ReadResult ReadHeaderAndBlocksInfo(FileAccessor& file, Header& header, BlocksInfo& blocksInfo);
    static bool CanReadAll(const Header& header);
    // The whole index of "KavexArchive" and "KavexRaw", with the accessor
    // just after the signature. The container's positions count from the
    // archive's first byte (the file's, for an archive that starts it), so an
    // archive inside a larger file reads as it does alone.
    static ReadResult ReadAll(FileAccessor& file, Header& header, BlocksInfo& blocksInfo, DirectoryInfo& directory);

    // True when every write stored all its bytes; stop at the first short one.
    static bool WriteHeader(FileAccessor& file, const Header& header);
    static bool WriteBlocksInfo(FileAccessor& file, const BlocksInfo& blocksInfo);
    static bool WriteDirectoryInfo(FileAccessor& file, const DirectoryInfo& directory);

    // The bytes WriteHeader writes for the header: under the legacy web
    // signature that counts the 8 characters of "KavexWeb", one more than
    // "KavexFS", so that the blocks info and data are found where they are.
    static uint32_t GetHeaderSize(const Header& header);
    // 20 + 10 a block.
    static uint32_t GetBlocksInfoSize(const BlocksInfo& blocksInfo);
    // 4 + 21 a node + the path lengths.
    static uint32_t GetDirectoryInfoSize(const DirectoryInfo& directory);
    // Where the blocks-info record starts, relative to the archive's start;
    // all ones for a record at the end of an archive of unknown size.
    static uint64_t GetBlocksInfoOffset(const Header& header);
    // Where the data area starts, relative to the archive's start.
    static uint64_t GetDataOffset(const Header& header);
    // How many leading bytes must be present before header and blocks info
    // can be parsed (the whole file for a record at the end; 0 when that
    // size is not known yet).
    static uint64_t GetSizeRequiredToParseHeaderAndBlocksInfo(const Header& header);
};

// The legacy "KavexWeb" and "KavexRaw" index: the header fields after the
// signature and the one stream block they describe.
ArchiveStorageHeader::ReadResult
ReadHeaderAndBlocksInfo_KavexWebAndKavexRaw(FileAccessor& file, ArchiveStorageHeader::Header& header,
                                            ArchiveStorageHeader::BlocksInfo& blocksInfo);
// The legacy directory at the start of the uncompressed data stream: a
// count, then per node path, 32-bit offset and 32-bit size. Paths without an
// extension or with "assets" or "sharedAssets" are serialized files.
ArchiveStorageHeader::ReadResult ReadDirectoryInfo_KavexWebAndKavexRaw(FileAccessor& file,
                                                                       ArchiveStorageHeader::DirectoryInfo& directory);

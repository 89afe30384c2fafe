#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageHeader.h"

#include <cstring>

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

const char* const ArchiveStorageHeader::kSignatureCurrent = "KavexFS";
const char* const ArchiveStorageHeader::kSignatureWeb = "KavexWeb";
const char* const ArchiveStorageHeader::kSignatureRaw = "KavexRaw";
const char* const ArchiveStorageHeader::kSignatureArchive = "KavexArchive";
const char* const ArchiveStorageHeader::kAllSignatures[4] = {"KavexFS", "KavexWeb", "KavexRaw", "KavexArchive"};

namespace archive_header_io
{
typedef ArchiveStorageHeader ASH;

// The revision text this player writes; readers never interpret it.
const char kArchiveWriterRevision[] = "6.0.0f1";
const char kArchiveWriterEngineVersion[] = "5.x.x";

// The smallest stored record of each repeated element, so that a count can be
// checked against the bytes left before anything is allocated for it.
const uint64_t kStoredBlockSize = 10;        // uncompressed, compressed, flags
const uint64_t kStoredNodeMinSize = 21;      // offset, size, flags, NUL
const uint64_t kStoredLegacyNodeMinSize = 9; // NUL, offset, size
const uint64_t kStoredLevelSize = 8;
const uint64_t kStoredArchiveBlockEntry = 24; // uncompressed offset, stored offset, type, streamed
const size_t kLongestSignature = 16;

uint64_t BytesLeft(FileAccessor& file)
{
    const uint64_t size = file.Size();
    const uint64_t position = file.Position();
    return size > position ? size - position : 0;
}

bool ReadExactly(FileAccessor& file, void* buffer, uint64_t size)
{
    uint64_t read = 0;
    return file.Read(size, buffer, &read) && read == size;
}

bool ReadU16(FileAccessor& file, uint16_t& value)
{
    uint8_t b[2];
    if (!ReadExactly(file, b, sizeof(b)))
        return false;
    value = static_cast<uint16_t>((b[0] << 8) | b[1]);
    return true;
}

bool ReadU32(FileAccessor& file, uint32_t& value)
{
    uint8_t b[4];
    if (!ReadExactly(file, b, sizeof(b)))
        return false;
    value = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return true;
}

bool ReadU64(FileAccessor& file, uint64_t& value)
{
    uint32_t high = 0, low = 0;
    if (!ReadU32(file, high) || !ReadU32(file, low))
        return false;
    value = (uint64_t(high) << 32) | low;
    return true;
}

bool Skip(FileAccessor& file, int64_t count)
{
    // A skip past the end is a short read: the bytes are not there.
    if (uint64_t(count) > BytesLeft(file))
        return false;
    return file.Seek(count, kFileOriginCurrent);
}

// Reads a NUL-terminated string in small pieces and leaves the accessor just
// after the NUL. False when the file ends (or a read fails) before the NUL
// or before maxLength characters; out then holds what was read.
bool ReadString(FileAccessor& file, core::string& out, size_t maxLength = SIZE_MAX)
{
    out.clear();
    out.reserve(64);
    const uint64_t start = file.Position();
    char piece[64];
    for (;;)
    {
        uint64_t want = sizeof(piece);
        uint64_t read = 0;
        if (!file.Read(want, piece, &read) || read == 0)
            return false;
        const char* nul = static_cast<const char*>(memchr(piece, 0, size_t(read)));
        const size_t take = nul != nullptr ? size_t(nul - piece) : size_t(read);
        if (out.size() + take > maxLength)
        {
            out.append(piece, maxLength - out.size());
            return false;
        }
        out.append(piece, take);
        if (nul != nullptr)
            return file.Seek(int64_t(start + out.size() + 1), kFileOriginBegin);
        if (read < want)
            return false;
    }
}

void PutU16(dynamic_array<uint8_t>& out, uint16_t v)
{
    const uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 2);
}

void PutU32(dynamic_array<uint8_t>& out, uint32_t v)
{
    const uint8_t b[4] = {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
    out.insert(out.end(), b, b + 4);
}

void PutU64(dynamic_array<uint8_t>& out, uint64_t v)
{
    PutU32(out, uint32_t(v >> 32));
    PutU32(out, uint32_t(v));
}

void PutString(dynamic_array<uint8_t>& out, const core::string& s)
{
    const uint8_t* text = reinterpret_cast<const uint8_t*>(s.c_str());
    out.insert(out.end(), text, text + s.size() + 1);
}

bool WriteAll(FileAccessor& file, const dynamic_array<uint8_t>& bytes)
{
    uint64_t written = 0;
    return file.Write(bytes.size(), bytes.data(), &written) && written == bytes.size();
}

bool IsLegacyStream(const ASH::Header& header)
{
    return header.signature == ASH::kSignatureWeb || header.signature == ASH::kSignatureRaw;
}

// The signature bytes WriteHeader puts first.
const char* WrittenSignature(const ASH::Header& header)
{
    return (header.flags & ASH::kArchiveLegacyWebSignature) != 0 ? ASH::kSignatureWeb : header.signature.c_str();
}

ASH::ReadResult ReadNodes(FileAccessor& file, ASH::DirectoryInfo& directory)
{
    uint32_t count = 0;
    if (!ReadU32(file, count))
        return ASH::kReadIncomplete;
    if (uint64_t(count) * kStoredNodeMinSize > BytesLeft(file))
        return ASH::kReadIncomplete;
    directory.nodes.resize_initialized(count, ASH::Node());
    for (uint32_t i = 0; i < count; ++i)
    {
        ASH::Node& node = directory.nodes[i];
        if (!ReadU64(file, node.offset) || !ReadU64(file, node.size) || !ReadU32(file, node.flags) ||
            !ReadString(file, node.path))
            return ASH::kReadIncomplete;
    }
    return ASH::kReadOk;
}

bool IsLegacySerializedFilePath(const core::string& path)
{
    const core::string extension = GetPathNameExtension(path);
    return extension.empty() || extension == "assets" || extension == "sharedAssets";
}

ASH::ReadResult ReadContainerIndex(FileAccessor& file, ASH::Header& header, ASH::BlocksInfo& blocksInfo,
                                   ASH::DirectoryInfo& directory)
{
    // Positions in the container are counted from the archive's start, the
    // first byte of its signature.
    const uint64_t archiveStart = file.Position() - (strlen(ASH::kSignatureArchive) + 1);
    uint64_t indexPosition = 0;
    if (!ReadU64(file, indexPosition))
        return ASH::kReadIncomplete;
    if (indexPosition > file.Size() - archiveStart ||
        !file.Seek(int64_t(archiveStart + indexPosition), kFileOriginBegin))
        return ASH::kReadIncomplete;

    uint32_t version = 0;
    if (!ReadU32(file, version))
        return ASH::kReadIncomplete;
    if (version != 5)
        return ASH::kReadInvalid;
    header.version = version;
    uint32_t skipped = 0, directoryPosition = 0;
    if (!ReadString(file, header.engineVersion) || !ReadString(file, header.engineRevision) || !Skip(file, 16) ||
        !ReadU32(file, skipped) || !ReadU32(file, skipped) || !ReadU32(file, directoryPosition))
        return ASH::kReadIncomplete;
    const uint64_t directoryAt = archiveStart + indexPosition + directoryPosition;
    if (directoryAt > file.Size() || !file.Seek(int64_t(directoryAt), kFileOriginBegin))
        return ASH::kReadIncomplete;

    uint32_t dataPosition = 0;
    if (!ReadU32(file, dataPosition))
        return ASH::kReadIncomplete;
    ASH::ReadResult result = ReadNodes(file, directory);
    if (result != ASH::kReadOk)
        return result;

    uint32_t blockCount = 0;
    if (!ReadU32(file, blockCount))
        return ASH::kReadIncomplete;
    if (blockCount > 0)
    {
        const uint64_t entries = uint64_t(blockCount) + 1;
        if (entries * kStoredArchiveBlockEntry > BytesLeft(file))
            return ASH::kReadIncomplete;
        dynamic_array<uint64_t> uncompressed(kMemTempAlloc);
        uncompressed.resize_uninitialized(entries);
        for (uint64_t i = 0; i < entries; ++i)
            if (!ReadU64(file, uncompressed[i]))
                return ASH::kReadIncomplete;
        blocksInfo.storageBlocks.resize_uninitialized(blockCount);
        uint64_t previousStored = 0;
        for (uint64_t i = 0; i < entries; ++i)
        {
            uint64_t stored = 0;
            uint32_t type = 0, streamed = 0;
            if (!ReadU64(file, stored) || !ReadU32(file, type) || !ReadU32(file, streamed))
                return ASH::kReadIncomplete;
            if (i > 0)
            {
                // Both offset lists must grow by what a 32-bit size holds.
                const uint64_t storedSize = stored - previousStored;
                const uint64_t uncompressedSize = uncompressed[i] - uncompressed[i - 1];
                if (stored < previousStored || uncompressed[i] < uncompressed[i - 1] || storedSize > UINT32_MAX ||
                    uncompressedSize > UINT32_MAX)
                    return ASH::kReadInvalid;
                ASH::StorageBlock& block = blocksInfo.storageBlocks[i - 1];
                block.uncompressedSize = uint32_t(uncompressedSize);
                block.compressedSize = uint32_t(storedSize);
            }
            if (i < blockCount)
                blocksInfo.storageBlocks[i].flags = uint16_t((type & 0x3F) | ((streamed << 6) & 0x40));
            previousStored = stored;
        }
    }
    else
        blocksInfo.storageBlocks.clear();

    header.compressedBlocksInfoSize = dataPosition;
    header.uncompressedBlocksInfoSize = dataPosition;
    header.flags = ASH::kArchiveBlocksAndDirectoryInfoCombined;
    return ASH::kReadOk;
}
} // namespace archive_header_io

using namespace archive_header_io;

ArchiveStorageHeader::Header::Header()
    : signature(kSignatureCurrent, kMemFile), version(kVersion), engineVersion(kArchiveWriterEngineVersion, kMemFile),
      engineRevision(kArchiveWriterRevision, kMemFile), size(0), compressedBlocksInfoSize(0),
      uncompressedBlocksInfoSize(0), flags(0)
{
}

ArchiveStorageHeader::BlocksInfo::BlocksInfo() : storageBlocks(kMemFile)
{
    memset(dataHash, 0, sizeof(dataHash));
}

ArchiveStorageHeader::DirectoryInfo::DirectoryInfo() : nodes(kMemFile) {}

bool ArchiveStorageHeader::IsArchiveFile(FileAccessor& file)
{
    core::string signature;
    ReadString(file, signature, kLongestSignature);
    for (const char* known : kAllSignatures)
        if (signature == known)
            return true;
    return false;
}

ArchiveStorageHeader::ReadResult ArchiveStorageHeader::ReadHeaderSignature(FileAccessor& file, Header& header)
{
    // A signature cut off is compared as it stands: no prefix of one
    // signature is another, so a cut signature is simply unknown.
    ReadString(file, header.signature, kLongestSignature);
    if (header.signature == kSignatureCurrent)
        return kReadOk;
    if (header.signature == kSignatureArchive || header.signature == kSignatureRaw)
    {
        header.flags = (header.flags & ~0x7Fu) | kArchiveBlocksAndDirectoryInfoCombined;
        return kReadOk;
    }
    if (header.signature == kSignatureWeb)
    {
        header.flags &= ~0x7Fu;
        const uint64_t position = file.Position();
        uint32_t version = 0;
        if (ReadU32(file, version) && version == kVersion)
        {
            header.signature = kSignatureCurrent;
            header.flags |= kArchiveLegacyWebSignature;
        }
        file.Seek(int64_t(position), kFileOriginBegin);
        return kReadOk;
    }
    return kReadInvalid;
}

ArchiveStorageHeader::ReadResult ArchiveStorageHeader::ReadHeader(FileAccessor& file, Header& header)
{
    if (header.signature != kSignatureCurrent)
        return kReadInvalid;
    if (!ReadU32(file, header.version))
        return kReadIncomplete;
    if (header.version > kVersion)
        return kReadInvalid;
    if (!ReadString(file, header.engineVersion) || !ReadString(file, header.engineRevision) ||
        !ReadU64(file, header.size) || !ReadU32(file, header.compressedBlocksInfoSize) ||
        !ReadU32(file, header.uncompressedBlocksInfoSize))
        return kReadIncomplete;
    if (header.uncompressedBlocksInfoSize < header.compressedBlocksInfoSize)
        return kReadInvalid;
    if (!ReadU32(file, header.flags))
        return kReadIncomplete;
    return kReadOk;
}

ArchiveStorageHeader::ReadResult ArchiveStorageHeader::ReadBlocksInfo(FileAccessor& file, const Header&,
                                                                      BlocksInfo& blocksInfo)
{
    uint32_t count = 0;
    if (!ReadExactly(file, blocksInfo.dataHash, sizeof(blocksInfo.dataHash)) || !ReadU32(file, count))
        return kReadIncomplete;
    if (uint64_t(count) * kStoredBlockSize > BytesLeft(file))
        return kReadIncomplete;
    blocksInfo.storageBlocks.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        StorageBlock& block = blocksInfo.storageBlocks[i];
        if (!ReadU32(file, block.uncompressedSize) || !ReadU32(file, block.compressedSize) ||
            !ReadU16(file, block.flags))
            return kReadIncomplete;
    }
    return kReadOk;
}

ArchiveStorageHeader::ReadResult ArchiveStorageHeader::ReadDirectoryInfo(FileAccessor& file, const Header& header,
                                                                         DirectoryInfo& directory)
{
    if (IsLegacyStream(header))
        return ReadDirectoryInfo_KavexWebAndKavexRaw(file, directory);
    if (header.signature == kSignatureArchive)
        return kReadInvalid;
    return ReadNodes(file, directory);
}

bool ArchiveStorageHeader::CanReadHeaderAndBlocksInfo(const Header& header)
{
    return IsLegacyStream(header);
}

ArchiveStorageHeader::ReadResult ArchiveStorageHeader::ReadHeaderAndBlocksInfo(FileAccessor& file, Header& header,
                                                                               BlocksInfo& blocksInfo)
{
    if (!CanReadHeaderAndBlocksInfo(header))
        return kReadInvalid;
    return ReadHeaderAndBlocksInfo_KavexWebAndKavexRaw(file, header, blocksInfo);
}

bool ArchiveStorageHeader::CanReadAll(const Header& header)
{
    return header.signature == kSignatureArchive || header.signature == kSignatureRaw;
}

ArchiveStorageHeader::ReadResult ArchiveStorageHeader::ReadAll(FileAccessor& file, Header& header,
                                                               BlocksInfo& blocksInfo, DirectoryInfo& directory)
{
    if (header.signature == kSignatureArchive)
        return ReadContainerIndex(file, header, blocksInfo, directory);
    if (header.signature != kSignatureRaw)
        return kReadInvalid;

    const uint64_t archiveStart = file.Position() - (strlen(kSignatureRaw) + 1);
    ReadResult result = ReadHeaderAndBlocksInfo_KavexWebAndKavexRaw(file, header, blocksInfo);
    if (result != kReadOk)
        return result;
    const uint64_t directoryAt = archiveStart + GetDataOffset(header);
    if (directoryAt > file.Size() || !file.Seek(int64_t(directoryAt), kFileOriginBegin))
        return kReadIncomplete;
    return ReadDirectoryInfo_KavexWebAndKavexRaw(file, directory);
}

bool ArchiveStorageHeader::WriteHeader(FileAccessor& file, const Header& header)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.reserve(GetHeaderSize(header));
    const char* signature = WrittenSignature(header);
    bytes.insert(bytes.end(), reinterpret_cast<const uint8_t*>(signature),
                 reinterpret_cast<const uint8_t*>(signature) + strlen(signature) + 1);
    PutU32(bytes, header.version);
    PutString(bytes, header.engineVersion);
    PutString(bytes, header.engineRevision);
    PutU64(bytes, header.size);
    PutU32(bytes, header.compressedBlocksInfoSize);
    PutU32(bytes, header.uncompressedBlocksInfoSize);
    PutU32(bytes, header.flags);
    return WriteAll(file, bytes);
}

bool ArchiveStorageHeader::WriteBlocksInfo(FileAccessor& file, const BlocksInfo& blocksInfo)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.reserve(GetBlocksInfoSize(blocksInfo));
    bytes.insert(bytes.end(), blocksInfo.dataHash, blocksInfo.dataHash + sizeof(blocksInfo.dataHash));
    PutU32(bytes, uint32_t(blocksInfo.storageBlocks.size()));
    for (const StorageBlock& block : blocksInfo.storageBlocks)
    {
        PutU32(bytes, block.uncompressedSize);
        PutU32(bytes, block.compressedSize);
        PutU16(bytes, block.flags);
    }
    return WriteAll(file, bytes);
}

bool ArchiveStorageHeader::WriteDirectoryInfo(FileAccessor& file, const DirectoryInfo& directory)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.reserve(GetDirectoryInfoSize(directory));
    PutU32(bytes, uint32_t(directory.nodes.size()));
    for (const Node& node : directory.nodes)
    {
        PutU64(bytes, node.offset);
        PutU64(bytes, node.size);
        PutU32(bytes, node.flags);
        PutString(bytes, node.path);
    }
    return WriteAll(file, bytes);
}

uint32_t ArchiveStorageHeader::GetHeaderSize(const Header& header)
{
    // Signature and NUL, version, two strings with their NULs, size and the
    // three 32-bit fields: exactly what WriteHeader writes. Under the legacy
    // web signature that is the 8 characters of "KavexWeb".
    return uint32_t(header.engineVersion.size() + header.engineRevision.size() + 5 + strlen(WrittenSignature(header)) +
                    22);
}

uint32_t ArchiveStorageHeader::GetBlocksInfoSize(const BlocksInfo& blocksInfo)
{
    return uint32_t(20 + 10 * uint64_t(blocksInfo.storageBlocks.size()));
}

uint32_t ArchiveStorageHeader::GetDirectoryInfoSize(const DirectoryInfo& directory)
{
    uint64_t size = 4;
    for (const Node& node : directory.nodes)
        size += 21 + node.path.size();
    return uint32_t(size);
}

uint64_t ArchiveStorageHeader::GetBlocksInfoOffset(const Header& header)
{
    if ((header.flags & kArchiveBlocksInfoAtTheEnd) != 0)
        return header.size == 0 ? ~uint64_t(0) : header.size - header.compressedBlocksInfoSize;
    if (IsLegacyStream(header))
        return 9;
    return GetHeaderSize(header);
}

uint64_t ArchiveStorageHeader::GetDataOffset(const Header& header)
{
    if (header.signature == kSignatureArchive)
        return header.compressedBlocksInfoSize;
    uint64_t offset = header.signature == kSignatureCurrent ? GetHeaderSize(header) : 0;
    if ((header.flags & kArchiveBlocksInfoAtTheEnd) == 0)
        offset += header.compressedBlocksInfoSize;
    return offset;
}

uint64_t ArchiveStorageHeader::GetSizeRequiredToParseHeaderAndBlocksInfo(const Header& header)
{
    if ((header.flags & kArchiveBlocksInfoAtTheEnd) != 0 && header.size == 0)
        return 0;
    if (IsLegacyStream(header))
        return header.compressedBlocksInfoSize;
    return GetBlocksInfoOffset(header) + header.compressedBlocksInfoSize;
}

ArchiveStorageHeader::ReadResult
ReadHeaderAndBlocksInfo_KavexWebAndKavexRaw(FileAccessor& file, ArchiveStorageHeader::Header& header,
                                            ArchiveStorageHeader::BlocksInfo& blocksInfo)
{
    uint32_t skipped = 0, headerSize = 0, levelsBeforeStreaming = 0, levelCount = 0;
    if (!ReadU32(file, header.version) || !ReadString(file, header.engineVersion) ||
        !ReadString(file, header.engineRevision))
        return ASH::kReadIncomplete;
    if (header.version >= 4 && (!Skip(file, 16) || !ReadU32(file, skipped)))
        return ASH::kReadIncomplete;
    if (!ReadU32(file, skipped) || !ReadU32(file, headerSize) || !ReadU32(file, levelsBeforeStreaming) ||
        !ReadU32(file, levelCount))
        return ASH::kReadIncomplete;
    if (levelsBeforeStreaming > levelCount)
        return ASH::kReadIncomplete;
    if (levelCount == 0)
        return ASH::kReadInvalid; // no level describes the stream
    if (uint64_t(levelCount) * kStoredLevelSize > BytesLeft(file))
        return ASH::kReadIncomplete;
    uint32_t compressedSize = 0, uncompressedSize = 0;
    for (uint32_t i = 0; i < levelCount; ++i)
        if (!ReadU32(file, compressedSize) || !ReadU32(file, uncompressedSize))
            return ASH::kReadIncomplete;
    uint32_t completeSize = 0;
    if (header.version >= 2 && !ReadU32(file, completeSize))
        return ASH::kReadIncomplete;
    if (header.version >= 3 && !ReadU32(file, skipped))
        return ASH::kReadIncomplete;

    header.size = completeSize;
    header.compressedBlocksInfoSize = headerSize;
    header.uncompressedBlocksInfoSize = headerSize;
    header.flags = 0;
    const bool web = header.signature == ASH::kSignatureWeb;
    ASH::StorageBlock block;
    block.uncompressedSize = uncompressedSize;
    block.compressedSize = compressedSize;
    block.flags = uint16_t(ASH::kStorageBlockStreamed | (web ? kCompressionLzma : kCompressionNone));
    blocksInfo.storageBlocks.clear();
    blocksInfo.storageBlocks.push_back(block);
    return ASH::kReadOk;
}

ArchiveStorageHeader::ReadResult ReadDirectoryInfo_KavexWebAndKavexRaw(FileAccessor& file,
                                                                       ArchiveStorageHeader::DirectoryInfo& directory)
{
    uint32_t count = 0;
    if (!ReadU32(file, count))
        return ASH::kReadIncomplete;
    if (uint64_t(count) * kStoredLegacyNodeMinSize > BytesLeft(file))
        return ASH::kReadIncomplete;
    directory.nodes.resize_initialized(count, ASH::Node());
    for (uint32_t i = 0; i < count; ++i)
    {
        ASH::Node& node = directory.nodes[i];
        uint32_t offset = 0, size = 0;
        if (!ReadString(file, node.path) || !ReadU32(file, offset) || !ReadU32(file, size))
            return ASH::kReadIncomplete;
        node.offset = offset;
        node.size = size;
        node.flags = IsLegacySerializedFilePath(node.path) ? uint32_t(ASH::kNodeSerializedFile) : 0u;
    }
    return ASH::kReadOk;
}

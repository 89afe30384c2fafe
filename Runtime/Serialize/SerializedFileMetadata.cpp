#include "Runtime/Serialize/SerializedFileMetadata.h"

#include <algorithm>
#include <cstring>
#include <map>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/Type.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializedFileTypeTrees.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/Format.h"

// --- The format's constants ---

int GetCurrentSerializeVersion()
{
    return kSerializedFileCurrentVersion;
}

const char* const kAssetBundleVersionNumber = "2";
const char* const kPlayerEngineVersionText = "2017.4.0f1";
const char* const kBuiltinDefaultResourcesPath = "library/kavex default resources";

namespace
{
// Load flag of files whose engine version is not checked.
const uint32_t kMetadataSkipVersionCheck = 0x1000000;

const int kAcceptedTargetPlatforms[] = {2, 3, 4, 5, 6, 7, 17, 19, 21, 24, 25, 27};

// Stored class IDs read as another class.
const struct
{
    int stored;
    int readAs;
} kDeprecatedClassIDs[] = {{241, 240},   {243, 273},   {245, 272},   {1011, 319}, {1012, 319},
                           {1046, 1055}, {1052, 1055}, {1053, 1055}, {1054, 1055}};

const char kMetadataSource[] = "Runtime/Serialize/SerializedFile";

void LogMetadataError(const core::string& message, int line)
{
    DebugStringToFile(message.c_str(), 0, kMetadataSource, line, kLogFlagError);
}

inline uint16_t SwapMetadataBytes(uint16_t v)
{
    return __builtin_bswap16(v);
}
inline uint32_t SwapMetadataBytes(uint32_t v)
{
    return __builtin_bswap32(v);
}
inline uint64_t SwapMetadataBytes(uint64_t v)
{
    return __builtin_bswap64(v);
}

// A bounded cursor over the metadata buffer. Every read checks the bytes
// left; a failed read leaves the cursor where it was.
template<bool kSwap>
struct MetadataCursor
{
    const uint8_t* begin;
    const uint8_t* cursor;
    const uint8_t* end;

    size_t Left() const { return static_cast<size_t>(end - cursor); }

    template<class T>
    bool Read(T& out)
    {
        if (Left() < sizeof(T))
            return false;
        std::memcpy(&out, cursor, sizeof(T));
        cursor += sizeof(T);
        if constexpr (kSwap && sizeof(T) > 1)
        {
            typedef std::conditional_t<sizeof(T) == 2, uint16_t, std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>
                Unsigned;
            Unsigned bits;
            std::memcpy(&bits, &out, sizeof(T));
            bits = SwapMetadataBytes(bits);
            std::memcpy(&out, &bits, sizeof(T));
        }
        return true;
    }
    bool ReadHash(Hash128& out)
    {
        for (uint32_t& word : out.hashData.words)
            if (!Read(word))
                return false;
        return true;
    }
    bool ReadGUID(KavexGUID& out)
    {
        for (uint32_t& word : out.data)
            if (!Read(word))
                return false;
        return true;
    }
    // Rounds up to a multiple of 4 from the start of the metadata.
    bool Align4()
    {
        const size_t offset = static_cast<size_t>(cursor - begin);
        const size_t padding = (4 - (offset & 3)) & 3;
        if (Left() < padding)
            return false;
        cursor += padding;
        return true;
    }
    bool Skip(size_t n)
    {
        if (Left() < n)
            return false;
        cursor += n;
        return true;
    }
    bool ReadString(core::string& out) { return ::ReadString(out, cursor, end); }
    // A count of entries of at least `minimumSize` bytes each that fit in
    // what is left.
    bool ReadCount(int32_t& count, size_t minimumSize)
    {
        if (!Read(count))
            return false;
        return count >= 0 && static_cast<uint64_t>(count) <= Left() / minimumSize;
    }
};

bool IsBuiltinDefaultResources(const FileIdentifier& file)
{
    return std::strcmp(file.pathName.c_str(), kBuiltinDefaultResourcesPath) == 0 || file.guid == KavexGUID(0, 0, 14, 0);
}
} // namespace

bool IsAcceptedTargetPlatform(int platform)
{
    for (int accepted : kAcceptedTargetPlatforms)
        if (accepted == platform)
            return true;
    return false;
}

bool ReadString(core::string& out, const uint8_t*& cursor, const uint8_t* end)
{
    if (cursor >= end)
        return false;
    const void* zero = std::memchr(cursor, 0, static_cast<size_t>(end - cursor));
    if (zero == nullptr)
        return false;
    const uint8_t* stop = static_cast<const uint8_t*>(zero);
    out.assign(reinterpret_cast<const char*>(cursor), static_cast<size_t>(stop - cursor));
    cursor = stop + 1;
    return true;
}

bool MemorySerializedFileSource::Read(uint64_t position, void* buffer, size_t size)
{
    if (position > m_Size || size > m_Size - position)
        return false;
    if (size != 0)
        std::memcpy(buffer, m_Data + position, size);
    return true;
}

// --- Type records ---

const Kavex::Type* FindTypeForPersistentTypeID(int persistentTypeID)
{
    if (const Kavex::Type* type = Kavex::Type::FindTypeByPersistentTypeID(persistentTypeID))
        return type;
    return Kavex::Type::GetDeserializationStubForPersistentTypeID(persistentTypeID);
}

SerializedTypeRecord::SerializedTypeRecord(const Kavex::Type* type, bool stripped, int16_t scriptTypeIndex)
    : m_Type(type), m_IsStripped(stripped), m_TreeMatchesClass(true), m_ScriptTypeIndex(scriptTypeIndex),
      m_OldType(nullptr), m_CompareResult(-1)
{
}

SerializedTypeRecord::~SerializedTypeRecord()
{
    DeleteStoredTypeTree(m_OldType);
}

void SerializedTypeRecord::SetOldType(TypeTree* tree)
{
    if (tree != m_OldType)
        DeleteStoredTypeTree(m_OldType);
    m_OldType = tree;
}

void SerializedTypeRecord::CompareAgainstNewType(const TypeTree* newTree)
{
    if (newTree == nullptr || m_OldType == nullptr)
        m_CompareResult = 1;
    else
        m_CompareResult = IsStreamedBinaryCompatible(m_OldType->Root(), newTree->Root()) ? 0 : 1;
}

int SerializedTypeRecord::GetPersistentTypeID() const
{
    return m_Type != nullptr ? m_Type->GetPersistentTypeID() : -1;
}

template<bool kSwap>
bool SerializedTypeRecord::ReadType(int version, bool readTypeTree, const uint8_t*& cursor, const uint8_t* end,
                                    int* classIDKey)
{
    const SerializedFileLayout layout{version};
    MetadataCursor<kSwap> in{cursor, cursor, end};
    int32_t classID = 0;
    if (!in.Read(classID))
        return false;
    if (!layout.TypeHasStripped())
    {
        if (classIDKey != nullptr)
            *classIDKey = classID;
        m_IsStripped = false;
        m_ScriptTypeIndex = -1;
        // Negative keys name script classes; the record has no class
        // until its first object gives it one.
        if (classID < 0)
            classID = -1;
    }
    else
    {
        uint8_t stripped = 0;
        if (!in.Read(stripped))
            return false;
        m_IsStripped = stripped != 0;
    }
    m_Type = classID == -1 ? nullptr : FindTypeForPersistentTypeID(classID);
    if (layout.TypeHasScriptTypeIndex() && !in.Read(m_ScriptTypeIndex))
        return false;
    if (layout.TypeHasHashes())
    {
        if ((classID == -1 || classID == kMonoBehaviourPersistentTypeID) && !in.ReadHash(m_ScriptHash))
            return false;
        if (!in.ReadHash(m_TypeHash))
            return false;
    }
    if (readTypeTree)
    {
        TypeTree* tree = ReadStoredTypeTree(in.cursor, end, version, kSwap);
        if (tree == nullptr)
            return false;
        SetOldType(tree);
    }
    cursor = in.cursor;
    return true;
}

template bool SerializedTypeRecord::ReadType<false>(int, bool, const uint8_t*&, const uint8_t*, int*);
template bool SerializedTypeRecord::ReadType<true>(int, bool, const uint8_t*&, const uint8_t*, int*);

int FindOrCreateSerializedTypeForKavexType(dynamic_array<SerializedTypeRecord*>& types, const Kavex::Type* type,
                                           bool stripped, int16_t scriptTypeIndex, int sourceTypeIndex)
{
    const int persistentTypeID = type != nullptr ? type->GetPersistentTypeID() : -1;
    const bool haveSource = sourceTypeIndex >= 0 && static_cast<size_t>(sourceTypeIndex) < types.size();
    const bool sourceMatches = !haveSource || types[sourceTypeIndex]->GetPersistentTypeID() == persistentTypeID;
    if (sourceMatches)
        for (size_t i = 0; i < types.size(); ++i)
        {
            const SerializedTypeRecord& record = *types[i];
            if (record.GetPersistentTypeID() == persistentTypeID && record.m_IsStripped == stripped &&
                record.m_ScriptTypeIndex == scriptTypeIndex)
                return static_cast<int>(i);
        }

    SerializedTypeRecord* record = KAVEX_NEW(SerializedTypeRecord, kMemSerialization)(type, stripped, scriptTypeIndex);
    if (haveSource && types[sourceTypeIndex]->m_TypeHash.IsValid())
    {
        const SerializedTypeRecord& source = *types[sourceTypeIndex];
        if (source.m_OldType != nullptr)
            record->SetOldType(CopyStoredTypeTree(*source.m_OldType));
        record->m_TypeHash = source.m_TypeHash;
    }
    types.push_back(record);
    return static_cast<int>(types.size() - 1);
}

int RemapDeprecatedPersistentTypeID(int persistentTypeID)
{
    for (const auto& entry : kDeprecatedClassIDs)
        if (entry.stored == persistentTypeID)
            return entry.readAs;
    return persistentTypeID;
}

const Kavex::Type* RemapTypeToNewType(const Kavex::Type* type, bool)
{
    if (type == nullptr || type->GetPersistentTypeID() < 0)
        return nullptr;
    return FindTypeForPersistentTypeID(RemapDeprecatedPersistentTypeID(type->GetPersistentTypeID()));
}

int RemapMonoBehaviourToBuiltinPersistentTypeID(const FileIdentifier& file, int64_t localIdentifier)
{
    if (localIdentifier == kBuiltinTerrainScriptLocalIdentifier && IsBuiltinDefaultResources(file))
        return kTerrainPersistentTypeID;
    return -1;
}

// --- The metadata reader ---

SerializedFileMetadata::SerializedFileMetadata(MemLabelId label)
    : m_Types(label), m_Objects(label), m_ScriptTypes(label), m_Externals(label), m_Label(label), m_Source(nullptr),
      m_ReadStart(0), m_ReadLimit(0), m_Options(0), m_DataOffset(0), m_FormatVersion(0),
      m_TargetPlatform(kSerializedFileNoTargetPlatform), m_FileIsBigEndian(false), m_HasTypeTrees(false)
{
}

SerializedFileMetadata::~SerializedFileMetadata()
{
    m_Externals.clear();
    for (SerializedTypeRecord* record : m_Types)
        KAVEX_DELETE(record, kMemSerialization);
}

namespace
{
inline uint32_t ReadHeaderField(const uint8_t* bytes)
{
    return (static_cast<uint32_t>(bytes[0]) << 24) | (static_cast<uint32_t>(bytes[1]) << 16) |
           (static_cast<uint32_t>(bytes[2]) << 8) | static_cast<uint32_t>(bytes[3]);
}
} // namespace

int SerializedFileMetadata::ReadHeader(SerializedFileSource& source, uint32_t readStart, uint32_t readLimit,
                                       uint32_t options)
{
    m_Source = &source;
    m_ReadStart = readStart;
    m_ReadLimit = readLimit;
    m_Options = options;
    m_Refusal.clear();
    typedef unsigned long long u64;
    // Each refusal says what the header or the file holds, for the line
    // that names the damaged file.
    auto refuse = [this](const core::string& why)
    {
        m_Refusal = why;
        return static_cast<int>(kSerializedFileHeaderInvalid);
    };

    // All sums below are 64-bit: a 32-bit wrap must not make a bad file
    // look consistent.
    const uint64_t available = readLimit;
    if (available < kSerializedFileHeaderSize || readStart > available - kSerializedFileHeaderSize)
        return refuse(Format("it holds %llu bytes from offset %u, fewer than the %u-byte header",
                             static_cast<u64>(available > readStart ? available - readStart : 0), readStart,
                             static_cast<unsigned>(kSerializedFileHeaderSize)));
    uint8_t header[kSerializedFileHeaderSize];
    if (!source.Read(readStart, header, sizeof(header)))
        return refuse(Format("its header at offset %u could not be read", readStart));
    const uint32_t metadataSize = ReadHeaderField(header + 0);
    const uint32_t fileSize = ReadHeaderField(header + 4);
    const uint32_t version = ReadHeaderField(header + 8);
    const uint32_t dataOffset = ReadHeaderField(header + 12);

    if (metadataSize == 0xFFFFFFFFu)
        return refuse("its header gives metadata of 4294967295 bytes");
    if (version == kSerializedFileRefusedVersion)
        return refuse(Format("its header gives format version %u, which no file is written in", version));
    if (version > static_cast<uint32_t>(kSerializedFileCurrentVersion))
        return kSerializedFileHeaderNewer;
    m_FormatVersion = static_cast<int>(version);

    uint64_t metadataPosition = 0; // relative to readStart
    uint64_t metadataLength = 0;
    uint64_t dataEnd = 0;
    uint8_t endianness = 0;
    if (version < kSerializedFileFirstHeaderFirstVersion)
    {
        if (metadataSize == 0 || metadataSize > fileSize || readStart + static_cast<uint64_t>(fileSize) > available)
            return refuse(Format("its header gives a file size of %u bytes with %u bytes of metadata, but %llu bytes "
                                 "are there",
                                 fileSize, metadataSize, static_cast<u64>(available - readStart)));
        const uint64_t metadataStart = static_cast<uint64_t>(fileSize) - metadataSize;
        if (!source.Read(readStart + metadataStart, &endianness, 1))
            return refuse(Format("its metadata at offset %llu could not be read", static_cast<u64>(metadataStart)));
        metadataPosition = metadataStart + 1;
        metadataLength = metadataSize - 1;
        m_DataOffset = 0;
        dataEnd = metadataStart;
    }
    else
    {
        if (dataOffset > fileSize || readStart + static_cast<uint64_t>(fileSize) > available || fileSize == 0 ||
            fileSize == 0xFFFFFFFFu)
            return refuse(Format("its header gives a file size of %u bytes with data at offset %u, but %llu bytes "
                                 "are there",
                                 fileSize, dataOffset, static_cast<u64>(available - readStart)));
        // The metadata must lie inside the file: a size beyond it would
        // make the reader allocate what the file does not hold.
        if (kSerializedFileHeaderSize + static_cast<uint64_t>(metadataSize) > fileSize)
            return refuse(
                Format("its header gives %u bytes of metadata, more than the file's %u bytes", metadataSize, fileSize));
        endianness = header[16];
        metadataPosition = kSerializedFileHeaderSize;
        metadataLength = metadataSize;
        m_DataOffset = dataOffset;
        dataEnd = fileSize;
    }
    if (endianness > 1)
        return refuse(Format("its byte-order flag is %u, neither 0 nor 1", static_cast<unsigned>(endianness)));
    m_FileIsBigEndian = endianness == 1;

    dynamic_array<uint8_t> buffer(kMemSerialization);
    buffer.resize_uninitialized(static_cast<size_t>(metadataLength));
    if (!source.Read(readStart + metadataPosition, buffer.data(), buffer.size()))
        return refuse(Format("its %llu bytes of metadata at offset %llu could not be read",
                             static_cast<u64>(metadataLength), static_cast<u64>(metadataPosition)));
    const bool read = m_FileIsBigEndian
                          ? ReadMetadata<true>(m_FormatVersion, m_DataOffset, buffer.data(), buffer.size(), dataEnd)
                          : ReadMetadata<false>(m_FormatVersion, m_DataOffset, buffer.data(), buffer.size(), dataEnd);
    if (!read)
        return refuse(Format("its metadata tables (%llu bytes at offset %llu) do not fit what they count",
                             static_cast<u64>(metadataLength), static_cast<u64>(metadataPosition)));
    PatchRemapDeprecatedClasses();
    return kSerializedFileHeaderRead;
}

template<bool kSwap>
bool SerializedFileMetadata::ReadMetadata(int version, uint32_t dataOffset, const uint8_t* data, size_t length,
                                          uint64_t dataEnd)
{
    const SerializedFileLayout layout{version};
    MetadataCursor<kSwap> in{data, data, data + length};
    const bool pushedRoot = push_allocation_root(m_Label, false);
    struct PopRoot
    {
        bool pushed;
        ~PopRoot()
        {
            if (pushed)
                pop_allocation_root();
        }
    } popRoot{pushedRoot};

    if (layout.HasEngineVersion() && !in.ReadString(m_EngineVersion))
        return false;
    if (layout.HasTargetPlatform())
    {
        int32_t platform = 0;
        if (!in.Read(platform))
            return false;
        m_TargetPlatform = platform;
        if (!IsAcceptedTargetPlatform(platform))
        {
            LogMetadataError(Format("The file can not be loaded because it was created for another build target that "
                                    "is not compatible with this platform.\nPlease make sure to build AssetBundles "
                                    "using the build target platform that it is used by.\nFile's Build target is: %d\n",
                                    platform),
                             __LINE__);
            return false;
        }
    }
    m_HasTypeTrees = true;
    if (layout.HasTypeTreesFlag())
    {
        uint8_t present = 0;
        if (!in.Read(present))
            return false;
        m_HasTypeTrees = present != 0;
    }

    int32_t typeCount = 0;
    if (!in.ReadCount(typeCount, layout.MinimumTypeRecordSize()))
        return false;
    m_Types.reserve(static_cast<size_t>(typeCount));
    for (int32_t i = 0; i < typeCount; ++i)
        m_Types.push_back(KAVEX_NEW(SerializedTypeRecord, kMemSerialization)(nullptr, false, -1));
    dynamic_array<bool> settled(kMemTempAlloc);
    settled.resize_initialized(static_cast<size_t>(typeCount), layout.TypeHasScriptTypeIndex());
    std::map<int, int> recordOfKey;
    for (int32_t i = 0; i < typeCount; ++i)
    {
        int key = -1;
        if (!m_Types[i]->ReadType<kSwap>(version, m_HasTypeTrees, in.cursor, in.end, &key))
            return false;
        if (!layout.ObjectTypeIsRecordIndex())
            recordOfKey[key] = i;
    }
    if (layout.HasUnusedAfterTypes() && !in.Skip(4))
        return false;

    int32_t objectCount = 0;
    if (!in.ReadCount(objectCount, layout.MinimumObjectEntrySize()))
        return false;
    m_Objects.reserve(static_cast<size_t>(objectCount));
    for (int32_t i = 0; i < objectCount; ++i)
    {
        int64_t fileID = 0;
        if (layout.ObjectHas64BitFileID())
        {
            if (!in.Align4() || !in.Read(fileID))
                return false;
        }
        else
        {
            int32_t narrow = 0;
            if (!in.Read(narrow))
                return false;
            fileID = narrow;
        }
        uint32_t byteStart = 0, byteSize = 0;
        int32_t typeValue = 0;
        int16_t classID = -1, scriptTypeIndex = -1;
        uint8_t stripped = 0;
        if (!in.Read(byteStart) || !in.Read(byteSize) || !in.Read(typeValue))
            return false;
        if (layout.ObjectHasClassID() && !in.Read(classID))
            return false;
        if (layout.ObjectHasUnused() && !in.Skip(2))
            return false;
        if (layout.ObjectHasScriptTypeIndex() && !in.Read(scriptTypeIndex))
            return false;
        if (layout.ObjectHasStripped() && !in.Read(stripped))
            return false;

        int index = typeValue;
        if (!layout.ObjectTypeIsRecordIndex())
        {
            if (m_Types.empty())
                return false;
            const std::map<int, int>::const_iterator found = recordOfKey.find(typeValue);
            index = found != recordOfKey.end() ? found->second : 0;
            SerializedTypeRecord& record = *m_Types[index];
            const int recordID = record.GetPersistentTypeID();
            if (recordID != -1)
            {
                if (recordID != classID)
                {
                    index = FindOrCreateSerializedTypeForKavexType(m_Types, FindTypeForPersistentTypeID(classID),
                                                                   stripped != 0, scriptTypeIndex, index);
                    m_Types[index]->m_TreeMatchesClass = false;
                }
            }
            else
            {
                record.m_TreeMatchesClass = false;
                record.m_Type = classID == -1 ? nullptr : FindTypeForPersistentTypeID(classID);
            }
        }
        else if (index < 0 || static_cast<size_t>(index) >= m_Types.size())
            return false;

        if (version <= 16)
        {
            SerializedTypeRecord* record = m_Types[index];
            if (!layout.HasScriptTypes() && record->GetPersistentTypeID() == kMonoBehaviourPersistentTypeID)
            {
                LocalSerializedObjectIdentifier script;
                if (record->m_OldType == nullptr ||
                    !ExtractScriptTypeReference(record->m_OldType->Root(),
                                                m_ReadStart + static_cast<uint64_t>(dataOffset) + byteStart, *m_Source,
                                                kSwap, script))
                {
                    LogMetadataError("Script extraction failure", __LINE__);
                    return false;
                }
                size_t found = 0;
                while (found < m_ScriptTypes.size() && m_ScriptTypes[found] != script)
                    ++found;
                if (found == m_ScriptTypes.size())
                    m_ScriptTypes.push_back(script);
                scriptTypeIndex = static_cast<int16_t>(found);
            }
            if (static_cast<size_t>(index) < settled.size() && !settled[index])
            {
                record->m_IsStripped = stripped != 0;
                record->m_ScriptTypeIndex = scriptTypeIndex;
                settled[index] = true;
            }
            if (record->m_IsStripped != (stripped != 0))
            {
                LogMetadataError(Format("Invalid serialized file. File: \"%s\"", m_Source->GetPathName()), __LINE__);
                return false;
            }
            if (record->m_ScriptTypeIndex != scriptTypeIndex)
                index = FindOrCreateSerializedTypeForKavexType(m_Types, record->m_Type, stripped != 0, scriptTypeIndex,
                                                               index);
        }

        const uint64_t start = static_cast<uint64_t>(byteStart) + dataOffset;
        if (start > 0xFFFFFFFFu || start + byteSize > 0xFFFFFFFFu || start + byteSize > dataEnd)
            return false;
        SerializedObjectInfo info;
        info.byteStart = static_cast<uint32_t>(start);
        info.byteSize = byteSize;
        info.typeIndex = index;
        m_Objects.push_back(ObjectEntry(fileID, info));
    }

    if (!m_Objects.empty() && !m_HasTypeTrees && (m_Options & kMetadataSkipVersionCheck) == 0)
    {
        const char* text = m_EngineVersion.c_str();
        const char* lineFeed = std::strchr(text, '\n');
        const bool matches = lineFeed != nullptr ? std::strcmp(lineFeed + 1, kAssetBundleVersionNumber) == 0
                                                 : std::strcmp(text, kPlayerEngineVersionText) == 0;
        if (!matches)
        {
            LogMetadataError(core::string(Format("Invalid serialized file version. File: \"%s\". Expected version: ",
                                                 m_Source->GetPathName())) +
                                 kPlayerEngineVersionText + Format(". Actual version: %s.", text),
                             __LINE__);
            return false;
        }
    }

    if (layout.HasScriptTypes())
    {
        int32_t count = 0;
        if (!in.ReadCount(count, layout.MinimumScriptTypeSize()))
            return false;
        m_ScriptTypes.resize_uninitialized(static_cast<size_t>(count));
        for (LocalSerializedObjectIdentifier& script : m_ScriptTypes)
        {
            int32_t fileIndex = 0;
            if (!in.Read(fileIndex))
                return false;
            script.localSerializedFileIndex = fileIndex;
            if (layout.ScriptTypeHas64BitIdentifier())
            {
                if (!in.Align4() || !in.Read(script.localIdentifierInFile))
                    return false;
            }
            else
            {
                int32_t narrow = 0;
                if (!in.Read(narrow))
                    return false;
                script.localIdentifierInFile = narrow;
            }
        }
    }

    int32_t externalCount = 0;
    if (!in.ReadCount(externalCount, layout.MinimumExternalSize()))
        return false;
    m_Externals.resize_initialized(static_cast<size_t>(externalCount), FileIdentifier());
    core::string unused(kMemTempAlloc);
    for (FileIdentifier& external : m_Externals)
    {
        if (layout.ExternalHasUnusedString() && !in.ReadString(unused))
            return false;
        if (layout.ExternalHasGUIDAndType() && (!in.ReadGUID(external.guid) || !in.Read(external.type)))
            return false;
        if (!in.ReadString(external.pathName))
            return false;
    }
    if (layout.HasUserInformation() && !in.ReadString(m_UserInformation))
        return false;
    if (in.cursor != in.end)
        return false;

    // Lookups are binary searches: a file whose objects are not in
    // ascending file ID order is put in order (equal IDs keep their file
    // order, so a lookup finds the first of them).
    const auto byFileID = [](const ObjectEntry& a, const ObjectEntry& b) { return a.first < b.first; };
    if (!std::is_sorted(m_Objects.begin(), m_Objects.end(), byFileID))
        std::stable_sort(m_Objects.begin(), m_Objects.end(), byFileID);
    return true;
}

template bool SerializedFileMetadata::ReadMetadata<false>(int, uint32_t, const uint8_t*, size_t, uint64_t);
template bool SerializedFileMetadata::ReadMetadata<true>(int, uint32_t, const uint8_t*, size_t, uint64_t);

void SerializedFileMetadata::PatchRemapDeprecatedClasses()
{
    for (ObjectEntry& entry : m_Objects)
    {
        SerializedTypeRecord& record = *m_Types[entry.second.typeIndex];
        if (record.m_Type == nullptr)
            continue;
        const int id = record.GetPersistentTypeID();
        int newID = -1;
        if (id == kMonoBehaviourPersistentTypeID)
        {
            const int scriptIndex = record.m_ScriptTypeIndex;
            if (scriptIndex < 0 || static_cast<size_t>(scriptIndex) >= m_ScriptTypes.size())
                continue;
            const LocalSerializedObjectIdentifier& script = m_ScriptTypes[scriptIndex];
            const int fileIndex = script.localSerializedFileIndex;
            if (fileIndex < 1 || static_cast<size_t>(fileIndex) > m_Externals.size())
                continue;
            newID =
                RemapMonoBehaviourToBuiltinPersistentTypeID(m_Externals[fileIndex - 1], script.localIdentifierInFile);
            if (newID == -1)
                continue;
        }
        else if (id < -1)
        {
            entry.second.typeIndex = FindOrCreateSerializedTypeForKavexType(m_Types, nullptr, record.m_IsStripped, -1,
                                                                            entry.second.typeIndex);
            continue;
        }
        else
        {
            newID = RemapDeprecatedPersistentTypeID(id);
            if (newID == id)
                continue;
        }
        const bool stripped = record.m_IsStripped;
        entry.second.typeIndex = FindOrCreateSerializedTypeForKavexType(m_Types, FindTypeForPersistentTypeID(newID),
                                                                        stripped, -1, entry.second.typeIndex);
    }
}

const SerializedFileMetadata::ObjectEntry* SerializedFileMetadata::FindObject(int64_t fileID) const
{
    // Most files number their objects without gaps: the entry where the ID
    // would sit then is the answer, unless it is not the first of equal IDs.
    if (!m_Objects.empty() && fileID >= m_Objects[0].first)
    {
        const uint64_t guess = static_cast<uint64_t>(fileID) - static_cast<uint64_t>(m_Objects[0].first);
        if (guess < m_Objects.size() && m_Objects[guess].first == fileID &&
            (guess == 0 || m_Objects[guess - 1].first != fileID))
            return &m_Objects[guess];
    }
    const ObjectEntry* found = std::lower_bound(m_Objects.begin(), m_Objects.end(), fileID,
                                                [](const ObjectEntry& entry, int64_t id) { return entry.first < id; });
    if (found == m_Objects.end() || found->first != fileID)
        return nullptr;
    return found;
}

const TypeTree* SerializedFileMetadata::GetTypeTree(int64_t fileID) const
{
    const ObjectEntry* entry = FindObject(fileID);
    return entry != nullptr ? m_Types[entry->second.typeIndex]->m_OldType : nullptr;
}

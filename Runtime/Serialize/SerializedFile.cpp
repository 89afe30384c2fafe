#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"

bool IsSerializedFileCreated(const core::string& absolutePath)
{
    return IsFileCreated(absolutePath);
}

namespace
{
// The metadata reader's view of the file's block source: a read that does
// not lie wholly inside the source fails instead of reading zeros.
class CacheReaderSerializedFileSource : public SerializedFileSource
{
public:
    explicit CacheReaderSerializedFileSource(CacheReaderBase& reader)
        : m_Reader(reader), m_PathName(reader.GetPathName())
    {
    }
    bool Read(uint64_t position, void* buffer, size_t size) override
    {
        const uint64_t length = m_Reader.GetFileLength();
        if (position > length || size > length - position)
            return false;
        ReadFileCache(m_Reader, buffer, static_cast<size_t>(position), size);
        return true;
    }
    const char* GetPathName() const override { return m_PathName.c_str(); }

private:
    CacheReaderBase& m_Reader;
    core::string m_PathName;
};

// Streams `object` from [start, start + size) of `source` with the fast
// reader of the byte order kSwap names; a read that does not end exactly at
// the end of the range is reported.
// The line before the class's own message names the file and the object,
// which that message does not.
template<bool kSwap>
void StreamObjectFromCache(CacheReaderBase& source, ResourceImageGroup& images, size_t start, size_t size,
                           uint32_t flags, Object& object, const core::string& path, int64_t localID)
{
    StreamedBinaryRead<kSwap> reader;
    reader.SetFlags(flags);
    CachedReader& cursor = reader.GetCachedReader();
    cursor.InitRead(source, start, size);
    cursor.InitResourceImages(images);
    object.VirtualRedirectTransfer(reader);
    const size_t read = reader.GetPosition() - start;
    if (read != size)
    {
        ErrorString(Format("The serialized file '%s' is damaged: its object of path ID %lld (%s) at offset %zu read "
                           "%zu of its %zu bytes.",
                           path.c_str(), static_cast<long long>(localID),
                           object.GetType() != nullptr ? object.GetType()->GetName() : "unknown class", start, read,
                           size));
        OutOfBoundsReadingError(object.GetType(), static_cast<int>(size), static_cast<int>(read), object);
    }
}
} // namespace

SerializedFile::SerializedFile(MemLabelId label)
    : m_Label(label), m_ObjectLabel(kMemBaseObject), m_RefCount(1), m_Metadata(label), m_Options(0), m_ReadOffset(0),
      m_ReadEnd(0), m_ByteSwapped(false), m_StreamLoaded(false), m_MemoryFile(false)
{
}

SerializedFile::~SerializedFile()
{
    if (m_ReadCache != nullptr)
        KAVEX_DELETE(m_ReadCache, m_Label);
    m_ResourceImages.Cleanup();
}

void SerializedFile::Retain()
{
    Kavex::atomic_fetch_add_explicit(&m_RefCount, 1, Kavex::memory_order_seq_cst);
}

void SerializedFile::Release()
{
    if (Kavex::atomic_fetch_sub_explicit(&m_RefCount, 1, Kavex::memory_order_seq_cst) == 1)
    {
        const MemLabelId label = m_Label;
        KAVEX_DELETE(this, label);
    }
}

int SerializedFile::InitializeRead(const core::string& absolutePath, ResourceImageGroup& group, unsigned cacheBlockSize,
                                   bool prefetch, uint32_t options, unsigned readOffset, unsigned readEnd)
{
    Assert(m_ReadCache == nullptr);
    m_AbsolutePath = absolutePath;
    m_ReadOffset = readOffset;
    m_ResourceImages.TakeFrom(group);
    m_Options = options | kSerializedFileReadOption;
    m_ByteSwapped = (m_Options & kSerializedFileSwapEndianess) != 0;
    if (!IsFileCreated(absolutePath))
        return kSerializedFileHeaderFailed;

    m_ReadCache = KAVEX_NEW(FileCacherRead, m_Label)(m_Label, absolutePath, cacheBlockSize, prefetch);
    const uint64_t fileLength = m_ReadCache->GetFileLength();
    m_ReadEnd = readEnd == static_cast<unsigned>(-1)
                    ? static_cast<unsigned>(std::min<uint64_t>(fileLength, 0xFFFFFFFFu))
                    : readEnd;
    CacheReaderSerializedFileSource source(*m_ReadCache);
    const int result = m_Metadata.ReadHeader(source, m_ReadOffset, m_ReadEnd, m_Options);
    if (result != kSerializedFileHeaderRead)
        return result;
    if (m_Metadata.IsBigEndian())
        m_ByteSwapped = true;
    return kSerializedFileHeaderOK;
}

bool SerializedFile::IsAvailable(int64_t localID) const
{
    return m_Metadata.FindObject(localID) != nullptr;
}

const Kavex::Type* SerializedFile::GetTypeIfExists(int64_t localID) const
{
    const SerializedFileMetadata::ObjectEntry* entry = m_Metadata.FindObject(localID);
    if (entry == nullptr)
        return nullptr;
    return m_Metadata.m_Types[entry->second.typeIndex]->m_Type;
}

const Kavex::Type* SerializedFile::GetType(int64_t localID) const
{
    Assert(IsAvailable(localID));
    return GetTypeIfExists(localID);
}

int64_t SerializedFile::GetHighestID() const
{
    return m_Metadata.m_Objects.empty() ? 0 : m_Metadata.m_Objects.back().first;
}

void SerializedFile::GetAllFileIDs(dynamic_array<int64_t>& ids) const
{
    ids.reserve(ids.size() + m_Metadata.m_Objects.size());
    const SerializedFileMetadata::ObjectEntry* previous = nullptr;
    for (const SerializedFileMetadata::ObjectEntry& entry : m_Metadata.m_Objects)
    {
        // With equal file IDs the first entry stands for the object.
        if (previous != nullptr && previous->first == entry.first)
            continue;
        previous = &entry;
        const Kavex::Type* type = m_Metadata.m_Types[entry.second.typeIndex]->m_Type;
        if (type != nullptr && type->GetFactory() != nullptr)
            ids.push_back(entry.first);
    }
}

uint32_t SerializedFile::GetByteStart(int64_t localID) const
{
    const SerializedFileMetadata::ObjectEntry* entry = m_Metadata.FindObject(localID);
    Assert(entry != nullptr);
    return entry != nullptr ? entry->second.byteStart : 0;
}

uint32_t SerializedFile::GetByteSize(int64_t localID) const
{
    const SerializedFileMetadata::ObjectEntry* entry = m_Metadata.FindObject(localID);
    Assert(entry != nullptr);
    return entry != nullptr ? entry->second.byteSize : 0;
}

bool SerializedFile::GetProduceData(int64_t localID, const Kavex::Type*& type, LocalSerializedObjectIdentifier& script,
                                    MemLabelId& label) const
{
    const SerializedFileMetadata::ObjectEntry* entry = m_Metadata.FindObject(localID);
    if (entry == nullptr)
        return false;
    const SerializedType& record = *m_Metadata.m_Types[entry->second.typeIndex];
    type = record.m_Type;
    const dynamic_array<LocalSerializedObjectIdentifier>& scripts = m_Metadata.m_ScriptTypes;
    if (record.m_ScriptTypeIndex >= 0 && static_cast<size_t>(record.m_ScriptTypeIndex) < scripts.size())
        script = scripts[record.m_ScriptTypeIndex];
    else
        script = LocalSerializedObjectIdentifier(-1, 0);
    label = m_ObjectLabel;
    return true;
}

bool SerializedFile::NeedsTolerantRead(int typeIndex, Object& object)
{
    SerializedType& record = *m_Metadata.m_Types[typeIndex];
    if (record.m_OldType == nullptr)
        return false;
    // A record whose tree was written for another class is never compared:
    // its layout cannot be the current one.
    if (m_Metadata.HasTypeTrees() && record.m_TreeMatchesClass && record.m_CompareResult == -1)
    {
        TypeTree current;
        GenerateTypeTreeTransfer generate(current, m_Options | kSerializedFileTypeTreeGenerationFlag);
        object.VirtualRedirectTransfer(generate);
        record.CompareAgainstNewType(&current);
    }
    return record.m_CompareResult != 0;
}

void SerializedFile::ReadObject(int64_t localID, ObjectCreationMode mode, bool isPersistent, const TypeTree** oldType,
                                bool* typeTreeChanged, Object& object)
{
    if (typeTreeChanged != nullptr)
        *typeTreeChanged = false;
    const SerializedFileMetadata::ObjectEntry* entry = m_Metadata.FindObject(localID);
    if (entry == nullptr || m_ReadCache == nullptr)
        return;
    const ObjectInfo& info = entry->second;
    const SerializedType& record = *m_Metadata.m_Types[info.typeIndex];

    const bool pushed = push_allocation_root(kMemDefault, false);
    const bool tolerant = NeedsTolerantRead(info.typeIndex, object);

    uint32_t flags = m_Options | kTransferFromSerializedFile;
    if (m_ByteSwapped)
        flags |= kSerializedFileSwapEndianess;
    if (mode == kObjectCreationNonMainThread)
        flags |= kTransferThreadedRead;

    object.SetIsPersistent(isPersistent);

    // Object positions count from the start of the serialized file, which
    // lies at the read offset of the underlying one.
    const size_t start = static_cast<size_t>(m_ReadOffset) + info.byteStart;
    const size_t size = info.byteSize;
    if (tolerant)
    {
        object.Reset();
        SafeBinaryRead reader;
        CachedReader& cursor =
            reader.Init(record.m_OldType->Root(), static_cast<int64_t>(start), static_cast<int64_t>(size), flags);
        cursor.InitRead(*m_ReadCache, start, size);
        cursor.InitResourceImages(m_ResourceImages);
        object.VirtualRedirectTransfer(reader);
        if (typeTreeChanged != nullptr)
            *typeTreeChanged = true;
    }
    else if (m_ByteSwapped)
        StreamObjectFromCache<true>(*m_ReadCache, m_ResourceImages, start, size, flags, object, m_AbsolutePath,
                                    localID);
    else
        StreamObjectFromCache<false>(*m_ReadCache, m_ResourceImages, start, size, flags, object, m_AbsolutePath,
                                     localID);

    if (oldType != nullptr)
        *oldType = record.m_OldType;
    if ((m_Options & kSerializedFileBuiltinResources) != 0)
        object.SetHideFlags(static_cast<Object::HideFlags>(63));

    if (pushed)
        pop_allocation_root();
}

void SerializedFile::AddExternalRef(const FileIdentifier& identifier)
{
    m_Metadata.m_Externals.push_back(identifier);
}

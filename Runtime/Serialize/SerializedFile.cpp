#include "Runtime/Serialize/SerializedFile.h"

#include <algorithm>
#include <map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/Serialize/SerializedFileMetadata.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"

#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include <cstring>

// --- Images ---

namespace
{
TypeTree* CopyTypeTree(const TypeTree* tree)
{
    if (tree == nullptr)
        return nullptr;
    return KAVEX_NEW(TypeTree, kMemSerialization)(*tree);
}

bool SameTypeTreeText(const char* a, const char* b)
{
    return a == b || strcmp(a != nullptr ? a : "", b != nullptr ? b : "") == 0;
}

// Whether data written for `stored` reads field by field as `current`
// does: the same fields in the same order with the same types, sizes,
// versions and alignment. Both trees are in pre-order, so equal shapes are
// equal node sequences.
bool TreesStreamCompatible(const TypeTree& stored, const TypeTree& current)
{
    if (stored.GetNodeCount() != current.GetNodeCount())
        return false;
    for (size_t i = 0; i < stored.GetNodeCount(); ++i)
    {
        const TypeTreeNode& a = stored.GetNode(i);
        const TypeTreeNode& b = current.GetNode(i);
        const TypeTreeIterator at(&stored, i), bt(&current, i);
        if (a.m_Level != b.m_Level || a.m_ByteSize != b.m_ByteSize || a.m_Version != b.m_Version ||
            a.IsArray() != b.IsArray() || (a.m_MetaFlag & kMetaAlignAfter) != (b.m_MetaFlag & kMetaAlignAfter) ||
            !SameTypeTreeText(at.Type(), bt.Type()) || !SameTypeTreeText(at.Name(), bt.Name()))
            return false;
    }
    return true;
}
} // namespace

SerializedFileImage::SerializedFileImage(MemLabelId label)
    : data(label), objects(), types(label), scriptTypes(label), externals(label)
{
}

SerializedFileImage::SerializedFileImage(const SerializedFileImage& other) : SerializedFileImage(kMemSerialization)
{
    *this = other;
}

SerializedFileImage& SerializedFileImage::operator=(const SerializedFileImage& other)
{
    if (this == &other)
        return *this;
    for (TypeEntry& entry : types)
        KAVEX_DELETE(entry.typeTree, kMemSerialization);
    headerResult = other.headerResult;
    byteSwapped = other.byteSwapped;
    hasTypeTrees = other.hasTypeTrees;
    data = other.data;
    objects = other.objects;
    types = other.types;
    for (TypeEntry& entry : types)
        entry.typeTree = CopyTypeTree(entry.typeTree);
    scriptTypes = other.scriptTypes;
    externals = other.externals;
    return *this;
}

SerializedFileImage::~SerializedFileImage()
{
    for (TypeEntry& entry : types)
        KAVEX_DELETE(entry.typeTree, kMemSerialization);
}

int SerializedFileImage::FindOrAddType(const Kavex::Type* type)
{
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].type == type && types[i].scriptTypeIndex == -1 && types[i].typeTree == nullptr)
            return static_cast<int>(i);
    TypeEntry entry;
    entry.type = type;
    types.push_back(entry);
    return static_cast<int>(types.size() - 1);
}

void SerializedFileImage::AddObject(int64_t localID, const Kavex::Type* type, const void* bytes, size_t size)
{
    // Objects start 8-byte aligned, as a stored file places them.
    while (data.size() % 8 != 0)
        data.push_back(0);
    ObjectEntry entry;
    entry.byteStart = static_cast<uint32_t>(data.size());
    entry.byteSize = static_cast<uint32_t>(size);
    entry.typeIndex = FindOrAddType(type);
    const uint8_t* begin = static_cast<const uint8_t*>(bytes);
    data.insert(data.end(), begin, begin + size);
    objects[localID] = entry;
}

void SerializedFileImage::SetTypeTree(int64_t localID, TypeTree* tree)
{
    vector_map<int64_t, ObjectEntry>::iterator found = objects.find(localID);
    Assert(found != objects.end());
    if (found == objects.end())
    {
        KAVEX_DELETE(tree, kMemSerialization);
        return;
    }
    // A type entry of its own, so that other objects of the class keep
    // theirs.
    TypeEntry entry;
    entry.type = types[found->second.typeIndex].type;
    entry.scriptTypeIndex = types[found->second.typeIndex].scriptTypeIndex;
    entry.typeTree = tree;
    types.push_back(entry);
    found->second.typeIndex = static_cast<int32_t>(types.size() - 1);
    hasTypeTrees = true;
}

namespace
{
struct ImageStore
{
    Mutex mutex;
    std::map<core::string, SerializedFileImage> images;
};

ImageStore& GetImageStore()
{
    static ImageStore store;
    return store;
}
} // namespace

void SerializedFileImages::Register(const core::string& absolutePath, const SerializedFileImage& image)
{
    ImageStore& store = GetImageStore();
    Mutex::AutoLock lock(store.mutex);
    store.images[absolutePath] = image;
}

bool SerializedFileImages::Remove(const core::string& absolutePath)
{
    ImageStore& store = GetImageStore();
    Mutex::AutoLock lock(store.mutex);
    return store.images.erase(absolutePath) != 0;
}

bool SerializedFileImages::Exists(const core::string& absolutePath)
{
    ImageStore& store = GetImageStore();
    Mutex::AutoLock lock(store.mutex);
    return store.images.find(absolutePath) != store.images.end();
}

bool SerializedFileImages::Get(const core::string& absolutePath, SerializedFileImage& image)
{
    ImageStore& store = GetImageStore();
    Mutex::AutoLock lock(store.mutex);
    std::map<core::string, SerializedFileImage>::const_iterator found = store.images.find(absolutePath);
    if (found == store.images.end())
        return false;
    image = found->second;
    return true;
}

bool IsSerializedFileCreated(const core::string& absolutePath)
{
    return SerializedFileImages::Exists(absolutePath) || IsFileCreated(absolutePath);
}

// --- SerializedFile ---

SerializedFile::SerializedFile(MemLabelId label)
    : m_Label(label), m_ObjectLabel(kMemBaseObject), m_RefCount(1), m_Image(label), m_Compatibility(label),
      m_Options(0), m_ReadOffset(0), m_ReadEnd(0), m_ByteSwapped(false), m_StreamLoaded(false), m_MemoryFile(false),
      m_HeaderRead(false)
{
}

SerializedFile::~SerializedFile()
{
    if (m_ReadCache != nullptr)
        KAVEX_DELETE(m_ReadCache, m_Label);
}

void SerializedFile::Retain()
{
    Kavex::atomic_fetch_add_explicit(&m_RefCount, 1, Kavex::memory_order_relaxed);
}

void SerializedFile::Release()
{
    if (Kavex::atomic_fetch_sub_explicit(&m_RefCount, 1, Kavex::memory_order_acq_rel) == 1)
    {
        const MemLabelId label = m_Label;
        KAVEX_DELETE(this, label);
    }
}

namespace
{
// The serialized-file reader's view of a block source: a read that does not
// lie wholly inside the source fails instead of reading zeros.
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
} // namespace

int SerializedFile::ReadStoredFile(const core::string& absolutePath, unsigned cacheBlockSize, bool prefetch,
                                   unsigned readEnd)
{
    m_ReadCache = KAVEX_NEW(FileCacherRead, m_Label)(m_Label, absolutePath, cacheBlockSize, prefetch);
    const uint64_t fileLength = m_ReadCache->GetFileLength();
    m_ReadEnd = readEnd == static_cast<unsigned>(-1)
                    ? static_cast<unsigned>(std::min<uint64_t>(fileLength, 0xFFFFFFFFu))
                    : readEnd;
    CacheReaderSerializedFileSource source(*m_ReadCache);
    SerializedFileMetadata metadata(m_Label);
    const int result = metadata.ReadHeader(source, m_ReadOffset, m_ReadEnd, m_Options);
    if (result != kSerializedFileHeaderRead)
        return result;

    // The tables as the persistent manager reads them; object data stays in
    // the file and is read per object.
    m_Image.byteSwapped = metadata.IsBigEndian();
    m_Image.hasTypeTrees = metadata.HasTypeTrees();
    for (const SerializedTypeRecord* record : metadata.m_Types)
    {
        SerializedFileImage::TypeEntry entry;
        entry.type = record->m_Type;
        entry.scriptTypeIndex = record->m_ScriptTypeIndex;
        entry.typeTree = record->m_OldType != nullptr ? CopyTypeTree(record->m_OldType) : nullptr;
        m_Image.types.push_back(entry);
    }
    for (const SerializedFileMetadata::ObjectEntry& object : metadata.m_Objects)
    {
        // With equal file IDs the first entry answers, as a lookup by
        // binary search finds it.
        if (m_Image.objects.find(object.first) != m_Image.objects.end())
            continue;
        SerializedFileImage::ObjectEntry entry;
        entry.byteStart = object.second.byteStart;
        entry.byteSize = object.second.byteSize;
        entry.typeIndex = object.second.typeIndex;
        m_Image.objects[object.first] = entry;
    }
    for (const LocalSerializedObjectIdentifier& script : metadata.m_ScriptTypes)
        m_Image.scriptTypes.push_back(script);
    for (const FileIdentifier& external : metadata.m_Externals)
        m_Image.externals.push_back(external);
    m_StoredFile = true;
    return ReadHeader();
}

int SerializedFile::InitializeRead(const core::string& absolutePath, ResourceImageGroup& group, unsigned cacheBlockSize,
                                   bool prefetch, uint32_t options, unsigned readOffset, unsigned readEnd)
{
    m_AbsolutePath = absolutePath;
    m_ReadOffset = readOffset;
    m_ResourceImages.TakeFrom(group);
    m_Options = options | kSerializedFileReadOption;
    m_ByteSwapped = (m_Options & kSerializedFileSwapEndianess) != 0;
    // A registered image stands in for the file; otherwise the stored file
    // is read.
    if (!SerializedFileImages::Exists(absolutePath) && IsFileCreated(absolutePath))
        return ReadStoredFile(absolutePath, cacheBlockSize, prefetch, readEnd);
    const bool haveReader = SerializedFileImages::Get(absolutePath, m_Image);
    const unsigned fileLength =
        haveReader ? static_cast<unsigned>(m_Image.data.size()) : static_cast<unsigned>(GetFileLength(absolutePath));
    m_ReadEnd = readEnd == static_cast<unsigned>(-1) ? fileLength : readEnd;
    if (!haveReader)
        return kSerializedFileHeaderFailed;
    return ReadHeader();
}

int SerializedFile::ReadHeader()
{
    if (m_Image.headerResult != kSerializedFileHeaderOK)
        return m_Image.headerResult;
    if (m_Image.byteSwapped)
        m_ByteSwapped = true;
    m_Compatibility.clear();
    m_Compatibility.resize_initialized(m_Image.types.size(), kCompatibilityUnknown);
    // The range read must hold every object's bytes (the reader of stored
    // files has checked them against the file).
    for (const auto& entry : m_Image.objects)
        if ((!m_StoredFile && static_cast<uint64_t>(m_ReadOffset) + entry.second.byteStart + entry.second.byteSize >
                                  static_cast<uint64_t>(m_Image.data.size())) ||
            entry.second.typeIndex < 0 || static_cast<size_t>(entry.second.typeIndex) >= m_Image.types.size())
            return kSerializedFileHeaderFailed;
    m_HeaderRead = true;
    return kSerializedFileHeaderOK;
}

bool SerializedFile::IsAvailable(int64_t localID) const
{
    return m_Image.objects.find(localID) != m_Image.objects.end();
}

const Kavex::Type* SerializedFile::GetTypeIfExists(int64_t localID) const
{
    vector_map<int64_t, SerializedFileImage::ObjectEntry>::const_iterator found = m_Image.objects.find(localID);
    if (found == m_Image.objects.end())
        return nullptr;
    return m_Image.types[found->second.typeIndex].type;
}

const Kavex::Type* SerializedFile::GetType(int64_t localID) const
{
    Assert(IsAvailable(localID));
    return GetTypeIfExists(localID);
}

int64_t SerializedFile::GetHighestID() const
{
    return m_Image.objects.empty() ? 0 : (m_Image.objects.end() - 1)->first;
}

void SerializedFile::GetAllFileIDs(dynamic_array<int64_t>& ids) const
{
    ids.reserve(ids.size() + m_Image.objects.size());
    for (const auto& entry : m_Image.objects)
    {
        const Kavex::Type* type = m_Image.types[entry.second.typeIndex].type;
        if (type != nullptr && type->GetFactory() != nullptr)
            ids.push_back(entry.first);
    }
}

bool SerializedFile::GetProduceData(int64_t localID, const Kavex::Type*& type, LocalSerializedObjectIdentifier& script,
                                    MemLabelId& label) const
{
    vector_map<int64_t, SerializedFileImage::ObjectEntry>::const_iterator found = m_Image.objects.find(localID);
    if (found == m_Image.objects.end())
        return false;
    const SerializedFileImage::TypeEntry& entry = m_Image.types[found->second.typeIndex];
    type = entry.type;
    if (entry.scriptTypeIndex >= 0 && static_cast<size_t>(entry.scriptTypeIndex) < m_Image.scriptTypes.size())
        script = m_Image.scriptTypes[entry.scriptTypeIndex];
    else
        script = LocalSerializedObjectIdentifier(-1, 0);
    label = m_ObjectLabel;
    return true;
}

void SerializedFile::ReadObject(int64_t localID, ObjectCreationMode mode, bool isPersistent, const TypeTree** oldType,
                                bool* typeTreeChanged, Object& object)
{
    if (typeTreeChanged != nullptr)
        *typeTreeChanged = false;
    vector_map<int64_t, SerializedFileImage::ObjectEntry>::const_iterator found = m_Image.objects.find(localID);
    if (found == m_Image.objects.end())
        return;
    const SerializedFileImage::ObjectEntry& entry = found->second;
    const SerializedFileImage::TypeEntry& typeEntry = m_Image.types[entry.typeIndex];

    const bool pushed = push_allocation_root(kMemDefault, false);

    // Whether the stored layout is the current one is decided once per type
    // entry: compatible entries take the fast streamed readers.
    TypeCompatibility& compatibility = m_Compatibility[entry.typeIndex];
    if (m_Image.hasTypeTrees && compatibility == kCompatibilityUnknown)
    {
        if (typeEntry.typeTree == nullptr)
            compatibility = kIncompatible;
        else
        {
            TypeTree current;
            GenerateTypeTreeTransfer generate(current, m_Options | kSerializedFileTypeTreeGenerationFlag);
            object.VirtualRedirectTransfer(generate);
            compatibility = TreesStreamCompatible(*typeEntry.typeTree, current) ? kCompatible : kIncompatible;
        }
    }

    uint32_t flags = m_Options | kTransferFromSerializedFile;
    if (m_ByteSwapped)
        flags |= kSerializedFileSwapEndianess;
    if (mode == kObjectCreationNonMainThread)
        flags |= kTransferThreadedRead;

    object.SetIsPersistent(isPersistent);

    const size_t size = entry.byteSize;
    dynamic_array<uint8_t> stored(kMemTempAlloc);
    const uint8_t* bytes = m_Image.data.data() + m_ReadOffset + entry.byteStart;
    if (m_StoredFile)
    {
        stored.resize_uninitialized(size);
        ReadFileCache(*m_ReadCache, stored.data(), static_cast<size_t>(m_ReadOffset) + entry.byteStart, size);
        bytes = stored.data();
    }
    if (typeEntry.typeTree != nullptr && compatibility != kCompatible)
    {
        object.Reset();
        SafeBinaryRead reader(*typeEntry.typeTree, bytes, size, m_ByteSwapped, flags);
        object.VirtualRedirectTransfer(reader);
        if (typeTreeChanged != nullptr)
            *typeTreeChanged = true;
    }
    else if (m_ByteSwapped)
    {
        StreamedBinaryRead<true> reader(bytes, size, flags);
        object.VirtualRedirectTransfer(reader);
        if (reader.GetPosition() != size)
            OutOfBoundsReadingError(object.GetType(), static_cast<int>(size), static_cast<int>(reader.GetPosition()),
                                    object);
    }
    else
    {
        StreamedBinaryRead<false> reader(bytes, size, flags);
        object.VirtualRedirectTransfer(reader);
        if (reader.GetPosition() != size)
            OutOfBoundsReadingError(object.GetType(), static_cast<int>(size), static_cast<int>(reader.GetPosition()),
                                    object);
    }

    if (oldType != nullptr)
        *oldType = typeEntry.typeTree;
    if ((m_Options & kSerializedFileBuiltinResources) != 0)
        object.SetHideFlags(static_cast<Object::HideFlags>(63));

    if (pushed)
        pop_allocation_root();
}

void SerializedFile::WriteObject(int64_t localID, Object& object)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    StreamedBinaryWrite<false> writer(bytes, kTransferFromSerializedFile);
    object.VirtualRedirectTransfer(writer);
    writer.CompleteWriting();
    m_Image.AddObject(localID, object.GetType(), bytes.data(), bytes.size());
    m_Compatibility.resize_initialized(m_Image.types.size(), kCompatibilityUnknown);
}

void SerializedFile::AddExternalRef(const FileIdentifier& identifier)
{
    m_Image.externals.push_back(identifier);
}

#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ObjectCreationMode.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationCaching/ResourceImage.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"
#include "Runtime/Utilities/vector_map.h"

class Object;
class CacheReaderBase;
class TypeTree;
namespace Kavex
{
class Type;
}

// A serialized file as the persistent manager reads it: an object table
// sorted by 64-bit local ID, type entries, script references and external
// references, opened by InitializeRead and shared by reference count.
//
// The stored byte format is not read here yet: a file's contents are an
// in-memory image registered under its absolute path (SerializedFileImages
// below). Everything above the header reader - the object table, the
// readers chosen per type entry, the external references - behaves as the
// stored format will, so the persistent manager is written against this
// class as it stays.

// Results of ReadHeader.
enum SerializedFileHeaderResult
{
    kSerializedFileHeaderOK = 0,
    kSerializedFileHeaderNewerVersion = 1,
    kSerializedFileHeaderFailed = -1
};

// Transfer options a file carries.
const uint32_t kSerializedFileReadOption = 0x100;           // every file the manager opens
const uint32_t kSerializedFileSwapEndianess = 0x200;        // stored in the other byte order
const uint32_t kSerializedFileBuiltinResources = 0x1000000; // objects read get hide flags 63
const uint32_t kSerializedFileTypeTreeGenerationFlag = 0x2000;

// The contents of one file, as a writer made them.
struct SerializedFileImage
{
    struct ObjectEntry
    {
        uint32_t byteStart = 0;
        uint32_t byteSize = 0;
        int32_t typeIndex = 0;
    };
    struct TypeEntry
    {
        const Kavex::Type* type = nullptr;
        int32_t scriptTypeIndex = -1;
        // The stored type tree, or null; owned by the image.
        TypeTree* typeTree = nullptr;
    };

    explicit SerializedFileImage(MemLabelId label = kMemSerialization);
    SerializedFileImage(const SerializedFileImage& other);
    SerializedFileImage& operator=(const SerializedFileImage& other);
    ~SerializedFileImage();

    // What ReadHeader reports for the image (a newer format version, a
    // broken header, or success).
    int headerResult = kSerializedFileHeaderOK;
    bool byteSwapped = false;
    bool hasTypeTrees = false;
    dynamic_array<uint8_t> data;
    vector_map<int64_t, ObjectEntry> objects;
    dynamic_array<TypeEntry> types;
    dynamic_array<LocalSerializedObjectIdentifier> scriptTypes;
    dynamic_array<FileIdentifier> externals;

    // The type entry of `type` (with no script), appended when new.
    int FindOrAddType(const Kavex::Type* type);
    // Stores `bytes` as the object `localID` of `type`, replacing an
    // earlier object of that ID (its old bytes stay unused in `data`).
    void AddObject(int64_t localID, const Kavex::Type* type, const void* bytes, size_t size);
    // Gives the type entry of `localID` a stored type tree (taken over).
    void SetTypeTree(int64_t localID, TypeTree* tree);
};

// The process-wide store of file images, keyed by absolute path. Thread
// safe.
namespace SerializedFileImages
{
void Register(const core::string& absolutePath, const SerializedFileImage& image);
bool Remove(const core::string& absolutePath);
bool Exists(const core::string& absolutePath);
// Copies the image at the path into `image`; false when there is none.
bool Get(const core::string& absolutePath, SerializedFileImage& image);
} // namespace SerializedFileImages

// True when a file exists at the absolute path: a registered image or a
// regular file of the file system.
bool IsSerializedFileCreated(const core::string& absolutePath);

class SerializedFile
{
public:
    enum TypeCompatibility
    {
        kCompatibilityUnknown = 0,
        kCompatible = 1,
        kIncompatible = 2
    };

    // Reference count 1; Release() destroys it under `label` at 0.
    explicit SerializedFile(MemLabelId label);
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    void Retain();
    // Drops one reference; the last one destroys the file.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // Prepares the file for reading the bytes from readOffset to readEnd
    // (-1: the end) of absolutePath and reads its header. Takes over the
    // images of `group`. The file's options become `options` plus 0x100;
    // 0x200 makes it read byte-swapped. Returns ReadHeader's result.
    int InitializeRead(const core::string& absolutePath, ResourceImageGroup& group, unsigned cacheBlockSize, bool flag,
                       uint32_t options, unsigned readOffset, unsigned readEnd);
    // 0 success, 1 newer format version, -1 any other failure.
    int ReadHeader();

    // Object table queries.
    bool IsAvailable(int64_t localID) const;
    // Null when the object is absent or its class unknown.
    const Kavex::Type* GetTypeIfExists(int64_t localID) const;
    // For an object the caller knows to be present.
    const Kavex::Type* GetType(int64_t localID) const;
    // Largest local ID, 0 for an empty table.
    int64_t GetHighestID() const;
    // Appends, ascending, the local IDs of objects whose class is known and
    // producible.
    void GetAllFileIDs(dynamic_array<int64_t>& ids) const;
    // For a present object: its class, its script reference ({-1, 0} when
    // none) and the label produced objects get. False when absent.
    bool GetProduceData(int64_t localID, const Kavex::Type*& type, LocalSerializedObjectIdentifier& script,
                        MemLabelId& label) const;
    size_t GetObjectCount() const { return m_Image.objects.size(); }

    // Reads the stored data of `localID` into `object` (see the reader
    // choice in the .cpp). Leaves the outputs alone when absent.
    void ReadObject(int64_t localID, ObjectCreationMode mode, bool isPersistent, const TypeTree** oldType,
                    bool* typeTreeChanged, Object& object);
    // Writes `object` as `localID` with the streamed writer (file-local
    // references through the persistent manager's writing name space).
    void WriteObject(int64_t localID, Object& object);

    // External references, appended in order.
    void AddExternalRef(const FileIdentifier& identifier);
    const dynamic_array<FileIdentifier>& GetExternalRefs() const { return m_Image.externals; }

    // The label given to objects produced from this file.
    MemLabelId GetMemoryLabel() const { return m_ObjectLabel; }
    void SetMemoryLabel(MemLabelId label) { m_ObjectLabel = label; }
    uint32_t GetOptions() const { return m_Options; }
    bool IsByteSwapped() const { return m_ByteSwapped; }
    bool HasTypeTrees() const { return m_Image.hasTypeTrees; }
    unsigned GetReadOffset() const { return m_ReadOffset; }
    unsigned GetReadEnd() const { return m_ReadEnd; }
    const ResourceImageGroup& GetResourceImageGroup() const { return m_ResourceImages; }
    const core::string& GetAbsolutePath() const { return m_AbsolutePath; }

    bool IsStreamLoaded() const { return m_StreamLoaded; }
    void SetIsStreamLoaded(bool value) { m_StreamLoaded = value; }
    // Set by no code yet; unloading treats it as stream-loaded.
    bool IsMemoryFile() const { return m_MemoryFile; }
    void SetIsMemoryFile(bool value) { m_MemoryFile = value; }

    // The contents as they are now (written objects and references
    // included); the in-memory writer stores them back as the file.
    const SerializedFileImage& GetImage() const { return m_Image; }

    // Only Release() destroys a file.
    ~SerializedFile();

private:
    // Reads the header and metadata of the stored file at the path through
    // a block cache and takes its tables.
    int ReadStoredFile(const core::string& absolutePath, unsigned cacheBlockSize, bool prefetch, unsigned readEnd);

    MemLabelId m_Label;
    MemLabelId m_ObjectLabel;
    volatile int32_t m_RefCount;
    core::string m_AbsolutePath;
    SerializedFileImage m_Image;
    dynamic_array<TypeCompatibility> m_Compatibility;
    ResourceImageGroup m_ResourceImages;
    // The block source of a stored file (null for an image), owned.
    CacheReaderBase* m_ReadCache = nullptr;
    // The tables came from a stored file; object data is read from it.
    bool m_StoredFile = false;
    uint32_t m_Options;
    unsigned m_ReadOffset;
    unsigned m_ReadEnd;
    bool m_ByteSwapped;
    bool m_StreamLoaded;
    bool m_MemoryFile;
    bool m_HeaderRead;
};

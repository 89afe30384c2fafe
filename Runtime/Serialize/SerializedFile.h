#pragma once

#include <cstdint>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/BaseClasses/ObjectCreationMode.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializationCaching/ResourceImage.h"
#include "Runtime/Serialize/SerializedFileMetadata.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TransferFunctions/TransferBase.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class Object;
class CacheReaderBase;
class TypeTree;
namespace Kavex
{
class Type;
}

// One opened serialized file as the persistent manager reads it: the block
// cache over the file's bytes, the tables its header and metadata give (type
// records, the object table sorted by 64-bit file ID, script references and
// external references), opened by InitializeRead and shared by reference
// count. Objects are not created here: the persistent manager produces them
// and ReadObject fills them from their byte range through the file's cursor.
//
// No lock of its own: it is opened, queried and read under the persistent
// manager's load lock (Retain and Release excepted).

// Results of ReadHeader.
enum SerializedFileHeaderResult
{
    kSerializedFileHeaderOK = kSerializedFileHeaderRead,
    kSerializedFileHeaderNewerVersion = kSerializedFileHeaderNewer,
    kSerializedFileHeaderFailed = kSerializedFileHeaderInvalid
};

// Transfer options a file carries.
const uint32_t kSerializedFileReadOption = 0x100;           // every file the manager opens
const uint32_t kSerializedFileSwapEndianess = 0x200;        // stored in the other byte order
const uint32_t kSerializedFileBuiltinResources = 0x1000000; // objects read get hide flags 63
const uint32_t kSerializedFileTypeTreeGenerationFlag = 0x2000;

// True when a regular file exists at the absolute path.
bool IsSerializedFileCreated(const core::string& absolutePath);

class SerializedFile
{
public:
    // One type record and one object table entry, as the metadata reader
    // fills them.
    typedef SerializedTypeRecord SerializedType;
    typedef SerializedObjectInfo ObjectInfo;

    // Reference count 1; Release() destroys it under `label` at 0.
    explicit SerializedFile(MemLabelId label);
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    void Retain();
    // Drops one reference; the last one destroys the file.
    void Release();
    int GetRefCount() const { return m_RefCount; }

    // Opens the bytes from readOffset to readEnd (-1: the end) of the file at
    // absolutePath through a block cache of `cacheBlockSize` bytes and reads
    // its header and metadata. Takes over the images of `group`. The file's
    // options become `options` plus 0x100; 0x200 makes it read byte-swapped.
    // 0 success, 1 newer format version, -1 any other failure (the file is
    // then only fit for Release).
    int InitializeRead(const core::string& absolutePath, ResourceImageGroup& group, unsigned cacheBlockSize,
                       bool prefetch, uint32_t options, unsigned readOffset, unsigned readEnd);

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
    size_t GetObjectCount() const { return m_Metadata.m_Objects.size(); }
    // Why InitializeRead refused the file's header or metadata; empty when
    // it did not.
    const core::string& GetRefusal() const { return m_Metadata.GetRefusal(); }
    // Where the object's data lies (from the start of the serialized file)
    // and how long it is; for a file ID the file holds.
    uint32_t GetByteStart(int64_t localID) const;
    uint32_t GetByteSize(int64_t localID) const;
    // The stored type tree of the object's record; null when the ID is
    // absent or the record has none.
    const TypeTree* GetTypeTree(int64_t localID) const { return m_Metadata.GetTypeTree(localID); }

    // Reads the stored data of `localID` into `object` through the file's
    // cursor: the fast streamed reader when the record's stored layout is the
    // class's current one (compared once per record) or when there is no
    // stored tree, the tolerant reader over the stored tree otherwise.
    // Leaves the outputs alone when absent.
    void ReadObject(int64_t localID, ObjectCreationMode mode, bool isPersistent, const TypeTree** oldType,
                    bool* typeTreeChanged, Object& object);

    // External references, appended in order.
    void AddExternalRef(const FileIdentifier& identifier);
    const dynamic_array<FileIdentifier>& GetExternalRefs() const { return m_Metadata.m_Externals; }
    // The type records and script references, by index.
    const dynamic_array<SerializedType*>& GetTypes() const { return m_Metadata.m_Types; }
    const dynamic_array<LocalSerializedObjectIdentifier>& GetScriptTypes() const { return m_Metadata.m_ScriptTypes; }

    // The label given to objects produced from this file.
    MemLabelId GetMemoryLabel() const { return m_ObjectLabel; }
    void SetMemoryLabel(MemLabelId label) { m_ObjectLabel = label; }
    uint32_t GetOptions() const { return m_Options; }
    bool IsByteSwapped() const { return m_ByteSwapped; }
    bool HasTypeTrees() const { return m_Metadata.HasTypeTrees(); }
    unsigned GetReadOffset() const { return m_ReadOffset; }
    unsigned GetReadEnd() const { return m_ReadEnd; }
    const ResourceImageGroup& GetResourceImageGroup() const { return m_ResourceImages; }
    const core::string& GetAbsolutePath() const { return m_AbsolutePath; }

    bool IsStreamLoaded() const { return m_StreamLoaded; }
    void SetIsStreamLoaded(bool value) { m_StreamLoaded = value; }
    // Set by no code yet; unloading treats it as stream-loaded.
    bool IsMemoryFile() const { return m_MemoryFile; }
    void SetIsMemoryFile(bool value) { m_MemoryFile = value; }

    // Only Release() destroys a file.
    ~SerializedFile();

private:
    // Whether objects of record `typeIndex` take the tolerant reader:
    // compares the stored tree with the class's current one the first time.
    bool NeedsTolerantRead(int typeIndex, Object& object);

    MemLabelId m_Label;
    MemLabelId m_ObjectLabel;
    volatile int32_t m_RefCount;
    core::string m_AbsolutePath;
    SerializedFileMetadata m_Metadata;
    ResourceImageGroup m_ResourceImages;
    // The block source over the file, owned; null until opened.
    CacheReaderBase* m_ReadCache = nullptr;
    uint32_t m_Options;
    unsigned m_ReadOffset;
    unsigned m_ReadEnd;
    bool m_ByteSwapped;
    bool m_StreamLoaded;
    bool m_MemoryFile;
};

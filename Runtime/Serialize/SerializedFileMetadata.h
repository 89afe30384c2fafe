#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array/dynamic_array.h"

class TypeTree;
namespace Kavex
{
class Type;
}

// The tables of one serialized file as its header and metadata give them
// (format: SerializedFileFormat.h), and the reader that fills them.
//
// Every read of the metadata stays inside its buffer: fields, strings,
// type trees and counted lists that would run past the end refuse the file,
// and a count whose entries cannot fit in the bytes left is refused before
// anything is allocated for it, so the memory a file costs is bounded by
// its size. Positions and sizes stay 32-bit as stored; their sums are
// checked in 64 bits.

// The bytes a serialized file is read from.
class SerializedFileSource
{
public:
    virtual ~SerializedFileSource() {}
    // Reads `size` bytes at `position` of the underlying file; false on a
    // failed or short read.
    virtual bool Read(uint64_t position, void* buffer, size_t size) = 0;
    // The path messages name.
    virtual const char* GetPathName() const = 0;
};

// A source over bytes in memory (not copied; they must outlive it).
class MemorySerializedFileSource : public SerializedFileSource
{
public:
    MemorySerializedFileSource(const void* data, size_t size, const char* pathName = "MemoryStream")
        : m_Data(static_cast<const uint8_t*>(data)), m_Size(size), m_PathName(pathName)
    {
    }
    bool Read(uint64_t position, void* buffer, size_t size) override;
    const char* GetPathName() const override { return m_PathName; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    const char* m_PathName;
};

// Where an object's data lies: `byteStart` counts from the start of the
// serialized file, the data offset already added.
struct SerializedObjectInfo
{
    uint32_t byteStart = 0;
    uint32_t byteSize = 0;
    // Index into the type records.
    int32_t typeIndex = 0;
};

// One type record. Owns its stored type tree.
class SerializedTypeRecord
{
public:
    SerializedTypeRecord(const Kavex::Type* type, bool stripped, int16_t scriptTypeIndex);
    ~SerializedTypeRecord();
    SerializedTypeRecord(const SerializedTypeRecord&) = delete;
    SerializedTypeRecord& operator=(const SerializedTypeRecord&) = delete;

    // Takes ownership of `tree` (deleted with kMemTypeTree).
    void SetOldType(TypeTree* tree);
    const TypeTree* GetOldType() const { return m_OldType; }
    // m_CompareResult: 0 when data of the stored tree reads unchanged with
    // `newTree` (the class's current layout), 1 when not or when either
    // tree is missing.
    void CompareAgainstNewType(const TypeTree* newTree);
    // The class's persistent type ID, -1 without a class.
    int GetPersistentTypeID() const;

    // Reads one record at `cursor` in the byte order kSwap names. Below
    // version 16 `classIDKey` receives the stored class ID, the key objects
    // name the record by. False when the record runs past `end`.
    template<bool kSwap>
    bool ReadType(int version, bool readTypeTree, const uint8_t*& cursor, const uint8_t* end, int* classIDKey);

    const Kavex::Type* m_Type;
    Hash128 m_ScriptHash;
    Hash128 m_TypeHash;
    bool m_IsStripped;
    // The stored tree describes data of m_Type and may be compared with
    // the class's current layout.
    bool m_TreeMatchesClass;
    int16_t m_ScriptTypeIndex;
    TypeTree* m_OldType;
    // -1 not compared yet, 0 the stored layout is the current one, 1 not.
    int32_t m_CompareResult;
};

// The class registered under a persistent type ID, or its deserialization
// stub; null when there is neither.
const Kavex::Type* FindTypeForPersistentTypeID(int persistentTypeID);

// The index of a record standing for objects of `type` with the given
// stripped flag and script type index, appended when none matches. With
// `sourceTypeIndex` not negative, only records whose source has the same
// class match, and a new record copies the source's stored tree and type
// hash (when that hash is set).
int FindOrCreateSerializedTypeForKavexType(dynamic_array<SerializedTypeRecord*>& types, const Kavex::Type* type,
                                           bool stripped, int16_t scriptTypeIndex, int sourceTypeIndex);

// The class a stored class is read as (the deprecated IDs of the format's
// table map to their successors); null for null or a negative ID.
const Kavex::Type* RemapTypeToNewType(const Kavex::Type* type, bool ignored);
// The persistent type ID a stored class ID is read as; itself when the
// table does not name it.
int RemapDeprecatedPersistentTypeID(int persistentTypeID);
// 218 when `localIdentifier` names the built-in terrain script of the
// built-in default resources file `file`; -1 otherwise.
int RemapMonoBehaviourToBuiltinPersistentTypeID(const FileIdentifier& file, int64_t localIdentifier);

// The header and metadata tables of one serialized file.
class SerializedFileMetadata
{
public:
    typedef std::pair<int64_t, SerializedObjectInfo> ObjectEntry;

    explicit SerializedFileMetadata(MemLabelId label = kMemSerialization);
    ~SerializedFileMetadata();
    SerializedFileMetadata(const SerializedFileMetadata&) = delete;
    SerializedFileMetadata& operator=(const SerializedFileMetadata&) = delete;

    // Reads the header at `readStart` and the metadata of the serialized
    // file, using no byte at or beyond `readLimit` of the source. -1
    // invalid, 0 read, 1 the format version is newer than this player's.
    // `options` are the transfer flags the file is opened with (only
    // kTransferLoadHidden matters here: it skips the engine version check).
    // Call once.
    int ReadHeader(SerializedFileSource& source, uint32_t readStart, uint32_t readLimit, uint32_t options = 0);

    // The byte-order instances of the metadata reader, for one buffer of
    // `length` bytes; `dataEnd` is where object data must end (relative to
    // the serialized file). Needs the source for old script objects.
    template<bool kSwap>
    bool ReadMetadata(int version, uint32_t dataOffset, const uint8_t* data, size_t length, uint64_t dataEnd);

    // Rewrites the records of objects whose stored class is read as
    // another class.
    void PatchRemapDeprecatedClasses();

    // Lookups by file ID (binary search; the table is sorted when read).
    const ObjectEntry* FindObject(int64_t fileID) const;
    // Null when the ID is absent or its record has no tree.
    const TypeTree* GetTypeTree(int64_t fileID) const;

    // Why ReadHeader refused the file, in words that name the sizes and
    // offsets it found ("its header gives a file size of 2696 bytes, but
    // 1348 are there"); empty when it did not refuse.
    const core::string& GetRefusal() const { return m_Refusal; }

    int GetFormatVersion() const { return m_FormatVersion; }
    bool IsBigEndian() const { return m_FileIsBigEndian; }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    int GetTargetPlatform() const { return m_TargetPlatform; }
    const core::string& GetEngineVersion() const { return m_EngineVersion; }
    const core::string& GetUserInformation() const { return m_UserInformation; }
    uint32_t GetDataOffset() const { return m_DataOffset; }

    dynamic_array<SerializedTypeRecord*> m_Types;
    dynamic_array<ObjectEntry> m_Objects;
    dynamic_array<LocalSerializedObjectIdentifier> m_ScriptTypes;
    dynamic_array<FileIdentifier> m_Externals;

private:
    MemLabelId m_Label;
    SerializedFileSource* m_Source;
    uint32_t m_ReadStart;
    uint32_t m_ReadLimit;
    uint32_t m_Options;
    uint32_t m_DataOffset;
    int m_FormatVersion;
    int m_TargetPlatform;
    bool m_FileIsBigEndian;
    bool m_HasTypeTrees;
    core::string m_EngineVersion;
    core::string m_UserInformation;
    core::string m_Refusal;
};

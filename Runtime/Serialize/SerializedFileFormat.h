#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"

// The stored layout of a serialized file, as the reader and the writers of
// test data share it.
//
// A file is a 20-byte header (four big-endian 32-bit fields: metadata size,
// file size, format version, data offset; then the endianness byte and
// three reserved bytes), a metadata block in the byte order the endianness
// byte names, and the objects' data. From format version 9 the metadata
// follows the header and the data lies at the data offset; below 9 the
// metadata lies at the end of the file, opened by its endianness byte, and
// object positions count from the start of the file.
//
// Which fields a version stores is answered by SerializedFileLayout below,
// so that the reader and the writer cannot disagree field by field without
// a test noticing (the writer's round trip and the independent script
// check both go through the table of versions).

// The format version this player writes and reads without conversion.
int GetCurrentSerializeVersion();

enum
{
    kSerializedFileHeaderSize = 20,
    kSerializedFileCurrentVersion = 17,
    // Format version 1 was never valid.
    kSerializedFileRefusedVersion = 1,
    // From this version the metadata follows the header.
    kSerializedFileFirstHeaderFirstVersion = 9,
    // The target platform a file without one reports.
    kSerializedFileNoTargetPlatform = -2,
    // Persistent type IDs the reader treats specially.
    kMonoBehaviourPersistentTypeID = 114,
    kTerrainPersistentTypeID = 218,
    // The built-in script object that stands for a terrain in old files.
    kBuiltinTerrainScriptLocalIdentifier = 12000
};

// Results of reading a header.
enum SerializedFileHeaderReadResult
{
    kSerializedFileHeaderInvalid = -1,
    kSerializedFileHeaderRead = 0,
    kSerializedFileHeaderNewer = 1
};

// The second line of the engine version text of files written for asset
// bundles without type trees.
extern const char* const kAssetBundleVersionNumber;
// The engine version text this player writes; files without type trees
// and without a bundle line must carry exactly this text.
extern const char* const kPlayerEngineVersionText;
// The external path of the built-in default resources file.
extern const char* const kBuiltinDefaultResourcesPath;

// Whether a file made for target platform `platform` loads here.
bool IsAcceptedTargetPlatform(int platform);

// Reads the zero-terminated string at `cursor` into `out` and moves
// `cursor` past its zero byte. False, leaving both alone, when no zero byte
// lies before `end`.
bool ReadString(core::string& out, const uint8_t*& cursor, const uint8_t* end);

// The fields one format version stores. Pure data: both sides of the
// format read it.
struct SerializedFileLayout
{
    int version;

    bool MetadataAtEnd() const { return version < kSerializedFileFirstHeaderFirstVersion; }
    bool HasEngineVersion() const { return version >= 7; }
    bool HasTargetPlatform() const { return version >= 8; }
    bool HasTypeTreesFlag() const { return version >= 13; }
    bool HasUnusedAfterTypes() const { return version >= 7 && version <= 13; }
    bool HasScriptTypes() const { return version >= 11; }
    bool HasUserInformation() const { return version >= 5; }
    // Type records.
    bool TypeHasStripped() const { return version >= 16; }
    bool TypeHasScriptTypeIndex() const { return version >= 17; }
    bool TypeHasHashes() const { return version >= 13; }
    // Whether a record of class ID `classID` stores a script ID.
    bool TypeHasScriptID(int classID) const
    {
        if (!TypeHasHashes())
            return false;
        if (classID == -1 || classID == kMonoBehaviourPersistentTypeID)
            return true;
        return version < 16 && classID < 0;
    }
    bool TypeTreeIsBlob() const { return version == 10 || version >= 12; }
    // Object entries.
    bool ObjectHas64BitFileID() const { return version >= 14; }
    bool ObjectTypeIsRecordIndex() const { return version >= 16; }
    bool ObjectHasClassID() const { return version < 16; }
    bool ObjectHasUnused() const { return version < 11; }
    bool ObjectHasScriptTypeIndex() const { return version >= 11 && version <= 16; }
    bool ObjectHasStripped() const { return version == 15 || version == 16; }
    // Script type references and externals.
    bool ScriptTypeHas64BitIdentifier() const { return version >= 14; }
    bool ExternalHasUnusedString() const { return version >= 6; }
    bool ExternalHasGUIDAndType() const { return version >= 5; }

    // The fewest bytes one entry of each list can take: counts that cannot
    // fit in the bytes left are refused before anything is allocated.
    size_t MinimumTypeRecordSize() const
    {
        return 4 + (TypeHasStripped() ? 1 : 0) + (TypeHasScriptTypeIndex() ? 2 : 0) + (TypeHasHashes() ? 16 : 0);
    }
    size_t MinimumObjectEntrySize() const
    {
        return (ObjectHas64BitFileID() ? 8 : 4) + 12 + (ObjectHasClassID() ? 2 : 0) + (ObjectHasUnused() ? 2 : 0) +
               (ObjectHasScriptTypeIndex() ? 2 : 0) + (ObjectHasStripped() ? 1 : 0);
    }
    size_t MinimumScriptTypeSize() const { return 4 + (ScriptTypeHas64BitIdentifier() ? 8 : 4); }
    size_t MinimumExternalSize() const
    {
        return (ExternalHasUnusedString() ? 1 : 0) + (ExternalHasGUIDAndType() ? 20 : 0) + 1;
    }
};

// Whether the reader accepts format version `version` (0 and 2 to 17).
inline bool IsReadableSerializedFileVersion(int version)
{
    return version >= 0 && version != kSerializedFileRefusedVersion && version <= kSerializedFileCurrentVersion;
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Writes serialized files for tests and test data: the header, the
// metadata of any format version the reader accepts (0 and 2 to 17; below
// 9 with the metadata at the end of the file) in either byte order, and the
// objects' bytes. The layout follows SerializedFileFormat.h's table of
// versions; what a version does not store is not written.
//
// Type trees are given in their stored form (the bytes the type-tree
// module's writer produces for the version), so that this writer needs
// nothing of the reader's side. The writer keeps what it is given: objects
// are written in the order added unless SortObjects is called, which lets
// tests build files a reader must put in order.
class TypeTree;
class Object;

class SerializedFileWriter
{
public:
    // The stored form of `tree` for format version `version`: the blob form
    // for 10 and 12 and later, node by node otherwise (the type-tree
    // module's writers).
    static std::vector<uint8_t> StoredTypeTree(const TypeTree& tree, int version, bool bigEndian);

    struct Type
    {
        // Stored class ID; below version 16 also the key objects name the
        // record by (negative for script classes).
        int32_t classID = 0;
        bool stripped = false;
        int16_t scriptTypeIndex = -1;
        uint32_t scriptID[4] = {0, 0, 0, 0};
        uint32_t typeHash[4] = {0, 0, 0, 0};
        // The stored tree, written when the file has type trees.
        std::vector<uint8_t> tree;
    };
    struct Object
    {
        int64_t fileID = 0;
        // Versions 16 and later: the record index; earlier: the record's
        // class ID key.
        int32_t type = 0;
        // Below version 16: the object's class ID.
        int16_t classID = -1;
        int16_t scriptTypeIndex = -1;
        bool stripped = false;
        std::vector<uint8_t> bytes;
    };
    struct ScriptType
    {
        int32_t fileIndex = 0;
        int64_t identifier = 0;
    };
    struct External
    {
        std::string unused;
        uint32_t guid[4] = {0, 0, 0, 0};
        int32_t type = 0;
        std::string pathName;
    };

    explicit SerializedFileWriter(int version = 17, bool bigEndian = false);

    int version;
    bool bigEndian;
    std::string engineVersion = "2017.4.0f1";
    int32_t targetPlatform = 5;
    // Stored from version 13; earlier files always carry trees.
    bool typeTreesPresent = false;
    std::string userInformation;
    // Alignment of each object's data.
    uint32_t objectAlignment = 8;

    std::vector<Type> types;
    std::vector<Object> objects;
    std::vector<ScriptType> scriptTypes;
    std::vector<External> externals;

    // Appends a record of `classID` and returns its index.
    int AddType(int32_t classID, bool stripped = false, int16_t scriptTypeIndex = -1);
    // Appends an object of record `typeIndex` holding `bytes`. Fills the
    // fields older versions store from the record (its class ID key and
    // class, stripped flag and script type index).
    Object& AddObject(int64_t fileID, int typeIndex, const void* bytes, size_t size);
    // A record of `object`'s class, with its current type tree when the file
    // carries trees.
    int AddTypeOf(::Object& object);
    // Appends `object` as written by the streamed writer in the file's byte
    // order, under record `typeIndex`. References are written as the
    // persistent manager's writing name space converts them: set it to this
    // file's path around the call for file-local references. The object
    // model's byte-swapping writer reaches no class yet: a big-endian file
    // takes its objects as bytes (AddObject) until it does.
    Object& AddStreamedObject(int64_t fileID, int typeIndex, ::Object& object);
    void AddScriptType(int32_t fileIndex, int64_t identifier);
    External& AddExternal(const std::string& pathName);
    void SortObjects();

    // The whole file.
    std::vector<uint8_t> Write() const;
    // The metadata block alone (for versions below 9 without its leading
    // endianness byte).
    std::vector<uint8_t> WriteMetadata() const;
    // Writes the file at `path` of the local file system.
    bool WriteToFile(const std::string& path) const;
};

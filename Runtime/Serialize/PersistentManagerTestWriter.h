#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

class Object;
class TypeTree;
namespace Kavex
{
class Type;
}

// Real serialized files for the tests of the persistent manager and of
// everything that reads through it. Files are written by the test-data
// writer (Tools/SerializedFileWriter) and read back by the player's own
// reader, so a test sees exactly what a shipped file would give it.

// A serialized file a test builds object by object and class by class: one
// object per file ID, kept in ascending order, each under a record of its
// class.
class TestSerializedFile : public SerializedFileWriter
{
public:
    explicit TestSerializedFile(int version = 17, bool bigEndian = false);

    using SerializedFileWriter::AddExternal;
    using SerializedFileWriter::AddObject;
    // Stores `bytes` as object `localID` of `type` (null: a record without
    // a class), replacing an earlier object of that ID.
    void AddObject(int64_t localID, const Kavex::Type* type, const void* bytes, size_t size);
    // Puts object `localID` (which must be present) under a record of its
    // own that carries the stored form of `tree`; the file then carries type
    // trees, so every other record needs one too.
    void SetTypeTree(int64_t localID, const TypeTree& tree);
    // Appends an external reference with the identifier's path, GUID and
    // type.
    void AddExternal(const FileIdentifier& identifier);
    // The record of `type` without a script or a tree, appended when new.
    int FindOrAddType(const Kavex::Type* type);
    // The object of `localID`, or null.
    Object* FindObject(int64_t localID);
};

// The files tests store under the persistent manager's paths. A path
// without a remap of its own is remapped to a file in a folder of this
// process (removed at exit), so that test processes running side by side
// never share a file. Thread safe; the persistent manager's load lock is
// taken inside.
namespace StoredTestFiles
{
// Where the file of `path` lies: the path's remap, made now when it has
// none.
core::string Locate(const core::string& path);
// Writes `file` as the file of `path`, replacing the earlier one in one
// step (a reader already open keeps the old file), and keeps the contents
// for WriteObject. False when the file cannot be written.
bool Store(const core::string& path, const TestSerializedFile& file);
// The contents last stored for `path`; an empty file of the current
// version when none.
TestSerializedFile Contents(const core::string& path);

// Stores `object` under its instance ID's file entry (the path must have
// been registered through the ID), with the streamed writer in the file's
// byte order and its references converted through the file's writing name
// space (which may add external references to the file), and marks it
// persistent. The file is written again and closed in the manager, which
// opens it anew when next asked. False when the ID stands for no file.
bool WriteObject(Object& object);
// Forgets a whole file: its instance-ID mappings, its open file, the
// stored file and the remap Locate made.
void Forget(const core::string& path);
} // namespace StoredTestFiles

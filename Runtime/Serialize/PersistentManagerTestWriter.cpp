#include "Runtime/Serialize/PersistentManagerTestWriter.h"

#include <unistd.h>

#include <algorithm>
#include <map>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

TestSerializedFile::TestSerializedFile(int formatVersion, bool isBigEndian)
    : SerializedFileWriter(formatVersion, isBigEndian)
{
}

int TestSerializedFile::FindOrAddType(const Kavex::Type* type)
{
    const int32_t classID = type != nullptr ? type->GetPersistentTypeID() : -1;
    for (size_t i = 0; i < types.size(); ++i)
        if (types[i].classID == classID && types[i].scriptTypeIndex == -1 && !types[i].stripped &&
            types[i].tree.empty())
            return static_cast<int>(i);
    return AddType(classID);
}

void TestSerializedFile::AddObject(int64_t localID, const Kavex::Type* type, const void* bytes, size_t size)
{
    objects.erase(std::remove_if(objects.begin(), objects.end(),
                                 [localID](const Object& object) { return object.fileID == localID; }),
                  objects.end());
    SerializedFileWriter::AddObject(localID, FindOrAddType(type), bytes, size);
    SortObjects();
}

TestSerializedFile::Object* TestSerializedFile::FindObject(int64_t localID)
{
    for (Object& object : objects)
        if (object.fileID == localID)
            return &object;
    return nullptr;
}

void TestSerializedFile::SetTypeTree(int64_t localID, const TypeTree& tree)
{
    Object* object = FindObject(localID);
    Assert(object != nullptr && version >= 16);
    if (object == nullptr)
        return;
    // A record of its own, so that other objects of the class keep theirs
    // (the object's record is reused when nothing else uses it, so that no
    // record is left without a tree).
    const int32_t previous = object->type;
    const bool shared = std::count_if(objects.begin(), objects.end(),
                                      [previous](const Object& other) { return other.type == previous; }) > 1;
    if (shared)
    {
        types.push_back(types.at(static_cast<size_t>(previous)));
        object->type = static_cast<int32_t>(types.size() - 1);
    }
    types[static_cast<size_t>(object->type)].tree = StoredTypeTree(tree, version, bigEndian);
    typeTreesPresent = true;
}

void TestSerializedFile::AddExternal(const FileIdentifier& identifier)
{
    External& external = AddExternal(std::string(identifier.pathName.c_str()));
    for (int i = 0; i < 4; ++i)
        external.guid[i] = identifier.guid.data[i];
    external.type = identifier.type;
}

namespace
{
// The folder of this process's stored files, removed at exit with what is
// left in it. Not under TMPDIR: the file-system fixture points that into a
// folder of one test, which goes with the test.
// Removed at exit by the process that made it: a forked copy of the test
// process (a death test, a crash reporter) that exits must leave it to the
// tests still running.
struct StoredTestFolder
{
    core::string path;
    int owner;
    StoredTestFolder() : path(CreateUniqueTempDirectory("/tmp/kavex-stored-files-", 10)), owner(getpid())
    {
        Assert(!path.empty());
    }
    ~StoredTestFolder()
    {
        if (!path.empty() && getpid() == owner)
            DeleteFileOrDirectory(path);
    }
};

struct StoredTestFileRegistry
{
    Mutex mutex;
    int nextFile = 0;
    // By location: the contents last stored there.
    std::map<core::string, TestSerializedFile> contents;
    // Paths (lower case) whose remap Locate made, with their location.
    std::map<core::string, core::string> remapped;
};

StoredTestFileRegistry& GetStoredTestFileRegistry()
{
    static StoredTestFileRegistry registry;
    return registry;
}

const core::string& StoredTestFolderPath()
{
    static StoredTestFolder folder;
    return folder.path;
}

// Holds the persistent manager's load lock, then the registry's.
struct StoredTestFilesLock
{
    StoredTestFilesLock() : manager(GetPersistentManager()), registry(GetStoredTestFileRegistry())
    {
        manager.Lock();
        registry.mutex.Lock();
    }
    ~StoredTestFilesLock()
    {
        registry.mutex.Unlock();
        manager.Unlock();
    }
    StoredTestFilesLock(const StoredTestFilesLock&) = delete;
    StoredTestFilesLock& operator=(const StoredTestFilesLock&) = delete;
    PersistentManager& manager;
    StoredTestFileRegistry& registry;
};

core::string LocateLocked(StoredTestFilesLock& lock, const core::string& path)
{
    const core::string remapped = lock.manager.RemapToAbsolutePath(path);
    if (remapped != PathToAbsolutePath(path))
        return remapped;
    const core::string location = AppendPathName(
        StoredTestFolderPath(), Format("%d-%s", lock.registry.nextFile++, GetLastPathNameComponent(path).c_str()));
    lock.manager.SetPathRemap(path, location);
    lock.registry.remapped[ToLower(path)] = location;
    return location;
}

bool StoreLocked(StoredTestFilesLock& lock, const core::string& path, const TestSerializedFile& file)
{
    const core::string location = LocateLocked(lock, path);
    const std::vector<uint8_t> bytes = file.Write();
    const core::string writing = location + ".writing";
    if (!WriteBytesToFile(bytes.data(), static_cast<uint32_t>(bytes.size()), writing) ||
        !MoveReplaceFile(writing, location))
        return false;
    lock.registry.contents[location] = file;
    return true;
}
} // namespace

core::string StoredTestFiles::Locate(const core::string& path)
{
    StoredTestFilesLock lock;
    return LocateLocked(lock, path);
}

bool StoredTestFiles::Store(const core::string& path, const TestSerializedFile& file)
{
    StoredTestFilesLock lock;
    return StoreLocked(lock, path, file);
}

TestSerializedFile StoredTestFiles::Contents(const core::string& path)
{
    StoredTestFilesLock lock;
    std::map<core::string, TestSerializedFile>::const_iterator found =
        lock.registry.contents.find(LocateLocked(lock, path));
    return found != lock.registry.contents.end() ? found->second : TestSerializedFile();
}

bool StoredTestFiles::WriteObject(::Object& object)
{
    StoredTestFilesLock lock;
    PersistentManager& manager = lock.manager;
    SerializedObjectIdentifier identifier;
    if (!manager.InstanceIDToSerializedObjectIdentifier(object.GetInstanceID(), identifier) ||
        identifier.serializedFileIndex == -1)
        return false;
    const int index = identifier.serializedFileIndex;
    const core::string path = manager.PathIDToPathNameInternal(index);
    const core::string location = LocateLocked(lock, path);
    // A new file is written empty first, so that it opens and its writing
    // name space exists.
    if (!IsFileCreated(location) && !StoreLocked(lock, path, TestSerializedFile()))
        return false;
    SerializedFile* file = manager.GetStreamNameSpaceInternal(index).stream;
    if (file == nullptr)
        return false;
    Assert(!file->IsStreamLoaded());

    std::map<core::string, TestSerializedFile>::const_iterator found = lock.registry.contents.find(location);
    TestSerializedFile contents = found != lock.registry.contents.end() ? found->second : TestSerializedFile();

    const int previousWriting = manager.GetActiveNameSpace(kWritingNameSpace);
    manager.SetActiveNameSpace(index, kWritingNameSpace);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    if (contents.bigEndian)
    {
        StreamedBinaryWrite<true> writer(bytes, kTransferFromSerializedFile);
        object.VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
    }
    else
    {
        StreamedBinaryWrite<false> writer(bytes, kTransferFromSerializedFile);
        object.VirtualRedirectTransfer(writer);
        writer.CompleteWriting();
    }
    manager.SetActiveNameSpace(previousWriting, kWritingNameSpace);

    // The references converted above may have added external references.
    contents.externals.clear();
    for (const FileIdentifier& external : file->GetExternalRefs())
        contents.AddExternal(external);
    contents.AddObject(identifier.localIdentifierInFile, object.GetType(), bytes.data(), bytes.size());
    if (!StoreLocked(lock, path, contents))
        return false;
    // Open the new contents in place of the old ones; the instance IDs and
    // the record of destroyed objects stay.
    manager.UnloadStream(path, false);
    manager.GetStreamNameSpaceInternal(index);
    if (!object.IsPersistent())
        object.SetIsPersistent(true);
    return true;
}

void StoredTestFiles::Forget(const core::string& path)
{
    StoredTestFilesLock lock;
    PersistentManager& manager = lock.manager;
    const int index = manager.InsertPathNameInternal(path, false);
    if (index >= 0)
    {
        manager.RemoveObjectsFromPath(path);
        manager.UnloadStream(path, true);
        manager.ResetHighestFileIDAtPath(path);
    }
    const core::string location = manager.RemapToAbsolutePath(path);
    // The stored file goes, and so does whatever a test wrote at a location
    // of this process's own.
    std::map<core::string, core::string>::iterator remap = lock.registry.remapped.find(ToLower(path));
    const bool ownLocation = remap != lock.registry.remapped.end();
    std::map<core::string, TestSerializedFile>::iterator stored = lock.registry.contents.find(location);
    if (stored != lock.registry.contents.end() || ownLocation)
        DeleteFileOrDirectoryIfExists(location.c_str(), false);
    if (stored != lock.registry.contents.end())
        lock.registry.contents.erase(stored);
    // A file that is gone leaves no load result behind (the name space does
    // not open it).
    if (index >= 0 && !IsFileCreated(location))
        manager.GetStreamNameSpaceInternal(index).loadResult = kLoadResultSuccess;
    if (ownLocation)
    {
        manager.SetPathRemap(path, "");
        lock.registry.remapped.erase(remap);
    }
}

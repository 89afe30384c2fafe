#pragma once

#include <vector>

#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/ObjectTestClasses.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/PersistentManagerTestWriter.h"
#include "Runtime/Serialize/SerializedFile.h"

// Test objects and files of the persistent manager's tests.

enum
{
    kPersistentManagerTestObjectID = 995110
};

// A stored object with a value and a reference, which records how it was
// read and woken. With s_DereferenceWhileReading set, reading it
// dereferences its reference from inside the read.
class PersistentManagerTestObject : public EditorExtension
{
    KAVEX_DECLARE_OBJECT(PersistentManagerTestObject, EditorExtension);
    KAVEX_DECLARE_OBJECT_SERIALIZE();

public:
    PersistentManagerTestObject(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    void Reset() override
    {
        value = 0;
        reference = PPtr<Object>();
    }
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void AwakeFromLoadThreaded() override { ++threadedAwakeCount; }

    int value = 0;
    PPtr<Object> reference;
    int awakeCount = 0;
    int threadedAwakeCount = 0;
    AwakeFromLoadMode lastAwakeMode = kDefaultAwakeFromLoadInvalid;
    // Whether the object was registered when it was woken.
    bool registeredWhenWoken = false;

    static bool s_DereferenceWhileReading;
    static Object* s_DereferencedObject;
    // Instance IDs in the order AwakeFromLoad ran.
    static std::vector<int> s_AwakeOrder;

protected:
    ~PersistentManagerTestObject() override {}
};

// Stores real serialized files under the test's paths and forgets every
// file it named at the end.
struct PersistentManagerFileFixture : ObjectTestFixture
{
    PersistentManager& manager = GetPersistentManager();
    std::vector<core::string> paths;

    ~PersistentManagerFileFixture();

    // A path of this test, registered for clean-up.
    core::string Path(const char* name);
    // Where the file of `path` lies (a file of the test's own, see
    // StoredTestFiles::Locate).
    core::string AbsolutePath(const core::string& path) { return StoredTestFiles::Locate(path); }

    // The stored bytes of a test object (references as file-local
    // identifiers given directly).
    static dynamic_array<uint8_t> ObjectBytes(int value, const LocalSerializedObjectIdentifier& reference);
    static void AddObject(TestSerializedFile& file, int64_t localID, int value,
                          const LocalSerializedObjectIdentifier& reference = LocalSerializedObjectIdentifier());
    // Writes `file` as the file of `path`.
    void Store(const core::string& path, const TestSerializedFile& file);
    // Writes raw bytes (a file made by hand, or broken on purpose) as the
    // file of `path`.
    void StoreBytes(const core::string& path, const std::vector<uint8_t>& bytes);
    // A file at `path` holding test objects of the given local IDs, each
    // with its local ID times 10 as value.
    void StoreObjects(const core::string& path, std::initializer_list<int64_t> localIDs);

    // Integrates what reads left queued and destroys the live objects of
    // the test's files.
    void DestroyLoadedObjects();
};

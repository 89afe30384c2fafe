#include "Runtime/Serialize/PersistentManagerTestFiles.h"
#include "Runtime/Serialize/TransferFunctions/GenerateTypeTreeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// The stored form of a test object as an older build wrote it: the value
// alone.
struct StoredValueOnlyForm
{
    int32_t value = 0;
    static const char* GetTypeString() { return "PersistentManagerTestObject"; }
    template<class T>
    void Transfer(T& transfer)
    {
        transfer.Transfer(value, "value");
    }
};

// Writes real serialized files into a folder of its own, maps the test's
// paths onto them, and removes both at the end.
struct StoredFileFixture : TestFixtureWithFileSystemSupport, PersistentManagerFileFixture
{
    core::string folder;

    StoredFileFixture() : folder(AppendPathName(GetTemporaryRoot(), "stored")) { CreateDirectoryRecursive(folder); }
    ~StoredFileFixture()
    {
        DestroyLoadedObjects();
        for (const core::string& path : paths)
        {
            StoredTestFiles::Forget(path);
            manager.SetPathRemap(path, "");
        }
        paths.clear();
    }

    // Stores `file` as the file of the test path `name`.
    core::string StoreFile(const char* name, const SerializedFileWriter& file)
    {
        const core::string path = Path(name);
        const core::string location = AppendPathName(folder, name);
        const std::vector<uint8_t> bytes = file.Write();
        CHECK(WriteBytesToFile(bytes.data(), static_cast<uint32_t>(bytes.size()), location));
        manager.SetPathRemap(path, location);
        return path;
    }
    PersistentManagerTestObject* Read(const core::string& path, int64_t localID)
    {
        return dynamic_pptr_cast<PersistentManagerTestObject*>(
            ReadObjectFromPersistentManager(manager.GetInstanceIDFromPathAndFileID(path, localID)));
    }
    // The current layout of the test class.
    void CurrentTree(TypeTree& tree)
    {
        PersistentManagerTestObject* probe = Make<PersistentManagerTestObject>();
        GenerateTypeTreeTransfer generator(tree);
        probe->VirtualRedirectTransfer(generator);
    }
};

enum StoredForm
{
    kStreamedNative,
    kStreamedSwapped,
    kCurrentTree,
    kCurrentTreeSwapped,
    kOlderTree
};
} // namespace

UNIT_TEST_SUITE(SerializedFileReading)
{
    // Objects of stored files reach the persistent manager through the
    // streamed reader (no tree, or a tree equal to the current layout) and
    // through the tolerant reader (an older tree), in both byte orders.
    PARAMETRIC_TEST_SOURCE(StoredFile_ObjectsReadThroughTheChosenReader, (StoredForm, int))
    {
        for (int version : {16, 17})
        {
            testCase.WithValues(kStreamedNative, version);
            testCase.WithValues(kStreamedSwapped, version);
            testCase.WithValues(kCurrentTree, version);
            testCase.WithValues(kCurrentTreeSwapped, version);
            testCase.WithValues(kOlderTree, version);
        }
    }

    PARAMETRIC_TEST(StoredFile_ObjectsReadThroughTheChosenReader, (StoredForm form, int version))
    {
        StoredFileFixture fixture;
        const bool swapped = form == kStreamedSwapped || form == kCurrentTreeSwapped;
        SerializedFileWriter file(version, swapped);
        const int type = file.AddType(kPersistentManagerTestObjectID);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        if (form == kOlderTree)
        {
            StoredValueOnlyForm old;
            old.value = 1234567;
            StreamedBinaryWrite<false> writer(bytes);
            old.Transfer(writer);
            writer.CompleteWriting();
            TypeTree tree;
            GenerateTypeTreeTransfer generator(tree);
            generator.Transfer(old, "Base");
            file.types[type].tree = SerializedFileWriter::StoredTypeTree(tree, version, swapped);
            file.typeTreesPresent = true;
        }
        else
        {
            int32_t value = 1234567, fileID = 0;
            int64_t pathID = 2;
            if (swapped)
            {
                StreamedBinaryWrite<true> writer(bytes);
                writer.Transfer(value, "value");
                writer.Transfer(fileID, "m_FileID");
                writer.Transfer(pathID, "m_PathID");
                writer.CompleteWriting();
            }
            else
            {
                StreamedBinaryWrite<false> writer(bytes);
                writer.Transfer(value, "value");
                writer.Transfer(fileID, "m_FileID");
                writer.Transfer(pathID, "m_PathID");
                writer.CompleteWriting();
            }
            if (form == kCurrentTree || form == kCurrentTreeSwapped)
            {
                TypeTree tree;
                fixture.CurrentTree(tree);
                file.types[type].tree = SerializedFileWriter::StoredTypeTree(tree, version, swapped);
                file.typeTreesPresent = true;
            }
        }
        file.AddObject(1, type, bytes.data(), bytes.size());
        const dynamic_array<uint8_t> second = PersistentManagerFileFixture::ObjectBytes(20, {});
        if (form != kOlderTree && !swapped)
            file.AddObject(2, type, second.data(), second.size());

        const core::string path = fixture.StoreFile("stored.assets", file);
        PersistentManagerTestObject* object = fixture.Read(path, 1);
        CHECK(object != nullptr);
        if (object == nullptr)
            return;
        CHECK_EQUAL(1234567, object->value);
        // The older layout has no reference; the others name object 2.
        CHECK_EQUAL(form == kOlderTree ? 0 : fixture.manager.GetInstanceIDFromPathAndFileID(path, 2),
                    object->reference.GetInstanceID());
    }

    // What the persistent manager makes of a stored file's header result.
    PARAMETRIC_TEST_SOURCE(StoredFile_HeaderResultsReachTheLoadResult, (int, const char*))
    {
        testCase.WithName("Current").WithValues(17, "");
        testCase.WithName("Newer").WithValues(
            18, "Failed to load 'PersistentManagerTests/header.assets' because its serialized file version is higher "
                "than what this version of Kavex supports.");
        testCase.WithName("Refused").WithValues(
            1, "Unknown error occurred while loading 'PersistentManagerTests/header.assets'.");
    }

    PARAMETRIC_TEST(StoredFile_HeaderResultsReachTheLoadResult, (int version, const char* message))
    {
        StoredFileFixture fixture;
        SerializedFileWriter file(17);
        const int type = file.AddType(kPersistentManagerTestObjectID);
        const dynamic_array<uint8_t> bytes = PersistentManagerFileFixture::ObjectBytes(5, {});
        file.AddObject(1, type, bytes.data(), bytes.size());
        std::vector<uint8_t> stored = file.Write();
        stored[11] = static_cast<uint8_t>(version);
        const core::string path = fixture.Path("header.assets");
        const core::string location = AppendPathName(fixture.folder, "header.assets");
        CHECK(WriteBytesToFile(stored.data(), static_cast<uint32_t>(stored.size()), location));
        fixture.manager.SetPathRemap(path, location);
        const bool loads = *message == 0;
        PersistentManagerTestObject* object = fixture.Read(path, 1);
        CHECK_EQUAL(loads, object != nullptr);
        if (object != nullptr)
            CHECK_EQUAL(5, object->value);
        CHECK_EQUAL(message, fixture.manager.GetLoadErrorMessageFromPath(path));
    }

    // External references of a stored file resolve through the persistent
    // manager's path table.
    TEST_FIXTURE(StoredFileFixture, StoredFile_ExternalReferencesNameOtherFiles)
    {
        SerializedFileWriter other(17);
        const int otherType = other.AddType(kPersistentManagerTestObjectID);
        const dynamic_array<uint8_t> otherBytes = ObjectBytes(99, {});
        other.AddObject(3, otherType, otherBytes.data(), otherBytes.size());
        const core::string otherPath = StoreFile("other.assets", other);

        SerializedFileWriter file(17, true);
        const int type = file.AddType(kPersistentManagerTestObjectID);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        StreamedBinaryWrite<true> writer(bytes);
        int32_t value = 7, fileID = 1;
        int64_t pathID = 3;
        writer.Transfer(value, "value");
        writer.Transfer(fileID, "m_FileID");
        writer.Transfer(pathID, "m_PathID");
        writer.CompleteWriting();
        file.AddObject(1, type, bytes.data(), bytes.size());
        file.AddExternal(otherPath.c_str());
        const core::string path = StoreFile("referring.assets", file);

        PersistentManagerTestObject* object = Read(path, 1);
        CHECK(object != nullptr);
        if (object == nullptr)
            return;
        CHECK_EQUAL(7, object->value);
        CHECK_EQUAL(manager.GetInstanceIDFromPathAndFileID(otherPath, 3), object->reference.GetInstanceID());
        PersistentManagerTestObject* target = dynamic_pptr_cast<PersistentManagerTestObject*>(object->reference);
        CHECK(target != nullptr && target->value == 99);
    }

    // Objects written from live objects through the streamed writer, in
    // both byte orders, with and without their class's tree, read back as
    // they were.
    PARAMETRIC_TEST_SOURCE(StoredFile_LiveObjectsRoundTrip, (bool, bool))
    {
        for (bool bigEndian : {false, true})
            for (bool trees : {false, true})
                testCase.WithValues(bigEndian, trees);
    }

    PARAMETRIC_TEST(StoredFile_LiveObjectsRoundTrip, (bool bigEndian, bool trees))
    {
        StoredFileFixture fixture;
        PersistentManagerTestObject* live = fixture.Make<PersistentManagerTestObject>();
        live->value = -424242;
        SerializedFileWriter file(17, bigEndian);
        file.typeTreesPresent = trees;
        file.AddStreamedObject(5, file.AddTypeOf(*live), *live);
        const core::string path = fixture.StoreFile("live.assets", file);
        PersistentManagerTestObject* object = fixture.Read(path, 5);
        CHECK(object != nullptr && object != live);
        if (object != nullptr)
        {
            CHECK_EQUAL(-424242, object->value);
            CHECK_EQUAL(0, object->reference.GetInstanceID());
        }
    }
}

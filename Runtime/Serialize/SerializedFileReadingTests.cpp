#include "Runtime/Serialize/PersistentManagerTestFiles.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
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
        if (version == kSerializedFileRefusedVersion)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                         "The serialized file 'PersistentManagerTests/header.assets' is damaged");
        PersistentManagerTestObject* object = fixture.Read(path, 1);
        CHECK_EQUAL(loads, object != nullptr);
        if (object != nullptr)
            CHECK_EQUAL(5, object->value);
        CHECK_EQUAL(message, fixture.manager.GetLoadErrorMessageFromPath(path));
    }

    // An object whose data is longer than what its class reads: the file,
    // the object and the sizes are named before the class's own message.
    TEST(StoredFile_ObjectReadShortOfItsData_IsNamedWithItsFileAndSizes)
    {
        StoredFileFixture fixture;
        SerializedFileWriter file(17);
        const int type = file.AddType(kPersistentManagerTestObjectID);
        dynamic_array<uint8_t> bytes = PersistentManagerFileFixture::ObjectBytes(5, {});
        const size_t classReads = bytes.size();
        bytes.resize_initialized(classReads + 8, 0);
        file.AddObject(7, type, bytes.data(), bytes.size());
        const std::vector<uint8_t> stored = file.Write();
        const core::string location = AppendPathName(fixture.folder, "long.assets");
        CHECK(WriteBytesToFile(stored.data(), static_cast<uint32_t>(stored.size()), location));
        const core::string path = fixture.Path("long.assets");
        fixture.manager.SetPathRemap(path, location);
        // The only object starts where the data does (the header's fourth
        // field, big-endian).
        const uint32_t dataOffset =
            (uint32_t(stored[12]) << 24) | (uint32_t(stored[13]) << 16) | (uint32_t(stored[14]) << 8) | stored[15];
        ExpectFailureTriggeredByTest(
            Testing::kExpectFailureError,
            Format("The serialized file '%s' is damaged: its object of path ID 7 (PersistentManagerTestObject) at "
                   "offset %u read %zu of its %zu bytes.",
                   location.c_str(), dataOffset, classReads, classReads + 8)
                .c_str());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Mismatched serialization in the builtin class");
        PersistentManagerTestObject* object = fixture.Read(path, 7);
        CHECK(object != nullptr);
        if (object != nullptr)
            CHECK_EQUAL(5, object->value);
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

    // Object data is read through the file's block cache: objects that
    // straddle its blocks, and a serialized file that starts inside a larger
    // one (as in an archive), read as written, in both byte orders.
    PARAMETRIC_TEST_SOURCE(StoredFile_ObjectsReadAcrossCacheBlocksAndAtAReadOffset, (unsigned, bool))
    {
        testCase.WithName("AtTheStart").WithValues(0u, false);
        testCase.WithName("Offset").WithValues(5u, false);
        testCase.WithName("OffsetSwapped").WithValues(5u, true);
    }

    PARAMETRIC_TEST(StoredFile_ObjectsReadAcrossCacheBlocksAndAtAReadOffset, (unsigned readOffset, bool bigEndian))
    {
        StoredFileFixture fixture;
        // Enough 16-byte objects to cover several 7,168-byte blocks.
        const int kObjects = 1500;
        TestSerializedFile file(17, bigEndian);
        file.objectAlignment = 4;
        PersistentManagerTestObject* live = fixture.Make<PersistentManagerTestObject>();
        const int type = file.FindOrAddType(TypeOf<PersistentManagerTestObject>());
        for (int i = 1; i <= kObjects; ++i)
        {
            live->value = i * 3 + 1;
            file.AddStreamedObject(i, type, *live);
        }
        std::vector<uint8_t> bytes(readOffset, 0xEE);
        const std::vector<uint8_t> stored = file.Write();
        bytes.insert(bytes.end(), stored.begin(), stored.end());
        // Bytes after the serialized file belong to someone else.
        bytes.insert(bytes.end(), 7, 0xEE);
        const core::string location = AppendPathName(fixture.folder, "container.bin");
        CHECK(WriteBytesToFile(bytes.data(), static_cast<uint32_t>(bytes.size()), location));

        const core::string path = fixture.Path("member.assets");
        CHECK(fixture.manager.LoadFileStream(path, location, 0, static_cast<int>(readOffset), -1));
        int wrong = 0;
        for (int i = 1; i <= kObjects; ++i)
        {
            PersistentManagerTestObject* object = fixture.Read(path, i);
            if (object == nullptr || object->value != i * 3 + 1 || object->reference.GetInstanceID() != 0)
                ++wrong;
        }
        CHECK_EQUAL(0, wrong);
    }

    // The stored layout of a record is compared with the class's current one
    // once, when its first object is read: equal layouts take the streamed
    // reader, and an object read tolerantly reports its changed tree.
    TEST_FIXTURE(StoredFileFixture, StoredFile_EachRecordIsComparedOnceAndDecidesTheReader)
    {
        TestSerializedFile file(17);
        file.typeTreesPresent = true;
        TypeTree currentTree;
        CurrentTree(currentTree);
        const int sameType = file.AddType(kPersistentManagerTestObjectID);
        file.types[sameType].tree = SerializedFileWriter::StoredTypeTree(currentTree, 17, false);
        const dynamic_array<uint8_t> current = ObjectBytes(11, {});
        file.AddObject(1, sameType, current.data(), current.size());
        file.AddObject(2, sameType, current.data(), current.size());

        StoredValueOnlyForm old;
        old.value = 33;
        dynamic_array<uint8_t> oldBytes(kMemTempAlloc);
        StreamedBinaryWrite<false> writer(oldBytes);
        old.Transfer(writer);
        writer.CompleteWriting();
        TypeTree oldTree;
        GenerateTypeTreeTransfer generator(oldTree);
        generator.Transfer(old, "Base");
        const int olderType = file.AddType(kPersistentManagerTestObjectID);
        file.types[olderType].tree = SerializedFileWriter::StoredTypeTree(oldTree, 17, false);
        file.AddObject(3, olderType, oldBytes.data(), oldBytes.size());
        const core::string path = StoreFile("compared.assets", file);

        manager.Lock();
        SerializedFile* stored = manager.GetSerializedFileInternal(path);
        manager.Unlock();
        CHECK(stored != nullptr);
        if (stored == nullptr)
            return;
        const SerializedFile::SerializedType& same = *stored->GetTypes()[sameType];
        const SerializedFile::SerializedType& older = *stored->GetTypes()[olderType];
        CHECK_EQUAL(-1, same.m_CompareResult);
        CHECK_EQUAL(-1, older.m_CompareResult);

        struct Case
        {
            int64_t localID;
            int value;
            bool typeTreeChanged;
        };
        const Case cases[] = {{1, 11, false}, {2, 11, false}, {3, 33, true}};
        for (const Case& c : cases)
        {
            PersistentManagerTestObject* object = Make<PersistentManagerTestObject>();
            const TypeTree* oldType = nullptr;
            bool typeTreeChanged = !c.typeTreeChanged;
            manager.Lock();
            stored->ReadObject(c.localID, kObjectCreationDefault, true, &oldType, &typeTreeChanged, *object);
            manager.Unlock();
            CHECK_EQUAL(c.value, object->value);
            CHECK_EQUAL(c.typeTreeChanged, typeTreeChanged);
            CHECK(oldType == stored->GetTypeTree(c.localID) && oldType != nullptr);
        }
        CHECK_EQUAL(0, same.m_CompareResult);
        CHECK_EQUAL(1, older.m_CompareResult);
    }
}

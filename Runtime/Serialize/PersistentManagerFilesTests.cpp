#include <set>

#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Serialize/PersistentManagerTestFiles.h"
#include "Runtime/Serialize/PersistentManagerTestFixtures.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Console lines printed while it lives (kept off the console).
struct ConsoleCaptureFixture
{
    static std::vector<core::string>& Lines()
    {
        static std::vector<core::string> lines;
        return lines;
    }
    static bool Capture(LogType, const char* format, va_list args)
    {
        Lines().push_back(VFormat(format, args));
        return false;
    }
    ConsoleCaptureFixture() : m_Previous(GetLogEntryHandler())
    {
        Lines().clear();
        SetLogEntryHandler(Capture);
    }
    ~ConsoleCaptureFixture() { SetLogEntryHandler(m_Previous); }
    LogEntryHandler m_Previous;
};

// A class stripped from this build: known by its ID, without a factory.
const Kavex::Type* StrippedType()
{
    const Kavex::Type* type = Kavex::Type::FindTypeByPersistentTypeID(1480428607);
    Assert(type != nullptr && type->GetFactory() == nullptr);
    return type;
}

// Header fields of a serialized file (big-endian 32-bit values).
const size_t kFileSizeField = 4;
const size_t kDataOffsetField = 12;
// The low byte of the big-endian format version.
const size_t kFormatVersionByte = 11;

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
}

void WriteBigEndian32(uint8_t* bytes, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

struct PersistentManagerFilesFixture : PersistentManagerFileFixture
{
    // The index of a path (registered when new).
    int IndexOf(const core::string& path)
    {
        manager.Lock();
        const int index = manager.InsertPathNameInternal(path, true);
        manager.Unlock();
        return index;
    }
    bool IsRegistered(const core::string& path)
    {
        manager.Lock();
        const int index = manager.InsertPathNameInternal(path, false);
        manager.Unlock();
        return index >= 0;
    }
    SerializedFile* OpenFile(const core::string& path)
    {
        manager.Lock();
        SerializedFile* file = manager.GetSerializedFileInternal(path);
        manager.Unlock();
        return file;
    }
    int LoadResult(const core::string& path)
    {
        manager.Lock();
        const int result = manager.GetStreamNameSpaceInternal(path)->loadResult;
        manager.Unlock();
        return result;
    }
    dynamic_array<int64_t> FileIDs(const core::string& path)
    {
        dynamic_array<int64_t> ids(kMemTempAlloc);
        manager.GetAllFileIDs(path, ids);
        return ids;
    }
    // Converts a reference stored in the file of `path`.
    int Resolve(const core::string& path, int32_t localFileIndex, int64_t localID)
    {
        manager.Lock();
        int id = -7;
        manager.LocalSerializedObjectIdentifierToInstanceIDInternal(
            manager.InsertPathNameInternal(path, true), LocalSerializedObjectIdentifier(localFileIndex, localID), id);
        manager.Unlock();
        return id;
    }
};
} // namespace

UNIT_TEST_SUITE(PersistentManagerPaths)
{
    TEST_FIXTURE(PersistentManagerFilesFixture, PathTable_MatchesIgnoringCaseAndKeepsTheFirstSpelling)
    {
        const core::string first = Path("Scenes/Level One.kavex");
        const int index = IndexOf(first);
        const char* const spellings[] = {"persistentmanagertests/scenes/level one.kavex",
                                         "PERSISTENTMANAGERTESTS/SCENES/LEVEL ONE.KAVEX",
                                         "PersistentManagerTests/Scenes/Level ONE.kavex"};
        const size_t streams = manager.GetStreamCount();
        for (const char* spelling : spellings)
            CHECK_EQUAL(index, IndexOf(spelling));
        CHECK_EQUAL(streams, manager.GetStreamCount());

        manager.Lock();
        CHECK_EQUAL(first, manager.PathIDToPathNameInternal(index));
        CHECK_EQUAL(first, manager.PathIDToFileIdentifierInternal(index).pathName);
        CHECK(!manager.PathIDToFileIdentifierInternal(index).guid.IsValid());
        CHECK_EQUAL("", manager.PathIDToPathNameInternal(-1));
        manager.Unlock();

        // Looking up without creating never registers.
        const core::string unknown = Path("Never Registered");
        CHECK(!IsRegistered(unknown));
        CHECK(!manager.IsStreamLoaded(unknown));
        CHECK(!manager.RemoveObjectsFromPath(unknown));
        std::set<int> none;
        manager.GetLoadedInstanceIDsAtPath(unknown, &none);
        manager.UnloadStream(unknown, true);
        CHECK(!IsRegistered(unknown));
        CHECK_EQUAL(streams, manager.GetStreamCount());
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, PathRemap_FirstTargetWinsIgnoringCaseAndAnEmptyTargetRemoves)
    {
        const core::string path = Path("Resources/Builtin");
        manager.SetPathRemap(path, "/contents/first");
        manager.SetPathRemap(ToLower(path), "/contents/second");
        CHECK_EQUAL("/contents/first", manager.RemapToAbsolutePath(path));
        CHECK_EQUAL("/contents/first", manager.RemapToAbsolutePath(ToUpper(path)));
        manager.SetPathRemap(ToUpper(path), "");
        CHECK_EQUAL(PathToAbsolutePath(path), manager.RemapToAbsolutePath(path));
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, Identifiers_RoundTripAndUnknownOnesConvertToNothing)
    {
        const core::string path = Path("ids");
        const int index = IndexOf(path);
        const int64_t localIDs[] = {1, 5, -3, 0x7fffffffffffLL};
        for (int64_t localID : localIDs)
        {
            const int id = manager.SerializedObjectIdentifierToInstanceID(SerializedObjectIdentifier(index, localID));
            CHECK(id > 0 && id % 2 == 0);
            CHECK_EQUAL(id, manager.GetInstanceIDFromPathAndFileID(ToUpper(path), localID));
            SerializedObjectIdentifier back;
            CHECK(manager.InstanceIDToSerializedObjectIdentifier(id, back));
            CHECK(back == SerializedObjectIdentifier(index, localID));
            CHECK_EQUAL(localID, manager.GetLocalFileID(id));
            CHECK_EQUAL(path, manager.GetPathName(id));
        }
        CHECK_EQUAL(0, manager.SerializedObjectIdentifierToInstanceID(SerializedObjectIdentifier(-1, 5)));

        const int unknownIDs[] = {0, -12, 999999999};
        for (int unknown : unknownIDs)
        {
            SerializedObjectIdentifier back(3, 3);
            CHECK(!manager.InstanceIDToSerializedObjectIdentifier(unknown, back));
            CHECK(back == SerializedObjectIdentifier(-1, 0));
            CHECK_EQUAL(0, manager.GetLocalFileID(unknown));
            CHECK_EQUAL("", manager.GetPathName(unknown));
            CHECK(!manager.IsObjectAvailable(unknown));
            CHECK(manager.GetSerializedType(unknown) == nullptr);
        }
        CHECK_EQUAL("{serializedFileIndex 1 localIdentifierInFile 5}",
                    SerializedObjectIdentifierToString(SerializedObjectIdentifier(1, 5)));
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, StoredReferences_ResolveThroughTheFilesOwnListAndOutOfRangeOnesAreNull)
    {
        const core::string path = Path("refs");
        const core::string other = Path("refs-other.assets");
        TestSerializedFile contents;
        AddObject(contents, 1, 10);
        contents.AddExternal(FileIdentifier(other));
        Store(path, contents);
        CHECK(OpenFile(path) != nullptr);
        const int otherIndex = IndexOf(other);

        struct Case
        {
            int32_t localFileIndex;
            int64_t localID;
            bool resolves;
            bool toOtherFile;
        };
        const Case cases[] = {
            {0, 1, true, false},  {0, 77, true, false}, {1, 4, true, true},    {0, 0, false, false},
            {1, 0, false, false}, {2, 4, false, false}, {-1, 4, false, false}, {0x7fffffff, 4, false, false},
        };
        for (const Case& c : cases)
        {
            const int id = Resolve(path, c.localFileIndex, c.localID);
            CHECK_EQUAL(c.resolves, id != 0);
            if (!c.resolves)
                continue;
            SerializedObjectIdentifier back;
            CHECK(manager.InstanceIDToSerializedObjectIdentifier(id, back));
            CHECK_EQUAL(c.toOtherFile ? otherIndex : IndexOf(path), back.serializedFileIndex);
            CHECK_EQUAL(c.localID, back.localIdentifierInFile);
        }

        // With no file being read, a reference to the file itself is nothing.
        int id = -7;
        CHECK(!manager.LocalSerializedObjectIdentifierToInstanceID(LocalSerializedObjectIdentifier(0, 1), id));
        CHECK_EQUAL(0, id);
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, WritingFile_OwnObjectsAreLocalIndexZeroAndOtherFilesAreAddedOnce)
    {
        const core::string path = Path("writer");
        const core::string other = Path("written-to");
        const int own = manager.GetInstanceIDFromPathAndFileID(path, 9);
        const int first = manager.GetInstanceIDFromPathAndFileID(other, 1);
        const int second = manager.GetInstanceIDFromPathAndFileID(other, 2);
        ActiveSerializedFileScope writing(path);
        LocalSerializedObjectIdentifier local;
        manager.InstanceIDToLocalSerializedObjectIdentifierInternal(own, local);
        CHECK(local == LocalSerializedObjectIdentifier(0, 9));
        manager.InstanceIDToLocalSerializedObjectIdentifierInternal(first, local);
        CHECK(local == LocalSerializedObjectIdentifier(1, 1));
        manager.InstanceIDToLocalSerializedObjectIdentifierInternal(second, local);
        CHECK(local == LocalSerializedObjectIdentifier(1, 2));
        SerializedFile* file = OpenFile(path);
        CHECK_EQUAL(1u, file->GetExternalRefs().size());
        CHECK_EQUAL(other, file->GetExternalRefs()[0].pathName);
        // The new reference reads back the same way.
        CHECK_EQUAL(second, Resolve(path, 1, 2));

        manager.InstanceIDToLocalSerializedObjectIdentifierInternal(0, local);
        CHECK(local == LocalSerializedObjectIdentifier(0, 0));
        manager.InstanceIDToLocalSerializedObjectIdentifierInternal(-4242, local);
        CHECK(local == LocalSerializedObjectIdentifier(0, 0));
    }

    TEST(TrustedExternalReferencePaths_StayInsideTheDataFolderBundlesAndBuiltins)
    {
        struct Case
        {
            const char* path;
            bool trusted;
        };
        const Case cases[] = {
            {"sharedassets0.assets", true},
            {"library/kavex default resources", true},
            {"Resources/kavex_builtin_extra", true},
            {"archive:/CAB-12ab/CAB-12ab", true},
            {"ARCHIVE:/CAB-12ab/CAB-12ab.resS", true},
            {"data..folder/file..name", true},
            {"", false},
            {"/etc/passwd", false},
            {"\\\\server\\share\\file", false},
            {"~/secrets", false},
            {"C:/Windows/system.ini", false},
            {"file:///etc/passwd", false},
            {"../outside.assets", false},
            {"level/../../outside.assets", false},
            {"level\\..\\..\\outside", false},
            {"..", false},
            {"archive:/../escape", false},
            {"archive:/CAB/../../x", false},
            {"archive:/archive:/nested", false},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(c.trusted, IsTrustedExternalReferencePath(c.path));
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, UntrustedExternalReferences_AreRefusedWithALogLineAndResolveToNull)
    {
        const core::string path = Path("untrusted");
        const core::string trusted = Path("neighbour.assets");
        TestSerializedFile contents;
        AddObject(contents, 1, 10);
        contents.AddExternal(FileIdentifier("/etc/passwd"));
        contents.AddExternal(FileIdentifier(trusted));
        contents.AddExternal(FileIdentifier("../../outside.assets"));
        Store(path, contents);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog, "'/etc/passwd' is not opened");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog, "'../../outside.assets' is not opened");
        CHECK(OpenFile(path) != nullptr);

        CHECK_EQUAL(0, Resolve(path, 1, 5));
        CHECK(Resolve(path, 2, 5) != 0);
        CHECK_EQUAL(0, Resolve(path, 3, 5));
        CHECK(!IsRegistered("/etc/passwd"));
        CHECK(!IsRegistered("../../outside.assets"));
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, TypesWithoutLoading_AnswerFromLiveObjectsThenStoredClassesInTheBuild)
    {
        CHECK(GetTypeWithoutLoadingObject(0) == nullptr);
        CHECK_EQUAL(-1, GetClassIDWithoutLoadingObject(0));

        ObjectTestDerived* live = Make<ObjectTestDerived>();
        CHECK_EQUAL(TypeOf<ObjectTestDerived>(), GetTypeWithoutLoadingObject(live->GetInstanceID()));
        CHECK_EQUAL(static_cast<int>(kObjectTestDerivedID), GetClassIDWithoutLoadingObject(live->GetInstanceID()));

        const core::string path = Path("types");
        TestSerializedFile contents;
        AddObject(contents, 1, 10);
        const uint8_t bytes[4] = {};
        contents.AddObject(2, nullptr, bytes, sizeof(bytes)); // class not in the registry
        contents.AddObject(3, TypeOf<ObjectTestAbstract>(), bytes, sizeof(bytes));
        contents.AddObject(5, StrippedType(), bytes, sizeof(bytes));
        Store(path, contents);
        const int stored = manager.GetInstanceIDFromPathAndFileID(path, 1);
        const int unknownClass = manager.GetInstanceIDFromPathAndFileID(path, 2);
        const int abstractClass = manager.GetInstanceIDFromPathAndFileID(path, 3);
        const int missing = manager.GetInstanceIDFromPathAndFileID(path, 4);
        const int strippedClass = manager.GetInstanceIDFromPathAndFileID(path, 5);

        CHECK_EQUAL(TypeOf<PersistentManagerTestObject>(), GetTypeWithoutLoadingObject(stored));
        CHECK_EQUAL(static_cast<int>(kPersistentManagerTestObjectID), GetClassIDWithoutLoadingObject(stored));
        CHECK(Object::IDToPointer(stored) == nullptr);
        const int nothing[] = {unknownClass, strippedClass, missing};
        for (int id : nothing)
        {
            CHECK(GetTypeWithoutLoadingObject(id) == nullptr);
            CHECK_EQUAL(-1, GetClassIDWithoutLoadingObject(id));
        }
        CHECK_EQUAL(TypeOf<ObjectTestAbstract>(), GetTypeWithoutLoadingObject(abstractClass));
        CHECK_EQUAL(StrippedType(), manager.GetSerializedType(strippedClass));
        CHECK_EQUAL(TypeOf<PersistentManagerTestObject>(), manager.GetTypeFromPathAndFileID(path, 1));
        CHECK(manager.GetTypeFromPathAndFileID(path, 4) == nullptr);

        // Available only when the class is known and not abstract.
        CHECK(manager.IsObjectAvailable(stored));
        CHECK(!manager.IsObjectAvailable(unknownClass));
        CHECK(!manager.IsObjectAvailable(abstractClass));
        CHECK(!manager.IsObjectAvailable(missing));

        dynamic_array<int> ids(kMemTempAlloc);
        ids.push_back(stored);
        ids.push_back(-5);
        ids.push_back(missing);
        dynamic_array<const Kavex::Type*> types(kMemTempAlloc);
        dynamic_array<SerializedObjectIdentifier> identifiers(kMemTempAlloc);
        manager.GetSerializedTypesAndIdentifiers(ids, types, identifiers);
        CHECK_EQUAL(3u, types.size());
        CHECK(types[0] == TypeOf<PersistentManagerTestObject>() && types[1] == nullptr && types[2] == nullptr);
        CHECK(identifiers[0] == SerializedObjectIdentifier(IndexOf(path), 1));
        CHECK(identifiers[1] == SerializedObjectIdentifier(-1, 0));
        CHECK(identifiers[2] == SerializedObjectIdentifier(IndexOf(path), 4));
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, MakeObjectUnpersistent_RunTimeObjectsStayAndStoredOnesAreForgotten)
    {
        const core::string path = Path("unpersist");
        StoreObjects(path, {1, 2});
        const int kept = manager.GetInstanceIDFromPathAndFileID(path, 1);
        const int destroyed = manager.GetInstanceIDFromPathAndFileID(path, 2);

        ObjectTestBase* runTime = Make<ObjectTestBase>();
        manager.MakeObjectUnpersistent(runTime->GetInstanceID(), kDestroyFromFile);
        CHECK(!runTime->IsPersistent());

        Object* loaded = ReadObjectFromPersistentManager(kept);
        CHECK(loaded != nullptr && loaded->IsPersistent());
        manager.MakeObjectUnpersistent(kept, kDontDestroyFromFile);
        CHECK(!loaded->IsPersistent());
        SerializedObjectIdentifier identifier;
        CHECK(!manager.InstanceIDToSerializedObjectIdentifier(kept, identifier));
        DestroySingleObject(loaded);

        manager.MakeObjectUnpersistent(destroyed, kDestroyFromFile);
        const dynamic_array<int64_t> ids = FileIDs(path);
        CHECK_EQUAL(1u, ids.size());
        CHECK_EQUAL(1, ids[0]);
        // A new mapping of the destroyed object's place finds nothing to read.
        const int again = manager.GetInstanceIDFromPathAndFileID(path, 2);
        CHECK(again != destroyed);
        CHECK(!manager.IsObjectAvailable(again));
        CHECK(ReadObjectFromPersistentManager(again) == nullptr);
    }
}

UNIT_TEST_SUITE(PersistentManagerOpening)
{
    TEST_FIXTURE(PersistentManagerFilesFixture, MissingFile_LeavesNoRecordNoMessageAndIsLookedForAgain)
    {
        const core::string path = Path("appears-later");
        const int id = manager.GetInstanceIDFromPathAndFileID(path, 3);
        CHECK(OpenFile(path) == nullptr);
        CHECK_EQUAL(kLoadResultSuccess, LoadResult(path));
        CHECK_EQUAL("", manager.GetLoadErrorMessageFromPath(path));
        CHECK(!manager.IsStreamLoaded(path));
        CHECK(ReadObjectFromPersistentManager(id) == nullptr);

        StoreObjects(path, {3});
        PersistentManagerTestObject* object =
            dynamic_pptr_cast<PersistentManagerTestObject*>(ReadObjectFromPersistentManager(id));
        CHECK(object != nullptr && object->value == 30);
        CHECK(manager.IsStreamLoaded(path));
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, BrokenHeaders_LeaveTheFileClosedAndNameThePathInTheMessage)
    {
        struct Case
        {
            int formatVersion;
            int headerResult;
            const char* message;
            // The line logged when the file is opened; none for a newer file,
            // whose message already says why.
            const char* logged;
        };
        const Case cases[] = {
            {18, kSerializedFileHeaderNewerVersion,
             "Failed to load '%s' because its serialized file version is higher than what this version of Kavex "
             "supports.",
             nullptr},
            {1, kSerializedFileHeaderFailed, "Unknown error occurred while loading '%s'.",
             "The serialized file '%s' is damaged: its header gives format version 1, which no file is written in."},
            {17, kSerializedFileHeaderOK, "", nullptr},
        };
        int n = 0;
        for (const Case& c : cases)
        {
            const core::string path = Path(Format("header-%d", n++).c_str());
            TestSerializedFile contents;
            AddObject(contents, 1, 10);
            std::vector<uint8_t> bytes = contents.Write();
            bytes[kFormatVersionByte] = static_cast<uint8_t>(c.formatVersion);
            StoreBytes(path, bytes);
            if (c.logged != nullptr)
                ExpectFailureTriggeredByTest(Testing::kExpectFailureError, Format(c.logged, path.c_str()).c_str());
            CHECK_EQUAL(c.headerResult == kSerializedFileHeaderOK, OpenFile(path) != nullptr);
            CHECK_EQUAL(c.headerResult, LoadResult(path));
            CHECK_EQUAL(Format(c.message, path.c_str()), manager.GetLoadErrorMessageFromPath(path));
            CHECK_EQUAL(c.headerResult == kSerializedFileHeaderOK, manager.IsStreamLoaded(path));
        }
        // An object table reaching past the data is a broken header too: the
        // file ends two bytes into the object's data.
        const core::string truncated = Path("truncated");
        TestSerializedFile contents;
        AddObject(contents, 1, 10);
        std::vector<uint8_t> bytes = contents.Write();
        const uint32_t fileSize = ReadBigEndian32(bytes.data() + kDataOffsetField) + 2;
        WriteBigEndian32(bytes.data() + kFileSizeField, fileSize);
        bytes.resize(fileSize);
        StoreBytes(truncated, bytes);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "The serialized file 'PersistentManagerTests/truncated' is damaged: its metadata "
                                     "tables");
        CHECK(OpenFile(truncated) == nullptr);
        // Looked up again, the file is not named again.
        CHECK(OpenFile(truncated) == nullptr);
        CHECK_EQUAL(kLoadResultFailed, LoadResult(truncated));
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, BuiltinResourceFiles_AreReadWithTheBuiltinOption)
    {
        struct Case
        {
            const char* path;
            uint32_t options;
        };
        const Case cases[] = {
            {"Library/Kavex Default Resources", 0x1000100},
            {"library/kavex default resources", 0x1000100},
            {"LIBRARY/KAVEX EDITOR RESOURCES", 0x1000100},
            {"Library/Kavex Default Resources.assets", 0x100},
            {"PersistentManagerTests/Library/Kavex Default Resources", 0x100},
        };
        for (const Case& c : cases)
        {
            const core::string path(c.path);
            paths.push_back(path);
            StoreObjects(path, {1});
            SerializedFile* file = OpenFile(path);
            CHECK(file != nullptr);
            if (file != nullptr)
                CHECK_EQUAL(c.options, file->GetOptions());
            manager.UnloadStream(path, true);
        }
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, ResourceImages_BesideTheFileAreOpenedExceptTheStreamedOne)
    {
        const core::string folder = CreateUniqueTempDirectory(GetUniqueTempPath("pm-images"), 10);
        CHECK(!folder.empty());
        const core::string absolutePath = AppendPathName(folder, "level.assets");
        const char* const extensions[] = {"resG", "res", "resS"};
        for (const char* extension : extensions)
            CHECK(WriteBytesToFile("x", 1, AppendPathNameExtension(absolutePath, extension)));
        const core::string path = Path("images");
        manager.SetPathRemap(path, absolutePath);
        StoreObjects(path, {1});

        SerializedFile* file = OpenFile(path);
        CHECK(file != nullptr);
        if (file != nullptr)
        {
            const ResourceImageGroup& group = file->GetResourceImageGroup();
            CHECK(group.resourceImages[0] != nullptr && group.resourceImages[1] != nullptr);
            CHECK(group.resourceImages[2] == nullptr);
            if (group.resourceImages[1] != nullptr)
                CHECK_EQUAL(AppendPathNameExtension(absolutePath, "res"), group.resourceImages[1]->GetPath());
        }
        StoredTestFiles::Forget(path);
        manager.SetPathRemap(path, "");
        DeleteFileOrDirectory(folder);
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, LoadFileStream_OpensOnceFromItsLocationAndRefusesASecondOpen)
    {
        const core::string path = Path("archive-member");
        const core::string archive = Path("archive-file");
        const core::string location = AbsolutePath(archive);
        TestSerializedFile contents;
        AddObject(contents, 4, 40);
        Store(archive, contents);

        CHECK(!manager.LoadFileStream(path, AbsolutePath(Path("no-such-archive")), 0, 0, -1));
        CHECK(!manager.HasMemoryOrCachedSerializedFile(path));

        CHECK(manager.LoadFileStream(path, location, 0, 0, -1));
        CHECK(manager.HasMemoryOrCachedSerializedFile(path));
        CHECK(!manager.HasMemoryOrCachedSerializedFile(ToUpper(path)));
        SerializedFile* file = OpenFile(path);
        CHECK(file != nullptr && file->IsStreamLoaded());
        CHECK_EQUAL(static_cast<unsigned>(contents.Write().size()), file->GetReadEnd());

        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Tryng to load a stream which is already loaded.");
        CHECK(!manager.LoadFileStream(path, location, 0, 0, -1));

        PersistentManagerTestObject* object = dynamic_pptr_cast<PersistentManagerTestObject*>(
            ReadObjectFromPersistentManager(manager.GetInstanceIDFromPathAndFileID(path, 4)));
        CHECK(object != nullptr && object->value == 40);
    }

    TEST_FIXTURE(PersistentManagerFilesFixture,
                 ObjectTable_ListsProducibleObjectsAscendingAndAvailabilitySkipsDestroyed)
    {
        const core::string path = Path("table");
        TestSerializedFile contents;
        AddObject(contents, 30, 1);
        AddObject(contents, -2, 1);
        AddObject(contents, 7, 1);
        const uint8_t bytes[4] = {};
        contents.AddObject(9, nullptr, bytes, sizeof(bytes));
        contents.AddObject(11, StrippedType(), bytes, sizeof(bytes));
        Store(path, contents);

        const dynamic_array<int64_t> ids = FileIDs(path);
        const int64_t expected[] = {-2, 7, 30};
        CHECK_EQUAL(3u, ids.size());
        CHECK_ARRAY_EQUAL(expected, ids.data(), 3);
        dynamic_array<int64_t> typedIDs(kMemTempAlloc);
        dynamic_array<const Kavex::Type*> types(kMemTempAlloc);
        manager.GetAllFileIDsAndTypesFromPath(path, typedIDs, types);
        CHECK_EQUAL(3u, typedIDs.size());
        CHECK(types.size() == 3 && types[2] == TypeOf<PersistentManagerTestObject>());

        SerializedFile* file = OpenFile(path);
        CHECK_EQUAL(30, file->GetHighestID());
        CHECK(file->IsAvailable(9) && file->GetTypeIfExists(9) == nullptr);
        CHECK(!file->IsAvailable(8));

        manager.MakeObjectUnpersistent(manager.GetInstanceIDFromPathAndFileID(path, 7), kDestroyFromFile);
        manager.Lock();
        const int index = manager.InsertPathNameInternal(path, false);
        CHECK(manager.GetSerializedFileInternalIfObjectAvailable(index, 7) == nullptr);
        CHECK(file->IsAvailable(7));
        CHECK_EQUAL(file, manager.GetSerializedFileInternalIfObjectAvailable(index, 30));
        CHECK(manager.GetSerializedFileInternalIfObjectAvailable(index, 8) == nullptr);
        CHECK(manager.GetSerializedFileInternalIfObjectAvailable(-1, 30) == nullptr);
        manager.Unlock();
        typedIDs.clear();
        types.clear();
        manager.GetAllFileIDsAndTypesFromPath(path, typedIDs, types);
        CHECK(typedIDs.size() == 2 && typedIDs[0] == -2 && typedIDs[1] == 30);
    }
}

UNIT_TEST_SUITE(PersistentManagerUnloading)
{
    TEST_FIXTURE(PersistentManagerFilesFixture, UnloadNonDirtyStreams_KeepsDirtyAndStreamLoadedFilesAndReportsCounts)
    {
        // Earlier tests may have left files of their own open.
        manager.UnloadStreams();
        manager.UnloadMemoryStreams();
        const core::string plain[] = {Path("plain-a"), Path("plain-b"), Path("plain-dirty")};
        for (const core::string& path : plain)
        {
            StoreObjects(path, {1, 2});
            CHECK(OpenFile(path) != nullptr);
        }
        manager.MakeObjectUnpersistent(manager.GetInstanceIDFromPathAndFileID(plain[2], 2), kDestroyFromFile);
        const core::string streamed = Path("streamed");
        const core::string streamedFile = Path("streamed-location");
        const core::string location = AbsolutePath(streamedFile);
        TestSerializedFile contents;
        AddObject(contents, 1, 10);
        Store(streamedFile, contents);
        CHECK(manager.LoadFileStream(streamed, location, 0, 0, -1));

        {
            ConsoleCaptureFixture console;
            manager.UnloadNonDirtyStreams();
            CHECK_EQUAL(1u, ConsoleCaptureFixture::Lines().size());
            if (!ConsoleCaptureFixture::Lines().empty())
                CHECK_EQUAL("Unloading 2 Unused Serialized files (Serialized files now loaded: 2)\n",
                            ConsoleCaptureFixture::Lines()[0]);
        }
        CHECK(!manager.IsStreamLoaded(plain[0]) && !manager.IsStreamLoaded(plain[1]));
        CHECK(manager.IsStreamLoaded(plain[2]) && manager.IsStreamLoaded(streamed));

        // Once its destroyed list is freed the dirty file goes too.
        manager.UnloadStream(plain[2], true);
        CHECK(OpenFile(plain[2]) != nullptr);
        manager.UnloadNonDirtyStreams();
        CHECK(!manager.IsStreamLoaded(plain[2]));

        manager.UnloadMemoryStreams();
        CHECK(!manager.IsStreamLoaded(streamed));
        CHECK(!manager.HasMemoryOrCachedSerializedFile(streamed));
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, UnloadStream_DropsTheStreamRecordButUnloadStreamsKeepsIt)
    {
        const core::string streamed = Path("member");
        const core::string memberFile = Path("member-location");
        const core::string location = AbsolutePath(memberFile);
        TestSerializedFile contents;
        AddObject(contents, 1, 10);
        Store(memberFile, contents);
        CHECK(manager.LoadFileStream(streamed, location, 0, 0, -1));
        manager.UnloadStreams();
        CHECK(!manager.IsStreamLoaded(streamed));
        CHECK(manager.HasMemoryOrCachedSerializedFile(streamed));

        CHECK(manager.LoadFileStream(streamed, location, 0, 0, -1));
        manager.UnloadStream(streamed, false);
        CHECK(!manager.HasMemoryOrCachedSerializedFile(streamed));
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, DestroyedIDs_SurviveAnUnloadUnlessFreed)
    {
        const core::string path = Path("destroyed");
        StoreObjects(path, {1, 2, 3});
        manager.MakeObjectUnpersistent(manager.GetInstanceIDFromPathAndFileID(path, 2), kDestroyFromFile);
        CHECK_EQUAL(2u, FileIDs(path).size());
        manager.UnloadStream(path, false);
        CHECK(!manager.IsStreamLoaded(path));
        CHECK_EQUAL(2u, FileIDs(path).size());
        manager.UnloadStream(path, true);
        CHECK_EQUAL(3u, FileIDs(path).size());
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, Unloading_KeepsInstanceIDsAndRemovingThePathForgetsThem)
    {
        const core::string path = Path("keeps-ids");
        StoreObjects(path, {1, 2});
        const int id = manager.GetInstanceIDFromPathAndFileID(path, 1);
        Object* loaded = ReadObjectFromPersistentManager(id);
        CHECK(loaded != nullptr);
        manager.UnloadStreams();
        CHECK_EQUAL(id, manager.GetInstanceIDFromPathAndFileID(path, 1));
        // Destroying the object forgets its mapping with it.
        DestroySingleObject(loaded);
        CHECK(manager.GetInstanceIDFromPathAndFileID(path, 1) != id);

        const int other = manager.GetInstanceIDFromPathAndFileID(path, 2);
        CHECK_EQUAL(other, manager.GetInstanceIDFromPathAndFileID(path, 2));
        CHECK(manager.RemoveObjectsFromPath(path));
        CHECK(manager.GetInstanceIDFromPathAndFileID(path, 2) != other);
    }

    TEST_FIXTURE(PersistentManagerFilesFixture, InstanceIDsAtPath_AreStoredAndLiveObjectsAndLiveOnesAloneWithoutAFile)
    {
        const core::string path = Path("instances");
        StoreObjects(path, {1, 2, 3});
        const int first = manager.GetInstanceIDFromPathAndFileID(path, 1);
        Object* live = ReadObjectFromPersistentManager(first);
        CHECK(live != nullptr);

        std::vector<int> all;
        all.push_back(-1);
        manager.GetInstanceIDsAtPath(path, &all);
        CHECK_EQUAL(3u, all.size());
        CHECK(std::is_sorted(all.begin(), all.end()) && all[0] == first);
        CHECK_EQUAL(3, manager.CountInstanceIDsAtPath(path));
        std::set<int> loaded;
        manager.GetLoadedInstanceIDsAtPath(path, &loaded);
        CHECK(loaded.size() == 1 && *loaded.begin() == first);

        // The file goes away; the live object is still mapped to the path.
        manager.UnloadStreams();
        CHECK(DeleteFile(AbsolutePath(path)));
        std::set<int> withoutFile;
        manager.GetInstanceIDsAtPath(path, &withoutFile);
        CHECK(withoutFile.size() == 1 && *withoutFile.begin() == first);
    }
}

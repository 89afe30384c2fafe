#include "Runtime/AssetBundles/AssetBundleLoadFromAsyncOperation.h"

#include <string>

#include "Runtime/AssetBundles/AssetBundleArchiveTestFixtures.h"
#include "Runtime/AssetBundles/AssetBundleLoadFromFileAsyncOperation.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"

namespace
{
// Loads bundle files through the file operation, at once or through the
// background jobs and the preload manager.
struct BundleFileLoadFixture : BundleArchiveFixture
{
    std::vector<AssetBundleLoadFromFileAsyncOperation*> operations;

    ~BundleFileLoadFixture() override
    {
        for (AssetBundleLoadFromFileAsyncOperation* operation : operations)
        {
            WaitUntilOnlyTheCreatorHolds(*operation);
            operation->Release();
        }
    }

    // An operation the fixture releases (the creator's reference).
    AssetBundleLoadFromFileAsyncOperation* Make(const core::string& path, uint32_t crc = 0, uint64_t offset = 0)
    {
        AssetBundleLoadFromFileAsyncOperation* operation =
            NewAsyncOperation<AssetBundleLoadFromFileAsyncOperation>(kMemDefault);
        operation->SetPath(path);
        operation->m_ExpectedCrc = crc;
        operation->m_Offset = offset;
        operations.push_back(operation);
        return operation;
    }

    AssetBundleLoadFromFileAsyncOperation* LoadNow(const core::string& path, uint32_t crc = 0, uint64_t offset = 0)
    {
        AssetBundleLoadFromFileAsyncOperation* operation = Make(path, crc, offset);
        operation->ExecuteSynchronously();
        TakeBundle(*operation);
        return operation;
    }

    AssetBundleLoadFromFileAsyncOperation* LoadAsync(const core::string& path, uint32_t crc = 0)
    {
        AssetBundleLoadFromFileAsyncOperation* operation = Make(path, crc);
        operation->Execute();
        WaitUntilOnlyTheCreatorHolds(*operation);
        TakeBundle(*operation);
        return operation;
    }

    core::string Write(const char* file, ArchiveForm form, const std::vector<Node>& nodes)
    {
        const core::string path = AppendPathName(GetTemporaryRoot(), file);
        WriteArchive(path, form, nodes);
        return path;
    }

    static AssetBundle* BundleOf(const AssetBundleLoadFromAsyncOperation& operation)
    {
        return dynamic_pptr_cast<AssetBundle*>(Object::IDToPointer(operation.GetAssetBundleInstanceID()));
    }
};

// A bare operation for the result rules.
struct BundleResultFixture
{
    AssetBundleLoadFromAsyncOperation* operation;
    BundleResultFixture() : operation(NewAsyncOperation<AssetBundleLoadFromAsyncOperation>(kMemDefault))
    {
        operation->m_NameForMessages = "b1";
    }
    ~BundleResultFixture()
    {
        // Both references: the creator's and the one in flight.
        operation->Release();
        operation->Release();
    }
};
} // namespace

UNIT_TEST_SUITE(BundleLoading)
{
    TEST_FIXTURE(BundleResultFixture, GetResultStr_GivesEachCodesTableMessage)
    {
        const struct
        {
            uint32_t code;
            const char* message;
        } cases[] = {
            {0, ""},
            {1, "Cancelled loading AssetBundle 'b1'."},
            {2, "AssetBundle 'b1' has invalid crc!"},
            {3, "Failed to initialize cache for the AssetBundle 'b1'."},
            {4, "The 'b1' file is not a valid AssetBundle."},
            {5, "The AssetBundle 'b1' can't be loaded because it doesn't have serialized data."},
            {6, "The AssetBundle 'b1' can't be loaded because it was not built with the right version or build "
                "target."},
            {7, "The AssetBundle 'b1' can't be loaded because another AssetBundle with the same files is already "
                "loaded."},
            {8, "Failed to read data for the AssetBundle 'b1'."},
            {9, "Failed to decompress data for the AssetBundle 'b1'."},
            {10, "The AssetBundle 'b1' can't be loaded because of internal error."},
            {0xFFFFFFFFu, "The AssetBundle 'b1' can't be loaded because of internal error."},
        };
        for (const auto& c : cases)
            CHECK_EQUAL(std::string(c.message), std::string(operation->GetResultStr(c.code).c_str()));
    }

    TEST_FIXTURE(BundleResultFixture, SetResult_KeepsTheFirstCodeAndMessage)
    {
        CHECK(!operation->IsDone());
        operation->SetResult(0);
        CHECK_EQUAL(0u, operation->GetResult());
        operation->SetResult(4);
        CHECK(operation->IsDone());
        operation->SetResult(9, "other");
        operation->Cancel();
        CHECK_EQUAL(4u, operation->GetResult());
        CHECK_EQUAL("The 'b1' file is not a valid AssetBundle.", std::string(operation->GetResultStr().c_str()));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "The 'b1' file is not a valid AssetBundle.");
        operation->PrintError();
    }

    TEST_FIXTURE(BundleResultFixture, Cancel_IsDoneAndLogsNothing)
    {
        operation->Cancel();
        operation->SetResult(2, "later");
        CHECK(operation->IsDone());
        CHECK_EQUAL(1u, operation->GetResult());
        CHECK_EQUAL("Cancelled loading AssetBundle 'b1'.", std::string(operation->GetResultStr().c_str()));
        // No expected message: a logged error would fail the test.
        operation->PrintError();
        CHECK_EQUAL("AssetBundleCreateAsyncOperation", std::string(operation->GetDebugName().c_str()));
    }

    TEST(GetAssetBundlePrefix_DependsOnTheFirstNodesName)
    {
        const struct
        {
            const char* node;
            const char* prefix;
        } cases[] = {
            {"CAB-1234", "CAB-1234/"},
            {"CustomAssetBundle-5", "CustomAssetBundle-5/"},
            {"BuildPlayer-Level1.sharedAssets", "BuildPlayer-Level1/"},
            {"BuildPlayer-Level1", "BuildPlayer-Level1/"},
            {"cab-lower", ""},
            {"level0.assets", ""},
            {"", ""},
        };
        for (const auto& c : cases)
        {
            CHECK_EQUAL(std::string(c.prefix), std::string(GetAssetBundlePrefix(c.node).c_str()));
            CHECK_EQUAL(std::string("archive:/") + c.prefix, std::string(GetAbsoluteAssetBundlePrefix(c.node).c_str()));
        }
    }

    TEST_FIXTURE(BundleFileLoadFixture, InPlaceArchives_LoadWithoutConversionAndMountTheirFiles)
    {
        for (ArchiveForm form : {kLz4Chunks, kRawStreamInfoAtEnd, kLegacyRaw})
        {
            const core::string path = Write(Format("in-place-%d.kavex3d", int(form)).c_str(), form, BundleNodes("p"));
            AssetBundleLoadFromFileAsyncOperation* operation = LoadNow(path);
            AssetBundle* bundle = BundleOf(*operation);
            CHECK_EQUAL(0u, operation->GetResult());
            CHECK(bundle != nullptr);
            if (bundle == nullptr)
                continue;
            CHECK_EQUAL("p", std::string(bundle->m_AssetBundleName.c_str()));
            CHECK(IsRegistered("p"));
            // Read where it lies: no folder of its own.
            CHECK(bundle->m_StoragePath.empty());
            CHECK(FileSystemEntry("archive:/CAB-p/CAB-p.resS").Exists());
            uint64_t stored = 0;
            for (const ArchiveStorageHeader::StorageBlock& block : bundle->m_Storage->GetBlocksInfo().storageBlocks)
                stored += block.compressedSize;
            CHECK_EQUAL(stored, operation->GetSize());
            CHECK(operation->IsDone());
            Unload(bundle);
            CHECK(!FileSystemEntry("archive:/CAB-p/CAB-p.resS").Exists());
            CHECK(!GetPersistentManager().IsStreamLoaded("archive:/CAB-p/CAB-p"));
        }
    }

    TEST_FIXTURE(BundleFileLoadFixture, ArchiveAtAnOffset_LoadsFromItsFirstByte)
    {
        const core::string path = AppendPathName(GetTemporaryRoot(), "appended.bin");
        const std::string prefix(1000, 'z');
        WriteArchive(path, kLz4Chunks, BundleNodes("offset"), prefix);
        CHECK(BundleOf(*LoadNow(path, 0, prefix.size())) != nullptr);
        CHECK(IsRegistered("offset"));
    }

    TEST_FIXTURE(BundleFileLoadFixture, ConvertedArchives_LoadFromAMemoryFolderTheBundleOwns)
    {
        for (ArchiveForm form : {kLzmaStream, kLegacyLzma})
            for (int async = 0; async < 2; ++async)
            {
                const core::string path =
                    Write(Format("converted-%d-%d.kavex3d", int(form), async).c_str(), form, BundleNodes("c"));
                AssetBundleLoadFromFileAsyncOperation* operation = async ? LoadAsync(path) : LoadNow(path);
                CHECK_EQUAL(0u, operation->GetResult());
                AssetBundle* bundle = BundleOf(*operation);
                CHECK(bundle != nullptr);
                if (bundle == nullptr)
                    continue;
                const core::string folder = bundle->m_StoragePath;
                // Named after the first node when the directory is known as
                // the folder is made; a legacy directory comes later.
                CHECK(BeginsWith(folder.c_str(), form == kLzmaStream ? "mem:/CAB-c" : "mem:/KavexAssetBundle"));
                CHECK(!bundle->m_StorageIsCached);
                CHECK(IsFileCreated(AppendPathName(folder, "__data")));
                CHECK(FileSystemEntry("archive:/CAB-c/CAB-c.resS").Exists());
                Unload(bundle);
                CHECK(!IsDirectoryCreated(folder));
            }
    }

    TEST_FIXTURE(BundleFileLoadFixture, Crc_ZeroSkipsTheCheckTheRightOneLoadsAWrongOneFails)
    {
        const std::vector<Node> nodes = BundleNodes("crc");
        for (ArchiveForm form : {kLz4Chunks, kLegacyLzma, kLzmaStream})
        {
            const uint32_t crc = DataStreamCrc(form, nodes);
            const core::string path = Write("crc.kavex3d", form, nodes);
            Unload(BundleOf(*LoadNow(path, 0)));
            Unload(BundleOf(*LoadNow(path, crc)));

            const std::string message = std::string("CRC Mismatch. Provided ") + Format("%x", crc + 1).c_str() +
                                        ", calculated " + Format("%x", crc).c_str() +
                                        " from data. Will not load AssetBundle 'crc.kavex3d'";
            ExpectFailureTriggeredByTest(Testing::kExpectFailureError, message.c_str());
            AssetBundleLoadFromFileAsyncOperation* wrong = LoadNow(path, crc + 1);
            CHECK_EQUAL(2u, wrong->GetResult());
            CHECK_EQUAL(message, std::string(wrong->GetResultStr().c_str()));
            CHECK(BundleOf(*wrong) == nullptr);
            CHECK(!IsRegistered("crc"));
        }
    }

    TEST_FIXTURE(BundleFileLoadFixture, SameBundleTwice_SecondFailsAndTheFirstStays)
    {
        const core::string path = Write("twice.kavex3d", kLz4Chunks, BundleNodes("t"));
        AssetBundle* first = BundleOf(*LoadNow(path));
        CHECK(first != nullptr);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "The AssetBundle 'twice.kavex3d' can't be loaded because another AssetBundle "
                                     "with the same files is already loaded.");
        AssetBundleLoadFromFileAsyncOperation* second = LoadNow(path);
        CHECK_EQUAL(7u, second->GetResult());
        CHECK(BundleOf(*second) == nullptr);
        CHECK(IsRegistered("t"));
        CHECK(FileSystemEntry("archive:/CAB-t/CAB-t.resS").Exists());
    }

    TEST_FIXTURE(BundleFileLoadFixture, ArchiveWithoutSerializedFile_FailsWithNoSerializedData)
    {
        std::vector<Node> nodes = BundleNodes("n");
        nodes[0].flags = 0;
        const core::string path = Write("noserialized.kavex3d", kLz4Chunks, nodes);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "The AssetBundle 'noserialized.kavex3d' can't be loaded because it doesn't have "
                                     "serialized data.");
        AssetBundleLoadFromFileAsyncOperation* operation = LoadNow(path);
        CHECK_EQUAL(5u, operation->GetResult());
        CHECK(!FileSystemEntry("archive:/CAB-n/CAB-n.resS").Exists());
    }

    TEST_FIXTURE(BundleFileLoadFixture, ArchiveWithoutBundleObject_IsRefusedWhenCheckedAndUndone)
    {
        const core::string path = Write("nobundle.kavex3d", kLz4Chunks, BundleNodes("o", 1000, false));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "The AssetBundle 'nobundle.kavex3d' could not be loaded because it is not "
                                     "compatible with this newer version of the Kavex runtime. Rebuild the "
                                     "AssetBundle to fix this error.");
        AssetBundleLoadFromFileAsyncOperation* checked = LoadNow(path);
        CHECK_EQUAL(6u, checked->GetResult());
        CHECK(BundleOf(*checked) == nullptr);
        CHECK(!GetPersistentManager().IsStreamLoaded("archive:/CAB-o/CAB-o"));
        CHECK(!FileSystemEntry("archive:/CAB-o/CAB-o.resS").Exists());

        // Unchecked, a bundle object is made for the archive.
        AssetBundleLoadFromFileAsyncOperation* unchecked = Make(path);
        unchecked->m_CheckCompatibility = false;
        unchecked->ExecuteSynchronously();
        AssetBundle* made = TakeBundle(*unchecked);
        CHECK(made != nullptr && made->m_RuntimeCompatibility == 0);
        CHECK(FileSystemEntry("archive:/CAB-o/CAB-o.resS").Exists());
    }

    TEST_FIXTURE(BundleFileLoadFixture, UnreadableFile_GivesNoBundleAndNoResult)
    {
        const core::string path = AppendPathName(GetTemporaryRoot(), "not-an-archive.bin");
        CreateFile(path, "this is no archive at all, only text");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "");
        AssetBundleLoadFromFileAsyncOperation* operation = LoadNow(path);
        CHECK_EQUAL(0u, operation->GetResult());
        CHECK_EQUAL(0, operation->GetAssetBundleInstanceID());
    }

    TEST_FIXTURE(BundleFileLoadFixture, AsyncLoad_IsDoneThroughThePreloadManagerAndReportsProgress)
    {
        const core::string path = Write("async.kavex3d", kLz4Chunks, BundleNodes("a"));
        AssetBundleLoadFromFileAsyncOperation* operation = LoadAsync(path);
        CHECK(operation->IsDone());
        CHECK(BundleOf(*operation) != nullptr);
        CHECK_EQUAL(1.0f, operation->GetProgress());
        CHECK_EQUAL("async.kavex3d", std::string(operation->m_NameForMessages.c_str()));
    }

    TEST_FIXTURE(BundleFileLoadFixture, CancelledBeforeTheJobRuns_SkipsTheWorkAndMakesNoBundle)
    {
        for (ArchiveForm form : {kLz4Chunks, kLegacyLzma})
        {
            const core::string path = Write(Format("cancel-%d.kavex3d", int(form)).c_str(), form, BundleNodes("x"));
            AssetBundleLoadFromFileAsyncOperation* operation = Make(path);
            operation->Cancel();
            operation->Execute();
            WaitUntilOnlyTheCreatorHolds(*operation);
            CHECK(operation->IsDone());
            CHECK_EQUAL(1u, operation->GetResult());
            CHECK_EQUAL(0, operation->GetAssetBundleInstanceID());
            CHECK_EQUAL(0u, operation->GetSize());
            CHECK(!IsRegistered("x"));
        }
    }

    TEST_FIXTURE(BundleFileLoadFixture, ConvertArchive_FailsWhenTheFileCannotBePositioned)
    {
        const core::string path = Write("short.kavex3d", kLegacyLzma, BundleNodes("s"));
        AssetBundleLoadFromFileAsyncOperation* operation = Make(path, 0, GetFileLength(path) + 100);
        CHECK(!operation->ConvertArchive());
        CHECK_EQUAL(8u, operation->GetResult());
        // The missing file gives no result: the reader has nothing to say.
        AssetBundleLoadFromFileAsyncOperation* missing = Make(AppendPathName(GetTemporaryRoot(), "missing"));
        CHECK(!missing->ConvertArchive());
        CHECK_EQUAL(0u, missing->GetResult());
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError,
                                     "Failed to read data for the AssetBundle 'short.kavex3d'.");
        operation->IntegrateImmediately();
        missing->IntegrateImmediately();
        // IntegrateImmediately dropped the in-flight references; the
        // fixture drops the creators'.
    }
}

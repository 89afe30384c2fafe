#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageCreator.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"

namespace
{
// A handler of the test's own under "archive:/", taken out of the process's
// chain again whatever the test checks.
struct BundleFileSystemFixture : TestFixtureWithFileSystemSupport
{
    AssetBundleFileSystem bundles;

    BundleFileSystemFixture() : bundles(kAssetBundleFileSystemRoot, kMemFile) {}
    ~BundleFileSystemFixture() { GetFileSystem().UnmountHandler(&bundles); }

    // One uncompressed stream holding each (name, contents) node.
    core::string WriteBundle(const char* fileName, const char* node, const char* contents)
    {
        const core::string path = AppendPathName(GetTemporaryRoot(), core::string(fileName));
        ArchiveStorageCreator creator;
        CHECK(creator.Initialize(path, true));
        CHECK(creator.BeginStreamBlock(kCompressionNone, kCompressionLevelNone));
        CHECK(creator.AppendData(core::string(node), ArchiveStorageHeader::kNodeSerializedFile, contents,
                                 strlen(contents)));
        CHECK(creator.Finalize());
        return path;
    }

    bool IsInChain() { return GetFileSystem().GetHandlerForPath("archive:/anything") == &bundles; }

    static std::string ReadWhole(const char* path)
    {
        FileAccessor accessor;
        if (!accessor.Open(path, kReadPermission, kNormalBehavior))
            return "<not opened>";
        char text[64] = {};
        uint64_t read = 0;
        accessor.Read(sizeof(text) - 1, text, &read);
        return std::string(text, static_cast<size_t>(read));
    }
};
} // namespace

INTEGRATION_TEST_SUITE(AssetBundleFileSystem)
{
    TEST_FIXTURE(BundleFileSystemFixture, RelativeNames_DropThePrefixAndTheSlashesAfterIt)
    {
        struct Case
        {
            const char* path;
            const char* relative;
        };
        const Case cases[] = {
            {"archive:/x", "x"},
            {"archive:///x", "x"},
            {"x", "x"},
            {"/x", "/x"},
            {"archive:/", ""},
            {"archive:/cab-1/CAB-1", "cab-1/CAB-1"},
            {"archive:x", "archive:x"},
        };
        for (const Case& c : cases)
            CHECK_EQUAL(std::string(c.relative), std::string(bundles.GetRelativeFileSystemPath(c.path)));

        CHECK_EQUAL(std::string("archive:/x"), std::string(bundles.ToAbsolute("archive:/x").c_str()));
        CHECK_EQUAL(std::string("archive:/x"), std::string(bundles.ToAbsolute("x").c_str()));
        CHECK(bundles.CanHandle("archive:/x"));
        CHECK(!bundles.CanHandle("archive:x"));
        CHECK(!bundles.IsAbsoluteFilePath("/x"));
        CHECK_EQUAL(std::string("ArchiveRedirect"), std::string(bundles.Name()));
    }

    TEST_FIXTURE(BundleFileSystemFixture, Entries_GoToTheHandlerThatHoldsTheirFile)
    {
        // Before any archive: the local disk, path unchanged.
        {
            FileEntryData data;
            data.StorePath("archive:/cab/file");
            bundles.InitializeFileEntry(data);
            CHECK(data.m_handler == GetFileSystem().LocalFileSystem());
            CHECK_EQUAL(std::string("archive:/cab/file"), std::string(data.m_path));
        }

        const core::string bundle = WriteBundle("one.bundle", "cab/file", "inside the bundle");
        CHECK(bundles.AddArchive(bundle));
        CHECK(IsInChain());
        CreateFile("redirected.txt", "on the disk");
        const core::string target = AppendPathName(GetTemporaryRoot(), core::string("redirected.txt"));
        bundles.AddPath(core::string("archive:/cab/other"), target);

        CHECK_EQUAL(std::string("inside the bundle"), ReadWhole("archive:/cab/file"));
        FileSystemEntry redirected("archive:///cab/other");
        CHECK(redirected.m_handler == GetFileSystem().LocalFileSystem());
        CHECK_EQUAL(std::string(target.c_str()), std::string(redirected.m_path));
        CHECK_EQUAL(std::string("on the disk"), ReadWhole("archive:/cab/other"));
        FileSystemEntry missing("archive:/cab/none");
        CHECK(missing.m_handler == bundles.GetArchiveFileSystem());
        CHECK(!missing.Exists());

        // A later redirect of the same name replaces the first.
        CreateFile("second.txt", "second");
        bundles.AddPath(core::string("cab/other"), AppendPathName(GetTemporaryRoot(), core::string("second.txt")));
        CHECK_EQUAL(std::string("second"), ReadWhole("archive:/cab/other"));
    }

    TEST_FIXTURE(BundleFileSystemFixture, Mounting_FollowsTheArchivesAndRedirectsLeft)
    {
        const core::string bundle = WriteBundle("one.bundle", "cab/file", "x");
        CHECK(!IsInChain());
        CHECK(bundles.AddArchive(bundle));
        bundles.AddPath(core::string("archive:/r"), core::string("/tmp/r"));
        // The last archive goes; a redirect is left.
        bundles.RemoveArchive(bundle);
        CHECK(IsInChain());
        CHECK(!bundles.GetArchiveFileSystem()->HasMountedArchives());
        bundles.RemovePath(core::string("archive:/r"));
        CHECK(!IsInChain());

        // A storage of the caller's: always accepted, never released here.
        ArchiveStorageReader* storage = KAVEX_NEW(ArchiveStorageReader, kMemFile)(kMemFile);
        CHECK_EQUAL(ArchiveStorageHeader::kReadOk, storage->Initialize(bundle, 0));
        CHECK(bundles.AddArchive(storage));
        CHECK(IsInChain());
        CHECK_EQUAL(std::string("x"), ReadWhole("archive:/cab/file"));
        bundles.RemoveArchive(storage);
        CHECK(!IsInChain());
        CHECK_EQUAL(1, storage->GetRefCount());
        storage->MakeStorageUnused();
        storage->Release();

        // An archive that cannot be mounted leaves the handler out again.
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Unable to open archive file");
        CHECK(!bundles.AddArchive(AppendPathName(GetTemporaryRoot(), core::string("missing.bundle"))));
        CHECK(!IsInChain());
    }

    TEST_FIXTURE(BundleFileSystemFixture, OnlyRedirects_KeepTheHandlerMounted)
    {
        bundles.AddPath(core::string("archive:/r"), core::string("/tmp/r"));
        CHECK(IsInChain());
        bundles.RemovePath(core::string("archive:/r"));
        // No archive file system was ever made, so nothing says it is empty.
        CHECK(IsInChain());
        CHECK_NULL(bundles.GetArchiveFileSystem());
        bundles.TryUnmountFromGlobalFileSystem();
        CHECK(IsInChain());
    }

    TEST(ProcessInstance_IsOneHandlerUnderTheBundleRoot)
    {
        AssetBundleFileSystem& instance = GetAssetBundleFileSystem();
        CHECK(&instance == &GetAssetBundleFileSystem());
        CHECK_EQUAL(std::string("archive:/"), std::string(instance.GetMountPoint().c_str()));
    }
}

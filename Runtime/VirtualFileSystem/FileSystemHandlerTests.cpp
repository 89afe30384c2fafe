#include <cstring>
#include <string>

#include "Runtime/Testing/Testing.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemTestHandler.h"

namespace
{
// Entry data of the test handler for one path, with an error already in it,
// so that a test sees whether an operation left it alone.
class BaseAnswersFixture
{
public:
    BaseAnswersFixture() : handler("test:")
    {
        handler.AddFile("test:/file", "contents");
        SetUp(entry, "test:/file");
        SetUp(other, "test:/other");
    }
    void SetUp(FileEntryData& data, const char* path)
    {
        data.StorePath(path);
        handler.InitializeFileEntry(data);
        data.m_error = kFileSystemErrorOther;
    }

    FileSystemTestHandler handler;
    FileEntryData entry;
    FileEntryData other;
};
} // namespace

UNIT_TEST_SUITE(FileSystemHandler)
{
    TEST_FIXTURE(BaseAnswersFixture, UnofferedOperations_AnswerFalseWithNotSupported)
    {
        FileSystemEntry target;
        struct Case
        {
            const char* name;
            bool (*call)(BaseAnswersFixture&, FileSystemEntry&);
        };
        const Case cases[] = {
            {"IsHidden", [](BaseAnswersFixture& f, FileSystemEntry&) { return f.handler.IsHidden(f.entry); }},
            {"IsSymLink", [](BaseAnswersFixture& f, FileSystemEntry&) { return f.handler.IsSymLink(f.entry); }},
            {"IsLocked", [](BaseAnswersFixture& f, FileSystemEntry&) { return f.handler.IsLocked(f.entry); }},
            {"Target", [](BaseAnswersFixture& f, FileSystemEntry& t) { return f.handler.Target(f.entry, t); }},
            {"Lock", [](BaseAnswersFixture& f, FileSystemEntry&) { return f.handler.Lock(f.entry, kExclusive); }},
            {"MakeLocal", [](BaseAnswersFixture& f, FileSystemEntry&) { return f.handler.MakeLocal(f.entry, true); }},
            {"Touch", [](BaseAnswersFixture& f, FileSystemEntry&) { return f.handler.Touch(f.entry); }},
            {"MoveToTrash", [](BaseAnswersFixture& f, FileSystemEntry&) { return f.handler.MoveToTrash(f.entry); }},
            {"CreateFileWithContentAtomically",
             [](BaseAnswersFixture& f, FileSystemEntry&) {
                 return f.handler.CreateFileWithContentAtomically(f.entry, "x", 1);
             }},
            {"Copy", [](BaseAnswersFixture& f, FileSystemEntry&) { return f.handler.Copy(f.entry, f.other); }},
            {"AtomicMove",
             [](BaseAnswersFixture& f, FileSystemEntry&) { return f.handler.AtomicMove(f.entry, f.other); }},
        };
        for (const Case& c : cases)
        {
            entry.m_error = kFileSystemErrorNone;
            other.m_error = kFileSystemErrorNone;
            CHECK_MSG(!c.call(*this, target), c.name);
            CHECK_MSG(entry.m_error == kFileSystemErrorNotSupported, c.name);
            // Two-entry operations leave the reason in the source only.
            CHECK_MSG(other.m_error == kFileSystemErrorNone, c.name);
        }
        CHECK(!target.IsSet()); // Target sets nothing when it fails
    }

    TEST_FIXTURE(BaseAnswersFixture, NeutralOperations_AnswerWithoutAnError)
    {
        core::string parent("untouched");
        Hash128 hash;
        CHECK(!handler.Parent(entry, parent));
        CHECK(!handler.HasFastHash(entry, hash));
        CHECK(!handler.SetFlags(entry, kAllFileFlags, kFileFlagHidden));
        CHECK(!handler.CreateAsFile(entry));
        CHECK(handler.Filename(entry) == nullptr);
        CHECK(!handler.GetAssetGUID(entry).IsValid());
        CHECK_EQUAL("untouched", parent);
        CHECK_EQUAL(kFileSystemErrorOther, entry.m_error);

        CHECK_EQUAL(0, handler.LastModified(entry).ticks);
        CHECK_EQUAL(kFileSystemErrorNotSupported, entry.m_error);
    }

    TEST_FIXTURE(BaseAnswersFixture, MoveToTrash_WithoutATrashNeverDeletes)
    {
        // Deleting in place of trashing would lose what the caller meant to
        // keep, whatever the handler's Delete would do.
        CHECK(!handler.MoveToTrash(entry));
        CHECK_EQUAL(0, handler.deleteCalls);
        CHECK(handler.Holds("test:/file"));
    }

    TEST_FIXTURE(BaseAnswersFixture, EntryDataCopies_TakeHandlersButNoOpenFileOrError)
    {
        CHECK(handler.Open(entry, kReadPermission, kNormalBehavior));
        entry.m_error = kFileSystemErrorAccessDenied;
        const int initialized = handler.initializeCalls;
        {
            FileEntryData copy(entry);
            CHECK_EQUAL(initialized + 1, handler.initializeCalls);
            CHECK_EQUAL("test:/file", std::string(copy.m_path));
            CHECK(copy.m_handler == &handler);
            CHECK(copy.m_dataHandler == &handler);
            CHECK(copy.m_file == nullptr);
            CHECK_EQUAL(kFileSystemErrorNone, copy.m_error);
            CHECK_EQUAL(0u, copy.m_reserved);

            // Assignment releases the old content before initialising the new.
            const int destroyed = handler.destroyCalls;
            copy = other;
            CHECK_EQUAL(destroyed + 1, handler.destroyCalls);
            CHECK_EQUAL(initialized + 2, handler.initializeCalls);
            CHECK_EQUAL("test:/other", std::string(copy.m_path));
        }
        CHECK(entry.m_file != nullptr); // the original keeps its file
        CHECK(handler.Close(entry));
    }

    TEST(StorePath_RefusesAPathThatDoesNotFitInsteadOfCuttingIt)
    {
        struct Case
        {
            size_t length;
            bool stored;
        };
        const Case cases[] = {{0, true}, {kMaxPathLength, true}, {kMaxPathLength + 1, false}, {1100, false}};
        for (const Case& c : cases)
        {
            const std::string path(c.length, 'p');
            FileEntryData data;
            CHECK_EQUAL(c.stored, data.StorePath(path.c_str()));
            CHECK_EQUAL(c.stored ? path : std::string(), std::string(data.m_path));
            CHECK_EQUAL(c.stored ? kFileSystemErrorNone : kFileSystemErrorPathTooLong, data.m_error);
            CHECK(data.m_handler == nullptr);
        }
    }

    TEST(EnumerationFlags_SkipHiddenAndVisibleElementsSeparately)
    {
        struct Case
        {
            const char* name;
            bool isDir;
            bool isHidden;
            uint32_t flags;
            bool skipped;
        };
        const Case cases[] = {
            {"a.txt", false, false, kEnumerateAll, false},
            {".a", false, true, kSkipFiles, false}, // a hidden file is not a visible one
            {".a", false, true, kSkipHiddenFiles, true},
            {".a", false, true, kSkipHiddenFiles | kSkipFiles, true},
            {"a.txt", false, false, kSkipHiddenFiles | kSkipFiles, true},
            {"a.txt", false, false, kSkipHiddenFiles, false},
            {"d", true, false, kSkipFiles | kSkipHiddenFiles, false},
            {"d", true, false, kSkipDirectories, true},
            {".d", true, true, kSkipDirectories, false},
            {".d", true, true, kSkipHiddenDirectories, true},
            {".git", true, false, kSkipBlacklist, true}, // the name decides, not the flag
            {"CVS", true, false, kSkipBlacklist, true},
            {"cvsx", true, false, kSkipBlacklist, false},
            {"backup~", false, false, kSkipBlacklist, true},
            {"a.TMP", false, false, kSkipTmp, true},
            {"a.tmp", true, false, kSkipTmp, false}, // directories never count as temporary
            {".tmp", false, false, kSkipTmp, true},
            {"tmp", false, false, kSkipTmp, false},
        };
        for (const Case& c : cases)
            CHECK_MSG(c.skipped == IsSkippedByEnumerationFlags(c.name, c.isDir, c.isHidden,
                                                               static_cast<FileEnumerationFlag>(c.flags)),
                      c.name);
    }
}

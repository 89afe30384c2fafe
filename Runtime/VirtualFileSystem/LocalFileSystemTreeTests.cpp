#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/VirtualFileSystem/FileSystemEntry.h"
#include "Runtime/VirtualFileSystem/Posix/LocalFileSystemTestFixture.h"

using LocalFileSystemTesting::FaultyLocalFileSystem;
using LocalFileSystemTesting::LocalFileSystemFixture;
using LocalFileSystemTesting::MountedHandler;

namespace
{
class LocalTreeFixture : public LocalFileSystemFixture
{
public:
    // The listing of a folder of the fixture, as paths relative to the
    // root, in listing order; "FAILED" when the listing fails.
    std::vector<std::string> List(const std::string& relative, bool recursive, FileEnumerationFlag flags)
    {
        dynamic_array<FileEntryInfo> list(kMemDynamicArray);
        void* cookie = nullptr;
        if (!m_Local.Enumerate(Path(relative).c_str(), &list, recursive, &cookie, flags))
            return std::vector<std::string>(1, "FAILED");
        std::vector<std::string> names;
        for (const FileEntryInfo& info : list)
            names.push_back(std::string(info.m_path).substr(Root().size() + 1));
        return names;
    }
    std::vector<std::string> SortedList(const std::string& relative, bool recursive, FileEnumerationFlag flags)
    {
        std::vector<std::string> names = List(relative, recursive, flags);
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::string JoinedListing(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : " ") + name;
    return text;
}
} // namespace

UNIT_TEST_SUITE(LocalFileSystemTree)
{
    // Files and folders of the tree are named after what they are: f_ files,
    // d_ folders, a leading '.' for hidden ones.
    PARAMETRIC_TEST_SOURCE(Enumerate_SkipsByFlags, (FileEnumerationFlag, bool, const char*))
    {
        testCase.WithName("All").WithValues(kEnumerateAll, false, "t/.d_h t/.f_h t/d t/f");
        testCase.WithName("AllRecursive").WithValues(kEnumerateAll, true, "t/.d_h t/.d_h/f_in t/.f_h t/d t/d/f_in t/f");
        testCase.WithName("SkipFilesKeepsHiddenFiles").WithValues(kSkipFiles, false, "t/.d_h t/.f_h t/d");
        testCase.WithName("NoFilesAtAll").WithValues(kSkipFiles | kSkipHiddenFiles, true, "t/.d_h t/d");
        testCase.WithName("SkipHiddenFiles").WithValues(kSkipHiddenFiles, false, "t/.d_h t/d t/f");
        testCase.WithName("SkipHiddenDirectories").WithValues(kSkipHiddenDirectories, true, "t/.f_h t/d t/d/f_in t/f");
        // A skipped directory is not entered.
        testCase.WithName("SkipDirectoriesRecursive")
            .WithValues(kSkipDirectories, true, "t/.d_h t/.d_h/f_in t/.f_h t/f");
        testCase.WithName("NoDirectoriesAtAll")
            .WithValues(kSkipDirectories | kSkipHiddenDirectories, true, "t/.f_h t/f");
    }
    PARAMETRIC_TEST_FIXTURE(LocalTreeFixture, Enumerate_SkipsByFlags,
                            (FileEnumerationFlag flags, bool recursive, const char* expected))
    {
        MakeFolders("t/d");
        MakeFolder("t/.d_h");
        MakeFile("t/f");
        MakeFile("t/.f_h");
        MakeFile("t/d/f_in");
        MakeFile("t/.d_h/f_in");
        CHECK_EQUAL(std::string(expected), JoinedListing(SortedList("t", recursive, flags)));
    }

    TEST_FIXTURE(LocalTreeFixture, Enumerate_SkipsBlockListedAndTemporaryNames)
    {
        const char* files[] = {"afile.txt", "__blah.txt", "__blah.txt.tmp", ".ds_store", ".hiddenFile.txt", "file~"};
        const char* folders[] = {"cvs", "CVS", ".svn", ".git", "folder~"};
        MakeFolder("b");
        for (const char* name : files)
            MakeFile(std::string("b/") + name);
        for (const char* name : folders)
            MakeFolder(std::string("b/") + name);
        CHECK_EQUAL(std::string("b/__blah.txt b/__blah.txt.tmp b/afile.txt"),
                    JoinedListing(SortedList("b", true, kSkipBlacklist)));

        MakeFolder("t");
        MakeFile("t/tmp.txt");
        MakeFile("t/blah.txt.tmp");
        MakeFile("t/blah.txt.tMP");
        MakeFolder("t/test.tmp");
        CHECK_EQUAL(std::string("t/test.tmp t/tmp.txt"), JoinedListing(SortedList("t", false, kSkipTmp)));
    }

    TEST_FIXTURE(LocalTreeFixture, Enumerate_FillsElementsAndGoesDepthFirst)
    {
        MakeFolders("r/a/deep");
        MakeFile("r/a/deep/file", "x");
        MakeFolder("r/b");
        MakeLink("a", "r/link");
        MakeLink("nowhere", "r/dangling");

        const std::vector<std::string> names = List("r", true, kEnumerateAll);
        // Every directory is followed directly by what it holds.
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == "r/a")
            {
                CHECK(i + 2 < names.size());
                CHECK_EQUAL(std::string("r/a/deep"), names[i + 1]);
                CHECK_EQUAL(std::string("r/a/deep/file"), names[i + 2]);
            }

        dynamic_array<FileEntryInfo> list(kMemDynamicArray);
        FileEntryInfo kept = {};
        strcpy(kept.m_path, "already there");
        list.push_back(kept);
        void* cookie = nullptr;
        CHECK(m_Local.Enumerate((Root() + "/r/").c_str(), &list, false, &cookie, kEnumerateAll));
        CHECK(cookie == nullptr);
        CHECK_EQUAL(std::string("already there"), std::string(list[0].m_path));
        CHECK_EQUAL(5u, list.size());
        for (size_t i = 1; i < list.size(); ++i)
        {
            const std::string path(list[i].m_path);
            CHECK(path.find("//") == std::string::npos);
            const bool isLink = path == Path("r/link") || path == Path("r/dangling");
            CHECK_EQUAL(isLink, list[i].m_isSymLink);
            CHECK_EQUAL(path == Path("r/a") || path == Path("r/b") || path == Path("r/link"), list[i].m_isDir);
            CHECK(list[i].m_lastModified.ticks != 0);
        }
    }

    TEST_FIXTURE(LocalTreeFixture, Enumerate_FailsAddingNothing)
    {
        MakeFile("file");
        dynamic_array<FileEntryInfo> list(kMemDynamicArray);
        void* cookie = nullptr;
        CHECK(!m_Local.Enumerate(Path("file").c_str(), &list, false, &cookie, kEnumerateAll));
        CHECK(!m_Local.Enumerate(Path("missing").c_str(), &list, true, &cookie, kEnumerateAll));
        CHECK_EQUAL(0u, list.size());
    }

    // A path that does not fit a listing element fails the whole listing: a
    // cut path would name another file, which a recursive delete would
    // then remove.
    TEST_FIXTURE(LocalTreeFixture, Enumerate_FailsOnPathsThatDoNotFit)
    {
        std::string deep = "top/d";
        while (Path(deep).size() + 250 <= kMaxPathLength)
            deep += "/" + std::string(200, 'd');
        MakeFolders(deep);
        MakeFile("top/sibling");
        const std::string name(kMaxPathLength - Path(deep).size(), 'n'); // one character too many with the '/'
        MakeFile(deep + "/" + name);
        CHECK_EQUAL(std::string("FAILED"), JoinedListing(List("top", true, kEnumerateAll)));
        CHECK_EQUAL(std::string("FAILED"), JoinedListing(List(deep, false, kEnumerateAll)));

        FileSystemEntry top = Entry("top");
        CHECK(!m_Local.Delete(top, true));
        CHECK(IsFile(deep + "/" + name));
    }

    // A link that leads back up the tree is listed but not entered.
    TEST_FIXTURE(LocalTreeFixture, Enumerate_DoesNotFollowLinksIntoCycles)
    {
        MakeFolders("c/a");
        MakeFile("c/a/file");
        MakeLink("..", "c/a/up");
        MakeLink(Path("c"), "c/a/root");
        MakeLink(".", "c/self");
        CHECK_EQUAL(std::string("c/a c/a/file c/a/root c/a/up c/self"),
                    JoinedListing(SortedList("c", true, kEnumerateAll)));
    }

    TEST_FIXTURE(LocalTreeFixture, Delete_FilesTreesAndLinks)
    {
        MakeFolders("t/sub/deeper");
        MakeFile("t/sub/deeper/file");
        MakeFile("t/file");
        MakeFolder("kept");
        MakeFile("kept/file");
        MakeLink(Path("kept"), "t/link");
        MakeLink(Path("kept"), "link");

        FileSystemEntry tree = Entry("t"), link = Entry("link"), missing = Entry("missing");
        CHECK(!m_Local.Delete(tree, false));
        CHECK(IsFile("t/file"));
        CHECK(m_Local.Delete(link, true));
        CHECK(!Exists("link"));
        CHECK(m_Local.Delete(tree, true));
        CHECK(!Exists("t"));
        // Links are removed themselves; what they point at stays.
        CHECK(IsFile("kept/file"));
        CHECK(!m_Local.Delete(missing, true));
        CHECK(!m_Local.Delete(missing, false));
    }

    // Each child is deleted by the handler that serves it, so a handler
    // mounted below the tree decides about what it serves.
    TEST_FIXTURE(LocalTreeFixture, Delete_AsksTheHandlerOfEachChild)
    {
        MakeFolders("t/mounted");
        MakeFile("t/mounted/kept");
        MakeFile("t/mounted/gone");
        MakeFile("t/free");
        FaultyLocalFileSystem mounted(Path("t/mounted"));
        mounted.m_FailDeleteOf = "/kept";
        MountedHandler mount(mounted);
        FileSystemEntry tree = Entry("t");
        CHECK(!m_Local.Delete(tree, true));
        CHECK(IsFile("t/mounted/kept"));
        CHECK(!Exists("t/mounted/gone") && !Exists("t/free"));
    }

    TEST_FIXTURE(LocalTreeFixture, Lock_IsExclusiveBetweenEntries)
    {
        FileSystemEntry first = Entry("locked"), second = Entry("locked");
        CHECK(!m_Local.Lock(first, kNoLock));
        CHECK(m_Local.Lock(first, kExclusive));
        CHECK(IsFile("locked")); // created by the lock
        CHECK(first.m_file != nullptr);
        CHECK(!m_Local.Lock(second, kExclusive));
        CHECK(second.m_file == nullptr);
        CHECK(m_Local.IsLocked(second));
        CHECK(m_Local.Lock(first, kNoLock));
        CHECK(first.m_file == nullptr);
        CHECK(!m_Local.IsLocked(second));
        CHECK(m_Local.Lock(second, kExclusive));
        CHECK(m_Local.Lock(second, kNoLock));
    }

    TEST_FIXTURE(LocalTreeFixture, Lock_FailingLeavesNoOpenFile)
    {
        MakeFile("file", "contents");
        FileSystemEntry holder = Entry("file"), other = Entry("file");
        CHECK(m_Local.Lock(holder, kExclusive));
        CHECK(m_Local.Open(other, kReadPermission, kNormalBehavior));
        CHECK(!m_Local.Lock(other, kExclusive));
        CHECK(other.m_file == nullptr);
        CHECK(m_Local.Lock(holder, kNoLock));
        CHECK_EQUAL(std::string("contents"), Contents("file")); // locking never empties

        FileSystemEntry nowhere = Entry("missing/file");
        CHECK(!m_Local.Lock(nowhere, kExclusive));
        CHECK(nowhere.m_file == nullptr);
    }

    TEST_FIXTURE(LocalTreeFixture, IsLocked_ProbesFilesAndEverythingBelowAFolder)
    {
        MakeFolders("t/empty");
        MakeFolders("t/sub/deeper");
        MakeFile("t/sub/deeper/file");
        MakeLink("../..", "t/sub/deeper/loop");
        FileSystemEntry tree = Entry("t"), empty = Entry("t/empty"), missing = Entry("missing");
        CHECK(!m_Local.IsLocked(missing));
        CHECK(!m_Local.IsLocked(empty));
        CHECK(!m_Local.IsLocked(tree)); // the loop is not probed round and round

        FileSystemEntry holder = Entry("t/sub/deeper/file");
        CHECK(m_Local.Lock(holder, kExclusive));
        CHECK(m_Local.IsLocked(tree));
        CHECK(m_Local.Lock(holder, kNoLock));
        CHECK(!m_Local.IsLocked(tree));
    }

    TEST_FIXTURE(LocalTreeFixture, IsLocked_WhenAFileCannotBeOpenedForReading)
    {
        MakeFile("unreadable");
        FaultyLocalFileSystem faulty(Root());
        faulty.m_FailReadOpenOf = "unreadable";
        FileSystemEntry entry(Path("unreadable").c_str(), faulty);
        CHECK(faulty.IsLocked(entry));
    }
}

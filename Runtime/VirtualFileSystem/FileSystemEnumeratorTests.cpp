#include <string>
#include <vector>

#include "Runtime/Testing/Testing.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemEnumerator.h"
#include "Runtime/VirtualFileSystem/Posix/LocalFileSystemTestFixture.h"

using LocalFileSystemTesting::LocalFileSystemFixture;

namespace
{
struct EnumeratorCalls
{
    std::vector<std::string> names; // relative to the root, in call order
    size_t rootLength;
    bool enter;
};

bool RecordEnumeratorCall(FileEntryInfo& element, void* userData)
{
    EnumeratorCalls& calls = *static_cast<EnumeratorCalls*>(userData);
    calls.names.push_back(std::string(element.m_path).substr(calls.rootLength));
    return calls.enter;
}

class EnumeratorFixture : public LocalFileSystemFixture
{
public:
    // Makes the tree described by a list of paths (a trailing '/' marks a
    // folder; the folders on the way are made too) below "root".
    void MakeTree(const std::vector<std::string>& paths)
    {
        MakeFolder("root");
        for (const std::string& path : paths)
        {
            if (!path.empty() && path.back() == '/')
                MakeFolders("root/" + path.substr(0, path.size() - 1));
            else
            {
                if (path.find('/') != std::string::npos)
                    MakeFolders("root/" + path.substr(0, path.rfind('/')));
                MakeFile("root/" + path);
            }
        }
    }
    EnumeratorCalls Walk(FileSystemEnumerator& enumerator, FileEnumerationFlag flags, bool enter = true)
    {
        EnumeratorCalls calls{std::vector<std::string>(), Path("root").size() + 1, enter};
        CHECK(enumerator.Enumerate(&RecordEnumeratorCall, &calls, flags));
        return calls;
    }
    EnumeratorCalls WalkRoot(FileEnumerationFlag flags, bool enter = true)
    {
        FileSystemEnumerator enumerator;
        enumerator.Mount(Path("root").c_str());
        return Walk(enumerator, flags, enter);
    }
};
} // namespace

UNIT_TEST_SUITE(FileSystemEnumerator)
{
    // Trees as lists of paths, the flags of the walk, and how many elements
    // the callback sees.
    PARAMETRIC_TEST_SOURCE(Enumerate_CountsElements, (const char*, std::vector<std::string>, FileEnumerationFlag, int))
    {
        const std::vector<std::string> flat = {"EmptyFolder/",
                                               "OneFile/",
                                               "TwoFilesFolder/",
                                               "root.txt",
                                               "OneFile/file.txt",
                                               "TwoFilesFolder/first.ext",
                                               "TwoFilesFolder/second.ext"};
        const std::vector<std::string> nested = {
            "EmptyFolder/",     "OneFile/TwoFilesFolder/",          "root.txt",
            "OneFile/file.txt", "OneFile/TwoFilesFolder/first.ext", "OneFile/TwoFilesFolder/second.ext"};
        const std::vector<std::string> blockListed = {"afile.txt",       "__blah.txt", "__blah.txt.tmp", ".ds_store",
                                                      ".hiddenFile.txt", "file~",      "cvs/",           ".svn/",
                                                      ".git/",           ".hg/",       "folder~/",       "cvs/inside"};
        testCase.WithValues("ThreeEmptyFolders", std::vector<std::string>{"a/", "b/", "c/"}, kEnumerateAll, 3);
        testCase.WithValues("NestedEmptyFolders", std::vector<std::string>{"First/", "Second/Third/"}, kEnumerateAll,
                            3);
        testCase.WithValues("FlatWithoutFiles", flat, kSkipFiles | kSkipHiddenFiles, 3);
        testCase.WithValues("FlatWithoutDirectories", flat, kSkipDirectories | kSkipHiddenDirectories, 1);
        testCase.WithValues("NestedWithoutFiles", nested, kSkipFiles | kSkipHiddenFiles, 3);
        testCase.WithValues("NestedWithoutDirectories", nested, kSkipDirectories | kSkipHiddenDirectories, 1);
        testCase.WithValues("BlockList", blockListed, kSkipBlacklist, 3);
        testCase.WithValues("Tmp", std::vector<std::string>{"tmp.txt", "blah.txt.tmp", "blah.txt.tMP", "test.tmp/"},
                            kSkipTmp, 2);
        testCase.WithValues("Everything", flat, kEnumerateAll, 7);
    }
    PARAMETRIC_TEST_FIXTURE(EnumeratorFixture, Enumerate_CountsElements,
                            (const char*, std::vector<std::string> tree, FileEnumerationFlag flags, int count))
    {
        MakeTree(tree);
        CHECK_EQUAL(count, static_cast<int>(WalkRoot(flags).names.size()));
    }

    // Everything in a directory is reported before any subdirectory is
    // entered; each subdirectory is then walked whole before the next.
    TEST_FIXTURE(EnumeratorFixture, Enumerate_ReportsADirectoryBeforeEnteringItsChildren)
    {
        MakeTree({"a/x/deep", "a/y", "b/z", "top"});
        const std::vector<std::string> names = WalkRoot(kEnumerateAll).names;
        CHECK_EQUAL(7u, names.size());
        auto at = [&names](const char* name)
        {
            for (size_t i = 0; i < names.size(); ++i)
                if (names[i] == name)
                    return static_cast<int>(i);
            return -1;
        };
        CHECK(at("a") < 3 && at("b") < 3 && at("top") < 3);
        CHECK(at("a/x") >= 3 && at("a/y") >= 3);
        if (at("a") < at("b"))
            CHECK(at("a/x/deep") < at("b/z"));
        else
            CHECK(at("b/z") < at("a/x"));
        CHECK(at("a/x/deep") > at("a/x") && at("a/x/deep") > at("a/y"));
    }

    TEST_FIXTURE(EnumeratorFixture, Enumerate_EntersNothingTheCallbackRefuses)
    {
        MakeTree({"a/inner", "b/inner", "file"});
        CHECK_EQUAL(3u, WalkRoot(kEnumerateAll, false).names.size());
    }

    TEST_FIXTURE(EnumeratorFixture, Mount_RootsAreWalkedInOrderEachTime)
    {
        MakeFolder("TestFolder");
        for (int i = 0; i < 10; ++i)
            MakeFile("TestFolder/testFile" + std::to_string(i) + ".file");
        MakeTree({"one"});

        FileSystemEnumerator enumerator;
        enumerator.Mount(CorePath("TestFolder"));
        enumerator.Mount(Path("missing").c_str());
        enumerator.Mount(Path("root").c_str());
        enumerator.Mount(Path("root").c_str(), &m_Local);
        CHECK_EQUAL(4u, enumerator.MountPoints().size());
        CHECK(enumerator.MountPoints()[0].handler == GetFileSystem().LocalFileSystem());
        CHECK(enumerator.MountPoints()[3].handler == &m_Local);

        EnumeratorCalls calls{std::vector<std::string>(), Root().size() + 1, true};
        CHECK(enumerator.Enumerate(&RecordEnumeratorCall, &calls, kEnumerateAll));
        CHECK_EQUAL(12u, calls.names.size());
        CHECK_EQUAL(0u, calls.names[0].find("TestFolder/"));
        CHECK_EQUAL(std::string("root/one"), calls.names[10]);
        CHECK_EQUAL(std::string("root/one"), calls.names[11]);

        enumerator.Clear();
        CHECK_EQUAL(0u, enumerator.MountPoints().size());
        CHECK_EQUAL(0u, Walk(enumerator, kEnumerateAll).names.size());
    }

    // A link that leads back up the tree is reported but not entered; a
    // link elsewhere is walked like a folder.
    TEST_FIXTURE(EnumeratorFixture, Enumerate_DoesNotFollowLinksIntoCycles)
    {
        MakeTree({"a/b/file", "other/file"});
        MakeLink("..", "root/a/b/up");
        MakeLink(Path("root"), "root/a/top");
        MakeLink("../other", "root/a/elsewhere");
        const std::vector<std::string> names = WalkRoot(kEnumerateAll).names;
        int elsewhere = 0, inUp = 0;
        for (const std::string& name : names)
        {
            elsewhere += name == "a/elsewhere/file";
            inUp += name.compare(0, 7, "a/b/up/") == 0 || name.compare(0, 6, "a/top/") == 0;
        }
        CHECK_EQUAL(1, elsewhere);
        CHECK_EQUAL(0, inUp);
        CHECK_EQUAL(9u, names.size());
    }
}

#include <cstdio>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/FileSystemTestHandler.h"

namespace
{
int RemoveOne(const char* path, const struct stat*, int, FTW*)
{
    return remove(path);
}

double Now()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

class FileFixture
{
public:
    FileFixture()
    {
        char pattern[] = "/tmp/kavex-file-XXXXXX";
        m_Root = mkdtemp(pattern);
        m_Data = m_Root + "/data";
        FILE* file = fopen(m_Data.c_str(), "wb");
        for (int i = 0; i < 200; ++i)
            fputc(i, file);
        fclose(file);
    }
    ~FileFixture() { nftw(m_Root.c_str(), RemoveOne, 16, FTW_DEPTH | FTW_PHYS); }

    core::string m_Root;
    core::string m_Data;
};
} // namespace

INTEGRATION_TEST_SUITE(FileObject)
{
    TEST_FIXTURE(FileFixture, Open_MissingFileFailsAfterOneAttemptUnlessRetrying)
    {
        File file;
        CHECK(!file.Open(m_Root + "/missing", kReadPermission, File::kNormalBehavior));
        CHECK(!file.IsValid());

        // A handler of the test's own counts the attempts: a loaded machine
        // may stretch any pause, so their length is bounded from below only.
        FileSystemTestHandler handler("fake:");
        CHECK(GetFileSystem().MountHandler(&handler));
        CHECK(!file.Open("fake:/missing", kReadPermission, File::kNormalBehavior));
        CHECK_EQUAL(1, handler.openCalls);
        CHECK(!file.IsValid());

        // Behaviour 3 carries the retry flag too: five attempts, four pauses.
        handler.openCalls = 0;
        const double start = Now();
        CHECK(!file.Open("fake:/missing", kReadPermission, 3));
        CHECK(Now() - start >= 0.75);
        CHECK_EQUAL(5, handler.openCalls);
        CHECK(!file.IsValid());
        GetFileSystem().UnmountHandler(&handler);
    }

    TEST_FIXTURE(FileFixture, Positions_FollowReadsAndWrites)
    {
        File file;
        CHECK(file.Open(m_Data, kReadPermission));
        CHECK(file.IsValid());
        CHECK_EQUAL(0u, file.GetPosition());
        unsigned char buffer[16];
        CHECK_EQUAL(10u, file.Read(buffer, 10));
        CHECK_EQUAL(10u, file.GetPosition());
        CHECK_EQUAL(9, buffer[9]);
        CHECK_EQUAL(4u, file.Read(100, buffer, 4));
        CHECK_EQUAL(104u, file.GetPosition());
        CHECK_EQUAL(100, buffer[0]);
        // At the end only what is left comes back.
        CHECK_EQUAL(2u, file.Read(198, buffer, 16));
        CHECK_EQUAL(200u, file.GetPosition());
        CHECK_EQUAL(200u, file.GetFileLength());
        CHECK(file.Close());
        CHECK(!file.IsValid());
        CHECK(file.Close());
    }

    TEST_FIXTURE(FileFixture, Write_IsTrueOnlyForEveryByte)
    {
        File file;
        const core::string path = m_Root + "/out";
        CHECK(file.Open(path, kWritePermission));
        CHECK(file.Write("abcdefgh", 8));
        CHECK_EQUAL(8u, file.GetPosition());
        CHECK(file.Write(2, "XY", 2));
        CHECK_EQUAL(4u, file.GetPosition());
        CHECK(file.SetFileLength(6));
        CHECK(file.Close());
        core::string text;
        CHECK(ReadStringFromFile(text, path));
        CHECK_EQUAL("abXYef", text);

        CHECK(file.Open(path, kAppendPermission));
        CHECK(file.Write("!", 1));
        CHECK(file.Close());
        CHECK(ReadStringFromFile(text, path));
        CHECK_EQUAL("abXYef!", text);

        // A device that is always full refuses the bytes.
        CHECK(file.Open("/dev/full", kWritePermission));
        CHECK(!file.Write("12345678", 8));
        file.Close();
    }

    TEST_FIXTURE(FileFixture, ReadWrite_CreatesAMissingFileAndReOpenReleases)
    {
        File file;
        const core::string path = m_Root + "/rw";
        CHECK(file.Open(path, kReadWritePermission));
        CHECK(file.Write("xyz", 3));
        unsigned char c = 0;
        CHECK_EQUAL(1u, file.Read(1, &c, 1));
        CHECK_EQUAL('y', c);
        // Re-opening another file releases the first without ceremony.
        CHECK(file.Open(m_Data, kReadPermission));
        CHECK_EQUAL(0u, file.GetPosition());
        CHECK_EQUAL(200u, file.GetFileLength());
    }

    TEST_FIXTURE(FileFixture, Lock_TakesAndReleasesAnExclusiveLock)
    {
        File file;
        CHECK(file.Open(m_Data, kReadPermission));
        CHECK(!IsFileOrDirectoryInUse(m_Data));
        CHECK(file.Lock(kFileLockExclusive, false));
        CHECK(IsFileOrDirectoryInUse(m_Data));
        File other;
        CHECK(other.Open(m_Data, kReadPermission));
        CHECK(!other.Lock(kFileLockExclusive, true)); // never blocks
        CHECK(file.Lock(kFileLockUnlock, true));
        CHECK(!IsFileOrDirectoryInUse(m_Data));
        CHECK(other.Lock(kFileLockExclusive, false));
        other.Close(); // closing releases the lock
        CHECK(!IsFileOrDirectoryInUse(m_Data));
    }

    TEST(CurrentDirectory_IsTheFileSystemsAndCleanupClearsIt)
    {
        const core::string saved = File::GetCurrentDirectory();
        File::SetCurrentDirectory("/some/data");
        CHECK_EQUAL("/some/data", File::GetCurrentDirectory());
        CHECK_EQUAL("/some/data/x", PathToAbsolutePath("x"));
        File::CleanupClass();
        CHECK_EQUAL("", File::GetCurrentDirectory());
        File::SetCurrentDirectory(saved);
    }
}

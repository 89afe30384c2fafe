#include <cstdio>
#include <cstring>
#include <ftw.h>
#include <stdlib.h>
#include <unistd.h>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/Testing/MultiThreadedTestFixture.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Utilities/Format.h"

// Lets the tests hold the manager's file cache lock, which keeps the worker
// from reading for as long as they need, and look at its quit flag.
struct AsyncReadManagerTestAccess
{
    static Mutex& FileCacheMutex(AsyncReadManagerThreaded& manager) { return manager.m_FileCacheMutex; }
    static bool QuitRequested(AsyncReadManagerThreaded& manager) { return manager.m_Thread.IsQuitSignaled(); }
    static bool IsWaiting(AsyncReadManagerThreaded& manager, const AsyncReadCommand& command)
    {
        Mutex::AutoLock lock(manager.m_QueueMutex);
        return command.waiting;
    }
    static size_t QueuedCount(AsyncReadManagerThreaded& manager)
    {
        Mutex::AutoLock lock(manager.m_QueueMutex);
        return manager.m_PendingCommands.size();
    }
};

namespace
{
int RemoveAsyncReadTreeEntry(const char* path, const struct stat*, int, FTW*)
{
    return remove(path);
}

// The byte at `position` of every test file, so that a buffer shows which
// range of which file it came from.
unsigned char AsyncReadTestByte(int fileIndex, uint32_t position)
{
    return static_cast<unsigned char>(position * 7 + fileIndex * 31 + 1);
}

// A folder of test files, removed with everything in it afterwards.
class AsyncReadFilesFixture
{
public:
    static constexpr uint32_t kFileLength = 4096;

    AsyncReadFilesFixture()
    {
        const char* tmp = getenv("TMPDIR");
        char pattern[512];
        snprintf(pattern, sizeof(pattern), "%s/kavex-asyncread-XXXXXX",
                 tmp != nullptr && tmp[0] != '\0' ? tmp : "/tmp");
        m_Root = mkdtemp(pattern);
    }
    ~AsyncReadFilesFixture() { nftw(m_Root.c_str(), RemoveAsyncReadTreeEntry, 16, FTW_DEPTH | FTW_PHYS); }

    core::string PathOf(int fileIndex) const { return Format("%s/file%d", m_Root.c_str(), fileIndex); }

    core::string MakeFile(int fileIndex, uint32_t length = kFileLength) const
    {
        const core::string path = PathOf(fileIndex);
        FILE* file = fopen(path.c_str(), "wb");
        for (uint32_t i = 0; i < length; ++i)
            fputc(AsyncReadTestByte(fileIndex, i), file);
        fclose(file);
        return path;
    }

    void RemoveFile(int fileIndex) const { unlink(PathOf(fileIndex).c_str()); }

    // True when the buffer holds the file's bytes from `offset` on.
    static bool HoldsRange(const void* buffer, int fileIndex, uint32_t offset, uint32_t size)
    {
        const unsigned char* bytes = static_cast<const unsigned char*>(buffer);
        for (uint32_t i = 0; i < size; ++i)
            if (bytes[i] != AsyncReadTestByte(fileIndex, offset + i))
                return false;
        return true;
    }

    core::string m_Root;
};

// The test files and a manager of the fixture's own.
class AsyncReadManagerFixture : public AsyncReadFilesFixture
{
public:
    AsyncReadManagerFixture() : m_Manager(kMemFile) {}

    void Prepare(AsyncReadCommand& command, const core::string& path, uint32_t offset, uint32_t size, void* buffer)
    {
        command.fileName = path;
        command.offset = offset;
        command.size = size;
        command.buffer = buffer;
    }

    AsyncReadManagerThreaded m_Manager;
};

struct AsyncReadCase
{
    const char* name;
    int fileIndex; // -1: a file that does not exist
    uint32_t offset;
    uint32_t size;
    uint32_t reserved;
    AsyncReadCommand::Status expected;
};

const AsyncReadCase kAsyncReadCases[] = {
    {"WholeFile", 0, 0, AsyncReadFilesFixture::kFileLength, 0, AsyncReadCommand::kCompleted},
    {"Middle", 1, 1000, 100, 0, AsyncReadCommand::kCompleted},
    {"EndsAtTheEnd", 0, AsyncReadFilesFixture::kFileLength - 16, 16, 0, AsyncReadCommand::kCompleted},
    {"Empty", 1, 10, 0, 0, AsyncReadCommand::kCompleted},
    {"RunsPastTheEnd", 1, AsyncReadFilesFixture::kFileLength - 16, 17, 0, AsyncReadCommand::kFailed},
    {"StartsPastTheEnd", 0, AsyncReadFilesFixture::kFileLength + 1, 4, 0, AsyncReadCommand::kFailed},
    {"MissingFile", -1, 0, 4, 0, AsyncReadCommand::kFailed},
    {"ReservedWordSet", 0, 0, 4, 1, AsyncReadCommand::kFailed},
};
const size_t kAsyncReadCaseCount = sizeof(kAsyncReadCases) / sizeof(kAsyncReadCases[0]);

struct AsyncReadStressWorkers : public MultiThreadedTestFixture
{
    static constexpr int kFiles = 14; // more than the cache holds
    static constexpr int kReadsPerThread = 200;

    AsyncReadStressWorkers(AsyncReadManagerFixture& files) : MultiThreadedTestFixture(4, -1), m_Files(files), m_Wrong(0)
    {
    }

    void ThreadFunc(unsigned long threadIndex) override
    {
        unsigned char buffer[64];
        AsyncReadCommand command;
        for (int i = 0; i < kReadsPerThread; ++i)
        {
            const int fileIndex = static_cast<int>((threadIndex * 5 + i) % kFiles);
            const uint32_t offset =
                static_cast<uint32_t>((i * 97) % (AsyncReadFilesFixture::kFileLength - sizeof(buffer)));
            m_Files.Prepare(command, m_Files.PathOf(fileIndex), offset, sizeof(buffer), buffer);
            memset(buffer, 0, sizeof(buffer));
            // Every thread mixes the three ways in: queued, read on the spot,
            // and a forced close between them.
            if (threadIndex == 0 && i % 3 == 0)
                m_Files.m_Manager.SyncRequest(&command);
            else
            {
                m_Files.m_Manager.Request(&command);
                m_Files.m_Manager.WaitDone(&command);
            }
            if (threadIndex == 1 && i % 7 == 0)
                m_Files.m_Manager.ForceCloseFile(m_Files.PathOf(fileIndex));
            if (threadIndex == 2 && i % 50 == 0)
                m_Files.m_Manager.ForceCloseAllFiles();
            if (command.status != AsyncReadCommand::kCompleted ||
                !AsyncReadFilesFixture::HoldsRange(buffer, fileIndex, offset, sizeof(buffer)))
                Kavex::AtomicIncrement(&m_Wrong);
        }
    }

    AsyncReadManagerFixture& m_Files;
    volatile Kavex::atomic_word m_Wrong;
};

// Started on its own thread: blocks in WaitDone on one command.
struct AsyncReadWaiter
{
    AsyncReadManagerThreaded* manager;
    AsyncReadCommand* command;

    static void* Run(void* self)
    {
        AsyncReadWaiter* waiter = static_cast<AsyncReadWaiter*>(self);
        waiter->manager->WaitDone(waiter->command);
        return nullptr;
    }
};

// A read whose command lives on the stack of a function that has returned
// by the time the next call reuses that stack.
__attribute__((noinline)) AsyncReadCommand::Status ReadWithCommandOnTheStack(AsyncReadManagerThreaded& manager,
                                                                             const core::string& path, void* buffer)
{
    AsyncReadCommand command;
    command.fileName = path;
    command.size = 8;
    command.buffer = buffer;
    manager.Request(&command);
    manager.WaitDone(&command);
    return command.status;
}

__attribute__((noinline)) void OverwriteTheAsyncReadCommandStack()
{
    volatile unsigned char scratch[sizeof(AsyncReadCommand) * 4];
    for (size_t i = 0; i < sizeof(scratch); ++i)
        scratch[i] = 0xa5;
}

void* DestroyAsyncReadManager(void* manager)
{
    KAVEX_DELETE(static_cast<AsyncReadManagerThreaded*>(manager), kMemFile);
    return nullptr;
}
} // namespace

INTEGRATION_TEST_SUITE(AsyncReadManager)
{
    TEST_FIXTURE(AsyncReadManagerFixture, Request_EndsEachCommandAsItsRangeAllows_InRequestOrder)
    {
        MakeFile(0);
        MakeFile(1);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Could not open file");

        AsyncReadCommand commands[kAsyncReadCaseCount];
        unsigned char buffers[kAsyncReadCaseCount][kFileLength];
        for (size_t i = 0; i < kAsyncReadCaseCount; ++i)
        {
            const AsyncReadCase& c = kAsyncReadCases[i];
            Prepare(commands[i], c.fileIndex >= 0 ? PathOf(c.fileIndex) : PathOf(99), c.offset, c.size, buffers[i]);
            commands[i].reserved = c.reserved;
            m_Manager.Request(&commands[i]);
        }
        for (size_t i = 0; i < kAsyncReadCaseCount; ++i)
        {
            const AsyncReadCase& c = kAsyncReadCases[i];
            m_Manager.WaitDone(&commands[i]);
            CHECK_MSG(c.expected == commands[i].status, c.name);
            if (c.expected == AsyncReadCommand::kCompleted)
                CHECK_MSG(HoldsRange(buffers[i], c.fileIndex, c.offset, c.size), c.name);
            // Served in request order: once this one is done, so is every
            // command before it.
            for (size_t j = 0; j < i; ++j)
                CHECK_MSG(commands[j].status != AsyncReadCommand::kInProgress, c.name);
        }
        // A short read keeps the bytes that were there.
        CHECK(HoldsRange(buffers[4], 1, kFileLength - 16, 16));
    }

    TEST_FIXTURE(AsyncReadManagerFixture, WaitDone_ReturnsAtOnceForCommandsNotInProgress)
    {
        MakeFile(0);
        unsigned char buffer[8];
        AsyncReadCommand command;
        m_Manager.WaitDone(&command);
        CHECK_EQUAL(AsyncReadCommand::kNotStarted, command.status);

        Prepare(command, PathOf(0), 0, sizeof(buffer), buffer);
        m_Manager.Request(&command);
        m_Manager.WaitDone(&command);
        CHECK_EQUAL(AsyncReadCommand::kCompleted, command.status);
        m_Manager.WaitDone(&command);
        CHECK(!command.waiting);

        // Reused as its owners reuse it.
        command.status = AsyncReadCommand::kNotStarted;
        m_Manager.Request(&command);
        m_Manager.WaitDone(&command);
        CHECK_EQUAL(AsyncReadCommand::kCompleted, command.status);
    }

    TEST_FIXTURE(AsyncReadManagerFixture, LongIdlesAndLongReads_EndInASleepThatIsWoken)
    {
        MakeFile(0);
        unsigned char buffer[16];
        AsyncReadCommand command;
        Prepare(command, PathOf(0), 3, sizeof(buffer), buffer);

        // A worker idle far longer than it spins is asleep: each request
        // must wake it.
        for (int i = 0; i < 3; ++i)
        {
            Thread::Sleep(0.005);
            m_Manager.Request(&command);
            m_Manager.WaitDone(&command);
            CHECK_EQUAL(AsyncReadCommand::kCompleted, command.status);
        }

        // A read held up far longer than a waiter spins: the waiter sleeps
        // and the end of the read wakes it.
        Mutex& cacheLock = AsyncReadManagerTestAccess::FileCacheMutex(m_Manager);
        cacheLock.Lock();
        m_Manager.Request(&command);
        AsyncReadWaiter waiter = {&m_Manager, &command};
        Thread waiterThread;
        waiterThread.Run(AsyncReadWaiter::Run, &waiter);
        while (!AsyncReadManagerTestAccess::IsWaiting(m_Manager, command))
            Thread::Sleep(0.001);
        cacheLock.Unlock();
        waiterThread.WaitForExit(false);
        CHECK_EQUAL(AsyncReadCommand::kCompleted, command.status);
        CHECK(HoldsRange(buffer, 0, 3, sizeof(buffer)));
    }

    // The manager may not touch a command once its wait has returned: the
    // owner's stack moves on at once. Seen by the thread sanitizer.
    TEST_FIXTURE(AsyncReadManagerFixture, CommandsOnTheStack_AreLeftAloneOnceTheirWaitReturns)
    {
        MakeFile(0);
        unsigned char buffer[8];
        for (int i = 0; i < 300; ++i)
        {
            CHECK_EQUAL(AsyncReadCommand::kCompleted, ReadWithCommandOnTheStack(m_Manager, PathOf(0), buffer));
            OverwriteTheAsyncReadCommandStack();
        }
    }

    TEST_FIXTURE(AsyncReadManagerFixture, MissingFile_FailsAndIsOpenedAgainOnceCreated)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Could not open file");
        unsigned char buffer[32];
        AsyncReadCommand command;
        Prepare(command, PathOf(3), 5, sizeof(buffer), buffer);
        m_Manager.Request(&command);
        m_Manager.WaitDone(&command);
        CHECK_EQUAL(AsyncReadCommand::kFailed, command.status);

        MakeFile(3);
        m_Manager.Request(&command);
        m_Manager.WaitDone(&command);
        CHECK_EQUAL(AsyncReadCommand::kCompleted, command.status);
        CHECK(HoldsRange(buffer, 3, 5, sizeof(buffer)));
    }

    TEST_FIXTURE(AsyncReadManagerFixture, SyncRequest_ReadsOnTheCallingThreadWithoutARequest)
    {
        MakeFile(0, 100);
        unsigned char buffer[64];
        AsyncReadCommand command;
        Prepare(command, PathOf(0), 36, 64, buffer);
        m_Manager.SyncRequest(&command);
        CHECK_EQUAL(AsyncReadCommand::kCompleted, command.status);
        CHECK(HoldsRange(buffer, 0, 36, 64));

        command.offset = 37;
        m_Manager.SyncRequest(&command);
        CHECK_EQUAL(AsyncReadCommand::kFailed, command.status);
    }

    TEST_FIXTURE(AsyncReadManagerFixture, ForceCloseFile_LetsTheNextReadSeeTheReplacedFile)
    {
        MakeFile(0);
        unsigned char buffer[16];
        AsyncReadCommand command;
        Prepare(command, PathOf(0), 0, sizeof(buffer), buffer);
        m_Manager.SyncRequest(&command);
        CHECK(HoldsRange(buffer, 0, 0, sizeof(buffer)));

        // The cached file is the old one until it is closed.
        RemoveFile(0);
        m_Manager.SyncRequest(&command);
        CHECK_EQUAL(AsyncReadCommand::kCompleted, command.status);

        m_Manager.ForceCloseFile(PathOf(7)); // not cached: nothing happens
        m_Manager.SyncRequest(&command);
        CHECK_EQUAL(AsyncReadCommand::kCompleted, command.status);

        m_Manager.ForceCloseFile(PathOf(0));
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Could not open file");
        m_Manager.Request(&command);
        m_Manager.WaitDone(&command);
        CHECK_EQUAL(AsyncReadCommand::kFailed, command.status);
    }

    TEST_FIXTURE(AsyncReadManagerFixture, ManyThreads_ReadTheRightBytesBesideSyncReadsAndForcedCloses)
    {
        for (int i = 0; i < AsyncReadStressWorkers::kFiles; ++i)
            MakeFile(i);
        AsyncReadStressWorkers workers(*this);
        workers.Run();
        CHECK_EQUAL(0, static_cast<int>(Kavex::AtomicAdd(&workers.m_Wrong, 0)));
    }

    TEST_FIXTURE(AsyncReadFilesFixture, Destruction_FailsUnreadCommandsWakesTheirWaitersAndRefusesNewOnes)
    {
        MakeFile(0);
        AsyncReadManagerThreaded* manager = KAVEX_NEW(AsyncReadManagerThreaded, kMemFile)(kMemFile);
        const int kCommands = 3;
        AsyncReadCommand commands[kCommands];
        unsigned char buffers[kCommands][16];

        // Holding the cache lock keeps the worker from reading anything: the
        // commands are taken by the worker, or still queued behind it, but
        // unread when destruction begins.
        Mutex& cacheLock = AsyncReadManagerTestAccess::FileCacheMutex(*manager);
        cacheLock.Lock();
        for (int i = 0; i < kCommands; ++i)
        {
            commands[i].fileName = PathOf(0);
            commands[i].size = 16;
            commands[i].buffer = buffers[i];
            manager->Request(&commands[i]);
            if (i == 0)
                while (AsyncReadManagerTestAccess::QueuedCount(*manager) != 0)
                    Thread::Sleep(0.001);
        }
        AsyncReadWaiter waiter = {manager, &commands[kCommands - 1]};
        Thread waiterThread;
        waiterThread.Run(AsyncReadWaiter::Run, &waiter);
        // Destruction begins only once the waiter blocks: WaitDone on a
        // manager already gone would be the caller's fault.
        while (!AsyncReadManagerTestAccess::IsWaiting(*manager, commands[kCommands - 1]))
            Thread::Sleep(0.001);
        Thread destroyer;
        destroyer.Run(DestroyAsyncReadManager, manager);
        while (!AsyncReadManagerTestAccess::QuitRequested(*manager))
            Thread::Sleep(0.001);

        AsyncReadCommand late;
        late.fileName = PathOf(0);
        late.size = 16;
        late.buffer = buffers[0];
        manager->Request(&late);
        CHECK_EQUAL(AsyncReadCommand::kFailed, late.status);

        cacheLock.Unlock();
        destroyer.WaitForExit(false);
        waiterThread.WaitForExit(false);
        for (int i = 0; i < kCommands; ++i)
            CHECK_EQUAL(AsyncReadCommand::kFailed, commands[i].status);
    }

    TEST_FIXTURE(AsyncReadFilesFixture, ProcessInstance_ServesTheFreeFunctionsUntilCleanedUp)
    {
        // The player may have made the instance already; then it is not ours
        // to clean up.
        const bool ours = GetAsyncReadManager() == nullptr;
        InitializeAsyncReadManager();
        CHECK(GetAsyncReadManager() != nullptr);

        MakeFile(0);
        unsigned char buffer[16];
        AsyncReadCommand command;
        command.fileName = PathOf(0);
        command.size = sizeof(buffer);
        command.offset = 9;
        command.buffer = buffer;
        AsyncReadRequest(&command);
        AsyncReadWaitDone(&command);
        CHECK_EQUAL(AsyncReadCommand::kCompleted, command.status);
        CHECK(HoldsRange(buffer, 0, 9, sizeof(buffer)));
        AsyncReadForceCloseAllFiles();

        if (!ours)
            return;
        CleanupAsyncReadManager();
        CHECK(GetAsyncReadManager() == nullptr);
        command.status = AsyncReadCommand::kNotStarted;
        AsyncReadRequest(&command);
        CHECK_EQUAL(AsyncReadCommand::kFailed, command.status);
        AsyncReadWaitDone(&command);
        AsyncReadForceCloseFile(PathOf(0));
    }

    TEST_FIXTURE(AsyncReadFilesFixture, OpenFileCache_EvictsTheFileUsedLeastRecently)
    {
        OpenFileCache cache(kMemFile);
        File* slots[OpenFileCache::kCapacity];
        for (int i = 0; i < OpenFileCache::kCapacity; ++i)
        {
            MakeFile(i);
            slots[i] = cache.OpenCached(PathOf(i));
            CHECK(slots[i] != nullptr);
        }
        // Free slots are taken lowest first.
        for (int i = 1; i < OpenFileCache::kCapacity; ++i)
            CHECK(slots[i] == slots[0] + i);

        // File 0 is used again, so file 1 is now the least recent.
        CHECK(cache.OpenCached(PathOf(0)) == slots[0]);
        MakeFile(10);
        CHECK(cache.OpenCached(PathOf(10)) == slots[1]);

        // A cached file is never reopened: with its name gone from the disk
        // it is still served; an evicted one is not.
        RemoveFile(0);
        RemoveFile(1);
        File* kept = cache.OpenCached(PathOf(0));
        CHECK(kept == slots[0]);
        unsigned char byte = 0;
        CHECK_EQUAL(1u, kept->Read(5, &byte, 1));
        CHECK_EQUAL(AsyncReadTestByte(0, 5), byte);
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "Could not open file");
        CHECK(cache.OpenCached(PathOf(1)) == nullptr);
        // The failed open freed the slot it took (file 2's, the least recent):
        // the next new file goes there.
        MakeFile(11);
        CHECK(cache.OpenCached(PathOf(11)) == slots[2]);
    }

    TEST_FIXTURE(AsyncReadFilesFixture, OpenFileCache_ClosedSlotsAreReusedLowestFirst)
    {
        OpenFileCache cache(kMemFile);
        for (int i = 0; i < 4; ++i)
            MakeFile(i);
        File* first = cache.OpenCached(PathOf(0));
        CHECK(cache.OpenCached(PathOf(1)) == first + 1);
        CHECK(cache.OpenCached(PathOf(2)) == first + 2);

        cache.ForceClose(PathOf(3)); // not cached
        cache.ForceClose(PathOf(1));
        CHECK(!first[1].IsValid());
        CHECK(first[0].IsValid() && first[2].IsValid());
        CHECK(cache.OpenCached(PathOf(3)) == first + 1);

        cache.ForceCloseAll();
        for (int i = 0; i < 3; ++i)
            CHECK(!first[i].IsValid());
        CHECK(cache.OpenCached(PathOf(2)) == first);
    }
}

// Logging from many threads at once while the console opens and while
// handlers come and go. The suite's name contains "Thread", so the
// ThreadSanitizer build runs it with the other thread suites.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/MultiThreadedTestFixture.h"
#include "Runtime/Testing/TestFileText.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ExtendedAtomicOps.h"
#include "Runtime/Threads/ThreadTestUtility.h"

extern char** environ;

namespace
{
// Set in the environment of the child player that runs the first-line race.
const char* const kFirstLineChildVariable = "KAVEX_LOG_FIRST_LINE_CHILD";
const unsigned kFirstLineThreads = 8;

bool IsFirstLineChild()
{
    const char* value = getenv(kFirstLineChildVariable);
    return value != nullptr && strcmp(value, "1") == 0;
}

// The race needs a console that nothing has decided yet, which only a fresh
// player has: the test exists only in the child the parent test starts.
struct FirstLineChildAdder
{
    FirstLineChildAdder(UnitTest::TestList& list, UnitTest::Test* test)
    {
        if (IsFirstLineChild())
            list.Add(test);
    }
};

bool PlayerLogWanted(bool* usePlayerLog)
{
    *usePlayerLog = true;
    return true;
}

// Every worker writes its first line once all of them are ready, so that
// they reach the undecided console together.
class FirstLines : public MultiThreadedTestFixture
{
public:
    FirstLines() : MultiThreadedTestFixture(kFirstLineThreads, -1), m_Ready(0) {}
    void ThreadFunc(unsigned long threadIndex) override
    {
        atomic_fetch_add_explicit(&m_Ready, 1, Kavex::memory_order_seq_cst);
        while (atomic_load_explicit(&m_Ready, Kavex::memory_order_acquire) < static_cast<int>(kFirstLineThreads))
            Kavex::AtomicPause();
        printf_console("first line of thread %lu\n", threadIndex);
    }

private:
    volatile Kavex::atomic_word m_Ready;
};

// Runs this player with the arguments, its own environment less the log
// variables, plus the given entries; standard output and error go to the
// files. Returns the exit status, or -1 when it could not start.
int RunSelf(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
            const std::string& outPath, const std::string& errPath)
{
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return -1;
    self[length] = '\0';

    std::vector<char*> argv(1, self);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    const char* const dropped[] = {"KAVEX_", "XDG_CONFIG_HOME=", "HOME="};
    std::vector<char*> envp;
    for (char** entry = environ; *entry != nullptr; ++entry)
    {
        bool keep = true;
        for (const char* prefix : dropped)
            keep = keep && strncmp(*entry, prefix, strlen(prefix)) != 0;
        if (keep)
            envp.push_back(*entry);
    }
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid;
    const int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Handlers that count their calls and the calls that arrive after their
// removal has returned. Each has its own flags so that the churn can tell
// them apart.
enum HandlerId
{
    kCleanA,
    kCleanB,
    kEntryA,
    kEntryB,
    kToConsole,
    kHandlerCount
};
volatile Kavex::atomic_word g_Calls[kHandlerCount];
volatile Kavex::atomic_word g_Removed[kHandlerCount];
volatile Kavex::atomic_word g_CallsAfterRemoval;

void Count(HandlerId id)
{
    if (atomic_load_explicit(&g_Removed[id], Kavex::memory_order_acquire) != 0)
        atomic_fetch_add_explicit(&g_CallsAfterRemoval, 1, Kavex::memory_order_relaxed);
    atomic_fetch_add_explicit(&g_Calls[id], 1, Kavex::memory_order_relaxed);
}

bool CleanA(LogType, const char*, va_list)
{
    Count(kCleanA);
    return true;
}
bool CleanB(LogType, const char*, va_list)
{
    Count(kCleanB);
    return true;
}
// The console's handlers keep every line off the console and the runner.
bool EntryA(LogType, const char*, va_list)
{
    Count(kEntryA);
    return false;
}
bool EntryB(LogType, const char*, va_list)
{
    Count(kEntryB);
    return false;
}
void ToConsole(const core::string&, int, const char*, int, LogMessageFlags, int, int, void (*)(const CppLogEntry&))
{
    Count(kToConsole);
}

void MarkAdded(HandlerId id)
{
    atomic_store_explicit(&g_Removed[id], 0, Kavex::memory_order_release);
}
void MarkRemoved(HandlerId id)
{
    atomic_store_explicit(&g_Removed[id], 1, Kavex::memory_order_release);
}

const unsigned kChurnLoggers = 4;
const int kChurnRounds = 400;

// Worker 0 adds, removes and replaces handlers and switches the stack trace
// mode of log entries; the others log through the entry, the console and
// the clean log until it is done. The runner's console handler and the
// modes come back afterwards.
class HandlerChurn : public MultiThreadedTestFixture
{
public:
    HandlerChurn()
        : MultiThreadedTestFixture(kChurnLoggers + 1, -1), m_PreviousEntryHandler(GetLogEntryHandler()),
          m_PreviousMode(GetStackTraceLogType(kLogTypeLog)), m_LoggersStarted(0), m_Done(0)
    {
        for (int i = 0; i < kHandlerCount; ++i)
        {
            g_Calls[i] = 0;
            g_Removed[i] = 1;
        }
        g_CallsAfterRemoval = 0;
        MarkAdded(kEntryA);
        SetLogEntryHandler(EntryA);
    }
    ~HandlerChurn() override
    {
        RemoveCleanLogEntryHandler(CleanA);
        RemoveCleanLogEntryHandler(CleanB);
        UnregisterLogToConsole(ToConsole);
        SetLogEntryHandler(m_PreviousEntryHandler);
        SetStackTraceLogType(kLogTypeLog, m_PreviousMode);
    }

    void ThreadFunc(unsigned long threadIndex) override
    {
        if (threadIndex == 0)
            Churn();
        else
            Log();
    }

private:
    void Churn()
    {
        while (atomic_load_explicit(&m_LoggersStarted, Kavex::memory_order_acquire) < static_cast<int>(kChurnLoggers))
            Kavex::AtomicPause();
        for (int round = 0; round < kChurnRounds; ++round)
        {
            MarkAdded(kCleanA);
            AddCleanLogEntryHandler(CleanA);
            MarkAdded(kCleanB);
            // Several registrations of one handler grow the table.
            for (int i = 0; i < 5; ++i)
                AddCleanLogEntryHandler(CleanB);
            MarkAdded(kToConsole);
            RegisterLogToConsole(ToConsole);

            const bool toB = (round & 1) == 0;
            MarkAdded(toB ? kEntryB : kEntryA);
            SetLogEntryHandler(toB ? EntryB : EntryA);
            MarkRemoved(toB ? kEntryA : kEntryB);

            SetStackTraceLogType(kLogTypeLog, toB ? kStackTraceLogScriptOnly : kStackTraceLogNone);

            // The first two rounds wait until the loggers have gone through
            // every handler installed (both entry handlers among them), so
            // that the handlers are known to be in use while they are taken
            // out, however the threads were scheduled.
            if (round < 2)
            {
                const int entry = toB ? kEntryB : kEntryA;
                m_HandlersSeen &= WaitUntil([entry] {
                    return atomic_load_explicit(&g_Calls[entry], Kavex::memory_order_relaxed) > 0 &&
                           atomic_load_explicit(&g_Calls[kCleanA], Kavex::memory_order_relaxed) > 0 &&
                           atomic_load_explicit(&g_Calls[kCleanB], Kavex::memory_order_relaxed) > 0 &&
                           atomic_load_explicit(&g_Calls[kToConsole], Kavex::memory_order_relaxed) > 0;
                });
            }

            RemoveCleanLogEntryHandler(CleanA);
            MarkRemoved(kCleanA);
            RemoveCleanLogEntryHandler(CleanB);
            MarkRemoved(kCleanB);
            UnregisterLogToConsole(ToConsole);
            MarkRemoved(kToConsole);
        }
        atomic_store_explicit(&m_Done, 1, Kavex::memory_order_release);
    }

    void Log()
    {
        atomic_fetch_add_explicit(&m_LoggersStarted, 1, Kavex::memory_order_seq_cst);
        while (atomic_load_explicit(&m_Done, Kavex::memory_order_acquire) == 0)
        {
            DebugStringToFile("churn entry", 0, "Churn.cpp", 1, kLogFlagLog);
            printf_console("churn line\n");
        }
    }

public:
    // False when a wait for the handlers to be called timed out.
    bool m_HandlersSeen = true;

private:
    LogEntryHandler m_PreviousEntryHandler;
    StackTraceLogType m_PreviousMode;
    volatile Kavex::atomic_word m_LoggersStarted;
    volatile Kavex::atomic_word m_Done;
};

// A clean log handler that writes to the console and takes itself out while
// it runs: the same thread enters the logging state again.
volatile Kavex::atomic_word g_ReentrantCalls;
bool LogsAndRemovesItself(LogType, const char*, va_list)
{
    atomic_fetch_add_explicit(&g_ReentrantCalls, 1, Kavex::memory_order_relaxed);
    printf_console("from inside a clean log handler\n");
    RemoveCleanLogEntryHandler(LogsAndRemovesItself);
    return true;
}

bool SwallowLine(LogType, const char*, va_list)
{
    return false;
}
} // namespace

UNIT_TEST_SUITE(LogThreadSafety)
{
    TEST(FirstLinesOfManyThreads_OpenThePlayerLogOnceAndKeepEveryLine)
    {
        char folder[] = "/tmp/kavex-first-line-XXXXXX";
        CHECK(mkdtemp(folder) != nullptr);
        const std::string root = folder;
        // The player log under the XDG config root; HOME is not needed then.
        const std::string logPath = root + "/kavex3d/Player.log";
        const int status = RunSelf({"-batchmode", "-runNativeTests", "LogThreadSafety.FirstLineChild_"},
                                   {std::string(kFirstLineChildVariable) + "=1", "HOME=", "XDG_CONFIG_HOME=" + root},
                                   root + "/out", root + "/err");
        const std::string log = Testing::ReadWholeFile(logPath);
        const std::string err = Testing::ReadWholeFile(root + "/err");
        CHECK_EQUAL(0, status);
        // A second open would truncate the file under the first one's lines.
        for (unsigned i = 0; i < kFirstLineThreads; ++i)
            CHECK_EQUAL(1, Testing::CountOccurrences(log, "first line of thread " + std::to_string(i) + "\n"));
        CHECK_EQUAL(1, Testing::CountOccurrences(log, "All OK\n"));
        CHECK_EQUAL(0, Testing::CountOccurrences(log + err, "ThreadSanitizer"));
        CHECK_EQUAL("", err);
        remove(logPath.c_str());
        rmdir((root + "/kavex3d").c_str());
        remove((root + "/out").c_str());
        remove((root + "/err").c_str());
        rmdir(folder);
    }

    KAVEX_TEST_WITH_ADDER(FirstLineChild_ManyThreadsWriteTheFirstLine, , FirstLineChildAdder)
    {
        EnableFullLogOutputForCurrentTest();
        const LogEntryHandler runner = GetLogEntryHandler();
        SetLogEntryHandler(nullptr);
        SetUsePlayerLogQuery(PlayerLogWanted);
        FirstLines lines;
        lines.Run();
        SetLogEntryHandler(runner);
    }

    TEST(HandlersAddedRemovedAndReplacedWhileThreadsLog_AreNotCalledOnceTheirRemovalReturns)
    {
        {
            HandlerChurn churn;
            churn.Run();
            CHECK(churn.m_HandlersSeen);
        }
        CHECK_EQUAL(0, atomic_load_explicit(&g_CallsAfterRemoval, Kavex::memory_order_acquire));
        // The handlers were in use while the loggers ran.
        CHECK(g_Calls[kEntryA] > 0 && g_Calls[kEntryB] > 0);
        CHECK(g_Calls[kCleanA] > 0 && g_Calls[kCleanB] > 0 && g_Calls[kToConsole] > 0);
    }

    TEST(HandlerThatLogsAndRemovesItself_RunsOnceWithoutWaitingForItself)
    {
        const LogEntryHandler previous = GetLogEntryHandler();
        SetLogEntryHandler(SwallowLine);
        g_ReentrantCalls = 0;
        AddCleanLogEntryHandler(LogsAndRemovesItself);
        CleanLogHandler(kLogTypeLog, "%s\n\n", "first");
        CleanLogHandler(kLogTypeLog, "%s\n\n", "second");
        SetLogEntryHandler(previous);
        CHECK_EQUAL(1, atomic_load_explicit(&g_ReentrantCalls, Kavex::memory_order_acquire));
    }
}

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/TestFileText.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Threads/ThreadTestUtility.h"

namespace
{
std::vector<std::pair<LogType, std::string>> g_Lines;
bool g_LetThrough = false;
int g_CleanCalls = 0;

bool CaptureLines(LogType type, const char* format, va_list args)
{
    char buffer[4096];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_Lines.push_back({type, buffer});
    return g_LetThrough;
}

bool CountCleanCalls(LogType, const char*, va_list)
{
    ++g_CleanCalls;
    return true;
}

class ConsoleCaptureFixture
{
public:
    ConsoleCaptureFixture() : m_Previous(GetLogEntryHandler())
    {
        g_Lines.clear();
        g_LetThrough = false;
        SetLogEntryHandler(CaptureLines);
    }
    ~ConsoleCaptureFixture() { SetLogEntryHandler(m_Previous); }

    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& line : g_Lines)
            texts.push_back(line.second);
        return texts;
    }

private:
    LogEntryHandler m_Previous;
};
int g_ReaderGoneCalls = 0;

void CountReaderGone()
{
    ++g_ReaderGoneCalls;
}

bool LetLinesThrough(LogType, const char*, va_list)
{
    return true;
}

// Standard output becomes a pipe whose reader is gone, standard error a
// file the test reads, SIGPIPE is ignored as the player ignores it, and the
// reader-gone handler counts its calls; the lines reach the console past
// the runner's capture. All of it is put back afterwards.
// Only meaningful while the console is standard output (-logfile -).
class ClosedStdoutFixture
{
public:
    ClosedStdoutFixture() : m_ErrPath("/tmp/kavex-closed-stdout-XXXXXX"), m_PreviousHandler(GetLogEntryHandler())
    {
        g_ReaderGoneCalls = 0;
        consoleIsStdout = !IsConsoleRedirectedFromStdout();
        fflush(stdout);
        fflush(stderr);
        m_SavedStdout = dup(STDOUT_FILENO);
        m_SavedStderr = dup(STDERR_FILENO);
        const int err = mkstemp(&m_ErrPath[0]);
        int fds[2] = {-1, -1};
        if (m_SavedStdout < 0 || m_SavedStderr < 0 || err < 0 || pipe(fds) != 0)
            return;
        close(fds[0]);
        dup2(fds[1], STDOUT_FILENO);
        close(fds[1]);
        dup2(err, STDERR_FILENO);
        close(err);
        struct sigaction ignore;
        memset(&ignore, 0, sizeof(ignore));
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &m_SavedPipeAction);
        SetConsoleReaderGoneHandler(CountReaderGone);
        SetLogEntryHandler(LetLinesThrough);
        ready = true;
    }
    ~ClosedStdoutFixture()
    {
        SetLogEntryHandler(m_PreviousHandler);
        SetConsoleReaderGoneHandler(nullptr);
        if (ready)
            sigaction(SIGPIPE, &m_SavedPipeAction, nullptr);
        if (m_SavedStdout >= 0)
        {
            dup2(m_SavedStdout, STDOUT_FILENO);
            close(m_SavedStdout);
        }
        if (m_SavedStderr >= 0)
        {
            dup2(m_SavedStderr, STDERR_FILENO);
            close(m_SavedStderr);
        }
        clearerr(stdout);
        clearerr(stderr);
        // A write that succeeds again, so that the next refusal is reported.
        printf_console("%s", "");
        unlink(m_ErrPath.c_str());
    }

    std::string Err() const
    {
        fflush(stderr);
        return Testing::ReadWholeFile(m_ErrPath);
    }

    bool ready = false;
    bool consoleIsStdout = false;

private:
    std::string m_ErrPath;
    LogEntryHandler m_PreviousHandler;
    int m_SavedStdout = -1;
    int m_SavedStderr = -1;
    struct sigaction m_SavedPipeAction;
};
} // namespace

UNIT_TEST_SUITE(ConsoleOutput)
{
    TEST_FIXTURE(ClosedStdoutFixture, StdoutReaderGone_IsReportedOnceAndCallsTheHandlerOnce)
    {
        CHECK(ready);
        if (!ready || !consoleIsStdout)
            return;
        printf_console("first line nobody reads\n");
        printf_console("second line nobody reads\n");
        printf_console("third line nobody reads\n");
        CHECK_EQUAL(1, g_ReaderGoneCalls);
        const std::string report =
            std::string("Failed to write the log to standard output (") + strerror(EPIPE) + ").\n";
        CHECK_EQUAL(report, Err());
    }

    TEST_FIXTURE(ConsoleCaptureFixture, ConsoleWrites_ReachTheHandlerWithTheirType)
    {
        printf_console("%s %d", "plain", 1);
        InternalLogConsole("log");
        InternalWarningConsole("warning");
        InternalAssertConsole("assert");
        InternalErrorConsole("error");
        CHECK_EQUAL(5u, g_Lines.size());
        if (g_Lines.size() == 5)
        {
            CHECK_EQUAL(kLogTypeConsole, g_Lines[0].first);
            CHECK_EQUAL("plain 1", g_Lines[0].second);
            CHECK_EQUAL(kLogTypeLog, g_Lines[1].first);
            CHECK_EQUAL(kLogTypeWarning, g_Lines[2].first);
            CHECK_EQUAL(kLogTypeAssert, g_Lines[3].first);
            CHECK_EQUAL(kLogTypeError, g_Lines[4].first);
        }
    }

    TEST(CleanHandlers_RunOncePerRegistrationAndAreRemovedTogether)
    {
        g_CleanCalls = 0;
        AddCleanLogEntryHandler(CountCleanCalls);
        AddCleanLogEntryHandler(CountCleanCalls);
        CleanLogHandler(kLogTypeLog, "%s\n\n", "entry");
        CHECK_EQUAL(2, g_CleanCalls);
        RemoveCleanLogEntryHandler(CountCleanCalls);
        CleanLogHandler(kLogTypeLog, "%s\n\n", "entry");
        CHECK_EQUAL(2, g_CleanCalls);
    }

    TEST_FIXTURE(ConsoleCaptureFixture, DebugTextLineByLine_SplitsLinesAndLongLines)
    {
        struct Case
        {
            std::string text;
            int limit;
            std::vector<std::string> lines;
        };
        const std::string a2500(2500, 'a');
        const std::string a1023(1023, 'a');
        const Case cases[] = {
            {"a\r\n\r\nb", -1, {"a\n", "b\n"}},
            {a2500, -1, {std::string(1023, 'a') + "\n", std::string(1023, 'a') + "\n", std::string(454, 'a') + "\n"}},
            {a1023, -1, {a1023 + "\n"}},
            {"\n\n\r\nx", -1, {"x\n"}},
            {"", -1, {}},
            {"\r\n", -1, {}},
            {"abcdef\nxy", 4, {"abcd\n", "ef\n", "xy\n"}},
        };
        for (const Case& c : cases)
        {
            g_Lines.clear();
            DebugTextLineByLine(c.text.c_str(), c.limit);
            CHECK(c.lines == Texts());
        }
    }

    TEST(GetStringFromEnv_IsEmptyWhenUnset)
    {
        CHECK_EQUAL("", GetStringFromEnv("KAVEX_SURELY_UNSET_VARIABLE"));
        setenv("KAVEX_LOG_FILE", "/tmp/some.log", 1);
        CHECK_EQUAL("/tmp/some.log", GetCustomLogFile());
        unsetenv("KAVEX_LOG_FILE");
        CHECK_EQUAL("", GetCustomLogFile());
    }

    TEST(ConsoleLogPath_IsAnOwnedCopy)
    {
        const bool wasSet = IsConsoleLogPathSet();
        const core::string previous = GetConsoleLogPath();
        char path[] = "/tmp/a.log";
        SetConsoleLogPath(path);
        path[1] = 'X';
        CHECK_EQUAL("/tmp/a.log", GetConsoleLogPath());
        CHECK(IsConsoleLogPathSet());
        ClearConsoleLogPath();
        CHECK(!IsConsoleLogPathSet());
        CHECK_EQUAL("", GetConsoleLogPath());
        if (wasSet)
            SetConsoleLogPath(previous);
    }

    TEST_FIXTURE(ConsoleCaptureFixture, DumpCallstackConsole_PrintsHeadingAndNumberedFrames)
    {
        DumpCallstackConsole("Call stack at ", "Dump.cpp", 42);
        const std::vector<std::string> lines = Texts();
        CHECK(lines.size() >= 3);
        if (lines.size() < 3)
            return;
        CHECK_EQUAL("Call stack at Dump.cpp:42\n", lines[0]);
        // The dump function itself is left out; numbering starts at 00.
        CHECK_EQUAL(0u, lines[1].find(" #00 1   "));
        CHECK_EQUAL(0u, lines[2].find(" #01 2   "));
        bool namesTest = false;
        for (const std::string& line : lines)
            namesTest = namesTest || line.find("DumpCallstackConsole_PrintsHeadingAndNumberedFrames") != std::string::npos;
        CHECK(namesTest);
    }

    TEST(OpenConsoleFile_HandsThePathToTheOpenerAsOneArgument)
    {
        // A stand-in opener first in PATH records the arguments it got.
        char folder[] = "/tmp/kavex-opener-XXXXXX";
        CHECK(mkdtemp(folder) != nullptr);
        const std::string opener = std::string(folder) + "/xdg-open";
        const std::string record = std::string(folder) + "/arguments";
        FILE* script = fopen(opener.c_str(), "w");
        CHECK(script != nullptr);
        if (script == nullptr)
            return;
        fprintf(script, "#!/bin/sh\nprintf '%%s|%%s' \"$#\" \"$1\" > \"%s.tmp\" && mv \"%s.tmp\" \"%s\"\n",
                record.c_str(), record.c_str(), record.c_str());
        fclose(script);
        chmod(opener.c_str(), 0700);

        const std::string previousPath = GetStringFromEnv("PATH").c_str();
        setenv("PATH", (std::string(folder) + ":" + previousPath).c_str(), 1);
        const bool wasSet = IsConsoleLogPathSet();
        const core::string previousLog = GetConsoleLogPath();
        const char* const awkward = "/tmp/my logs/$(touch pwned); `x` 'q'.log";
        SetConsoleLogPath(awkward);
        DeveloperConsole_OpenConsoleFile();
        setenv("PATH", previousPath.c_str(), 1);
        if (wasSet)
            SetConsoleLogPath(previousLog);
        else
            ClearConsoleLogPath();

        // The opener runs as a process of its own, as late as the machine
        // lets it; its record appears whole.
        CHECK(WaitUntil([&record] { return access(record.c_str(), F_OK) == 0; }));
        std::string recorded;
        if (FILE* file = fopen(record.c_str(), "r"))
        {
            char buffer[512] = "";
            const size_t n = fread(buffer, 1, sizeof(buffer) - 1, file);
            buffer[n] = '\0';
            fclose(file);
            recorded = buffer;
        }
        CHECK_EQUAL(std::string("1|") + awkward, recorded);
        CHECK(access("pwned", F_OK) != 0);
        unlink(record.c_str());
        unlink(opener.c_str());
        rmdir(folder);
    }
}

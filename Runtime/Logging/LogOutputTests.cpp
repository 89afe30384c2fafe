#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/Testing.h"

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
} // namespace

UNIT_TEST_SUITE(ConsoleOutput)
{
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
}

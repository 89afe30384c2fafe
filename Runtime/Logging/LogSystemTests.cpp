#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/PerformanceTestHelper.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::vector<std::string> g_ConsoleLines;

bool CaptureConsoleLine(LogType, const char* format, va_list args)
{
    char buffer[16384];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_ConsoleLines.push_back(buffer);
    return false;
}

struct FullEntry
{
    std::string stackTrace;
    std::string strippedStackTrace;
};
std::vector<FullEntry> g_Entries;

void RecordTraces(const DebugStringToFileData& data, LogType, bool)
{
    g_Entries.push_back({data.stackTrace != nullptr ? data.stackTrace : "",
                         data.strippedStackTrace != nullptr ? data.strippedStackTrace : ""});
}

// Keeps the stack-trace modes and the console handler of the runner for
// the test's end.
class StackTraceModeFixture
{
public:
    StackTraceModeFixture() : m_Previous(GetLogEntryHandler())
    {
        for (int i = 0; i < kLogTypeCount; ++i)
            m_Modes[i] = GetStackTraceLogType(static_cast<LogType>(i));
        g_ConsoleLines.clear();
        g_Entries.clear();
    }
    ~StackTraceModeFixture()
    {
        SetLogEntryHandler(m_Previous);
        for (int i = 0; i < kLogTypeCount; ++i)
            SetStackTraceLogType(static_cast<LogType>(i), m_Modes[i]);
    }

private:
    LogEntryHandler m_Previous;
    StackTraceLogType m_Modes[kLogTypeCount];
};

int g_Allocations = 0;
void CountAllocation(void*, size_t, const char*, const char*, int)
{
    ++g_Allocations;
}
} // namespace

__attribute__((noinline)) void KxLogSystemLogWithFullTrace()
{
    DebugStringToFile("traced entry", 0, "Traced.cpp", 7, kLogFlagError);
    __asm__ __volatile__("" ::: "memory");
}

INTEGRATION_TEST_SUITE(LogSystemTests)
{
    TEST(PrintfConsole_DoesNot_AllocateMemory)
    {
        EnableFullLogOutputForCurrentTest();
        printf_console("console decided\n"); // the console opens before the measured line
        MemoryManager& manager = GetMemoryManager();
        const decltype(manager.m_AllocationLogCallbacks) saved = manager.m_AllocationLogCallbacks;
        manager.m_AllocationLogCallbacks.Clear();
        manager.m_AllocationLogCallbacks.Register(CountAllocation);
        g_Allocations = 0;
        manager.StartLoggingAllocations(0);
        printf_console("(Test message %i) ", 1);
        manager.StopLoggingAllocations();
        manager.m_AllocationLogCallbacks = saved;
        printf_console("\n");
        CHECK_EQUAL(0, g_Allocations);
    }

    TEST_FIXTURE(StackTraceModeFixture, FullMode_AttachesTheNativeStackOfTheCaller)
    {
        SetStackTraceLogType(kStackTraceLogFull);
        SetLogEntryHandler(CaptureConsoleLine);
        GlobalCallbacks::Get().logMessage.Register(RecordTraces);
        KxLogSystemLogWithFullTrace();
        DebugStringToFile("untraced entry", 0, "Traced.cpp", 8, kLogFlagError | kLogFlagNoStackTrace);
        GlobalCallbacks::Get().logMessage.Unregister(RecordTraces);

        CHECK_EQUAL(2u, g_Entries.size());
        CHECK_EQUAL(2u, g_ConsoleLines.size());
        if (g_Entries.size() != 2 || g_ConsoleLines.size() != 2)
            return;
        // Both traces are the same native stack; it names the logging
        // function's caller and the test.
        CHECK_EQUAL(g_Entries[0].stackTrace, g_Entries[0].strippedStackTrace);
        CHECK(g_Entries[0].stackTrace.find("KxLogSystemLogWithFullTrace") != std::string::npos);
        CHECK(g_Entries[0].stackTrace.find("FullMode_AttachesTheNativeStackOfTheCaller") != std::string::npos);
        // The console line: message, trace, then the file and line.
        const std::string& line = g_ConsoleLines[0];
        CHECK_EQUAL(0u, line.find("traced entry\n"));
        CHECK(line.find("KxLogSystemLogWithFullTrace") != std::string::npos);
        CHECK(line.find("\n(Filename: Traced.cpp Line: 7)\n\n") != std::string::npos);
        CHECK_EQUAL("", g_Entries[1].stackTrace);
        CHECK_EQUAL("untraced entry\n \n(Filename: Traced.cpp Line: 8)\n\n", g_ConsoleLines[1]);
    }

    TEST_FIXTURE(StackTraceModeFixture, SettingsArrayOfAnyLength_SetsOnlyTheTypesItHolds)
    {
        struct Case
        {
            size_t count;
            bool complete;
            StackTraceLogType expected[kLogTypeCount];
        };
        const int types[9] = {2, 2, 2, 2, 2, 2, 2, 2, 2};
        const StackTraceLogType N = kStackTraceLogNone, F = kStackTraceLogFull;
        const Case cases[] = {
            {0, false, {N, N, N, N, N, N}},
            {3, false, {F, F, F, N, N, N}},
            {6, true, {F, F, F, F, F, F}},
            {9, false, {F, F, F, F, F, F}},
        };
        for (const Case& c : cases)
        {
            SetStackTraceLogType(kStackTraceLogNone);
            CHECK_EQUAL(c.complete, SetStackTraceLogTypes(types, c.count));
            for (int i = 0; i < kLogTypeCount; ++i)
                CHECK_EQUAL(c.expected[i], GetStackTraceLogType(static_cast<LogType>(i)));
        }
    }
}

PERFORMANCE_TEST_SUITE(LogPerformanceTests)
{
    // The lines reach the runner's handler and the console stream, which
    // keeps them off the output while the test does not ask for it.
    TEST_FIXTURE_WITH_ATTRIBUTES(StackTraceModeFixture, LogMessageNoStackTrace, (TestAttributes::AllowLogMessages()))
    {
        SetStackTraceLogType(kStackTraceLogNone);
        PerformanceTestHelper helper(m_details, 20000, -1);
        while (helper.IsRunning())
            DebugStringToFile("Test", 0, __FILE__, __LINE__, kLogFlagLog);
    }

    TEST_FIXTURE_WITH_ATTRIBUTES(StackTraceModeFixture, LogMessageFullStackTrace, (TestAttributes::AllowLogMessages()))
    {
        SetStackTraceLogType(kStackTraceLogFull);
        PerformanceTestHelper helper(m_details, 500, -1);
        while (helper.IsRunning())
            DebugStringToFile("Test", 0, __FILE__, __LINE__, kLogFlagLog);
    }
}

#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/Testing.h"

namespace
{
struct Line
{
    LogType type;
    std::string text;
};

std::vector<Line> g_Console;
std::vector<Line> g_Clean;

std::string Format(const char* format, va_list args)
{
    char buffer[2048];
    vsnprintf(buffer, sizeof(buffer), format, args);
    return buffer;
}

bool CaptureConsole(LogType type, const char* format, va_list args)
{
    g_Console.push_back({type, Format(format, args)});
    return false; // keep the line off the console and away from the reporter
}

bool CaptureClean(LogType type, const char* format, va_list args)
{
    g_Clean.push_back({type, Format(format, args)});
    return true;
}

// Takes over the console and the clean log for one test and restores the
// runner's handler and the stack-trace modes after it.
class LogCaptureFixture
{
public:
    LogCaptureFixture() : m_Previous(GetLogEntryHandler()), m_PreviousPreprocessor(GetLogPreprocessor())
    {
        for (int i = 0; i < kLogTypeCount; ++i)
            m_Modes[i] = GetStackTraceLogType(static_cast<LogType>(i));
        g_Console.clear();
        g_Clean.clear();
        SetLogEntryHandler(CaptureConsole);
        AddCleanLogEntryHandler(CaptureClean);
    }
    ~LogCaptureFixture()
    {
        RemoveCleanLogEntryHandler(CaptureClean);
        SetLogEntryHandler(m_Previous);
        for (int i = 0; i < kLogTypeCount; ++i)
            SetStackTraceLogType(static_cast<LogType>(i), m_Modes[i]);
        RegisterLogPreprocessor(m_PreviousPreprocessor);
    }

private:
    LogEntryHandler m_Previous;
    LogPreprocessor m_PreviousPreprocessor;
    StackTraceLogType m_Modes[kLogTypeCount];
};

struct SeenEntry
{
    bool seen = false;
    bool tracesNotNull = false;
    std::string stackTrace;
    std::string strippedStackTrace;
    LogType type = kLogTypeLog;
};
SeenEntry g_SeenEntry;

void RecordLogEntry(const DebugStringToFileData& data, LogType type, bool)
{
    g_SeenEntry.seen = true;
    g_SeenEntry.tracesNotNull = data.stackTrace != nullptr && data.strippedStackTrace != nullptr;
    g_SeenEntry.stackTrace = data.stackTrace != nullptr ? data.stackTrace : "";
    g_SeenEntry.strippedStackTrace = data.strippedStackTrace != nullptr ? data.strippedStackTrace : "";
    g_SeenEntry.type = type;
}

void LogFromCallback(const DebugStringToFileData&, LogType, bool)
{
    DebugStringToFile("nested entry", 0, "Nested.cpp", 1, kLogFlagError);
}

void ReplacingPreprocessor(const core::string&, core::string& stripped, core::string& full, int, core::string& file,
                           int* line, LogMessageFlags, int)
{
    stripped = "stripped trace";
    full = "full trace";
    file = "Replaced.cpp";
    *line = 99;
}
} // namespace

UNIT_TEST_SUITE(LogEntry)
{
    TEST(Flags_AreClassifiedIntoEntryAndConsoleTypes)
    {
        struct Case
        {
            LogMessageFlags flags;
            LogType entry;
            LogType console;
        };
        const Case cases[] = {
            {kLogFlagNone, kLogTypeLog, kLogTypeError},
            {kLogFlagError, kLogTypeError, kLogTypeError},
            {kLogFlagAssert, kLogTypeAssert, kLogTypeAssert},
            {kLogFlagLog, kLogTypeLog, kLogTypeLog},
            {kLogFlagError | kLogFlagFatal, kLogTypeError, kLogTypeError},
            {kLogFlagImportError | kLogFlagLog, kLogTypeError, kLogTypeLog},
            {kLogFlagScriptClassError | kLogFlagLog, kLogTypeError, kLogTypeLog},
            {kLogFlagNoStackTrace | kLogFlagImportWarning | kLogFlagLog, kLogTypeWarning, kLogTypeLog},
            {kLogFlagScriptingWarning, kLogTypeWarning, kLogTypeWarning},
            {kLogFlagReservedWarning, kLogTypeWarning, kLogTypeError},
            {kLogFlagScriptingException | kLogFlagScriptingError, kLogTypeException, kLogTypeError},
            {kLogFlagScriptingAssert | kLogFlagFromScript, kLogTypeAssert, kLogTypeAssert},
            {kLogFlagFromScript | kLogFlagScriptingLog, kLogTypeLog, kLogTypeLog},
            {kLogFlagCrash | kLogFlagFatal | kLogFlagError, kLogTypeError, kLogTypeError},
            {kLogFlagReservedHighError, kLogTypeError, kLogTypeError},
            {kLogFlagReservedError, kLogTypeError, kLogTypeError},
        };
        for (const Case& c : cases)
        {
            CHECK_EQUAL(c.entry, LogTypeFromFlags(c.flags));
            CHECK_EQUAL(c.console, ConsoleLogTypeFromFlags(c.flags));
        }
    }

    TEST_FIXTURE(LogCaptureFixture, Entry_WritesConsoleAndCleanLogForms)
    {
        struct Case
        {
            LogMessageFlags flags;
            int errorNumber;
            StackTraceLogType mode;
            LogType consoleType;
            const char* console;
            const char* clean;
        };
        const Case cases[] = {
            {kLogFlagLog, 0, kStackTraceLogNone, kLogTypeLog, "Hello\n", "Hello\n\n"},
            {kLogFlagError, 0, kStackTraceLogScriptOnly, kLogTypeError, "Hello\n \n(Filename: Foo.cpp Line: 12)\n\n",
             "Hello\n\n"},
            {kLogFlagError, 5, kStackTraceLogScriptOnly, kLogTypeError,
             "Hello\n \n(Error: 5 Filename: Foo.cpp Line: 12)\n\n", "Hello (Error: 5)\n\n"},
            {kLogFlagScriptingWarning, 0, kStackTraceLogNone, kLogTypeWarning,
             "Hello\n \n(Filename: Foo.cpp Line: 12)\n\n", "Hello\n\n"},
            {kLogFlagScriptingException | kLogFlagScriptingError, 0, kStackTraceLogScriptOnly, kLogTypeError,
             "Hello\n \n(Filename: Foo.cpp Line: 12)\n\n", "Hello\n\n"},
            {kLogFlagAssert, 0, kStackTraceLogScriptOnly, kLogTypeAssert, "Hello\n \n(Filename: Foo.cpp Line: 12)\n\n",
             "Assertion failed: Hello\n\n\n"},
            {kLogFlagAssert, 7, kStackTraceLogScriptOnly, kLogTypeAssert,
             "Hello\n \n(Error: 7 Filename: Foo.cpp Line: 12)\n\n", "Hello (Error: 7)\n\n"},
            {kLogFlagError, 0, kStackTraceLogNone, kLogTypeError, "Hello\n", "Hello\n\n"},
        };
        for (const Case& c : cases)
        {
            g_Console.clear();
            g_Clean.clear();
            SetStackTraceLogType(c.mode);
            DebugStringToFile("Hello", c.errorNumber, "Foo.cpp", 12, c.flags);
            CHECK_EQUAL(1u, g_Console.size());
            CHECK_EQUAL(1u, g_Clean.size());
            if (g_Console.size() == 1 && g_Clean.size() == 1)
            {
                CHECK_EQUAL(c.consoleType, g_Console[0].type);
                CHECK_EQUAL(c.console, g_Console[0].text);
                CHECK_EQUAL(c.clean, g_Clean[0].text);
                CHECK_EQUAL(LogTypeFromFlags(c.flags), g_Clean[0].type);
            }
        }
    }

    TEST_FIXTURE(LogCaptureFixture, NoStackTraceFlag_LeavesBothTracesEmptyButPresent)
    {
        GlobalCallbacks::Get().logMessage.Register(RecordLogEntry);
        SetStackTraceLogType(kStackTraceLogFull);
        g_SeenEntry = SeenEntry();
        DebugStringToFile("Hello", 0, "Foo.cpp", 1, static_cast<LogMessageFlags>(kLogFlagLog | kLogFlagNoStackTrace));
        GlobalCallbacks::Get().logMessage.Unregister(RecordLogEntry);
        CHECK(g_SeenEntry.seen);
        CHECK(g_SeenEntry.tracesNotNull);
        CHECK_EQUAL("", g_SeenEntry.stackTrace);
        CHECK_EQUAL("", g_SeenEntry.strippedStackTrace);
    }

    TEST_FIXTURE(LogCaptureFixture, Preprocessor_SuppliesTracesAndMayReplaceTheSource)
    {
        RegisterLogPreprocessor(ReplacingPreprocessor);
        CHECK(GetLogPreprocessor() == ReplacingPreprocessor);
        SetStackTraceLogType(kStackTraceLogScriptOnly);
        DebugStringToFile("Hello", 0, "Foo.cpp", 12, kLogFlagError);
        CHECK_EQUAL(1u, g_Console.size());
        if (!g_Console.empty())
            CHECK_EQUAL("Hello\nfull trace \n(Filename: Replaced.cpp Line: 99)\n\n", g_Console[0].text);

        // Without the preprocessor, ScriptOnly gives no trace at all.
        RegisterLogPreprocessor(nullptr);
        CHECK(GetLogPreprocessor() == nullptr);
        g_Console.clear();
        DebugStringToFile("Hello", 0, "Foo.cpp", 12, kLogFlagError);
        if (!g_Console.empty())
            CHECK_EQUAL("Hello\n \n(Filename: Foo.cpp Line: 12)\n\n", g_Console[0].text);
    }

    TEST_FIXTURE(LogCaptureFixture, CallbackThatLogs_ItsNestedEntryReachesNothing)
    {
        GlobalCallbacks::Get().logMessage.Register(LogFromCallback);
        DebugStringToFile("outer entry", 0, "Outer.cpp", 1, kLogFlagLog);
        GlobalCallbacks::Get().logMessage.Unregister(LogFromCallback);
        CHECK_EQUAL(1u, g_Console.size());
        CHECK_EQUAL(1u, g_Clean.size());
        if (!g_Console.empty())
            CHECK_EQUAL("outer entry\n", g_Console[0].text);

        // The lock is released: the next entry goes through.
        DebugStringToFile("after", 0, "Outer.cpp", 2, kLogFlagLog);
        CHECK_EQUAL(2u, g_Console.size());
    }

    TEST_FIXTURE(LogCaptureFixture, StackTraceLogType_SettersAndGetter)
    {
        SetStackTraceLogType(kStackTraceLogFull);
        for (int i = 0; i < kLogTypeCount; ++i)
            CHECK_EQUAL(kStackTraceLogFull, GetStackTraceLogType(static_cast<LogType>(i)));
        SetStackTraceLogType(kLogTypeWarning, kStackTraceLogNone);
        CHECK_EQUAL(kStackTraceLogNone, GetStackTraceLogType(kLogTypeWarning));
        CHECK_EQUAL(kStackTraceLogFull, GetStackTraceLogType(kLogTypeError));
        // Types outside the table are refused, never written.
        SetStackTraceLogType(static_cast<LogType>(6), kStackTraceLogNone);
        SetStackTraceLogType(static_cast<LogType>(-1), kStackTraceLogNone);
        CHECK_EQUAL(kStackTraceLogNone, GetStackTraceLogType(static_cast<LogType>(42)));
        CHECK_EQUAL(kStackTraceLogFull, GetStackTraceLogType(kLogTypeConsole));
    }

    TEST(IsDebuggerPresent_GivesOneAnswerPerProcess)
    {
        const bool first = IsDebuggerPresent();
        CHECK_EQUAL(first, IsDebuggerPresent());
    }
}

#include <string>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Testing/Testing.h"

namespace
{
int g_Evaluations = 0;

bool Evaluated(bool value)
{
    ++g_Evaluations;
    return value;
}

struct SeenAssertion
{
    int entries = 0;
    LogType type = kLogTypeLog;
    LogMessageFlags flags = kLogFlagNone;
    std::string message;
    std::string file;
    int line = 0;
};
SeenAssertion g_Seen;

void RecordEntry(const DebugStringToFileData& data, LogType type, bool)
{
    ++g_Seen.entries;
    g_Seen.type = type;
    g_Seen.flags = data.flags;
    g_Seen.message = data.message;
    g_Seen.file = data.file;
    g_Seen.line = data.line;
}

// Sees every log entry of the test through the global log callbacks, and
// keeps the assert type's stack trace mode at its default, which writes the
// file and line on the console.
class AssertionFixture
{
public:
    AssertionFixture() : m_Mode(GetStackTraceLogType(kLogTypeAssert))
    {
        g_Evaluations = 0;
        g_Seen = SeenAssertion();
        SetStackTraceLogType(kLogTypeAssert, kStackTraceLogScriptOnly);
        GlobalCallbacks::Get().logMessage.Register(RecordEntry);
    }
    ~AssertionFixture()
    {
        GlobalCallbacks::Get().logMessage.Unregister(RecordEntry);
        SetStackTraceLogType(kLogTypeAssert, m_Mode);
    }

    // The console line of an assert entry names the source file; the line
    // is checked on the recorded entry.
    static std::string ConsoleText(const char* message)
    {
        return std::string(message) + "\n \n(Filename: " + __FILE__ + " Line: ";
    }

private:
    StackTraceLogType m_Mode;
};
} // namespace

UNIT_TEST_SUITE(Assertions)
{
    TEST_FIXTURE(AssertionFixture, CheckedForm_FailingExpression_LogsOneAssertEntryWithFileAndLine)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureAssert, ConsoleText("Evaluated(false)").c_str());
        KAVEX_ASSERTION_CHECKED(Evaluated(false), "Evaluated(false)");
        const int line = __LINE__ - 1;
        CHECK_EQUAL(1, g_Evaluations);
        CHECK_EQUAL(1, g_Seen.entries);
        CHECK_EQUAL(kLogTypeAssert, g_Seen.type);
        CHECK_EQUAL(kLogFlagAssert, g_Seen.flags);
        CHECK_EQUAL("Evaluated(false)", g_Seen.message);
        CHECK_EQUAL(__FILE__, g_Seen.file);
        CHECK_EQUAL(line, g_Seen.line);
    }

    TEST_FIXTURE(AssertionFixture, CheckedFormatForm_FailingExpression_LogsTheFormattedMessage)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureAssert, ConsoleText("3 entries, at most 2").c_str());
        KAVEX_ASSERTION_FORMAT_CHECKED(Evaluated(false), "%d entries, at most %d", 3, 2);
        const int line = __LINE__ - 1;
        CHECK_EQUAL(1, g_Seen.entries);
        CHECK_EQUAL("3 entries, at most 2", g_Seen.message);
        CHECK_EQUAL(line, g_Seen.line);
    }

    TEST_FIXTURE(AssertionFixture, CheckedForms_HoldingExpression_IsEvaluatedOnceAndLogsNothing)
    {
        KAVEX_ASSERTION_CHECKED(Evaluated(true), "never logged");
        KAVEX_ASSERTION_FORMAT_CHECKED(Evaluated(true), "never logged %d", 1);
        CHECK_EQUAL(2, g_Evaluations);
        CHECK_EQUAL(0, g_Seen.entries);
    }

    TEST_FIXTURE(AssertionFixture, CompiledOutForm_NeitherEvaluatesNorLogs)
    {
        KAVEX_ASSERTION_COMPILED_OUT(Evaluated(false));
        CHECK_EQUAL(0, g_Evaluations);
        CHECK_EQUAL(0, g_Seen.entries);
    }

    TEST_FIXTURE(AssertionFixture, AssertMacros_TakeTheFormThatEnableAssertionsChooses)
    {
        // Holding expressions: the check itself is what differs per build.
        Assert(Evaluated(true));
        AssertMsg(Evaluated(true), "never logged");
        AssertFormatMsg(Evaluated(true), "never logged %d", 1);
        CHECK_EQUAL(ENABLE_ASSERTIONS ? 3 : 0, g_Evaluations);
        CHECK_EQUAL(0, g_Seen.entries);

        if (ENABLE_ASSERTIONS)
            ExpectFailureTriggeredByTest(Testing::kExpectFailureAssert, ConsoleText("1 + 1 == 3").c_str());
        Assert(1 + 1 == 3);
        const int line = __LINE__ - 1;
        CHECK_EQUAL(ENABLE_ASSERTIONS ? 1 : 0, g_Seen.entries);
        if (ENABLE_ASSERTIONS)
            CHECK_EQUAL(line, g_Seen.line);
    }
}

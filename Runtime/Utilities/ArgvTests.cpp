#include <vector>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
// Swaps in a command line for one test and gives the runner's back after it.
class CommandLineFixture
{
public:
    CommandLineFixture() : m_Argc(GetArgc()), m_Argv(GetArgv()), m_BatchMode(IsBatchmode())
    {
        for (int i = 0; i < kLogTypeCount; ++i)
            m_Modes[i] = GetStackTraceLogType(static_cast<LogType>(i));
    }
    ~CommandLineFixture()
    {
        SetupArgv(m_Argc, m_Argv);
        SetIsBatchmode(m_BatchMode);
        for (int i = 0; i < kLogTypeCount; ++i)
            SetStackTraceLogType(static_cast<LogType>(i), m_Modes[i]);
    }

    void Use(std::vector<const char*> arguments)
    {
        m_Arguments = arguments;
        m_Arguments.insert(m_Arguments.begin(), "/path/to/KavexPlayer");
        SetupArgv(static_cast<int>(m_Arguments.size()), m_Arguments.data());
    }

private:
    int m_Argc;
    const char** m_Argv;
    bool m_BatchMode;
    StackTraceLogType m_Modes[kLogTypeCount];
    std::vector<const char*> m_Arguments;
};

core::string Joined(const std::vector<core::string>& values)
{
    core::string text;
    for (const core::string& value : values)
        text += "[" + value + "]";
    return text;
}

std::vector<core::string> g_Printed;

bool CapturePrinted(LogType, const char* format, va_list args)
{
    char line[256];
    vsnprintf(line, sizeof(line), format, args);
    g_Printed.push_back(line);
    return false;
}
} // namespace

UNIT_TEST_SUITE(CommandLine)
{
    TEST_FIXTURE(CommandLineFixture, GetValuesForARGV_ReadsValuesOfTheFirstOccurrence)
    {
        struct Case
        {
            std::vector<const char*> arguments;
            const char* values;
            const char* first;
        };
        const Case cases[] = {
            {{"-test", "-9"}, "[-9]", "-9"},
            {{"-test", "-"}, "[-]", "-"},
            {{"-test", "a", "b"}, "[a][b]", "a"},
            {{"-test", "a", "-other", "b"}, "[a]", "a"},
            {{"-test", "a", "-test", "b"}, "[a]", "a"},
            {{"-TEST", "a"}, "[a]", "a"},
            {{"-test"}, "", ""},
            {{"-test", "-other"}, "", ""},
            {{"-test", "", "a"}, "", ""},
            {{"-test", "-0.5", "\xe9"}, "[-0.5][\xe9]", "-0.5"},
            {{"--test", "a"}, "", ""},
            {{"-test=a"}, "", ""},
            {{"test", "a"}, "", ""},
            {{"-test", "-\xc3\xa9"}, "", ""},
        };
        for (const Case& c : cases)
        {
            Use(c.arguments);
            CHECK_EQUAL(c.values, Joined(GetValuesForARGV("test")));
            CHECK_EQUAL(c.first, GetFirstValueForARGV("test"));
        }
    }

    TEST_FIXTURE(CommandLineFixture, HasARGV_MatchesWholeArgumentIgnoringCase)
    {
        Use({"-BatchMode", "--double", "-with=value", "bare"});
        CHECK(HasARGV("batchmode"));
        CHECK(!HasARGV("double"));
        CHECK(!HasARGV("with"));
        CHECK(!HasARGV("bare"));
        Use({"-test"});
        CHECK(HasARGV("test"));
        CHECK_EQUAL("", GetFirstValueForARGV("test"));
    }

    TEST_FIXTURE(CommandLineFixture, KnownFlags_FollowTheArguments)
    {
        struct Case
        {
            std::vector<const char*> arguments;
            bool batchMode;
            bool testRun;
            bool human;
        };
        const Case cases[] = {
            {{}, false, false, true},
            {{"-batchmode"}, true, false, false},
            {{"-runtests"}, false, true, false},
            {{"-runeditortests"}, false, true, false},
            {{"-automated"}, false, false, false},
        };
        for (const Case& c : cases)
        {
            Use(c.arguments);
            CHECK_EQUAL(c.batchMode, IsBatchmode());
            CHECK_EQUAL(c.testRun, IsTestRun());
            CHECK_EQUAL(c.human, IsHumanControllingUs());
        }

        // A second SetupArgv recomputes every flag, overriding SetIsBatchmode.
        Use({"-batchmode"});
        SetIsBatchmode(false);
        CHECK(!IsBatchmode());
        Use({"-batchmode"});
        CHECK(IsBatchmode());
    }

    TEST_FIXTURE(CommandLineFixture, StackTraceLogType_SetsEveryTypeOnlyForExactWords)
    {
        SetStackTraceLogType(kStackTraceLogScriptOnly);
        Use({"-stackTraceLogType", "full"});
        CHECK_EQUAL(kStackTraceLogScriptOnly, GetStackTraceLogType(kLogTypeLog));
        Use({"-stackTraceLogType"});
        CHECK_EQUAL(kStackTraceLogScriptOnly, GetStackTraceLogType(kLogTypeLog));
        Use({"-stackTraceLogType", "Full"});
        for (int i = 0; i < kLogTypeCount; ++i)
            CHECK_EQUAL(kStackTraceLogFull, GetStackTraceLogType(static_cast<LogType>(i)));
        Use({"-stackTraceLogType", "None"});
        CHECK_EQUAL(kStackTraceLogNone, GetStackTraceLogType(kLogTypeError));
    }

    TEST_FIXTURE(CommandLineFixture, GetAllArguments_SkipsTheProgramPath)
    {
        Use({});
        CHECK_EQUAL(0u, GetAllArguments().size());
        Use({"-a", "b"});
        CHECK_EQUAL("[-a][b]", Joined(GetAllArguments()));
        CHECK(GetValueFromCommandLine(2, GetArgv()) != nullptr);
        CHECK(GetValueFromCommandLine(1, GetArgv()) == nullptr);
    }

    TEST_FIXTURE(CommandLineFixture, PrintARGV_HidesPasswordsInAnyCase)
    {
        struct Case
        {
            std::vector<const char*> arguments;
            const char* printed;
        };
        const Case cases[] = {
            {{"-password", "secret"}, "[/path/to/KavexPlayer\n][-password\n][(hidden)\n]"},
            {{"-PASSWORD", "secret"}, "[/path/to/KavexPlayer\n][-PASSWORD\n][(hidden)\n]"},
            {{"-password", "-password", "secret"}, "[/path/to/KavexPlayer\n][-password\n][(hidden)\n][(hidden)\n]"},
            {{"-user", "name"}, "[/path/to/KavexPlayer\n][-user\n][name\n]"},
        };
        const LogEntryHandler previous = GetLogEntryHandler();
        SetLogEntryHandler(CapturePrinted);
        for (const Case& c : cases)
        {
            g_Printed.clear();
            Use(c.arguments);
            PrintARGV();
            CHECK_EQUAL(c.printed, Joined(g_Printed));
        }
        SetLogEntryHandler(previous);
    }

    TEST_FIXTURE(CommandLineFixture, RelaunchArguments_AreKeptApartFromTheCommandLine)
    {
        Use({"-a"});
        CHECK_EQUAL(0u, GetRelaunchApplicationArguments().size());
        SetRelaunchApplicationArguments({core::string("-x"), core::string("y")});
        CHECK_EQUAL("[-x][y]", Joined(GetRelaunchApplicationArguments()));
        SetRelaunchApplicationArguments({});
    }

    TEST_FIXTURE(CommandLineFixture, CheckBatchModeErrorString_OutsideBatchModeLogsAndReturns)
    {
        Use({});
        CheckBatchModeErrorString("");
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "the error text");
        CheckBatchModeErrorString("the error text");
    }
}

// Tests that exist only to be run by the runner's own tests: they fail,
// crash and log on purpose. They register only when the player is started
// with KAVEX_TEST_RUNNER_FIXTURES=1, so that the catalogue never sees them.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/NativeTestRunner.h"
#include "Runtime/Testing/Testing.h"

namespace
{
bool EnvironmentFlag(const char* name)
{
    const char* value = getenv(name);
    return value != nullptr && value[0] == '1';
}

bool RunnerFixturesEnabled()
{
    return EnvironmentFlag("KAVEX_TEST_RUNNER_FIXTURES");
}

struct RunnerFixtureAdder
{
    RunnerFixtureAdder(UnitTest::TestList& list, UnitTest::Test* test)
    {
        if (RunnerFixturesEnabled())
            list.Add(test);
    }
};

bool FailingEngineStart()
{
    return false;
}

struct EngineFailureSetup
{
    EngineFailureSetup()
    {
        if (EnvironmentFlag("KAVEX_TEST_RUNNER_FAIL_ENGINE"))
            Testing::GetNativeTestEngineHooks().initializeEngineNoGraphics = FailingEngineStart;
    }
} s_EngineFailureSetup;

// Stands in for player settings that ask for the player log.
bool PlayerSettingsWithPlayerLog(bool* usePlayerLog)
{
    *usePlayerLog = true;
    return true;
}

struct PlayerLogSetup
{
    PlayerLogSetup()
    {
        if (EnvironmentFlag("KAVEX_TEST_RUNNER_USE_PLAYER_LOG"))
            SetUsePlayerLogQuery(PlayerSettingsWithPlayerLog);
    }
} s_PlayerLogSetup;
} // namespace

#define FIXTURE_TEST(Name) KAVEX_TEST_WITH_ADDER(Name, , RunnerFixtureAdder)
#define FIXTURE_TEST_WITH_ATTRIBUTES(Name, Attributes) \
    KAVEX_TEST_WITH_ADDER(Name, KAVEX_ATTRIBUTE_OVERRIDES(Attributes), RunnerFixtureAdder)

// Outside any suite: the runner must replace it with a failing stand-in.
FIXTURE_TEST(WithoutSuite) {}

UNIT_TEST_SUITE(RunnerFixture)
{
    FIXTURE_TEST(Passes)
    {
        CHECK(true);
    }

    FIXTURE_TEST(FailsCheckEqual)
    {
        CHECK_EQUAL(1, 2);
    }

    FIXTURE_TEST(FailsSameCheckTwice)
    {
        for (int i = 0; i < 2; ++i)
            CHECK(i < 0);
    }

    FIXTURE_TEST(Crashes)
    {
        // A real segmentation fault, which no sanitizer turns into a report
        // of its own: a write to a page without access rights.
        void* page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        CHECK(page != MAP_FAILED);
        *static_cast<volatile int*>(page) = 1;
    }

    FIXTURE_TEST(RunsAfterCrash)
    {
        CHECK(true);
    }

    FIXTURE_TEST(LogsUnexpectedError)
    {
        ErrorString("fixture error");
    }

    FIXTURE_TEST(AnnouncesAndLogs)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureLog, "announced");
        LogString("announced line");
    }

    FIXTURE_TEST(AnnouncesErrorThatNeverComes)
    {
        ExpectFailureTriggeredByTest(Testing::kExpectFailureError, "");
    }

    FIXTURE_TEST_WITH_ATTRIBUTES(AllowsLogMessages, (TestAttributes::AllowLogMessages()))
    {
        LogString("allowed line");
    }

    FIXTURE_TEST(DISABLED_NotRun)
    {
        CHECK(false);
    }

    FIXTURE_TEST_WITH_ATTRIBUTES(KnownToFail, (TestAttributes::KnownFailure(1234, "fails on purpose")))
    {
        CHECK(false);
    }

    FIXTURE_TEST(PrintsWithoutFullOutput)
    {
        printf_console("line kept off the console\n");
    }

    FIXTURE_TEST(PrintsWithFullOutput)
    {
        EnableFullLogOutputForCurrentTest();
        printf_console("line shown on the console\n");
    }

    PARAMETRIC_TEST_SOURCE(ComparesValues, (int, int))
    {
        if (!RunnerFixturesEnabled())
            return;
        testCase.WithValues(1, 2);
        testCase.WithName("Named").WithValues(3, 4);
        testCase.WithValues(6, 5);
    }

    PARAMETRIC_TEST(ComparesValues, (int a, int b))
    {
        CHECK(a < b);
    }
}

INTEGRATION_TEST_SUITE(RunnerFixtureIntegration)
{
    FIXTURE_TEST(Passes) {}
}

PERFORMANCE_TEST_SUITE(RunnerFixturePerformance)
{
    FIXTURE_TEST(Passes) {}
}

// Results whose texts need escaping, for the automation report.
UNIT_TEST_SUITE(AutomationFixture)
{
    FIXTURE_TEST(Passes) {}

    FIXTURE_TEST(FailsWithAwkwardText)
    {
        CHECK(false && "quote \" backslash \\ end");
        ErrorString("line one\nline \"two\"");
    }
}

PERFORMANCE_TEST_SUITE(AutomationFixturePerformance)
{
    FIXTURE_TEST(ReportsProperties)
    {
        Testing::ReportTestProperty("Ratio", UnitTest::TestProperty::FromDouble(1.5));
        Testing::ReportTestProperty("Note", UnitTest::TestProperty::FromText("a \"quoted\" text"));
        Testing::ReportTestProperty("Infinite", UnitTest::TestProperty::FromDouble(INFINITY));
    }
}

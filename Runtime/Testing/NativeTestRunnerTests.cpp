// The runner's behaviour as a user sees it: these tests start the player
// executable with a command line, on the fixture tests that fail, crash and
// log on purpose, and check its output and exit status.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <sys/stat.h>

#include <rapidjson/document.h>

#include "Runtime/Testing/NativeTest.h"
#include "Runtime/Testing/TestFileText.h"
#include "Runtime/Testing/TestFilter.h"
#include "Runtime/Testing/Testing.h"

extern char** environ;

namespace
{
struct PlayerRun
{
    int status = -1;
    std::string out;
    std::string err;
};

std::string MakeTempPath(const char* stem)
{
    char path[] = "/tmp/kavex-runner-XXXXXX";
    int fd = mkstemp(path);
    if (fd >= 0)
        close(fd);
    return std::string(path) + stem;
}

// Runs the player (or `program`, another name of it) with the given
// arguments and extra environment entries.
PlayerRun RunPlayer(const std::vector<std::string>& arguments,
                    const std::vector<std::string>& environment = {"KAVEX_TEST_RUNNER_FIXTURES=1"},
                    const std::string& program = std::string())
{
    PlayerRun run;
    char self[4096];
    ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    if (length <= 0)
        return run;
    self[length] = '\0';
    if (!program.empty())
    {
        if (program.size() >= sizeof(self))
            return run;
        memcpy(self, program.c_str(), program.size() + 1);
    }

    std::vector<char*> argv;
    argv.push_back(self);
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    std::vector<char*> envp;
    for (char** e = environ; *e != nullptr; ++e)
    {
        if (strncmp(*e, "KAVEX_TEST_RUNNER_", 18) == 0 || strncmp(*e, "KAVEX_LOG_FILE=", 15) == 0)
            continue;
        // The given entries replace those of the same name.
        bool replaced = false;
        for (const std::string& entry : environment)
        {
            const size_t nameLength = entry.find('=') + 1;
            replaced = replaced || strncmp(*e, entry.c_str(), nameLength) == 0;
        }
        if (!replaced)
            envp.push_back(*e);
    }
    for (const std::string& entry : environment)
        envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    const std::string errPath = MakeTempPath(".err");
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);

    pid_t pid;
    int spawned = posix_spawn(&pid, self, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned == 0)
    {
        char buffer[4096];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof(buffer))) > 0)
            run.out.append(buffer, n);
        int status = 0;
        waitpid(pid, &status, 0);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    close(pipeFds[0]);
    run.err = Testing::ReadWholeFile(errPath);
    unlink(errPath.c_str());
    unlink(errPath.substr(0, errPath.size() - 4).c_str());
    return run;
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The status word printed on the line of the given test.
std::string StatusOf(const std::string& out, const std::string& suite, const std::string& test)
{
    const std::string head = "[" + suite + "]";
    for (size_t pos = out.find(head); pos != std::string::npos; pos = out.find(head, pos + 1))
    {
        size_t end = out.find('\n', pos);
        std::string line = out.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        size_t nameStart = line.find_first_not_of(' ', head.size());
        if (nameStart == std::string::npos || line.compare(nameStart, test.size(), test) != 0 ||
            (line.size() > nameStart + test.size() && line[nameStart + test.size()] != ' '))
            continue;
        size_t status = line.find_first_not_of(' ', nameStart + test.size());
        if (status == std::string::npos)
            return "";
        return line.substr(status, 4);
    }
    return "<not run>";
}

std::string MakeTempFolder()
{
    char path[] = "/tmp/kavex-home-XXXXXX";
    return mkdtemp(path) != nullptr ? std::string(path) : std::string("/tmp");
}

void RemoveTree(const std::string& path)
{
    const std::string command = "rm -rf -- '" + path + "'";
    if (path.compare(0, 16, "/tmp/kavex-home-") == 0 && path.find('\'') == std::string::npos)
        (void)system(command.c_str());
}

// The automation report's results by test name; a line that is not valid
// JSON is kept under "<invalid>".
std::map<std::string, std::string> AutomationResults(const std::string& out)
{
    std::map<std::string, std::string> results;
    const std::string head = "Test Result:";
    for (size_t pos = out.find(head); pos != std::string::npos; pos = out.find(head, pos + 1))
    {
        const size_t end = out.find('\n', pos);
        const std::string json = out.substr(pos + head.size(), end - pos - head.size());
        rapidjson::Document document;
        document.Parse(json.c_str());
        if (document.HasParseError() || !document.IsObject() || !document.HasMember("name") ||
            !document["name"].IsString())
            results["<invalid>"] = json;
        else if (strncmp(document["name"].GetString(), "Testing.", 8) != 0) // the catalogue's checks of suite names
            results[document["name"].GetString()] = json;
    }
    return results;
}

// "[Suite] Name" of every test a listing prints. Names are taken to end at
// the line's end: a case name that holds a line break is cut there.
std::multiset<std::string> ListedNames(const std::string& out)
{
    std::multiset<std::string> names;
    for (size_t pos = out.find("\n\t["); pos != std::string::npos; pos = out.find("\n\t[", pos + 1))
    {
        const size_t end = out.find('\n', pos + 1);
        names.insert(out.substr(pos + 2, end == std::string::npos ? std::string::npos : end - pos - 2));
    }
    return names;
}

// "[Suite] Name" of every test a console run prints a result line for: the
// suite column is padded by at least two spaces and the name by four, while
// the summary of ignored tests puts a single space after the bracket.
std::multiset<std::string> RunNames(const std::string& out)
{
    std::multiset<std::string> names;
    for (size_t pos = out.find("\n["); pos != std::string::npos; pos = out.find("\n[", pos + 1))
    {
        const size_t close = out.find(']', pos);
        const size_t end = out.find('\n', pos + 1);
        if (close == std::string::npos || close > end || out.compare(close + 1, 2, "  ") != 0)
            continue;
        const size_t nameStart = out.find_first_not_of(' ', close + 1);
        const size_t nameEnd = std::min(out.find("    ", nameStart), end);
        names.insert(out.substr(pos + 1, close - pos) + " " + out.substr(nameStart, nameEnd - nameStart));
    }
    return names;
}

// Prints what only one side has, so that a failure names the tests.
void PrintDifference(const char* side, const std::multiset<std::string>& a, const std::multiset<std::string>& b)
{
    std::vector<std::string> only;
    std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only));
    for (size_t i = 0; i < only.size() && i < 20; ++i)
        printf("only %s: %s\n", side, only[i].c_str());
}

const std::vector<std::string> kRunFixtureUnitTests = {
    "-batchmode", "-logfile", "-", "-runNativeTests", "RunnerFixture", "WithoutSuite", "-nativeTestsCategory", "unit"};
} // namespace

INTEGRATION_TEST_SUITE(NativeTestRunner)
{
    TEST(RunningFixtures_ReportsEachTestsOutcome)
    {
        PlayerRun run = RunPlayer(kRunFixtureUnitTests);
#if !defined(__SANITIZE_THREAD__)
        // The thread sanitizer counts the crash recovery (the test
        // framework jumps out of its signal handler and goes on) as calls
        // that are unsafe inside a signal handler, and ends the player with
        // its own exit status instead of the runner's. Every outcome below
        // is still checked.
        CHECK_EQUAL(1, run.status);
#endif

        struct Expectation
        {
            const char* test;
            const char* status;
        };
        const Expectation expectations[] = {
            {"Passes", "PASS"},
            {"FailsCheckEqual", "FAIL"},
            {"FailsSameCheckTwice", "FAIL"},
            {"Crashes", "FAIL"},
            {"RunsAfterCrash", "PASS"},
            {"LogsUnexpectedError", "FAIL"},
            {"AnnouncesAndLogs", "PASS"},
            {"AnnouncesErrorThatNeverComes", "FAIL"},
            {"AllowsLogMessages", "PASS"},
            {"PrintsWithoutFullOutput", "PASS"},
            {"ComparesValues(1, 2)", "PASS"},
            {"ComparesValues(Named)", "PASS"},
            {"ComparesValues(6, 5)", "FAIL"},
            {"DISABLED_NotRun", "<not run>"},
            {"KnownToFail", "<not run>"},
        };
        for (const Expectation& e : expectations)
            CHECK_EQUAL(e.status, StatusOf(run.out, "RunnerFixture", e.test));
        CHECK_EQUAL("FAIL", StatusOf(run.out, "DefaultSuite", "WithoutSuite"));
        // A test with full log output prints its lines between its name and
        // its status.
        CHECK_EQUAL("line", StatusOf(run.out, "RunnerFixture", "PrintsWithFullOutput"));
        CHECK(Contains(run.out, "line shown on the console\nPASS("));
    }

    TEST(RunningFixtures_PrintsFailureDetails)
    {
        PlayerRun run = RunPlayer(kRunFixtureUnitTests);

        // A failed check names its text, file and line, then the source lines
        // around it with the failing one marked.
        CHECK(Contains(run.out, "\tCHECK FAILURE: Expected 1 but was 2 (Runtime/Testing/RunnerFixtureTests.cpp:"));
        CHECK(Contains(run.out, "CHECK_EQUAL(1, 2);\n"));
        CHECK(Contains(run.out, "\t\t=>"));
        // The same check failing twice is reported once.
        CHECK_EQUAL(1, Testing::CountOccurrences(run.out, "CHECK(i < 0);\n\t\t"));
        CHECK(Contains(run.out, "Unhandled exception: test crashed"));
        CHECK(Contains(run.out, "\tUNEXPECTED Error: fixture error"));
        CHECK(Contains(run.out, "\tEXPECTED Error: \n"));
        CHECK(Contains(run.out, "DOES NOT HAVE AN ASSOCIATED SUITE, PLEASE USE A SPECIFIC SUITE"));
        CHECK(!Contains(run.out, "announced line"));
        CHECK(!Contains(run.out, "line kept off the console"));
        CHECK_EQUAL(1, Testing::CountOccurrences(run.out, "line shown on the console\n"));

        CHECK(Contains(run.out, "\n2 tests were IGNORED!\n"));
        CHECK(Contains(run.out, "[RunnerFixture] DISABLED_NotRun: No reason given\n"));
        CHECK(Contains(run.out, "[RunnerFixture] KnownToFail: fails on purpose (case 1234)\n"));
        CHECK_EQUAL(1, Testing::CountOccurrences(run.out, "\tFAILED: FailsCheckEqual [RunnerFixture]\n"));
        CHECK(Contains(run.out, "Ran 15 tests with 7 failures in "));
        CHECK(Contains(run.out, "\n7 failures!\nRunning NativeTests: Completed!\n"));
    }

    TEST(LogFileDash_WritesEveryLineOnceToStandardOutput)
    {
        PlayerRun run = RunPlayer(kRunFixtureUnitTests);
        CHECK_EQUAL(1, Testing::CountOccurrences(run.out, "Running NativeTests\n"));
        CHECK_EQUAL(1, Testing::CountOccurrences(run.out, "RunsAfterCrash"));
        CHECK_EQUAL(1, Testing::CountOccurrences(run.out, "Running NativeTests: Completed!\n"));
        CHECK_EQUAL(1, Testing::CountOccurrences(run.out, "--------- unit Tests:\n"));
    }

    TEST(LogFile_SendsConsoleToTheFileAndEchoesToStandardOutput)
    {
        const std::string logPath = MakeTempPath(".log");
        PlayerRun run = RunPlayer({"-batchmode", "-logfile", logPath, "-runNativeTests", "RunnerFixture.Passes",
                                   "-nativeTestsCategory", "unit"});
        const std::string log = Testing::ReadWholeFile(logPath);
        unlink(logPath.c_str());
        unlink(logPath.substr(0, logPath.size() - 4).c_str());

        CHECK_EQUAL(0, run.status);
        CHECK_EQUAL(1, Testing::CountOccurrences(log, "All OK\n"));
        CHECK_EQUAL(1, Testing::CountOccurrences(run.out, "All OK\n"));
    }

    TEST(NoMatchingTest_RunsNothingAndSucceeds)
    {
        PlayerRun run = RunPlayer({"-batchmode", "-logfile", "-", "-runNativeTests", "NoSuchTestAnywhere"});
        CHECK_EQUAL(0, run.status);
        CHECK_EQUAL(5, Testing::CountOccurrences(run.out, "Ran 0 tests with 0 failures"));
        CHECK(Contains(run.out, "All OK\n"));
    }

    TEST(ExecutionCount_RepeatsEveryPass)
    {
        struct Case
        {
            const char* count;
            const char* finalLine;
        };
        const Case cases[] = {{"3", "\n3 failures!\n"}, {"0", "\n1 failures!\n"}, {"many", "\n1 failures!\n"}};
        for (const Case& c : cases)
        {
            PlayerRun run =
                RunPlayer({"-batchmode", "-logfile", "-", "-runNativeTests", "RunnerFixture.FailsCheckEqual",
                           "-nativeTestsCategory", "unit", "-executioncount", c.count});
            CHECK_EQUAL(1, run.status);
            CHECK(Contains(run.out, c.finalLine));
        }
    }

    TEST(Categories_SelectPassesAndPrefixes)
    {
        // A name pattern widens the passes to all five categories.
        PlayerRun run = RunPlayer({"-batchmode", "-logfile", "-", "-runNativeTests", "RunnerFixturePerformance"});
        CHECK_EQUAL(0, run.status);
        const char* headers[] = {
            "--------- unit Tests:", "--------- integration Tests:", "--------- performance Tests:",
            "--------- stress Tests:", "--------- regression Tests:"};
        size_t last = 0;
        for (const char* header : headers)
        {
            size_t at = run.out.find(header);
            CHECK(at != std::string::npos && at >= last);
            last = at == std::string::npos ? last : at;
        }
        CHECK_EQUAL("PASS", StatusOf(run.out, "RunnerFixturePerformance", "Passes"));

        // A category prefix, as typed in the header, lower-cased when matched.
        PlayerRun prefix = RunPlayer(
            {"-batchmode", "-logfile", "-", "-runNativeTests", "RunnerFixture", "-nativeTestsCategory", "Perf"});
        CHECK_EQUAL(0, prefix.status);
        CHECK(Contains(prefix.out, "--------- Perf Tests:\n"));
        CHECK(Contains(prefix.out, "Ran 1 tests with 0 failures"));
    }
}

// The listing and the shards of a selection.
INTEGRATION_TEST_SUITE(NativeTestRunnerListings)
{
    TEST(List_PrintsFilesAndTestsWithoutRunningThem)
    {
        // The suite part alone: the catalogue's own checks have cases named
        // after the fixture suites.
        PlayerRun run =
            RunPlayer({"-listNativeTests", "RunnerFixture.", "-nativeTestsCategory", "unit", "integration"});
        CHECK_EQUAL(0, run.status);
        CHECK(Contains(run.out, "--------- unit Tests:\n  Runtime/Testing/RunnerFixtureTests.cpp\n"
                                "\t[RunnerFixture] Passes\n\t[RunnerFixture] FailsCheckEqual\n"));
        CHECK(Contains(run.out, "--------- integration Tests:\n  Runtime/Testing/RunnerFixtureTests.cpp\n"
                                "\t[RunnerFixtureIntegration] Passes\n1 test\n"));
        // Parametric cases are listed by their case names, after the
        // file's plain tests; disabled tests are not listed.
        CHECK(Contains(run.out, "\t[RunnerFixture] PrintsWithFullOutput\n\t[RunnerFixture] ComparesValues(1, 2)\n"
                                "\t[RunnerFixture] ComparesValues(Named)\n\t[RunnerFixture] ComparesValues(6, 5)\n"));
        CHECK(!Contains(run.out, "DISABLED_NotRun"));
        CHECK(Contains(run.out, "\n14 tests\n"));
        CHECK(!Contains(run.out, "Running NativeTests"));

        // Without patterns the default passes leave out performance and stress.
        PlayerRun defaults = RunPlayer({"-listNativeTests", "-nativeTestsCategory"}, {});
        PlayerRun all = RunPlayer({"-listNativeTests"}, {});
        CHECK_EQUAL(0, all.status);
        CHECK(Contains(all.out, "--------- unit Tests:"));
        CHECK(Contains(all.out, "--------- integration Tests:"));
        CHECK(Contains(all.out, "--------- regression Tests:"));
        CHECK(!Contains(all.out, "--------- performance Tests:"));
        CHECK(!Contains(all.out, "--------- stress Tests:"));
        CHECK(!Contains(all.out, "\t[RunnerFixture"));
        CHECK_EQUAL(all.out, defaults.out);
    }

    TEST(List_NamesTheTestsTheRunRuns_InTheFixtureCatalogue)
    {
        // Plain, parametric (named and unnamed cases), failing, crashing,
        // disabled and known-to-fail tests.
        PlayerRun list = RunPlayer({"-listNativeTests", "RunnerFixture", "-nativeTestsCategory", "unit"});
        PlayerRun run = RunPlayer(kRunFixtureUnitTests);
        const std::multiset<std::string> listed = ListedNames(list.out);
        std::multiset<std::string> ran = RunNames(run.out);
        ran.erase("[DefaultSuite] WithoutSuite"); // the stand-in the run makes; the listing names no test without suite
        CHECK_EQUAL(14u, listed.size());
        CHECK_EQUAL(1u, listed.count("[RunnerFixture] ComparesValues(Named)"));
        CHECK(listed == ran);
        PrintDifference("listed", listed, ran);
        PrintDifference("run", ran, listed);
    }

    TEST(List_NamesEveryTestOfTheCatalogueThatARunSelects)
    {
        // This process runs tests, so its list holds every parametric case;
        // a listing in a fresh process must name the same tests, once each.
        const char* fixtures = getenv("KAVEX_TEST_RUNNER_FIXTURES");
        const std::string fixturesEntry = std::string("KAVEX_TEST_RUNNER_FIXTURES=") + (fixtures ? fixtures : "0");
        PlayerRun list = RunPlayer(
            {"-listNativeTests", "-nativeTestsCategory", "unit", "integration", "performance", "stress", "regression"},
            {fixturesEntry});
        CHECK_EQUAL(0, list.status);

        // Each test as the listing prints it, line breaks of case names
        // included.
        std::map<std::string, int> selected;
        size_t selectedCount = 0, parametric = 0;
        Testing::TestFilter filter{std::vector<core::string>(), std::vector<core::string>()};
        for (UnitTest::Test* test = UnitTest::Test::GetTestList().GetHead(); test != nullptr; test = test->m_nextTest)
        {
            if (dynamic_cast<Testing::NoCategoryTest*>(test) != nullptr || !filter(test))
                continue;
            ++selected[std::string("\n\t[") + test->m_details.suiteName + "] " + test->m_details.testName + "\n"];
            ++selectedCount;
            parametric += strchr(test->m_details.testName, '(') != nullptr;
        }
        CHECK(parametric > 100);
        CHECK_EQUAL(static_cast<int>(selectedCount), Testing::CountOccurrences(list.out, "\n\t["));
        int mismatches = 0;
        for (const auto& entry : selected)
        {
            const int listed = Testing::CountOccurrences(list.out, entry.first);
            if (listed != entry.second && ++mismatches <= 20)
                printf("listed %d times, selected %d times:%s", listed, entry.second, entry.first.c_str());
        }
        CHECK_EQUAL(0, mismatches);
    }

    TEST(Shards_SplitTheListingBySuite_WithoutOverlapOrGaps)
    {
        const std::vector<std::string> listing = {"-listNativeTests", "-nativeTestsCategory", "unit", "integration"};
        PlayerRun whole = RunPlayer(listing);
        CHECK_EQUAL(0, whole.status);
        const std::multiset<std::string> all = ListedNames(whole.out);
        const int kShards = 3;
        std::multiset<std::string> joined;
        std::map<std::string, int> shardOfSuite;
        int suitesInTwoShards = 0;
        for (int shard = 1; shard <= kShards; ++shard)
        {
            std::vector<std::string> arguments = listing;
            arguments.push_back("-nativeTestsShard");
            arguments.push_back(std::to_string(shard) + "/" + std::to_string(kShards));
            PlayerRun part = RunPlayer(arguments);
            CHECK_EQUAL(0, part.status);
            const std::multiset<std::string> names = ListedNames(part.out);
            CHECK(!names.empty());
            for (const std::string& name : names)
            {
                const std::string suite = name.substr(0, name.find(']') + 1);
                const auto found = shardOfSuite.emplace(suite, shard);
                suitesInTwoShards += found.first->second != shard;
            }
            joined.insert(names.begin(), names.end());
        }
        CHECK_EQUAL(0, suitesInTwoShards);
        CHECK(joined == all);
        PrintDifference("in the whole listing", all, joined);
        PrintDifference("in the shards", joined, all);
    }

    TEST(Shard_RunsOnlyTheSuitesOfItsShard)
    {
        const int kShards = 4;
        const int own = Testing::TestFilter::ShardOfSuite("RunnerFixture", kShards);
        const int other = own % kShards + 1;
        PlayerRun mine =
            RunPlayer({"-batchmode", "-logfile", "-", "-runNativeTests", "RunnerFixture.Passes", "-nativeTestsCategory",
                       "unit", "-nativeTestsShard", std::to_string(own) + "/" + std::to_string(kShards)});
        CHECK_EQUAL(0, mine.status);
        CHECK(Contains(mine.out, "Ran 1 tests with 0 failures"));
        PlayerRun theirs =
            RunPlayer({"-batchmode", "-logfile", "-", "-runNativeTests", "RunnerFixture.Passes", "-nativeTestsCategory",
                       "unit", "-nativeTestsShard", std::to_string(other) + "/" + std::to_string(kShards)});
        CHECK_EQUAL(0, theirs.status);
        CHECK(Contains(theirs.out, "Ran 0 tests with 0 failures"));
    }

    TEST(Shard_MalformedValue_ExitsWith1AndSaysWhatItTakes)
    {
        const char* const values[] = {"0/3", "4/3", "1/0", "1/65", "x/3", "1/3x", "/3", "1/", "-1/3", "1", ""};
        for (const char* value : values)
        {
            PlayerRun run = RunPlayer({"-listNativeTests", "-nativeTestsShard", value});
            CHECK_EQUAL(1, run.status);
            CHECK(Contains(run.out, std::string("-nativeTestsShard takes <index>/<count>")));
            CHECK(!Contains(run.out, "\n\t["));
        }
    }
}

// What the runner reports beyond test results: start-up failures, the
// automation report and the logs.
INTEGRATION_TEST_SUITE(NativeTestRunnerReports)
{
    TEST(EngineStartFailure_ExitsWith255)
    {
        PlayerRun run = RunPlayer({"-batchmode", "-logfile", "-", "-runNativeTests", "RunnerFixture.Passes"},
                                  {"KAVEX_TEST_RUNNER_FIXTURES=1", "KAVEX_TEST_RUNNER_FAIL_ENGINE=1"});
        CHECK_EQUAL(255, run.status);
        CHECK(Contains(run.err, "Failed to initialize engine (no graphics)!\n"));
        CHECK(!Contains(run.out, "Ran "));
    }

    TEST(WithoutTestOptions_PlayerLooksForItsDataFolder)
    {
        // The build puts a data folder beside the player: a second name of
        // the executable in a folder of its own has none beside it.
        char self[4096];
        const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
        CHECK(length > 0);
        if (length <= 0)
            return;
        const std::string executable(self, static_cast<size_t>(length));
        std::string folder = executable.substr(0, executable.rfind('/')) + "/runner-no-data-XXXXXX";
        CHECK(mkdtemp(&folder[0]) != nullptr);
        const std::string alone = folder + "/KavexPlayer";
        CHECK_EQUAL(0, link(executable.c_str(), alone.c_str()));

        PlayerRun run = RunPlayer({"-batchmode"}, {}, alone);
        unlink(alone.c_str());
        rmdir(folder.c_str());
        CHECK_EQUAL(1, run.status);
        CHECK_EQUAL("Failed to locate data folder\n", run.out);
    }

    TEST(Automated_LogsOneValidJsonResultPerTest)
    {
        PlayerRun run =
            RunPlayer({"-batchmode", "-logfile", "-", "-automated", "-runNativeTests", "AutomationFixture"});
        CHECK_EQUAL(1, run.status);
        CHECK(Contains(run.out, "\nTest configuration:\n  DEBUGMODE: 0\n  KAVEX_RELEASE: 1\n"));
        CHECK(Contains(run.out, "  SUPPORT_THREADS: 1\n\nTest initialization time: "));
        CHECK(Contains(run.out, "Starting Test:AutomationFixture.Passes\n"));
        CHECK(Contains(run.out, "\nAll Tests Finished\n"));
        CHECK(!Contains(run.out, "PASS("));

        std::map<std::string, std::string> results = AutomationResults(run.out);
        CHECK_EQUAL(3u, results.size());
        CHECK_EQUAL(0u, results.count("<invalid>"));

        struct Case
        {
            const char* name;
            int state;
        };
        const Case cases[] = {{"AutomationFixture.Passes", 1},
                              {"AutomationFixture.FailsWithAwkwardText", 2},
                              {"AutomationFixturePerformance.ReportsProperties", 1}};
        rapidjson::Document documents[3];
        for (int i = 0; i < 3; ++i)
        {
            documents[i].Parse(results[cases[i].name].c_str());
            CHECK(!documents[i].HasParseError() && documents[i].IsObject());
            if (documents[i].HasParseError() || !documents[i].IsObject())
                return;
            CHECK_EQUAL(cases[i].state, documents[i]["state"].GetInt());
            CHECK(documents[i]["results"].IsArray() && documents[i]["results"].Empty());
            CHECK(documents[i]["time"].IsInt());
        }
        CHECK_EQUAL("", std::string(documents[0]["message"].GetString()));
        // The failures' texts, in order, as they were logged.
        const std::string message = documents[1]["message"].GetString();
        CHECK_EQUAL(0u, message.find("CHECK FAILURE: false && \"quote \\\" backslash \\\\ end\"\n\t("));
        CHECK(Contains(message, "UNEXPECTED Error: line one\nline \"two\"\n"));

        // A passing performance test's message is its performance document.
        rapidjson::Document performance;
        performance.Parse(documents[2]["message"].GetString());
        CHECK(!performance.HasParseError() && performance.IsObject());
        if (performance.HasParseError() || !performance.IsObject())
            return;
        CHECK_EQUAL("performance-data", std::string(performance["type"].GetString()));
        CHECK_EQUAL("AutomationFixturePerformance", std::string(performance["test-area"].GetString()));
        CHECK(performance["system-info"]["os"].IsString());
        CHECK(performance["editor-info"]["revision"].IsString());
        const rapidjson::Value& groups = performance["sample-groups"];
        CHECK_EQUAL(4u, groups.Size());
        if (groups.Size() != 4)
            return;
        const char* names[] = {"TotalTime", "Infinite", "Note", "Ratio"};
        for (unsigned i = 0; i < 4; ++i)
        {
            CHECK_EQUAL(names[i], std::string(groups[i]["name"].GetString()));
            CHECK_EQUAL(1u, groups[i]["samples"].Size());
        }
        CHECK(groups[0]["samples"][0].IsUint());
        CHECK_EQUAL("inf", std::string(groups[1]["samples"][0].GetString()));
        CHECK_EQUAL("a \"quoted\" text", std::string(groups[2]["samples"][0].GetString()));
        CHECK_EQUAL(1.5, groups[3]["samples"][0].GetDouble());
    }

    TEST(Automated_DontReportPerformanceData_LeavesTheMessageEmpty)
    {
        PlayerRun run = RunPlayer({"-batchmode", "-logfile", "-", "-automated", "-dontReportPerformanceData",
                                   "-runNativeTests", "AutomationFixturePerformance"});
        CHECK_EQUAL(0, run.status);
        std::map<std::string, std::string> results = AutomationResults(run.out);
        CHECK_EQUAL(1u, results.size());
        rapidjson::Document document;
        document.Parse(results["AutomationFixturePerformance.ReportsProperties"].c_str());
        CHECK(!document.HasParseError() && document.IsObject() && document.HasMember("message"));
        if (!document.HasParseError() && document.IsObject() && document.HasMember("message"))
            CHECK_EQUAL("", std::string(document["message"].GetString()));
    }

    TEST(PlayerLog_GoesUnderHomeOrToKavexLogFile)
    {
        const std::string home = MakeTempFolder();
        const std::vector<std::string> arguments = {"-batchmode", "-runNativeTests", "RunnerFixture.Passes",
                                                    "-nativeTestsCategory", "unit"};
        PlayerRun run = RunPlayer(arguments, {"KAVEX_TEST_RUNNER_FIXTURES=1", "KAVEX_TEST_RUNNER_USE_PLAYER_LOG=1",
                                              "HOME=" + home, "XDG_CONFIG_HOME="});
        const std::string log = Testing::ReadWholeFile(home + "/.config/kavex3d/Player.log");
        CHECK_EQUAL(0, run.status);
        CHECK_EQUAL(1, Testing::CountOccurrences(log, "All OK\n"));
        // The runner echoes its lines to the standard output it started with.
        CHECK_EQUAL(1, Testing::CountOccurrences(run.out, "All OK\n"));
        CHECK_EQUAL("", run.err);

        const std::string custom = home + "/custom.log";
        PlayerRun customRun =
            RunPlayer(arguments, {"KAVEX_TEST_RUNNER_FIXTURES=1", "KAVEX_TEST_RUNNER_USE_PLAYER_LOG=1", "HOME=" + home,
                                  "XDG_CONFIG_HOME=", "KAVEX_LOG_FILE=" + custom});
        CHECK_EQUAL(0, customRun.status);
        CHECK_EQUAL(1, Testing::CountOccurrences(Testing::ReadWholeFile(custom), "All OK\n"));
        RemoveTree(home);
    }

    TEST(UnopenableOrUnwritableLogs_ReportOnceAndKeepLoggingToStandardOutput)
    {
        struct Case
        {
            const char* what;
            std::vector<std::string> arguments;
            std::vector<std::string> environment;
            std::string report;
        };
        const std::vector<std::string> tests = {"-runNativeTests", "RunnerFixture.Passes", "-nativeTestsCategory",
                                                "unit"};
        // A config folder whose Player.log takes nothing, as on a full disk.
        const std::string fullConfig = MakeTempFolder();
        mkdir((fullConfig + "/kavex3d").c_str(), 0700);
        const std::string fullLog = fullConfig + "/kavex3d/Player.log";
        CHECK_EQUAL(0, symlink("/dev/full", fullLog.c_str()));
        const std::string noEntry = std::string(" (") + strerror(ENOENT) + ")";
        const std::string noSpace = std::string(" (") + strerror(ENOSPC) + "); logging to standard output.\n";
        const Case cases[] = {
            {"player log without a home folder",
             {"-batchmode"},
             {"KAVEX_TEST_RUNNER_USE_PLAYER_LOG=1", "HOME=", "XDG_CONFIG_HOME="},
             "Failed to open the player log '' (no HOME or XDG_CONFIG_HOME to hold it)"},
            {"player log in an unwritable folder",
             {"-batchmode"},
             {"KAVEX_TEST_RUNNER_USE_PLAYER_LOG=1", "HOME=/proc/self/no-such-home", "XDG_CONFIG_HOME="},
             "Failed to open the player log '/proc/self/no-such-home/.config/kavex3d/Player.log'" + noEntry},
            {"player log on a full disk",
             {"-batchmode"},
             {"KAVEX_TEST_RUNNER_USE_PLAYER_LOG=1", "HOME=", "XDG_CONFIG_HOME=" + fullConfig},
             "Failed to write the log file '" + fullLog + "'" + noSpace},
            {"logfile",
             {"-batchmode", "-logfile", "/proc/self/no-such-folder/x.log"},
             {},
             "Failed to open the log file '/proc/self/no-such-folder/x.log'" + noEntry},
            {"logfile on a full disk",
             {"-batchmode", "-logfile", "/dev/full"},
             {},
             "Failed to write the log file '/dev/full'" + noSpace},
            {"cleanedLogFile",
             {"-batchmode", "-logfile", "-", "-cleanedLogFile", "/proc/self/no-such-folder/c.log"},
             {},
             "Failed to open the cleaned log file /proc/self/no-such-folder/c.log" + noEntry},
        };
        for (const Case& c : cases)
        {
            std::vector<std::string> arguments = c.arguments;
            arguments.insert(arguments.end(), tests.begin(), tests.end());
            std::vector<std::string> environment = c.environment;
            environment.push_back("KAVEX_TEST_RUNNER_FIXTURES=1");
            PlayerRun run = RunPlayer(arguments, environment);
            CHECK_EQUAL(0, run.status);
            CHECK_EQUAL(1, Testing::CountOccurrences(run.err, c.report));
            CHECK_EQUAL(1, Testing::CountOccurrences(run.out, "All OK\n"));
            CHECK_EQUAL(1, Testing::CountOccurrences(run.out, "Running NativeTests: Completed!\n"));
            // The report is the one failure on standard error.
            CHECK_EQUAL(1, Testing::CountOccurrences(run.err, "Failed to "));
            if (Testing::CountOccurrences(run.out, "All OK\n") != 1 ||
                Testing::CountOccurrences(run.err, c.report) != 1)
                printf("%s: %s\nstderr: %s\n", c.what, run.out.c_str(), run.err.c_str());
        }
        RemoveTree(fullConfig);
    }

    TEST(CleanedLogFile_GetsTheShortFormOfEveryEntry)
    {
        const std::string home = MakeTempFolder();
        const std::string cleaned = home + "/cleaned.log";
        PlayerRun run = RunPlayer({"-batchmode", "-logfile", "-", "-cleanedLogFile", cleaned, "-runNativeTests",
                                   "RunnerFixture.LogsUnexpectedError", "-nativeTestsCategory", "unit"});
        CHECK_EQUAL(1, run.status);
        const std::string log = Testing::ReadWholeFile(cleaned);
        CHECK(Contains(log, "fixture error\n\n"));
        CHECK(!Contains(log, "Filename:"));
        RemoveTree(home);
    }
}

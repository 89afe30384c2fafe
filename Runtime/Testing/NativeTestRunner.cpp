#include "Runtime/Testing/NativeTestRunner.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <unistd.h>

#include <UnitTest++/Test.h>
#include <UnitTest++/TestList.h>
#include <UnitTest++/TestRunner.h>

#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Testing/NativeTest.h"
#include "Runtime/Testing/NativeTestReporter.h"
#include "Runtime/Testing/ParametricTest.h"
#include "Runtime/Testing/TestFilter.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/Word.h"

namespace Testing
{
bool g_IsRunningNativeTests = false;
bool g_SuppressLogOutput = false;

NativeTestEngineHooks& GetNativeTestEngineHooks()
{
    static NativeTestEngineHooks hooks;
    return hooks;
}

namespace
{
Mutex& GetLogEntryMutex()
{
    static Mutex* mutex = new Mutex(); // outlives every thread that may log at exit
    return *mutex;
}

double MonotonicSeconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec * 1e-9;
}

// Substitutes for tests registered without a category. They are made once
// per process and stay at the end of the test list, so that every later
// pass and execution finds them again and no pass reaches a freed test.
std::set<const UnitTest::Test*>& SubstitutedTests()
{
    static std::set<const UnitTest::Test*> tests;
    return tests;
}

void AddSubstitutesForTestsWithoutCategory(const TestFilter& filter)
{
    std::vector<UnitTest::Test*> substitutes;
    for (UnitTest::Test* test = UnitTest::Test::GetTestList().GetHead(); test != nullptr; test = test->m_nextTest)
    {
        const char* category = GetTestCategory(test);
        if ((category != nullptr && category[0] != '\0') || !filter.Filter(test))
            continue;
        if (!SubstitutedTests().insert(test).second)
            continue;
        substitutes.push_back(new NoCategoryTest(test->m_details.testName, test->m_details.suiteName,
                                                 test->m_details.filename, test->m_details.lineNumber));
    }
    for (UnitTest::Test* substitute : substitutes)
        UnitTest::Test::GetTestList().Add(substitute);
}

// The framework calls its predicate through a const reference.
struct FilterPredicate
{
    TestFilter* filter;
    bool operator()(const UnitTest::Test* test) const { return (*filter)(test); }
};

bool WantsPerformanceData(const TestFilter& filter)
{
    if (HasARGV("dontReportPerformanceData"))
        return false;
    if (filter.categories.empty())
        return true;
    for (const core::string& category : filter.categories)
        if (BeginsWith("performance", category.c_str()))
            return true;
    return false;
}

int ParseExecutionCount()
{
    core::string value = GetFirstValueForARGV("executioncount");
    if (value.empty())
        return 1;
    char* end = nullptr;
    long count = strtol(value.c_str(), &end, 10);
    if (end == value.c_str() || *end != '\0' || count < 1)
        return 1;
    return count > INT_MAX ? INT_MAX : static_cast<int>(count);
}

void ListTests(TestFilter& filter, const std::vector<core::string>& categories)
{
    for (const core::string& category : categories)
    {
        printf_console("--------- %s Tests:\n", category.c_str());
        filter.disabledTests.clear();
        filter.SetCategory(category);

        // Files in the order of their first test in the list, each with its
        // selected tests in list order: one pass over the list, which holds
        // every parametric case.
        std::vector<const char*> files;
        std::map<core::string, std::vector<const UnitTest::Test*>> selectedByFile;
        for (UnitTest::Test* test = UnitTest::Test::GetTestList().GetHead(); test != nullptr; test = test->m_nextTest)
        {
            auto found = selectedByFile.find(core::string(test->m_details.filename));
            if (found == selectedByFile.end())
            {
                found = selectedByFile.emplace(core::string(test->m_details.filename),
                                               std::vector<const UnitTest::Test*>())
                            .first;
                files.push_back(test->m_details.filename);
            }
            if (filter(test))
                found->second.push_back(test);
        }

        int count = 0;
        for (const char* file : files)
        {
            const std::vector<const UnitTest::Test*>& selected = selectedByFile[core::string(file)];
            if (selected.empty())
                continue;
            printf_console("  %s\n", file);
            for (const UnitTest::Test* test : selected)
                printf_console("\t[%s] %s\n", test->m_details.suiteName, test->m_details.testName);
            count += static_cast<int>(selected.size());
        }
        printf_console("%i test%s\n", count, count == 1 ? "" : "s");
    }
}

[[noreturn]] void FailStartup(const char* message)
{
    fputs(message, stderr);
    fflush(stderr);
    exit(-1);
}

void LogAutomatedConfiguration(double startTime)
{
    char block[1024];
    snprintf(block, sizeof(block),
             "\nTest configuration:\n"
             "  DEBUGMODE: %d\n  KAVEX_RELEASE: %d\n  KAVEX_DEVELOPER_BUILD: %d\n  KAVEX_EXTERNAL_TOOL: %d\n"
             "  ENABLE_PROFILER: %d\n  ENABLE_PLAYERCONNECTION: %d\n  ENABLE_UNIT_TESTS: %d\n"
             "  ENABLE_UNIT_TESTS_WITH_FAKES: %d\n  ENABLE_PERFORMANCE_TESTS: %d\n  ENABLE_ASSERTIONS: %d\n"
             "  ASSERT_SHOULD_BREAK: %d\n  USE_MEMORY_DEBUGGING: %d\n  SUPPORT_THREADS: %d\n"
             "\nTest initialization time: %f seconds.\n",
             0, 1, 1, 0, 1, 1, 1, 0, 1, ENABLE_ASSERTIONS, 0, 0, 1, MonotonicSeconds() - startTime);
    DebugStringToFile(block, 0, __FILE__, __LINE__, kLogFlagLog);
}

void RunAllCategories(TestFilter& filter, const std::vector<core::string>& categories, double startTime)
{
    NativeTestEngineHooks& hooks = GetNativeTestEngineHooks();

    printf_console("Running NativeTests\n");
    g_SuppressLogOutput = true;

    char cwd[4096] = "";
    if (getcwd(cwd, sizeof(cwd)) == nullptr)
        cwd[0] = '\0';
    core::string contentsFolder(cwd);
    contentsFolder += "/Contents";
    core::string dataFolder = hooks.selectDataFolder != nullptr ? hooks.selectDataFolder() : core::string();
    if (dataFolder.empty())
        dataFolder = contentsFolder;
    if (hooks.selectDataFolder != nullptr && chdir(dataFolder.c_str()) == 0 && getcwd(cwd, sizeof(cwd)) == nullptr)
        cwd[0] = '\0';
    printf_console("Running NativeTests:\n  Current folder: %s\n  Data folder: %s\n  Contents folder: %s\n", cwd,
                   dataFolder.c_str(), contentsFolder.c_str());

    SetIsBatchmode(true);
    if (hooks.prepareBatchMode != nullptr)
        hooks.prepareBatchMode(contentsFolder);

    printf_console("Running NativeTests: InitializeScripting\n");
    if (hooks.initializeScripting != nullptr && !hooks.initializeScripting())
        FailStartup("Failed to initialize the script runtime!\n");

    printf_console("Running NativeTests: InitializeEngineNoGraphics\n");
    if (hooks.initializeEngineNoGraphics != nullptr && !hooks.initializeEngineNoGraphics())
        FailStartup("Failed to initialize engine (no graphics)!\n");

    printf_console("Running NativeTests: Initializing PlayerLoadSettingsAndInput managers\n");
    if (hooks.createSettingsManagers != nullptr)
        hooks.createSettingsManagers();

    printf_console("Running NativeTests: InitializeEngineGraphics\n");
    if (hooks.initializeEngineGraphics != nullptr && !hooks.initializeEngineGraphics())
        FailStartup("Failed to initialize engine!\n");
    // The graphics initialisation creates the job system right after the
    // device; without one the runner creates it itself, so that the tests
    // have worker threads.
    const bool ownsJobSystem = !JobQueueCreated();
    if (ownsJobSystem)
        JobSystem::CreateJobSystem();

    printf_console("Running NativeTests: Initializing other managers\n");
    if (hooks.createOtherManagers != nullptr)
        hooks.createOtherManagers();
    if (hooks.loadBuiltinResources != nullptr)
        hooks.loadBuiltinResources();

    g_SuppressLogOutput = false;
    ParametricTestBase::CreateAllTestInstances();
    printf_console("Running NativeTests: Starting tests\n");

    const bool automated = HasARGV("automated");
    if (automated)
        LogAutomatedConfiguration(startTime);

    const bool summaryOnly = HasARGV("nativeTestsSummaryOnly");
    const int executionCount = ParseExecutionCount();

    int failures = 0;
    for (int execution = 0; execution < executionCount; ++execution)
    {
        for (const core::string& category : categories)
        {
            printf_console("--------- %s Tests:\n", category.c_str());
            filter.disabledTests.clear();
            filter.SetCategory(category);
            failures += RunNativeTests(summaryOnly, filter);
        }
    }

    if (failures != 0)
        printf_console("%i failures!\n", failures);
    else
        printf_console("All OK\n");
    printf_console("Running NativeTests: Completed!\n");
    if (automated)
        DebugStringToFile("All Tests Finished", 0, __FILE__, __LINE__, kLogFlagLog);

    g_SuppressLogOutput = true;
    if (hooks.cleanupEngine != nullptr)
        hooks.cleanupEngine();
    if (hooks.cleanupScripting != nullptr)
        hooks.cleanupScripting();
    if (ownsJobSystem && JobQueueCreated())
        JobSystem::DestroyJobSystem();
    if (hooks.shutdownInput != nullptr)
        hooks.shutdownInput();
    fflush(stdout);
    exit(failures != 0 ? 1 : 0);
}
} // namespace

int RunNativeTests(bool summaryOnly, TestFilter& filter)
{
    g_IsRunningNativeTests = true;
    SetLogEntryHandler(LogEntryHandlerForTests);

    int longestSuite = 0;
    int longestName = 0;
    for (UnitTest::Test* test = UnitTest::Test::GetTestList().GetHead(); test != nullptr; test = test->m_nextTest)
    {
        if (!filter.Filter(test))
            continue;
        longestSuite = std::max(longestSuite, static_cast<int>(strlen(test->m_details.suiteName)));
        longestName = std::max(longestName, static_cast<int>(strlen(test->m_details.testName)));
    }

    NativeTestReporter* reporter = nullptr;
    if (HasARGV("automated"))
        reporter = new AutomationTestReporter(WantsPerformanceData(filter));
    else
        reporter = new ConsoleTestReporter();
    g_TestReporter = reporter;
    reporter->SetSuiteColumnWidth(longestSuite + 4);
    reporter->SetStatusColumn(longestName + longestSuite + 8);
    reporter->SetSummaryOnly(summaryOnly);
    reporter->SetIntraTestHandler(PlatformSpecificIntraTestHandler);

    {
        UnitTest::TestRunner runner(*reporter);
        AddSubstitutesForTestsWithoutCategory(filter);
        FilterPredicate predicate = {&filter};
        reporter->BeginRecordingCodeCoverage();
        runner.RunTestsIf(UnitTest::Test::GetTestList(), nullptr, predicate, 0);
        reporter->EndRecordingCodeCoverage();
    }

    const int failed = reporter->GetFailedTestCount();
    reporter->ReportIgnoredTests(filter.disabledTests);
    g_TestReporter = nullptr;
    delete reporter;
    return failed;
}
} // namespace Testing

using namespace Testing;

void RunNativeTestsIfRequiredAndExit()
{
    const double startTime = MonotonicSeconds();
    const bool run = HasARGV("runNativeTests");
    const bool list = HasARGV("listNativeTests");
    if (!run && !list)
        return;

    g_IsRunningNativeTests = true;
    SetLogEntryHandler(LogEntryHandlerForTests);

    const std::vector<core::string> patterns = GetValuesForARGV(run ? "runNativeTests" : "listNativeTests");
    std::vector<core::string> categories = GetValuesForARGV("nativeTestsCategory");
    if (categories.empty())
    {
        for (const char* category : gAllTestCategories)
        {
            const bool widened = !patterns.empty();
            if (!widened && (category == kPerformanceTestCategory || category == kStressTestCategory))
                continue;
            categories.push_back(ToLower(core::string(category)));
        }
    }

    TestFilter filter(std::vector<core::string>(), patterns);
    if (HasARGV("nativeTestsShard"))
    {
        const core::string shard = GetFirstValueForARGV("nativeTestsShard");
        if (!filter.SetShard(shard))
        {
            printf_console("-nativeTestsShard takes <index>/<count> with 1 <= index <= count <= 64, not \"%s\"\n",
                           shard.c_str());
            fflush(stdout);
            exit(1);
        }
    }
    if (run)
        RunAllCategories(filter, categories, startTime);

    // A parametric test's cases are tests of their own only once its
    // instances exist; the listing names them as the run prints them.
    ParametricTestBase::CreateAllTestInstances();
    ListTests(filter, categories);
    fflush(stdout);
    exit(0);
}

static std::vector<core::string> NonEmpty(const std::vector<core::string>& texts)
{
    std::vector<core::string> result;
    for (const core::string& text : texts)
        if (!text.empty())
            result.push_back(text);
    return result;
}

int RunNativeTests(const core::string& category, const std::vector<core::string>& testNames)
{
    std::vector<core::string> categories;
    if (!category.empty())
        categories.push_back(category);
    TestFilter filter(categories, NonEmpty(testNames));
    return RunNativeTests(false, filter);
}

int RunNativeTests(const core::string& category, const core::string& testName)
{
    return RunNativeTests(category, std::vector<core::string>(1, testName));
}

int RunNativeTests(const core::string& testName)
{
    return RunNativeTests(GetFirstValueForARGV("nativeTestsCategory"), testName);
}

int RunNativeTests(const std::vector<core::string>& testNames)
{
    return RunNativeTests(GetFirstValueForARGV("nativeTestsCategory"), testNames);
}

int RunNativeTests()
{
    return RunNativeTests(GetFirstValueForARGV("nativeTestsCategory"), GetFirstValueForARGV("runNativeTests"));
}

bool IsRunningNativeTests()
{
    return g_IsRunningNativeTests;
}

bool IsNativeTestExpectingAssertionFailure(const char*)
{
    return false;
}

bool LogEntryHandlerForTests(LogType type, const char* format, va_list args)
{
    Mutex::AutoLock lock(GetLogEntryMutex());

    char stackBuffer[4096];
    va_list copy;
    va_copy(copy, args);
    int length = vsnprintf(stackBuffer, sizeof(stackBuffer), format, copy);
    va_end(copy);
    if (length < 0)
        length = 0;
    std::string heapBuffer;
    const char* message = stackBuffer;
    if (length >= static_cast<int>(sizeof(stackBuffer)))
    {
        heapBuffer.resize(length + 1);
        va_copy(copy, args);
        vsnprintf(&heapBuffer[0], heapBuffer.size(), format, copy);
        va_end(copy);
        heapBuffer.resize(length);
        message = heapBuffer.c_str();
    }

    NativeTestReporter* reporter = g_TestReporter;
    if (reporter != nullptr && reporter->IsInTest())
    {
        if (type != kLogTypeException && type != kLogTypeConsole)
            reporter->ReportLogMessage(type, message);
        return !reporter->IsSuppressingLogOutput();
    }
    if (g_SuppressLogOutput)
        return false;

    // The console writes the line as well; echo it to the terminal only when
    // the console went to a file, so that no line appears twice.
    if (IsConsoleRedirectedFromStdout())
        print_realstdout(message, length);
    return true;
}

void PlatformSpecificPreTestSetup() {}

void PlatformSpecificIntraTestHandler(const UnitTest::TestDetails&, float) {}

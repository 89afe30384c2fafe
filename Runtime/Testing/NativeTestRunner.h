#pragma once

#include <cstdarg>
#include <vector>

#include "Runtime/Core/Containers/StringFwd.h"
#include "Runtime/Logging/LogTypes.h"

namespace UnitTest
{
class TestDetails;
}

namespace Testing
{
class TestFilter;

extern bool g_IsRunningNativeTests;
extern bool g_SuppressLogOutput;

// Engine bring-up and tear-down around a test run. Each step belongs to a
// subsystem of its own; a null step is skipped.
struct NativeTestEngineHooks
{
    core::string (*selectDataFolder)() = nullptr;
    void (*prepareBatchMode)(const core::string& contentsFolder) = nullptr;
    // Binds and starts the script runtime, as the player does before the
    // engine; false ends the run.
    bool (*initializeScripting)() = nullptr;
    bool (*initializeEngineNoGraphics)() = nullptr;
    void (*createSettingsManagers)() = nullptr;
    bool (*initializeEngineGraphics)() = nullptr;
    void (*createOtherManagers)() = nullptr;
    void (*loadBuiltinResources)() = nullptr;
    void (*cleanupEngine)() = nullptr;
    // Shuts the script runtime down, after the engine and before the jobs.
    void (*cleanupScripting)() = nullptr;
    void (*shutdownInput)() = nullptr;
};
NativeTestEngineHooks& GetNativeTestEngineHooks();

int RunNativeTests(bool summaryOnly, TestFilter& filter);
} // namespace Testing

// Lists or runs the native tests and ends the process when the command line
// asks for it; returns at once otherwise.
void RunNativeTestsIfRequiredAndExit();

int RunNativeTests(const core::string& category, const core::string& testName);
int RunNativeTests(const core::string& category, const std::vector<core::string>& testNames);
int RunNativeTests(const core::string& testName);
int RunNativeTests(const std::vector<core::string>& testNames);
int RunNativeTests();

bool IsRunningNativeTests();
bool IsNativeTestExpectingAssertionFailure(const char* message);
bool LogEntryHandlerForTests(LogType type, const char* format, va_list args);
void PlatformSpecificPreTestSetup();
void PlatformSpecificIntraTestHandler(const UnitTest::TestDetails& details, float seconds);

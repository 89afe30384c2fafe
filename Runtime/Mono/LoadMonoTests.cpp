#include "Runtime/Mono/LoadMono.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Testing/ParametricTest.h"
#include "Runtime/Testing/Testing.h"

namespace
{
std::string s_LoadMonoTestConsole;
bool CaptureLoadMonoTestConsole(LogType, const char* format, va_list args)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, args);
    s_LoadMonoTestConsole += buffer;
    return false;
}

// Keeps the console and the runtime version of the process out of reach
// of the test.
struct RuntimeVersionFixture
{
    RuntimeVersionFixture()
        : bootConfig(kMemBootstrap), previousHandler(GetLogEntryHandler()),
          previousVersion(ScriptingManager::GetScriptingRuntimeVersion())
    {
        s_LoadMonoTestConsole.clear();
        SetLogEntryHandler(CaptureLoadMonoTestConsole);
    }
    ~RuntimeVersionFixture()
    {
        SetLogEntryHandler(previousHandler);
        ScriptingManager::SetScriptingRuntimeVersion(previousVersion);
    }
    BootConfig::Data bootConfig;
    LogEntryHandler previousHandler;
    int previousVersion;
};

bool RefusePreInitialization()
{
    return false;
}
} // namespace

UNIT_TEST_SUITE(LoadMono)
{
    PARAMETRIC_TEST_SOURCE(DetectMonoVersion_ReadsTheBootOption, (const char*, int, int, bool))
    {
        // value (null: absent), version before, version after, message
        testCase.WithName("AbsentKeepsLegacy").WithValues(nullptr, 0, 0, false);
        testCase.WithName("AbsentKeepsLatest").WithValues(nullptr, 1, 1, false);
        testCase.WithName("Legacy").WithValues("legacy", 1, 0, false);
        testCase.WithName("LegacyInUpperCase").WithValues("LEGACY", 1, 0, false);
        testCase.WithName("Latest").WithValues("latest", 0, 1, false);
        testCase.WithName("LatestInMixedCase").WithValues("Latest", 0, 1, false);
        testCase.WithName("OtherValueKeepsTheVersion").WithValues("newest", 0, 0, true);
        testCase.WithName("EmptyValueKeepsTheVersion").WithValues("", 1, 1, true);
    }

    PARAMETRIC_TEST_FIXTURE(RuntimeVersionFixture, DetectMonoVersion_ReadsTheBootOption,
                            (const char* value, int before, int after, bool message))
    {
        if (value != nullptr)
            bootConfig.Set("scripting-runtime-version", value);
        ScriptingManager::SetScriptingRuntimeVersion(before);
        DetectMonoVersion(bootConfig);
        CHECK_EQUAL(after, ScriptingManager::GetScriptingRuntimeVersion());
        const std::string expected = std::string("Invalid argument '") + (value ? value : "") +
                                     "' specified for boot config option 'scripting-runtime-version'\n";
        CHECK_EQUAL(message ? expected : std::string(), s_LoadMonoTestConsole);
    }

    TEST_FIXTURE(RuntimeVersionFixture, LoadAndInitializeMono_StopsWhenThePreInitializationRefuses)
    {
        const bool wasUp = IsScriptingRuntimeLoaded();
        CleanupMono();
        CHECK(!LoadAndInitializeMono({}, "", "", 0, nullptr, RefusePreInitialization));
        CHECK(!IsScriptingRuntimeLoaded());
        CHECK(LoadAndInitializeMono({"Managed"}, "etc", "libmono.so", 0, nullptr, nullptr));
        CHECK(IsScriptingRuntimeLoaded());
        CHECK(GetCoreScriptingClasses().object != nullptr);
        if (!wasUp)
            CleanupMono();
    }
}

#include "Runtime/Mono/LoadMono.h"

#include <cstdarg>
#include <cstdio>
#include <string>

#include "PlatformDependent/Linux/PlayerSetup.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/ParametricTest.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Keeps the console and the runtime version of the process out of reach
// of the test.
struct RuntimeVersionFixture
{
    RuntimeVersionFixture() : bootConfig(kMemBootstrap), previousVersion(ScriptingManager::GetScriptingRuntimeVersion())
    {
    }
    ~RuntimeVersionFixture() { ScriptingManager::SetScriptingRuntimeVersion(previousVersion); }
    Testing::ConsoleCapture console;
    BootConfig::Data bootConfig;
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
        CHECK_EQUAL(message ? expected : std::string(), console.Text());
    }

    TEST_FIXTURE(RuntimeVersionFixture, LoadAndInitializeMono_PreInitializationRefuses_StopsSilently)
    {
        // Binding the runtime the process already runs rebinds the same
        // entry points; the refusal comes before any initialisation.
        core::string libraryPath, runtimeFolder;
        GetMonoPaths(libraryPath, runtimeFolder);
        CHECK(!LoadAndInitializeMono({"Managed"}, "etc", libraryPath, 0, nullptr, RefusePreInitialization));
        CHECK_EQUAL(std::string(), console.Text());
        CHECK(IsMonoInitialized());
    }

    TEST_FIXTURE(RuntimeVersionFixture, LoadAndInitializeMono_NoLibrary_Fails)
    {
        CHECK(!LoadAndInitializeMono({"Managed"}, "etc", "/nonexistent/libmono.so", 0, nullptr, nullptr));
        CHECK_EQUAL(std::string("Unable to load mono library from /nonexistent/libmono.so\n"), console.Text());
    }

    TEST(InitializedRuntime_HasRootDomainSearchFoldersAndCorlib)
    {
        CHECK(IsMonoInitialized());
        CHECK(mono_get_root_domain() != nullptr);
        CHECK(mono_domain_get() == mono_get_root_domain());
        const std::vector<core::string>* paths = MonoPathContainer::GetMonoPaths();
        CHECK(paths != nullptr && paths->size() == 1 && EndsWith((*paths)[0].c_str(), "/Data/Managed"));
        CHECK(gNativeLibsDir != nullptr);
        // The core library came from the data's own folder.
        CHECK(EndsWith(mono_image_get_filename(mono_get_corlib()), "/Data/Managed/mscorlib.dll"));
    }

    TEST(BuildMonoRuntimeOptions_Cases)
    {
        struct Case
        {
            const char* name;
            int version;
            const char* monoArguments;
            bool debugging;
            unsigned guid;
            bool allInterfaces;
            const char* expected;
        };
        const Case cases[] = {
            {"NothingAsked", 0, nullptr, false, 123456789u, false, ""},
            {"MonoArgumentsWin", 0, "--trace=N:Nothing", true, 123456789u, false, "--trace=N:Nothing"},
            {"EmptyMonoArgumentsAreUnset", 0, "", false, 1u, false, ""},
            {"LegacyDebugger", 0, nullptr, true, 123456789u, false,
             "--debugger-agent=transport=dt_socket,embedding=1,defer=y,address=127.0.0.1:56789"},
            {"LatestDebugger", 1, nullptr, true, 123456789u, false,
             "--debugger-agent=transport=dt_socket,embedding=1,server=y,suspend=n,address=127.0.0.1:56789"},
            {"DebuggerOnAllInterfaces", 0, nullptr, true, 1000u, true,
             "--debugger-agent=transport=dt_socket,embedding=1,defer=y,address=0.0.0.0:56000"},
        };
        for (const Case& c : cases)
        {
            // A release player honours neither development option.
            if (!kMonoDevelopmentOptionsHonoured &&
                ((c.monoArguments != nullptr && *c.monoArguments) || c.allInterfaces))
                continue;
            const core::string options =
                BuildMonoRuntimeOptions(c.version, c.monoArguments, c.debugging, c.guid, c.allInterfaces);
            CHECK_MSG(std::string(c.expected) == options.c_str(), c.name);
        }
    }

    TEST(DebugSymbolFiles_AreNamedAfterTheAssembly)
    {
        CHECK_EQUAL(std::string("Managed/Game.dll.mdb"), std::string(MdbFile("Managed/Game.dll").c_str()));
        CHECK_EQUAL(std::string("Managed/Game.pdb"), std::string(PdbFile("Managed/Game.dll").c_str()));
        CHECK_EQUAL(std::string("Managed/Game.pdb"), std::string(PdbFile("Managed/Game").c_str()));
    }
}

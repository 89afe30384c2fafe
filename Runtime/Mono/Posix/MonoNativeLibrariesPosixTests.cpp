#include "Runtime/Mono/MonoNativeLibraries.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Mono/LoadMono.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Testing/ConsoleCapture.h"
#include "Runtime/Testing/TestFixtureWithFileSystemSupport.h"
#include "Runtime/Testing/Testing.h"
#include "Runtime/Utilities/PathNameUtility.h"

namespace
{
// A folder of its own with a "Managed" search folder in it, the console
// captured, and the process's search folders, native-library folder and
// runtime version put back afterwards.
struct NativeLibrariesFixture : TestFixtureWithFileSystemSupport
{
    NativeLibrariesFixture()
        : previousVersion(ScriptingManager::GetScriptingRuntimeVersion()), previousNativeLibs(gNativeLibsDir)
    {
        if (MonoPathContainer::GetMonoPaths() != nullptr)
            previousPaths = *MonoPathContainer::GetMonoPaths();
        managed = AppendPathName(GetTemporaryRoot(), "Managed");
        CreateDirectory(managed);
        MonoPathContainer::SetMonoPaths(std::vector<core::string>(1, managed));
        nativeLibs = AppendPathName(GetTemporaryRoot(), "NativeLibs");
        CreateDirectory(nativeLibs);
        gNativeLibsDir = const_cast<char*>(nativeLibs.c_str());
    }
    ~NativeLibrariesFixture()
    {
        ScriptingManager::SetScriptingRuntimeVersion(previousVersion);
        gNativeLibsDir = previousNativeLibs;
        MonoPathContainer::SetMonoPaths(previousPaths);
    }

    Testing::ConsoleCapture console;
    int previousVersion;
    char* previousNativeLibs;
    std::vector<core::string> previousPaths;
    core::string managed;
    core::string nativeLibs;
};
} // namespace

UNIT_TEST_SUITE(MonoNativeLibraries)
{
    TEST_FIXTURE(NativeLibrariesFixture, PlatformCode_IsDecidedByTheFolderItself_NotItsSpelling)
    {
        const core::string link = AppendPathName(GetTemporaryRoot(), "LinkToManaged");
        CHECK_EQUAL(0, symlink(managed.c_str(), link.c_str()));
        core::string backslashed = managed + "/Game.dll";
        std::string text(backslashed.c_str());
        text[text.rfind('/')] = '\\';

        struct Case
        {
            std::string path;
            bool platform;
        };
        const Case cases[] = {
            {std::string(managed.c_str()) + "/Game.dll", true},
            {std::string(link.c_str()) + "/Game.dll", true},
            {text, true},
            {std::string(GetTemporaryRoot().c_str()) + "/Game.dll", false},
            {std::string(GetTemporaryRoot().c_str()) + "/Missing/Game.dll", false},
        };
        for (const Case& c : cases)
        {
            console.Clear();
            CHECK_EQUAL(c.platform, isPlatformCodeCallback(c.path.c_str()));
            const std::string expected = std::string(c.platform ? "Platform assembly: " : "Non platform assembly: ") +
                                         c.path + " (this message is harmless)\n";
            CHECK_EQUAL(expected, console.Text());
        }
    }

    TEST_FIXTURE(NativeLibrariesFixture, IsPlatformPath_FolderThatCannotBeExamined_IsNotPlatform)
    {
        CHECK(IsPlatformPath(managed));
        CHECK(!IsPlatformPath(AppendPathName(GetTemporaryRoot(), "Missing")));
        // A search folder that cannot be examined is skipped, not matched.
        MonoPathContainer::SetMonoPaths({AppendPathName(GetTemporaryRoot(), "Gone"), managed});
        CHECK(IsPlatformPath(managed));
    }

    TEST_FIXTURE(NativeLibrariesFixture, FallbackLoader_ReportsOnlyWhenGivenAnErrorSlot)
    {
        char* error = nullptr;
        CHECK(mono_fallback_dlopen("/usr/lib/libnothing.so", 0, &error, nullptr) == nullptr);
        CHECK_EQUAL(std::string(), console.Text());

        CHECK(mono_fallback_dlopen("libnothing.so", 0, nullptr, nullptr) == nullptr);
        CHECK_EQUAL(std::string(), console.Text());

        CHECK(mono_fallback_dlopen("libnothing.so", 0, &error, nullptr) == nullptr);
        CHECK_EQUAL("Fallback handler could not load library " + std::string(nativeLibs.c_str()) + "/libnothing.so\n",
                    console.Text());
        CHECK(error == nullptr);
    }

    TEST(LibraryNames_StayInsideTheirFolder)
    {
        struct Case
        {
            const char* name;
            bool inside;
        };
        const Case cases[] = {
            {"libgame.so", true},        {"sub/libgame.so", true},
            {"..libgame", true},         {"lib..so", true},
            {"../libgame.so", false},    {"sub/../../x", false},
            {"sub/..", false},           {"..", false},
            {"/usr/lib/libc.so", false}, {"", false},
        };
        for (const Case& c : cases)
            CHECK_MSG(IsLibraryNameInsideItsFolder(c.name) == c.inside, c.name);
        CHECK(!IsLibraryNameInsideItsFolder(nullptr));
    }

    TEST_FIXTURE(NativeLibrariesFixture, FallbackLoader_RefusesANameThatClimbsOut)
    {
        // A library one level up, which a name with ".." would reach.
        const core::string outside = AppendPathName(GetTemporaryRoot(), "libkavexoutside.so");
        CHECK_EQUAL(0, symlink("/lib/x86_64-linux-gnu/libc.so.6", outside.c_str()));
        char* error = nullptr;
        CHECK(mono_fallback_dlopen("../libkavexoutside.so", 0, &error, nullptr) == nullptr);
        CHECK_EQUAL("Fallback handler refused library ../libkavexoutside.so outside " +
                        std::string(nativeLibs.c_str()) + "\n",
                    console.Text());
        // The plugin finder hands such a name back for the runtime's rules.
        ScriptingManager::SetScriptingRuntimeVersion(ScriptingManager::kLegacyScriptingRuntime);
        const char* passed = FindAndLoadKavexPluginMonoWrapper("../Plugins/KavexTestPluginFull");
        CHECK(passed != nullptr && std::string(passed) == "../Plugins/KavexTestPluginFull");
    }

    TEST_FIXTURE(NativeLibrariesFixture, FallbackLoader_OpensBareNamesFromTheNativeLibraryFolder)
    {
        // Any shared object will do; the C library's is always there.
        const core::string copy = AppendPathName(nativeLibs, "libkavexfallback.so");
        CHECK_EQUAL(0, symlink("/lib/x86_64-linux-gnu/libc.so.6", copy.c_str()));
        char* error = nullptr;
        void* handle = mono_fallback_dlopen("libkavexfallback.so", 0, &error, nullptr);
        CHECK(handle != nullptr);
        if (handle == nullptr)
            return;
        CHECK(mono_fallback_lookup_symbol(handle, "strlen", &error, nullptr) != nullptr);
        CHECK(mono_fallback_lookup_symbol(handle, "kavex_no_such_symbol", nullptr, nullptr) == nullptr);
        CHECK_EQUAL(std::string(), console.Text());
        CHECK(mono_fallback_lookup_symbol(handle, "kavex_no_such_symbol", &error, nullptr) == nullptr);
        CHECK_EQUAL(std::string("Fallback handler could not load symbol kavex_no_such_symbol\n"), console.Text());
        CHECK(mono_fallback_close(handle, nullptr) == nullptr);
    }

    TEST_FIXTURE(NativeLibrariesFixture, PluginFinder_LatestRuntimeLooksUpTheFileNameAlone)
    {
        // The tests' plugin lies in Plugins/ beside the player: found by its
        // bare name only.
        ScriptingManager::SetScriptingRuntimeVersion(ScriptingManager::kLatestScriptingRuntime);
        const char* found = FindAndLoadKavexPluginMonoWrapper("some/folder/KavexTestPluginFull");
        CHECK(found != nullptr && strstr(found, "/Plugins/KavexTestPluginFull.so") != nullptr);

        ScriptingManager::SetScriptingRuntimeVersion(ScriptingManager::kLegacyScriptingRuntime);
        const char* passed = FindAndLoadKavexPluginMonoWrapper("some/folder/KavexTestPluginFull");
        CHECK(passed != nullptr && strstr(passed, "/Plugins/") == nullptr);
    }
}

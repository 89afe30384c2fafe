#include "Runtime/Mono/LoadMono.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Export/ScriptingInternalCalls.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/DebuggerAttach.h"
#include "Runtime/Misc/SelectDataFolder.h"
#include "Runtime/Modules/DynamicLibrary.h"
#include "Runtime/Mono/MonoDomainRoot.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/MonoNativeLibraries.h"
#include "Runtime/Mono/MonoStackTrace.h"
#include "Runtime/Network/PlayerConnection.h"
#include "Runtime/Profiler/KavexProfiler.h"
#include "Runtime/Profiler/Profiler.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#if defined(KAVEX_DEVELOPMENT_PLAYER) && KAVEX_DEVELOPMENT_PLAYER
const bool kMonoDevelopmentOptionsHonoured = true;
#else
const bool kMonoDevelopmentOptionsHonoured = false;
#endif

std::vector<core::string>* MonoPathContainer::g_MonoPaths = nullptr;
char* gNativeLibsDir = nullptr;
int g_MonoClassUserDataOffset = -1;

namespace
{
ProfilerInformation kProfileMonoInitialize("Initialize Mono", kProfilerScripts);

const char* const kRootDomainName = "Kavex Root Domain";
const char* const kLatestRuntimeVersionText = "v4.0.30319";
const char* const kLegacyRuntimeVersionText = "v2.0.50727";
const unsigned kDebuggerBasePort = 56000;
// The optimisation list that takes the ahead-of-time image loader out.
const char* const kNoAheadOfTimeImages = "-aot";
} // namespace

void DetectMonoVersion()
{
    DetectMonoVersion(BootConfig::s_Data);
}

void DetectMonoVersion(const BootConfig::Data& bootConfig)
{
    const char* value = bootConfig.GetValue("scripting-runtime-version", 0);
    if (value == nullptr)
        return;
    if (StrICmp(value, "legacy") == 0)
        ScriptingManager::SetScriptingRuntimeVersion(ScriptingManager::kLegacyScriptingRuntime);
    else if (StrICmp(value, "latest") == 0)
        ScriptingManager::SetScriptingRuntimeVersion(ScriptingManager::kLatestScriptingRuntime);
    else
        printf_console("Invalid argument '%s' specified for boot config option 'scripting-runtime-version'\n", value);
}

// --- Search folders -----------------------------------------------------------

void MonoPathContainer::StaticInitialize()
{
    if (g_MonoPaths == nullptr)
        g_MonoPaths = KAVEX_NEW(std::vector<core::string>, kMemMono)();
}

void MonoPathContainer::StaticDestroy()
{
    if (g_MonoPaths == nullptr)
        return;
    KAVEX_DELETE(g_MonoPaths, kMemMono);
    g_MonoPaths = nullptr;
}

std::vector<core::string>* MonoPathContainer::GetMonoPaths()
{
    return g_MonoPaths;
}

void MonoPathContainer::SetMonoPaths(const std::vector<core::string>& paths)
{
    StaticInitialize();
    *g_MonoPaths = paths;
}

void MonoPathContainer::AppendMonoPath(const core::string& path)
{
    StaticInitialize();
    g_MonoPaths->push_back(path);
}

void StoreGlobalMonoPaths(const std::vector<core::string>& paths)
{
    MonoPathContainer::SetMonoPaths(paths);
}

// --- Options ------------------------------------------------------------------

core::string BuildMonoRuntimeOptions(int runtimeVersion, const char* monoArguments, bool debuggingAllowed,
                                     unsigned localGuid, bool allInterfaces)
{
    if (kMonoDevelopmentOptionsHonoured && monoArguments != nullptr && *monoArguments != '\0')
        return core::string(monoArguments);
    if (!debuggingAllowed)
        return core::string();
    core::string options = "--debugger-agent=transport=dt_socket,embedding=1";
    options += runtimeVersion == ScriptingManager::kLatestScriptingRuntime ? ",server=y,suspend=n" : ",defer=y";
    const char* address = allInterfaces && kMonoDevelopmentOptionsHonoured ? "0.0.0.0" : "127.0.0.1";
    options += Format(",address=%s:%u", address, localGuid % 1000 + kDebuggerBasePort);
    return options;
}

core::string MdbFile(const core::string& path)
{
    return AppendPathNameExtension(path, "mdb");
}

core::string PdbFile(const core::string& path)
{
    core::string stem = path;
    const size_t dll = stem.find(".dll");
    if (dll != core::string::npos)
        stem.resize(dll);
    return AppendPathNameExtension(stem, "pdb");
}

void MonoPrintfRedirect(const char* format, va_list arguments)
{
    printf_consolev(kLogTypeConsole, format, arguments);
}

// --- Start-up -----------------------------------------------------------------

bool LoadAndInitializeMono(const std::vector<core::string>& monoPaths, const core::string& monoConfigPath,
                           const core::string& monoLibraryPath, int argc, const char** argv,
                           MonoPreInitializeCallback preInitCallback)
{
    if (!LoadMono(monoLibraryPath))
        return false;
    // The class libraries' native parts (libmono-native: number formatting,
    // files, sockets) are opened by the runtime later and call back into
    // it by name, so its symbols must be visible to them.
    if (!dynamiclibrary::ShareSymbols(monoLibraryPath.c_str()))
        printf_console("mono: could not share the runtime's symbols with its native libraries\n");
    if (preInitCallback != nullptr && !preInitCallback())
        return false;
    if (!InitializeMonoFromMain(monoPaths, monoConfigPath, argc, argv, false))
    {
        printf_console("mono: initialization failed\n");
        return false;
    }
    // The assemblies are loaded later, by the scripting manager when it is
    // read from the game data.
    return true;
}

namespace
{
core::string ConvertedSeparators(const core::string& path)
{
    core::string converted = path;
    ConvertSeparatorsToPlatform(converted);
    return converted;
}

bool ReadBootFlag(const char* key)
{
    const char* value = BootConfig::GetValue(key, 0);
    return value != nullptr && (strcmp(value, "1") == 0 || StrICmp(value, "true") == 0);
}
} // namespace

bool InitializeMonoFromMain(const std::vector<core::string>& monoPaths, core::string monoConfigPath, int argc,
                            const char** argv, bool playerConnectionDebug)
{
    profiler_begin_object(&kProfileMonoInitialize, 0);

    mono_set_find_plugin_callback(FindAndLoadKavexPluginMonoWrapper);
    MonoManager::SetSecurityModeSetup(SetSecurityMode);

    const core::string nativeLibs = GetApplicationNativeLibsPath();
    free(gNativeLibsDir);
    gNativeLibsDir = strdup(nativeLibs.c_str());
    mono_dl_fallback_register(mono_fallback_dlopen, mono_fallback_lookup_symbol, mono_fallback_close, nullptr);

    g_MonoClassUserDataOffset = mono_class_get_userdata_offset();

    CreateMonoDomainRoot();
    // The domain's allocation root's presence is what IsMonoInitialized reports.
    SetManagedStackFrameHooks(HasMonoDomainRoot, TryGetMonoStackFrameDetails);
    const bool pushedRoot = push_allocation_root(GetMonoDomainMemLabel(), false);

    MonoPathContainer::StaticInitialize();
    GiveDebuggerChanceToAttachIfRequired();

    for (size_t i = 0; i < monoPaths.size(); ++i)
        printf_console("Mono path[%d] = '%s'\n", static_cast<int>(i), monoPaths[i].c_str());
    printf_console("Mono config path = '%s'\n", monoConfigPath.c_str());

    const core::string assemblyFolder = ConvertedSeparators(monoPaths.empty() ? core::string() : monoPaths[0]);
    const core::string configFolder = ConvertedSeparators(monoConfigPath);
    mono_set_dirs(assemblyFolder.c_str(), configFolder.c_str());

    core::string joined;
    for (size_t i = 0; i < monoPaths.size(); ++i)
    {
        if (i != 0)
            joined += ":";
        joined += monoPaths[i];
    }
    joined = ConvertedSeparators(joined);
    mono_set_assemblies_path(joined.c_str());
    StoreGlobalMonoPaths(monoPaths);

    mono_config_parse(nullptr);
    SetupSignalHandlers();
    // The runtime's default optimisations less ahead-of-time images: this
    // player ships none, and with them on every assembly load probed for
    // one (a "<name>.dll.so" beside it, in the runtime's cache and through
    // the library search and the plugin fallback), twice, and found none.
    mono_set_defaults(0, mono_parse_default_optimizations(kNoAheadOfTimeImages));

    const int version = ScriptingManager::GetScriptingRuntimeVersion();
    const char* monoArguments = getenv("MONO_ARGUMENTS");
    core::string options;
    if (kMonoDevelopmentOptionsHonoured && monoArguments != nullptr && *monoArguments != '\0')
        options = monoArguments;
    else
    {
        PlayerConnection::Initialize(SelectDataFolder(), playerConnectionDebug);
        const PlayerConnection& connection = PlayerConnection::Get();
        options = BuildMonoRuntimeOptions(version, nullptr, connection.IsDebuggingEnabled(), connection.GetLocalGuid(),
                                          ReadBootFlag("script-debugger-all-interfaces"));
    }
    if (!options.empty())
    {
        printf_console("Using monoOptions %s\n", options.c_str());
        char* optionVector[1] = {const_cast<char*>(options.c_str())};
        mono_jit_parse_options(1, optionVector);
    }

    mono_debug_init(1);

    char emptyArgument[1] = "";
    char* emptyVector[1] = {emptyArgument};
    mono_kavex_runtime_set_main_args(argc, argv != nullptr ? const_cast<char**>(argv) : emptyVector);

    // This player carries one runtime, of the 4.x generation; the legacy
    // choice runs on it too.
    const char* runtimeVersion =
        version == ScriptingManager::kLatestScriptingRuntime ? kLatestRuntimeVersionText : kLegacyRuntimeVersionText;
    if (strcmp(runtimeVersion, kLatestRuntimeVersionText) != 0)
        printf_console("mono: the legacy scripting runtime (%s) runs on this player's %s runtime\n", runtimeVersion,
                       kLatestRuntimeVersionText);
    // The engine's threads call the runtime (collections, allocations) from
    // native code without announcing blocking regions, which the hybrid and
    // cooperative suspend modes require of every thread (they abort on the
    // first collection from such a thread). Threads are therefore suspended
    // preemptively, as the non-moving collector was made for.
    setenv("MONO_THREADS_SUSPEND", "preemptive", 1);
    MonoDomain* rootDomain = mono_jit_init_version(kRootDomainName, kLatestRuntimeVersionText);
    bool result = false;
    if (rootDomain != nullptr)
    {
        mono_thread_set_main(mono_thread_current());
        const core::string applicationPath = GetFileSystem().GetApplicationPath();
        mono_kavex_domain_set_config(rootDomain, GetFileSystem().GetApplicationFolder().c_str(),
                                     (applicationPath + ".config").c_str());
        KavexProfiler::s_Instance->InitializeMemoryProfiler();
        mono_kavex_set_embeddinghostname("Kavex");
        mono_runtime_unhandled_exception_policy_set(0);
        RegisterAllInternalCalls();
        GiveManagedDebuggerChanceToAttachIfRequired();
        result = true;
    }

    if (pushedRoot)
        pop_allocation_root();
    profiler_end(&kProfileMonoInitialize);
    return result;
}

// --- Shutdown -----------------------------------------------------------------

void CleanupMono()
{
    if (!HasMonoDomainRoot())
        return;
    RegisterLogPreprocessor(nullptr);
    mono_kavex_jit_cleanup(mono_get_root_domain());
    ResetCrashSignalHandlers();
    MonoPathContainer::StaticDestroy();
    DestroyMonoDomainRoot();
    SetManagedStackFrameHooks(nullptr, nullptr);
}


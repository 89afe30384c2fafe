#pragma once

#include <cstdarg>
#include <vector>

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ManagedStackFrame.h"

// Bringing the script runtime up at start-up and down at exit: binding its
// library, configuring it (search folders, configuration, signals,
// optimisations, debugger agent), creating the root domain "Kavex Root
// Domain" and registering every internal call. Everything here runs on the
// main thread, start-up before any other thread touches the runtime and
// shutdown after the loading threads and jobs have stopped using it.

namespace BootConfig
{
class Data;
}

// Reads the boot option "scripting-runtime-version": "legacy" selects
// version 0, "latest" version 1 (either in any letter case); another value
// prints "Invalid argument '<value>' specified for boot config option
// 'scripting-runtime-version'" and keeps the version as it was. An absent
// option keeps it too. The version is fixed before the runtime is bound.
void DetectMonoVersion();
// The same over another boot table.
void DetectMonoVersion(const BootConfig::Data& bootConfig);

// Called after binding and before the runtime initialises; false stops the
// load silently.
typedef bool (*MonoPreInitializeCallback)();

// Binds the library at `monoLibraryPath`, runs `preInitCallback` (may be
// null), then initialises the runtime with InitializeMonoFromMain. False on
// any failure: the binding prints its own messages, a failed initialisation
// prints "mono: initialization failed". The player aborts on false.
bool LoadAndInitializeMono(const std::vector<core::string>& monoPaths, const core::string& monoConfigPath,
                           const core::string& monoLibraryPath, int argc, const char** argv,
                           MonoPreInitializeCallback preInitCallback);

// Configures and starts the bound runtime: `monoPaths` are the assembly
// search folders (at least one; the first is the runtime's assembly folder),
// `monoConfigPath` the folder of its configuration files. True when the root
// domain was created and the internal calls registered.
bool InitializeMonoFromMain(const std::vector<core::string>& monoPaths, core::string monoConfigPath, int argc,
                            const char** argv, bool playerConnectionDebug);

// Shuts the runtime down at exit: removes the log preprocessor, cleans the
// runtime up, returns SIGSEGV and SIGABRT to their default actions and frees
// the search folders and the domain's allocation root. The library stays
// loaded and bound. Nothing happens when the runtime is not initialised.
void CleanupMono();

// Whether the runtime has been initialised and not yet cleaned up:
// IsMonoInitialized (ManagedStackFrame.h), answered from here.

// The root domain's allocation root (GetMonoDomainMemLabel) is
// MonoDomainRoot.h's, created and destroyed here.

// The assembly search folders, process-wide: null before start-up and after
// shutdown. Read by the platform-code test of the native-library callbacks.
class MonoPathContainer
{
public:
    static void StaticInitialize();
    static void StaticDestroy();
    // Null before StaticInitialize.
    static std::vector<core::string>* GetMonoPaths();
    static void SetMonoPaths(const std::vector<core::string>& paths);
    static void AppendMonoPath(const core::string& path);

    static std::vector<core::string>* g_MonoPaths;
};
void StoreGlobalMonoPaths(const std::vector<core::string>& paths);

// The folder the fallback native-library loader opens bare library names
// from (a heap copy made at start-up); null before it.
extern char* gNativeLibsDir;
// The byte offset of the per-class user-data slot inside the runtime's
// class record, or -1 when the runtime keeps the slot elsewhere (then only
// its getter reaches it).
extern int g_MonoClassUserDataOffset;

// The runtime options for the process: MONO_ARGUMENTS (honoured only in a
// development player, see kMonoArgumentsHonoured) wins; otherwise, when
// script debugging is allowed, the debugger-agent option for the runtime
// version with its address. The agent listens on the loopback interface
// unless `allInterfaces` is set (a development player's boot option
// "script-debugger-all-interfaces"): a debugger can run any code in the
// game, so it is never offered to the network by default. Empty: no
// options.
core::string BuildMonoRuntimeOptions(int runtimeVersion, const char* monoArguments, bool debuggingAllowed,
                                     unsigned localGuid, bool allInterfaces);
// Whether this player honours MONO_ARGUMENTS and the all-interfaces debugger
// option (development players only).
extern const bool kMonoDevelopmentOptionsHonoured;

// The runtime's debug-symbol file names of an assembly, unused by the
// player: the path with "mdb" appended as an extension; the path cut before
// its first ".dll", with "pdb" appended.
core::string MdbFile(const core::string& path);
core::string PdbFile(const core::string& path);

// Prints runtime output on the console (never installed in the runtime).
void MonoPrintfRedirect(const char* format, va_list arguments);

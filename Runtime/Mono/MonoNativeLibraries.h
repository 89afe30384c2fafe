#pragma once

#include "Runtime/Core/Containers/String.h"

// The callbacks through which the script runtime reaches native code: the
// plugin finder that maps a library name that scripts import to one of the
// game's native plugins, the fallback loader that opens bare library names
// from the runtime's native-library folder (gNativeLibsDir), and the
// platform-code test that tells the runtime which assemblies come from the
// assembly search folders. They run on whichever thread the runtime resolves
// a library, symbol or assembly on, and read only state written at start-up
// and shutdown.

// The plugin finder handed to the runtime: the path the runtime is to open
// for `name`. With the latest runtime the name is reduced to its last path
// component first. Library names come from the game's assemblies, so a name
// that would climb out of the plugin folder ("..") is not looked for there
// and comes back unchanged. The text outlives the call.
const char* FindAndLoadKavexPluginMonoWrapper(const char* name);

// Whether a library name stays inside the folder it is looked for in: not
// empty, not absolute, no ".." component.
bool IsLibraryNameInsideItsFolder(const char* name);

// The fallback loader: null for an absolute path (the runtime's own loading
// handles those); otherwise the library gNativeLibsDir/<name>, opened with
// every symbol bound. A failure prints "Fallback handler could not load
// library <path>" when the runtime passed an error slot, which is never
// written. A name that climbs out of the folder is refused ("Fallback
// handler refused library <name> outside <folder>").
void* mono_fallback_dlopen(const char* name, int flags, char** error, void* userData);
// The symbol, or null ("Fallback handler could not load symbol <name>" when
// the runtime passed an error slot).
void* mono_fallback_lookup_symbol(void* handle, const char* name, char** error, void* userData);
// Closes the library; null.
void* mono_fallback_close(void* handle, void* userData);

// Whether the assembly at `imagePath` is platform code: its folder (any
// backslash read as a slash) is the same file-system entry as one of the
// assembly search folders. Prints "Platform assembly: <path> (this message
// is harmless)" or "Non platform assembly: ..." and answers.
bool isPlatformCodeCallback(const char* imagePath);
// Whether `path` is itself one of the search folders (same device and inode;
// paths are never compared as text). False when it cannot be examined;
// search folders that cannot be examined are skipped.
bool IsPlatformPath(const core::string& path);

// Applies the runtime's security settings, in this order: the platform-code
// test, security mode 0, verifier mode 0, socket security off. The domain
// reload makes these calls before it loads assemblies.
void SetSecurityMode();

// Installs the crash handler for SIGSEGV, SIGBUS, SIGFPE and SIGILL, in that
// order ("Error setting signal handler for signal <n>" on a failure, and on
// to the next), then lets the runtime chain signals to it.
void SetupSignalHandlers();
void SetupSignalHandler(int signal);
// Returns SIGSEGV, then SIGABRT, to the default action (runtime shutdown).
void ResetCrashSignalHandlers();

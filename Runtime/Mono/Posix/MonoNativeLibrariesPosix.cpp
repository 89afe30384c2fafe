#include "Runtime/Mono/MonoNativeLibraries.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstring>

#include <vector>

#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Mono/LoadMono.h"
#include "Runtime/Mono/Posix/MonoCrashHandler.h"
#include "Runtime/PluginInterface/NativePlugins.h"
#include "Runtime/Scripting/MonoFunctions.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/PathNameUtility.h"

bool SameFileSystemEntry(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && static_cast<uint64_t>(a.st_ino) == static_cast<uint64_t>(b.st_ino);
}

namespace
{
// The registry hands back a reduced name it was given when the plugin did
// not open, and the runtime reads the answer after the finder returned: the
// reduced names are kept for the life of the process, one copy per name.
const char* KeepPluginName(const core::string& name)
{
    static Mutex s_Lock;
    static std::vector<core::string*>* s_Names = new std::vector<core::string*>();
    Mutex::AutoLock lock(s_Lock);
    for (core::string* kept : *s_Names)
        if (*kept == name)
            return kept->c_str();
    core::string* kept = new core::string(name);
    s_Names->push_back(kept);
    return kept->c_str();
}
} // namespace

bool IsLibraryNameInsideItsFolder(const char* name)
{
    if (name == nullptr || *name == '\0' || *name == '/')
        return false;
    // No component may climb out: "..", "../x", "x/../y", "x/..".
    for (const char* component = name; *component != '\0';)
    {
        const char* end = strchr(component, '/');
        const size_t length = end != nullptr ? static_cast<size_t>(end - component) : strlen(component);
        if (length == 2 && component[0] == '.' && component[1] == '.')
            return false;
        component += length;
        if (*component == '/')
            ++component;
    }
    return true;
}

const char* FindAndLoadKavexPluginMonoWrapper(const char* name)
{
    if (name == nullptr)
        return FindAndLoadKavexPlugin(name, nullptr);
    // Library names come from the game's assemblies: only a name that stays
    // inside the plugin folder is looked for there; any other is handed back
    // for the runtime's own loading rules.
    if (ScriptingManager::GetScriptingRuntimeVersion() != ScriptingManager::kLatestScriptingRuntime)
        return IsLibraryNameInsideItsFolder(name) ? FindAndLoadKavexPlugin(name, nullptr) : name;
    const char* reduced = KeepPluginName(GetLastPathNameComponent(core::string(name)));
    return IsLibraryNameInsideItsFolder(reduced) ? FindAndLoadKavexPlugin(reduced, nullptr) : name;
}

void* mono_fallback_dlopen(const char* name, int, char** error, void*)
{
    if (name == nullptr || IsAbsoluteFilePath(core::string(name)) || gNativeLibsDir == nullptr)
        return nullptr;
    if (!IsLibraryNameInsideItsFolder(name))
    {
        if (error != nullptr)
            printf_console("Fallback handler refused library %s outside %s\n", name, gNativeLibsDir);
        return nullptr;
    }
    const core::string path = AppendPathName(core::string(gNativeLibsDir), core::string(name));
    void* handle = dlopen(path.c_str(), RTLD_NOW);
    if (handle == nullptr && error != nullptr)
        printf_console("Fallback handler could not load library %s\n", path.c_str());
    return handle;
}

void* mono_fallback_lookup_symbol(void* handle, const char* name, char** error, void*)
{
    void* symbol = dlsym(handle, name);
    if (symbol == nullptr && error != nullptr)
        printf_console("Fallback handler could not load symbol %s\n", name);
    return symbol;
}

void* mono_fallback_close(void* handle, void*)
{
    dlclose(handle);
    return nullptr;
}

namespace
{
bool IsSearchFolder(const struct stat& entry)
{
    const std::vector<core::string>* paths = MonoPathContainer::GetMonoPaths();
    if (paths == nullptr)
        return false;
    for (const core::string& folder : *paths)
    {
        struct stat folderInfo;
        if (stat(folder.c_str(), &folderInfo) != 0)
            continue;
        if (SameFileSystemEntry(entry, folderInfo))
            return true;
    }
    return false;
}
} // namespace

bool IsPlatformPath(const core::string& path)
{
    struct stat info;
    if (stat(path.c_str(), &info) != 0)
        return false;
    return IsSearchFolder(info);
}

bool isPlatformCodeCallback(const char* imagePath)
{
    core::string path;
    for (const char* c = imagePath != nullptr ? imagePath : ""; *c != '\0'; ++c)
        path += *c == '\\' ? '/' : *c;
    const core::string folder = DeleteLastPathNameComponent(path);
    const bool platform = IsPlatformPath(folder);
    if (platform)
        printf_console("Platform assembly: %s (this message is harmless)\n", imagePath);
    else
        printf_console("Non platform assembly: %s (this message is harmless)\n", imagePath);
    return platform;
}

namespace
{
mono_bool PlatformCodeCallbackForRuntime(const char* imagePath)
{
    return isPlatformCodeCallback(imagePath) ? 1 : 0;
}
} // namespace

void SetSecurityMode()
{
    mono_security_set_core_clr_platform_callback(PlatformCodeCallbackForRuntime);
    mono_security_set_mode(0);
    mono_verifier_set_mode(0);
    mono_kavex_socket_security_enabled_set(0);
}

void SetupSignalHandler(int signal)
{
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_sigaction = HandleSignal;
    action.sa_flags = SA_SIGINFO;
    if (sigaction(signal, &action, nullptr) != 0)
        printf_console("Error setting signal handler for signal %d\n", signal);
}

void SetupSignalHandlers()
{
    SetupSignalHandler(SIGSEGV);
    SetupSignalHandler(SIGBUS);
    SetupSignalHandler(SIGFPE);
    SetupSignalHandler(SIGILL);
    mono_set_signal_chaining(1);
}

void ResetCrashSignalHandlers()
{
    struct sigaction action = {};
    sigemptyset(&action.sa_mask);
    action.sa_handler = SIG_DFL;
    action.sa_flags = SA_RESETHAND;
    sigaction(SIGSEGV, &action, nullptr);
    sigaction(SIGABRT, &action, nullptr);
}

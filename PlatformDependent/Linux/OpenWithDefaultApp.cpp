#include "Runtime/Misc/OpenWithDefaultApp.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "Runtime/Core/Containers/String.h"

extern char** environ;

namespace
{
const char* const kDefaultDesktopOpener = "xdg-open";
const char* g_DesktopOpener = kDefaultDesktopOpener;

bool IsWebAddress(const core::string& text)
{
    return strncmp(text.c_str(), "http://", 7) == 0 || strncmp(text.c_str(), "https://", 8) == 0;
}

// The path made absolute with every link resolved; empty when it does not
// exist.
std::string ResolvedExistingPath(const core::string& path)
{
    if (path.empty())
        return std::string();
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr)
        return std::string();
    return std::string(resolved);
}

// The path made absolute, links resolved where it exists.
std::string AbsolutePath(const core::string& path)
{
    const std::string resolved = ResolvedExistingPath(path);
    if (!resolved.empty() || path.empty())
        return resolved;
    if (path.c_str()[0] == '/')
        return std::string(path.c_str());
    char folder[PATH_MAX];
    if (getcwd(folder, sizeof(folder)) == nullptr)
        return std::string(path.c_str());
    return std::string(folder) + "/" + path.c_str();
}

// Builds the argv array over the strings; they must outlive the array.
std::vector<char*> ArgumentVector(std::vector<std::string>& arguments)
{
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    return argv;
}

// Starts the program (searched in PATH when searchPath) with the arguments,
// its standard output sent to outputFd when that is not -1. False when it
// cannot be started.
bool Spawn(std::vector<std::string> arguments, bool searchPath, pid_t& pid, int outputFd = -1)
{
    std::vector<char*> argv = ArgumentVector(arguments);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd != -1)
    {
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // The player blocks the termination signals in batch mode; a program it
    // starts gets an empty mask and their default actions, so that Ctrl-C
    // and kill still reach it. The player ignores SIGPIPE, which a program
    // would inherit: it gets the default, as a pipeline of its own expects.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int result = searchPath ? posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ)
                                  : posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result == 0;
}

int WaitForExitStatus(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The started program may run for long (an opener waits for the application
// it starts): it is reaped without making the caller wait.
void ReapInBackground(pid_t pid)
{
    std::thread([pid]() { WaitForExitStatus(pid); }).detach();
}

bool SpawnDetached(const std::vector<std::string>& arguments, bool searchPath)
{
    pid_t pid = 0;
    if (!Spawn(arguments, searchPath, pid))
        return false;
    ReapInBackground(pid);
    return true;
}

// The first line the program writes, when it exits with status 0.
std::string FirstLineOf(const std::vector<std::string>& arguments)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return std::string();
    pid_t pid = 0;
    const bool started = Spawn(arguments, true, pid, pipeFds[1]);
    close(pipeFds[1]);
    std::string output;
    char buffer[512];
    for (;;)
    {
        const ssize_t count = read(pipeFds[0], buffer, sizeof(buffer));
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        output.append(buffer, static_cast<size_t>(count));
    }
    close(pipeFds[0]);
    if (!started || WaitForExitStatus(pid) != 0)
        return std::string();
    const size_t end = output.find('\n');
    return end == std::string::npos ? output : output.substr(0, end);
}
} // namespace

bool OpenWithDefaultApp(const core::string& path)
{
    if (IsWebAddress(path))
        return SpawnDetached({g_DesktopOpener, path.c_str()}, true);
    // A path that does not exist (yet) is handed over too: the opener
    // reports it to the user.
    const std::string file = AbsolutePath(path);
    if (file.empty())
        return false;
    return SpawnDetached({g_DesktopOpener, file}, true);
}

bool OpenFileWithApplication(const core::string& file, const core::string& application)
{
    const std::string resolvedFile = ResolvedExistingPath(file);
    const std::string program = ResolvedExistingPath(application);
    if (resolvedFile.empty() || program.empty())
        return false;
    return SpawnDetached({program, resolvedFile}, false);
}

bool LaunchApplication(const core::string& path, const std::vector<core::string>& arguments, bool, bool waitForExit)
{
    std::vector<std::string> argv;
    argv.reserve(arguments.size() + 1);
    argv.push_back(AbsolutePath(path));
    for (const core::string& argument : arguments)
        argv.push_back(argument.c_str());
    if (!waitForExit)
    {
        SpawnDetached(argv, false);
        return true;
    }
    pid_t pid = 0;
    if (!Spawn(argv, false, pid))
        return false;
    return WaitForExitStatus(pid) == 0;
}

core::string GetDefaultApplicationForFile(const core::string& path)
{
    const std::string file = ResolvedExistingPath(path);
    if (file.empty())
        return core::string();
    const std::string type = FirstLineOf({"xdg-mime", "query", "filetype", file});
    if (type.empty())
        return core::string();
    return core::string(FirstLineOf({"xdg-mime", "query", "default", type}).c_str());
}

namespace launching
{
void SetDesktopOpener(const char* program)
{
    g_DesktopOpener = program != nullptr ? program : kDefaultDesktopOpener;
}

const char* GetDesktopOpener()
{
    return g_DesktopOpener;
}
} // namespace launching

#include "Runtime/Misc/OpenWithDefaultApp.h"

#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>

#include "Runtime/Core/Containers/String.h"

extern char** environ;

bool OpenWithDefaultApp(const core::string& path)
{
    std::string argument(path.c_str());
    char program[] = "xdg-open";
    char* argv[] = {program, &argument[0], nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    // The opener may wait for the application; reap it without making the
    // caller wait.
    std::thread([pid]() {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

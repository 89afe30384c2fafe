#include "PlatformDependent/Linux/DebuggerAttachLinux.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Logging/LogOutput.h"
#include "Runtime/Misc/DebuggerAttach.h"

namespace DebuggerAttachLinux
{
int ParseTracerPid(const char* statusText)
{
    const char* line = statusText;
    while (line != nullptr && *line != '\0')
    {
        if (strncmp(line, "TracerPid:", 10) == 0)
            return atoi(line + 10);
        line = strchr(line, '\n');
        if (line != nullptr)
            ++line;
    }
    return 0;
}

bool IsTracerAttached()
{
    char status[4096];
    FILE* file = fopen("/proc/self/status", "r");
    if (file == nullptr)
        return false;
    const size_t read = fread(status, 1, sizeof(status) - 1, file);
    fclose(file);
    status[read] = '\0';
    return ParseTracerPid(status) != 0;
}

bool WaitForDebuggerOrEnter(int inputFd, int pollMilliseconds)
{
    // Without a terminal nobody can press Enter: never block there.
    if (isatty(inputFd) == 0)
        return false;
    for (;;)
    {
        if (IsTracerAttached())
            return true;
        pollfd input = {inputFd, POLLIN, 0};
        const int ready = poll(&input, 1, pollMilliseconds);
        if (ready < 0 && errno != EINTR)
            return true;
        if (ready > 0)
        {
            // Up to the end of the line; an end of input ends the wait too.
            char c = 0;
            while (read(inputFd, &c, 1) == 1 && c != '\n')
            {
            }
            return true;
        }
    }
}
} // namespace DebuggerAttachLinux

void DebuggerAttach::PlatformShowNotice(const char* text)
{
    printf_console("%s (process id %d). Attach a debugger, or press Enter to go on.\n", text,
                   static_cast<int>(getpid()));
    DebuggerAttachLinux::WaitForDebuggerOrEnter(STDIN_FILENO, 100);
}

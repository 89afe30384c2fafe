#include "Runtime/Core/ContainerAllocationFailureTesting.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The write end of the pipe to the parent, in the child only.
int g_FatalFailurePipe = -1;

// The status of a child whose body returned.
const int kBodyReturnedStatus = 42;
// Seconds after which a hung child is ended.
const unsigned kChildTimeLimitSeconds = 20;

void ForwardFatalLogToPipe(const DebugStringToFileData& data, LogType, bool)
{
    if ((data.flags & kLogFlagFatal) != 0 && data.message != nullptr)
    {
        const ssize_t written = write(g_FatalFailurePipe, data.message, strlen(data.message));
        (void)written;
    }
}
} // namespace

FatalFailureOutcome RunInChildExpectingFatalFailure(void (*body)())
{
    FatalFailureOutcome outcome = {false, false, std::string()};
    int fds[2];
    if (pipe(fds) != 0)
        return outcome;
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        // The child's log output would read as the parent's.
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        g_FatalFailurePipe = fds[1];
        // A lock that another thread held at the fork stays taken in the
        // child; end a child that hangs on one instead of hanging the test.
        alarm(kChildTimeLimitSeconds);
        GlobalCallbacks::Get().logMessage.Register(ForwardFatalLogToPipe);
        body();
        _exit(kBodyReturnedStatus);
    }
    close(fds[1]);
    char buffer[512];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof(buffer))) > 0)
        outcome.fatalMessages.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid)
    {
        outcome.aborted = WIFSIGNALED(status) && WTERMSIG(status) == SIGABRT;
        outcome.returned = WIFEXITED(status) && WEXITSTATUS(status) == kBodyReturnedStatus;
    }
    return outcome;
}

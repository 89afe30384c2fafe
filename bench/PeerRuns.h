#pragma once
// Runs of the peer engine (godot3-server) as a child process beside our own
// figures in one benchmark run: its projects copied into the build folder,
// a home of its own, and the values of its RESULT line. The including
// program defines KAVEX_BENCH_DATA (a folder of the build to write into)
// and KAVEX_PEER_PROJECTS (the peer's projects).
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <ctime>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

namespace bench
{
const char* const kPeerProgram = "godot3-server";

struct ChildRun
{
    bool ok = false;
    std::string output;
    long maxResidentKiB = 0;
};

// Starts `arguments` (the first is the program, searched on PATH) with the
// extra environment and its standard output on a pipe whose read end goes
// to *output; its standard error joins the pipe or goes to /dev/null. The
// child's pid, or -1 when it could not be started.
inline pid_t SpawnChild(const std::vector<std::string>& arguments,
                        const std::map<std::string, std::string>& environment, bool joinStandardError, int* output)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid < 0)
    {
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        return -1;
    }
    if (pid == 0)
    {
        dup2(pipeEnds[1], STDOUT_FILENO);
        const int errors = joinStandardError ? pipeEnds[1] : open("/dev/null", O_WRONLY);
        if (errors >= 0)
            dup2(errors, STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        for (const auto& variable : environment)
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        std::vector<char*> argv;
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    *output = pipeEnds[0];
    return pid;
}

// Runs `arguments` with the extra environment, standard output captured,
// standard error dropped.
inline ChildRun RunChild(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment)
{
    ChildRun run;
    int output = -1;
    const pid_t pid = SpawnChild(arguments, environment, false, &output);
    if (pid < 0)
        return run;
    char buffer[4096];
    ssize_t got;
    while ((got = read(output, buffer, sizeof(buffer))) > 0)
        run.output.append(buffer, static_cast<size_t>(got));
    close(output);
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) == pid)
    {
        run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        run.maxResidentKiB = usage.ru_maxrss;
    }
    return run;
}

// A child run up to a line of its output, then a signal: how long the
// child took from the signal to its exit.
struct SignalledRun
{
    bool sawLine = false;        // the line showed before the output ended
    bool exited = false;         // the child was waited for
    int exitStatus = -1;         // its exit status when it exited
    int endingSignal = 0;        // the signal that ended it, when one did
    double exitMicroseconds = 0; // from the signal sent to the child reaped
    double lineMicroseconds = 0; // from the fork to the line read
    std::string output;
};

inline double MonotonicMicroseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) * 1e6 + static_cast<double>(now.tv_nsec) / 1e3;
}

// Runs `arguments` as RunChild does, with standard error joined to standard
// output so that a crash report is kept, reads its output until a line holds
// `marker`, sends `signalNumber` (0 sends none: a child that ends by
// itself), then reads to the end and reaps it. A child whose output ends
// without the marker is reaped unsignalled.
inline SignalledRun RunChildAndSignalAtLine(const std::vector<std::string>& arguments,
                                            const std::map<std::string, std::string>& environment, const char* marker,
                                            int signalNumber)
{
    SignalledRun run;
    const double started = MonotonicMicroseconds();
    int output = -1;
    const pid_t pid = SpawnChild(arguments, environment, true, &output);
    if (pid < 0)
        return run;
    char buffer[4096];
    ssize_t got;
    double signalled = 0;
    size_t searchFrom = 0;
    while ((got = read(output, buffer, sizeof(buffer))) > 0)
    {
        run.output.append(buffer, static_cast<size_t>(got));
        if (run.sawLine)
            continue;
        const size_t at = run.output.find(marker, searchFrom);
        if (at == std::string::npos || run.output.find('\n', at) == std::string::npos)
        {
            const size_t lineStart = run.output.rfind('\n');
            searchFrom = lineStart == std::string::npos ? 0 : lineStart;
            continue;
        }
        run.sawLine = true;
        signalled = MonotonicMicroseconds();
        run.lineMicroseconds = signalled - started;
        if (signalNumber != 0)
            kill(pid, signalNumber);
    }
    close(output);
    int status = 0;
    if (waitpid(pid, &status, 0) == pid)
    {
        run.exitMicroseconds = MonotonicMicroseconds() - signalled;
        run.exited = true;
        if (WIFEXITED(status))
            run.exitStatus = WEXITSTATUS(status);
        if (WIFSIGNALED(status))
            run.endingSignal = WTERMSIG(status);
    }
    return run;
}

// The value of `key=` on the output's RESULT line.
inline bool ResultField(const std::string& output, const char* key, double& value)
{
    const size_t line = output.find("RESULT ");
    if (line == std::string::npos)
        return false;
    const std::string pattern = std::string(" ") + key + "=";
    const size_t at = output.find(pattern, line);
    const size_t end = output.find('\n', line);
    if (at == std::string::npos || (end != std::string::npos && at > end))
        return false;
    value = std::strtod(output.c_str() + at + pattern.size(), nullptr);
    return true;
}

// The peer's projects, copied into the build folder: p4 writes its scenes
// into its own project folder, which is not ours to write into.
inline std::string PeerProject(const char* name)
{
    const std::string copy = std::string(KAVEX_BENCH_DATA) + "/peer-" + name;
    struct stat info;
    if (stat(copy.c_str(), &info) != 0)
    {
        const std::string command =
            "mkdir -p '" + copy + "' && cp -r '" + KAVEX_PEER_PROJECTS + "/" + name + "/.' '" + copy + "/'";
        if (std::system(command.c_str()) != 0)
            return std::string();
    }
    return copy;
}

inline std::map<std::string, std::string> PeerEnvironment(const std::map<std::string, std::string>& extra)
{
    // A home of its own, so the peer writes no settings of the user's.
    const std::string home = std::string(KAVEX_BENCH_DATA) + "/peer-home";
    mkdir(home.c_str(), 0700);
    std::map<std::string, std::string> environment = {{"HOME", home},
                                                      {"XDG_CONFIG_HOME", home + "/config"},
                                                      {"XDG_DATA_HOME", home + "/data"},
                                                      {"XDG_CACHE_HOME", home + "/cache"}};
    for (const auto& variable : extra)
        environment[variable.first] = variable.second;
    return environment;
}

// Why the peer's cases cannot run on this machine, or null when they can:
// the peer is not installed, or its projects are not beside the checkout.
inline const char* PeerSkipReason()
{
    static const char* const reason = []() -> const char*
    {
        // Its --version exits with 255: what it prints tells.
        if (RunChild({kPeerProgram, "--version"}, {}).output.empty())
            return "godot3-server is not installed";
        struct stat info;
        if (stat(KAVEX_PEER_PROJECTS, &info) != 0 || !S_ISDIR(info.st_mode))
            return "the peer's projects are not beside the checkout (" KAVEX_PEER_PROJECTS ")";
        return nullptr;
    }();
    return reason;
}

// True when the peer can run; else the case is skipped with the reason.
inline bool PeerAvailable(benchmark::State& state)
{
    const char* reason = PeerSkipReason();
    if (reason == nullptr)
        return true;
    state.SkipWithError(reason);
    return false;
}

} // namespace bench

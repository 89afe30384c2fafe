#include "PlatformDependent/Linux/Shell/ShellTimerSignalSource.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/syscall.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include "Runtime/Logging/Assertions.h"
#include "Runtime/Logging/LogOutput.h"

static_assert(sizeof(sigset_t) <= 128, "the saved signal mask must fit its buffer");

namespace
{
const uint64_t kShellNanosecondsPerSecond = 1000000000ull;

// SIGHUP: the terminal the player runs in was closed. Only SIGTERM and
// SIGINT have an inherited "ignore" lifted: a SIGHUP ignored from the start
// is nohup's request to outlive the terminal. Linux queues a blocked signal
// even when it is ignored, so an ignored SIGHUP is left out of the set and
// unblocked, and the kernel drops it.
const int kShellTerminationSignals[kShellTerminationSignalCount] = {SIGTERM, SIGINT, SIGHUP};
const int kShellUnignoredSignalCount = 2;

bool ShellIsIgnored(int signalNumber)
{
    struct sigaction current;
    return sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

sigset_t ShellTerminationSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (int i = 0; i < kShellTerminationSignalCount; ++i)
        if (i < kShellUnignoredSignalCount || !ShellIsIgnored(kShellTerminationSignals[i]))
            sigaddset(&set, kShellTerminationSignals[i]);
    return set;
}

bool ShellAnyPending(const sigset_t& pending)
{
    for (int signalNumber : kShellTerminationSignals)
        if (sigismember(&pending, signalNumber))
            return true;
    return false;
}

// An ignored signal is discarded when it is raised, blocked or not, and so
// never reaches a signalfd; a process started in the background by a
// non-interactive shell inherits SIGINT ignored. Returns whether it was.
bool ShellStopIgnoring(int signalNumber)
{
    struct sigaction current;
    if (sigaction(signalNumber, nullptr, &current) != 0 || current.sa_handler != SIG_IGN)
        return false;
    struct sigaction standard;
    memset(&standard, 0, sizeof(standard));
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    return sigaction(signalNumber, &standard, nullptr) == 0;
}

// The thread that blocked the signals for the process (0: none yet), and
// whether one reached the forwarder there, before the signal descriptor
// existed to take it.
pid_t g_ShellBlockingThread = 0;
volatile sig_atomic_t g_ShellSignalHeldBack = 0;

pid_t ShellThreadID()
{
    return static_cast<pid_t>(syscall(SYS_gettid));
}

// A termination signal's action while the process blocks them. It runs only
// where a thread has them open for a moment: the script runtime's collector
// suspends threads in sigsuspend with SIGTERM and SIGINT unblocked (so that
// a hung process can still be ended), and the default action there would
// kill the player half-started. Sent on to the blocking thread, the signal
// queues there for its signal descriptor like any other.
void ShellForwardTerminationSignal(int signalNumber)
{
    const int savedErrno = errno;
    const pid_t blocking = g_ShellBlockingThread;
    if (blocking != 0 && ShellThreadID() != blocking)
        syscall(SYS_tgkill, getpid(), blocking, signalNumber);
    else
        g_ShellSignalHeldBack = signalNumber;
    errno = savedErrno;
}

// A signal the forwarder caught on the blocking thread itself (before the
// descriptor existed, or while the collector had the thread suspended) is
// raised again on it, now that it is blocked and queues for the descriptor.
// Looked at on every pump: nothing but the flag is read unless it is set.
void ShellRaiseHeldBackSignal()
{
    const int held = g_ShellSignalHeldBack;
    if (held == 0)
        return;
    g_ShellSignalHeldBack = 0;
    const sigset_t set = ShellTerminationSignals();
    if (sigismember(&set, held))
        syscall(SYS_tgkill, getpid(), ShellThreadID(), held);
}

void ShellInstallForwarder(int signalNumber)
{
    struct sigaction forward;
    memset(&forward, 0, sizeof(forward));
    forward.sa_handler = ShellForwardTerminationSignal;
    sigfillset(&forward.sa_mask);
    forward.sa_flags = SA_RESTART;
    sigaction(signalNumber, &forward, nullptr);
}

void ShellCloseIfOpen(int& fd)
{
    if (fd >= 0)
        close(fd);
    fd = -1;
}
} // namespace

bool ShellBlockTerminationSignals()
{
    // Blocked first: a signal that came between lifting the "ignore" and
    // blocking would otherwise end the process.
    const sigset_t set = ShellTerminationSignals();
    const bool blocked = pthread_sigmask(SIG_BLOCK, &set, nullptr) == 0;
    if (blocked)
        g_ShellBlockingThread = ShellThreadID();
    // The forwarder replaces the default action and an inherited "ignore"
    // of SIGTERM and SIGINT alike; nohup's ignored SIGHUP stays ignored.
    for (int signalNumber : kShellTerminationSignals)
        if (sigismember(&set, signalNumber))
            ShellInstallForwarder(signalNumber);
    return blocked;
}

bool ShellIsTerminationRequested()
{
    if (g_ShellSignalHeldBack != 0)
        return true;
    sigset_t pending;
    return sigpending(&pending) == 0 && ShellAnyPending(pending);
}

ShellTimerSignalSource::ShellTimerSignalSource()
    : m_Owner("shell"), m_TimerFd(-1), m_SignalFd(-1), m_RestoreMask(false), m_WasIgnored{}
{
    memset(m_SavedMask, 0, sizeof(m_SavedMask));
}

ShellTimerSignalSource::~ShellTimerSignalSource()
{
    Close();
}

bool ShellTimerSignalSource::Open(const char* owner)
{
    AssertMsg(m_TimerFd < 0 && m_SignalFd < 0, "The shell's timer and signal source is opened once");
    m_Owner = owner;
    const sigset_t set = ShellTerminationSignals();
    sigset_t previous;
    if (pthread_sigmask(SIG_BLOCK, &set, &previous) != 0)
    {
        printf_console("%s: could not block SIGTERM, SIGINT and SIGHUP\n", m_Owner);
        return false;
    }
    m_RestoreMask = false;
    for (int signalNumber : kShellTerminationSignals)
        m_RestoreMask = m_RestoreMask || (sigismember(&set, signalNumber) && !sigismember(&previous, signalNumber));
    memcpy(m_SavedMask, &previous, sizeof(previous));
    for (int i = 0; i < kShellUnignoredSignalCount; ++i)
        m_WasIgnored[i] = ShellStopIgnoring(kShellTerminationSignals[i]);

    m_TimerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    m_SignalFd = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_TimerFd < 0 || m_SignalFd < 0)
    {
        printf_console("%s: could not create its %s descriptor (%s)\n", m_Owner, m_TimerFd < 0 ? "timer" : "signal",
                       strerror(errno));
        Close();
        return false;
    }
    ShellRaiseHeldBackSignal();
    return true;
}

void ShellTimerSignalSource::Close()
{
    ShellCloseIfOpen(m_TimerFd);
    ShellCloseIfOpen(m_SignalFd);
    // The inherited ignore goes back first, so that no signal finds the
    // default action in the moment between the two steps.
    for (int i = 0; i < kShellUnignoredSignalCount; ++i)
    {
        if (!m_WasIgnored[i])
            continue;
        signal(kShellTerminationSignals[i], SIG_IGN);
        m_WasIgnored[i] = false;
    }
    if (m_RestoreMask)
    {
        // Signals that arrived after the last pump stay pending; unblocking
        // them would end the process on its way out, so they are dropped.
        const sigset_t set = ShellTerminationSignals();
        sigset_t pending;
        while (sigpending(&pending) == 0 && ShellAnyPending(pending))
        {
            const timespec noWait = {0, 0};
            if (sigtimedwait(&set, nullptr, &noWait) < 0)
                break;
        }
        sigset_t saved;
        memcpy(&saved, m_SavedMask, sizeof(saved));
        pthread_sigmask(SIG_SETMASK, &saved, nullptr);
        m_RestoreMask = false;
    }
}

uint64_t ShellTimerSignalSource::GetMonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * kShellNanosecondsPerSecond + static_cast<uint64_t>(now.tv_nsec);
}

void ShellTimerSignalSource::ArmTimer(uint64_t deadlineNanoseconds)
{
    AssertMsg(m_TimerFd >= 0, "ArmFrameTimer before Initialize");
    if (m_TimerFd < 0)
        return;
    // An all-zero value would disarm the timer; the earliest real deadline
    // is one nanosecond past the clock's origin.
    if (deadlineNanoseconds == 0)
        deadlineNanoseconds = 1;
    itimerspec value;
    memset(&value, 0, sizeof(value));
    value.it_value.tv_sec = static_cast<time_t>(deadlineNanoseconds / kShellNanosecondsPerSecond);
    value.it_value.tv_nsec = static_cast<long>(deadlineNanoseconds % kShellNanosecondsPerSecond);
    if (timerfd_settime(m_TimerFd, TFD_TIMER_ABSTIME, &value, nullptr) != 0)
        printf_console("%s: could not arm the frame timer (%s)\n", m_Owner, strerror(errno));
}

void ShellTimerSignalSource::DisarmTimer()
{
    if (m_TimerFd < 0)
        return;
    itimerspec value;
    memset(&value, 0, sizeof(value));
    timerfd_settime(m_TimerFd, 0, &value, nullptr);
    // An expiry not yet read would still be reported; drop it.
    uint64_t expirations;
    while (read(m_TimerFd, &expirations, sizeof(expirations)) == static_cast<ssize_t>(sizeof(expirations)))
    {
    }
}

bool ShellTimerSignalSource::ReadSignal(ShellEvent& event)
{
    signalfd_siginfo info;
    const ssize_t got = read(m_SignalFd, &info, sizeof(info));
    if (got != static_cast<ssize_t>(sizeof(info)))
        return false;
    event = ShellEvent();
    event.type = kShellEventTerminationRequested;
    event.signalNumber = static_cast<int>(info.ssi_signo);
    event.timeNanoseconds = GetMonotonicNanoseconds();
    return true;
}

bool ShellTimerSignalSource::ReadTimer(ShellEvent& event)
{
    uint64_t expirations = 0;
    const ssize_t got = read(m_TimerFd, &expirations, sizeof(expirations));
    if (got != static_cast<ssize_t>(sizeof(expirations)) || expirations == 0)
        return false;
    // One-shot: it stays quiet until armed again.
    event = ShellEvent();
    event.type = kShellEventFrameTimer;
    event.timeNanoseconds = GetMonotonicNanoseconds();
    return true;
}

ShellTimerSignalSource::PollResult ShellTimerSignalSource::Poll(ShellEvent& event, int otherFd, int timeoutMilliseconds)
{
    if (!IsOpen())
        return kPollFailed;
    ShellRaiseHeldBackSignal();
    for (;;)
    {
        pollfd fds[3];
        fds[0].fd = m_SignalFd;
        fds[1].fd = m_TimerFd;
        fds[2].fd = otherFd;
        for (pollfd& fd : fds)
        {
            fd.events = POLLIN;
            fd.revents = 0;
        }
        const nfds_t count = otherFd >= 0 ? 3 : 2;
        const int ready = poll(fds, count, timeoutMilliseconds);
        if (ready < 0)
        {
            if (errno == EINTR)
                continue;
            printf_console("%s: poll failed (%s)\n", m_Owner, strerror(errno));
            return kPollFailed;
        }
        if (ready == 0)
            return kPollNothing;
        // A termination request goes first: a frame due at the same time
        // would only delay the shutdown.
        if ((fds[0].revents & POLLIN) != 0 && ReadSignal(event))
            return kPollEvent;
        if ((fds[1].revents & POLLIN) != 0 && ReadTimer(event))
            return kPollEvent;
        if (count == 3 && fds[2].revents != 0)
            return kPollOtherReady;
        if (timeoutMilliseconds == 0)
            return kPollNothing;
    }
}

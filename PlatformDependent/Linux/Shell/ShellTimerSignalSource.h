#pragma once

#include <cstdint>

#include "PlatformDependent/Linux/Shell/ShellPlatform.h"

// The part of the shell's event pump that every back end on Linux shares:
// one poll(2) over
//   - a CLOCK_MONOTONIC timerfd armed one-shot at absolute deadlines
//     (TFD_TIMER_ABSTIME), so a deadline is met on the kernel's clock
//     whatever time the previous frame took;
//   - a signalfd for SIGTERM, SIGINT and SIGHUP (the terminal closed), which
//     Open blocks in the calling thread so that they queue there instead of
//     ending the process (an inherited "ignore" of SIGTERM or SIGINT is
//     lifted once they are blocked: an ignored signal is dropped before any
//     descriptor sees it; an ignored SIGHUP is nohup's: it stays ignored
//     and is not blocked, since Linux queues a blocked one); each one
//     read becomes a kShellEventTerminationRequested;
//   - optionally one descriptor of the back end's own (the X connection),
//     whose readiness the poll reports for the back end to read.
// A process-directed signal goes to any thread that does not block it, so
// the process blocks the three in its main thread before it starts other
// threads (ShellBlockTerminationSignals); threads inherit the mask.
// Main thread only.
class ShellTimerSignalSource
{
public:
    ShellTimerSignalSource();
    ~ShellTimerSignalSource();
    ShellTimerSignalSource(const ShellTimerSignalSource&) = delete;
    ShellTimerSignalSource& operator=(const ShellTimerSignalSource&) = delete;

    // Blocks the three signals and makes both descriptors; false, with one
    // line naming `owner` logged, when that fails (nothing is left open).
    bool Open(const char* owner);
    // Closes them and gives the signal mask and dispositions back. Safe to
    // call twice.
    void Close();
    bool IsOpen() const { return m_TimerFd >= 0 && m_SignalFd >= 0; }

    static uint64_t GetMonotonicNanoseconds();
    void ArmTimer(uint64_t deadlineNanoseconds);
    void DisarmTimer();

    enum PollResult
    {
        kPollEvent,      // `event` holds a termination request or a frame-timer expiry
        kPollOtherReady, // the back end's descriptor is readable (or hung up)
        kPollNothing,    // the timeout passed
        kPollFailed      // not open, or poll failed (logged)
    };
    // Waits up to `timeoutMilliseconds` (-1: no limit, 0: just a look) for
    // one of the sources; `otherFd` -1 for none. A termination request goes
    // before a due frame, both before the other descriptor. Readiness
    // without data (a timer re-armed between poll and read) waits again,
    // unless the timeout is 0.
    PollResult Poll(ShellEvent& event, int otherFd, int timeoutMilliseconds);

private:
    bool ReadSignal(ShellEvent& event);
    bool ReadTimer(ShellEvent& event);

    const char* m_Owner;
    int m_TimerFd;
    int m_SignalFd;
    bool m_RestoreMask;             // one of the signals was not blocked before Open
    unsigned char m_SavedMask[128]; // the calling thread's sigset_t before Open
    bool m_WasIgnored[2];           // SIGTERM, SIGINT were ignored before Open (restored on Close)
};

// SIGTERM, SIGINT, SIGHUP.
const int kShellTerminationSignalCount = 3;

// Blocks SIGTERM, SIGINT and SIGHUP in the calling thread (and so in every
// thread it starts afterwards), for a process that reads them from a
// signalfd; an inherited "ignore" of SIGTERM or SIGINT is lifted, so that
// they reach it (an ignored SIGHUP, nohup's, stays ignored and unblocked).
// Their action becomes a forwarder to the calling thread: a thread that
// opens them for a moment (the script runtime's collector does) hands them
// on instead of ending the process. Returns false when the mask could not
// be changed.
bool ShellBlockTerminationSignals();

// Whether a termination signal waits for the blocking thread, unread: a
// quit asked for before the signal descriptor is pumped (during start-up).
// It stays queued, and the pump reads it later as usual.
bool ShellIsTerminationRequested();
